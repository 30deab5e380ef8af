#pragma once

// The platform's lines that bear on the library's story: a process's crash, as libc and
// the crash dumper log it, and logd's note that it dropped a process's lines. Each is
// another tag's line; what it says is read here.

#include <stdint.h>

#include <string_view>

#include "LogLine.h"

namespace zemril_trace {

struct PlatformRecord {
    enum Kind : unsigned char {
        kFatalSignal,  // libc: "Fatal signal 6 (SIGABRT), ... in tid 1306 (...), pid 1303 (...)"
        kDumpHeader,   // the crash dumper: "pid: 1303, tid: 1306, name: ..."
        kDumpSignal,   // the crash dumper: "signal 6 (SIGABRT), code ..."
        kFrame,        // a backtrace frame: "#01 pc 00000000000011b4  /vendor/lib64/x.so (f+40)"
        kDumpEnd,      // "Tombstone written to: ...", or the dumper's next section
        kDropped,      // logd's chatty: "uid=1000(system) name expire 12 lines"
    };
    Kind kind = kFatalSignal;
    long pid = -1;  // the process it tells of
    long tid = -1;  // the thread it names, -1 when none
    int signal = 0;
    std::string_view library;        // kFrame: the file's base name, such as "libc.so"
    std::string_view function;       // kFrame: the function without its offset; may be empty
    unsigned long long dropped = 0;  // kDropped: how many lines
    // The writer of the line: the crash dumper's own pid and tid, by which its lines are
    // told apart from another dumper's.
    long writer_pid = -1;
    long writer_tid = -1;
};

// What `line`, a line of another tag than the library's, says, when it is one of the
// above; false otherwise.
bool RecognisePlatform(const LogLine& line, PlatformRecord* out);

// Whether a frame names the library, its radio client library or one of the entry points:
// what a crash is said to be "in".
bool FrameNamesTheLibrary(const PlatformRecord& frame);

}  // namespace zemril_trace
