#include "TraceClock.h"

#include <math.h>

#include "story/TraceReader.h"

namespace zemril_trace {
namespace {

constexpr int64_t kMicros = 1000000;
// Times further than this from the origin (some 3,000 years) are no clock's: they are
// taken as untimed, so that no count can overflow.
constexpr int64_t kMaxSeconds = 100000000000;
constexpr int64_t kMaxOffset = kMaxSeconds * kMicros * 10;

}  // namespace

int64_t TraceClock::Place(const TraceEvent& e) {
    mTimed = false;
    mStepped = false;
    const LogTime& t = e.time;
    if (t.known() && mOrigin == kNoTimes) {
        mFirst = t;
        if (t.kind == LogTime::kCalendar) {
            LogTime midnight = t;
            midnight.hour = midnight.minute = midnight.second = 0;
            mOriginSeconds = midnight.WholeSeconds();
            mOrigin = kMidnight;
        } else {
            mOrigin = t.kind == LogTime::kEpoch ? kEpoch : kBoot;
        }
    }
    const int64_t seconds = t.WholeSeconds() - mOriginSeconds;
    if (!t.known() || t.kind != mFirst.kind || seconds > kMaxSeconds || seconds < -kMaxSeconds) {
        if (mOrigin == kNoTimes) return mUntimed++;
        return mLatest;
    }
    mTimed = true;
    int64_t at = seconds * kMicros + t.nanos / 1000 + mOffset;
    // A step as the reader tells one, so that no more and no fewer are undone here.
    if (mAny && at <= mLatest - llround(TraceReader::StepSeconds(t, mLatestTime) * kMicros)) {
        mOffset += mLatest - at;
        if (mOffset > kMaxOffset) mOffset = kMaxOffset;
        at = mLatest;
        mStepped = true;
    }
    if (!mAny || at > mLatest) {
        mLatest = at;
        mLatestTime = t;
    }
    mAny = true;
    return at;
}

const char* OriginWords(const TraceClock& clock) {
    switch (clock.origin()) {
        case TraceClock::kMidnight:
            return clock.first().year > 0
                       ? "midnight of the date of the log's first time"
                       : "midnight of the date of the log's first time (the log gives no year)";
        case TraceClock::kEpoch:
            return "1970-01-01 00:00:00 UTC (the log's times are seconds since then)";
        case TraceClock::kBoot:
            return "the device's boot (the log's times are seconds since then)";
        case TraceClock::kNoTimes:
            break;
    }
    return "none: the log gives no times, and events are 1 us apart in the story's order";
}

}  // namespace zemril_trace
