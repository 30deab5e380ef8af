# The whole suite, library and emulated client library included, built with clang under
# AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer. A report
# makes the test it happened in fail: every sanitizer is told to stop at the first one.

ASAN_BUILD ?= build/asan
TSAN_BUILD ?= build/tsan

.PHONY: test-asan test-tsan

test-asan: export ASAN_OPTIONS := detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
test-asan: export UBSAN_OPTIONS := $(UBSAN_RUN_OPTIONS)
test-asan: deps
	$(call cmake_build,$(ASAN_BUILD),$(CLANG_CMAKE_ARGS) -DZEMRIL_SANITIZE=address,undefined)
	$(call run_ctest,asan+ubsan (clang x86_64),$(ASAN_BUILD),,$(SANITIZER_RUN))

test-tsan: export TSAN_OPTIONS := halt_on_error=1:second_deadlock_stack=1
test-tsan: deps
	$(call cmake_build,$(TSAN_BUILD),$(CLANG_CMAKE_ARGS) -DZEMRIL_SANITIZE=thread)
	$(call run_ctest,tsan (clang x86_64),$(TSAN_BUILD),,$(SANITIZER_RUN))
