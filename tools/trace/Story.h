#pragma once

// The story told from the library's lines: each record, in time order, begins an event
// or settles one its thread (or, without thread ids, its process) began.

#include <map>
#include <utility>
#include <vector>

#include "LibraryTexts.h"
#include "TraceEvent.h"

namespace zemril_trace {

class Story {
  public:
    void Take(const Record& r);
    std::vector<TraceEvent> Finish();

  private:
    // What a thread (or, without thread ids, a process) has begun and not finished.
    struct Thread {
        long request = -1;         // a request whose outcome is not logged yet
        long open = -1;            // a GpsOpen past its first "OK."
        long failed_open = -1;     // a failed GpsOpen, whose own GpsClose comes next
        long indication = -1;      // an arrival whose fate is not logged yet
        long awaiting_state = -1;  // a decoded 4101 whose state line may follow
    };
    struct Process {
        long load = -1;  // an Init without a failure logged yet
    };

    long Add(const Record& r, TraceEvent::Kind kind);
    TraceEvent& At(long index) { return mEvents[static_cast<size_t>(index)]; }
    void Caller(Thread& t, bool keeps_open);
    void Settle(long* request, TraceEvent::Outcome outcome, int status);
    long Indication(Thread& t, const Record& r, bool id_known);
    void Gps(Thread& t, const Record& r);
    void Client(Process& p, const Record& r);

    std::map<std::pair<long, long>, Thread> mThreads;
    std::map<long, Process> mProcesses;
    std::vector<TraceEvent> mEvents;
};

}  // namespace zemril_trace
