// The trace reader on logs written by hand: the same story in logcat's threadtime, time
// and brief forms and the host liblog's, with other tags in between and two sender
// threads beside the radio client library's; lines tied per thread; damaged lines counted
// and never fatal; every text of the library's read back; the JSON.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestFile.h"
#include "Told.h"
#include "TraceTestFiles.h"
#include "lines/LibraryTexts.h"
#include "report/JsonReport.h"
#include "report/TextReport.h"
#include "story/EventText.h"
#include "story/TraceReader.h"

using namespace zemril_trace;
using zemril_test::Told;

namespace {

std::string ReadFixture(const std::string& name) {
    return zemril_test::ReadFile(zemril_test::DataFile(name));
}

// The events' words; where a response tells the line of its request, which differs from
// one fixture's layout to another's, that line is N.
std::vector<Told> Story(const TraceResult& r) {
    std::vector<Told> out;
    const std::regex request_line("request of line [0-9]+");
    for (const TraceEvent& e : r.events) {
        out.push_back(
            {e.pid, e.tid,
             std::regex_replace(DescribeTraceEvent(e), request_line, "request of line N")});
    }
    return out;
}

// The fixtures' story, with the thread ids of the formats that carry them: the positioning
// stack's main thread 1303, its sender threads 1310 and 1311, the radio client library's
// thread 1320, and two more processes whose client library cannot be used.
std::vector<Told> FixtureStory() {
    return {
        {1303, 1303, "binding: instance created"},
        {1303, 1303, "binding: libzemril-client.so loaded, its 7 entry points resolved"},
        {1303, 1303, "GpsOpen = 0: open, indications subscribed and the relay registered"},
        {1303, 1320,
         "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: dropped, no callback "
         "registered"},
        {1303, 1303, "RegisterCallback(0x5d2a40c0) = 0: registered"},
        {1303, 1320,
         "indication 4006 RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES, 1 byte: forwarded to the "
         "callback"},
        {1303, 1310, "request 209 LppProvideCapabilitiesInd, 3 bytes = 0: accepted"},
        {1303, 1311, "request 212 LppGpsErrorInd, 1 byte = 3: refused by the radio client library"},
        {1303, 1320,
         "response 209 LppProvideCapabilitiesInd, status 0, 2 bytes, channel 1: answers the "
         "request of line N (its process's first unanswered 209), after 3.0 ms"},
        {1303, 1320,
         "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: forwarded to the "
         "callback"},
        {1303, 1310, "request 216 SetGpsLockMode, length -1 = 3: not sent, invalid length"},
        {1303, 1311, "request 4294967295 (RequestAGPS), 0 bytes = 0: accepted"},
        {1303, 1320,
         "indication 4101 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 1 byte: decoded, state UNKNOWN, "
         "byte 80"},
        {1303, 1320,
         "indication 4050 (outside the catalogue), 0 bytes: logged as unknown, not forwarded"},
        {1303, 1320,
         "indication 4101 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 0 bytes: decoded, no state (no "
         "payload)"},
        {1303, 1303, "RegisterCallback = 7: refused, 0x5d2a40c0 is already registered"},
        {1303, 1303, "GpsClose = 0: closed"},
        {1303, 1311, "request 200 GpsSetFreqAiding, 0 bytes = 2: not sent, no connection open"},
        {2040, 2040, "binding: instance created"},
        {2040, 2040,
         "binding: libzemril-client.so lacks RILC_Reconnect (dlsym failure), counted as absent"},
        {2040, 2040, "binding: released, the entry points forgotten"},
        {2040, 2040, "GpsOpen = 4: failed, no client handle, closed again"},
        {2050, 2050, "binding: instance created"},
        {2050, 2050, "binding: no client library (dlopen of libzemril-client.so failed)"},
        {2050, 2050, "GpsOpen = 4: failed, no client handle, closed again"},
    };
}

// Without thread ids, and without times, which the latency rests on.
std::vector<Told> WithoutThreads(std::vector<Told> story, bool times) {
    for (Told& t : story) {
        t.tid = -1;
        if (!times) t.what = std::regex_replace(t.what, std::regex(", after [0-9.]+ ms"), "");
        t.what += " [by order]";
    }
    return story;
}

// Every line of `text` changed by `change`.
std::string EachLine(const std::string& text, std::string (*change)(const std::string&)) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out += change(line) + "\n";
    return out;
}

