#pragma once

// The logs `zemril-gps trace` is measured on, written from the library's own texts
// (GpsLogTexts.h, RilClientLogTexts.h) as the library would log them, among other tags'
// lines as a device writes them.

#include <stdio.h>

#include <string>

namespace zemril_bench {

enum class TraceLog {
    // A bug report's text: a header, then its SYSTEM LOG (threadtime with uids, as
    // dumpstate takes it) where one line in 50 is the library's, the rest other tags'.
    kBugReport,
    // Nothing but the library's lines, as `adb logcat -v threadtime` prints them: a
    // positioning stack sending, receiving indications and responses, on three threads.
    kOnlyOurs,
};

// Writes about `bytes` bytes of the log to `out`, the same every time; false when writing
// failed.
bool WriteTraceLog(TraceLog log, unsigned long long bytes, FILE* out);

}  // namespace zemril_bench
