// The zemril-gps tool end to end: the built binary in a subprocess, loading the built
// libzemril-gps.so, which loads the emulated libzemril-client.so, all from the library
// search path CTest sets. Scenarios are written to files and chosen with
// ZEMRIL_EMULATOR_SCENARIO, as a user does.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zemril-gps/ZEMRilGps.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "Contains.h"
#include "RecordedTimes.h"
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

// Written out whole: the tables as a caller reads them, independent of the header's.
TEST(ZemrilGpsTool, ListShowsEveryRequestAndIndication) {
    const ToolResult r = RunTool({"list"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Requests (26): name, message id\n"
              "  GpsSetFreqAiding               200\n"
              "  GpsGetLppSuplEcidInfo          201\n"
              "  GpsGetRrlpSuplEcidInfo         202\n"
              "  GpsMoLocationReq               203\n"
              "  GpsGetLppReqServingCellInfo    204\n"
              "  SetGpsSuplNiReady              205\n"
              "  IndGpsMeasurePositionRsp       206\n"
              "  IndReleaseGps                  207\n"
              "  IndGpsMTLocationReq            208\n"
              "  LppProvideCapabilitiesInd      209\n"
              "  IndLppRequestAssistData        210\n"
              "  LppProvideLocationInfoInd      211\n"
              "  LppGpsErrorInd                 212\n"
              "  IndSuplLppDataInfo             213\n"
              "  IndSuplNiMessage               214\n"
              "  SetGanssMeasPosRsp             215\n"
              "  SetGpsLockMode                 216\n"
              "  GetRefLocation                 217\n"
              "  SetPseudoRangeMeas             218\n"
              "  GetCdmaPreciseTimeAidingInfo   219\n"
              "  IndGanssApPosCapRsp            220\n"
              "  GetGsmExtInfoMsg               221\n"
              "  GpsControlPlaneEnable          222\n"
              "  GnssLppProfileSet              223\n"
              "  GpsRetrieveLocInfo             224\n"
              "  GetGpsCdmaFreqAiding           225\n"
              "\n"
              "Indications (30): id, name, what the library does with it\n"
              "  2014  RILC_UNSOL_SIM_OPERATOR_NUMERIC                forwarded\n"
              "  2017  RILC_UNSOL_IMS_STATE_CHANGED                   forwarded\n"
              "  4001  RILC_UNSOL_GPS_MEASURE_POS_REQ                 forwarded\n"
              "  4002  RILC_UNSOL_GPS_ASSIST_DATA                     forwarded\n"
              "  4003  RILC_UNSOL_GPS_RELEASE_GPS                     forwarded\n"
              "  4004  RILC_UNSOL_GPS_MT_LOCATION_REQUEST             forwarded\n"
              "  4005  RILC_UNSOL_GPS_RESET_GPS_ASSIST_DATA           forwarded\n"
              "  4006  RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES        forwarded\n"
              "  4007  RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA         forwarded\n"
              "  4008  RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO       forwarded\n"
              "  4009  RILC_UNSOL_GPS_LPP_GPS_ERROR_IND               forwarded\n"
              "  4010  RILC_UNSOL_GPS_SUPL_LPP_DATA_INFO              forwarded\n"
              "  4011  RILC_UNSOL_GPS_SUPL_NI_MESSAGE                 forwarded\n"
              "  4012  RILC_UNSOL_GPS_3GPP_SEND_GANSS_ASSIT_DATA      forwarded\n"
              "  4013  RILC_UNSOL_GPS_GANSS_MEAS_POS_MSG              forwarded\n"
              "  4014  RILC_UNSOL_GPS_CDMA_GPS_POWER_ON               forwarded\n"
              "  4015  RILC_UNSOL_GPS_CDMA_SEND_ACQUSITION_ASSIT_DATA forwarded\n"
              "  4016  RILC_UNSOL_GPS_CDMA_SESSION_CANCELLATION       forwarded\n"
              "  4017  RILC_UNSOL_GPS_GANSS_AP_POS_CAP_REQ            forwarded\n"
              "  4018  RILC_UNSOL_GPS_SUPL_NI_READY                   forwarded\n"
              "  4019  RILC_UNSOL_GPS_START_MDT_LOC                   forwarded\n"
              "  4020  RILC_UNSOL_GPS_LPP_UPDATE_UE_LOC_INFO          forwarded\n"
              "  4021  RILC_UNSOL_GPS_LOCK_MODE                       forwarded\n"
              "  4022  RILC_UNSOL_GPS_CAMPING_ON_LTE                  forwarded\n"
              "  4023  RILC_UNSOL_GPS_DEVICE_INFO_CHANGED             forwarded\n"
              "  4024  RILC_UNSOL_GPS_LTE_BAND_INFO                   forwarded\n"
              "  4025  RILC_UNSOL_GPS_NFW_DATA                        forwarded\n"
              "  4026  RILC_UNSOL_GPS_AP_EMC_STATE                    forwarded\n"
              "  4027  RILC_UNSOL_GPS_NFW_MODE                        forwarded\n"
              "  4101  RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ          decoded (state byte logged, "
              "not forwarded)\n");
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

// The whole of the file at `path`; empty, failing the test, when it cannot be read.
std::string ReadText(const std::string& path) {
    EXPECT_EQ(access(path.c_str(), R_OK), 0) << path;
    return ReadFile(path);
}

// The last line of `text`, without its newline.
std::string LastLine(const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    return lines.empty() ? "" : lines.back();
}

Recorded ReadRecording(const std::string& path) {
    const std::regex rule(
        "after ([0-9]+)ms indicate ([0-9]+)(?: ([0-9a-f]+))? channel ([0-9]+)   # .*");
    Recorded r;
    const std::string text = ReadText(path);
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
// what it recorded is a scenario that replays, and its last line says how it ended.
TEST(ZemrilGpsTool, ARecordingEndedBySignalIsAScenario) {
    const std::string indication = "after 0ms indicate 4007 0a channel 2\n";
    const std::vector<Heard> heard = {{4007, "0a", 2}};
    struct Case {
        std::string more;
        std::string ended;  // the last line, after "# Ended after N ms"
    };
    const std::vector<Case> cases = {
        {"", ", interrupted: 1 indication recorded."},
        {"block close\n",
         ", interrupted; GpsClose had not returned, so the tool left without waiting: 1 "
         "indication recorded."},
    };
    for (const Case& c : cases) {
        const std::string& more = c.more;
        SCOPED_TRACE(indication + more);
        const TestFile scenario(indication + more);
        const TestFile recording("", "-recorded");
        ToolProcess tool({"listen", "--record", recording.path()}, {scenario.ScenarioVariable()});
        EXPECT_TRUE(tool.WaitForOutput("channel 2           1 byte         0a\n"));
        tool.Signal(SIGINT);
        ToolResult r = tool.Finish(kPrompt);
        EXPECT_EQ(r.exit_code, 130) << r.out << r.err;
        EXPECT_EQ(ReadRecording(recording.path()).heard, heard);
        const std::string last = LastLine(ReadText(recording.path()));
        EXPECT_TRUE(std::regex_match(last, std::regex("# Ended after [0-9]+ ms.*"))) << last;
        EXPECT_TRUE(Contains(last, c.ended)) << last;

        r = RunTool({"listen", "--seconds", "1"}, {recording.ScenarioVariable()});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(Listened(r.out), heard) << r.out;
    }
}

// A tmpfs of `bytes` for this test process alone, in a mount namespace of its own; where the
// process may not mount one, mounted() is false and why_not() says why.
class SmallDevice {
  public:
    explicit SmallDevice(size_t bytes)
        : mPath(::testing::TempDir() + "zemril-" + std::to_string(getpid()) + "-device") {
        if (!Unshare()) return;
        if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) {
            mWhyNot = std::string("cannot keep mounts private: ") + strerror(errno);
            return;
        }
        mkdir(mPath.c_str(), 0700);
        const std::string size = "size=" + std::to_string(bytes);
        if (mount("tmpfs", mPath.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            mWhyNot = std::string("cannot mount a tmpfs: ") + strerror(errno);
            return;
        }
        mMounted = true;
    }
    ~SmallDevice() {
        if (mMounted) umount2(mPath.c_str(), MNT_DETACH);
        rmdir(mPath.c_str());
    }
    SmallDevice(const SmallDevice&) = delete;
    SmallDevice& operator=(const SmallDevice&) = delete;

    bool mounted() const { return mMounted; }
    const std::string& why_not() const { return mWhyNot; }
    const std::string& path() const { return mPath; }

  private:
    // A mount namespace of this process's own: as root, or in a user namespace of its own.
    bool Unshare() {
        if (unshare(CLONE_NEWNS) == 0) return true;
        const std::string uid = std::to_string(getuid());
        const std::string gid = std::to_string(getgid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            mWhyNot = std::string("no mount namespace: ") + strerror(errno);
            return false;
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        return true;
    }

    std::string mPath;
    bool mMounted = false;
    std::string mWhyNot;
};

// A scenario of `count` indications of `payload` bytes at 0 ms, 4007 on channel i, each
// payload its own; and what a listen prints and records of it.
std::string Flood(size_t count, size_t payload, std::vector<Heard>* told) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        std::string hex;
        for (size_t b = 0; b < payload; ++b) {
            static const char kDigits[] = "0123456789abcdef";
            const unsigned v = static_cast<unsigned>((i + b) & 0xff);
            hex += kDigits[v >> 4];
            hex += kDigits[v & 0xf];
        }
        text += "after 0ms indicate 4007 " + hex + " channel " + std::to_string(i) + "\n";
        told->push_back({4007, hex, static_cast<unsigned int>(i)});
    }
    return text;
}

// A recording that finds no room for its next line, for the file size limit or a full
// device, ends on its last whole rule and a note that says why; the listen goes on, prints
// every indication, and closes.
TEST(ZemrilGpsTool, ARecordingWithoutRoomEndsOnAWholeRuleAndANote) {
    constexpr unsigned long long kLimit = 16384;
    constexpr size_t kDevice = 65536;
    const SmallDevice device(kDevice);
    if (!device.mounted()) {
        std::cout << "the full device's rows are left out: " << device.why_not() << "\n";
    }
    for (const bool on_device : {false, true}) {
        if (on_device && !device.mounted()) continue;
        for (const size_t payload : {0, 1, 7, 100, 333, 1000, 1024}) {
            SCOPED_TRACE(std::string(on_device ? "full device" : "file size limit") + ", " +
                         std::to_string(payload) + " bytes a payload");
            // Twice what there is room for.
            const size_t room = on_device ? kDevice : kLimit;
            const size_t count = std::min<size_t>(1000, 2 * room / (2 * payload + 80) + 2);
            std::vector<Heard> told;
            const TestFile scenario(Flood(count, payload, &told));
            const TestFile in_temp("", "-recorded");
            const std::string path = on_device ? device.path() + "/recorded" : in_temp.path();
            ToolStart start;
            if (!on_device) start.file_size_limit = kLimit;
            ToolProcess tool({"listen", "--record", path}, {scenario.ScenarioVariable()}, start);
            EXPECT_TRUE(tool.WaitForOutput(" channel " + std::to_string(count - 1) + " "));
            tool.Signal(SIGINT);
            const ToolResult r = tool.Finish(kPrompt);
            EXPECT_EQ(r.exit_code, 130) << r.err;
            EXPECT_EQ(r.signal, 0);
            EXPECT_EQ(Listened(r.out), told);
            EXPECT_TRUE(Contains(r.err, "GpsClose() gZEMRILC_Close() ... OK.")) << r.err;

            // Whole rules, the first ones told, then the note.
            const std::vector<Heard> kept = ReadRecording(path).heard;
            ASSERT_FALSE(kept.empty());
            ASSERT_LT(kept.size(), told.size());
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), told.begin()));
            const std::string text = ReadText(path);
            const std::string bytes = payload == 1 ? "1 byte" : std::to_string(payload) + " bytes";
            const std::string note =
                on_device ? "the device has no room left after 4007 at [0-9]+ms on channel " +
                                std::to_string(kept.size() - 1) + ", " + bytes +
                                " \\(No space left on device\\); what follows is not recorded"
                          : "the file size limit of 16384 bytes leaves no room for 4007 at "
                            "[0-9]+ms on channel " +
                                std::to_string(kept.size()) + ", " + bytes +
                                "; it and what follows are not recorded";
            EXPECT_TRUE(
                std::regex_match(LastLine(text), std::regex("# recording stopped: " + note)))
                << LastLine(text);
            EXPECT_TRUE(std::regex_search(
                r.err, std::regex("\nzemril-gps: listen: recording stopped: " + note + "\n")))
                << r.err;
            if (on_device) {
                unlink(path.c_str());
            } else {
                EXPECT_LE(text.size(), kLimit);
            }
        }
    }

    // A header that does not fit leaves no file behind, and is a bad argument.
    const std::string path =
        ::testing::TempDir() + "zemril-" + std::to_string(getpid()) + "-header";
    ToolStart start;
    start.file_size_limit = 100;
    ToolProcess tool({"listen", "--record", path}, {}, start);
    const ToolResult r = tool.Finish(kPrompt);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "cannot be written: the file size limit of 100 bytes leaves no room "
                         "for a recording\n"))
        << r.err;
    EXPECT_NE(access(path.c_str(), F_OK), 0) << path << " is left behind";
}

