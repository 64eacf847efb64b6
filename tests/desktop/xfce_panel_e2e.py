#!/usr/bin/env python3
"""Pondly in xfce4-panel's tray, which shows it as a StatusNotifierItem: Pondly starts before the
panel, as at login, and moves into it; a click on the icon opens the panel under it and no task
in a taskbar; "Open Pondly" from the icon's menu opens it under the icon too, not under the menu
entry; when the panel goes the window comes back. Run as an unprivileged user under an X
server of the test's own; skipped with the reason when xfce4-panel cannot start here.

    xfce_panel_e2e.py BUILD_DIR
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Failure, Skip, need, outcome, wait_for  # noqa: E402

XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
BAR = 30
# One panel along the top with only the tray in it.
PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%d"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
""" % BAR


def x(*args):
    out = subprocess.run(list(args), capture_output=True, text=True, timeout=20)
    return out.stdout


def geometry(window):
    info = x("xwininfo", "-id", window)
    values = {}
    for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("w", "Width"), ("h", "Height")):
        m = re.search(label + r":\s+(-?\d+)", info)
        values[key] = int(m.group(1)) if m else 0
    return values


def visible(name=None, klass=None):
    args = ["xdotool", "search", "--onlyvisible"]
    args += ["--name", name] if name else ["--class", klass]
    return [w for w in x(*args).split() if w]


def pondly_windows():
    """Pondly's mapped top-level windows: the window without a tray or the open panel."""
    return [w for w in visible(name="^Pondly$") if "(the root window)" in x("xwininfo", "-children", "-id", w)]


def tray_icon():
    """The middle of the tray plugin's window, which holds Pondly's icon alone."""
    slots = [geometry(w) for w in visible(klass="Wrapper-2.0")]
    slots = [g for g in slots if g["y"] >= 0 and g["h"] >= BAR - 2 and g["w"] < 100]
    return (slots[0]["x"] + slots[0]["w"] // 2, slots[0]["y"] + slots[0]["h"] // 2) if slots else None


def menu_window(before):
    menus = [geometry(w) for w in visible(klass="Wrapper-2.0") if w not in before]
    menus = [g for g in menus if g["h"] > 100]
    return menus[0] if menus else None


def run_test(args):
    need("xfce4-panel", XFCONFD, "xdotool", "xwininfo", "xprop", "dbus-daemon", "dbus-send")
    if not os.environ.get("DISPLAY"):
        raise Skip("no X server (run under xvfb-run)")
    d = Desktop(args.build)
    try:
        d.start_bus()
        d.write("config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", PANEL_CONFIG)
        x_env = d.env(DISPLAY=os.environ["DISPLAY"])
        # Started by hand: the test's bus starts nothing on demand.
        d.spawn([XFCONFD], x_env, "xfconfd")
        app = d.start_app(DISPLAY=os.environ["DISPLAY"], QT_QPA_PLATFORM="xcb")
        wait_for("Pondly's window, with no tray yet", lambda: len(pondly_windows()) == 1, timeout=30)

        panel = d.spawn(["xfce4-panel", "--disable-wm-check"], x_env, "panel")

        def registered():
            out = d.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                         "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                         "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"], d.env())
            return out.returncode == 0 and "StatusNotifierItem" in out.stdout
        try:
            wait_for("Pondly's item in xfce4-panel's tray", registered, timeout=30)
        except Failure:
            if panel.poll() is not None:
                raise Skip("xfce4-panel would not start here:\n" + d.tail("panel"))
            raise
        wait_for("the window to give way to the tray", lambda: not pondly_windows(), timeout=20)
        icon = wait_for("the icon in the tray", tray_icon, timeout=20)

        # A click on the icon: the panel opens against it. (xfce4-panel reports no icon geometry,
        # so the pointer stands for the icon; with no window manager here to keep the bar's
        # strut, the panel may overlap the bar.)
        x("xdotool", "mousemove", str(icon[0]), str(icon[1]), "click", "1")
        opened = geometry(wait_for("the panel to open", pondly_windows, timeout=10)[0])
        if not icon[1] < opened["y"] <= BAR + 10 or opened["x"] > icon[0]:
            raise Failure("the panel opened at %r, not under the icon at %r" % (opened, icon))
        states = x("xprop", "-id", pondly_windows()[0], "_NET_WM_STATE")
        if "_NET_WM_STATE_SKIP_TASKBAR" not in states or "_NET_WM_STATE_SKIP_PAGER" not in states:
            raise Failure("the panel would show as a task: %s" % states.strip())
        x("xdotool", "key", "Escape")
        wait_for("Escape to close the panel", lambda: not pondly_windows(), timeout=10)

        # "Open Pondly" from the icon's menu: under the icon, not under the menu's entry.
        before = visible(klass="Wrapper-2.0")
        x("xdotool", "mousemove", str(icon[0]), str(icon[1]), "click", "3")
        menu = wait_for("the icon's menu", lambda: menu_window(before), timeout=10)
        x("xdotool", "mousemove", str(menu["x"] + 40), str(menu["y"] + 16))
        time.sleep(0.3)
        x("xdotool", "click", "1")
        from_menu = geometry(wait_for("Open Pondly to open the panel", pondly_windows, timeout=10)[0])
        if (from_menu["x"], from_menu["y"]) != (opened["x"], opened["y"]):
            raise Failure("from the menu the panel opened at %r, not where a click on the icon opens it (%r)"
                          % (from_menu, opened))
        x("xdotool", "key", "Escape")
        wait_for("Escape to close the panel", lambda: not pondly_windows(), timeout=10)

        # The panel goes: the window comes back.
        d.stop(panel)
        wait_for("the window to come back when the tray goes", lambda: len(pondly_windows()) == 1, timeout=20)
        if app.poll() is not None:
            raise Failure("Pondly exited:\n" + d.tail("pondly"))
        print("xfce4-panel: the item moves into the tray, opens the panel under the icon from a click and "
              "from its menu, shows no task, and the window comes back when the panel goes")
    finally:
        d.close(keep=args.keep)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    args = parser.parse_args()
    return outcome(lambda: run_test(args))


if __name__ == "__main__":
    sys.exit(main())
