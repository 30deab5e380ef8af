// trace: reads a log, prints the story. Nothing here loads a library, so the command runs
// wherever the tool does, on logs taken elsewhere.

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "Commands.h"
#include "EventText.h"
#include "JsonReport.h"
#include "LogInput.h"
#include "TextReport.h"
#include "TraceReader.h"

namespace zemril_tool {
namespace {

using zemril_trace::LogInput;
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
    "It reads logcat's text formats (threadtime, as adb logcat -b main -b radio -v\n"
    "threadtime and bug reports write it, time, brief, process, tag, thread, raw, long,\n"
    "with any of logcat's modifiers) and the host liblog's standard error, detected per\n"
    "line; a bug report's zip, gzip, xz, bzip2 and zstd files, and UTF-16 text with a\n"
    "byte order mark, are read as they are. The main and radio buffers may be mixed or\n"
    "one after the other. Lines of\n"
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
        fputs(kTraceHelp, stdout);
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

    std::string error;
    const std::unique_ptr<LogInput> input = LogInput::Open(path, &error);
    if (input == nullptr) {
        fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
        return kExitFailed;
    }
    TraceReader reader;
    while (input->NextPart()) {
        for (std::string_view text; input->Read(&text);) reader.Feed(text.data(), text.size());
        reader.EndPart();
    }
    if (input->failed()) {
        fprintf(stderr, "zemril-gps: trace: %s\n", input->error().c_str());
        return kExitFailed;
    }

    const TraceResult result = reader.Finish();
    if (json) {
        for (const TraceEvent& e : result.events)
            printf("%s\n", zemril_trace::TraceEventJson(e).c_str());
        printf("%s\n", zemril_trace::TraceSummaryJson(result).c_str());
    } else {
        fputs(zemril_trace::TraceHeader(result).c_str(), stdout);
        for (const TraceEvent& e : result.events)
            printf("%s\n", zemril_trace::TraceEventLine(e).c_str());
        fputs(zemril_trace::TraceSummaryText(result).c_str(), stdout);
    }
    return kExitOk;
}

}  // namespace zemril_tool
