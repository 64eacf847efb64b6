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

from atspi_support import (Home, check, do_action, dump, find, find_all, find_app, finish,
                          showing, start_accessibility_bus, stop, wait_for, walk)

BUILD = sys.argv[1]

home = Home()
folders, opened, env = home.folders, home.opened, home.env
launcher = start_accessibility_bus()

import pyatspi  # noqa: E402  (after the bus is there)

server_log = os.path.join(home.dir.name, "requests.log")
server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_model_server.py"),
                           "--host", "127.0.0.1", "--log", server_log], stdout=subprocess.PIPE, text=True)
port = int(server.stdout.readline())
os.makedirs(os.path.join(folders["config"], "pondly"), exist_ok=True)
with open(os.path.join(folders["config"], "pondly", "settings.ini"), "w") as f:
    f.write("[grader]\nenabled=true\nserver=http://127.0.0.1:%d/v1\nmodel=good\nhandOff=false\n" % port)
app_process = subprocess.Popen([os.path.join(BUILD, "bin", "pondly")], env=env)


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
    stop(app_process, launcher)
    server.kill()

finish()
