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

from atspi_support import (Home, check, do_action, dump, find, find_all, find_app, finish,
                          showing, start_accessibility_bus, stop, wait_for, walk)

BUILD = sys.argv[1]

home = Home()
folders, opened, env = home.folders, home.opened, home.env
launcher = start_accessibility_bus()

import pyatspi  # noqa: E402  (after the bus is there)

# A popup menu is no child of the app's tree: a screen reader learns of it when it shows.
shown_menus = []
pyatspi.Registry.registerEventListener(
    lambda event: shown_menus.append(event.source) if event.detail1 else None, "object:state-changed:showing")

app_process = subprocess.Popen([os.path.join(BUILD, "bin", "pondly")], env=env)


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
    stop(app_process, launcher)

finish()
