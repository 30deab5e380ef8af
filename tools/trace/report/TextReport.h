#pragma once

// How `zemril-gps trace` writes the story in words: a header, one line per event
// (EventText.h), and a summary.

#include <string>

#include "story/Summary.h"
#include "story/TraceEvent.h"

namespace zemril_trace {

// What comes before the events: a note when outcomes were matched by order, and the
// column names.
// `columns`: with the column names, which come once, before the first event.
std::string TraceHeader(const InputCounts& input, bool columns = true);

// The table per message id, the anomalies and the count of lines not understood.
std::string TraceSummaryText(const Summary& s, const InputCounts& input);

}  // namespace zemril_trace
