# The host suite under valgrind's memcheck: every test of the g++ tree runs under it with
# the options its CMake configuration wrote (tests/CMakeLists.txt), and fails on any
# error or lost block. Left out: the tests that run valgrind themselves (Memcheck, the
# callgrind table), the symbol check, which runs no code of ours, and one test whose check
# rests on a close following a send within 30 ms, which valgrind's slowdown does not keep.

MEMCHECK_EXCLUDE := ^(Memcheck[.].*|ExportedSymbols[.].*|InstructionCount[.]TablePrintsUnderCallgrind|EmulatedModem[.]CloseDropsWhatTheConnectionStillHadComing)$$

SUITES += test-memcheck

.PHONY: test-memcheck

test-memcheck: deps
	$(call cmake_build,$(HOST_BUILD),)
	$(call run_ctest,memcheck (valgrind; g++ x86_64),$(HOST_BUILD),-T memcheck -E "$(MEMCHECK_EXCLUDE)")
