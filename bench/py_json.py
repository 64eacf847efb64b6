#!/usr/bin/env python3
"""Python's json module on the same state file, timed in-process around the call only.

  py_json.py load FILE           one json.load of FILE (a fresh process per run)
  py_json.py dumper FILE DIR     a worker: for each "dump" line on stdin, appends one answer
                                 and times json.dump(state, f, indent=2, sort_keys=True)
                                 into a new file in DIR

Times are printed in nanoseconds.
"""
import json
import os
import sys
import time


def load(path):
    with open(path, "rb") as f:
        t0 = time.perf_counter_ns()
        json.load(f)
        t1 = time.perf_counter_ns()
    print(t1 - t0, flush=True)


def dumper(path, folder):
    with open(path, "rb") as f:
        state = json.load(f)
    history = state["history"]
    answers = 0
    target = os.path.join(folder, "python.json")
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() != "dump":
            print("?", flush=True)
            continue
        record = dict(history[answers % len(history)])
        record["date"] += 1.5
        history.append(record)
        answers += 1
        with open(target, "w", encoding="utf-8") as out:
            t0 = time.perf_counter_ns()
            json.dump(state, out, indent=2, sort_keys=True)
            t1 = time.perf_counter_ns()
        print(t1 - t0, flush=True)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "load":
        load(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "dumper":
        dumper(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