// When the reader of its standard output leaves, the listen stops, closes the connection,
// ends its recording on a note, and ends by SIGPIPE, as a tool in a pipe does.
TEST(ZemrilGpsTool, AListenWhoseReaderLeavesClosesAndEndsAsAPipeDoes) {
    // More than a pipe holds: the listen writes after its reader left, however soon it left.
    std::vector<Heard> told;
    const TestFile scenario(Flood(200, 1024, &told));
    const TestFile recording("", "-recorded");
    ToolProcess tool({"listen", "--record", recording.path()}, {scenario.ScenarioVariable()});
    EXPECT_TRUE(tool.WaitForOutput("listening until Ctrl-C\n"));
    tool.CloseOutput();
    const ToolResult r = tool.Finish(kPrompt);
    EXPECT_EQ(r.signal, SIGPIPE) << r.err;
    EXPECT_TRUE(Contains(r.err, "GpsClose() gZEMRILC_Close() ... OK.")) << r.err;
    EXPECT_FALSE(Contains(r.err, "writing standard output failed")) << r.err;
    const Recorded recorded = ReadRecording(recording.path());
    EXPECT_TRUE(std::equal(recorded.heard.begin(), recorded.heard.end(), told.begin()));
    const std::string last = LastLine(ReadText(recording.path()));
    EXPECT_TRUE(std::regex_match(
        last, std::regex("# Ended after [0-9]+ ms, standard output was closed: " +
                         std::to_string(recorded.heard.size()) +
                         " indications? recorded(, [0-9]+ not \\([0-9]+ still queued when it "
                         "stopped\\))?\\.")))
        << last;
}

