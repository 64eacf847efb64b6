#!/usr/bin/env python3
"""Long run: the app left running across three midnights, its clock sped up by faketime.

Starts build/bin/pondly in temporary XDG folders (offscreen, on a private session bus)
under libfaketime at 8640 times the real speed (a day in ten seconds), from 20:00 on a day
whose state file it already has, and watches the state folder with inotify. The app must
roll over at each of the next three midnights and write the state file exactly once for
each new day, never in between: three atomic replacements of state.json (and three
temporary files), whose "day" members are the three following days in order, with the
history kept whole and the day's answers emptied each time.
"""

import argparse
import ctypes
import datetime
import glob
import json
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

# A bus without service folders: nothing installed on the desktop is started on it.
TEST_BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "session-bus.conf")

SPEED = 8640                      # one day in ten seconds
START = datetime.datetime(2025, 3, 7, 20, 0, 0)
MIDNIGHTS = 3
AFTER_LAST = 0.3                  # of a day, watched after the last rollover for stray writes

IN_CLOSE_WRITE = 0x00000008
IN_MOVED_TO = 0x00000080
IN_CREATE = 0x00000100
IN_DELETE = 0x00000200

SKIP = 77


class Watch:
    """inotify on one folder, from the C library through ctypes."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE
        if self.libc.inotify_add_watch(self.fd, folder.encode(), mask) < 0:
            raise OSError(ctypes.get_errno(), "inotify_add_watch")

    def events(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return []
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return []
        out = []
        at = 0
        while at + 16 <= len(data):
            _, mask, _, length = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + length].rstrip(b"\0").decode("utf-8", "replace")
            out.append((mask, name))
            at += 16 + length
        return out


def die_with_parent():
    """Under dbus-run-session: end with it, so that a run cut short leaves no app behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def day_after(day, n):
    return (datetime.date.fromisoformat(day) + datetime.timedelta(days=n)).isoformat()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.path.join(here, "..", "..", "build", "bin", "pondly"))
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    args = parser.parse_args()

    libraries = glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + glob.glob("/usr/lib/faketime/libfaketime.so.1")
    if not libraries:
        print("longrun: libfaketime is not installed (package faketime); skipped")
        return SKIP
    faketime_library = libraries[0]
    for tool in ("dbus-run-session", "setpriv"):
        if shutil.which(tool) is None:
            print("longrun: %s is not installed; skipped" % tool)
            return SKIP
    if not os.access(args.app, os.X_OK):
        print("longrun: %s is not built" % args.app, file=sys.stderr)
        return 2
    if os.environ.get("PONDLY_LONGRUN_BUS") != "private":
        env = dict(os.environ, PONDLY_LONGRUN_BUS="private")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--config-file=" + TEST_BUS_CONFIG, "--", sys.executable,
                                        os.path.abspath(__file__), *sys.argv[1:]], env)

    die_with_parent()
    root = tempfile.mkdtemp(prefix="pondly-longrun-")
    folders = {}
    for name in ("data", "config", "cache", "runtime", "home"):
        folders[name] = os.path.join(root, name)
        os.makedirs(folders[name], mode=0o700)
    state_folder = os.path.join(folders["data"], "Oxlet")
    state_path = os.path.join(state_folder, "state.json")
    os.makedirs(state_folder, mode=0o700)

    first_day = START.date().isoformat()
    history = [
        {"answer": "Ribosomes make proteins.", "date": 763000000.25, "id": "biology:0",
         "question": "What do ribosomes make?", "subject": "biology"},
        {"answer": "Rome fell slowly — and for many reasons.", "date": 763043415.5, "id": "history:1",
         "question": "Why did Rome fall?", "subject": "history"},
    ]
    with open(state_path, "w", encoding="utf-8") as f:
        json.dump({"answeredToday": ["history:1"], "day": first_day, "history": history,
                   "today": [{"id": "history:1", "subject": "history", "text": "Why did Rome fall?"},
                             {"id": "physics:2", "subject": "physics", "text": "What is entropy?"}]},
                  f, indent=2, sort_keys=True, ensure_ascii=False)

    env = dict(os.environ)
    env.update({
        "XDG_DATA_HOME": folders["data"], "XDG_CONFIG_HOME": folders["config"],
        "XDG_CACHE_HOME": folders["cache"], "XDG_RUNTIME_DIR": folders["runtime"],
        "HOME": folders["home"], "QT_QPA_PLATFORM": "offscreen", "TZ": "UTC",
    })
    # faketime preloads its library, which a sanitizer build would otherwise refuse.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    watch = Watch(state_folder)
    log_path = os.path.join(root, "app.log")
    log = open(log_path, "wb")
    # The app itself under the preloaded library (the faketime wrapper would run it as a child
    # of its own), and it goes with this script whatever ends it.
    env["LD_PRELOAD"] = ":".join(filter(None, [env.get("LD_PRELOAD"), faketime_library]))
    env["FAKETIME"] = "@%s x%d" % (START.strftime("%Y-%m-%d %H:%M:%S"), SPEED)
    app = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", args.app], env=env,
                           stdout=log, stderr=subprocess.STDOUT)

    problems = []
    writes = []          # day of each replacement of state.json, in order
    temporaries = 0
    in_place = 0
    seconds_per_day = 86400.0 / SPEED
    # Generous: three days of fake time take 3 * seconds_per_day; allow for a slow start.
    deadline = time.monotonic() + 10 * seconds_per_day * MIDNIGHTS + 30
    quiet_until = None
    try:
        while True:
            now = time.monotonic()
            if app.poll() is not None:
                problems.append("the app exited with status %s" % app.returncode)
                break
            if quiet_until is not None and now >= quiet_until:
                break
            if now >= deadline:
                problems.append("only %d of %d rollovers within the time allowed" % (len(writes), MIDNIGHTS))
                break
            for mask, name in watch.events(0.05):
                if name.startswith(".state.json.tmp-") and mask & IN_CREATE:
                    temporaries += 1
                elif name == "state.json" and mask & IN_CLOSE_WRITE:
                    in_place += 1
                elif name == "state.json" and mask & IN_MOVED_TO:
                    with open(state_path, "rb") as f:
                        state = json.loads(f.read().decode("utf-8"))
                    writes.append(state["day"])
                    if state["history"] != history:
                        problems.append("the write for %s changed the history" % state["day"])
                    if state["answeredToday"] or not state["today"]:
                        problems.append("the write for %s did not start a fresh day" % state["day"])
                    if len(writes) == MIDNIGHTS:
                        quiet_until = time.monotonic() + AFTER_LAST * seconds_per_day
    finally:
        if app.poll() is None:
            os.kill(app.pid, signal.SIGKILL)
        app.wait()
        log.close()

    expected = [day_after(first_day, n) for n in range(1, MIDNIGHTS + 1)]
    if writes != expected:
        problems.append("state file written for the days %s; expected once each for %s" % (writes, expected))
    if temporaries != len(writes):
        problems.append("%d temporary files for %d writes (a save failed or wrote twice)" % (temporaries, len(writes)))
    if in_place:
        problems.append("the state file was written in place %d times" % in_place)

    if problems:
        with open(log_path, "rb") as f:
            tail = f.read()[-2000:].decode("utf-8", "replace")
        print("longrun FAILED:\n  " + "\n  ".join(problems) + "\napp output:\n" + tail, file=sys.stderr)
        print("longrun: folders kept in %s" % root, file=sys.stderr)
        return 1
    print("longrun: %d midnights at x%d, one write each (%s), none in between"
          % (MIDNIGHTS, SPEED, ", ".join(writes)))
    if args.keep:
        print("longrun: folders kept in %s" % root)
    else:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
