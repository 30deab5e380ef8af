#pragma once

// trace's events for scripts: one JSON object per event and one for the summary (the
// fields are described in docs/trace.md).

#include <string>

#include "Summary.h"
#include "TraceEvent.h"

namespace zemril_trace {

// The event as one JSON object, without a newline.
std::string TraceEventJson(const TraceEvent& e);

// The summary as one JSON object, without a newline.
std::string TraceSummaryJson(const Summary& s, const InputCounts& input);

}  // namespace zemril_trace
