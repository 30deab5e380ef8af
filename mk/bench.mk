# Benchmarks. `make bench` builds the host tree and prints the Google Benchmark figures,
# with liblog's writers as no-ops and then with the real liblog (its lines go to
# /dev/null), and the instruction table from valgrind's callgrind. `make test` only runs
# each case briefly, in the host suites' CTest runs.

BENCH_ENV = LD_LIBRARY_PATH=$(HOST_BUILD)/emulator/full

.PHONY: bench

bench: deps
	$(call cmake_build,$(HOST_BUILD),)
	@echo "== Google Benchmark, log writers as no-ops"
	$(BENCH_ENV) $(HOST_BUILD)/bin/zemril_bench_noop_log
	@echo "== Google Benchmark, real liblog"
	$(BENCH_ENV) $(HOST_BUILD)/bin/zemril_bench 2>/dev/null
	@echo "== Instructions per call, callgrind"
	bench/instruction-table $(HOST_BUILD)
