// trace A --against B: two logs' summaries side by side, with what changed marked. The
// shared fixture against a copy changed the way a modem update changes a log (a refused
// request now accepted, a slower response, an indication gone, a request newly refused),
// through the built tool in text and JSON; then small logs for each difference alone and
// for what is no difference (counts that merely differ, latency within the margin, the
// same anomaly at other lines).

#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <string>
#include <vector>

#include "JsonValue.h"
#include "StringPrintf.h"
#include "TestFile.h"
#include "ToolProcess.h"
#include "TraceTestFiles.h"
#include "report/Comparison.h"
#include "story/TraceReader.h"

using namespace zemril_test;
using zemril_common::StringPrintf;

namespace {

// `text` without its lines holding any of `drop`, with `from` replaced by `to`.
std::string Edited(const std::string& text, const std::vector<std::string>& drop,
                   const std::string& from = "", const std::string& to = "") {
    std::string out;
    for (std::string line : SplitLines(text)) {
        bool dropped = false;
        // A plain substring match anywhere in the line, so one entry of `drop` can take out
        // several lines. With an empty `drop` every line is kept.
        for (const std::string& d : drop) dropped = dropped || line.find(d) != std::string::npos;
        if (dropped) continue;
        // Only a line that starts with `from` is changed, and only its start. An empty `from`
        // means no replacement; without that check it would match every line.
        if (!from.empty() && line.rfind(from, 0) == 0) line = to + line.substr(from.size());
        // Every kept line ends in a newline, so text appended to the result, as the first test
        // does with its extra request, starts on a line of its own.
        out += line + "\n";
    }
    return out;
}

// The lines of a section of the comparison: those after its heading, to a blank line.
std::vector<std::string> Section(const std::string& out, const std::string& heading) {
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& l : SplitLines(out)) {
        // The heading is matched as a prefix. A caller that writes the count into it, such as
        // "(5)", checks the count too: with another count no heading matches, the result is empty
        // and the comparison with the expected lines fails.
        if (l.rfind(heading, 0) == 0) {
            in = true;
            continue;
        }
        // Blank lines before the heading are passed over; the first one after it ends the section.
        if (in && l.empty()) break;
        if (in) lines.push_back(l);
    }
    return lines;
}

