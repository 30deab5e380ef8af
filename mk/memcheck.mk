# The host suite under valgrind's memcheck: every test of the g++ tree runs under it with
# the options its CMake configuration wrote (tests/CMakeLists.txt), and fails on any
# error or lost block. The few tests it leaves out are named, with the reason, where
# each is defined (zemril_skip_under_memcheck).

.PHONY: test-memcheck

test-memcheck: deps
	$(call cmake_build,$(HOST_BUILD),)
	$(call run_ctest,memcheck (valgrind; g++ x86_64),$(HOST_BUILD),-T memcheck)
