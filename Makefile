# Two commands for a new user: `make demo` builds and starts Kestrin on a made-up machine (`make run`
# on this machine's own Homebrew), `make test` builds and runs the tests.
BUILD ?= build
PACKAGES := cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev libgmock-dev xvfb xdotool curl unzip libxcb1-dev clang-format dbus

.PHONY: deps configure build program test test-sanitized bench demo run install clean format lint

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
		if [ "$$(id -u)" = 0 ]; then \
			apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
		else \
			echo "Kestrin needs these Debian packages. Install them with:"; \
			echo "  sudo apt-get update && sudo apt-get install -y$$missing"; \
			exit 1; \
		fi; \
	fi

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug

build: configure
	cmake --build $(BUILD) -j $$(nproc)

# The program and its updater, without the test programs, for a quick first start.
program: configure
	cmake --build $(BUILD) -j $$(nproc) --target Kestrin kestrin_self_updater

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $$(nproc)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a folder of its own:
# the first memory error or undefined behaviour ends the test that met it. The test programs list
# their tests while they build, so both steps run with the sanitizers' options.
SANITIZED ?= build-sanitized
SANITIZER_OPTIONS := ASAN_OPTIONS=detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/leaks.supp:print_suppressions=0

test-sanitized: deps
	@[ -f $(SANITIZED)/build.ninja ] || cmake -S . -B $(SANITIZED) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON
	$(SANITIZER_OPTIONS) cmake --build $(SANITIZED) -j $$(nproc)
	cd $(SANITIZED) && $(SANITIZER_OPTIONS) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $$(nproc)

# Times the switch and the start-up on made-up machines with slow commands (not part of `make test`);
# BENCH_FLAGS passes options, e.g. BENCH_FLAGS="--brew-delay 1".
bench: configure
	cmake --build $(BUILD) -j $$(nproc) --target kestrin_bench
	./$(BUILD)/bench/kestrin_bench $(BENCH_FLAGS)

demo: program
	./$(BUILD)/Kestrin/Kestrin --demo

run: program
	./$(BUILD)/Kestrin/Kestrin

# Kestrin and its desktop entry (the handler of kestrin:// URLs) go to the system's folders under
# /usr/local when run as root, else to the user's under ~/.local; PREFIX and DESTDIR choose others.
PREFIX ?= $(if $(filter 0,$(shell id -u)),/usr/local,$(HOME)/.local)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ] && command -v update-desktop-database >/dev/null 2>&1; then \
		update-desktop-database "$(PREFIX)/share/applications"; \
	fi
	@case ":$$PATH:" in *":$(PREFIX)/bin:"*) ;; *) echo "Add $(PREFIX)/bin to PATH so that the desktop can start Kestrin.";; esac

# Formats the sources as .clang-format says (the test run checks that they are).
format: deps
	./scripts/format.sh

# clang-tidy with the checks of .clang-tidy over the program's sources (not part of `make test`).
lint: build
	@command -v run-clang-tidy >/dev/null 2>&1 || { \
		if [ "$$(id -u)" = 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang-tidy; \
		else echo "Install clang-tidy: sudo apt-get install -y clang-tidy"; exit 1; fi; }
	./scripts/lint.sh $(BUILD)

clean:
	rm -rf $(BUILD)
