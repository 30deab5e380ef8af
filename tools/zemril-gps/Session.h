#pragma once

// What the commands that talk to the library share: loading it, waiting for what the
// radio client library's threads queue, and the exit code once an interrupt came.

#include <chrono>

#include "Events.h"
#include "GpsLibrary.h"

namespace zemril_tool {

// Loads the library, or says why not on standard error.
bool LoadOrReport(GpsLibrary* gps);

// The next response or indication, waiting at most `timeout_ms` (forever when negative).
// False when none came in time, and at once, however often asked, once an interrupt came.
bool AwaitEvent(Event* out, long timeout_ms);
// Milliseconds left until `deadline`, never below 0: a timeout for AwaitEvent.
long RemainingMs(std::chrono::steady_clock::time_point deadline);

}  // namespace zemril_tool
