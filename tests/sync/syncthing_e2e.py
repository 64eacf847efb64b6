#!/usr/bin/env python3
"""Real Pondly processes, each syncing its folder through its own real Syncthing peer.

Each app has its own HOME and XDG folders, its own session bus, and `sync/folder` in its
settings.ini naming its peer's copy of the shared folder. Both run inside the harness's
network namespace, which has nothing but loopback. The story: answers on both reach the
other; the peers are cut apart (each pauses the other); both answer while apart, and one
peer's copy of the other's device file is changed meanwhile, so that healing makes Syncthing
keep a real conflict copy; once the peers are together again, both histories are the union of
everything, the conflict copy merged and gone, each machine's parts hold every answer, and no
socket ever left 127.0.0.1.

With --story three, three machines: verdicts given on each other's answers reach every
machine; a machine cut off judges the same answer as another, and the later verdict wins
everywhere; one of a machine's files deleted on another peer, the deletion spread, and the
machine writing it again; that machine retired, all its files deleted everywhere; a machine
that joins later still gets every answer from the others' files. Every history equal, none
doubled, no socket off 127.0.0.1.

    syncthing_e2e.py --build BUILD [--work DIR] [--story two|three]      (exit 77: skipped)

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

    def verdicts(self):
        """By answer: its verdict ("" for none) and the verdict's date."""
        try:
            records = json.loads(self.state_path.read_text())["history"]
        except (OSError, ValueError, KeyError):
            return {}
        return {r["answer"]: (r.get("verdict", ""), r.get("verdictDate")) for r in records}

    def judge(self, answer, verdict):
        """The user's verdict on an answer, given on this machine now: it is stopped, its state file
        given the verdict as the app writes it, and started again."""
        self.stop()
        state = json.loads(self.state_path.read_text())
        for record in state["history"]:
            if record["answer"] == answer:
                if verdict:
                    record["verdict"] = verdict
                else:
                    record.pop("verdict", None)
                record["verdictDate"] = time.time() - 978307200
                break
        else:
            raise Failure("%s holds no answer %r to judge" % (self.name, answer))
        temp = self.state_path.with_name(".judged.tmp")
        temp.write_text(json.dumps(state, indent=2, sort_keys=True) + "\n")
        temp.rename(self.state_path)
        self.start()

    def device(self):
        settings = (self.root / "config/pondly/settings.ini").read_text()
        for line in settings.splitlines():
            if line.startswith("device="):
                return line.split("=", 1)[1].strip()
        return None

    def published(self):
        """What this app's parts hold, as (answer, verdict, verdictDate), sorted."""
        out = []
        for name in self.own_files():
            try:
                doc = json.loads((Path(self.folder) / name).read_text())
            except (OSError, ValueError):
                return None
            out += [(r["answer"], r.get("verdict", ""), r.get("verdictDate")) for r in doc.get("history", [])]
        return sorted(out)

    def up_to_date(self):
        """Its parts hold what its state file holds."""
        held = sorted((r["answer"], r.get("verdict", ""), r.get("verdictDate"))
                      for r in json.loads(self.state_path.read_text())["history"])
        return self.published() == held

    def own_files(self, folder=None):
        """This app's head and parts in a folder (its own by default)."""
        device = self.device()
        folder = Path(folder or self.folder)
        return sorted(p.name for p in folder.iterdir()
                      if device and p.name.startswith("pondly-%s" % device) and p.name.endswith(".json")
                      and "conflict" not in p.name)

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

    # Apart: both answer, and b's copy of a's part of this month is changed the way a restored
    # backup would, older than a's next write, so that Syncthing keeps a's write and the other
    # as a copy.
    a_part = max(name for name in a.own_files() if name != a_file.name)
    pair.wait_same(a_part)
    pair.partition()
    say("apart")
    restored = json.loads((pair.b.folder / a_part).read_text())
    some = restored["history"][0]
    extra = dict(some, answer="From a backup of a.", date=some["date"] - 3600)
    restored["history"].insert(0, extra)
    temp = pair.b.folder / (".restored-%s.tmp" % a_file.stem)
    temp.write_text(json.dumps(restored, indent=2, sort_keys=True) + "\n")
    backdated = time.time() - 600
    os.utime(temp, (backdated, backdated))
    temp.rename(pair.b.folder / a_part)
    pair.b.scan(a_part)
    a.answer("Third, on a, apart.")
    b.answer("Third, on b, apart.")
    wait_for("b to merge the changed copy of a's file", lambda: "From a backup of a." in b.answers())
    time.sleep(2)  # a change that crossed now would be seen below
    check("Third, on b, apart." not in a.answers() and "Third, on a, apart." not in b.answers(),
          "an answer crossed the partition")
    check((pair.a.folder / a_part).read_bytes() != (pair.b.folder / a_part).read_bytes(),
          "a's part is the same on both peers while apart")
    say("both answered apart")

    # Together again: a's part has a conflict copy, a takes its answers in and removes it.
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
    check(any(name.startswith(Path(a_part).stem + ".sync-conflict-") for name in seen_copies()),
          "Syncthing kept no conflict copy of a's part: %s" % sorted(copies))
    wait_for("the two histories to be equal", lambda: a.history() == b.history() and a.history())
    check(a.answers() == expected, "unexpected answers: %s" % sorted(a.answers() - expected))
    check(len(a.history()) == len(expected), "a record was doubled: %s" % a.history())
    own = {r["answer"] for name in a.own_files() if name != a_file.name
           for r in json.loads((pair.a.folder / name).read_text())["history"]}
    check("From a backup of a." in own, "a's own parts did not take in the conflict copy's answer")
    check(own == expected, "a's parts do not hold every answer: %s" % sorted(own))
    for app in (a, b):
        check(app.state()["historyCount"] == len(expected), "%s counts %s answers" % (app.name, app.state()["historyCount"]))
    pair.wait_in_sync()
    say("both histories hold the same %d answers; the conflict copy %s merged and gone"
        % (len(expected), ", ".join(sorted(copies))))


