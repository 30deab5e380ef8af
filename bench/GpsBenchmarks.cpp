// Google Benchmark cases: a request and an indication through libzemril-gps next to the
// direct call that a caller without the library would make. Built twice, with the log
// calls as no-ops and with the real liblog (run that one with stderr on /dev/null).

#include <benchmark/benchmark.h>
#include <stdio.h>

#include "BenchCases.h"

namespace zemril_bench {
namespace {

const Fixture* gFixture = nullptr;

// First, since a process can register its callback only once and the other indication
// cases need one.
void BM_IndicationWithoutCallback(benchmark::State& state) {
    if (SinkRegistered()) {
        state.SkipWithError("a callback is registered already: run this case first");
        return;
    }
    for (auto _ : state) Relay(*gFixture, kForwardedId);
}
BENCHMARK(BM_IndicationWithoutCallback);

void BM_DirectSend(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DirectSend(*gFixture));
}
BENCHMARK(BM_DirectSend);

void BM_Request(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Request(*gFixture));
}
BENCHMARK(BM_Request);

void BM_RequestLogLines(benchmark::State& state) {
    for (auto _ : state) RequestLogLines(*gFixture);
}
BENCHMARK(BM_RequestLogLines);

// Requests may run on several threads at once and take no lock.
void BM_RequestAGPS(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RequestById(*gFixture));
}
BENCHMARK(BM_RequestAGPS)->ThreadRange(1, 8)->UseRealTime();

void BM_DirectDelivery(benchmark::State& state) {
    for (auto _ : state) DirectDelivery(*gFixture, kForwardedId);
}
BENCHMARK(BM_DirectDelivery);

// arg: the indication id. The first and the last forwarded rows of the catalogue, and
// one in between.
void BM_IndicationForwarded(benchmark::State& state) {
    RegisterSink();
    const auto id = static_cast<unsigned int>(state.range(0));
    for (auto _ : state) Relay(*gFixture, id);
}
BENCHMARK(BM_IndicationForwarded)
    ->Arg(RILC_UNSOL_SIM_OPERATOR_NUMERIC)
    ->Arg(RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA)
    ->Arg(RILC_UNSOL_GPS_NFW_MODE);

void BM_IndicationPositionUpdate(benchmark::State& state) {
    RegisterSink();
    for (auto _ : state) Relay(*gFixture, kPositionUpdateId);
}
BENCHMARK(BM_IndicationPositionUpdate);

void BM_IndicationUnknown(benchmark::State& state) {
    RegisterSink();
    for (auto _ : state) Relay(*gFixture, kUnknownId);
}
BENCHMARK(BM_IndicationUnknown);

void BM_IndicationLogLines(benchmark::State& state) {
    for (auto _ : state) {
        IndicationLogLines(*gFixture, kForwardedId, "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA");
    }
}
BENCHMARK(BM_IndicationLogLines);

}  // namespace
}  // namespace zemril_bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zemril_bench::gFixture = zemril_bench::Prepare();
    if (zemril_bench::gFixture == nullptr) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
