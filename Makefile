# A thin layer over CMake and CTest. `make test` installs what is missing, then runs
# every suite of SUITES in order, each also a target of its own, and ends with one line
# per suite: passed, failed (with what failed), or not run because a suite it needs
# failed. `make demo` needs only the build's own packages. The whole of the build's glue
# is in this file.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)
# No "Entering directory" lines from the makes that CMake's builds run.
MAKEFLAGS += --no-print-directory

# The trees.
HOST_BUILD ?= build/host
CLANG_BUILD ?= build/clang
AARCH64_BUILD ?= build/aarch64
CHECKS_BUILD ?= build/checks
FUZZ_BUILD ?= build/fuzz
ASAN_BUILD ?= build/asan
TSAN_BUILD ?= build/tsan
DEMO_BUILD ?= build/demo
# Each suite's output, and its line of the summary.
LOGS := build/logs

# The suites `make test` runs, in this order: the quick checks first, then the trees.
SUITES := test-format test-host test-clang test-aarch64
SUITES += test-abi test-android-bp test-elf test-fuzz test-memcheck test-asan test-tsan
# What a suite needs to have passed first, in `make test`: test-elf reads what the host,
# clang, AArch64 and Android.bp suites built.
NEEDS_test-elf := test-host test-clang test-aarch64 test-android-bp
rparen := )
# The shell's case arms that give each suite its needs.
NEEDS_CASES = $(foreach s,$(SUITES),$(if $(NEEDS_$(s)),$(s)$(rparen) needs="$(NEEDS_$(s))";;))

# The compilers of every clang tree.
CLANG_CMAKE_ARGS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

# How a sanitized program runs: clang 14's sanitizer runtimes expect the address-space
# layout of a kernel with less mmap randomisation than newer kernels may use; without it
# they abort at start-up.
SANITIZER_RUN := $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)
# The emulated modem's scenario variable, read from its one home.
SCENARIO_VARIABLE := $(shell sed -n 's/^\#define ZEMRIL_SCENARIO_VARIABLE "\(.*\)"$$/\1/p' common/ScenarioLanguage.h)
# UndefinedBehaviorSanitizer, wherever it runs, stops at its first report, with the stack.
UBSAN_RUN_OPTIONS := print_stacktrace=1:halt_on_error=1

.PHONY: all deps deps-build build test clean demo bench fuzz abi-baseline elf-trees $(SUITES)

all: build

# Every package, the test suites' included; deps-build: the build's alone.
deps:
	@scripts/install-deps
deps-build:
	@scripts/install-deps build

# Configures and builds a tree: $(call cmake_build,dir,extra cmake arguments)
define cmake_build
	cmake -S . -B $(1) $(2) >/dev/null
	cmake --build $(1) -j $(JOBS)
endef

# Runs a tree's tests: $(call run_ctest,dir,extra ctest arguments[,command to run it under])
define run_ctest
	cd $(1) && $(3) ctest $(CTEST_FLAGS) $(2)
endef

build: deps
	$(call cmake_build,$(HOST_BUILD),)