// The fixtures hold one line of the library's tag that is damaged: "msgId=abc".
void ExpectTheDamagedLine(const TraceResult& r, const std::string& text) {
    ASSERT_EQ(r.input.unparsed, 1u);
    ASSERT_EQ(r.input.unparsed_lines.size(), 1u);
    std::istringstream in(text);
    std::string line;
    for (size_t n = 0; n < r.input.unparsed_lines[0]; ++n) std::getline(in, line);
    EXPECT_NE(line.find("msgId=abc"), std::string::npos) << line;
}

TEST(TraceReader, EveryFormatTellsTheSameStory) {
    struct Case {
        const char* file;
        bool thread_ids;
        bool times;
    };
    // threadtime: both buffers mixed, as `adb logcat -b main -b radio` prints them; time:
    // the main buffer, then the radio buffer; brief: mixed, without times; host: the host
    // liblog's standard error.
    for (const Case& c : {Case{"threadtime.txt", true, true}, Case{"time.txt", false, true},
                          Case{"brief.txt", false, false}, Case{"host.txt", true, true}}) {
        SCOPED_TRACE(c.file);
        const std::string text = ReadFixture(c.file);
        ASSERT_FALSE(text.empty());
        const TraceResult r = ReadTrace(text);
        std::vector<Told> story = FixtureStory();
        if (c.file == std::string("host.txt")) {
            // The host liblog writes whole seconds: the latency is 0 ms.
            story[8].what = std::regex_replace(story[8].what, std::regex("3\\.0 ms"), "0.0 ms");
        }
        EXPECT_EQ(Story(r), c.thread_ids ? story : WithoutThreads(story, c.times));
        EXPECT_EQ(r.input.by_order, !c.thread_ids);
        EXPECT_EQ(TraceHeader(r.input).find("matched by order") != std::string::npos,
                  !c.thread_ids);
        ExpectTheDamagedLine(r, text);

        const std::map<unsigned int, IdCounts>& ids = r.summary.ids();
        ASSERT_EQ(ids.size(), 9u);
        EXPECT_EQ(ids.at(209).accepted, 1u);
        EXPECT_EQ(ids.at(209).responses, 1u);
        EXPECT_EQ(ids.at(212).refused, 1u);
        EXPECT_EQ(ids.at(216).invalid, 1u);
        EXPECT_EQ(ids.at(200).not_sent, 1u);
        EXPECT_EQ(ids.at(4294967295u).accepted, 1u);
        EXPECT_EQ(ids.at(4006).forwarded, 1u);
        EXPECT_EQ(ids.at(4007).forwarded, 1u);
        EXPECT_EQ(ids.at(4007).dropped, 1u);
        EXPECT_EQ(ids.at(4050).unknown, 1u);
        EXPECT_EQ(ids.at(4101).decoded, 2u);

        size_t anomalies = 0;
        for (const TraceEvent& e : r.events) anomalies += IsAnomaly(e);
        EXPECT_EQ(anomalies, 10u);
    }
}

std::string Crlf(const std::string& line) { return line + "\r"; }

// A bug report's threadtime lines carry the uid before the pid.
std::string WithUid(const std::string& line) {
    return std::regex_replace(line, std::regex("^(\\S+ \\S+) "), "$1 radio ");
}

