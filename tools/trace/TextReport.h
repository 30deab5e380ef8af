#pragma once

// How `zemril-gps trace` writes the story in words: a header, one line per event
// (EventText.h), and a summary.

#include <string>

#include "TraceEvent.h"

namespace zemril_trace {

// What comes before the events: a note when outcomes were matched by order, and the
// column names.
std::string TraceHeader(const TraceResult& r);

// The table per message id, the anomalies and the count of lines not understood.
std::string TraceSummaryText(const TraceResult& r);

}  // namespace zemril_trace