# Every suite, whatever an earlier one did; a suite whose needs failed is not run. Each
# suite's output goes to the terminal and to $(LOGS)/<suite>.log, from which its summary
# line is taken: ctest's count, or the tests that failed, or the first error of a build.
test: deps
	@mkdir -p $(LOGS) && rm -f $(LOGS)/*.log $(LOGS)/*.status
	@failed=0; \
	for s in $(SUITES); do \
	  needs=""; \
	  case $$s in $(NEEDS_CASES) esac; \
	  blocked=""; \
	  for n in $$needs; do \
	    [ "$$(cat $(LOGS)/$$n.status 2>/dev/null)" = passed ] || blocked="$$blocked $$n"; \
	  done; \
	  if [ -n "$$blocked" ]; then \
	    echo "not run: needs$$blocked, which did not pass" > $(LOGS)/$$s.status; failed=1; continue; \
	  fi; \
	  echo "== $$s"; \
	  $(MAKE) $$s ELF_TREES_BUILT=yes > $(LOGS)/$$s.log 2>&1; rc=$$?; cat $(LOGS)/$$s.log; \
	  if [ $$rc -eq 0 ]; then echo passed > $(LOGS)/$$s.status; \
	  else echo FAILED > $(LOGS)/$$s.status; failed=1; fi; \
	done; \
	echo; echo "== make test summary"; \
	for s in $(SUITES); do scripts/suite-summary $$s $(LOGS); done; \
	if [ $$failed -eq 0 ]; then echo "make test: all suites passed"; \
	else echo "make test: FAILED (each suite's output is in $(LOGS)/)"; fi; \
	exit $$failed

# The C and C++ files as clang-format writes them (checks/).
test-format: deps
	cmake -S checks -B $(CHECKS_BUILD) >/dev/null
	$(call run_ctest,$(CHECKS_BUILD),-L format)

# g++ build, the reference suite.
test-host: deps
	$(call cmake_build,$(HOST_BUILD),)
	$(call run_ctest,$(HOST_BUILD),)

# The same suite built with clang, which also checks -Wexit-time-destructors.
test-clang: deps
	$(call cmake_build,$(CLANG_BUILD),$(CLANG_CMAKE_ARGS))
	$(call run_ctest,$(CLANG_BUILD),)

# The whole suite built for AArch64 with Debian's cross compiler and run under
# qemu-aarch64 (the toolchain file sets CTest's emulator), after a check that what was
# built is AArch64 code: the library, the emulated client library, the tests, the tool.
# Then the whole suite runs again, eight tests at a time on one core: its tests hold by
# construction, not by the machine's speed.
AARCH64_OBJECTS = lib/libzemril-gps.so emulator/full/libzemril-client.so \
    bin/zemril_tests bin/zemril_c_caller bin/zemril-gps
AARCH64_CMAKE_ARGS := -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.toolchain.cmake
test-aarch64: deps
	$(call cmake_build,$(AARCH64_BUILD),$(AARCH64_CMAKE_ARGS))
	@cd $(AARCH64_BUILD) && for f in $(AARCH64_OBJECTS); do \
	  out=$$(file -b $$f); echo "$$f: $$out"; \
	  case "$$out" in *"ARM aarch64"*) ;; *) echo "error: $$f is not AArch64 code" >&2; exit 1;; esac; \
	done
	$(call run_ctest,$(AARCH64_BUILD),)
	@echo "== the same, eight tests at a time on one core"
	$(call run_ctest,$(AARCH64_BUILD),-j 8,taskset -c 0)

# The ABI of the g++ host build, as libabigail reads it from the debug information,
# against the committed baseline abi/libzemril-gps.abi; and the baseline is what
# `make abi-baseline` writes for this tree. `make abi-baseline` rewrites it from the
# current host build: for a change of the interface made on purpose. No machine paths and
# no source locations in it: it stays the same wherever and from whatever line numbers it
# is made.
ABI_BASELINE := abi/libzemril-gps.abi
ABIDW_FLAGS := --no-corpus-path --no-comp-dir-path --short-locs --no-show-locs
test-abi: deps
	$(call cmake_build,$(HOST_BUILD),)
	cmake -S checks -B $(CHECKS_BUILD) -DZEMRIL_HOST_LIBRARY=$(CURDIR)/$(HOST_BUILD)/lib/libzemril-gps.so \
	  "-DZEMRIL_ABIDW_FLAGS=$(ABIDW_FLAGS)" >/dev/null
	$(call run_ctest,$(CHECKS_BUILD),-L abi)
abi-baseline: deps
	$(call cmake_build,$(HOST_BUILD),)
	abidw $(ABIDW_FLAGS) --out-file $(ABI_BASELINE) $(HOST_BUILD)/lib/libzemril-gps.so

# The Android.bp: formatted as bpfmt writes it, its source lists as CMake's, and built with
# mini-soong, whose library must export the committed symbol list (checks/).
test-android-bp: deps
	cmake -S checks -B $(CHECKS_BUILD) >/dev/null
	$(call run_ctest,$(CHECKS_BUILD),-L android-bp)

# The ELF files the builds write, read by checks/check-elf: every executable and shared
# object of the g++, clang and AArch64 trees, of what their install test stages, and of
# the mini-soong build of Android.bp must have full RELRO, immediate binding, a
# non-executable stack and no text relocations, and no run path element that the loader
# would resolve against the working directory; an installed one must not name the build
# tree. Alone, it first builds those trees and stages their installs (elf-trees); in
# `make test` the suites before it did.
ELF_INSTALL_STAGING := install-check
ELF_CMAKE_TREES = $(HOST_BUILD) $(CLANG_BUILD) $(AARCH64_BUILD)
ELF_TREES = $(ELF_CMAKE_TREES) $(CHECKS_BUILD)/mini-soong
ifeq ($(ELF_TREES_BUILT),yes)
test-elf:
else
test-elf: elf-trees
endif
	checks/check-elf $(foreach t,$(ELF_CMAKE_TREES),--installed $(t)/$(ELF_INSTALL_STAGING)) \
	  $(ELF_TREES)
elf-trees: deps
	$(call cmake_build,$(HOST_BUILD),)
	$(call cmake_build,$(CLANG_BUILD),$(CLANG_CMAKE_ARGS))
	$(call cmake_build,$(AARCH64_BUILD),$(AARCH64_CMAKE_ARGS))
	for t in $(ELF_CMAKE_TREES); do (cd $$t && ctest -R '^Install[.]PutsTheLibrary' >/dev/null) || exit 1; done
	cmake -S checks -B $(CHECKS_BUILD) >/dev/null
	cd $(CHECKS_BUILD) && ctest -R '^AndroidBp[.]EveryModuleBuildsWithMiniSoong$$' >/dev/null

# libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer, in a clang tree
# of their own with coverage instrumentation. `make test` runs each for FUZZ_SECONDS from
# the committed seeds; `make fuzz` runs them for FUZZ_LONG_SECONDS each. A crash, a leak,
# a sanitizer report or a failed check fails the run and leaves the input in
# $(FUZZ_BUILD)/fuzz/artifacts.
FUZZ_SECONDS ?= 20
FUZZ_LONG_SECONDS ?= 600
FUZZ_CMAKE_ARGS := $(CLANG_CMAKE_ARGS) -DZEMRIL_SANITIZE=fuzzer-no-link,address,undefined \
  -DZEMRIL_BUILD_TESTS=OFF -DZEMRIL_BUILD_FUZZERS=ON
test-fuzz fuzz: export ASAN_OPTIONS := detect_leaks=1:strict_string_checks=1
test-fuzz fuzz: export UBSAN_OPTIONS := $(UBSAN_RUN_OPTIONS)
test-fuzz: deps
	$(call cmake_build,$(FUZZ_BUILD),$(FUZZ_CMAKE_ARGS) -DZEMRIL_FUZZ_SECONDS=$(FUZZ_SECONDS))
	$(call run_ctest,$(FUZZ_BUILD),,$(SANITIZER_RUN))
fuzz: deps
	$(call cmake_build,$(FUZZ_BUILD),$(FUZZ_CMAKE_ARGS) -DZEMRIL_FUZZ_SECONDS=$(FUZZ_LONG_SECONDS))
	$(call run_ctest,$(FUZZ_BUILD),,$(SANITIZER_RUN))

# The host suite under valgrind's memcheck: every test of the g++ tree runs under it with
# the options its CMake configuration wrote (tests/memcheck/Memcheck.cmake), and fails on
# any error or lost block. The few tests it leaves out are named, with the reason, where
# each is defined (zemril_skip_under_memcheck).
test-memcheck: deps
	$(call cmake_build,$(HOST_BUILD),)
	$(call run_ctest,$(HOST_BUILD),-T memcheck)

# The whole suite, library and emulated client library included, built with clang under
# AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer. A report
# makes the test it happened in fail: every sanitizer is told to stop at the first one.
test-asan: export ASAN_OPTIONS := detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
test-asan: export UBSAN_OPTIONS := $(UBSAN_RUN_OPTIONS)
test-asan: deps
	$(call cmake_build,$(ASAN_BUILD),$(CLANG_CMAKE_ARGS) -DZEMRIL_SANITIZE=address,undefined)
	$(call run_ctest,$(ASAN_BUILD),,$(SANITIZER_RUN))
test-tsan: export TSAN_OPTIONS := halt_on_error=1:second_deadlock_stack=1:atexit_sleep_ms=0
test-tsan: deps
	$(call cmake_build,$(TSAN_BUILD),$(CLANG_CMAKE_ARGS) -DZEMRIL_SANITIZE=thread)
	$(call run_ctest,$(TSAN_BUILD),,$(SANITIZER_RUN))

# make demo: installs what the build needs, builds the library, the emulated radio client
# library (with its variants, for the by-hand commands of the docs) and the zemril-gps
# tool in a tree of their own, without the tests, and runs `zemril-gps demo` against the
# emulated modem's built-in scenario. The story goes to standard output, the library's
# log lines to $(DEMO_BUILD)/demo.log. The tool finds both libraries on the search path.
DEMO_PATH = $(abspath $(DEMO_BUILD))/lib:$(abspath $(DEMO_BUILD))/emulator/full
demo: deps-build
	@cmake -S . -B $(DEMO_BUILD) -DZEMRIL_BUILD_TESTS=OFF -DZEMRIL_BUILD_EMULATOR=ON >/dev/null
	@cmake --build $(DEMO_BUILD) -j $(JOBS) >$(DEMO_BUILD)/build.log 2>&1 || \
	  { cat $(DEMO_BUILD)/build.log; exit 1; }
	@echo
	@env -u $(SCENARIO_VARIABLE) LD_LIBRARY_PATH=$(DEMO_PATH) $(DEMO_BUILD)/bin/zemril-gps demo \
	  2>$(DEMO_BUILD)/demo.log; rc=$$?; \
	  grep '^zemril-gps:' $(DEMO_BUILD)/demo.log >&2; \
	  echo; \
	  echo "The library's log lines are in $(DEMO_BUILD)/demo.log; read them as the library's story with"; \
	  echo "  $(DEMO_BUILD)/bin/zemril-gps trace $(DEMO_BUILD)/demo.log"; \
	  exit $$rc

# Benchmarks. `make bench` builds the host tree and prints the Google Benchmark figures,
# with liblog's writers as no-ops and then with the real liblog (its lines go to
# /dev/null), and the instruction table from valgrind's callgrind. `make test` only runs
# each case briefly, in the host suites' CTest runs.
BENCH_ENV = LD_LIBRARY_PATH=$(HOST_BUILD)/emulator/full
bench: deps
	$(call cmake_build,$(HOST_BUILD),)
	@echo "== Google Benchmark, log writers as no-ops"
	$(BENCH_ENV) $(HOST_BUILD)/bin/zemril_bench_noop_log
	@echo "== Google Benchmark, real liblog"
	$(BENCH_ENV) $(HOST_BUILD)/bin/zemril_bench 2>/dev/null
	@echo "== Instructions per call, callgrind"
	bench/instruction-table $(HOST_BUILD)
	@echo "== zemril-gps trace against grep -c, 200 MB logs"
	$(HOST_BUILD)/bin/zemril_bench_trace $(HOST_BUILD)/bin/zemril-gps $(HOST_BUILD)/trace-speed

clean:
	rm -rf build
