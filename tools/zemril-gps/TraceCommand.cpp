// trace: reads a log, prints the story. Nothing here loads a library, so the command runs
// wherever the tool does, on logs taken elsewhere.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "CommandLine.h"
#include "Commands.h"
#include "EventText.h"
#include "JsonReport.h"
#include "Output.h"
#include "TextReport.h"
#include "TraceReader.h"

namespace zemril_tool {
namespace {

using zemril_trace::TraceEvent;
using zemril_trace::TraceReader;
using zemril_trace::TraceResult;

const char kTraceHelp[] =
    "usage: zemril-gps trace [FILE] [--json]\n"
    "\n"
    "Reads Android log text from FILE (standard input when none or -) and prints what\n"
    "libzemril-gps did, one line per event in time order: the radio client binding's\n"
    "load, each RegisterCallback, GpsOpen and GpsClose, each request with its outcome,\n"
    "each indication with its fate, each response ZEMRilClient_OnResponse logged; then a\n"
    "table per message id and the anomalies (failed loads and opens, sends not accepted,\n"
    "indications dropped or outside the catalogue, lines not understood).\n"
    "\n"
    "It reads logcat's threadtime (adb logcat -b main -b radio -v threadtime, bug\n"
    "reports), time and brief formats and the host liblog's standard error, detected per\n"
    "line; the main and radio buffers may be mixed or one after the other. Lines of\n"
    "other tags are skipped. Lines are tied together per thread; where the format has no\n"
    "thread id (time, brief), outcomes are matched by order within each process, and the\n"
    "output says so. The whole input is read before anything is printed.\n"
    "\n"
    "  --json  one JSON object per event, then one summary object (docs/trace.md)\n"
    "\n"
    "Exit code: 0 when the log was read, anomalies or not; 1 when it cannot be read; 2\n"
    "for bad arguments.\n";

}  // namespace

int RunTrace(int argc, char** argv) {
    static constexpr const char kCommand[] = "trace";
    if (WantsHelp(argc, argv)) {
        PrintText(kTraceHelp);
        return kExitOk;
    }
    const char* path = nullptr;
    bool json = false;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        if (strcmp(word, "--json") == 0) {
            json = true;
        } else if (word[0] == '-' && word[1] != '\0') {
            return UsageError(kCommand, "unknown option '%s'", Quote(word).c_str());
        } else if (path == nullptr) {
            path = word;
        } else {
            return UsageError(kCommand, "unexpected '%s'", Quote(word).c_str());
        }
    }
    if (path != nullptr && path[0] == '\0') return UsageError(kCommand, "empty file name");

    const bool from_stdin = path == nullptr || strcmp(path, "-") == 0;
    if (from_stdin && isatty(STDIN_FILENO)) {
        // Else it would seem to hang.
        fprintf(stderr,
                "zemril-gps: trace: reading the log from standard input, to its end (Ctrl-D); "
                "to read a file: zemril-gps trace FILE\n");
    }
    FILE* in = from_stdin ? stdin : fopen(path, "rb");
    if (in == nullptr) {
        fprintf(stderr, "zemril-gps: trace: cannot read '%s': %s\n", Quote(path).c_str(),
                strerror(errno));
        return kExitFailed;
    }
    TraceReader reader;
    static char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0) reader.Feed(buffer, n);
    const bool failed = ferror(in) != 0;
    const int read_errno = errno;
    if (!from_stdin) fclose(in);
    if (failed) {
        fprintf(stderr, "zemril-gps: trace: cannot read '%s': %s\n",
                from_stdin ? "standard input" : Quote(path).c_str(), strerror(read_errno));
        return kExitFailed;
    }

    const TraceResult result = reader.Finish();
    if (json) {
        for (const TraceEvent& e : result.events)
            Print("%s\n", zemril_trace::TraceEventJson(e).c_str());
        Print("%s\n", zemril_trace::TraceSummaryJson(result).c_str());
    } else {
        PrintText(zemril_trace::TraceHeader(result).c_str());
        for (const TraceEvent& e : result.events)
            Print("%s\n", zemril_trace::TraceEventLine(e).c_str());
        PrintText(zemril_trace::TraceSummaryText(result).c_str());
    }
    return kExitOk;
}

}  // namespace zemril_tool