// Runs the built tool on the fixture and an edited copy, checks its text section by section, then
// its JSON, then a log against itself, and last the inputs it must turn down. The line numbers,
// times and counts expected here follow from the fixture and the edits below, so a change to
// either moves them.
TEST(TraceComparison, TheFixtureAgainstAnUpdatedModemsLog) {
    const std::string a_path = DataFile("timeline.txt");
    const std::string fixture = ReadFile(a_path);
    const std::string refused210 =
        "12-30 05:28:52.000  5000  5000 I LibZEMRil-Gps: RequestAGPS: msgId=210 data=0x1 "
        "data_len=1 callback=0x2\n"
        "12-30 05:28:52.000  5000  5000 E LibZEMRil-Gps: RequestAGPS() Fail in gZEMRILC_Send() \n";
    // The edits take out five lines: the one refusal, and the two lines each of a forwarded and a
    // dropped 4007. With the two lines appended, 83 - 5 + 2 = 80 lines, and 67 - 5 + 2 = 64 of the
    // library's. Moving the 47.053 lines to 47.090 makes the response to 209 37 ms later, so its
    // latency goes from 3.0 to 40.0 ms.
    const TestFile b(Edited(fixture,
                            {"Fail in gZEMRILC_Send", "msgId(4007)", "= 4007",
                             "gZEMRilGpsUnsolCallback == NULL"},
                            "12-30 06:28:47.053", "12-30 06:28:47.090") +
                         refused210,
                     "-b");

    const ToolResult r = RunTool({"trace", a_path, "--against", b.path()}, {NoLibraries()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = SplitLines(r.out);
    // Fatal, unlike the checks after it, because the next two lines index into the vector.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "A: " + a_path + " (83 lines, 67 of the library's)");
    EXPECT_EQ(lines[1], "B: " + b.path() + " (80 lines, 64 of the library's)");
    const std::vector<std::string> changes = {
        "  request 209 LppProvideCapabilitiesInd: latency grew (median 3.0 ms in A, 40.0 ms in B; "
        "max 3.0 ms, 40.0 ms)",
        "  request 210 IndLppRequestAssistData: refused in B only (A: no outcome 1; B: refused 1, "
        "no outcome 1)",
        "  request 212 LppGpsErrorInd: accepted in B only; refused in A only (A: refused 1; B: "
        "accepted 1)",
        "  request 212 LppGpsErrorInd: left unanswered in B only (A: 0 responses, 0 unanswered; "
        "B: 0 responses, 1 unanswered)",
        "  indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA: stopped arriving (A: forwarded "
        "1, dropped (no callback) 1; B: none)",
    };
    // The whole section is compared, so an extra change, a missing one or another order fails.
    // Request 212 gives two of the five: without its refusal line it counts as accepted, and as
    // accepted it is now also left unanswered.
    EXPECT_EQ(Section(r.out, "What changed from A to B, id by id (5)"), changes) << r.out;
    const std::vector<std::string> table = Section(r.out, "Per message id, A above B");
    // The match is on the whole line, column spacing included. The star marks an id that has a
    // change; request 216 below has none, and its row starts with a space instead.
    EXPECT_NE(std::find(table.begin(), table.end(),
                        "*        212 A        0       1       0        0         0          0    "
                        "   0       0       0         0          0          -          -  "
                        "LppGpsErrorInd"),
              table.end())
        << r.out;
    EXPECT_NE(std::find(table.begin(), table.end(),
                        "         216 A        0       0       1        0         0          0    "
                        "   0       0       0         0          0          -          -  "
                        "SetGpsLockMode"),
              table.end())
        << r.out;
    EXPECT_EQ(Section(r.out, "Anomalies new in B (2)"),
              (std::vector<std::string>{
                  "  line 79  12-30 05:28:52.000   5000   5000  request 210 "
                  "IndLppRequestAssistData, 1 byte = 3: refused by the radio client library",
                  "  line 41  12-30 06:28:47.091   1303      -  request 212 LppGpsErrorInd (line "
                  "19): no response in 39.0 ms",
              }))
        << r.out;
    // Both went with the edits: the dropped 4007 with its lines, and the refusal of 212 with the
    // "Fail in" line.
    EXPECT_EQ(Section(r.out, "Anomalies of A gone in B (2)"),
              (std::vector<std::string>{
                  "  line 13  12-30 06:28:47.020   1303   1320  indication 4007 "
                  "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: dropped, no callback "
                  "registered",
                  "  line 21  12-30 06:28:47.052   1303   1311  request 212 LppGpsErrorInd, 1 "
                  "byte = 3: refused by the radio client library",
              }))
        << r.out;

    // The same as one JSON object, its changes those of the text.
    const ToolResult j =
        RunTool({"trace", a_path, "--against", b.path(), "--json"}, {NoLibraries()});
    ASSERT_EQ(j.exit_code, 0) << j.err;
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(j.out, &v, &error)) << error;
    EXPECT_EQ(v.Find("event")->text, "comparison");
    std::vector<std::string> texts;
    // The JSON texts have no indent, so the two spaces of the text output are added before
    // comparing with the same list.
    for (const JsonValue& c : v.Find("changes")->items)
        texts.push_back("  " + c.Find("text")->text);
    EXPECT_EQ(texts, changes);
    EXPECT_EQ(v.Find("new_anomalies")->items.size(), 2u);
    EXPECT_EQ(v.Find("gone_anomalies")->items.size(), 2u);
    EXPECT_EQ(v.Find("b")->Find("summary")->Find("library_lines")->whole, 64);

    // A log against itself: nothing changed.
    const ToolResult same = RunTool({"trace", a_path, "--against", a_path}, {NoLibraries()});
    EXPECT_EQ(same.exit_code, 0) << same.err;
    // The newlines on both sides make this a match of the whole line, so a heading with a count or
    // anything after "nothing" would not pass.
    EXPECT_NE(same.out.find("\nWhat changed from A to B, id by id: nothing\n"), std::string::npos);
    EXPECT_NE(same.out.find("\nAnomalies new in B: none\n"), std::string::npos);
    EXPECT_NE(same.out.find("\nAnomalies of A gone in B: none\n"), std::string::npos);

    // B must be a log of the library's, and be given.
    const TestFile other("12-30 06:28:47.000   640   640 I ActivityManager: Start proc\n", "-x");
    // A readable log without a line of the library's gives exit code 1 and nothing on standard
    // output, while the wrong command lines below give 2.
    const ToolResult none = RunTool({"trace", a_path, "--against", other.path()}, {NoLibraries()});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.rfind("zemril-gps: trace: '" + other.path() +
                                 "': no lines of libzemril-gps "
                                 "found",
                             0),
              0u)
        << none.err;
    // No value after --against, another option where its path should be, and --perfetto together
    // with a comparison. Each must end with exactly one line on standard error.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--against"}, {"--against", "--json"}, {"--against", b.path(), "--perfetto", "x"}}) {
        std::vector<std::string> args = {"trace", a_path};
        args.insert(args.end(), bad.begin(), bad.end());
        const ToolResult u = RunTool(args, {NoLibraries()});
        EXPECT_EQ(u.exit_code, 2) << u.err;
        EXPECT_EQ(SplitLines(u.err).size(), 1u) << u.err;
    }
}

