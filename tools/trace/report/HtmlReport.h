#pragma once

// trace's story as one page for a browser: the events on a time axis, a lane per thread
// grouped by process and boot, the connections as bands, the responses linked to their
// requests, the anomalies listed, a legend and the table per id (docs/trace.md). The page
// is whole in itself, its style and script in it, and fetches nothing, so that it opens
// from a disk or as a bug's attachment. The events go in as the JSON report writes them,
// in a script element of type application/json, made safe to sit there.

#include <stddef.h>

#include <string>
#include <string_view>

#include "story/Summary.h"
#include "story/TraceEvent.h"

namespace zemril_trace {

class HtmlReport {
  public:
    // Takes the final word on one event, in the order of the story.
    void Add(const TraceEvent& e);
    // The page of the events added, with the summary of them and what the input was like.
    // `source` names the log, as the command line gave it.
    std::string Page(const Summary& s, const InputCounts& input, std::string_view source) const;

  private:
    std::string mEvents;  // the events' records, each followed by a comma, made safe
    bool mTimed = false;  // an event with a time came: mOrigin is its clock
    double mOrigin = 0;
};

// JSON text made fit to sit inside a script element, as valid UTF-8: '<', '>' and '&' as
// \u003c, \u003e and \u0026, so that nothing in it can end the element or open a comment,
// U+2028 and U+2029 as \u2028 and \u2029, and each byte that is not part of a UTF-8
// sequence as \ufffd. The JSON's value stays the same, but for those bytes, which can only
// stand in its strings.
std::string ScriptSafeJson(std::string_view json);

}  // namespace zemril_trace
