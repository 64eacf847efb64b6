#!/usr/bin/env python3
"""Crash soak: kill -9 the real app in the middle of bursts of automation commands.

Starts build/bin/pondly in temporary XDG folders (offscreen, on a private session bus) and,
ITERATIONS times, fires a burst of answers, skips and "state" requests at it through
pondlyctl and kills it with SIGKILL at a random moment of the burst. After every kill:

  - the state file decodes and has the members of a state;
  - the history of the previous check is a prefix of the new one (nothing half-written,
    nothing lost or reordered), and holds only answers that were sent, each once;
  - every answer whose snapshot the app wrote before it died is in the history;
  - at most the one temporary file of an interrupted write is left, and the next start
    removes it, so they never pile up; no file was ever set aside as unreadable.

The automation hook has no command for one more question, so the bursts are answers, skips
and state requests. Between runs the soak gives the app a day of many open questions of
its own (a state file of today whose "today" it wrote), so that most answers in a burst
find a question.
"""

import argparse
import ctypes
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

# A bus without service folders: nothing installed on the desktop is started on it.
TEST_BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "session-bus.conf")

SNAPSHOT = "/tmp/pondly-debug-state.json"
STATE_KEYS = {"answeredToday", "day", "history", "today"}
RECORD_KEYS = {"answer", "date", "id", "question", "subject"}


class SoakFailure(Exception):
    pass


def fail(message):
    raise SoakFailure(message)


