# make demo: installs what is missing, builds the library, the emulated radio client
# library and the zemril-gps tool in the host tree, and runs `zemril-gps demo` against the
# emulated modem's built-in scenario. The tool finds both libraries on the search path.

DEMO_TARGETS := zemril-gps zemril-client zemril-gps-tool
DEMO_PATH = $(abspath $(HOST_BUILD))/lib:$(abspath $(HOST_BUILD))/emulator/full

.PHONY: demo

demo: deps
	cmake -S . -B $(HOST_BUILD) >/dev/null
	cmake --build $(HOST_BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@echo
	env -u ZEMRIL_EMULATOR_SCENARIO LD_LIBRARY_PATH=$(DEMO_PATH) $(HOST_BUILD)/bin/zemril-gps demo
