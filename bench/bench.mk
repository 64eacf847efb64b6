# make bench: Pondly's figures against the toolkit's floor, Python's json and the disk.
# BENCH_RUNS=n rounds after the warm-up (default 11); BENCH_QUICK=1 counts wake-ups over 60 s.
.PHONY: bench build-bench

build-bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

bench: build-bench
	xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- python3 bench/run.py --build build-release