def read_state(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        state = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        fail("the state file does not decode (%s); %d bytes" % (e, len(raw)))
    if not isinstance(state, dict) or not STATE_KEYS <= state.keys():
        fail("the state file is no state: %r" % raw[:200])
    for record in state["history"]:
        if not isinstance(record, dict) or not RECORD_KEYS <= record.keys():
            fail("a history record is incomplete: %r" % (record,))
    return state


def answer_of_snapshot(snapshot):
    """The answer an answer snapshot reports, from the prompt in its address."""
    address = snapshot.get("wouldOpen")
    if not isinstance(address, str) or "?q=" not in address:
        return None
    query = address.split("?q=", 1)[1].split("#", 1)[0]
    prompt = urllib.parse.unquote(query, errors="strict")
    marker = "\n\nMy answer: "
    return prompt.split(marker, 1)[1] if marker in prompt else None


class SnapshotWatch(threading.Thread):
    """Reads every answer snapshot it sees appear; their answers were saved before."""

    def __init__(self):
        super().__init__(daemon=True)
        self.answers = set()
        self._halt = threading.Event()
        self._lock = threading.Lock()
        self._last = None

    def run(self):
        while not self._halt.is_set():
            self.look()
            time.sleep(0.001)

    def look(self):
        try:
            st = os.lstat(SNAPSHOT)
            identity = (st.st_ino, st.st_ctime_ns, st.st_size)
            if identity == self._last:
                return
            with open(SNAPSHOT, "rb") as f:
                snapshot = json.loads(f.read().decode("utf-8"))
            self._last = identity
        except (OSError, ValueError):
            return
        answer = answer_of_snapshot(snapshot) if isinstance(snapshot, dict) else None
        if answer is not None:
            with self._lock:
                self.answers.add(answer)

    def confirmed(self):
        self.look()
        with self._lock:
            return set(self.answers)

    def stop(self):
        self._halt.set()
        self.join()


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.root = tempfile.mkdtemp(prefix="pondly-soak-")
        self.folders = {}
        for name in ("data", "config", "cache", "runtime", "home"):
            path = os.path.join(self.root, name)
            os.makedirs(path, mode=0o700)
            self.folders[name] = path
        self.state_folder = os.path.join(self.folders["data"], "Oxlet")
        self.state_path = os.path.join(self.state_folder, "state.json")
        self.env = dict(os.environ)
        self.env.update({
            "XDG_DATA_HOME": self.folders["data"],
            "XDG_CONFIG_HOME": self.folders["config"],
            "XDG_CACHE_HOME": self.folders["cache"],
            "XDG_RUNTIME_DIR": self.folders["runtime"],
            "HOME": self.folders["home"],
            "QT_QPA_PLATFORM": "offscreen",
            "TZ": "UTC",
        })
        self.sent = {}          # trimmed answer -> iteration it was sent in
        self.history = []       # answers in the history at the last check
        self.app = None
        self.stats = {"answers sent": 0, "skips sent": 0, "states sent": 0,
                      "answers confirmed": 0, "temp files left by a kill": 0,
                      "kills before the first command ran": 0, "foreign snapshots seen": 0}

    # --- processes ---------------------------------------------------------------------

    def ctl(self, *arguments, wait=True):
        command = [self.args.ctl, *arguments]
        if not wait:
            return subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        return subprocess.run(command, env=self.env, capture_output=True, timeout=30)

    def instance_sockets(self):
        """The single-instance sockets, by identity: a start listens on a new one."""
        folder = os.path.join(self.folders["runtime"], "pondly")
        try:
            names = [n for n in os.listdir(folder) if n.endswith(".sock")]
            stats = [(n, os.lstat(os.path.join(folder, n))) for n in names]
            # The inode number alone may come back for a new socket; with its change time not.
            return {(n, st.st_ino, st.st_ctime_ns) for n, st in stats}
        except OSError:
            return set()

    def start_app(self):
        before = self.instance_sockets()
        # The app goes with the soak, whatever ends it.
        self.app = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", self.args.app], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        # The hook subscribes right after the app claims its instance; asking before that
        # would cost pondlyctl's whole wait.
        while self.instance_sockets() <= before and time.monotonic() < deadline:
            if self.app.poll() is not None:
                fail("the app exited at start with status %s" % self.app.returncode)
            time.sleep(0.002)
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                fail("the app exited at start with status %s" % self.app.returncode)
            if self.ctl("state").returncode == 0:
                return
        fail("the app did not answer \"state\" within 60 s of its start%s" % self.backtrace())

    def backtrace(self):
        """Where a running app is stuck, when gdb is there to ask."""
        if shutil.which("gdb") is None or self.app is None or self.app.poll() is not None:
            return ""
        result = subprocess.run(["gdb", "-p", str(self.app.pid), "-batch", "-ex", "thread apply all bt"],
                                capture_output=True, timeout=120)
        try:
            st = os.lstat(SNAPSHOT)
            snapshot = "%s is mode %o, owner %d" % (SNAPSHOT, st.st_mode, st.st_uid)
        except OSError as e:
            snapshot = "%s: %s" % (SNAPSHOT, e.strerror)
        return "; %s; the app is here:\n%s" % (snapshot, result.stdout.decode("utf-8", "replace"))

    def kill_app(self):
        if self.app is None:
            return
        if self.app.poll() is not None:
            fail("the app died on its own (status %s) before the kill" % self.app.returncode)
        os.kill(self.app.pid, signal.SIGKILL)
        self.app.wait()
        self.app = None

    # --- the state between runs -----------------------------------------------------------

    def temp_files(self):
        try:
            names = os.listdir(self.state_folder)
        except FileNotFoundError:
            return [], []
        temps = [n for n in names if n.startswith(".state.json.tmp-")]
        aside = [n for n in names if n.startswith("state.json.corrupt-")]
        return temps, aside

    def give_open_questions(self, iteration):
        """A state of today with many open questions, its history left exactly as it is."""
        state = read_state(self.state_path)
        state["day"] = time.strftime("%Y-%m-%d", time.gmtime())
        state["answeredToday"] = []
        state["today"] = [{"id": "soak:%d:%d" % (iteration, n), "subject": "history",
                           "text": "Soak question %d of run %d?" % (n, iteration)}
                          for n in range(self.args.questions)]
        temporary = self.state_path + ".soak"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(state, f, indent=2, sort_keys=True, ensure_ascii=False)
        os.replace(temporary, self.state_path)

    def check(self, iteration, confirmed):
        temps, aside = self.temp_files()
        if aside:
            fail("the app set a state file aside as unreadable: %s" % aside)
        if len(temps) > 1:
            fail("temporary files pile up: %s" % temps)
        self.stats["temp files left by a kill"] += len(temps)

        history = [r["answer"] for r in read_state(self.state_path)["history"]]
        if history[:len(self.history)] != self.history:
            fail("the history lost or reordered records: had %d, now %d"
                 % (len(self.history), len(history)))
        for answer in history[len(self.history):]:
            if answer not in self.sent:
                fail("the history holds an answer that was never sent: %r" % answer)
        if len(set(history)) != len(history):
            fail("an answer was recorded twice")
        # The snapshot path is shared by the whole machine: only our own answers count.
        self.stats["foreign snapshots seen"] = len(confirmed - set(self.sent))
        missing = (confirmed & set(self.sent)) - set(history)
        if missing:
            fail("answers whose snapshot arrived before the kill are not in the history: %s"
                 % sorted(missing))
        self.history = history

    # --- one run ------------------------------------------------------------------------

    def answer_text(self, iteration, n):
        core = "soak %d.%d: %s" % (iteration, n, self.rng.choice([
            "Mitochondria make ATP.",
            "Die Bastille fiel 1789 — am 14. Juli.",
            "Supply meets demand where the market clears;\nthen taxes shift it.",
            "Ἐν ἀρχῇ ἦν ὁ λόγος 🙂 \"quoted\" and \\ back",
            "x" * self.rng.randint(1, 2000),
        ]))
        padding = self.rng.choice(["", " ", "  \n", "\t"])
        return core, padding + core + padding

    def burst(self, iteration, watch):
        commands = []
        for n in range(self.rng.randint(4, self.args.burst)):
            roll = self.rng.random()
            commands.append("answer" if roll < 0.6 else "skip" if roll < 0.85 else "state")
        gaps = [self.rng.uniform(0, 0.03) for _ in commands]
        kill_at = time.monotonic() + self.rng.uniform(0, sum(gaps) + 0.15)

        children = []
        killed = False
        for n, (command, gap) in enumerate(zip(commands, gaps)):
            if time.monotonic() >= kill_at:
                if n == 0:
                    self.stats["kills before the first command ran"] += 1
                break
            if command == "answer":
                trimmed, raw = self.answer_text(iteration, n)
                self.sent[trimmed] = iteration
                self.stats["answers sent"] += 1
                children.append(self.ctl("answer", raw, wait=False))
            elif command == "skip":
                self.stats["skips sent"] += 1
                children.append(self.ctl("skip", wait=False))
            else:
                self.stats["states sent"] += 1
                children.append(self.ctl("state", wait=False))
            time.sleep(gap)
        while time.monotonic() < kill_at:
            time.sleep(0.001)
        self.kill_app()
        confirmed = watch.confirmed()
        for child in children:
            if child.poll() is None:
                child.kill()
            child.wait()
        return confirmed

    def run(self):
        watch = SnapshotWatch()
        watch.start()
        try:
            self.start_app()  # the first start writes the state file of a first launch
            self.kill_app()
            self.check(0, set())
            for iteration in range(1, self.args.iterations + 1):
                self.give_open_questions(iteration)
                started = time.monotonic()
                self.start_app()
                start_time = time.monotonic() - started
                temps, _ = self.temp_files()
                if temps:
                    fail("the app did not remove stale temporary files at start: %s" % temps)
                confirmed = self.burst(iteration, watch)
                self.stats["answers confirmed"] = len(watch.confirmed() & set(self.sent))
                self.check(iteration, confirmed)
                if self.args.verbose:
                    print("run %d: started in %.2f s; %d answers in the history, %d confirmed"
                          % (iteration, start_time, len(self.history), len(confirmed)), flush=True)

            # One last start: it comes up clean and reports the whole history.
            self.start_app()
            state = json.loads(self.ctl("state").stdout.decode("utf-8"))
            if state.get("historyCount") != len(self.history):
                fail("after the soak the app reports %s answers, the file holds %d"
                     % (state.get("historyCount"), len(self.history)))
            self.kill_app()
        finally:
            watch.stop()
            if self.app is not None and self.app.poll() is None:
                self.app.kill()
                self.app.wait()

        print("soak: %d kills, %d answers in the history; %s"
              % (self.args.iterations, len(self.history),
                 ", ".join("%s %d" % kv for kv in self.stats.items())))

    def cleanup(self):
        if self.args.keep:
            print("soak: folders kept in %s" % self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "..", "build", "bin")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iterations", type=int, default=200)
    parser.add_argument("--burst", type=int, default=24, help="most commands in one burst")
    parser.add_argument("--questions", type=int, default=16, help="open questions per run")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--app", default=os.path.join(build, "pondly"))
    parser.add_argument("--ctl", default=os.path.join(build, "pondlyctl"))
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.randrange(1 << 32)

    # Commands are broadcast on the session bus: the soak needs a bus no other app is on.
    if os.environ.get("PONDLY_SOAK_BUS") != "private":
        env = dict(os.environ, PONDLY_SOAK_BUS="private")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--config-file=" + TEST_BUS_CONFIG, "--", sys.executable,
                                        os.path.abspath(__file__), *sys.argv[1:],
                                        "--seed", str(args.seed)], env)

    for tool in (args.app, args.ctl):
        if not os.access(tool, os.X_OK):
            print("soak: %s is not built" % tool, file=sys.stderr)
            return 2
    # Under dbus-run-session: end with it, so that a run cut short leaves no app behind.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    soak = Soak(args)
    try:
        soak.run()
    except SoakFailure as e:
        print("soak FAILED (seed %d): %s" % (args.seed, e), file=sys.stderr)
        soak.args.keep = True
        return 1
    finally:
        soak.cleanup()
        try:
            os.remove(SNAPSHOT)
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
