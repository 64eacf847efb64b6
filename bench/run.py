#!/usr/bin/env python3
"""make bench: Pondly's figures beside their references, measured in the same run.

Every timed row alternates Pondly and its reference, one warm-up round first, and reports
the median of the rounds after it; a ratio is the median of the rounds' paired ratios, with
the spread of the middle half of them (25th to 75th percentile). Both programs run pinned to
the same two CPUs (taskset) where that is possible. Run it under an X server and a session
bus of its own (make bench uses xvfb-run and dbus-run-session). Progress goes to stderr, the
table to stdout.

Environment: BENCH_RUNS (rounds after the warm-up, default 11, at least 5; the start-up rows
take three times as many),
BENCH_QUICK=1 (wake-ups over 60 s, scaled to 5 minutes, instead of 5 minutes),
BENCH_ONLY=regex (only the parts whose names it matches whole: startup, idle, load, save,
history, search, stall, paint_stall, engine, merge; for example BENCH_ONLY='stall|search').
"""
import argparse
import fcntl
import glob
import json
import os
import platform
import re
import select
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_state  # noqa: E402

MiB = 1024 * 1024
SNAPSHOT_LOCK = "/tmp/pondly-debug-state.lock"


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def median(values):
    return statistics.median(values) if values else float("nan")