TEST(TraceReader, LineEndingsUidsAndChunksChangeNothing) {
    const std::string text = ReadFixture("threadtime.txt");
    EXPECT_EQ(Story(ReadTrace(EachLine(text, Crlf))), FixtureStory());
    EXPECT_EQ(Story(ReadTrace(EachLine(text, WithUid))), FixtureStory());

    // One byte at a time, and without the last newline.
    TraceResult told;
    TraceReader reader(Timeline::kByFirstLine, [&told](const TraceEvent& e, bool counts) {
        if (counts) told.events.push_back(e);
    });
    const std::string cut = text.substr(0, text.size() - 1);
    for (char c : cut) reader.Feed(&c, 1);
    reader.Finish();
    EXPECT_EQ(Story(told), FixtureStory());
    EXPECT_EQ(reader.input().lines, ReadTrace(text).input.lines);
}

// Two senders whose lines interleave closer than either's outcome: by thread each keeps
// its own; without thread ids the outcome goes to the send logged last, and the output
// says the outcomes were matched by order.
TEST(TraceReader, InterleavedSendersAreToldApartByThread) {
    const std::string threadtime =
        "12-30 06:28:47.050  1303  1310 I LibZEMRil-Gps: RequestAGPS: msgId=212 data=0x1 "
        "data_len=1 callback=0x2\n"
        "12-30 06:28:47.050  1303  1311 I LibZEMRil-Gps: RequestAGPS: msgId=210 data=0x1 "
        "data_len=1 callback=0x2\n"
        "12-30 06:28:47.050  1303  1320 I LibZEMRil-Gps: ZEMRilClient__OnUnsolicitedResponse() "
        "msgId(4008), data(0x0x3), length(2)\n"
        "12-30 06:28:47.051  1303  1310 I libzemril-client: RilClientHelperDLImpl::Send\n"
        "12-30 06:28:47.051  1303  1311 I libzemril-client: RilClientHelperDLImpl::Send\n"
        "12-30 06:28:47.051  1303  1310 E LibZEMRil-Gps: RequestAGPS() Fail in gZEMRILC_Send() \n"
        "12-30 06:28:47.051  1303  1320 I LibZEMRil-Gps: ZEMRilClient__OnUnsolicitedResponse() "
        "RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO = 4008\n";
    const std::vector<Told> by_thread = {
        {1303, 1310, "request 212 LppGpsErrorInd, 1 byte = 3: refused by the radio client library"},
        {1303, 1311,
         "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends (last seen "
         "inside RILC_Send)"},
        {1303, 1320,
         "indication 4008 RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO, 2 bytes: forwarded to the "
         "callback"},
    };
    const TraceResult r = ReadTrace(threadtime);
    EXPECT_EQ(Story(r), by_thread);
    EXPECT_FALSE(r.input.by_order);

    const std::string brief = std::regex_replace(
        threadtime, std::regex("\\S+ \\S+ +(\\d+) +\\d+ (.) ([^:]+): "), "$2/$3($1): ");
    const TraceResult o = ReadTrace(brief);
    EXPECT_EQ(Story(o),
              (std::vector<Told>{
                  {1303, -1, "request 212 LppGpsErrorInd, 1 byte = 0: accepted [by order]"},
                  {1303, -1,
                   "request 210 IndLppRequestAssistData, 1 byte = 3: refused by the "
                   "radio client library [by order]"},
                  {1303, -1, by_thread[2].what + " [by order]"},
              }));
    EXPECT_TRUE(o.input.by_order);
    EXPECT_NE(TraceHeader(o.input).find("matched by order"), std::string::npos);
}

// A message the row's format prints: its fixed names where the library prints them, and
// for every other conversion a value printf could have written, chosen so that the values
// of one line go together (a name with its id, a state with its byte).
std::string SampleMessage(const TextRow& row) {
    const std::string word = row.text == Text::NAMED   ? "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA"
                             : row.text == Text::STATE ? "START"
                             : row.text == Text::DLSYM_FAILED ? "RILC_Send"
                                                              : "Word";
    std::string out;
    size_t fixed = 0;
    for (const char* p = row.format; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == 'z') ++p;
        switch (*p) {
            case 's':
                out += fixed < 2 && row.fixed[fixed] != nullptr ? row.fixed[fixed++] : word;
                break;
            case 'd':
                out += "4007";
                break;
            case 'u':
                out += "3";
                break;
            case 'p':
                out += "0x7f00cafe";
                break;
            case 'x':
                out += "01";
                break;
            default:
                ADD_FAILURE() << row.name << ": a conversion trace does not read: %" << *p;
        }
    }
    return out;
}

