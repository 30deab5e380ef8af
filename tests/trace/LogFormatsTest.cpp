// trace's line layer on every form logcat and the host liblog write: each of logcat's
// formats with its modifiers in mixes, long entries across lines, the platform's crash and
// chatty lines, the library's tags quoted by other tags and damaged ones; and how each kind
// of time is shown.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "lines/LineReader.h"
#include "story/EventText.h"

using namespace zemril_trace;

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later. The "?" after it is reached just for a value outside the listed kinds.
const char* KindName(LineKind kind) {
    switch (kind) {
        case LineKind::kOurs:
            return "ours";
        case LineKind::kOther:
            return "other";
        case LineKind::kMalformed:
            return "malformed";
        case LineKind::kPending:
            return "pending";
        case LineKind::kUntagged:
            return "untagged";
    }
    return "?";
}

// Prints the kind of time as a word, not just the digits, so that seconds read as epoch where
// monotonic was meant fail the comparison. A line without a time gives "-" and returns before the
// fraction and the zone are looked at.
std::string TimeText(const LogTime& t) {
    std::ostringstream out;
    char buffer[64];
    switch (t.kind) {
        case LogTime::kNone:
            return "-";
        case LogTime::kEpoch:
        case LogTime::kMonotonic:
            out << (t.kind == LogTime::kEpoch ? "epoch " : "monotonic ") << t.seconds;
            break;
        case LogTime::kCalendar:
            // The year is printed just when the line gave one: "12-30 ..." and "2026-12-30 ..."
            // must come out differently, or a lost year would go unnoticed.
            if (t.year > 0) out << t.year << "-";
            snprintf(buffer, sizeof(buffer), "%02d-%02d %02d:%02d:%02d", t.month, t.day, t.hour,
                     t.minute, t.second);
            out << buffer;
            break;
    }
    // The nanoseconds are padded to nine digits and then cut to the point and as many digits as
    // the line had. With nanos 123000000 and digits 3, ".123000000" becomes ".123"; with nanos 1
    // and digits 9, ".000000001" stays whole. A time without a fraction, as in the host format,
    // has digits 0 and gets no point.
    if (t.digits > 0) {
        snprintf(buffer, sizeof(buffer), ".%09u", t.nanos);
        out << std::string(buffer, 1 + t.digits);
    }
    // The zone is printed whenever the line had one, whatever its value, so "+0000" shows as "zone
    // 0" and differs from a line with no zone. The value is in signed minutes: "-0800" is -480 and
    // "+0530" is 330.
    if (t.zoned) out << " zone " << t.zone_minutes;
    return out.str();
}

// What the line layer read, in one line: kind, format, priority, tag, pid/tid, uid, time
// and message.
std::string Read(LineKind kind, const LogLine& l) {
    std::ostringstream out;
    out << KindName(kind);
    // The fields of a malformed line are not compared, so the expected text for one is the single
    // word "malformed".
    if (kind == LineKind::kMalformed) return out.str();
    // A priority of 0 stands for a line without one, as in the raw format, and is shown as "-"
    // like a missing tag, which keeps the number of columns the same.
    out << " " << LogFormatName(l.format) << " " << (l.priority != 0 ? l.priority : '-') << " "
        << (l.tag_text.empty() ? "-" : std::string(l.tag_text));
    // The tag's class is shown beside its text because the two are read separately:
    // "LibZEMRil-GpsX" keeps its text but must get no "(gps)" after it.
    if (l.tag != LogTag::kOther) out << (l.tag == LogTag::kGps ? " (gps)" : " (client)");
    // A pid or tid the format does not carry shows as -1: brief has a pid alone and gives
    // "1303/-1", and tag has neither and gives "-1/-1".
    out << " " << l.pid << "/" << l.tid;
    if (!l.uid.empty()) out << " uid " << l.uid;
    out << " " << TimeText(l.time) << " [" << l.message << "]";
    return out.str();
}

// The message holds parentheses and runs of dots of its own, so in the process format, where the
// tag stands in parentheses at the end of the line, the tag's brackets are not the first ones met.
constexpr const char* kOpened = "GpsOpen() gZEMRILC_Open() ... OK.";

// The expected list needs one entry for each line that SplitLines cuts from the log, in order,
// blank lines included. The log must hold at least one line, since the test also reads the first
// one by itself.
struct FormatCase {
    std::string log;                    // one line, or several
    std::vector<std::string> expected;  // what each line reads as
};