def quartiles(values):
    """The 25th and 75th percentiles."""
    if len(values) < 2:
        return (values[0], values[0]) if values else (float("nan"), float("nan"))
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def pinned_cpus():
    """Two CPUs both programs share, so neither wanders over a busy machine; none: unpinned."""
    if not shutil.which("taskset"):
        return None
    try:
        allowed = sorted(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return None
    if len(allowed) < 3:
        return None
    return "%d,%d" % (allowed[-2], allowed[-1])


class Bench:
    PARTS = ("startup", "idle", "load", "save", "history", "search", "stall", "paint_stall", "engine", "merge")

    def __init__(self, build, runs, quick, only=None):
        self.build = os.path.abspath(build)
        self.tools = os.path.join(self.build, "bench")
        self.pondly = os.path.join(self.build, "bin", "pondly")
        self.floor = os.path.join(self.tools, "pondly_floor")
        self.bank = os.path.join(self.build, "share", "pondly", "questions")
        self.runs = runs
        self.quick = quick
        self.work = os.path.join(self.build, "bench-work")
        self.log_path = os.path.join(self.work, "apps.log")
        self.nonce = "bench%d" % os.getpid()
        self.samples = {}
        self.idle = []
        self.cpus = pinned_cpus()
        self.only = only

    def selected(self, part):
        return self.only is None or re.fullmatch(self.only, part) is not None

    def pin(self, argv):
        return ["taskset", "-c", self.cpus] + argv if self.cpus else argv

    # --- setup -----------------------------------------------------------------------------

    def folder(self, name, state=None):
        """A data folder with its own XDG folders; state is the state file to put in it."""
        base = os.path.join(self.work, name)
        for sub in ("data/Oxlet", "config", "run"):
            os.makedirs(os.path.join(base, sub), exist_ok=True)
        os.chmod(os.path.join(base, "run"), 0o700)
        if state:
            shutil.copyfile(state, os.path.join(base, "data", "Oxlet", "state.json"))
        return base

    def env(self, base):
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = os.path.join(base, "data")
        env["XDG_CONFIG_HOME"] = os.path.join(base, "config")
        env["XDG_RUNTIME_DIR"] = os.path.join(base, "run")
        return env

    def prepare(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        today = time.strftime("%Y-%m-%d")
        self.states = {}
        for n in (11000, 50000, 10):
            path = os.path.join(self.work, "state-%d.json" % n)
            # Of today, so a start reads it and writes nothing; today's wording carries the nonce.
            gen_state.write(gen_state.make_state(n, today, self.nonce if n == 11000 else ""), path)
            self.states[n] = path
        log("state files: 11,000 records %.1f MiB, 50,000 records %.1f MiB"
            % (os.path.getsize(self.states[11000]) / MiB, os.path.getsize(self.states[50000]) / MiB))
        self.check_format()

    def check_format(self):
        """Pondly's writer must give the very file Python writes, but for whole-number dates."""
        base = self.folder("format", self.states[11000])
        out = os.path.join(base, "saved.json")
        self.run_tool(["roundtrip", os.path.join(base, "data"), out])
        with open(self.states[11000], encoding="utf-8") as f:
            original = f.read()
        with open(out, encoding="utf-8") as f:
            saved = f.read()
        python_form = re.sub(r'("date": -?\d+)\.0,', r"\1,", original)
        if saved != python_form or json.loads(saved) != json.loads(original):
            raise SystemExit("bench: Pondly's save of the 11,000-record file differs from the file")
        log("format: a load and save gives back the same file (sorted keys, 2-space indent, UTF-8)")

    def run_tool(self, args, timeout=120, tool="bench_core", env=None):
        out = subprocess.run(self.pin([os.path.join(self.tools, tool)] + args), capture_output=True,
                             text=True, timeout=timeout, env=env)
        if out.returncode != 0:
            raise SystemExit("bench: %s %s failed: %s" % (tool, " ".join(args), out.stderr.strip()))
        return out.stdout

    # --- idle apps: memory and wake-ups ----------------------------------------------------

    def start_idle(self, kind, index):
        records = {"pondly": 11000, "pondly50k": 50000, "pondly10": 10}.get(kind)
        base = self.folder("idle-%s-%d" % (kind, index), self.states[records] if records else None)
        argv = self.pin([self.pondly, "--bench-first-paint"] if records else [self.floor])
        out_path = os.path.join(base, "stdout")
        with open(out_path, "w") as out, open(self.log_path, "a") as err:
            proc = subprocess.Popen(argv, stdout=out, stderr=err, stdin=subprocess.DEVNULL, env=self.env(base))
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            with open(out_path) as f:
                if "first-paint " in f.read():
                    break
            if proc.poll() is not None:
                raise SystemExit("bench: %s ended before its first paint (see %s)" % (kind, self.log_path))
            time.sleep(0.005)
        else:
            raise SystemExit("bench: %s did not paint within 60 s" % kind)
        # It hides the window right after printing: from here it is opened once and closed.
        return {"kind": kind, "index": index, "proc": proc, "closed": time.monotonic()}

    def start_idle_apps(self):
        log("starting the idle apps (Pondly and the floor, alternately)")
        for i in range(self.runs + 1):
            self.idle.append(self.start_idle("pondly", i))
            self.idle.append(self.start_idle("floor", i))
            self.idle.append(self.start_idle("pondly50k", i))
            self.idle.append(self.start_idle("pondly10", i))

    @staticmethod
    def rss(pid):
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
        return 0

    @staticmethod
    def switches(pid):
        total = 0
        for status in glob.glob("/proc/%d/task/*/status" % pid):
            try:
                with open(status) as f:
                    for line in f:
                        if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                            total += int(line.split()[1])
            except FileNotFoundError:
                pass  # a thread that has just ended
        return total

    def finish_idle_apps(self):
        last = max(app["closed"] for app in self.idle)
        wait = last + 60 - time.monotonic()
        if wait > 0:
            log("waiting %.0f s for the memory reading, 60 s after the last app closed its window" % wait)
        for app in self.idle:
            pause = app["closed"] + 60 - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            app["rss"] = self.rss(app["proc"].pid)
            if app["kind"] in ("pondly50k", "pondly10"):
                app["proc"].terminate()
                app["proc"].wait()
            elif app["kind"] == "pondly":
                app["switches0"] = self.switches(app["proc"].pid)
                app["t0"] = time.monotonic()
            else:
                app["proc"].terminate()
                app["proc"].wait()
        self.samples["rss_pondly"] = [a["rss"] for a in self.idle if a["kind"] == "pondly" and a["index"]]
        self.samples["rss_floor"] = [a["rss"] for a in self.idle if a["kind"] == "floor" and a["index"]]
        self.samples["rss_pondly50k"] = [a["rss"] for a in self.idle if a["kind"] == "pondly50k" and a["index"]]
        self.samples["rss_pondly10"] = [a["rss"] for a in self.idle if a["kind"] == "pondly10" and a["index"]]

        window = 60 if self.quick else 300
        log("counting wake-ups of the hidden apps over %d s%s" % (window, " (BENCH_QUICK)" if self.quick else ""))
        pondlys = [a for a in self.idle if a["kind"] == "pondly"]
        for app in pondlys:
            pause = app["t0"] + window - time.monotonic()
            if pause > 0:
                time.sleep(pause)
            count = self.switches(app["proc"].pid) - app["switches0"]
            app["wakeups"] = count * 300 / window
            app["proc"].terminate()
            app["proc"].wait()
        self.samples["wakeups"] = [a["wakeups"] for a in pondlys if a["index"]]

    # --- start-up --------------------------------------------------------------------------

    def launch(self, mode, base, argv):
        extra = [self.nonce] if mode == "ready" else []
        out = subprocess.run(self.pin([os.path.join(self.tools, "bench_launch"), mode, self.log_path] + extra + ["--"] + argv),
                             capture_output=True, text=True, timeout=60, env=self.env(base))
        if out.returncode != 0:
            raise SystemExit("bench: bench_launch %s %s failed (see %s)" % (mode, argv[0], self.log_path))
        return int(out.stdout.split()[0])

    def startup(self):
        log("start-up: Pondly's first paint (11,000, 50,000 and 10 records), the floor's, Pondly ready for automation")
        app = self.folder("start-pondly", self.states[11000])
        app50k = self.folder("start-pondly50k", self.states[50000])
        app10 = self.folder("start-pondly10", self.states[10])
        floor = self.folder("start-floor")
        paint, paint50k, paint10, floor_paint, ready = [], [], [], [], []
        # A launch is short and the machine's noise is not: three times the rounds.
        for i in range(3 * self.runs + 1):
            p = self.launch("paint", app, [self.pondly, "--bench-first-paint"])
            f = self.launch("paint", floor, [self.floor])
            r = self.launch("ready", app, [self.pondly])
            p50 = self.launch("paint", app50k, [self.pondly, "--bench-first-paint"])
            p10 = self.launch("paint", app10, [self.pondly, "--bench-first-paint"])
            if i:
                paint.append(p)
                floor_paint.append(f)
                ready.append(r)
                paint50k.append(p50)
                paint10.append(p10)
        self.samples.update(paint=paint, paint50k=paint50k, paint10=paint10, floor_paint=floor_paint, ready=ready)

    # --- the state file --------------------------------------------------------------------

    def load(self):
        log("load and decode: Pondly's StateFile::readStored (the records as the app holds them) and Python's json.load, in fresh processes")
        for n in (11000, 50000):
            base = self.folder("read-%d" % n, self.states[n])
            ours, theirs = [], []
            for i in range(self.runs + 1):
                ns = int(self.run_tool(["read", os.path.join(base, "data")]).split()[0])
                py = subprocess.run(self.pin([sys.executable, os.path.join(HERE, "py_json.py"), "load", self.states[n]]),
                                    capture_output=True, text=True, timeout=120, check=True)
                if i:
                    ours.append(ns)
                    theirs.append(int(py.stdout))
            self.samples["load_%d" % n] = ours
            self.samples["pyload_%d" % n] = theirs

    @staticmethod
    def worker(argv):
        proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        first = proc.stdout.readline()
        if not first.startswith("ready"):
            raise SystemExit("bench: %s did not start" % argv[0])
        return proc

    @staticmethod
    def ask(proc, command):
        proc.stdin.write(command + "\n")
        proc.stdin.flush()
        line = proc.stdout.readline()
        value = int(line)
        if value < 0:
            raise SystemExit("bench: %s failed" % command)
        return value

    def save(self):
        log("save: Pondly's StateFile::write, Python's json.dump, the disk's floor")
        for n in (11000, 50000):
            base = self.folder("save-%d" % n, self.states[n])
            data = os.path.join(base, "data")
            ours = self.worker([os.path.join(self.tools, "bench_core"), "saver", data])
            theirs = self.worker([sys.executable, os.path.join(HERE, "py_json.py"), "dumper", self.states[n],
                                  os.path.join(data, "Oxlet")])
            save, dump, disk = [], [], []
            for i in range(self.runs + 1):
                s = self.ask(ours, "save")
                d = self.ask(theirs, "dump")
                k = self.ask(ours, "disk")
                if not i:
                    # The first save of a run has no file of its own to take records from.
                    self.samples["save_first_%d" % n] = [s]
                else:
                    save.append(s)
                    dump.append(d)
                    disk.append(k)
            for proc in (ours, theirs):
                proc.stdin.close()
                proc.wait()
            self.samples.update({"save_%d" % n: save, "pydump_%d" % n: dump, "disk_%d" % n: disk})

    # --- the history screen and the engine -------------------------------------------------

    def history(self):
        log("history screen: its first opening in a run, with 50,000 records and with 10")
        bases = {n: self.folder("history-%d" % n, self.states[n]) for n in (50000, 10)}
        times = {50000: [], 10: []}
        for i in range(self.runs + 1):
            for n in (50000, 10):
                with open(self.log_path, "a") as err:
                    out = subprocess.run(self.pin([os.path.join(self.tools, "bench_history"),
                                                   os.path.join(bases[n], "data"), self.bank]), stdout=subprocess.PIPE, stderr=err, text=True, timeout=120,
                                         env=self.env(bases[n]))
                found = re.search(r"^open (\d+) (\d+)$", out.stdout, re.M)
                if out.returncode != 0 or not found or int(found.group(2)) != n:
                    raise SystemExit("bench: bench_history failed (see %s)" % self.log_path)
                if i:
                    times[n].append(int(found.group(1)))
        self.samples["history_50000"] = times[50000]
        self.samples["history_10"] = times[10]

    def search(self):
        log("history search: each keystroke of a word, and the first key right after opening, 50,000 records")
        base = self.folder("search-50000", self.states[50000])
        worst, first = [], []
        for i in range(self.runs + 1):
            for mode, label, keys_wanted in (("--search", "key", len("answer")), ("--first-key", "first-key", 1)):
                with open(self.log_path, "a") as err:
                    out = subprocess.run(self.pin([os.path.join(self.tools, "bench_history"),
                                                   os.path.join(base, "data"), self.bank, mode, "answer"]),
                                         stdout=subprocess.PIPE, stderr=err, text=True, timeout=180,
                                         env=self.env(base))
                keys = [int(m.group(1)) for m in re.finditer(r"^%s (\d+)$" % label, out.stdout, re.M)]
                if out.returncode != 0 or len(keys) != keys_wanted:
                    raise SystemExit("bench: bench_history %s failed (see %s)" % (mode, self.log_path))
                if i:
                    (worst if mode == "--search" else first).append(max(keys))
        self.samples["search_50000"] = worst
        self.samples["search_first_50000"] = first
        # The fold itself, which the first key waits for: on one thread and as the worker does it.
        one, runs = [], []
        for i in range(self.runs + 1):
            with open(self.log_path, "a") as err:
                out = subprocess.run(self.pin([os.path.join(self.tools, "bench_history"),
                                               os.path.join(base, "data"), self.bank, "--fold"]),
                                     stdout=subprocess.PIPE, stderr=err, text=True, timeout=180, env=self.env(base))
            found = [re.search(r"^%s (\d+)$" % label, out.stdout, re.M) for label in ("fold-one", "fold-runs")]
            if out.returncode != 0 or not all(found):
                raise SystemExit("bench: bench_history --fold failed (see %s)" % self.log_path)
            if i:
                one.append(int(found[0].group(1)))
                runs.append(int(found[1].group(1)))
        self.samples["search_fold_one_50000"] = one
        self.samples["search_fold_runs_50000"] = runs

    def stall(self):
        log("GUI stall while an answer is saved: the writer thread, the save on the GUI thread, no save, no answer, "
            "after the history screen was opened")
        modes = (("stall", []), ("stall_inline", ["--inline"]), ("stall_nosave", ["--nosave"]),
                 ("stall_idle", ["--idle"]), ("stall_grade", ["--grade"]))
        for n in (11000, 50000):
            for i in range(self.runs + 1):
                # At 50,000 records also after the history screen was opened and closed.
                for name, extra in modes + ((("stall_history", ["--history"]),) if n == 50000 else ()):
                    # A fresh copy each time, so every round answers at the same length.
                    base = self.folder("stall-%d-%s-%d" % (n, name, i), self.states[n])
                    with open(self.log_path, "a") as err:
                        out = subprocess.run(self.pin([os.path.join(self.tools, "bench_stall"),
                                                       os.path.join(base, "data"), self.bank, "4"] + extra),
                                             stdout=subprocess.PIPE, stderr=err, text=True, timeout=180,
                                             env=self.env(base))
                    found = [int(m.group(1)) for m in re.finditer(r"^stall (\d+) \d+$", out.stdout, re.M)]
                    if out.returncode != 0 or len(found) != 4:
                        raise SystemExit("bench: bench_stall failed (see %s)" % self.log_path)
                    shutil.rmtree(base, ignore_errors=True)
                    if i:
                        # The worst of the process's answers after its first, which pays for cold caches.
                        self.samples.setdefault("%s_%d" % (name, n), []).append(max(found[1:]))

    def paint_stall(self):
        log("GUI stall in the 3 s after the first paint, 50,000 and 10 records")
        bases = {n: self.folder("paint-stall-%d" % n, self.states[n]) for n in (50000, 10)}
        for i in range(self.runs + 1):
            for n in (50000, 10):
                out_path = os.path.join(bases[n], "stdout")
                with open(out_path, "w") as out, open(self.log_path, "a") as err:
                    proc = subprocess.Popen(self.pin([self.pondly, "--bench-paint-stall"]), stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, env=self.env(bases[n]))
                found = None
                deadline = time.monotonic() + 60
                try:
                    while not found and time.monotonic() < deadline and proc.poll() is None:
                        time.sleep(0.05)
                        with open(out_path) as f:
                            found = re.search(r"^paint-stall (\d+)$", f.read(), re.M)
                finally:
                    proc.terminate()
                    proc.wait()
                if not found:
                    raise SystemExit("bench: pondly --bench-paint-stall gave no figure (see %s)" % self.log_path)
                if i:
                    self.samples.setdefault("paint_stall_%d" % n, []).append(int(found.group(1)))

    def engine(self):
        log("engine: pickToday, skipQuestion, askAnother on a bank of 1,000 with 900 answered")
        out = self.run_tool(["engine", os.path.join(self.work, "engine"), str(max(100, self.runs))])
        for line in out.splitlines():
            name, ns = line.split()
            self.samples["engine_" + name] = [int(ns)]

    def merge(self):
        log("merge: another device's 11,000 answers into 11,000 against a load of 22,000; one new answer into "
            "50,000 against one answer's save, and the GUI thread's stall meanwhile")
        state22k = os.path.join(self.work, "state-22000.json")
        gen_state.write(gen_state.make_state(22000, time.strftime("%Y-%m-%d"), ""), state22k)
        whole = self.folder("merge-load-22000", state22k)
        split = self.folder("merge-first")
        self.run_tool(["split", state22k, os.path.join(split, "data"), os.path.join(split, "sync")], tool="bench_merge")
        first, load = [], []
        for i in range(self.runs + 1):
            out = self.run_tool(["first", os.path.join(split, "data"), os.path.join(split, "sync")], tool="bench_merge")
            ns, records = (int(v) for v in out.split())
            if records != 22000:
                raise SystemExit("bench: the first merge gave %d records, not 22,000" % records)
            l = int(self.run_tool(["read", os.path.join(whole, "data")]).split()[0])
            if i:
                first.append(ns)
                load.append(l)
        self.samples.update(merge_first_11000=first, load_22000=load)

        saving = self.folder("merge-save-50000", self.states[50000])
        saver = self.worker([os.path.join(self.tools, "bench_core"), "saver", os.path.join(saving, "data")])
        one, stall, save = [], [], []
        for i in range(self.runs + 1):
            base = self.folder("merge-one-%d" % i, self.states[50000])
            # Its first round pays for cold caches; the second is the figure.
            out = self.run_tool(["one", os.path.join(base, "data"), self.bank, os.path.join(base, "sync"), "2"],
                                timeout=180, tool="bench_merge", env=self.env(base))
            found = re.findall(r"^merge (\d+) stall (\d+) records \d+$", out, re.M)
            if len(found) != 2:
                raise SystemExit("bench: bench_merge one gave no figures")
            s = self.ask(saver, "save")
            shutil.rmtree(base, ignore_errors=True)
            if i:
                one.append(int(found[1][0]))
                stall.append(int(found[1][1]))
                save.append(s)
        saver.stdin.close()
        saver.wait()
        self.samples.update(merge_one_50000=one, merge_stall_50000=stall, merge_save_50000=save)

        # What one answer writes with this device syncing, its files all written first: the
        # state file, and besides it the head and the answer's month's part.
        besides, state_size = [], []
        for i in range(max(3, self.runs // 3)):
            base = self.folder("merge-bytes-%d" % i, self.states[50000])
            out = self.run_tool(["bytes", os.path.join(base, "data"), self.bank, os.path.join(base, "sync")],
                                timeout=180, tool="bench_merge", env=self.env(base))
            found = re.search(r"^bytes (\d+) state (\d+) head (\d+) part (\d+)$", out, re.M)
            if not found:
                raise SystemExit("bench: bench_merge bytes gave no figures")
            shutil.rmtree(base, ignore_errors=True)
            written, size = int(found.group(1)), int(found.group(2))
            # The state file counts in whole pages, as the kernel counts what is written.
            besides.append(max(0, written - (size + 4095) // 4096 * 4096))
            state_size.append(size)
        self.samples.update(merge_bytes_50000=besides, state_bytes_50000=state_size)

    # --- the table -------------------------------------------------------------------------

    def table(self):
        raw = self.samples
        s = {k: median(v) for k, v in raw.items()}
        rows = []

        def ms(ns):
            return "%.1f ms" % (ns / 1e6)

        def mib(n):
            return "%.1f MiB" % (n / MiB)

        def spread(ours, ref):
            """The median of the rounds' paired ratios and its middle half."""
            ratios = [a / b for a, b in zip(raw[ours], raw[ref]) if b]
            lo, hi = quartiles(ratios)
            return median(ratios), "%.2f× (%.2f–%.2f)" % (median(ratios), lo, hi)

        def spread_of(key, fmt):
            lo, hi = quartiles(raw[key])
            return "%s (%s–%s)" % (fmt(s[key]), fmt(lo), fmt(hi))

        def above(ours, ref):
            """The median of the rounds' paired differences and its middle half."""
            diffs = [a - b for a, b in zip(raw[ours], raw[ref])]
            lo, hi = quartiles(diffs)
            return median(diffs), "%+.1f ms (%+.1f to %+.1f)" % (median(diffs) / 1e6, lo / 1e6, hi / 1e6)

        def row(figure, ours, ref_text, ratio_text, target, ok):
            rows.append((figure, ours, ref_text, ratio_text, target,
                         "" if ok is None else ("yes" if ok else "**no**")))

        def ratio_row(figure, ours, ref, ours_text, ref_text, limit):
            r, text = spread(ours, ref)
            row(figure, ours_text, ref_text, text, "≤ %g×" % limit, r <= limit)

        def startup():
            floor = "floor, exec to first paint: " + ms(s["floor_paint"])
            ratio_row("exec to the panel's first paint, 11,000 records", "paint", "floor_paint", ms(s["paint"]),
                      floor, 1.25)
            ratio_row("exec to the panel's first paint, 50,000 records", "paint50k", "floor_paint", ms(s["paint50k"]),
                      floor, 1.4)
            r10, text10 = spread("paint10", "floor_paint")
            row("the same, 10 records (what the history adds is the rest)", ms(s["paint10"]), floor, text10, "report",
                None)
            ratio_row("exec to ready for automation (first snapshot after \"state\"), 11,000 records", "ready",
                      "floor_paint", ms(s["ready"]), floor, 1.3)

        def paint_stall():
            row("longest stall of the GUI thread in the 3 s after the first paint (1 ms timer's worst lateness), "
                "50,000 records", spread_of("paint_stall_50000", ms),
                "the same with 10 records: " + spread_of("paint_stall_10", ms), "—", "≤ 8 ms",
                s["paint_stall_50000"] <= 8e6)

        def memory():
            floor_rss = "floor, same steps: " + mib(s["rss_floor"])
            for key, figure in (("rss_pondly", "idle RSS 60 s after the panel was opened once and closed, 11,000 records"),
                                ("rss_pondly50k", "the same, 50,000 records"), ("rss_pondly10", "the same, 10 records")):
                r, text = spread(key, "rss_floor")
                row(figure, mib(s[key]), floor_rss, text, "report", None)
            for key, n in (("rss_pondly", 11000), ("rss_pondly50k", 50000)):
                size = os.path.getsize(self.states[n])
                ratios = [(a - b) / size for a, b in zip(raw[key], raw["rss_pondly10"])]
                lo, hi = quartiles(ratios)
                row("idle RSS above the 10-record figure, per byte of the state file, %s records" % format(n, ","),
                    mib(median([a - b for a, b in zip(raw[key], raw["rss_pondly10"])])) + " above",
                    "the state file: " + mib(size), "%.2f× (%.2f–%.2f)" % (median(ratios), lo, hi), "≤ 1×",
                    median(ratios) <= 1.0)

        def wakeups():
            w = s["wakeups"]
            row("wake-ups while idle and hidden (grading off, as by default), 5 minutes%s" % (" (60 s, scaled)" if self.quick else ""),
                spread_of("wakeups", lambda v: "%.0f" % v), "the 60-second day check alone: 5", "%.2f×" % (w / 5),
                "≤ 6", w <= 6)

        def load():
            for n, limit in ((11000, 0.5), (50000, 0.3)):
                ratio_row("load and decode of the state file, %s records" % format(n, ","), "load_%d" % n,
                          "pyload_%d" % n, ms(s["load_%d" % n]), "Python json.load: " + ms(s["pyload_%d" % n]), limit)

        def stall():
            for n in (11000, 50000):
                d, text = above("stall_%d" % n, "stall_nosave_%d" % n)
                row("longest stall of the GUI thread while an answer is saved on the writer thread (1 ms timer's "
                    "worst lateness), %s records" % format(n, ","), spread_of("stall_%d" % n, ms),
                    "no save at all: %s; the save on the GUI thread: %s"
                    % (spread_of("stall_nosave_%d" % n, ms), spread_of("stall_inline_%d" % n, ms)),
                    text, "≤ no save + 1 ms", d <= 1e6)
                row("the same answer with no save at all (the panel's own refresh), %s records" % format(n, ","),
                    spread_of("stall_nosave_%d" % n, ms), "no answer at all: " + spread_of("stall_idle_%d" % n, ms),
                    "—", "≤ 8 ms", s["stall_nosave_%d" % n] <= 8e6)
            for n in (11000, 50000):
                row("longest stall of the GUI thread while a model's reply is read and its suggestion shown "
                    "(1 ms timer's worst lateness), %s records" % format(n, ","), spread_of("stall_grade_%d" % n, ms),
                    "no answer at all: " + spread_of("stall_idle_%d" % n, ms), "—", "≤ 8 ms",
                    s["stall_grade_%d" % n] <= 8e6)
            d, text = above("stall_history_50000", "stall_50000")
            row("the same answer's stall after the history screen was opened and closed, 50,000 records",
                spread_of("stall_history_50000", ms), "the history screen never opened: " + spread_of("stall_50000", ms),
                text, "≤ 8 ms", s["stall_history_50000"] <= 8e6)

        def save():
            for n in (11000, 50000):
                ratio_row("one answer's save (its encode and the durable atomic write, in a running app), %s records"
                          % format(n, ","), "save_%d" % n, "pydump_%d" % n, ms(s["save_%d" % n]),
                          "Python json.dump: " + ms(s["pydump_%d" % n]), 0.5)
                ratio_row("the same save, against the disk", "save_%d" % n, "disk_%d" % n, ms(s["save_%d" % n]),
                          "disk's floor: " + ms(s["disk_%d" % n]), 2)
                row("the first save after a start, which encodes every record (one sample)",
                    ms(s["save_first_%d" % n]), "—", "—", "report", None)

        def history():
            ratio_row("opening the history screen to its first paint (first time in a run), 50,000 records",
                      "history_50000", "history_10", ms(s["history_50000"]),
                      "the same with 10 records: " + ms(s["history_10"]), 1.2)

        def search():
            row("one keystroke in the history's search, 50,000 records (the slowest key of a word, to the list's paint)",
                ms(s["search_50000"]), "—", "—", "≤ 16 ms", s["search_50000"] <= 16e6)
            row("the first keystroke in the search right after opening the history screen, 50,000 records (from the "
                "click into the field, its key at once, to the list's paint with its matches)", spread_of("search_first_50000", ms),
                "—", "—", "≤ 16 ms", s["search_first_50000"] <= 16e6)
            row("folding the search's index of 50,000 records on the worker, its threads at once (on one thread)",
                "%s (%s)" % (spread_of("search_fold_runs_50000", ms), spread_of("search_fold_one_50000", ms)),
                "—", "—", "report", None)

        def us(ns):
            return "%.0f µs" % (ns / 1e3) if ns >= 1e4 else "%.1f µs" % (ns / 1e3)

        def engine():
            row("pickToday, bank of 1,000 with 900 answered", us(s["engine_pickToday"]) + " per call", "—", "—",
                "report", None)
            row("skipQuestion, same bank (with its save)", us(s["engine_skipQuestion"]) + " per call",
                "the choice alone: %s" % us(s["engine_replacementPool"]), "—", "report", None)
            row("askAnother, same bank (with its save)", us(s["engine_askAnother"]) + " per call", "—", "—",
                "report", None)

        def merge():
            ratio_row("a first merge: another device's 11,000 answers read from the synced folder and merged into "
                      "11,000 held", "merge_first_11000", "load_22000", ms(s["merge_first_11000"]),
                      "load and decode of one 22,000-record state file: " + ms(s["load_22000"]), 1.5)
            ratio_row("one new answer from another device merged into 50,000 (the app's session: the folder read, the "
                      "merge, the merged state on disk)", "merge_one_50000", "merge_save_50000",
                      ms(s["merge_one_50000"]), "one answer's save, 50,000 records: " + ms(s["merge_save_50000"]), 1.0)
            row("longest stall of the GUI thread during that merge, in the app's panel (1 ms timer's worst "
                "lateness), 50,000 records",
                spread_of("merge_stall_50000", ms), "—", "—", "≤ 8 ms", s["merge_stall_50000"] <= 8e6)
            if "merge_bytes_50000" in s:
                row("bytes one answer writes besides the state file while syncing, 50,000 records (this device's "
                    "head and the month's part; /proc/self/io)", "%.1f KiB" % (s["merge_bytes_50000"] / 1024),
                    "the state file: %.1f MB" % (s["state_bytes_50000"] / 1e6), "—", "≤ 64 KiB",
                    s["merge_bytes_50000"] <= 64 * 1024)

        # Only the parts this run measured (BENCH_ONLY).
        for part, group in (("startup", startup), ("paint_stall", paint_stall), ("idle", memory), ("idle", wakeups),
                            ("load", load), ("stall", stall), ("save", save), ("history", history),
                            ("search", search), ("engine", engine), ("merge", merge)):
            if self.selected(part):
                group()

        header = ("figure", "Pondly", "reference", "ratio (middle half of the rounds)", "target", "met")
        lines = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
        lines += ["| " + " | ".join(r) + " |" for r in rows]
        return "\n".join(lines)

    def machine(self):
        model = platform.processor() or "unknown CPU"
        try:
            with open("/proc/cpuinfo") as f:
                for line in f:
                    if line.startswith("model name"):
                        model = line.split(":", 1)[1].strip()
                        break
        except OSError:
            pass
        display = "Xvfb" if os.environ.get("DISPLAY") and not os.environ.get("QT_QPA_PLATFORM") \
            else os.environ.get("QT_QPA_PLATFORM", "unknown")
        pinned = "both programs pinned to CPUs %s" % self.cpus if self.cpus else "not pinned"
        return "%d × %s, %s; display: %s; median of %d runs after a warm-up (%d for the start-up rows); %s" % (
            os.cpu_count(), model, platform.platform(terse=True), display, self.runs, 3 * self.runs, pinned)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build-release"))
    a = p.parse_args()
    runs = max(5, int(os.environ.get("BENCH_RUNS", "11")))
    quick = os.environ.get("BENCH_QUICK", "") not in ("", "0")
    only = os.environ.get("BENCH_ONLY") or None
    bench = Bench(a.build, runs, quick, only)
    if only and not any(bench.selected(part) for part in Bench.PARTS):
        raise SystemExit("bench: BENCH_ONLY=%s names none of %s" % (only, ", ".join(Bench.PARTS)))
    for tool in (bench.pondly, bench.floor, os.path.join(bench.tools, "bench_core"),
                 os.path.join(bench.tools, "bench_launch"), os.path.join(bench.tools, "bench_history"),
                 os.path.join(bench.tools, "bench_stall"), os.path.join(bench.tools, "bench_merge")):
        if not os.access(tool, os.X_OK):
            raise SystemExit("bench: %s is missing; build the release tree with PONDLY_BUILD_BENCH=ON" % tool)
    bench.prepare()
    try:
        # Start-up first: the idle apps would answer "state" on the same bus. The snapshot file
        # is one per machine: hold the lock the tests that start the app hold.
        if bench.selected("startup"):
            with open(SNAPSHOT_LOCK, "a") as lock:
                log("waiting for the machine's snapshot lock (%s)" % SNAPSHOT_LOCK)
                fcntl.flock(lock, fcntl.LOCK_EX)
                bench.startup()
        if bench.selected("idle"):
            bench.start_idle_apps()
        for part in ("load", "save", "history", "search", "stall", "paint_stall", "engine", "merge"):
            if bench.selected(part):
                getattr(bench, part)()
        if bench.selected("idle"):
            bench.finish_idle_apps()
    finally:
        for app in bench.idle:
            if app["proc"].poll() is None:
                app["proc"].kill()
                app["proc"].wait()
    with open(os.path.join(bench.work, "samples.json"), "w") as f:
        json.dump(bench.samples, f, indent=1)
    print(bench.machine())
    print()
    print(bench.table())


if __name__ == "__main__":
    main()