// The peak resident memory of process `pid` so far, in kB; 0 when it cannot be read.
long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// Indications a listen printed, and those it says it dropped.
size_t Accounted(const std::string& out, size_t* dropped) {
    const std::regex drop(
        "\\(([0-9]+) indications? after this one dropped: the tool fell behind\\)");
    *dropped = 0;
    std::smatch m;
    for (const std::string& l : SplitLines(out)) {
        if (std::regex_match(l, m, drop)) *dropped += std::stoul(m[1]);
    }
    return Listened(out).size() + *dropped;
}

// A modem that floods the tool faster than it prints, standard output nobody reads for the
// while: what the tool holds is bounded, whatever was offered; what it drops it counts, and
// prints, and records.
TEST(ZemrilGpsTool, AFloodIsHeldWithinABoundAndWhatIsDroppedIsCounted) {
    const std::string flood_client =
        "LD_LIBRARY_PATH=" ZEMRIL_GPS_LIBRARY_DIR ":" ZEMRIL_FLOOD_CLIENT_DIR;
    constexpr unsigned long kCount = 20000;
    const std::string raised = "flood client: 20000 indications of ";
    ToolStart held;
    held.hold_output = true;
    // 1.25 GiB copied by the emulated modem may take minutes on one core under qemu beside
    // other work: only a hung tool waits this long.
    constexpr std::chrono::minutes kFloodPatience{10};

    // 1.25 GiB offered, in 64 KiB payloads; well under a fifth of it held.
    {
        const TestFile recording("", "-recorded");
        ToolProcess tool(
            {"listen", "--record", recording.path()},
            {flood_client, "ZEMRIL_FLOOD_INDICATIONS=20000", "ZEMRIL_FLOOD_BYTES=65536"}, held);
        ASSERT_TRUE(tool.WaitForError(raised + "65536 bytes raised\n", kFloodPatience));
        const long peak_kb = PeakResidentKb(tool.pid());
        EXPECT_GT(peak_kb, 0);
        EXPECT_LT(peak_kb, kCount * 64 / 5) << "kB at the peak";
        tool.CloseOutput();
        const ToolResult r = tool.Finish(kPrompt);
        EXPECT_EQ(r.signal, SIGPIPE) << r.err;
        // Not one of them in the file, since a scenario holds no such payload, and every one
        // of them counted.
        const std::string last = LastLine(ReadText(recording.path()));
        EXPECT_TRUE(std::regex_match(
            last, std::regex("# Ended after [0-9]+ ms, standard output was closed: 0 indications "
                             "recorded, 20000 not \\([0-9]+ still queued when it stopped, "
                             "[0-9]+ dropped as the tool fell behind\\)\\.")))
            << last;
    }

    // 1-byte payloads: once standard output is read, every one is printed or counted as
    // dropped, in the order they came.
    {
        ToolProcess tool({"listen"},
                         {flood_client, "ZEMRIL_FLOOD_INDICATIONS=20000", "ZEMRIL_FLOOD_BYTES=1"},
                         held);
        ASSERT_TRUE(tool.WaitForError(raised + "1 bytes raised\n", kFloodPatience));
        tool.ReadOutput();
        size_t dropped = 0;
        EXPECT_TRUE(
            tool.WaitUntil([&](const std::string& out,
                               const std::string&) { return Accounted(out, &dropped) >= kCount; },
                           kFloodPatience));
        tool.Signal(SIGINT);
        const ToolResult r = tool.Finish(kPrompt);
        EXPECT_EQ(r.exit_code, 130) << r.err;
        EXPECT_EQ(Accounted(r.out, &dropped), kCount);
        EXPECT_GT(dropped, 0u);
        const std::vector<Heard> shown = Listened(r.out);
        for (size_t i = 1; i < shown.size(); ++i) {
            EXPECT_LT(shown[i - 1].channel, shown[i].channel) << i;
        }
    }
}

