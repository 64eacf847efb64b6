#!/usr/bin/python3
"""The panel as a screen reader sees it, through AT-SPI.

Runs under a private X server and session bus (ctest wraps it in xvfb-run and
dbus-run-session). Starts the accessibility bus and the real app, finds each control by its
role and name, answers a question through the editor's EditableText and the button's
Action, and switches start at login through the footer's "⋯" menu.
"""

import json
import os
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    else:
        print("ok:", what, flush=True)
    return condition


def pump():
    """Delivers the accessibility events that came meanwhile (after pyatspi is imported)."""
    if "pyatspi" in sys.modules:
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)


def wait_for(predicate, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump()
        try:
            value = predicate()
            if value:
                return value
        except Exception:  # the tree changes under us while the app refreshes
            pass
        time.sleep(0.1)
    return None


home = tempfile.TemporaryDirectory()
folders = {k: os.path.join(home.name, k) for k in ("data", "config", "cache", "runtime", "home", "bin")}
for path in folders.values():
    os.makedirs(path, exist_ok=True)
os.chmod(folders["runtime"], 0o700)

# The answer opens the browser: a stand-in records the address instead.
opened = os.path.join(home.name, "opened")
opener = os.path.join(folders["bin"], "xdg-open")
with open(opener, "w") as f:
    f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % opened)
os.chmod(opener, 0o755)

launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
check(wait_for(lambda: subprocess.run(
    ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
     "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0), "the accessibility bus runs")

import pyatspi  # noqa: E402  (after the bus is there)

# A popup menu is no child of the app's tree: a screen reader learns of it when it shows.
shown_menus = []
pyatspi.Registry.registerEventListener(
    lambda event: shown_menus.append(event.source) if event.detail1 else None, "object:state-changed:showing")

env = dict(os.environ)
env.update({
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    "QT_QPA_PLATFORM": "xcb",
    "XDG_DATA_HOME": folders["data"],
    "XDG_CONFIG_HOME": folders["config"],
    "XDG_CACHE_HOME": folders["cache"],
    "XDG_RUNTIME_DIR": folders["runtime"],
    "HOME": folders["home"],
    "PATH": folders["bin"] + ":" + os.environ.get("PATH", ""),
})
for name in ("XDG_SESSION_TYPE", "WAYLAND_DISPLAY"):
    env.pop(name, None)
app_process = subprocess.Popen([os.path.join(BUILD, "bin", "pondly")], env=env)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name.lower() == "pondly":
            return child
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(app, role, name):
    for node in walk(app):
        if node.getRole() == role and node.name == name:
            return node
    return None


def find_all(app, role):
    return [node for node in walk(app) if node.getRole() == role]


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def do_action(node, action):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if not check(action in names, "%r offers %s (has %s)" % (node.name, action, names)):
        return
    actions.doAction(names.index(action))


def dump(app):
    for node in walk(app):
        print("   ", node.getRoleName(), repr(node.name))


try:
    app = wait_for(find_app, 30)
    check(app is not None, "the app is on the accessibility bus")
    if app is None:
        raise SystemExit(1)

    editor = wait_for(lambda: find(app, pyatspi.ROLE_TEXT, "Your answer") if showing(find(app, pyatspi.ROLE_TEXT, "Your answer")) else None)
    if not check(editor is not None, "the editor is named \"Your answer\""):
        dump(app)
    answer = find(app, pyatspi.ROLE_PUSH_BUTTON, "Answer & discuss →")
    check(answer is not None, "the answer button reads its \"&\"")
    check(find(app, pyatspi.ROLE_PUSH_BUTTON, "Skip") is not None, "Skip is a button")
    check(find(app, pyatspi.ROLE_PUSH_BUTTON, "More") is not None, "the footer's \"⋯\" is a button named More")
    check(any(node.name == "0 of 3 answered today" for node in walk(app)), "the progress marks are named")
    card = [n for n in find_all(app, pyatspi.ROLE_STATIC) + find_all(app, pyatspi.ROLE_LABEL)
            if ": " in n.name and n.name.endswith("?")]
    if not check(len(card) == 1, "the question card is static text named by its subject and question"):
        dump(app)
    question = card[0].name if card else ""

    # Answer as a screen reader user would: type through EditableText, press through Action.
    check(answer is not None and not answer.getState().contains(pyatspi.STATE_ENABLED),
          "the answer button is disabled while the editor is empty")
    editor.queryEditableText().insertText(0, "Proteins", len("Proteins"))
    check(wait_for(lambda: answer.getState().contains(pyatspi.STATE_ENABLED)), "typing enables the answer button")
    do_action(answer, "Press")
    check(wait_for(lambda: os.path.exists(opened)), "pressing the button opens the chat assistant")
    state_path = os.path.join(folders["data"], "Oxlet", "state.json")
    def recorded():
        with open(state_path) as f:
            return [r["answer"] for r in json.load(f).get("history", [])]
    check(wait_for(lambda: recorded() == ["Proteins"]), "the answer is recorded")
    check(wait_for(lambda: any(n.name == "1 of 3 answered today" for n in walk(app))), "a progress mark turns")

    # Start at login in the footer's "⋯" menu, through Press: the autostart entry comes and goes.
    entry = os.path.join(folders["config"], "autostart", "org.pondly.Pondly.desktop")
    def start_at_login():
        shown_menus.clear()
        do_action(find(app, pyatspi.ROLE_PUSH_BUTTON, "More"), "Press")
        return wait_for(lambda: next((n for menu in shown_menus if menu.getRole() == pyatspi.ROLE_POPUP_MENU
                                      for n in walk(menu) if n.name == "Start at login"
                                      and n.getRole() in (pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_MENU_ITEM)), None))
    item = start_at_login()
    if check(item is not None, "\"⋯\" opens a menu with a Start at login item"):
        check(not item.getState().contains(pyatspi.STATE_CHECKED), "the item reads unchecked")
        do_action(item, "Press")
        check(wait_for(lambda: os.path.exists(entry)), "Press writes the autostart entry")
    item = start_at_login()
    if check(item is not None and item.getState().contains(pyatspi.STATE_CHECKED), "the item reads checked"):
        do_action(item, "Press")
        check(wait_for(lambda: not os.path.exists(entry)), "Press again removes the autostart entry")
        check(wait_for(lambda: not item.getState().contains(pyatspi.STATE_SHOWING)), "Press closes the menu")
    else:
        dump(app)

    # Looking back: both chevrons carry their labels.
    back = wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Previous question and your answer"))
    check(back is not None, "the back button is named")
    if back is not None:
        do_action(back, "Press")
        forward = wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Forward") if showing(find(app, pyatspi.ROLE_PUSH_BUTTON, "Forward")) else None)
        check(forward is not None, "the forward button is named \"Forward\"")
        check(wait_for(lambda: any(showing(n) and n.name == question for n in walk(app))),
              "looking back shows the answered question's card")
        if forward is not None:
            do_action(forward, "Press")

    # The history: each card is a list item with subject, date, question and answer.
    history = wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "History (1)"))
    check(history is not None, "the history button counts one record")
    if history is not None:
        do_action(history, "Press")
        # The cards, not the entries of the search row's subject and verdict filters.
        def in_combo(n):
            p = n.parent
            while p is not None:
                if p.getRole() == pyatspi.ROLE_COMBO_BOX:
                    return True
                p = p.parent
            return False
        items = wait_for(lambda: [n for n in find_all(app, pyatspi.ROLE_LIST_ITEM) if showing(n) and not in_combo(n)])
        subject = question.split(": ")[0]
        ok = bool(items) and items[0].name.startswith(subject + ", ") and question.split(": ", 1)[1] in items[0].name \
            and items[0].name.endswith("— Proteins")
        if not check(ok, "the history card is a list item named by subject, date, question and answer"):
            dump(app)
finally:
    app_process.terminate()
    try:
        app_process.wait(10)
    except subprocess.TimeoutExpired:
        app_process.kill()
    launcher.terminate()

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
