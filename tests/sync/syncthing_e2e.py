#!/usr/bin/env python3
"""Two real Pondly processes, each syncing its folder through its own real Syncthing peer.

Each app has its own HOME and XDG folders, its own session bus, and `sync/folder` in its
settings.ini naming its peer's copy of the shared folder. Both run inside the harness's
network namespace, which has nothing but loopback. The story: answers on both reach the
other; the peers are cut apart (each pauses the other); both answer while apart, and one
peer's copy of the other's device file is changed meanwhile, so that healing makes Syncthing
keep a real conflict copy; once the peers are together again, both histories are the union of
everything, the conflict copy merged and gone, and no socket ever left 127.0.0.1.

    syncthing_e2e.py --build BUILD [--work DIR]      (exit 77: skipped)

It holds nothing itself: ctest runs it under the machine's snapshot lock, since every
pondlyctl reply goes through the one snapshot file in /tmp.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import syncthing_peers as st  # noqa: E402

# A bus without service folders: nothing installed on the desktop is started on it.
TEST_BUS_CONFIG = Path(__file__).resolve().parent.parent / "support" / "session-bus.conf"

STEP_TIMEOUT = 60.0
started = time.monotonic()


def say(what):
    print("%6.1f s  %s" % (time.monotonic() - started, what), flush=True)


class Failure(Exception):
    pass


def wait_for(what, predicate, timeout=STEP_TIMEOUT, interval=0.2):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class App:
    """One machine's Pondly: its home, its bus, its process, and pondlyctl pointed at it."""

    def __init__(self, name, root, build, folder):
        self.name = name
        self.root = root / ("pondly-" + name)
        self.build = build
        self.folder = folder
        self.bus = None
        self.process = None
        for sub in ("data", "config/pondly", "cache", "runtime", "home"):
            (self.root / sub).mkdir(parents=True)
        os.chmod(self.root / "runtime", 0o700)
        # What a user who picked the folder in Pondly would have; the device id is left to the app.
        (self.root / "config/pondly/settings.ini").write_text("[sync]\nfolder=%s\n" % folder)
        self.state_path = self.root / "data/Oxlet/state.json"
        self.log = self.root / "pondly.log"

    def env(self):
        env = dict(os.environ)
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            env.pop(key, None)
        env.update(DBUS_SESSION_BUS_ADDRESS=self.bus_address, XDG_DATA_HOME=str(self.root / "data"),
                   XDG_CONFIG_HOME=str(self.root / "config"), XDG_CACHE_HOME=str(self.root / "cache"),
                   XDG_RUNTIME_DIR=str(self.root / "runtime"), HOME=str(self.root / "home"),
                   QT_QPA_PLATFORM="offscreen", TZ="UTC")
        return env

    def start(self):
        self.bus_address = "unix:path=%s" % (self.root / "bus")
        self.bus = subprocess.Popen(["dbus-daemon", "--config-file=" + str(TEST_BUS_CONFIG), "--nofork", "--address=" + self.bus_address,
                                     "--print-address=1"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                    preexec_fn=st.die_with_parent)
        if not self.bus.stdout.readline():
            raise Failure("the session bus of %s did not start" % self.name)
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen([str(self.build / "bin/pondly")], stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT, env=self.env(),
                                            preexec_fn=st.die_with_parent)
        wait_for("%s to answer pondlyctl" % self.name, lambda: self.running() and self.ctl("state", check=False),
                 interval=0.1)

    def running(self):
        if self.process.poll() is not None:
            raise Failure("Pondly %s exited with %s\n%s" % (self.name, self.process.returncode, self.log_tail()))
        return True

    def ctl(self, *args, check=True):
        out = subprocess.run([str(self.build / "bin/pondlyctl"), *args], capture_output=True, text=True,
                             env=self.env(), timeout=30)
        if out.returncode != 0:
            if check:
                raise Failure("pondlyctl %s on %s: %d %s" % (args[0], self.name, out.returncode, out.stderr.strip()))
            return None
        return json.loads(out.stdout) if out.stdout.strip() else {}

    def state(self):
        return self.ctl("state")

    def answer(self, text):
        reply = self.ctl("answer", text)
        if reply.get("wouldOpen") == "nil":
            raise Failure("%s recorded nothing for %r" % (self.name, text))
        return reply

    def history(self):
        """The local state file's answers, as (id, date, answer), oldest first."""
        try:
            records = json.loads(self.state_path.read_text())["history"]
        except (OSError, ValueError, KeyError):
            return None
        return [(r["id"], r["date"], r["answer"]) for r in records]

    def answers(self):
        return {r[2] for r in self.history() or []}

    def device_file(self):
        """This app's own file in its folder, by its settings' device id."""
        settings = (self.root / "config/pondly/settings.ini").read_text()
        for line in settings.splitlines():
            if line.startswith("device="):
                path = Path(self.folder) / ("pondly-%s.json" % line.split("=", 1)[1].strip())
                return path if path.exists() else None
        return None

    def stop(self):
        for process in (self.process, self.bus):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(10)

    def log_tail(self, lines=30):
        try:
            return "\n".join(self.log.read_text(errors="replace").splitlines()[-lines:])
        except OSError:
            return "(no log)"


def check(condition, message):
    if not condition:
        raise Failure(message)


def story(pair, a, b):
    # a starts first and so picks the day; b, with no answer of its own, takes a's questions.
    a.start()
    a_file = wait_for("a's device file in its folder", a.device_file)
    say("Pondly a up, its device file %s" % a_file.name)
    pair.wait_same(a_file.name)
    b.start()
    b_file = wait_for("b's device file in its folder", b.device_file)
    check(a_file.name != b_file.name, "both apps took the device id %s" % a_file.name)
    pair.wait_same(b_file.name)
    say("Pondly b up, each device file on both peers")
    question = a.state()["currentQuestion"]
    wait_for("b to show a's question of the day", lambda: b.state()["currentQuestion"] == question)
    say("b shows a's question: %s" % question)

    # Answers on both reach the other, and the day follows.
    a.answer("First, on a.")
    wait_for("a's answer in b's history", lambda: "First, on a." in b.answers())
    wait_for("b to move past the question a answered", lambda: b.state()["currentQuestion"] != question)
    check(b.state()["currentQuestion"] == a.state()["currentQuestion"], "a and b show different questions")
    b.answer("Second, on b.")
    wait_for("b's answer in a's history", lambda: "Second, on b." in a.answers())
    say("an answer on each reached the other")
    pair.wait_in_sync()

    # Apart: both answer, and b's copy of a's file is changed the way a restored backup would,
    # older than a's next write, so that Syncthing keeps a's write and the other as a copy.
    pair.partition()
    say("apart")
    restored = json.loads((pair.b.folder / a_file.name).read_text())
    some = restored["history"][0]
    extra = dict(some, answer="From a backup of a.", date=some["date"] - 86400 * 30)
    restored["history"].insert(0, extra)
    temp = pair.b.folder / (".restored-%s.tmp" % a_file.stem)
    temp.write_text(json.dumps(restored, indent=2, sort_keys=True) + "\n")
    backdated = time.time() - 600
    os.utime(temp, (backdated, backdated))
    temp.rename(pair.b.folder / a_file.name)
    pair.b.scan(a_file.name)
    a.answer("Third, on a, apart.")
    b.answer("Third, on b, apart.")
    wait_for("b to merge the changed copy of a's file", lambda: "From a backup of a." in b.answers())
    time.sleep(2)  # a change that crossed now would be seen below
    check("Third, on b, apart." not in a.answers() and "Third, on a, apart." not in b.answers(),
          "an answer crossed the partition")
    check((pair.a.folder / a_file.name).read_bytes() != (pair.b.folder / a_file.name).read_bytes(),
          "a's file is the same on both peers while apart")
    say("both answered apart")

    # Together again: a's file has a conflict copy, a takes its answers in and removes it.
    pair.heal()
    say("together again")
    expected = {"First, on a.", "Second, on b.", "Third, on a, apart.", "Third, on b, apart.",
                "From a backup of a."}
    # a may merge and remove the copy within a moment of its arrival: every one seen is kept.
    copies = set()

    def seen_copies():
        copies.update(p.name for peer in pair.peers for p in pair.conflict_copies(peer))
        return copies

    for app in (a, b):
        wait_for("%s's history to hold every answer" % app.name, lambda: seen_copies() is not None and expected <= app.answers())
    wait_for("a to remove the merged conflict copy on both peers",
             lambda: not pair.conflict_copies(pair.a) and not pair.conflict_copies(pair.b))
    check(any(name.startswith(a_file.stem + ".sync-conflict-") for name in seen_copies()),
          "Syncthing kept no conflict copy of a's file: %s" % sorted(copies))
    wait_for("the two histories to be equal", lambda: a.history() == b.history() and a.history())
    check(a.answers() == expected, "unexpected answers: %s" % sorted(a.answers() - expected))
    check(len(a.history()) == len(expected), "a record was doubled: %s" % a.history())
    own = json.loads((pair.a.folder / a_file.name).read_text())
    check("From a backup of a." in {r["answer"] for r in own["history"]},
          "a's own file did not take in the conflict copy's answer")
    for app in (a, b):
        check(app.state()["historyCount"] == len(expected), "%s counts %s answers" % (app.name, app.state()["historyCount"]))
    pair.wait_in_sync()
    say("both histories hold the same %d answers; the conflict copy %s merged and gone"
        % (len(expected), ", ".join(sorted(copies))))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work")
    args = parser.parse_args()
    build = Path(args.build).resolve()

    reason = st.unavailable_reason()
    if reason is None:
        for tool in ("dbus-daemon",):
            if shutil.which(tool) is None:
                reason = "%s is not installed" % tool
    if reason:
        print("skipped: " + reason)
        return st.SKIP
    st.enter_private_network()
    work, temporary = st.prepare_work(args.work)
    watch = st.SocketWatch()
    pair = st.SyncthingPair(work)
    apps = []
    ok = False
    try:
        with watch:
            with pair:
                say("two Syncthing peers paired")
                # Pondly's temp files live a moment; the peers need not carry them.
                for peer in pair.peers:
                    peer.set_ignores(["(?d).*.tmp"])
                a = App("a", work, build, pair.a.folder)
                b = App("b", work, build, pair.b.folder)
                apps = [a, b]
                try:
                    story(pair, a, b)
                finally:
                    for app in apps:
                        app.stop()
        check(not watch.strays, "sockets outside 127.0.0.1: %s" % sorted(watch.strays))
        say("every socket of %d samples on 127.0.0.1 only" % watch.samples)
        ok = True
    except (Failure, st.HarnessError) as e:
        print("FAIL: %s" % e, file=sys.stderr)
        for app in apps:
            print("--- Pondly %s (%s)\n%s" % (app.name, app.log, app.log_tail()), file=sys.stderr)
        print(pair.logs(), file=sys.stderr)
        print("the files are kept in %s" % work, file=sys.stderr)
        temporary = False
    finally:
        if temporary:
            shutil.rmtree(work, ignore_errors=True)
    if ok:
        print("passed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
