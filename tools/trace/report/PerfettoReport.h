#pragma once

// trace's events as a trace-event file: the JSON of Chrome's trace-event format, which
// Perfetto's UI and chrome://tracing open (docs/trace.md says what each track holds).
//
// A process of the log is a process of the file, and each of its threads a thread: every
// event is an instant on its thread ("s": "t"), a crash and dropped lines on their
// process ("p"), the log's own events (a clock step, a boot's end, an unfinished dump)
// across the whole file ("g"), each with the event's JSON object (JsonReport.h) as its
// args. A connection, from the GpsOpen that opened it to what ended it, is a complete
// slice ("X") on the GpsOpen's thread; a request answered through ZEMRilClient_OnResponse
// is an async slice ("b" on the request's thread, "e" on the response's) from the one to
// the other. Times are TraceClock's microseconds, so that no slice has a negative
// duration; a pair whose latency the log does not give (a clock step between them) is
// no slice, only its two instants.

#include <string>
#include <vector>

#include "story/TraceEvent.h"

namespace zemril_trace {

class PerfettoTrace {
  public:
    // Takes the final word on one event, in any order.
    void Add(const TraceEvent& e) { mEvents.push_back(e); }
    // The file's text: one JSON object, its events one a line.
    std::string Json() const;

  private:
    std::vector<TraceEvent> mEvents;
};

}  // namespace zemril_trace
