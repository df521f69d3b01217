# pendrix: build, test, demo.
#   make          build build/pendrix.abi3.so
#   make test     install what is missing (as root), build, run the suite on the
#                 normal build and on the AddressSanitizer/UBSan build
#   make demo     build and run examples/demo.py
#   make bench    every benchmark in bench/ (frame overhead, kernels beside numpy/scipy)
#   make row N=279  the whole row of _c_closure_279: its arguments in order, result and kernel
PY         := /usr/bin/python3
BUILD      := build
ASAN_BUILD := build-asan
PACKAGES   := cmake ninja-build g++ python3-dev python3-numpy python3-scipy python3-pytest
PYTEST     := $(PY) -m pytest

.PHONY: all deps build asan test test-normal test-asan demo bench row check-signatures clean

all: build

# Debian packages the build and the tests need; installed only when missing.
deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:" $$missing; \
	    (apt-get install -y $$missing || (apt-get update && apt-get install -y $$missing)); \
	  else echo "missing Debian packages (install them as root):" $$missing; exit 1; fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	ninja -C $(BUILD)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPENDRIX_SANITIZE=ON -DPENDRIX_ALLOC_FAULTS=ON >/dev/null
	ninja -C $(ASAN_BUILD)

test: test-normal test-asan

test-normal: build
	PENDRIX_MODULE=$(BUILD)/pendrix.abi3.so $(PYTEST) tests

# The interpreter is not instrumented, so the sanitizer runtime is preloaded;
# leaks are reported for the module's own allocations only (tests/lsan.supp
# names the interpreter's and numpy's allocators).  Output is captured at the
# Python level only (--capture=sys), so a sanitizer report, written to the
# process's own stderr as it aborts, reaches the terminal.
test-asan: asan
	LD_PRELOAD="$$(g++ -print-file-name=libasan.so) $$(g++ -print-file-name=libubsan.so)" \
	ASAN_OPTIONS=detect_leaks=1:malloc_context_size=2:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	PENDRIX_MODULE=$(ASAN_BUILD)/pendrix.abi3.so PYTHONMALLOC=malloc $(PYTEST) --capture=sys tests

demo: build
	PENDRIX_MODULE=$(BUILD)/pendrix.abi3.so $(PY) examples/demo.py

# Every script in bench/ takes the build folder as its argument.
bench: build
	@for f in bench/*.py; do echo "== $$f"; $(PY) $$f $(BUILD) || exit 1; done

# A row runs from `PENDRIX_ENTRY(N,` on its opening line to the parenthesis
# that closes it; it is printed under its file and line.
row:
	@test -n "$(N)" || { echo "usage: make row N=<entry point number>"; exit 2; }
	@awk -v n="$(N)" 'FNR == 1 { depth = 0 } \
	  !found && index($$0, "PENDRIX_ENTRY(" n ",") == 1 { found = 1; print FILENAME ":" FNR ":" } \
	  found { print; t = $$0; depth += gsub(/\(/, "", t); t = $$0; depth -= gsub(/\)/, "", t); if (depth <= 0) exit } \
	  END { if (!found) { print "no row for _c_closure_" n; exit 1 } }' $$(find src -name '*.cpp' | sort)

# The interface check lives beside the project, not in it: a clone without
# ../shared has nothing to run.
check-signatures: build
	@if [ -x ../shared/tools/check-signatures ]; then ../shared/tools/check-signatures $(BUILD)/pendrix.abi3.so; \
	else echo "check-signatures: ../shared/tools/check-signatures is not here; skipped"; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) bench/build
