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

enum class LogFormat : unsigned char { kThreadtime, kTime, kBrief, kHost };

// The library's two tags: the GPS service interface writes to the main buffer, the radio
// client binding to the radio buffer.
enum class LogTag : unsigned char { kGps, kClient };

inline constexpr std::string_view kGpsTag = ZEMRIL_GPS_LOG_TAG;
inline constexpr std::string_view kClientTag = ZEMRIL_RILC_LOG_TAG;

struct LogTime {
    bool known = false;
    int year = 0;  // 0 when the line gives none
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millis = -1;  // -1 when the format gives whole seconds only

    // Milliseconds on one scale for comparing times of one log; a time without
    // milliseconds counts as the start of its second.
    int64_t Key() const;
};

struct LogLine {
    LogFormat format = LogFormat::kBrief;
    LogTag tag = LogTag::kGps;
    char priority = 0;
    LogTime time;
    long pid = 0;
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