def three_machines(group, a, b, c):
    # c's peer is there from the start; Pondly c joins once a is retired.
    a.start()
    b.start()
    a_head = wait_for("a's head in its folder", a.device_file).name
    b_head = wait_for("b's head in its folder", b.device_file).name
    for name in (a_head, b_head):
        group.wait_same(name)
    say("Pondly a and b up, their heads on all three peers")
    a.answer("First, on a.")
    wait_for("a's answer in b's history", lambda: "First, on a." in b.answers())
    b.answer("First, on b.")
    wait_for("b's answer in a's history", lambda: "First, on b." in a.answers())

    # Each judges the other's answer: the verdict travels in the judge's own files.
    b.judge("First, on a.", "right")
    a.judge("First, on b.", "missed")
    wait_for("b's verdict on a's answer to reach a", lambda: a.verdicts().get("First, on a.", ("",))[0] == "right")
    wait_for("a's verdict on b's answer to reach b", lambda: b.verdicts().get("First, on b.", ("",))[0] == "missed")
    say("a verdict given on each machine on the other's answer reached the author")

    # b cut off: both judge the same answer, b later; both answer.
    group.isolate(group.b)
    say("b cut off")
    a.judge("First, on b.", "partly")
    time.sleep(1.1)
    b.judge("First, on b.", "")
    a.answer("Second, on a, apart.")
    b.answer("Second, on b, apart.")
    time.sleep(2)
    check("Second, on b, apart." not in a.answers() and "Second, on a, apart." not in b.answers(),
          "an answer crossed the partition")
    group.rejoin(group.b)
    say("b back")
    expected = {"First, on a.", "First, on b.", "Second, on a, apart.", "Second, on b, apart."}
    for app in (a, b):
        wait_for("%s to hold every answer" % app.name, lambda: expected <= app.answers())
        wait_for("the later verdict (cleared, on b) on %s" % app.name,
                 lambda: app.verdicts().get("First, on b.", ("x",))[0] == "")
    check(a.verdicts()["First, on a."][0] == "right", "b's verdict on a's answer was lost")
    say("after the partition both hold every answer and the later verdict")

    # One of a's parts deleted on b's peer: the deletion spreads, and a writes it again. Once
    # every peer has indexed a's last write: Syncthing keeps a change it has not seen yet over
    # a deletion.
    for app in (a, b):
        wait_for("%s's parts to hold its history" % app.name, app.up_to_date)
    group.wait_in_sync()
    time.sleep(3)
    group.wait_in_sync()
    part = max(name for name in a.own_files() if name != a_head)
    before = (group.a.folder / part).read_bytes()
    inode = (group.a.folder / part).stat().st_ino
    (group.b.folder / part).unlink()
    group.b.scan()
    # Syncthing deletes a's copy too, and a writes it again: another inode, the same bytes,
    # back on every peer.
    wait_for("a to write %s again" % part,
             lambda: (group.a.folder / part).exists() and (group.a.folder / part).stat().st_ino != inode)
    check(group.wait_same(part) == before, "a wrote %s again with other bytes" % part)
    group.wait_in_sync()
    say("%s deleted on b's peer came back on every peer" % part)

    # a retires: stopped, and all its files deleted everywhere.
    wait_for("a and b to hold the same history", lambda: a.history() == b.history())
    a.stop()
    # Whatever a wrote last is everywhere first: Syncthing keeps a change over a deletion.
    group.wait_in_sync()
    retired = a.own_files(group.b.folder)
    check(len(retired) >= 2, "a left no parts: %s" % retired)
    for name in retired:
        (group.b.folder / name).unlink()
    group.b.scan()
    for name in retired:
        group.wait_gone(name)
    group.wait_in_sync()
    say("a retired, its %d files gone from every peer" % len(retired))

    # c joins and gets every answer, a's too, from b's files.
    c.start()
    wait_for("c to hold every answer", lambda: expected <= c.answers())
    wait_for("c and b to hold the same history", lambda: c.history() == b.history())
    check(c.verdicts()["First, on a."][0] == "right" and c.verdicts()["First, on b."][0] == "",
          "c has other verdicts: %s" % c.verdicts())
    for app in (b, c):
        check(app.answers() == expected, "%s holds unexpected answers: %s" % (app.name, sorted(app.answers())))
        check(len(app.history()) == len(expected), "a record was doubled on %s: %s" % (app.name, app.history()))
    group.wait_in_sync()
    say("c joined late and holds the same %d answers as b" % len(expected))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work")
    parser.add_argument("--story", choices=("two", "three"), default="two")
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
    pair = st.SyncthingPair(work) if args.story == "two" else st.SyncthingGroup(work)
    apps = []
    ok = False
    try:
        with watch:
            with pair:
                say("%d Syncthing peers paired" % len(pair.peers))
                # Pondly's temp files live a moment; the peers need not carry them.
                for peer in pair.peers:
                    peer.set_ignores(["(?d).*.tmp"])
                apps = [App(peer.name, work, build, peer.folder) for peer in pair.peers]
                try:
                    (story if args.story == "two" else three_machines)(pair, *apps)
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
