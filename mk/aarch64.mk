# The whole suite built for AArch64 with Debian's cross compiler and run under
# qemu-aarch64 (the toolchain file sets CTest's emulator), after a check that what was
# built is AArch64 code.

# What the check reads with `file`: the library, the emulated client library, the tests.
AARCH64_OBJECTS = lib/libzemril-gps.so emulator/full/libzemril-client.so \
    bin/zemril_tests bin/zemril_c_caller bin/zemril-gps

.PHONY: test-aarch64

test-aarch64: deps
	$(call cmake_build,$(AARCH64_BUILD),-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.toolchain.cmake)
	@cd $(AARCH64_BUILD) && for f in $(AARCH64_OBJECTS); do \
	  out=$$(file -b $$f); echo "$$f: $$out"; \
	  case "$$out" in *"ARM aarch64"*) ;; *) echo "$$f is not AArch64 code" >&2; exit 1;; esac; \
	done
	$(call run_ctest,AArch64 (g++ cross; qemu-aarch64),$(AARCH64_BUILD),)