// Every text of the library's two tables, those no scenario produces among them, is read
// back as itself, in the buffer's tag and at the text's priority.
TEST(TraceReader, ReadsEveryTextTheLibraryLogs) {
    ASSERT_GT(kTextRowCount, 0u);
    for (size_t i = 0; i < kTextRowCount; ++i) {
        const TextRow& row = kTextRows[i];
        SCOPED_TRACE(row.name);
        ASSERT_EQ(&RowOf(row.text), &row);
        const char priority = row.priority == ZEMRIL_LOG_PRIORITY_ERROR ? 'E' : 'I';
        const std::string tag(row.tag == LogTag::kGps ? kGpsTag : kClientTag);
        const std::string line = "12-30 06:28:47.123  1303  1303 " + std::string(1, priority) +
                                 " " + tag + ": " + SampleMessage(row);
        LogLine read;
        ASSERT_EQ(ReadLogLine(line, &read), LineKind::kOurs) << line;
        Record r;
        ASSERT_TRUE(Recognise(read, &r)) << line;
        EXPECT_EQ(r.text, row.text) << line;
        const TraceResult told = ReadTrace(line + "\n");
        EXPECT_EQ(told.input.ours, 1u) << line;
        EXPECT_EQ(told.input.unparsed, 0u) << line;
    }
}

TEST(TraceReader, DamagedLinesAreCountedAndOtherTagsSkipped) {
    const std::string tt = "12-30 06:28:47.123  1303  1303 I ";
    struct Case {
        std::string line;
        unsigned long long unparsed;
    };
    const std::vector<Case> cases = {
        // Cut short, or with a field that is not what the library prints.
        {"LibZEMRil-Gps I 12-30 06:2", 1},
        {"12-30 06:28:47.123  1303  13x3 I LibZEMRil-Gps: GpsOpen() gZEMRILC_Open() ... OK.", 1},
        {"I/LibZEMRil-Gps(12a3): GpsClose() gZEMRILC_Close() ... OK.", 1},
        {tt + "LibZEMRil-Gps: GpsOpen() gZEMRILC_Open() ... OK. and more", 1},
        {tt + "LibZEMRil-Gps: RequestAGPS: msgId=4294967296 data=0x1 data_len=0 callback=0x2", 1},
        {tt + "LibZEMRil-Gps: RequestAGPS: msgId=210 data=0x1 data_len=0", 1},
        {tt + "libzemril-client: RilClientHelperDLImpl::Init error: dlsym failure(RILC_Bogus)", 1},
        // In form the library's, in content not: a name that does not go with its id, a
        // state that does not go with its byte, a byte printed as the library never does.
        {tt + "LibZEMRil-Gps: ZEMRilClient__OnUnsolicitedResponse() RILC_UNSOL_GPS_NFW_MODE = 4007",
         1},
        {tt + "LibZEMRil-Gps: UE position update request state=START(00)", 1},
        {tt + "LibZEMRil-Gps: UE position update request state=UNKNOWN(80)", 1},
        {tt + "LibZEMRil-Gps: GpsClose() on the wrong tag's text", 1},
        {"I/LibZEMRil-Gps( 1303): " + std::string(5000, 'x'), 1},
        // Not the library's: its tags in other components' text.
        {"libzemril-client (emulator): my.scenario:3: unknown action 'reply'", 0},
        {"12-30 06:28:47.123   812   812 E linker  : library \"libzemril-client.so\" not found", 0},
        {"I/LibZEMRil-GpsX( 1303): GpsClose() gZEMRILC_Close() ... OK.", 0},
        {"--------- beginning of main", 0},
        {std::string("\xff\xfe\0LibZEMRil-Gps\0\x01", 19), 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 100));
        const TraceResult r = ReadTrace(c.line + "\n");
        EXPECT_EQ(r.input.unparsed, c.unparsed);
        EXPECT_EQ(r.input.ours, 0u);
        EXPECT_TRUE(r.events.empty());
        EXPECT_EQ(r.input.lines, 1u);
    }
}

