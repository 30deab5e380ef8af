#include "Session.h"

#include <stdio.h>

#include <string>

#include "Interrupts.h"

namespace zemril_tool {

bool LoadOrReport(GpsLibrary* gps) {
    std::string error;
    if (LoadGpsLibrary(gps, &error)) return true;
    fprintf(stderr, "zemril-gps: %s\n", error.c_str());
    return false;
}

bool AwaitEvent(Event* out, long timeout_ms) {
    while (InterruptSignal() == 0) {
        if (!NextEvent(out, timeout_ms)) return false;
        // An interrupt's own event is queued after the signal is noted: the loop ends.
        if (out->kind != Event::kInterrupt) return true;
    }
    return false;
}

long RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

}  // namespace zemril_tool
