"""What the tests that drive the real app through AT-SPI share: a home of the app's own with a
stand-in xdg-open, the accessibility bus, and finding and pressing controls by role and name.
Each test runs under a private X server and session bus (ctest wraps it in xvfb-run and
dbus-run-session)."""

import os
import subprocess
import sys
import tempfile
import time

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


class Home:
    """The app's folders in a temporary directory, an xdg-open that records the address it is
    given (in `opened`), and the environment that starts the app there on X11 with
    accessibility on."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()
        self.folders = {k: os.path.join(self.dir.name, k) for k in ("data", "config", "cache", "runtime", "home", "bin")}
        for path in self.folders.values():
            os.makedirs(path, exist_ok=True)
        os.chmod(self.folders["runtime"], 0o700)
        self.opened = os.path.join(self.dir.name, "opened")
        opener = os.path.join(self.folders["bin"], "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % self.opened)
        os.chmod(opener, 0o755)
        self.env = dict(os.environ)
        self.env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "XDG_DATA_HOME": self.folders["data"],
            "XDG_CONFIG_HOME": self.folders["config"],
            "XDG_CACHE_HOME": self.folders["cache"],
            "XDG_RUNTIME_DIR": self.folders["runtime"],
            "HOME": self.folders["home"],
            "PATH": self.folders["bin"] + ":" + os.environ.get("PATH", ""),
        })
        for name in ("XDG_SESSION_TYPE", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)


def start_accessibility_bus():
    """Starts the accessibility bus and returns its launcher once the bus answers."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    check(wait_for(lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0), "the accessibility bus runs")
    return launcher


def find_app():
    import pyatspi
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
    import pyatspi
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


def stop(process, launcher):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
    launcher.terminate()


def finish():
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)