// The event of `kind` that begins at input line `line`.
const TraceEvent* EventAt(const TraceResult& r, TraceEvent::Kind kind, size_t line) {
    for (const TraceEvent& e : r.events) {
        if (e.kind == kind && e.line == line) return &e;
    }
    return nullptr;
}

std::string JsonOf(const TraceEvent* e) { return e != nullptr ? TraceEventJson(*e) : "none"; }

// The modem's lengths are unsigned long as logged: past 2^63 - 1 they are read, told and
// written to JSON as they stand, not clamped to the largest signed value.
TEST(TraceReader, LengthsAreTheUnsigned64BitValuesLogged) {
    const TraceResult r = ReadTrace(
        "12-30 06:28:47.040  1303  1320 I LibZEMRil-Gps: ZEMRilClient__OnUnsolicitedResponse() "
        "msgId(4006), data(0x0x7b4c001020), length(18446744073709551615)\n"
        "12-30 06:28:47.040  1303  1320 I LibZEMRil-Gps: ZEMRilClient__OnUnsolicitedResponse() "
        "RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES = 4006\n"
        "12-30 06:28:47.053  1303  1320 I LibZEMRil-Gps: ZEMRilClient_OnResponse(msgId(209), "
        "status(0), data(0x0x7b4c003000), length(9223372036854775808), channel(1)++\n"
        "12-30 06:28:47.053  1303  1320 I LibZEMRil-Gps: ZEMRilClient_OnResponse() Unkonwn "
        "msgId = 209\n");
    const TraceEvent* indication = EventAt(r, TraceEvent::kIndication, 1);
    const TraceEvent* response = EventAt(r, TraceEvent::kResponse, 3);
    ASSERT_NE(indication, nullptr);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(indication->size, 18446744073709551615ull);
    EXPECT_EQ(response->size, 9223372036854775808ull);
    EXPECT_NE(DescribeTraceEvent(*indication).find(", 18446744073709551615 bytes: forwarded"),
              std::string::npos)
        << DescribeTraceEvent(*indication);
    EXPECT_NE(DescribeTraceEvent(*response).find("9223372036854775808 bytes"), std::string::npos)
        << DescribeTraceEvent(*response);
    EXPECT_NE(JsonOf(indication).find("\"length\":18446744073709551615,"), std::string::npos)
        << JsonOf(indication);
    EXPECT_NE(JsonOf(response).find("\"length\":9223372036854775808,"), std::string::npos)
        << JsonOf(response);
}

