# Pondly: every target installs what is missing, configures and builds.
DEBIAN_PACKAGES := build-essential cmake ninja-build pkg-config git python3 \
	qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libgl-dev libsimdjson-dev \
	xvfb xauth dbus dbus-x11 fonts-quicksand fonts-dejavu-core \
	appstream desktop-file-utils faketime dunst xfce4-notifyd dpkg-dev file groff-base tzdata e2fsprogs \
	qt6-base-private-dev trayer xdotool xfce4-clipman x11-utils at-spi2-core python3-pyatspi xclip nodejs syncthing iproute2 \
	qt6-wayland xfce4-panel sway waybar wtype grim libwayland-dev \
	qtkeychain-qt6-dev gnome-keyring libsecret-tools
# Only for make package: Debian's checker of the built package.
PACKAGE_PACKAGES := lintian

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

.PHONY: all deps test-deps build build-asan build-tsan test test-normal test-asan test-tsan screenshots run package install clean

all: build

# $(call install-missing,PACKAGES): apt-get update once and install, only when any is missing.
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi
endef

deps:
	$(call install-missing,$(DEBIAN_PACKAGES))

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

build-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)

# The reference the revisit scheduler's tests compare against, from npm: a test dependency only.
FSRS_REFERENCE := ts-fsrs@6.0.1
test-deps: deps
	@command -v npm >/dev/null || $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q npm
	@[ -f build-npm/node_modules/ts-fsrs/package.json ] && grep -q '"version": "$(lastword $(subst @, ,$(FSRS_REFERENCE)))"' build-npm/node_modules/ts-fsrs/package.json || \
	  { mkdir -p build-npm && npm install --prefix build-npm --no-save --no-audit --no-fund --loglevel=error $(FSRS_REFERENCE); }

# UI and process tests get a private X server and session bus, one that starts no service the
# desktop installed (a notification daemon would answer in a test's place).
CTEST_WRAP = xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session --config-file=$(CURDIR)/tests/support/session-bus.conf --

# What only writes pictures or measures is left to make screenshots and make bench. The desktop
# tests run the normal build's app once; the sanitizer passes leave them out.
CTEST_CHECKS = -LE '^(screenshots|bench)$$'
CTEST_SANITIZED_CHECKS = -LE '^(screenshots|bench|desktop)$$'

test-normal: build test-deps
	cd build && $(CTEST_WRAP) ctest --output-on-failure -j $(JOBS) $(CTEST_CHECKS)

test-asan: build-asan test-deps
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(CTEST_WRAP) ctest --output-on-failure -j $(JOBS) $(CTEST_SANITIZED_CHECKS)

# Every test again under ThreadSanitizer, the app included. Qt is not built with it, so what
# Qt's own code does (QtTest's watchdog thread) is left out, and tests/tsan.supp says which of
# Qt's threads reach our code; a fault scenario forks a child to drop root, which it must be
# told to allow.
test-tsan: build-tsan test-deps
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  $(CTEST_WRAP) ctest --output-on-failure -j $(JOBS) $(CTEST_SANITIZED_CHECKS)

test: test-normal test-asan test-tsan

# The panel's screens as PNGs in build/screenshots/.
screenshots: build
	cd build && $(CTEST_WRAP) ctest --output-on-failure -L '^screenshots$$'
	@ls build/screenshots/*.png

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "No display to show Pondly on; run it headless with: QT_QPA_PLATFORM=offscreen build/bin/pondly"; \
	else \
	  build/bin/pondly; \
	fi

# Any lintian error fails the target; warnings are shown.
package: build
	$(call install-missing,$(PACKAGE_PACKAGES))
	rm -f build/pondly_*.deb
	cd build && cpack -G DEB
	lintian --fail-on error build/pondly_*.deb

install: build
	cmake --install build

# Benchmarks, fuzzing and the crash soak keep their targets beside their code.
-include bench/bench.mk
-include fuzz/fuzz.mk
-include tests/soak/soak.mk

clean:
	rm -rf build build-npm build-asan build-tsan build-release build-fuzz build-core build-asan-core
