# The host suite under valgrind's memcheck: every test of the g++ tree runs under it with
# the options its CMake configuration wrote (tests/CMakeLists.txt), and fails on any
# error or lost block. The Memcheck tests, which run valgrind themselves, and the symbol
# check, which runs no code of ours, are left out.

SUITES += test-memcheck

.PHONY: test-memcheck

test-memcheck: deps
	$(call cmake_build,$(HOST_BUILD),)
	$(call run_ctest,memcheck (valgrind; g++ x86_64),$(HOST_BUILD),-T memcheck -E "^(Memcheck|ExportedSymbols)[.]")
