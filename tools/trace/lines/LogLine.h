#pragma once

// One line of Android log text, as logcat or the host liblog wrote it, taken apart into
// its time, process, thread, tag and message. The format is recognised per line, so a
// file may mix them (logcat's formats as its logprint writes them):
//
//   threadtime  12-30 06:28:47.123  1303  1306 I LibZEMRil-Gps: msg   (adb logcat, bug
//               reports)
//   time        12-30 06:28:47.123 I/LibZEMRil-Gps( 1303): msg
//   brief       I/LibZEMRil-Gps( 1303): msg
//   process     I( 1303) msg  (LibZEMRil-Gps)
//   tag         I/LibZEMRil-Gps: msg
//   thread      I( 1303: 1306) msg                                    (no tag)
//   raw         msg                                                   (no tag)
//   long        [ 12-30 06:28:47.123  1303: 1306 I/LibZEMRil-Gps ]    (a header, the
//               msg                                                    message's lines,
//                                                                      a blank line)
//   host        LibZEMRil-Gps I 12-30 06:28:47  1303  1306 msg       (the host liblog's
//               standard error)
//
// with logcat's modifiers in any mix: color (ANSI escapes around the line), usec and nsec
// (6 or 9 digits of the second), year (2026-12-30), zone (" +0100" after the time), epoch
// and monotonic (seconds since 1970 or since boot in place of the date), uid (a uid, as a
// number or a short name, before the pid). printable and descriptive change no byte of
// the library's lines: its texts are printable and it writes no binary events.
//
// Only the line's own fields are read: a calendar time without a year stays without one.

#include <stddef.h>
#include <zemril-gps/GpsLogTexts.h>
#include <zemril-gps/RilClientLogTexts.h>

#include <string>
#include <string_view>

#include "LogTime.h"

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
inline constexpr size_t kLogFormatCount = static_cast<size_t>(LogFormat::kHost) + 1;

// The format's name, as logcat's -v takes it ("host" for the host liblog's).
const char* LogFormatName(LogFormat format);

// The library's two tags, the GPS service interface's in the main buffer and the radio
// client binding's in the radio buffer, and everyone else's.
enum class LogTag : unsigned char { kGps, kClient, kOther };

inline constexpr std::string_view kGpsTag = ZEMRIL_GPS_LOG_TAG;
inline constexpr std::string_view kClientTag = ZEMRIL_RILC_LOG_TAG;

// The other tags whose lines the line layer takes apart in full: the platform's lines that
// tell of a crash (libc's "Fatal signal", debuggerd's dump and its backtrace) and of lines
// logd dropped (chatty). Each is at least four characters long. Of the rest, a line may
// come with no more than its format: a bug report's every line is read, and most are
// nobody's concern here.
inline constexpr std::string_view kTagsReadInFull[] = {
    "libc", "DEBUG", "crash_dump32", "crash_dump64", "debuggerd", "tombstoned", "chatty",
};

struct LogLine {
    LogFormat format = LogFormat::kRaw;
    LogTag tag = LogTag::kOther;
    std::string_view tag_text;  // the tag as written; empty when the format gives none
    char priority = 0;          // 0 when the format gives none
    LogTime time;
    long pid = -1;             // -1 when the format carries no pid
    long tid = -1;             // -1 when the format carries no thread id
    std::string_view uid;      // -v uid: as written ("1000", "radio"); empty without it
    std::string_view message;  // trailing blanks, carriage returns and color removed
};

enum class LineKind : unsigned char {
    // A line of one of the library's tags, taken apart into *out.
    kOurs,
    // Not the library's: another tag's line (its format in *out, and its fields for the
    // tags of kTagsReadInFull), or text that is no log line (format kRaw), or the blank
    // line that ends a long entry.
    kOther,
    // Shows one of the library's tags where a tag stands, but does not parse.
    kMalformed,
    // A long entry's header, taken apart into *out: its message comes on the lines that
    // follow, each read with the header's fields.
    kPending,
    // A line of a format without tags: thread (with its pid, tid, priority) or raw. Its
    // message may be one of the library's texts; the line cannot tell whose it is.
    kUntagged,
};

// What the line layer saw, over all the lines it read.
struct LineCensus {
    unsigned long long lines = 0;
    // Lines in each format, indexed by LogFormat; every line of a long entry counts. Raw
    // counts the lines read as raw log lines (kUntagged), not all text in no format.
    unsigned long long formats[kLogFormatCount] = {};
    unsigned long long ours = 0;       // kOurs
    unsigned long long malformed = 0;  // kMalformed
    unsigned long long untagged = 0;   // kUntagged
    unsigned long long text = 0;       // text in no log format: in none of `formats`

    // Lines in one of the formats that carry a tag.
    unsigned long long Tagged() const;
};

}  // namespace zemril_trace
