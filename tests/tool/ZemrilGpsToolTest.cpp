// The zemril-gps tool end to end: the built binary in a subprocess, loading the built
// libzemril-gps.so, which loads the emulated libzemril-client.so, all from the library
// search path CTest sets. Scenarios are written to files and chosen with
// ZEMRIL_EMULATOR_SCENARIO, as a user does.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>
#include <zemril-gps/ZEMRilGps.h>

#include <regex>
#include <string>
#include <vector>

#include "Contains.h"
#include "TestFile.h"
#include "ToolProcess.h"

using namespace zemril_test;

namespace {

// Whether `expected` appear in `lines` in this order, others in between allowed.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& e : expected) {
        while (at < lines.size() && lines[at] != e) ++at;
        if (at == lines.size()) {
            return ::testing::AssertionFailure() << "missing, or out of order: \"" << e << "\"";
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// What the tool does at once, or well within a second of a signal. This bound only tells
// that from never ending, or from waiting out long timeouts, with room for qemu on a
// loaded machine.
constexpr std::chrono::seconds kPrompt{10};

TEST(ZemrilGpsTool, DemoTellsTheWholeLifeOnTheBuiltInScenario) {
    const ToolResult r = RunTool({"demo"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(SplitLines(r.out),
                        {
                            " 1. RegisterCallback(the stack's indication callback) = 0: "
                            "registered",
                            " 2. GpsOpen() = 0: open",
                            "      indication 4006 RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES, "
                            "1 byte: 01",
                            "      indication 2014 RILC_UNSOL_SIM_OPERATOR_NUMERIC, 6 bytes: "
                            "333130323630",
                            "    between them the modem raised 4050, outside the catalogue: the "
                            "library logs it as",
                            " 4. LppProvideCapabilitiesInd(3 bytes, channel 1) = 0: accepted",
                            "      response 209, status 0, 0 bytes",
                            "      indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, "
                            "4 bytes: 0a0b0c0d",
                            " 5. IndLppRequestAssistData(1 byte, channel 1) = 0: accepted",
                            "      response 210, status 0, 2 bytes: 01ff",
                            " 6. GpsMoLocationReq(1 byte, channel 2) = 0: accepted",
                            "      response 203, status 0, 1 byte: 5a",
                            "      indication 4008 RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO, "
                            "2 bytes: 0102",
                            " 7. GpsControlPlaneEnable(1 byte, channel 1) = 0: accepted",
                            "      response 222, status 0, 0 bytes",
                            "    before answering, the modem raised 4101 with state START: the "
                            "library decodes it",
                            " 8. IndReleaseGps(0 bytes, channel 1) = 0: accepted",
                            "      response 207, status 0, 0 bytes",
                            "      indication 4003 RILC_UNSOL_GPS_RELEASE_GPS, 0 bytes",
                            "    before answering, the modem raised 4101 with state STOP: decoded "
                            "and logged,",
                            " 9. RequestAGPS(300, 1 byte, channel 1) = 0: accepted",
                            "      response 300, status 0, 0 bytes",
                            "10. LppGpsErrorInd(1 byte, channel 1) = 3: refused by the radio "
                            "client library",
                            "11. GpsClose() = 0: closed",
                            "12. GpsSetFreqAiding(0 bytes, channel 255) = 2: no connection "
                            "open",
                            "demo: every step went as the built-in scenario says",
                        }))
        << r.out;
    EXPECT_FALSE(Contains(r.out, "was due")) << r.out;
    EXPECT_FALSE(Contains(r.out, "not due")) << r.out;
    // What the stack never sees, the library's log shows.
    EXPECT_TRUE(Contains(r.err, "UE position update request state=START(01)")) << r.err;
    EXPECT_TRUE(Contains(r.err, "UE position update request state=STOP(00)")) << r.err;
    EXPECT_TRUE(Contains(r.err, "ZEMRilClient__OnUnsolicitedResponse() Unknown msgId = 4050"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "GpsClose() gZEMRILC_Close() ... OK.")) << r.err;
}

// The demo tells what the built-in scenario does: against anything else it says so in one
// line, narrates nothing and leaves the library alone.
TEST(ZemrilGpsTool, DemoRunsOnlyAgainstTheEmulatedModemPlayingItsBuiltInScenario) {
    const TestFile other("on any respond 0\n", "-other");
    const TestFile malformed("on 210 reply 0\n", "-malformed");
    const std::string path = "LD_LIBRARY_PATH=" ZEMRIL_GPS_LIBRARY_DIR ":";
    const std::string another =
        "the emulated modem plays another scenario "
        "(ZEMRIL_EMULATOR_SCENARIO is set)";
    struct Case {
        std::vector<std::string> env;
        std::string why;
    };
    const std::vector<Case> cases = {
        {{other.ScenarioVariable()}, another},
        {{ZEMRIL_SCENARIO_VARIABLE "="}, another},
        {{malformed.ScenarioVariable()}, another},
        {{path + ZEMRIL_STAND_IN_CLIENT_DIR},
         "the libzemril-client.so on the library search path is not the emulated one"},
        {{path + ZEMRIL_MISSING_SEND_DIR},
         "the emulated libzemril-client.so on the library search path lacks entry points"},
        {{path + ZEMRIL_NO_CLIENT_DIR},
         "libzemril-client.so: cannot open shared object file: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env[0]);
        ToolProcess tool({"demo"}, c.env);
        // At once: it used to wait out every step the scenario did not play.
        const ToolResult r = tool.Finish(kPrompt);
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = SplitLines(r.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(
            lines.back(),
            "zemril-gps: demo: needs the emulated modem playing its built-in scenario: " + c.why);
        // Only the emulator's own report of a malformed scenario comes before it.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind("libzemril-client (emulator): " + malformed.path(), 0), 0u)
                << lines[i];
        }
    }
}

TEST(ZemrilGpsTool, ListShowsEveryRequestAndIndication) {
    const ToolResult r = RunTool({"list"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = SplitLines(r.out);
    int found = 0;
    const auto has = [&](const std::string& pattern) {
        const std::regex re(pattern);
        for (const std::string& l : lines) {
            if (std::regex_match(l, re)) {
                ++found;
                return true;
            }
        }
        return false;
    };
#define EXPECT_REQUEST_LINE(name, id) EXPECT_TRUE(has("  " #name " +" #id)) << #name;
    ZEMRIL_GPS_REQUESTS(EXPECT_REQUEST_LINE)
#undef EXPECT_REQUEST_LINE
#define EXPECT_INDICATION_LINE(id, name, forwarded)                              \
    EXPECT_TRUE(has("  " #id "  " #name " +" +                                   \
                    std::string(forwarded ? "forwarded"                          \
                                          : "decoded \\(state byte logged, not " \
                                            "forwarded\\)")))                    \
        << #name;
    ZEMRIL_GPS_INDICATIONS(EXPECT_INDICATION_LINE)
#undef EXPECT_INDICATION_LINE
    EXPECT_EQ(found, 56);
}

TEST(ZemrilGpsTool, SendPrintsTheStatusAndThenTheResponse) {
    const TestFile scenario("on 210 respond 0 01ff\non any respond 0\n");
    ToolResult r =
        RunTool({"send", "IndLppRequestAssistData", "0a0B", "--channel", "3", "--wait", "20000"},
                {scenario.ScenarioVariable()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{
                                     "GpsOpen() = 0: open",
                                     "IndLppRequestAssistData(2 bytes, channel 3) = 0: "
                                     "accepted",
                                     "response 210, status 0, 2 bytes: 01ff",
                                     "GpsClose() = 0",
                                 }));

    // Any id, through RequestAGPS, on the default channel.
    r = RunTool({"send", "4294967295", "--wait", "20000"}, {scenario.ScenarioVariable()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(SplitLines(r.out), {"RequestAGPS(4294967295, 0 bytes, channel 255) = 0: accepted",
                                    "response 4294967295, status 0, 0 bytes"}))
        << r.out;
}

TEST(ZemrilGpsTool, SendFailsOnAFailedStatusAndWhenNoResponseComes) {
    struct Case {
        const char* scenario;
        std::vector<std::string> args;
        int exit_code;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"refuse 203\n",
         {"send", "GpsMoLocationReq", "01"},
         1,
         "GpsMoLocationReq(1 byte, channel 255) = 3: refused by the radio client library"},
        {"on 210 respond 9 ee\n",
         {"send", "210", "--wait", "20000"},
         1,
         "response 210, status 9, 1 byte: ee"},
        {"", {"send", "210", "--wait", "50"}, 3, "no response within 50 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const TestFile scenario(c.scenario);
        const ToolResult r = RunTool(c.args, {scenario.ScenarioVariable()});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        const std::vector<std::string> lines = SplitLines(r.out);
        EXPECT_TRUE(InOrder(lines, {"GpsOpen() = 0: open", c.line, "GpsClose() = 0"})) << r.out;
    }
}

TEST(ZemrilGpsTool, MalformedOrMissingScenarioIsReportedAndEveryOpenFails) {
    const TestFile bad("on 210 respond 0\n\non 210 reply 0\n");
    ToolResult r = RunTool({"send", "210"}, {bad.ScenarioVariable()});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_TRUE(
        Contains(r.err, bad.path() + ":3: unknown action 'reply' (expected respond or indicate)"))
        << r.err;
    EXPECT_TRUE(Contains(r.out, "GpsOpen() = 4: ")) << r.out;

    r = RunTool({"listen", "--seconds", "1"},
                {ZEMRIL_SCENARIO_VARIABLE "=" + bad.path() + ".missing"});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, bad.path() + ".missing: cannot read the scenario")) << r.err;
    EXPECT_TRUE(Contains(r.out, "GpsOpen() = 4: ")) << r.out;
}

TEST(ZemrilGpsTool, ListenPrintsEachForwardedIndicationUntilTheTimeRunsOut) {
    const TestFile scenario(
        "after 0ms indicate 4007 0a0b0c\nafter 10ms indicate 4101 01\n"
        "after 20ms indicate 4003\nafter 30ms indicate 2014 3331 channel 4294967295\n");
    const ToolResult r = RunTool({"listen", "--seconds", "1"}, {scenario.ScenarioVariable()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0], "RegisterCallback(the tool's indication callback) = 0: registered");
    EXPECT_EQ(lines[1], "GpsOpen() = 0: open");
    EXPECT_EQ(lines[2], "listening for 1 s; Ctrl-C stops");
    // In columns, with no blanks at the end of a line.
    const std::string time = "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}";
    const std::vector<std::string> indications = {
        "  4007  RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA          channel 0           3 bytes  "
        "      0a0b0c",
        "  4003  RILC_UNSOL_GPS_RELEASE_GPS                      channel 0           0 bytes",
        "  2014  RILC_UNSOL_SIM_OPERATOR_NUMERIC                 channel 4294967295  2 bytes  "
        "      3331",
    };
    for (size_t i = 0; i < indications.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[3 + i], std::regex(time + indications[i])))
            << lines[3 + i];
    }
    EXPECT_EQ(lines[6], "GpsClose() = 0");
    EXPECT_TRUE(Contains(r.err, "UE position update request state=START(01)")) << r.err;
}

// An indication as a listen prints it and a recording holds it.
struct Heard {
    unsigned int id;
    std::string payload;  // hex
    unsigned int channel;

    bool operator==(const Heard& o) const {
        return id == o.id && payload == o.payload && channel == o.channel;
    }
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << h.id << " [" << h.payload << "] channel " << h.channel;
}

// The indications a listen printed, in order.
std::vector<Heard> Listened(const std::string& out) {
    const std::regex line(
        "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}  ([0-9]+)  [A-Z0-9_]+ +channel ([0-9]+) +"
        "[0-9]+ bytes?(?: +([0-9a-f]+))?");
    std::vector<Heard> heard;
    std::smatch m;
    for (const std::string& l : SplitLines(out)) {
        if (std::regex_match(l, m, line)) {
            heard.push_back({static_cast<unsigned int>(std::stoul(m[1])), m[3],
                             static_cast<unsigned int>(std::stoul(m[2]))});
        }
    }
    return heard;
}

// A recording's rules, in order: the time of each and what it raises. Anything but a rule
// of that form, a comment or a blank line fails the test.
struct Recorded {
    std::vector<unsigned long> ms;
    std::vector<Heard> heard;
};

Recorded ReadRecording(const std::string& path) {
    const std::regex rule(
        "after ([0-9]+)ms indicate ([0-9]+)(?: ([0-9a-f]+))? channel ([0-9]+)   # .*");
    Recorded r;
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (f == nullptr) return r;
    std::string text;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;) text.append(chunk, n);
    fclose(f);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "a last line cut short:\n" << text;
    std::smatch m;
    for (const std::string& l : SplitLines(text)) {
        if (l.empty() || l[0] == '#') continue;
        if (!std::regex_match(l, m, rule)) {
            ADD_FAILURE() << "not a recorded rule: " << l;
            continue;
        }
        r.ms.push_back(std::stoul(m[1]));
        r.heard.push_back({static_cast<unsigned int>(std::stoul(m[2])), m[3],
                           static_cast<unsigned int>(std::stoul(m[4]))});
    }
    return r;
}

// How far a recorded time may stray from the time the modem was told: a little early,
// since the tool takes GpsOpen's return for the handler's registration, which comes just
// before it; and late by what delivering takes on a loaded machine or under qemu. Only a
// lost or misplaced time strays further.
constexpr long kEarlyMs = 200;
constexpr long kLateMs = 2000;

::testing::AssertionResult NearTimes(const std::vector<unsigned long>& got,
                                     const std::vector<unsigned long>& told) {
    if (got.size() != told.size()) return ::testing::AssertionFailure() << "not as many times";
    for (size_t i = 0; i < got.size(); ++i) {
        const long d = static_cast<long>(got[i]) - static_cast<long>(told[i]);
        if (d < -kEarlyMs || d > kLateMs) {
            return ::testing::AssertionFailure()
                   << "rule " << i << " at " << got[i] << "ms, told " << told[i] << "ms";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ZemrilGpsTool, ListenRecordsAScenarioWhoseReplayShowsTheSameIndications) {
    std::string big;
    for (int i = 0; i < 1024; ++i) big += "0123456789abcdef"[i % 16] + std::string("5");
    struct Told {
        unsigned long ms;
        unsigned int id;
        std::string payload;
        std::string channel;  // none: channel 0
        bool forwarded;       // 4101 and ids outside the catalogue never reach the callback
    };
    const std::vector<Told> told = {
        {0, 4007, "0a0b0c", "3", true},
        {0, 4003, "", "", true},
        {250, 2014, "333130323630", "4294967295", true},
        {250, 4101, "01", "2", false},
        {250, 4050, "ff", "", false},
        {500, 4008, big, "1", true},
    };
    std::string text;
    Recorded expected;
    for (const Told& t : told) {
        text += "after " + std::to_string(t.ms) + "ms indicate " + std::to_string(t.id) +
                (t.payload.empty() ? "" : " " + t.payload) +
                (t.channel.empty() ? "" : " channel " + t.channel) + "\n";
        if (!t.forwarded) continue;
        expected.ms.push_back(t.ms);
        expected.heard.push_back(
            {t.id, t.payload,
             t.channel.empty() ? 0u : static_cast<unsigned int>(std::stoul(t.channel))});
    }
    const TestFile scenario(text);
    const TestFile recording("", "-recorded");
    const TestFile replay("", "-replayed");
    // Long enough for the last one to come, however late it may be.
    const std::string seconds = "3";

    ToolResult r = RunTool({"listen", "--seconds", seconds, "--record", recording.path()},
                           {scenario.ScenarioVariable()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(Listened(r.out), expected.heard) << r.out;
    const Recorded recorded = ReadRecording(recording.path());
    EXPECT_EQ(recorded.heard, expected.heard);
    EXPECT_TRUE(NearTimes(recorded.ms, expected.ms));

    // The replay shows the same, and recorded again, it is the same scenario.
    r = RunTool({"listen", "--seconds", seconds, "--record", replay.path()},
                {recording.ScenarioVariable()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(Listened(r.out), expected.heard) << r.out;
    const Recorded again = ReadRecording(replay.path());
    EXPECT_EQ(again.heard, expected.heard);
    EXPECT_TRUE(NearTimes(again.ms, recorded.ms));

    // A recording never overwrites the scenario the modem is about to play.
    r = RunTool({"listen", "--seconds", "1", "--record", recording.path()},
                {recording.ScenarioVariable()});
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadRecording(recording.path()).heard, expected.heard);
}

// However a signal ends the listen, even without waiting for a close that does not return,
// what it recorded is a scenario that replays.
TEST(ZemrilGpsTool, ARecordingEndedBySignalIsAScenario) {
    const std::string indication = "after 0ms indicate 4007 0a channel 2\n";
    const std::vector<Heard> heard = {{4007, "0a", 2}};
    for (const std::string& more : {std::string(), std::string("block close\n")}) {
        SCOPED_TRACE(indication + more);
        const TestFile scenario(indication + more);
        const TestFile recording("", "-recorded");
        ToolProcess tool({"listen", "--record", recording.path()}, {scenario.ScenarioVariable()});
        EXPECT_TRUE(tool.WaitForOutput("channel 2           1 byte         0a\n"));
        tool.Signal(SIGINT);
        ToolResult r = tool.Finish(kPrompt);
        EXPECT_EQ(r.exit_code, 130) << r.out << r.err;
        EXPECT_EQ(ReadRecording(recording.path()).heard, heard);

        r = RunTool({"listen", "--seconds", "1"}, {recording.ScenarioVariable()});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(Listened(r.out), heard) << r.out;
    }
}

struct SignalCase {
    const char* scenario;
    std::vector<std::string> args;
    // What shows before the signal is sent: on standard output, or when null, on standard
    // error.
    const char* ready_out;
    const char* ready_err;
    int signal_number;
    int exit_code;
    const char* held;  // the library call that does not return; null when all return
};

std::string Label(const SignalCase& c) {
    std::string label = c.scenario;
    for (const std::string& a : c.args) label += " [" + a + "]";
    return label + (c.signal_number == SIGINT ? " SIGINT" : " SIGTERM");
}

// Starts the tool, waits until it is where the case says, signals it and lets it end.
ToolResult RunUntilSignalled(const SignalCase& c) {
    const TestFile scenario(c.scenario);
    ToolProcess tool(c.args, {scenario.ScenarioVariable()});
    EXPECT_TRUE(tool.started());
    const bool ready =
        c.ready_out != nullptr ? tool.WaitForOutput(c.ready_out) : tool.WaitForError(c.ready_err);
    EXPECT_TRUE(ready) << "not seen: " << (c.ready_out != nullptr ? c.ready_out : c.ready_err);
    tool.Signal(c.signal_number);
    return tool.Finish(kPrompt);
}

TEST(ZemrilGpsTool, ASignalWhileWaitingStopsTheCommandAndClosesCleanly) {
    const std::string indication = "after 0ms indicate 4007 0a\n";
    const char* const indicated =
        "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA          channel 0           1 byte         0a\n";
    // No response comes: the send would wait for the longest --wait there is.
    const std::vector<std::string> send = {"send", "IndLppRequestAssistData", "--wait", "3600000"};
    const char* const accepted = "IndLppRequestAssistData(0 bytes, channel 255) = 0: accepted";
    const std::vector<SignalCase> cases = {
        {indication.c_str(), {"listen"}, indicated, nullptr, SIGINT, 130, nullptr},
        {indication.c_str(), {"listen"}, indicated, nullptr, SIGTERM, 143, nullptr},
        {"", send, accepted, nullptr, SIGINT, 130, nullptr},
        {"", send, accepted, nullptr, SIGTERM, 143, nullptr},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(Label(c));
        const ToolResult r = RunUntilSignalled(c);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        const size_t ready_at = r.out.find(c.ready_out);
        ASSERT_NE(ready_at, std::string::npos) << r.out;
        std::vector<std::string> before = {"GpsOpen() = 0: open"};
        if (c.args[0] == "listen") before.push_back("listening until Ctrl-C");
        EXPECT_TRUE(InOrder(SplitLines(r.out.substr(0, ready_at)), before)) << r.out;
        EXPECT_TRUE(InOrder(SplitLines(r.out.substr(ready_at)), {"interrupted", "GpsClose() = 0"}))
            << r.out;
        EXPECT_TRUE(Contains(r.err, "GpsClose() gZEMRILC_Close() ... OK.")) << r.err;
        EXPECT_FALSE(Contains(r.err, "has not returned")) << r.err;
    }
}

// A library call that does not return is not waited for: the tool leaves, saying which.
TEST(ZemrilGpsTool, ASignalEndsTheToolWhenALibraryCallDoesNotReturn) {
    const char* const open = "RILC_OpenV2 blocks until another scenario plays";
    const char* const send_210 = "RILC_Send of 210 blocks until another scenario plays";
    const char* const send_300 = "RILC_Send of 300 blocks until another scenario plays";
    const std::vector<std::string> send_named = {"send", "IndLppRequestAssistData", "0a"};
    const std::vector<SignalCase> cases = {
        {"block open", {"send", "210"}, nullptr, open, SIGTERM, 143, "GpsOpen"},
        {"block open", {"listen"}, nullptr, open, SIGINT, 130, "GpsOpen"},
        {"block send 210", send_named, nullptr, send_210, SIGTERM, 143, "IndLppRequestAssistData"},
        {"block send any", {"send", "300"}, nullptr, send_300, SIGINT, 130, "RequestAGPS"},
        // The close the signal leads to is the call that does not return.
        {"block close", {"listen"}, "listening until Ctrl-C\n", nullptr, SIGINT, 130, "GpsClose"},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(Label(c));
        const ToolResult r = RunUntilSignalled(c);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        EXPECT_TRUE(Contains(r.err, std::string("zemril-gps: interrupted; ") + c.held +
                                        " has not returned: leaving without waiting for it\n"))
            << r.err;
        EXPECT_FALSE(Contains(r.out, "GpsClose() = ")) << r.out;
    }
}

TEST(ZemrilGpsTool, HelpIsOnStandardOutput) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"-h"},
                                               {"help"},
                                               {"list", "--help"},
                                               {"send", "--help"},
                                               {"send", "NoSuchRequest", "--help"},
                                               {"listen", "-h"},
                                               {"demo", "--help"}}) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out.rfind("usage: zemril-gps", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(ZemrilGpsTool, BadArgumentsGiveOneLineAndExitCodeTwo) {
    const std::string long_hex(1001, 'a');
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {""},
        {"--bogus"},
        {"list", "extra"},
        {"send"},
        {"send", "NoSuchRequest"},
        {"send", "gpsmolocationreq"},
        {"send", "4294967296"},
        {"send", "99999999999999999999999"},
        {"send", "-5"},
        {"send", "0x10"},
        {"send", ""},
        {"send", "210", "abc"},
        {"send", "210", "zz"},
        {"send", "210", long_hex},
        {"send", "210", "0a", "0b"},
        {"send", "210", "--channel"},
        {"send", "210", "--channel", "4294967296"},
        {"send", "210", "--channel", "-1"},
        {"send", "210", "--channel", "x"},
        {"send", "210", "--wait"},
        {"send", "210", "--wait", "3600001"},
        {"send", "210", "--wait", "1.5"},
        {"send", "210", "--bogus"},
        {"send", "210\n", "0a"},
        {"send", "\xff\xfe"},
        {"listen", "--seconds"},
        {"listen", "--seconds", "0"},
        {"listen", "--seconds", "86401"},
        {"listen", "--seconds", "ten"},
        {"listen", "extra"},
        {"listen", "--wait", "5"},
        {"listen", "--record"},
        {"listen", "--seconds", "1", "--record", ""},
        {"listen", "--record", ::testing::TempDir() + "no-such-folder/recording"},
        {"listen", "--record", ::testing::TempDir()},
        {"listen", "--record", "/dev/full"},
        {"demo", "extra"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string label;
        for (const std::string& a : args) label += "[" + a + "]";
        SCOPED_TRACE(label);
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = SplitLines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind("zemril-gps: ", 0), 0u) << r.err;
    }
}

}  // namespace

TEST(ZemrilGpsTool, OptionRangesInMessagesAreTheOnesTheHelpGives) {
    struct Case {
        const char* command;
        const char* option;
        const char* range;  // as the command's help writes it on the option's line
        std::vector<std::string> bad;
    };
    const std::vector<Case> cases = {
        {"send", "--channel", "0 to 4294967295", {"4294967296", "-1"}},
        {"send", "--wait", "0 to 3600000", {"3600001", "1.5"}},
        {"listen", "--seconds", "1 to 86400", {"0", "86401", "00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.option);
        const ToolResult help = RunTool({c.command, "--help"});
        bool listed = false;
        for (const std::string& line : SplitLines(help.out)) {
            listed = listed || (line.rfind(std::string("  ") + c.option + " ", 0) == 0 &&
                                Contains(line, c.range));
        }
        EXPECT_TRUE(listed) << help.out;

        const std::string prefix = std::string("zemril-gps: ") + c.command + ": " + c.option;
        std::vector<std::string> args = {c.command};
        if (std::string(c.command) == "send") args.push_back("210");
        args.push_back(c.option);
        ToolResult r = RunTool(args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.err, prefix + " needs a number from " + c.range + "\n");
        for (const std::string& value : c.bad) {
            std::vector<std::string> with_value = args;
            with_value.push_back(value);
            r = RunTool(with_value);
            EXPECT_EQ(r.exit_code, 2) << value;
            EXPECT_EQ(r.err, prefix + " '" + value + "' is not a number from " + c.range + "\n");
        }
    }
}
