# A thin layer over CMake and CTest. `make test` installs what is missing, then builds
# and runs every suite of SUITES, in order, and prints how each one went; each suite also
# has a target of its own. `make demo` needs only the build's own packages. The suites
# beyond the host ones, and demo, bench and fuzz, live in the mk/ files included below:
# each uses only what this file defines.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)

# Trees that more than one file builds or reads.
HOST_BUILD ?= build/host
CLANG_BUILD ?= build/clang
AARCH64_BUILD ?= build/aarch64
CHECKS_BUILD ?= build/checks
SUMMARY := build/test-summary.txt

# The suites `make test` runs, in this order: the quick checks first, then the trees.
# test-elf reads what the host, clang, AArch64 and Android.bp suites built.
SUITES := test-format test-host test-clang test-aarch64
SUITES += test-abi test-android-bp test-elf test-fuzz test-memcheck test-asan test-tsan

# The compilers of every clang tree.
CLANG_CMAKE_ARGS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

# How a sanitized program runs: clang 14's sanitizer runtimes expect the address-space
# layout of a kernel with less mmap randomisation than newer kernels may use; without it
# they abort at start-up.
SANITIZER_RUN := $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)
# UndefinedBehaviorSanitizer, wherever it runs, stops at its first report, with the stack.
UBSAN_RUN_OPTIONS := print_stacktrace=1:halt_on_error=1

.PHONY: all deps deps-build build test test-format test-host test-clang clean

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

# Runs a tree's tests and records one summary line:
# $(call run_ctest,suite name,dir,extra ctest arguments[,command to run ctest under])
define run_ctest
	@mkdir -p build
	@cd $(2) && $(4) ctest $(CTEST_FLAGS) $(3) > ctest.log 2>&1; rc=$$?; cat ctest.log; \
	  line=$$(grep -E "tests passed" ctest.log | tail -1); \
	  echo "$(1): $${line:-no test ran}" >> $(CURDIR)/$(SUMMARY); exit $$rc
endef

build: deps
	$(call cmake_build,$(HOST_BUILD),)

test: deps
	@mkdir -p build && rm -f $(SUMMARY)
	@$(MAKE) --no-print-directory $(SUITES); rc=$$?; \
	  echo; echo "== make test summary =="; cat $(SUMMARY) 2>/dev/null; \
	  if [ $$rc -eq 0 ]; then echo "make test: all suites passed"; \
	  else echo "make test: FAILED"; fi; exit $$rc

# The C and C++ files as clang-format writes them (checks/).
test-format: deps
	cmake -S checks -B $(CHECKS_BUILD) >/dev/null
	$(call run_ctest,format (clang-format),$(CHECKS_BUILD),-L format)

# g++ build, the reference suite.
test-host: deps
	$(call cmake_build,$(HOST_BUILD),)
	$(call run_ctest,host (g++ x86_64),$(HOST_BUILD),)

# The same suite built with clang, which also checks -Wexit-time-destructors.
test-clang: deps
	$(call cmake_build,$(CLANG_BUILD),$(CLANG_CMAKE_ARGS))
	$(call run_ctest,host (clang x86_64),$(CLANG_BUILD),)

clean:
	rm -rf build

include mk/aarch64.mk mk/abi.mk mk/android.mk mk/elf.mk mk/fuzz.mk mk/memcheck.mk mk/sanitizers.mk
include mk/demo.mk mk/bench.mk
