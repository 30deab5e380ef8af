#pragma once

// How `zemril-gps trace` writes the story: one line per event in words, or one JSON object
// per event for scripts (the fields are described in docs/trace.md), and a summary.

#include <string>

#include "Trace.h"

namespace zemril_tool {

// "12-30 06:28:47.123", "12-30 06:28:47", or "-" for a line without a time.
std::string TraceTime(const LogTime& t);

// What happened, in words: "request 209 LppProvideCapabilitiesInd, 3 bytes = 0: accepted".
std::string DescribeTraceEvent(const TraceEvent& e);

// The event's line: time, pid, tid ("-" when the format has none) and the description.
std::string TraceEventLine(const TraceEvent& e);

// The event as one JSON object, without a newline.
std::string TraceEventJson(const TraceEvent& e);

// What comes before the events: a note when outcomes were matched by order, and the
// column names.
std::string TraceHeader(const TraceResult& r);

// The table per message id, the anomalies and the count of lines not understood.
std::string TraceSummaryText(const TraceResult& r);

// The summary as one JSON object, without a newline.
std::string TraceSummaryJson(const TraceResult& r);

}  // namespace zemril_tool
