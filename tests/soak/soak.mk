# Crash soak: SOAK_ITERATIONS kills of the real app in the middle of automation bursts.
SOAK_ITERATIONS ?= 200

.PHONY: soak longrun

# The apps it starts answer through the machine's one snapshot file: it holds the same lock as
# the tests and the benchmarks that start the app.
soak: build
	flock /tmp/pondly-debug-state.lock python3 tests/soak/soak.py --iterations $(SOAK_ITERATIONS) --app build/bin/pondly --ctl build/bin/pondlyctl

# The app across three midnights under faketime (also in `make test` as soak_longrun).
longrun: build
	python3 tests/soak/longrun.py --app build/bin/pondly
