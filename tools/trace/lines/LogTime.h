#pragma once

// A log line's time as the line gives it: the device's wall clock (logcat's default), or
// seconds since 1970 (-v epoch) or since boot (-v monotonic). Times of one kind in one log
// compare; times of different kinds do not.

#include <stdint.h>

namespace zemril_trace {

struct LogTime {
    enum Kind : unsigned char {
        kNone,      // the format gives no time
        kCalendar,  // [YYYY-]MM-DD hh:mm:ss: the device's wall clock
        kEpoch,     // -v epoch: seconds since 1970, as given
        kMonotonic  // -v monotonic: seconds since the device booted, as given
    };
    Kind kind = kNone;
    int year = 0;  // kCalendar: 0 when the line gives none
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int64_t seconds = 0;  // kEpoch, kMonotonic: the whole seconds
    uint32_t nanos = 0;   // the fraction of the second
    // How many digits of the fraction the line gave: 0 for whole seconds, else 3 to 9.
    unsigned char digits = 0;
    bool zoned = false;    // -v zone: the line gave its offset from UTC
    int zone_minutes = 0;  // that offset, east of UTC

    bool known() const { return kind != kNone; }
    // The time as one count of seconds, comparable between times of the same kind in one
    // log: a calendar time counts from a year 0 (a line without a year counts as in year
    // 0), its months and days as the calendar has them, its zone not applied.
    int64_t WholeSeconds() const;
    // Whether this time is before `o`, of the same kind.
    bool Before(const LogTime& o) const;
    // This time less `earlier`, of the same kind, in seconds.
    double SecondsSince(const LogTime& earlier) const;
};

}  // namespace zemril_trace
