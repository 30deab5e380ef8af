/*
 * Names the line formats and totals the lines that carry a tag, both by a format's place in
 * LogFormat.
 */
#include "LogLine.h"

namespace zemril_trace {
namespace {

// In the order of LogFormat, whose value is the index here.
constexpr const char* kFormatNames[kLogFormatCount] = {
    "threadtime", "time", "brief", "process", "tag", "thread", "raw", "long", "host",
};

}  // namespace

const char* LogFormatName(LogFormat format) {
    const size_t i = static_cast<size_t>(format);
    return i < kLogFormatCount ? kFormatNames[i] : "unknown";
}

unsigned long long LineCensus::Tagged() const {
    unsigned long long n = 0;
    for (size_t i = 0; i < kLogFormatCount; ++i) {
        const LogFormat f = static_cast<LogFormat>(i);
        if (f != LogFormat::kThread && f != LogFormat::kRaw) n += formats[i];
    }
    return n;
}

}  // namespace zemril_trace
