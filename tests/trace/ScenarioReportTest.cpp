// trace's scenarios (--scenario): a process's indications as a scenario the emulated modem
// plays. A round trip through the real library first: the tool listens to a scenario and
// records what it hears, its log is traced to a scenario, and a second listen to that
// scenario hears the same ids and lengths, in the same order, at the same times within
// the recording's bounds (widened by the host log's whole seconds). Then the shared
// fixture, word for word, and small logs for what the writer alone can get wrong; every
// scenario written parses with the emulator's own parser.

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "Emulator.h"
#include "RecordedTimes.h"
#include "StringPrintf.h"
#include "TestFile.h"
#include "ToolProcess.h"
#include "TraceTestFiles.h"
#include "report/ScenarioReport.h"
#include "story/TraceReader.h"

using namespace zemril_test;
using zemril_common::StringPrintf;

namespace {

// What listen printed of each forwarded indication: its id and length.
struct Heard {
    unsigned int id;
    unsigned long length;
    // Lets whole vectors be compared, so a missing, extra or misplaced indication fails. Time and
    // channel are not part of the comparison.
    bool operator==(const Heard& o) const { return id == o.id && length == o.length; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Heard.
// Without it a failed comparison would print the struct's raw bytes.
void PrintTo(const Heard& h, std::ostream* os) { *os << h.id << " (" << h.length << " bytes)"; }

std::vector<Heard> Listened(const std::string& out) {
    // Matches a whole line such as "06:28:47.020  4007  SOME_NAME  channel 3  3 bytes" and
    // captures 4007 and 3. `bytes?` takes "1 byte" as well, and a line of any other shape is
    // passed over without an error.
    const std::regex line(
        "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}  ([0-9]+)  [A-Z0-9_]+ +channel [0-9]+ +"
        "([0-9]+) bytes?.*");
    std::vector<Heard> heard;
    std::smatch m;
    for (const std::string& l : SplitLines(out)) {
        if (std::regex_match(l, m, line)) {
            heard.push_back({static_cast<unsigned int>(std::stoul(m[1])), std::stoul(m[2])});
        }
    }
    return heard;
}

// A recording's times, rule by rule.
std::vector<unsigned long> RecordedTimes(const std::string& path) {
    // Only timed indications count: "after 250ms indicate 2014 00" gives 250, while comments and
    // rules for requests are skipped. The numbers keep the file's order, so two recordings can be
    // compared position by position.
    const std::regex rule("after ([0-9]+)ms indicate .*");
    std::vector<unsigned long> ms;
    std::smatch m;
    for (const std::string& l : SplitLines(ReadFile(path))) {
        if (std::regex_match(l, m, rule)) ms.push_back(std::stoul(m[1]));
    }
    return ms;
}

// Listens to `scenario`, recording to `recording`, until `count` indications were heard,
// then ends the listen with Ctrl-C: nothing waits on a clock.
ToolResult Listen(const TestFile& scenario, const TestFile& recording, size_t count) {
    // `count` must not exceed the indications the scenario gets forwarded, or the wait cannot
    // succeed. What is recorded goes to `recording`; what was heard comes back in the result's
    // standard output, and the library's log in its standard error.
    ToolProcess tool({"listen", "--record", recording.path()},
                     {LibraryPath("full"), scenario.ScenarioVariable()});
    // Expected and not asserted: after a failed wait the tool is still signalled and finished, and
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(tool.WaitUntil([count](const std::string& out, const std::string&) {
        return Listened(out).size() >= count;
    }));
    tool.Signal(SIGINT);
    const ToolResult r = tool.Finish();
    // 130 is 128 plus SIGINT's number, 2, the usual code for a command ended by Ctrl-C.
    EXPECT_EQ(r.exit_code, 130) << r.err;
    return r;
}

// The indications trace tells of a log, in words without their times.
std::vector<std::string> Indications(const std::string& log) {
    std::vector<std::string> out;
    for (const zemril_trace::TraceEvent& e : zemril_trace::ReadTrace(log).events) {
        if (e.kind != zemril_trace::TraceEvent::kIndication) continue;
        // Leaves the time out, since two runs never share it, and keeps what the library made of
        // the indication. The outcome is printed as its bare number, and "-" stands for a missing
        // state because a null must not reach %s.
        out.push_back(StringPrintf("%u, %llu bytes, fate %d, state %s", e.id,
                                   static_cast<unsigned long long>(e.size), e.outcome,
                                   e.state != nullptr ? e.state : "-"));
    }
    return out;
}

// Gives 0 for a scenario the emulator accepts and -1 when the emulator cannot be loaded, in which
// case `message` is left untouched. Any other value is the parser's own, so callers compare with 0
// and print the message.
int Parsed(const std::string& scenario, std::string* message) {
    const EmulatorApi* emu = LoadEmulator();
    if (emu == nullptr) return -1;
    // Zeroed so that `message` becomes an empty string if the parser writes nothing.
    char what[256] = {};
    const int line = emu->parse_scenario(scenario.data(), scenario.size(), what, sizeof(what));
    *message = what;
    return line;
}

// Scenario, first listen, log, traced scenario, second listen: each step feeds the next. The two
// listens are then compared by what was heard, by their recorded times and by what the library
// logged. Payloads and channels are not compared, because the log that the traced scenario is made
// from holds neither.
TEST(TraceScenario, AListenTracedToAScenarioReplaysTheSameIndications) {
    std::string big;
    // Runs through 00 to ff four times, giving 1024 bytes in 2048 digits: the longest payload a
    // rule can hold, so the limit itself makes the round trip.
    for (int i = 0; i < 1024; ++i) big += StringPrintf("%02x", i % 256);
    const TestFile scenario(
        "after 0ms indicate 4007 0a0b0c channel 3\n"
        "after 0ms indicate 4003\n"
        "after 250ms indicate 2014 333130323630 channel 4294967295\n"
        "after 250ms indicate 4101 01 channel 2\n"
        "after 250ms indicate 4050 ff\n"
        "after 1500ms indicate 4008 " +
            big +
            " channel 1\n"
            "after 2500ms indicate 4006 01\n",
        "-scenario");
    // Five of the seven: 4101 and 4050 reach the library but are not forwarded, so listen prints
    // no line for them. The lengths are the payloads' digits halved, as 333130323630 is 6 bytes.
    // The last rule is a forwarded one, so by the time five are heard the other two have been
    // raised as well.
    const std::vector<Heard> forwarded = {{4007, 3}, {4003, 0}, {2014, 6}, {4008, 1024}, {4006, 1}};
    const TestFile first("", "-first");
    const ToolResult heard = Listen(scenario, first, forwarded.size());
    ASSERT_EQ(Listened(heard.out), forwarded) << heard.out;
    // The library's log lines come out on the tool's standard error, and that text is the log to
    // be traced.
    const TestFile log(heard.err, "-log");

    const TestFile traced("", "-traced");
    const ToolResult t =
        RunTool({"trace", log.path(), "--scenario", traced.path()}, {NoLibraries()});
    ASSERT_EQ(t.exit_code, 0) << t.err;
    const std::string text = ReadFile(traced.path());
    std::string message;
    // Asserted, because a scenario that does not parse would leave the second listen waiting for
    // indications that never come.
    ASSERT_EQ(Parsed(text, &message), 0) << message << "\n" << text;
    // The host liblog writes whole seconds, and the scenario says so.
    EXPECT_NE(text.find("the log's times are whole seconds, so each may be up to 1 s off"),
              std::string::npos)
        << text;

    const TestFile second("", "-second");
    // Waits for the same five, this time raised by the scenario made from the log.
    const ToolResult replayed = Listen(traced, second, forwarded.size());
    EXPECT_EQ(Listened(replayed.out), forwarded) << replayed.out;
    // The 1000 ms make room for the log's whole seconds. An indication 250 ms after the opening is
    // traced as 0 ms if both fall in one second, and as 1000 ms if a second turns between them.
    EXPECT_TRUE(NearTimes(RecordedTimes(second.path()), RecordedTimes(first.path()), 1000))
        << ReadFile(first.path()) << ReadFile(second.path());
    // What the library did with every indication, 4101's state and the id outside the
    // catalogue included, is what it did the first time.
    EXPECT_EQ(Indications(replayed.err), Indications(heard.err));
    // The comparison above would also hold for two empty lists. Seven shows that each rule of the
    // scenario reached the library, the two that are not forwarded included.
    EXPECT_EQ(Indications(heard.err).size(), 7u);
}

// The rules of a scenario, each without its comment, in order.
std::vector<std::string> Rules(const std::string& text) {
    // Drops blank lines and the `#` lines, then cuts a rule's trailing comment at its three spaces
    // and `#`. A rule without one is kept whole, since find then gives npos.
    std::vector<std::string> rules;
    for (const std::string& l : SplitLines(text)) {
        if (l.empty() || l[0] == '#') continue;
        rules.push_back(l.substr(0, l.find("   # ")));
    }
    return rules;
}

TEST(TraceScenario, TheFixturesProcessThroughTheTool) {
    const std::string log = DataFile("timeline.txt");
    const TestFile file("", "-scenario");
    // The fixture holds five processes: one must be chosen.
    ToolResult r = RunTool({"trace", log, "--scenario", file.path()}, {NoLibraries()});
    // Exit code 1 and not the 2 of a usage error: the command is well formed, and it is the log
    // that leaves the choice open.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(
        r.err,
        "zemril-gps: trace: --scenario: the log holds 5 processes of the library's (pids "
        "1303, 2040, 2050, 3030, 5000): a scenario is one process's, chosen with --pid PID\n");
    // The tool gives up before it writes, so the file is still empty, as the test made it.
    EXPECT_EQ(ReadFile(file.path()), "");

    r = RunTool({"trace", log, "--pid", "1303", "--scenario", file.path()}, {NoLibraries()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string text = ReadFile(file.path());
    std::string message;
    EXPECT_EQ(Parsed(text, &message), 0) << message;
    // Request rules come first, then the indications in the log's order. The 3 ms run from the
    // request to its response, while indications count from GpsOpen at 47.011, so 9 ms is 47.020.
    // Four logged bytes become 00000000. The two 4101 rules differ because the log shows a state,
    // 80, only for the first.
    EXPECT_EQ(Rules(text), (std::vector<std::string>{
                               "on 209 after 3ms respond 0 0000",
                               "refuse 212",
                               "after 9ms indicate 4007 00000000",
                               "after 29ms indicate 4006 00",
                               "after 43ms indicate 4007 00000000",
                               "after 59ms indicate 4101 80",
                               "after 60ms indicate 4050",
                               "after 61ms indicate 4101",
                           }));
    // The header ends at the first line that holds nothing but `#`, so this pins the words above
    // it, the log's path included. What follows is searched for single notes instead.
    EXPECT_EQ(text.substr(0, text.find("\n#\n")),
              "# A scenario for the emulated modem, made by zemril-gps trace from " + log +
                  ":\n"
                  "# what the modem did for process 1303, as far as the log shows it.\n"
                  "# The log holds no payloads, nor the channels of indications: each indication\n"
                  "# below raises as many zero bytes as its logged length, on channel 0 (a 4101\n"
                  "# whose state the log shows raises that state byte first), and each response\n"
                  "# as many zero bytes as it had.\n"
                  "# Times count from GpsOpen at line 7 (12-30 06:28:47.011), in whole "
                  "milliseconds.");
    // A rule would make the emulated modem give an answer the log never showed, so the request
    // gets a note only. Its id is printed unsigned, which is how 2^32 - 1 appears in full.
    EXPECT_NE(text.find("#   request 4294967295 (RequestAGPS): accepted once, answered never in "
                        "the log: no rule answers it\n"),
              std::string::npos)
        << text;

    // With a payload of the user's: every payload but 4101's, whose state byte the log shows.
    r = RunTool({"trace", log, "--pid", "1303", "--scenario", file.path(), "--payload", "c0ffee"},
                {NoLibraries()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The given payload replaces the zero bytes whatever length was logged: 4007's four bytes and
    // 4006's one both become three. Rules that had no payload, 4050 and the second 4101, get it
    // too. Times and the refuse rule stay as they were.
    EXPECT_EQ(Rules(ReadFile(file.path())), (std::vector<std::string>{
                                                "on 209 after 3ms respond 0 c0ffee",
                                                "refuse 212",
                                                "after 9ms indicate 4007 c0ffee",
                                                "after 29ms indicate 4006 c0ffee",
                                                "after 43ms indicate 4007 c0ffee",
                                                "after 59ms indicate 4101 80",
                                                "after 60ms indicate 4050 c0ffee",
                                                "after 61ms indicate 4101 c0ffee",
                                            }));
}

// The pid is fixed, so a log built from these helpers holds one process and the writer has no
// choice to ask for.
std::string Line(const std::string& time, long tid, const char* tag, const std::string& message) {
    return time + StringPrintf("  1303 %5ld I %s: ", tid, tag) + message + "\n";
}
std::string Gps(const std::string& time, long tid, const std::string& message) {
    return Line(time, tid, "LibZEMRil-Gps", message);
}
// All four lines carry one time, which is the zero the rules count from: after an opening at
// 47.000, an arrival at 47.100 is written "after 100ms". They also make the next line number 5,
// which the expected notes rely on.
std::string Opened(const std::string& time) {
    return Line(time, 1303, "libzemril-client", "RilClientHelperDLImpl::Open") +
           Gps(time, 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
           Line(time, 1303, "libzemril-client",
                "RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler") +
           Gps(time, 1303, "GpsOpen() gZEMRILC_Open() ... OK.");
}
std::string Arrived(const std::string& time, unsigned id, const char* data, unsigned long length) {
    return Gps(time, 1320,
               StringPrintf("ZEMRilClient__OnUnsolicitedResponse() msgId(%u), data(0x%s), "
                            "length(%lu)",
                            id, data, length)) +
           Gps(time, 1320,
               StringPrintf("ZEMRilClient__OnUnsolicitedResponse() "
                            "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA = %u",
                            id));
}
// A send does not tell how it ended; the lines after it do. In the row of an id refused and
// accepted, the send followed by a failure counts as refused, the one followed by another send on
// its thread as accepted, and the last, with nothing after it, as having no outcome.
std::string Sent(const std::string& time, long tid, unsigned id) {
    return Gps(time, tid,
               StringPrintf("RequestAGPS: msgId=%u data=0x7b4c002000 data_len=1 "
                            "callback=0x5d2a4100",
                            id));
}
// Status and length are parameters because they are what makes two answers to one id alike or
// different, and so decide which answer the writer takes for its rule.
std::string Answered(const std::string& time, unsigned id, int status, unsigned length) {
    return Gps(time, 1320,
               StringPrintf("ZEMRilClient_OnResponse(msgId(%u), status(%d), data(0x0x7b4c003000), "
                            "length(%u), channel(1)++",
                            id, status, length)) +
           Gps(time, 1320, StringPrintf("ZEMRilClient_OnResponse() Unkonwn msgId = %u", id));
}

// Each row gives the writer a log in which something cannot be carried over exactly, and says
// which rules come out and which notes explain the rest. Reader and writer are called directly,
// without the tool.
TEST(TraceScenario, MapsWhatTheLanguageCanSayAndNotesTheRest) {
    const std::string t = "12-30 06:28:";
    struct Row {
        const char* name;
        std::string log;
        // Compared whole and in order, so a rule too many fails as well. An empty list, as for the
        // id both refused and accepted, means that no rule may be written.
        std::vector<std::string> rules;
        std::vector<std::string> notes;  // lines the file holds
    };
    // Some rows traced. Clock back: arrivals at 47.100, 45.000 and 45.200 give 100, 100 and 300
    // ms, as the step itself counts for nothing. In whole seconds, 48, 47 and 49 after an opening
    // at 47 give 1000, 0 and 2000: a second's disorder is no step, and the rules keep the log's
    // order. Differing answers: the two alike took 10 and 30 ms and give one rule at 20 ms; the
    // third, after 1 ms with status 5, does not count in that time.
    const std::vector<Row> rows = {
        {"whole seconds",
         "LibZEMRil-Gps I 12-30 06:28:47  1303  1303 GpsOpen() gZEMRILC_Open() ... OK.\n"
         "libzemril-client I 12-30 06:28:47  1303  1303 "
         "RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler\n"
         "LibZEMRil-Gps I 12-30 06:28:47  1303  1303 GpsOpen() gZEMRILC_Open() ... OK.\n"
         "LibZEMRil-Gps I 12-30 06:28:49  1303  1320 ZEMRilClient__OnUnsolicitedResponse() "
         "msgId(4007), data(0x0x1), length(2)\n"
         "LibZEMRil-Gps I 12-30 06:28:49  1303  1320 ZEMRilClient__OnUnsolicitedResponse() "
         "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA = 4007\n",
         {"after 2000ms indicate 4007 0000"},
         {"# the log's times are whole seconds, so each may be up to 1 s off either way."}},
        {"whole seconds that cross a second's turn out of order: no clock step",
         "LibZEMRil-Gps I 12-30 06:28:47  1303  1303 GpsOpen() gZEMRILC_Open() ... OK.\n"
         "libzemril-client I 12-30 06:28:47  1303  1303 "
         "RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler\n"
         "LibZEMRil-Gps I 12-30 06:28:47  1303  1303 GpsOpen() gZEMRILC_Open() ... OK.\n"
         "LibZEMRil-Gps I 12-30 06:28:48  1303  1320 ZEMRilClient__OnUnsolicitedResponse() "
         "msgId(4007), data(0x0x1), length(1)\n"
         "LibZEMRil-Gps I 12-30 06:28:48  1303  1320 ZEMRilClient__OnUnsolicitedResponse() "
         "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA = 4007\n"
         "LibZEMRil-Gps I 12-30 06:28:47  1303  1321 ZEMRilClient__OnUnsolicitedResponse() "
         "msgId(4007), data(0x0x1), length(2)\n"
         "LibZEMRil-Gps I 12-30 06:28:47  1303  1321 ZEMRilClient__OnUnsolicitedResponse() "
         "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA = 4007\n"
         "LibZEMRil-Gps I 12-30 06:28:49  1303  1320 ZEMRilClient__OnUnsolicitedResponse() "
         "msgId(4007), data(0x0x1), length(3)\n"
         "LibZEMRil-Gps I 12-30 06:28:49  1303  1320 ZEMRilClient__OnUnsolicitedResponse() "
         "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA = 4007\n",
         {"after 1000ms indicate 4007 00", "after 0ms indicate 4007 0000",
          "after 2000ms indicate 4007 000000"},
         {"# the log's times are whole seconds, so each may be up to 1 s off either way."}},
        {"no times: every indication at once, in the log's order",
         "I/LibZEMRil-Gps( 1303): ZEMRilClient__OnUnsolicitedResponse() msgId(4007), "
         "data(0x0x1), length(1)\n"
         "I/LibZEMRil-Gps( 1303): ZEMRilClient__OnUnsolicitedResponse() "
         "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA = 4007\n"
         "I/LibZEMRil-Gps( 1303): ZEMRilClient__OnUnsolicitedResponse() msgId(4006), "
         "data(0x0x1), length(2)\n"
         "I/LibZEMRil-Gps( 1303): ZEMRilClient__OnUnsolicitedResponse() "
         "RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES = 4006\n",
         {"after 0ms indicate 4007 00", "after 0ms indicate 4006 0000"},
         {"# the log gives no times, so every indication is raised at once, in the log's "
          "order."}},
        {"no GpsOpen before the indications: from the first line",
         Arrived(t + "47.100", 4007, "0x1", 1) + Arrived(t + "47.350", 4007, "0x1", 1),
         {"after 0ms indicate 4007 00", "after 250ms indicate 4007 00"},
         {"# No GpsOpen of this process that opened comes before its indications in the log"}},
        {"a clock that goes back: no time across it",
         Opened(t + "47.000") + Arrived(t + "47.100", 4007, "0x1", 1) +
             Arrived(t + "45.000", 4007, "0x1", 1) + Arrived(t + "45.200", 4007, "0x1", 1),
         {"after 100ms indicate 4007 00", "after 100ms indicate 4007 00",
          "after 300ms indicate 4007 00"},
         {"#   the clock went back before line 7: the times after it count no time across the "
          "step"}},
        {"payloads the language cannot hold",
         Opened(t + "47.000") + Arrived(t + "47.100", 4007, "0x1", 1025) +
             Arrived(t + "47.200", 4007, "(nil)", 3) + Arrived(t + "47.300", 4007, "0x1", 0),
         {"after 300ms indicate 4007"},
         {"#   indication 4007 at line 5: 1025 bytes, past the language's 1024: left out",
          "#   indication 4007 at line 7: no data with a length of 3: a rule's payload has its "
          "bytes, so it is left out",
          "#   1 indication came with data and a length of 0: a rule without a payload raises "
          "none, with no data"}},
        {"answers of one id that differ: the most common",
         Opened(t + "47.000") + Sent(t + "47.100", 1310, 209) + Answered(t + "47.110", 209, 0, 2) +
             Sent(t + "47.200", 1310, 209) + Answered(t + "47.230", 209, 0, 2) +
             Sent(t + "47.300", 1310, 209) + Answered(t + "47.301", 209, 5, 0),
         {"on 209 after 20ms respond 0 0000"},
         {"#   request 209 LppProvideCapabilitiesInd: answered also with status 5 and 0 bytes "
          "once: a rule answers every send alike, and the most common answer is written"}},
        {"an id refused and accepted: no refuse rule",
         Opened(t + "47.000") + Sent(t + "47.100", 1310, 212) +
             Gps(t + "47.100", 1310, "RequestAGPS() Fail in gZEMRILC_Send() ") +
             Sent(t + "47.200", 1310, 212) + Sent(t + "47.300", 1310, 200),
         {},
         {"#   request 212 LppGpsErrorInd: refused once and accepted once: a refuse rule "
          "refuses every send of an id, so none is written",
          "#   request 200 GpsSetFreqAiding: no outcome in the log, once (the log ends, first "
          "at line 8): not mapped"}},
        {"a registration refused",
         Line(t + "47.000", 1303, "libzemril-client", "RilClientHelperDLImpl::Open") +
             Gps(t + "47.000", 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
             Line(t + "47.000", 1303, "libzemril-client",
                  "RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler") +
             Gps(t + "47.000", 1303, "GpsOpen() Fail in gZEMRILC_Open()") +
             Line(t + "47.001", 1303, "libzemril-client", "RilClientHelperDLImpl::Close") +
             Gps(t + "47.001", 1303, "GpsClose() gZEMRILC_Close() ... OK."),
         {"refuse registration"},
         {"# No GpsOpen of this process opened a connection in the log, and no indication "
          "came."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The names r.events, writer and text are the row's whole path: log text to events, events
        // to the writer, and the writer's text to the checks. Each row has a writer of its own, so
        // nothing carries over from the log before.
        const zemril_trace::TraceResult r = zemril_trace::ReadTrace(row.log);
        zemril_trace::ScenarioWriter writer;
        for (const zemril_trace::TraceEvent& e : r.events) writer.Add(e, true);
        zemril_trace::ScenarioOptions options;
        // Only a name for the scenario's text: the log itself was read from the row, and no such
        // file is opened. Neither a pid nor a payload is set, so the writer has to do with the
        // row's single process and with zero bytes.
        options.log_name = "device.log";
        std::string text;
        std::string error;
        ASSERT_TRUE(writer.Text(options, &text, &error)) << error;
        std::string message;
        // Parsed before the words are compared, so a row whose expected text is not in the
        // emulator's language fails even if the writer produces exactly that text.
        EXPECT_EQ(Parsed(text, &message), 0) << message << "\n" << text;
        EXPECT_EQ(Rules(text), row.rules) << text;
        const std::vector<std::string> lines = SplitLines(text);
        for (const std::string& note : row.notes) {
            // A note has to equal a whole line, so its indentation and full stop count. Lines that
            // no note names are not checked, and the file is printed on failure to show what
            // stands there instead.
            EXPECT_NE(std::find(lines.begin(), lines.end(), note), lines.end()) << note << "\n"
                                                                                << text;
        }
    }
}

}  // namespace
