# The ABI of the g++ host build, as libabigail reads it from the debug information,
# against the committed baseline abi/libzemril-gps.abi. `make abi-baseline` rewrites the
# baseline from the current host build: only for a change of the interface made on purpose.

ABI_BASELINE := abi/libzemril-gps.abi
# No machine paths and no source locations in the baseline: it stays the same wherever
# and from whatever line numbers it is made.
ABIDW_FLAGS := --no-corpus-path --no-comp-dir-path --short-locs --no-show-locs

.PHONY: test-abi abi-baseline

test-abi: deps
	$(call cmake_build,$(HOST_BUILD),)
	cmake -S checks -B $(CHECKS_BUILD) -DZEMRIL_HOST_LIBRARY=$(CURDIR)/$(HOST_BUILD)/lib/libzemril-gps.so >/dev/null
	$(call run_ctest,ABI (abidiff of the g++ host build),$(CHECKS_BUILD),-L abi)

abi-baseline: deps
	$(call cmake_build,$(HOST_BUILD),)
	abidw $(ABIDW_FLAGS) --out-file $(ABI_BASELINE) $(HOST_BUILD)/lib/libzemril-gps.so
