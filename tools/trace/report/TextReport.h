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

// An id's row of counts in the table, requests then indications then responses.
std::string CountLine(const IdCounts& c);

// A group of anomalies in the list: its one event's line, or what they share with how
// often and where.
std::string AnomalyGroupLine(const AnomalyGroup& g);

}  // namespace zemril_trace
