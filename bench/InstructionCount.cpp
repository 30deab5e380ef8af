// Instruction counts of the same cases, for valgrind's callgrind, which counts the same
// on a busy machine as on an idle one. Each case runs N times and then 2N times, each
// run between a zeroing and a dump of callgrind's counters under "<case>@<runs>"; the
// difference of the two dumps divided by N is the cost of one call, with whatever a run
// costs once (the client requests, starting threads) cancelled out. bench/instruction-table
// runs this under callgrind and prints the table. Outside valgrind the client requests
// do nothing and the cases simply run.
//
// Usage: zemril_bench_count [N [CASE...]]   N defaults to 10000; with CASEs, only the cases
// whose names begin with one of them run.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <valgrind/callgrind.h>

#include <thread>
#include <vector>

#include "BenchCases.h"

namespace zemril_bench {
namespace {

// Enough calls to bind every lazily resolved symbol before the counters start.
constexpr long kWarmUp = 16;
constexpr int kMaxThreads = 8;

char** gSelected = nullptr;
int gSelectedCount = 0;

bool Selected(const char* key) {
    if (gSelectedCount == 0) return true;
    for (int i = 0; i < gSelectedCount; ++i) {
        if (strncmp(key, gSelected[i], strlen(gSelected[i])) == 0) return true;
    }
    return false;
}

template <typename Run>
void Measure(const char* key, long n, Run run) {
    if (!Selected(key)) return;
    run(kWarmUp);
    for (long runs : {n, 2 * n}) {
        char label[128];
        snprintf(label, sizeof(label), "%s@%ld", key, runs);
        CALLGRIND_ZERO_STATS;
        run(runs);
        CALLGRIND_DUMP_STATS_AT(label);
    }
}

void Requests(const Fixture& f, long n) {
    for (long i = 0; i < n; ++i) Keep(Request(f));
}

void RequestsById(const Fixture& f, long n) {
    for (long i = 0; i < n; ++i) Keep(RequestById(f));
}

void DirectSends(const Fixture& f, long n) {
    for (long i = 0; i < n; ++i) Keep(DirectSend(f));
}

void RequestLogLinesOnly(const Fixture& f, long n) {
    for (long i = 0; i < n; ++i) RequestLogLines(f);
}

void Relays(const Fixture& f, unsigned int id, long n) {
    for (long i = 0; i < n; ++i) Relay(f, id);
}

void DirectDeliveries(const Fixture& f, unsigned int id, long n) {
    for (long i = 0; i < n; ++i) DirectDelivery(f, id);
}

void IndicationLogLinesOnly(const Fixture& f, unsigned int id, const char* name, long n) {
    for (long i = 0; i < n; ++i) IndicationLogLines(f, id, name);
}

// n requests shared out over `threads` threads that run at once.
void ConcurrentRequests(const Fixture& f, int threads, long n) {
    std::vector<std::thread> pool;
    pool.reserve(kMaxThreads);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&f, threads, n] { RequestsById(f, n / threads); });
    }
    for (std::thread& t : pool) t.join();
}

}  // namespace
}  // namespace zemril_bench

int main(int argc, char** argv) {
    using namespace zemril_bench;
    const long n = argc > 1 ? atol(argv[1]) : 10000;
    if (n <= 0 || n % kMaxThreads != 0) {
        fprintf(stderr, "usage: %s [N [CASE...]], N a positive multiple of %d\n", argv[0],
                kMaxThreads);
        return 2;
    }
    if (argc > 2) {
        gSelected = argv + 2;
        gSelectedCount = argc - 2;
    }
    const Fixture* fixture = Prepare();
    if (fixture == nullptr) return 1;
    const Fixture& f = *fixture;

    // Before the callback is registered, which a process can do only once.
    Measure("indication.no-callback", n, [&f](long r) { Relays(f, kForwardedId, r); });
    RegisterSink();

    Measure("direct.RILC_Send", n, [&f](long r) { DirectSends(f, r); });
    Measure("request.IndLppRequestAssistData", n, [&f](long r) { Requests(f, r); });
    Measure("request.log-lines", n, [&f](long r) { RequestLogLinesOnly(f, r); });
    for (int threads = 1; threads <= kMaxThreads; threads *= 2) {
        char key[64];
        snprintf(key, sizeof(key), "request.RequestAGPS.threads-%d", threads);
        Measure(key, n, [&f, threads](long r) { ConcurrentRequests(f, threads, r); });
    }

    Measure("direct.callback", n, [&f](long r) { DirectDeliveries(f, kForwardedId, r); });
    for (const zemril_gps::IndicationRow& row : zemril_gps::kIndications) {
        if (!row.forwarded) continue;
        char key[64];
        snprintf(key, sizeof(key), "indication.forwarded.%u", row.id);
        Measure(key, n, [&f, &row](long r) { Relays(f, row.id, r); });
    }
    Measure("indication.4101", n, [&f](long r) { Relays(f, kPositionUpdateId, r); });
    Measure("indication.unknown", n, [&f](long r) { Relays(f, kUnknownId, r); });
    Measure("indication.log-lines", n, [&f](long r) {
        IndicationLogLinesOnly(f, kForwardedId, "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA", r);
    });
    return 0;
}
