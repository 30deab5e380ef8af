# make demo: installs what the build needs (scripts/install-deps build), builds the
# library, the emulated radio client library and the zemril-gps tool in a tree of their
# own, without the tests, and runs `zemril-gps demo` against the emulated modem's built-in
# scenario. The tool finds both libraries on the search path.

DEMO_BUILD ?= build/demo
DEMO_TARGETS := zemril-gps zemril-client zemril-gps-tool
DEMO_PATH = $(abspath $(DEMO_BUILD))/lib:$(abspath $(DEMO_BUILD))/emulator/full

.PHONY: demo

demo: deps-build
	cmake -S . -B $(DEMO_BUILD) -DZEMRIL_BUILD_TESTS=OFF -DZEMRIL_BUILD_EMULATOR=ON >/dev/null
	cmake --build $(DEMO_BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@echo
	env -u ZEMRIL_EMULATOR_SCENARIO LD_LIBRARY_PATH=$(DEMO_PATH) $(DEMO_BUILD)/bin/zemril-gps demo
