#pragma once

// The log's clock as one running count of microseconds, for the files that lay trace's
// events out in time (a trace-event file, a scenario). Events are placed in the story's
// order, each at its first line's time.
//
// The count starts where the log's first time says: at midnight of that line's date for
// the device's wall clock (within its year, when the log gives none), at 1970 for
// `-v epoch` seconds, at the boot for `-v monotonic` ones. Where the clock goes back by a
// step (TraceReader::StepSeconds) or more from the latest time placed (a clock set, the
// year's end in a log without a year), the count goes on from that latest time: no time
// passes across the step, and every later time is the log's plus how far it went back,
// so that the count never goes back by a step. An event without a time of its own (or
// of another kind than the first) stands at the latest time placed; in a log without any
// times, events are placed 1 us apart in the story's order.

#include <stdint.h>

#include "lines/LogTime.h"
#include "story/TraceEvent.h"

namespace zemril_trace {

class TraceClock {
  public:
    enum Origin : unsigned char {
        kNoTimes,   // no event placed had a time
        kMidnight,  // the wall clock: midnight of the first time's date
        kEpoch,     // seconds since 1970
        kBoot,      // seconds since the device booted
    };

    // The next event's place, in microseconds from the origin.
    int64_t Place(const TraceEvent& e);

    // Of the last event placed: whether it had a time of its own, and whether the clock
    // went back before it (the count then went on from the latest time).
    bool timed() const { return mTimed; }
    bool stepped() const { return mStepped; }
    Origin origin() const { return mOrigin; }
    // The first time placed, which chose the origin.
    const LogTime& first() const { return mFirst; }

  private:
    Origin mOrigin = kNoTimes;
    LogTime mFirst;
    int64_t mOriginSeconds = 0;
    int64_t mOffset = 0;
    int64_t mLatest = 0;
    LogTime mLatestTime;   // the time placed at mLatest
    int64_t mUntimed = 0;  // events placed in a log without times
    bool mAny = false;     // an event with a time was placed
    bool mTimed = false;
    bool mStepped = false;
};

// How the count's origin was chosen, in words, for a file's notes: "midnight of 12-30,
// the date of the log's first time (the log gives no year)".
const char* OriginWords(const TraceClock& clock);

}  // namespace zemril_trace