struct SignalCase {
    const char* scenario;
    std::vector<std::string> args;
    // Standard output a pipe that is full from the start, and nobody reads.
    bool full_output;
    // What shows before the signal is sent: on standard output, or when null, on standard
    // error.
    const char* ready_out;
    const char* ready_err;
    int signal_number;  // 0: none is sent, the listen's --seconds 1 end it
    int exit_code;
    const char* held;  // the call that does not return; null when all return
};

std::string Label(const SignalCase& c) {
    std::string label = c.scenario;
    for (const std::string& a : c.args) label += " [" + a + "]";
    if (c.full_output) label += " (standard output full)";
    if (c.signal_number == 0) return label;
    return label + (c.signal_number == SIGINT ? " SIGINT" : " SIGTERM");
}

// Starts the tool, waits until it is where the case says, signals it and lets it end.
ToolResult RunUntilSignalled(const SignalCase& c) {
    const TestFile scenario(c.scenario);
    ToolStart start;
    start.full_output = c.full_output;
    ToolProcess tool(c.args, {scenario.ScenarioVariable()}, start);
    EXPECT_TRUE(tool.started());
    const bool ready =
        c.ready_out != nullptr ? tool.WaitForOutput(c.ready_out) : tool.WaitForError(c.ready_err);
    EXPECT_TRUE(ready) << "not seen: " << (c.ready_out != nullptr ? c.ready_out : c.ready_err);
    if (c.signal_number != 0) tool.Signal(c.signal_number);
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
        {indication.c_str(), {"listen"}, false, indicated, nullptr, SIGINT, 130, nullptr},
        {indication.c_str(), {"listen"}, false, indicated, nullptr, SIGTERM, 143, nullptr},
        {"", send, false, accepted, nullptr, SIGINT, 130, nullptr},
        {"", send, false, accepted, nullptr, SIGTERM, 143, nullptr},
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

// A call that does not return, into the library or into a write nobody reads, is not
// waited for: the tool leaves, saying which, after a signal or when --seconds are up.
TEST(ZemrilGpsTool, ASignalEndsTheToolWhenALibraryCallDoesNotReturn) {
    const char* const open = "RILC_OpenV2 blocks until another scenario plays";
    const char* const send_210 = "RILC_Send of 210 blocks until another scenario plays";
    const char* const send_300 = "RILC_Send of 300 blocks until another scenario plays";
    // The last of the library's lines before the command's first on standard output: GpsOpen's
    // last step for send, RegisterCallback for listen.
    const char* const opened = "RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler";
    const char* const registered = "RegisterCallback() new gZEMRilGpsCallback";
    const std::vector<std::string> send_named = {"send", "IndLppRequestAssistData", "0a"};
    const std::vector<std::string> listen_1s = {"listen", "--seconds", "1"};
    const std::vector<SignalCase> cases = {
        {"block open", {"send", "210"}, false, nullptr, open, SIGTERM, 143, "GpsOpen"},
        {"block open", {"listen"}, false, nullptr, open, SIGINT, 130, "GpsOpen"},
        {"block send 210", send_named, false, nullptr, send_210, SIGTERM, 143,
         "IndLppRequestAssistData"},
        {"block send any", {"send", "300"}, false, nullptr, send_300, SIGINT, 130, "RequestAGPS"},
        // The close the signal leads to is the call that does not return.
        {"block close",
         {"listen"},
         false,
         "listening until Ctrl-C\n",
         nullptr,
         SIGINT,
         130,
         "GpsClose"},
        {"", {"send", "210"}, true, nullptr, opened, SIGINT, 130, "writing standard output"},
        {"", {"listen"}, true, nullptr, registered, SIGTERM, 143, "writing standard output"},
        // --seconds bound the whole listen, whatever it waits for.
        {"block open", listen_1s, false, nullptr, open, 0, 4, "GpsOpen"},
        {"block close", listen_1s, false, "listening for 1 s; Ctrl-C stops\n", nullptr, 0, 4,
         "GpsClose"},
        {"", listen_1s, true, nullptr, registered, 0, 4, "writing standard output"},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(Label(c));
        const ToolResult r = RunUntilSignalled(c);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        EXPECT_EQ(r.signal, 0) << r.out << r.err;
        const std::string why = c.signal_number != 0 ? "interrupted" : "time is up (--seconds 1)";
        EXPECT_TRUE(Contains(r.err, "zemril-gps: " + why + "; " + c.held +
                                        " has not returned: leaving without waiting for it\n"))
            << r.err;
        EXPECT_FALSE(Contains(r.out, "GpsClose() = ")) << r.out;
    }
}

TEST(ZemrilGpsTool, HelpIsOnStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        const char* command;  // whose help it is: "" for the tool's own
    };
    const std::vector<Case> cases = {
        {{"--help"}, ""},
        {{"-h"}, ""},
        {{"help"}, ""},
        {{"list", "--help"}, "list"},
        {{"send", "--help"}, "send"},
        {{"send", "NoSuchRequest", "--help"}, "send"},
        {{"listen", "-h"}, "listen"},
        {{"demo", "--help"}, "demo"},
        {{"help", "send"}, "send"},
        {{"help", "listen"}, "listen"},
        {{"help", "trace"}, "trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string usage =
            std::string("usage: zemril-gps ") + (c.command[0] != '\0' ? c.command : "COMMAND");
        const std::string first = r.out.substr(0, r.out.find('\n'));
        EXPECT_TRUE(first == usage || first.rfind(usage + " ", 0) == 0) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// What is wrong is said in words: the one line a bad argument gets.
TEST(ZemrilGpsTool, UsageErrorsSayWhatIsWrong) {
    // Nobody reads the FIFO: a recording opened into it would wait for a reader forever. In
    // the working folder, for a name short enough to be quoted whole.
    const std::string fifo = "zemril-" + std::to_string(getpid()) + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::string not_regular =
        ", not a regular file: a recording is written to a regular file only";
    const std::vector<Case> cases = {
        {{"send", "-1"}, "zemril-gps: send: message id '-1' is out of range (0 to 4294967295)"},
        {{"send", "4294967296"},
         "zemril-gps: send: message id '4294967296' is out of range (0 to 4294967295)"},
        {{"help", "bogus"}, "zemril-gps: unknown command 'bogus' (see zemril-gps --help)"},
        {{"listen", "--record", "/dev/full"},
         "zemril-gps: listen: --record '/dev/full' is a character device" + not_regular},
        {{"listen", "--record", fifo},
         "zemril-gps: listen: --record '" + fifo + "' is a FIFO" + not_regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ToolProcess tool(c.args);
        const ToolResult r = tool.Finish(kPrompt);
        EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.line + "\n");
    }
    unlink(fifo.c_str());
}

// Read from a terminal, trace would seem to hang: it says what it waits for.
TEST(ZemrilGpsTool, TraceOnATerminalSaysItReadsStandardInput) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string input = ptsname(terminal);
    // Ctrl-D: the end of what is typed, whenever trace reads it.
    ASSERT_EQ(write(terminal, "\x04", 1), 1);
    const ToolResult r = RunTool({"trace"}, {}, input);
    close(terminal);
    // Nothing typed is no log: that is said too.
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(r.err.rfind("zemril-gps: trace: reading the log from standard input, to its end "
                          "(Ctrl-D); to read a file: zemril-gps trace FILE\n",
                          0),
              0u)
        << r.err;
    EXPECT_TRUE(
        Contains(r.err, "zemril-gps: trace: no Android log lines found: the input is empty"))
        << r.err;
    EXPECT_EQ(r.out, "");
}

// From the first instruction of main on, SIGINT and SIGTERM end the tool with 130 and 143,
// whatever the command: here each is pending before main begins, the soonest there is.
TEST(ZemrilGpsTool, ASignalFromTheStartEndsEveryCommandWithItsCode) {
    const TestFile scenario("after 0ms indicate 4007 0a\n");
    const TestFile recording("", "-recorded");
    const TestFile log("", "-log");
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"help", "send"},
        {"list"},
        {"trace"},
        {"trace", log.path()},
        {"bogus"},
        {"send", "210"},
        {"listen"},
        {"listen", "--seconds", "1", "--record", recording.path()},
        {"demo"},
    };
    for (const std::vector<std::string>& args : commands) {
        for (int signal_number : {SIGINT, SIGTERM}) {
            std::string label;
            for (const std::string& a : args) label += "[" + a + "]";
            SCOPED_TRACE(label + (signal_number == SIGINT ? " SIGINT" : " SIGTERM"));
            ToolStart start;
            start.pending_signals = {signal_number};
            ToolProcess tool(args, {scenario.ScenarioVariable()}, start);
            const ToolResult r = tool.Finish(kPrompt);
            EXPECT_EQ(r.exit_code, 128 + signal_number) << r.out << r.err;
            EXPECT_EQ(r.signal, 0) << "ended by the signal's default action";
            // Nothing is left open, nor a file cut short.
            EXPECT_EQ(Contains(r.out, "GpsOpen() = 0"), Contains(r.out, "GpsClose() = 0")) << r.out;
            const std::string recorded = ReadText(recording.path());
            EXPECT_TRUE(recorded.empty() || LastLine(recorded).rfind("# Ended ", 0) == 0)
                << recorded;
        }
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
        {"send", "GpsSetFreqAidingX", "0a"},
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
