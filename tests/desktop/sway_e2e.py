#!/usr/bin/env python3
"""Pondly on native Wayland as sway shows it: sway's headless backend, first without a bar (no
tray: closing the window quits), then with waybar's tray (the item opens a window that Escape
closes, and the window comes back when the bar goes). Input goes in as a user's would, through
sway's seat cursor and wtype. Run as an unprivileged user; skipped with the reason when sway
cannot start here.

    sway_e2e.py BUILD_DIR --pointer VIRTUAL_POINTER [--screenshot PNG]
"""

import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Failure, Skip, need, outcome, wait_for  # noqa: E402

APP_ID = "org.pondly.Pondly"
# Where the compositor rule puts the window: it finds Pondly by its app id.
RULE_X, RULE_Y = 200, 150
WIDTH, HEIGHT, BAR = 1280, 800, 30


class Sway:
    def __init__(self, desktop, pointer):
        self.d = desktop
        config = self.d.write("config/sway/config", "\n".join([
            "output HEADLESS-1 resolution %dx%d position 0 0" % (WIDTH, HEIGHT),
            'for_window [app_id="%s"] move position %d %d' % (APP_ID, RULE_X, RULE_Y),
            "default_border normal",
            "xwayland disable",
            "",
        ]))
        self.process = self.d.spawn(["sway", "-c", config],
                                    self.d.env(WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                                               WLR_RENDERER="pixman", XDG_SESSION_TYPE="wayland"),
                                    "sway")
        try:
            self.socket = wait_for("sway's IPC socket",
                                   lambda: self.process.poll() is None and self.d.glob("runtime/sway-ipc.*.sock"),
                                   timeout=15)[0]
            self.display = os.path.basename(wait_for("sway's Wayland socket",
                                                     lambda: [p for p in self.d.glob("runtime/wayland-*")
                                                              if not p.endswith(".lock")], timeout=15)[0])
        except Failure:
            raise Skip("sway's headless backend would not start here:\n" + self.d.tail("sway"))
        # A headless seat has no pointer, so no client would hear of the seat's cursor: one
        # virtual pointer gives it one, and the seat's cursor is then the user's hand.
        hand = self.d.spawn([self.d.copy_program(pointer)], self.env(), "pointer")
        wait_for("a virtual pointer", lambda: hand.poll() is not None or "ready" in self.d.tail("pointer"), timeout=10)
        if hand.poll() is not None:
            raise Skip("sway gave no virtual pointer:\n" + self.d.tail("pointer"))
        wait_for("the seat's pointer", lambda: json.loads(self.msg("-t", "get_seats"))[0]["capabilities"] & 1, timeout=10)
        # And a keyboard that stays, so that clients hold one before the first key (wtype's own
        # comes and goes with each key, too late for a client that had none).
        self.d.spawn(["wtype", "-s", "86400000"], self.env(), "keyboard")
        wait_for("the seat's keyboard", lambda: json.loads(self.msg("-t", "get_seats"))[0]["capabilities"] & 2, timeout=10)
        self.msg("seat seat0 cursor set 5 %d" % (HEIGHT - 5))

    def env(self, **extra):
        return self.d.env(WAYLAND_DISPLAY=self.display, SWAYSOCK=self.socket, XDG_SESSION_TYPE="wayland", **extra)

    def msg(self, *args):
        out = self.d.run(["swaymsg", *args], self.env())
        if out.returncode != 0:
            raise Failure("swaymsg %s: %s%s" % (" ".join(args), out.stdout, out.stderr))
        return out.stdout

    def windows(self):
        tree = json.loads(self.msg("-t", "get_tree"))
        found = []

        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("app_id") == APP_ID:
                    found.append(child)
                walk(child)
        walk(tree)
        return found

    def click(self, x, y):
        self.msg("seat seat0 cursor set %d %d" % (x, y))
        self.msg("seat seat0 cursor press button1")
        self.msg("seat seat0 cursor release button1")

    def key(self, name):
        out = self.d.run(["wtype", "-k", name], self.env())
        if out.returncode != 0:
            raise Failure("wtype -k %s: %s" % (name, out.stderr))

    def screenshot(self, target):
        out = self.d.run(["grim", self.d.path("shot.png")], self.env())
        if out.returncode == 0:
            os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
            with open(self.d.path("shot.png"), "rb") as src, open(target, "wb") as dst:
                dst.write(src.read())


def app_env(sway):
    # Native Wayland: no X display to fall back to.
    return dict(WAYLAND_DISPLAY=sway.display, XDG_SESSION_TYPE="wayland", DISPLAY=None)


