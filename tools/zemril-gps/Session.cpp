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

int ExitCode(int exit_code) { return InterruptSignal() != 0 ? InterruptExitCode() : exit_code; }

}  // namespace zemril_tool