TEST(TraceReader, JsonCarriesTheDocumentedFields) {
    const TraceResult r = ReadTrace(ReadFixture("threadtime.txt"));
    ASSERT_EQ(r.events.size(), FixtureStory().size());
    EXPECT_EQ(JsonOf(EventAt(r, TraceEvent::kIndication, 13)),
              "{\"event\":\"indication\",\"line\":13,\"time\":\"12-30 06:28:47.020\",\"pid\":1303,"
              "\"tid\":1320,\"matched\":\"thread\",\"id\":4007,\"name\":\"RILC_UNSOL_GPS_LPP_"
              "PROVIDE_ASSIST_DATA\",\"length\":4,\"fate\":\"no-callback\",\"anomaly\":true,"
              "\"text\":\"indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: "
              "dropped, no callback registered\"}");
    EXPECT_EQ(JsonOf(EventAt(r, TraceEvent::kIndication, 33)),
              "{\"event\":\"indication\",\"line\":33,\"time\":\"12-30 06:28:47.070\",\"pid\":1303,"
              "\"tid\":1320,\"matched\":\"thread\",\"id\":4101,\"name\":\"RILC_UNSOL_NTN_UE_"
              "POSITION_UPDATE_REQ\",\"length\":1,\"fate\":\"decoded\",\"state\":\"UNKNOWN\","
              "\"state_byte\":\"80\",\"anomaly\":false,\"text\":\"indication 4101 RILC_UNSOL_NTN_"
              "UE_POSITION_UPDATE_REQ, 1 byte: decoded, state UNKNOWN, byte 80\"}");
    EXPECT_EQ(JsonOf(EventAt(r, TraceEvent::kRequest, 21)),
              "{\"event\":\"request\",\"line\":21,\"time\":\"12-30 06:28:47.052\",\"pid\":1303,"
              "\"tid\":1311,\"matched\":\"thread\",\"id\":212,\"name\":\"LppGpsErrorInd\","
              "\"length\":1,\"outcome\":\"refused\",\"status\":3,\"anomaly\":true,\"text\":"
              "\"request 212 LppGpsErrorInd, 1 byte = 3: refused by the radio client library\"}");
    EXPECT_EQ(JsonOf(EventAt(r, TraceEvent::kBinding, 48)),
              "{\"event\":\"binding\",\"line\":48,\"time\":\"12-30 06:28:48.000\",\"pid\":2040,"
              "\"tid\":2040,\"matched\":\"thread\",\"step\":\"entry-point-missing\","
              "\"entry_point\":\"RILC_Reconnect\",\"anomaly\":true,\"text\":\"binding: "
              "libzemril-client.so lacks RILC_Reconnect (dlsym failure), counted as absent\"}");
    EXPECT_EQ(JsonOf(EventAt(r, TraceEvent::kOpen, 51)),
              "{\"event\":\"open\",\"line\":51,\"time\":\"12-30 06:28:48.002\",\"pid\":2040,"
              "\"tid\":2040,\"matched\":\"thread\",\"outcome\":\"no-handle\",\"closed_again\":"
              "true,\"status\":4,\"anomaly\":true,\"text\":\"GpsOpen = 4: failed, no client "
              "handle, closed again\"}");

    const std::string summary = TraceSummaryJson(r.summary, r.input);
    EXPECT_EQ(summary.rfind("{\"event\":\"summary\",\"lines\":61,\"library_lines\":53,"
                            "\"unparsed\":1,\"unparsed_lines\":[41],\"matched_by_order\":false,"
                            "\"by_text\":false,\"boots\":1,\"ids\":[{\"id\":200,\"name\":"
                            "\"GpsSetFreqAiding\",\"requests\":{\"accepted\":0,\"refused\":0,"
                            "\"invalid\":0,\"not_sent\":1,\"undecided\":0},\"indications\":{"
                            "\"forwarded\":0,\"decoded\":0,\"dropped\":0,\"unknown\":0,"
                            "\"undecided\":0},\"responses\":0},",
                            0),
              0u)
        << summary;
    EXPECT_NE(summary.find("{\"id\":209,\"name\":\"LppProvideCapabilitiesInd\",\"requests\":{"
                           "\"accepted\":1,\"refused\":0,\"invalid\":0,\"not_sent\":0,"
                           "\"undecided\":0},\"indications\":{\"forwarded\":0,\"decoded\":0,"
                           "\"dropped\":0,\"unknown\":0,\"undecided\":0},\"responses\":1,"
                           "\"latency\":{\"paired\":1,\"unanswered\":0,\"median_us\":3000,"
                           "\"max_us\":3000}}"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("\"anomalies\":[{\"line\":13,\"count\":1,\"text\":\"12-30 "
                           "06:28:47.020   1303   1320  indication 4007"),
              std::string::npos)
        << summary;
}

}  // namespace
