# The ELF files the builds write, read by checks/check-elf: every executable and shared
# object of the g++, clang and AArch64 trees, of what their install test stages, and of
# the mini-soong build of Android.bp must have full RELRO, immediate binding, a
# non-executable stack and no text relocations, and no run path element that the loader
# would resolve against the working directory; an installed one must not name the build
# tree. Runs after the suites that write those files.

# The folder each tree's install test stages into (tests/CMakeLists.txt).
ELF_INSTALL_STAGING := install-check
ELF_CMAKE_TREES = $(HOST_BUILD) $(CLANG_BUILD) $(AARCH64_BUILD)
ELF_TREES = $(ELF_CMAKE_TREES) $(CHECKS_BUILD)/mini-soong

.PHONY: test-elf

test-elf: test-host test-clang test-aarch64 test-android-bp
	@mkdir -p build
	@checks/check-elf $(foreach t,$(ELF_CMAKE_TREES),--installed $(t)/$(ELF_INSTALL_STAGING)) \
	  $(ELF_TREES) > build/check-elf.log 2>&1; rc=$$?; cat build/check-elf.log; \
	  line=$$(tail -1 build/check-elf.log | sed "s/^check-elf: //"); \
	  echo "ELF files (check-elf): $$line" >> $(CURDIR)/$(SUMMARY); \
	  exit $$rc
