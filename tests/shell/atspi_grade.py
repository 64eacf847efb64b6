#!/usr/bin/python3
"""A verdict from a model with the real app, pressed as a user presses it, through AT-SPI.

Runs under a private X server and session bus (ctest wraps it in xvfb-run and
dbus-run-session). settings.ini turns grading on with a fake model server on loopback
(tests/shell/fake_model_server.py) and the chat left out; the answer is typed and pressed,
the model's verdict comes back, and a press on the suggested verdict confirms it: the record
holds the answer, the grade and the user's verdict.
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
server_log = os.path.join(home.name, "requests.log")
server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_model_server.py"),
                           "--host", "127.0.0.1", "--log", server_log], stdout=subprocess.PIPE, text=True)
port = int(server.stdout.readline())
os.makedirs(os.path.join(folders["config"], "pondly"), exist_ok=True)
with open(os.path.join(folders["config"], "pondly", "settings.ini"), "w") as f:
    f.write("[grader]\nenabled=true\nserver=http://127.0.0.1:%d/v1\nmodel=good\nhandOff=false\n" % port)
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
    answer = find(app, pyatspi.ROLE_PUSH_BUTTON, "Answer & discuss →")
    check(editor is not None and answer is not None, "the editor and the answer button are there")
    editor.queryEditableText().insertText(0, "Light scatters", len("Light scatters"))
    check(wait_for(lambda: answer.getState().contains(pyatspi.STATE_ENABLED)), "typing enables the answer button")
    do_action(answer, "Press")

    state_path = os.path.join(folders["data"], "Oxlet", "state.json")
    def record():
        with open(state_path) as f:
            history = json.load(f).get("history", [])
        return history[-1] if history else None
    check(wait_for(lambda: record() and record()["answer"] == "Light scatters"), "the answer is saved at once")
    check(wait_for(lambda: record() and "grade" in record()), "the model's verdict reaches the record")
    grade = record()["grade"]
    check(grade["verdict"] == "partly" and grade["model"] == "good", "the grade is the model's: %r" % grade)
    check("verdict" not in record(), "it is a suggestion until confirmed")
    check(not os.path.exists(opened), "the chat is left out when asked")

    back = wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Previous question and your answer"))
    if check(back is not None, "the back button is there"):
        do_action(back, "Press")
    def suggested():
        for node in walk(app):
            if node.name == "Partly" and showing(node) and node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX):
                return node
        return None
    partly = wait_for(suggested)
    if not check(partly is not None, "looking back offers the suggested verdict"):
        dump(app)
    else:
        check("Suggested by good" in (partly.description or ""), "the suggestion says whose it is: %r" % partly.description)
        check(any(showing(n) and n.name.startswith("Missed: Rayleigh scattering") for n in walk(app)),
              "the model's words are under the verdicts")
        # A verdict button is checkable: a screen reader toggles it.
        do_action(partly, "Toggle")
        check(wait_for(lambda: record().get("verdict") == "partly"), "one click confirms it")
        check(record().get("grade") == grade and record()["answer"] == "Light scatters", "the record holds both, and the answer")
finally:
    app_process.terminate()
    try:
        app_process.wait(10)
    except subprocess.TimeoutExpired:
        app_process.kill()
    server.kill()
    launcher.terminate()

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