// Each case runs through a LineReader, which remembers earlier lines, and its first line also
// through ReadLogLine, which is given nothing but that line. A first line's reading therefore
// cannot depend on the reader's memory, while later lines of a long entry may.
TEST(LogFormats, EveryFormatAndModifierReadsItsFields) {
    const std::string m = kOpened;
    const std::string tt = "12-30 06:28:47.123";
    // This is what a threadtime line of the Gps tag with pid 1303 and tid 1306 reads as, up to its
    // uid or time. A uid is printed between the ids and the time, so cases with one add "uid 1000
    // " or "uid radio " before the date. Cases with another tag, priority or ids spell out the
    // whole text.
    const std::string ours_tt = "ours threadtime I LibZEMRil-Gps (gps) 1303/1306 ";
    // In the long format a header reads as pending with an empty message, and each message line
    // after it repeats the header's fields, so the two lines of the libc entry give two results.
    // The blank line that ends an entry reads as "other long" with no fields. If the message
    // itself is empty, two blank lines follow the header: the first is the message, "ours" with
    // "[]", and the second is the end. A new header directly after a message starts the next
    // entry, here with tid 1307 in place of 1306.
    const std::vector<FormatCase> cases = {
        // threadtime, and its modifiers
        {tt + "  1303  1306 I LibZEMRil-Gps: " + m, {ours_tt + "12-30 06:28:47.123 [" + m + "]"}},
        {"2026-12-30 06:28:47.123456  1303  1306 E libzemril-client: " + m,
         {"ours threadtime E libzemril-client (client) 1303/1306 2026-12-30 06:28:47.123456 [" + m +
          "]"}},
        {"12-30 06:28:47.123456789 -0800  1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "12-30 06:28:47.123456789 zone -480 [" + m + "]"}},
        {tt + " +0530 123456 123457 I LibZEMRil-Gps: " + m,
         {"ours threadtime I LibZEMRil-Gps (gps) 123456/123457 12-30 06:28:47.123 zone 330 [" + m +
          "]"}},
        {tt + "  1000  1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "uid 1000 12-30 06:28:47.123 [" + m + "]"}},
        {tt + " radio  1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "uid radio 12-30 06:28:47.123 [" + m + "]"}},
        {tt + " radio: 1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "uid radio 12-30 06:28:47.123 [" + m + "]"}},
        {"         1735540127.123  1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "epoch 1735540127.123 [" + m + "]"}},
        {"1735540127.123456  1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "epoch 1735540127.123456 [" + m + "]"}},
        {"   123.456  1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "monotonic 123.456 [" + m + "]"}},
        {"1234567.000000001  1303  1306 I LibZEMRil-Gps: " + m,
         {ours_tt + "monotonic 1234567.000000001 [" + m + "]"}},
        {"\x1b[38;5;40m" + tt + "  1303  1306 I LibZEMRil-Gps: " + m + "\x1b[0m",
         {ours_tt + "12-30 06:28:47.123 [" + m + "]"}},
        {"\x1b[32m2026-12-30 06:28:47.123 +0000 radio  1303  1306 I LibZEMRil-Gps: " + m +
             " \x1b[0m\r",
         {ours_tt + "uid radio 2026-12-30 06:28:47.123 zone 0 [" + m + "]"}},
        // time, brief, tag and process
        {tt + " I/LibZEMRil-Gps( 1303): " + m,
         {"ours time I LibZEMRil-Gps (gps) 1303/-1 12-30 06:28:47.123 [" + m + "]"}},
        {"   123.456 E/libzemril-client( 1000  1303): " + m,
         {"ours time E libzemril-client (client) 1303/-1 uid 1000 monotonic 123.456 [" + m + "]"}},
        {"I/LibZEMRil-Gps( 1303): " + m,
         {"ours brief I LibZEMRil-Gps (gps) 1303/-1 - [" + m + "]"}},
        {"\x1b[32mI/LibZEMRil-Gps(radio: 1303): " + m + "\x1b[0m",
         {"ours brief I LibZEMRil-Gps (gps) 1303/-1 uid radio - [" + m + "]"}},
        {"D/RILJ    ( 1001): [UNSL]< UNSOL_RESPONSE_NETWORK_STATE_CHANGED",
         {"other brief D RILJ 1001/-1 - [[UNSL]< UNSOL_RESPONSE_NETWORK_STATE_CHANGED]"}},
        {"I/LibZEMRil-Gps: " + m, {"ours tag I LibZEMRil-Gps (gps) -1/-1 - [" + m + "]"}},
        {"W/DEBUG   : pid: 1303, tid: 1306", {"other tag W DEBUG -1/-1 - [pid: 1303, tid: 1306]"}},
        {"I( 1303) " + m + "  (LibZEMRil-Gps)",
         {"ours process I LibZEMRil-Gps (gps) 1303/-1 - [" + m + "]"}},
        {"\x1b[38;5;196mE( 1000  1303) " + m + "\x1b[0m  (libzemril-client)",
         {"ours process E libzemril-client (client) 1303/-1 uid 1000 - [" + m + "]"}},
        // formats without a tag
        {"I( 1303: 1306) " + m, {"untagged thread I - 1303/1306 - [" + m + "]"}},
        {"I( 1000  1303: 1306) " + m, {"untagged thread I - 1303/1306 uid 1000 - [" + m + "]"}},
        {m, {"untagged raw - - -1/-1 - [" + m + "]"}},
        {"\x1b[32m" + m + "\x1b[0m", {"untagged raw - - -1/-1 - [" + m + "]"}},
        // long: a header, the message's lines, a blank line
        {"[ 12-30 06:28:47.123  1303: 1306 I/LibZEMRil-Gps ]\n" + m + "\n\n",
         {"pending long I LibZEMRil-Gps (gps) 1303/1306 12-30 06:28:47.123 []",
          "ours long I LibZEMRil-Gps (gps) 1303/1306 12-30 06:28:47.123 [" + m + "]",
          "other long - - -1/-1 - []"}},
        {"\x1b[38;5;40m[ 2026-12-30 06:28:47.123456 +0100  1000  1303: 1306 I/LibZEMRil-Gps ]\n" +
             m + "\x1b[0m\n\n",
         {"pending long I LibZEMRil-Gps (gps) 1303/1306 uid 1000 2026-12-30 06:28:47.123456 zone "
          "60 []",
          "ours long I LibZEMRil-Gps (gps) 1303/1306 uid 1000 2026-12-30 06:28:47.123456 zone 60 "
          "[" +
              m + "]",
          "other long - - -1/-1 - []"}},
        {"[          1735540127.123  1303: 1306 F/libc     ]\nFatal signal 6 (SIGABRT)\nsecond "
         "line\n\n",
         {"pending long F libc 1303/1306 epoch 1735540127.123 []",
          "other long F libc 1303/1306 epoch 1735540127.123 [Fatal signal 6 (SIGABRT)]",
          "other long F libc 1303/1306 epoch 1735540127.123 [second line]",
          "other long - - -1/-1 - []"}},
        // an empty message, and a header whose blank line was lost
        {"[    12.000  1303: 1306 E/libzemril-client ]\n\n\n[    12.001  1303: 1306 "
         "I/LibZEMRil-Gps ]\n" +
             m + "\n[    12.002  1303: 1307 I/LibZEMRil-Gps ]\n" + m + "\n",
         {"pending long E libzemril-client (client) 1303/1306 monotonic 12.000 []",
          "ours long E libzemril-client (client) 1303/1306 monotonic 12.000 []",
          "other long - - -1/-1 - []",
          "pending long I LibZEMRil-Gps (gps) 1303/1306 monotonic 12.001 []",
          "ours long I LibZEMRil-Gps (gps) 1303/1306 monotonic 12.001 [" + m + "]",
          "pending long I LibZEMRil-Gps (gps) 1303/1307 monotonic 12.002 []",
          "ours long I LibZEMRil-Gps (gps) 1303/1307 monotonic 12.002 [" + m + "]"}},
        // the host liblog's standard error
        {"LibZEMRil-Gps I 12-30 06:28:47  1303  1306 " + m,
         {"ours host I LibZEMRil-Gps (gps) 1303/1306 12-30 06:28:47 [" + m + "]"}},
        {"ActivityManager I 12-30 06:28:47   640   640 Start proc 1303",
         {"other host I ActivityManager 640/640 12-30 06:28:47 [Start proc 1303]"}},
        // the platform's lines that tell of a crash and of lines dropped, with their fields
        {tt + "  1303  1306 F libc    : Fatal signal 6 (SIGABRT), code -1 (SI_QUEUE) in tid 1306 "
              "(GpsSender), pid 1303 (gnss-daemon)",
         {"other threadtime F libc 1303/1306 12-30 06:28:47.123 [Fatal signal 6 (SIGABRT), code "
          "-1 (SI_QUEUE) in tid 1306 (GpsSender), pid 1303 (gnss-daemon)]"}},
        {tt + "  1330  1330 F DEBUG   : pid: 1303, tid: 1306, name: GpsSender  >>> "
              "/vendor/bin/gnss-daemon <<<",
         {"other threadtime F DEBUG 1330/1330 12-30 06:28:47.123 [pid: 1303, tid: 1306, name: "
          "GpsSender  >>> /vendor/bin/gnss-daemon <<<]"}},
        {tt + "  1330  1330 F DEBUG   :       #00 pc 000000000004e7c8  "
              "/vendor/lib64/libzemril-client.so (RILC_Send+40)",
         {"other threadtime F DEBUG 1330/1330 12-30 06:28:47.123 [      #00 pc 000000000004e7c8  "
          "/vendor/lib64/libzemril-client.so (RILC_Send+40)]"}},
        {tt + "  1332  1332 I crash_dump64: performing dump of process 1303 (target tid = 1306)",
         {"other threadtime I crash_dump64 1332/1332 12-30 06:28:47.123 [performing dump of "
          "process 1303 (target tid = 1306)]"}},
        {tt + "  1000   580   580 I chatty  : uid=1000(system) GpsSender expire 12 lines",
         {"other threadtime I chatty 580/580 uid 1000 12-30 06:28:47.123 [uid=1000(system) "
          "GpsSender expire 12 lines]"}},
        // the library's tags quoted by others, a tag that only begins like one, damage
        // (and of the other tags, the format alone: they are passed over at a glance)
        {tt + "   812   812 E linker  : library \"libzemril-client.so\" not found",
         {"other threadtime - - -1/-1 - []"}},
        {"I/LibZEMRil-GpsX( 1303): " + m, {"other brief I LibZEMRil-GpsX 1303/-1 - [" + m + "]"}},
        {tt + "  1303  13x3 I LibZEMRil-Gps: " + m, {"malformed"}},
        {"[ 12-30 06:28:47.123  1303:13x6 I/LibZEMRil-Gps ]", {"malformed"}},
        {"I( 1303) " + m + "  (libzemril-client)x",
         {"untagged raw - - -1/-1 - [I( 1303) " + m + "  (libzemril-client)x]"}},
        // text around a log: raw only until a line with a tag has been read
        {"--------- beginning of main\n" + m + "\n" + tt +
             "   640   640 I ActivityManager: Start\n" + m +
             "\n------ SYSTEM LOG (logcat -v threadtime -d *:v) ------\n",
         {"other raw - - -1/-1 - []", "untagged raw - - -1/-1 - [" + m + "]",
          "other threadtime - - -1/-1 - []", "other raw - - -1/-1 - []",
          "other raw - - -1/-1 - []"}},
    };
    for (const FormatCase& c : cases) {
        // All the cases share the same assertions, so the log text in the trace is what tells
        // which case failed.
        SCOPED_TRACE(c.log);
        const std::vector<std::string> lines = zemril_test::SplitLines(c.log);
        // A new reader for each case keeps memory from leaking between them. Plain text reads as
        // "untagged raw" until a tagged line has been read and as "other raw" afterwards, so a
        // shared reader would make the raw cases fail once any earlier case had a tag.
        LineReader reader;
        std::vector<std::string> read;
        for (const std::string& line : lines) {
            // The line object is new each time, so the pid, time and tag expected on a long
            // entry's message line must come from what the reader kept of the header, not from
            // fields left over here.
            LogLine l;
            const LineKind kind = reader.Read(line, &l);
            read.push_back(Read(kind, l));
        }
        // Whole lists are compared, so a result too many or too few fails as well as a wrong one.
        EXPECT_EQ(read, c.expected);
        // The count covers the lines that gave nothing, such as blank, malformed and pending ones.
        EXPECT_EQ(reader.census().lines, lines.size());
        // The first line, read alone, reads the same.
        LogLine l;
        // The second argument is bound by reference, so Read sees the filled line whichever
        // argument is evaluated first.
        EXPECT_EQ(Read(ReadLogLine(lines[0], &l), l), c.expected[0]);
    }
}

// Calendar times as today, the year when the line gives it; seconds of -v epoch and -v
// monotonic as given.
TEST(LogFormats, TimesAreShownAsTheLineGivesThem) {
    // Each time is put in front of the same threadtime remainder, so the time is the one thing
    // that differs between the cases.
    const std::string rest = "  1303  1306 I LibZEMRil-Gps: x";
    // A calendar time is shown to the millisecond and without its zone: ".123456" becomes ".123",
    // and "+0100" is dropped without shifting the hour. Epoch and monotonic seconds keep each
    // digit given, up to all nine, and lose just the padding in front of them.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12-30 06:28:47.123", "12-30 06:28:47.123"},
        {"2026-12-30 06:28:47.123456", "2026-12-30 06:28:47.123"},
        {"12-30 06:28:47.123 +0100", "12-30 06:28:47.123"},
        {"         1735540127.123", "1735540127.123"},
        {"1735540127.123456789", "1735540127.123456789"},
        {"   123.456", "123.456"},
        {"     0.000001", "0.000001"},
    };
    for (const auto& [time, shown] : cases) {
        SCOPED_TRACE(time);
        LogLine l;
        // The time is worth comparing only if the line was read as the library's, so a failure
        // here ends the test.
        ASSERT_EQ(ReadLogLine(time + rest, &l), LineKind::kOurs);
        EXPECT_EQ(TraceTime(l.time), shown);
    }
    LogLine host;
    // The host format gives whole seconds, so no ".000" may be made up for it.
    ASSERT_EQ(ReadLogLine("LibZEMRil-Gps I 12-30 06:28:47  1303  1306 x", &host), LineKind::kOurs);
    EXPECT_EQ(TraceTime(host.time), "12-30 06:28:47");
    LogLine brief;
    // The brief format carries no time, and "-" holds its place.
    ASSERT_EQ(ReadLogLine("I/LibZEMRil-Gps( 1303): x", &brief), LineKind::kOurs);
    EXPECT_EQ(TraceTime(brief.time), "-");
}

// What the census counts, over a mix: each line in one bucket.
TEST(LogFormats, TheCensusCountsEachLineOnce) {
    // This makes eight lines: a buffer marker, a library line, another tag's line, a damaged
    // library line, a long entry of header, message and blank line, and plain text at the end.
    const std::string log = std::string("--------- beginning of main\n") +
                            "12-30 06:28:47.123  1303  1306 I LibZEMRil-Gps: " + kOpened + "\n" +
                            "12-30 06:28:47.124   640   640 I ActivityManager: Start\n" +
                            "12-30 06:28:47.125  1303  13x3 I LibZEMRil-Gps: damaged\n" +
                            "[    12.000  1303: 1306 I/LibZEMRil-Gps ]\n" + kOpened + "\n\n" +
                            "some text\n";
    LineReader reader;
    for (const std::string& line : zemril_test::SplitLines(log)) {
        LogLine l;
        reader.Read(line, &l);
    }
    const LineCensus& c = reader.census();
    EXPECT_EQ(c.lines, 8u);
    // The two are the intact library line and the ActivityManager line. The damaged one has the
    // shape of threadtime but counts as malformed instead.
    EXPECT_EQ(c.formats[static_cast<size_t>(LogFormat::kThreadtime)], 2u);
    // The header, the message and the blank line of the long entry each count for the format.
    EXPECT_EQ(c.formats[static_cast<size_t>(LogFormat::kLong)], 3u);
    // Tagged is the sum over the formats with tags, here 2 threadtime and 3 long. With 1
    // malformed, 0 untagged and 2 text lines it makes up the 8 lines read, so no line is missed or
    // counted twice.
    EXPECT_EQ(c.Tagged(), 5u);
    // The threadtime line and the long entry's message count as the library's; the pending header
    // does not, or one entry would count twice.
    EXPECT_EQ(c.ours, 2u);
    EXPECT_EQ(c.malformed, 1u);
    // "some text" comes after tagged lines, so it is text around a log and not a raw line without
    // a tag.
    EXPECT_EQ(c.untagged, 0u);
    // These are the buffer marker at the start and the plain text at the end.
    EXPECT_EQ(c.text, 2u);
}

}  // namespace
