# libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer, in a clang tree
# of their own with coverage instrumentation. `make test` runs each for FUZZ_SECONDS from
# the committed seeds; `make fuzz` runs them for FUZZ_LONG_SECONDS each. A crash, a leak,
# a sanitizer report or a failed check fails the run and leaves the input in
# $(FUZZ_BUILD)/fuzz/artifacts.

FUZZ_BUILD ?= build/fuzz
FUZZ_SECONDS ?= 20
FUZZ_LONG_SECONDS ?= 600
FUZZ_CMAKE_ARGS := $(CLANG_CMAKE_ARGS) -DZEMRIL_SANITIZE=fuzzer-no-link,address,undefined \
  -DZEMRIL_BUILD_TESTS=OFF -DZEMRIL_BUILD_FUZZERS=ON

.PHONY: test-fuzz fuzz

test-fuzz fuzz: export ASAN_OPTIONS := detect_leaks=1:strict_string_checks=1
test-fuzz fuzz: export UBSAN_OPTIONS := $(UBSAN_RUN_OPTIONS)

test-fuzz: deps
	$(call cmake_build,$(FUZZ_BUILD),$(FUZZ_CMAKE_ARGS) -DZEMRIL_FUZZ_SECONDS=$(FUZZ_SECONDS))
	$(call run_ctest,fuzz (libFuzzer+ASan+UBSan; $(FUZZ_SECONDS) s a target),$(FUZZ_BUILD),,$(SANITIZER_RUN))

fuzz: deps
	$(call cmake_build,$(FUZZ_BUILD),$(FUZZ_CMAKE_ARGS) -DZEMRIL_FUZZ_SECONDS=$(FUZZ_LONG_SECONDS))
	cd $(FUZZ_BUILD) && $(SANITIZER_RUN) ctest $(CTEST_FLAGS)
