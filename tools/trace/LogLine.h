#pragma once

// One line of Android log text, as logcat or the host liblog wrote it, taken apart into
// its time, process, thread, tag and message. The format is recognised per line, so a
// file may mix them:
//
//   threadtime  12-30 06:28:47.123  1303  1306 I LibZEMRil-Gps: msg   (adb logcat, bug
//               reports; a year before the date, more digits of the second and a uid
//               before the pid are accepted)
//   time        12-30 06:28:47.123 I/LibZEMRil-Gps( 1303): msg
//   brief       I/LibZEMRil-Gps( 1303): msg
//   host        LibZEMRil-Gps I 12-30 06:28:47  1303  1306 msg       (the host liblog's
//               standard error)
//
// Pure functions of their arguments: no I/O, no allocation.

#include <stdint.h>
#include <zemril-gps/GpsLogTexts.h>
#include <zemril-gps/RilClientLogTexts.h>

#include <string_view>

namespace zemril_trace {

enum class LogFormat : unsigned char {
    kThreadtime,
    kTime,
    kBrief,
    kProcess,
    kTag,
    kThread,
    kRaw,
    kLong,
    kHost,  // the host liblog's standard error
};

// The library's two tags, the GPS service interface's in the main buffer and the radio
// client binding's in the radio buffer, and everyone else's.
enum class LogTag : unsigned char { kGps, kClient, kOther };

inline constexpr std::string_view kGpsTag = ZEMRIL_GPS_LOG_TAG;
inline constexpr std::string_view kClientTag = ZEMRIL_RILC_LOG_TAG;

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

struct LogLine {
    LogFormat format = LogFormat::kBrief;
    LogTag tag = LogTag::kOther;
    std::string_view tag_text;  // the tag as written; empty when the format gives none
    char priority = 0;          // 0 when the format gives none
    LogTime time;
    long pid = -1;             // -1 when the format carries no pid
    long tid = -1;             // -1 when the format carries no thread id
    std::string_view message;  // trailing blanks and carriage returns removed
};

enum class LineKind : unsigned char {
    kOurs,       // a line of one of the library's tags, taken apart into *out
    kOther,      // another tag's line, or no log line at all
    kMalformed,  // shows one of the library's tags where a tag stands, but does not parse
};

// Reads one line, without its newline.
LineKind ReadLogLine(std::string_view line, LogLine* out);

}  // namespace zemril_trace