// `time` is only seconds and milliseconds, such as "47.000"; the date, hour, minute and process id
// are fixed, so logs built from these lines differ just in time, thread and message.
std::string Gps(const std::string& time, long tid, const std::string& message) {
    return "12-30 06:28:" + time + StringPrintf("  1303 %5ld I LibZEMRil-Gps: ", tid) + message +
           "\n";
}
std::string Sent(const std::string& time, unsigned id) {
    return Gps(time, 1310,
               StringPrintf("RequestAGPS: msgId=%u data=0x1 data_len=1 callback=0x2", id));
}
// The line carries no message id. The rows below put it directly after the Sent line it refuses,
// with the same time and thread.
std::string Refused(const std::string& time) {
    return Gps(time, 1310, "RequestAGPS() Fail in gZEMRILC_Send() ");
}
std::string Answered(const std::string& time, unsigned id) {
    return Gps(time, 1320,
               StringPrintf("ZEMRilClient_OnResponse(msgId(%u), status(0), data(0x0x1), length(2), "
                            "channel(1)++",
                            id)) +
           Gps(time, 1320, StringPrintf("ZEMRilClient_OnResponse() Unkonwn msgId = %u", id));
}
// The first line is the same either way; the second tells whether the indication was forwarded or
// dropped. With `callback` set, `id` must be one FindIndication knows, since its result is
// dereferenced unchecked.
std::string Arrived(const std::string& time, unsigned id, bool callback) {
    return Gps(time, 1320,
               StringPrintf("ZEMRilClient__OnUnsolicitedResponse() msgId(%u), data(0x0x1), "
                            "length(1)",
                            id)) +
           Gps(time, 1320,
               callback ? StringPrintf("ZEMRilClient__OnUnsolicitedResponse() %s = %u",
                                       zemril_gps::FindIndication(id)->name, id)
                        : std::string("ZEMRilClient__OnUnsolicitedResponse() "
                                      "gZEMRilGpsUnsolCallback == NULL"));
}
std::string Closed(const std::string& time) {
    return Gps(time, 1310, "GpsClose() gZEMRILC_Close() ... OK.");
}
// A request and its response `ms` later.
std::string Pair(const std::string& at, const char* ms) {
    // `at` is in seconds and `ms` in milliseconds: "47.100" and "40" give 47.140. The sum is
    // written with three decimals, so fractions of a millisecond are rounded (1.4 after 47.000
    // becomes 47.001), and it must stay below 60 because nothing carries into the minute.
    const double s = std::stod(at) + std::stod(ms) / 1000;
    return Sent(at, 209) + Answered(StringPrintf("%06.3f", s), 209);
}
zemril_trace::ComparedLog Compared(const std::string& log) {
    const zemril_trace::TraceResult r = zemril_trace::ReadTrace(log);
    return {"log", r.summary, r.input};
}

