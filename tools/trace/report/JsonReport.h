#pragma once

// trace's events for scripts: one JSON object per event and one for the summary (the
// fields are described in docs/trace.md).

#include <stddef.h>

#include <string>
#include <string_view>

#include "story/Summary.h"
#include "story/TraceEvent.h"

namespace zemril_trace {

// The event as one JSON object, without a newline.
std::string TraceEventJson(const TraceEvent& e);

// How many bytes of valid UTF-8 the character at `s` holds, within `n` bytes (at least
// 1): 0 when it is not one (a stray byte, a sequence cut short, a longer form than needed,
// a surrogate, past U+10FFFF).
size_t Utf8Length(const unsigned char* s, size_t n);

// `text` as a JSON string, quoted and escaped: valid JSON whatever its bytes, each byte
// that is not part of valid UTF-8 written as U+FFFD.
std::string JsonString(std::string_view text);

// The name the JSON gives an event's kind: "request", "clock-step".
const char* TraceEventKey(TraceEvent::Kind kind);

// The summary as one JSON object, without a newline.
std::string TraceSummaryJson(const Summary& s, const InputCounts& input);

}  // namespace zemril_trace
