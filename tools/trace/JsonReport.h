#pragma once

// trace's events for scripts: one JSON object per event and one for the summary (the
// fields are described in docs/trace.md).

#include <string>
#include <string_view>

#include "Summary.h"
#include "TraceEvent.h"

namespace zemril_trace {

// `text` as a JSON string, quoted: '"', '\\' and control characters escaped, other bytes as
// they are (text from the log may hold any).
std::string JsonString(std::string_view text);

// The event as one JSON object, without a newline.
std::string TraceEventJson(const TraceEvent& e);

// The summary as one JSON object, without a newline.
std::string TraceSummaryJson(const Summary& s, const InputCounts& input);

}  // namespace zemril_trace