// Calls the comparison directly on small logs built by the helpers above. Each row isolates one
// difference, or something that must not count as one, and gives the exact changes and the number
// of anomaly groups on each side.
TEST(TraceComparison, MarksWhatOneLogShowsAndTheOtherNot) {
    struct Row {
        const char* name;
        std::string a;
        std::string b;
        std::vector<std::string> changes;
        size_t added;  // anomaly groups new in B
        size_t gone;
    };
    // The latency rows sit on both sides of the margin. From 30 to 44 ms is less than half again
    // (45), and 0.5 to 1.4 is less than a millisecond more, so neither is a change. Where it fell,
    // the medians are the means of two values: 30 and 40 give 35.0, 3 and 4 give 3.5. A dropped
    // indication or an unanswered request also adds an anomaly group; one that is merely forwarded
    // does not.
    const std::vector<Row> rows = {
        {"counts that merely differ",
         Sent("47.000", 212) + Refused("47.000"),
         Sent("47.000", 212) + Refused("47.000") + Sent("47.100", 212) + Refused("47.100") +
             Sent("47.200", 212) + Refused("47.200"),
         {},
         0,
         0},
        {"latency that fell",
         Pair("47.000", "30") + Pair("47.100", "40"),
         Pair("47.000", "3") + Pair("47.100", "4"),
         {"request 209 LppProvideCapabilitiesInd: latency fell (median 35.0 ms in A, 3.5 ms in B; "
          "max 40.0 ms, 4.0 ms)"},
         0,
         0},
        {"latency within half again", Pair("47.000", "30"), Pair("47.000", "44"), {}, 0, 0},
        {"latency within a millisecond", Pair("47.000", "0.5"), Pair("47.000", "1.4"), {}, 0, 0},
        {"an indication that arrives in B only",
         Arrived("47.000", 4006, true),
         Arrived("47.000", 4006, true) + Arrived("47.100", 4007, true),
         {"indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA: arrives in B only (A: none; B: "
          "forwarded 1)"},
         0,
         0},
        {"an indication's fate",
         Arrived("47.000", 4007, true),
         Arrived("47.000", 4007, false),
         {"indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA: dropped (no callback) in B "
          "only; forwarded in A only (A: forwarded 1; B: dropped (no callback) 1)"},
         1,
         0},
        {"answers that stopped",
         Pair("47.000", "3") + Sent("47.100", 210) + Answered("47.101", 210) + Closed("47.200"),
         Pair("47.000", "3") + Sent("47.100", 210) + Closed("47.200"),
         {"request 210 IndLppRequestAssistData: answered in A only; left unanswered in B only (A: "
          "1 responses, 0 unanswered; B: 0 responses, 1 unanswered)"},
         1,
         0},
        {"the same anomaly at other lines is none new",
         Sent("47.000", 212) + Refused("47.000"),
         Arrived("47.000", 4006, true) + Sent("47.500", 212) + Refused("47.500"),
         {"indication 4006 RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES: arrives in B only (A: none; B: "
          "forwarded 1)"},
         0,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const zemril_trace::ComparedLog a = Compared(row.a);
        const zemril_trace::ComparedLog b = Compared(row.b);
        std::vector<std::string> changes;
        for (const zemril_trace::Change& c : zemril_trace::Changes(a, b)) changes.push_back(c.text);
        EXPECT_EQ(changes, row.changes);
        // The order of the arguments matters: the result holds the groups of the first log that
        // the second lacks, so (b, a) gives the new ones and (a, b) those gone.
        EXPECT_EQ(zemril_trace::AnomaliesOnlyIn(b, a).size(), row.added);
        EXPECT_EQ(zemril_trace::AnomaliesOnlyIn(a, b).size(), row.gone);
        // Only checks that the JSON parses, also for rows with no changes; its contents are
        // checked in the test above.
        JsonValue v;
        EXPECT_TRUE(ParseJson(zemril_trace::ComparisonJson(a, b), &v));
    }
}

}  // namespace