def without_a_tray(build, args):
    d = Desktop(build)
    try:
        sway = Sway(d, args.pointer)
        d.start_bus()
        app = d.start_app(**app_env(sway))
        window = wait_for("Pondly's window", lambda: sway.windows(), timeout=30)[0]
        if window.get("name") != "Pondly":
            raise Failure("the window is titled %r, not Pondly" % window.get("name"))
        # The rule found the window by its app id and moved it (the container's corner).
        rect = window["rect"]
        if abs(rect["x"] - RULE_X) > 2 or not RULE_Y <= rect["y"] <= RULE_Y + 40:
            raise Failure("the compositor rule did not place the window: %r" % rect)
        if args.screenshot:
            time.sleep(0.5)
            sway.screenshot(args.screenshot)
        # Without a tray nothing could bring a closed window back: Escape leaves it...
        sway.key("Escape")
        time.sleep(0.5)
        if not sway.windows():
            raise Failure("Escape closed the only window of Pondly, which has no tray here")
        # ... and the close button (as the compositor sends it) quits, asking nothing: all is saved.
        sway.msg('[app_id="%s"] kill' % APP_ID)
        try:
            code = wait_for("Pondly to quit", lambda: app.poll() is not None, timeout=15) and app.returncode
        except Failure:
            raise Failure("closing the window left Pondly running with nothing on screen")
        if code != 0:
            raise Failure("Pondly exited with %s:\n%s" % (code, d.tail("pondly")))
        print("without a tray: the window quits when closed, Escape leaves it, the app id rule places it")
    finally:
        d.close(keep=args.keep)


def with_waybar(build, args):
    d = Desktop(build)
    try:
        sway = Sway(d, args.pointer)
        d.start_bus()
        config = d.write("config/waybar/config", json.dumps({
            "layer": "top", "position": "top", "height": BAR,
            "modules-left": [], "modules-center": [], "modules-right": ["tray"],
            "tray": {"icon-size": 20, "spacing": 4},
        }))
        style = d.write("config/waybar/style.css", "* { font-family: sans-serif; font-size: 12px; }\n")
        bar = d.spawn(["waybar", "-c", config, "-s", style], sway.env(), "waybar")
        app = d.start_app(**app_env(sway))

        def registered():
            out = d.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                         "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                         "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"], d.env())
            return out.returncode == 0 and "string" in out.stdout.split("array", 1)[-1]
        try:
            wait_for("Pondly's item in waybar's tray", registered, timeout=30)
        except Failure:
            if bar.poll() is not None:
                raise Skip("waybar would not start here:\n" + d.tail("waybar"))
            raise
        wait_for("the window to give way to the tray", lambda: not sway.windows(), timeout=20)
        if app.poll() is not None:
            raise Failure("Pondly exited:\n" + d.tail("pondly"))

        # The tray sits at the bar's right end; its only icon is the last thing in it. A click
        # the bar took before it drew the icon is clicked again, once the last had its time.
        def click_icon():
            sway.click(WIDTH - 14, BAR // 2)
            try:
                return wait_for("the window", lambda: sway.windows(), timeout=3)
            except Failure:
                return None
        wait_for("a click on the icon to open Pondly", click_icon, timeout=30, interval=0)
        # Escape closes it as it closes the panel; Pondly stays in the tray.
        sway.key("Escape")
        wait_for("Escape to close the window", lambda: not sway.windows(), timeout=10)
        if app.poll() is not None:
            raise Failure("Escape quit Pondly:\n" + d.tail("pondly"))
        # The close button too.
        wait_for("another click to open it", click_icon, timeout=30, interval=0)
        sway.msg('[app_id="%s"] kill' % APP_ID)
        wait_for("the close button to close the window", lambda: not sway.windows(), timeout=10)
        time.sleep(0.5)
        if app.poll() is not None:
            raise Failure("closing the window quit Pondly although a tray brings it back")
        # The bar goes: the window comes back, so that Pondly stays within reach.
        d.stop(bar)
        wait_for("the window to come back when the tray goes", lambda: sway.windows(), timeout=20)
        print("with waybar: the tray item opens the window, Escape and the close button close it, "
              "and it comes back when the bar goes")
    finally:
        d.close(keep=args.keep)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--pointer", required=True, help="the built virtual_pointer")
    parser.add_argument("--screenshot")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    args = parser.parse_args()

    def story():
        need("sway", "swaymsg", "waybar", "wtype", "grim", "dbus-daemon", "dbus-send")
        without_a_tray(args.build, args)
        with_waybar(args.build, args)

    return outcome(story)


if __name__ == "__main__":
    sys.exit(main())
