# libFuzzer targets (clang, ASan, UBSan) in build-fuzz. `make fuzz` runs every target at once,
# each for FUZZ_SECONDS, starting from the seeds (real files) and what earlier runs found;
# fuzz/regressions/<target>/ holds inputs that once failed and are replayed on every run.
FUZZ_SECONDS ?= 120
FUZZ_TARGETS := state bank ownquestions automation handoff autostart draft
# The state file's reader once more on simdjson's portable kernel, which a CPU without AVX2 runs.
FUZZ_PORTABLE := state-portable
FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: fuzz fuzz-build fuzz-deps

fuzz-deps: deps
	$(call install-missing,$(FUZZ_PACKAGES))

fuzz-build: fuzz-deps
	CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	rm -rf build-fuzz/seeds && build-fuzz/fuzz_seeds build-fuzz/seeds

fuzz: fuzz-build
	@cd build-fuzz && pids=""; \
	for t in $(FUZZ_TARGETS) $(FUZZ_PORTABLE); do \
	  bin=$${t%-portable}; kernel=""; [ "$$t" != "$$bin" ] && kernel=SIMDJSON_FORCE_IMPLEMENTATION=fallback; \
	  mkdir -p corpus/$$t artifacts/$$t; \
	  extra=""; [ -d ../fuzz/regressions/$$bin ] && extra=../fuzz/regressions/$$bin; \
	  env $$kernel ./fuzz_$$bin -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=artifacts/$$t/ \
	    corpus/$$t seeds/$$bin $$extra > fuzz-$$t.log 2>&1 & pids="$$pids $$t:$$!"; \
	done; \
	failed=""; \
	for entry in $$pids; do \
	  t=$${entry%%:*}; wait $${entry#*:} || failed="$$failed $$t"; \
	  stats=$$(grep -E '^#[0-9]+' fuzz-$$t.log | tail -1); \
	  printf '%-11s %s\n' "$$t" "$$stats"; \
	done; \
	if [ -n "$$failed" ]; then \
	  for t in $$failed; do \
	    echo "--- fuzz_$$t failed (build-fuzz/fuzz-$$t.log):"; \
	    grep -E 'property failed|ERROR|SUMMARY|Test unit written' fuzz-$$t.log | head -n 8; \
	  done; \
	  exit 1; \
	fi
