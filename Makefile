# A thin layer over CMake and CTest. `make test` installs what is missing, then builds
# and runs every suite; each suite also has a target of its own.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)

HOST_BUILD ?= build/host
CLANG_BUILD ?= build/clang

.PHONY: all deps build test test-host test-clang clean

all: build

deps:
	@scripts/install-deps

# Configures (once) and builds a tree: $(call cmake_build,dir,extra cmake arguments)
define cmake_build
	cmake -S . -B $(1) $(2) >/dev/null
	cmake --build $(1) -j $(JOBS)
endef

build: deps
	$(call cmake_build,$(HOST_BUILD),)

test: deps
	@$(MAKE) --no-print-directory test-host test-clang
	@echo "make test: all suites passed"

# g++ build, the reference suite.
test-host: deps
	$(call cmake_build,$(HOST_BUILD),)
	cd $(HOST_BUILD) && ctest $(CTEST_FLAGS)

# The same suite built with clang, which also checks -Wexit-time-destructors.
test-clang: deps
	$(call cmake_build,$(CLANG_BUILD),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
	cd $(CLANG_BUILD) && ctest $(CTEST_FLAGS)

clean:
	rm -rf build
