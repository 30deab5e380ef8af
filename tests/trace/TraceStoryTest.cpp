// What trace concludes from small hand-written logs, one table per concern: outcomes the
// log decides and those it does not, with the reason; processes, crashes and boots; time
// order; responses paired with their requests; anomalies grouped. Each row is a log and
// the story it must tell, word for word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Told.h"
#include "report/TextReport.h"
#include "story/EventText.h"
#include "story/TraceReader.h"

using namespace zemril_trace;
using zemril_test::Told;

namespace {

// One logcat threadtime line at 06:28:<seconds>.
std::string At(const char* seconds, long pid, long tid, char priority, const char* tag,
               const std::string& message) {
    // Only the fixed-width front goes through this buffer. The message is appended as a string, so
    // a long one is not cut.
    char head[96];
    // Gives for instance "12-30 06:28:47.050  1303  1310 I LibZEMRil-Gps: ", with the ids padded
    // to five columns as logcat does.
    snprintf(head, sizeof(head), "12-30 06:28:%s %5ld %5ld %c %s: ", seconds, pid, tid, priority,
             tag);
    return head + message + "\n";
}

// The library's lines, on pid 1303, thread `tid`.
std::string Gps(const char* s, long tid, const std::string& m, char p = 'I') {
    // The priority comes last and defaults to 'I', so that only the error lines have to name
    // theirs.
    return At(s, 1303, tid, p, "LibZEMRil-Gps", m);
}
// The lines of the client helper, which carry its own tag and the class name in front. They show
// which call a thread has entered, such as "Send" or "Open", and so supply the "last seen inside"
// part of a story.
std::string Client(const char* s, long tid, const std::string& m, char p = 'I') {
    return At(s, 1303, tid, p, "libzemril-client", "RilClientHelperDLImpl::" + m);
}
// One line that begins a request and says nothing of its outcome, which is left to what follows on
// the same thread. The length is fixed at 1, hence "1 byte" in the stories.
std::string Request(const char* s, long tid, unsigned id) {
    return Gps(s, tid,
               "RequestAGPS: msgId=" + std::to_string(id) +
                   " data=0x7b4c002000 data_len=1 callback=0x5d2a4100");
}
// An indication reaching the relay, on the radio client library's thread 1320. The "0x" is written
// in front of text that may have its own, so "0x7b4c001020" is logged as "0x0x7b4c001020" and
// "(nil)" as "0x(nil)"; the reader has to take both.
std::string Arrived(const char* s, unsigned id, const char* data, unsigned long length) {
    return Gps(s, 1320,
               "ZEMRilClient__OnUnsolicitedResponse() msgId(" + std::to_string(id) + "), data(0x" +
                   data + "), length(" + std::to_string(length) + ")");
}
// The line that settles the fate of the indication before it on thread 1320: without it the
// indication has no outcome.
std::string Named(const char* s, unsigned id, const char* name) {
    return Gps(
        s, 1320,
        std::string("ZEMRilClient__OnUnsolicitedResponse() ") + name + " = " + std::to_string(id));
}
// Both lines that one response leaves on thread 1320. They must be told as a single event, of
// status 0, 2 bytes and channel 1.
std::string Response(const char* s, unsigned id) {
    return Gps(s, 1320,
               "ZEMRilClient_OnResponse(msgId(" + std::to_string(id) +
                   "), status(0), data(0x0x7b4c003000), length(2), channel(1)++") +
           Gps(s, 1320, "ZEMRilClient_OnResponse() Unkonwn msgId = " + std::to_string(id));
}
// A successful open, on the caller's thread 1303.
std::string OpenLines() {
    // The line with "OK." comes twice with the same words, first after the connection is opened
    // and again after the relay is registered. Only the second means that GpsOpen succeeded, so a
    // log ending between them tells of an open that did not return.
    return Client("47.010", 1303, "Open") +
           Gps("47.011", 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
           Client("47.011", 1303, "RegisterUnsolicitedResponseHandler") +
           Gps("47.012", 1303, "GpsOpen() gZEMRILC_Open() ... OK.");
}
// The words for the log of OpenLines, shared by the tables so that they change in one place.
constexpr const char kOpened[] =
    "GpsOpen = 0: open, indications subscribed and the relay registered";
constexpr const char kAssist[] = "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA";
constexpr const char kNtn[] = "RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ";

// One case of a table. The log is built from the helpers above, and each line counts from 1, so
// adding one can change line numbers quoted in the story.
struct Row {
    const char* name;
    std::string log;
    std::vector<Told> story;
};

// Turns the events into the form in which the tables are written: process id, thread id and words.
// An event that belongs to no process or thread has -1 in that place.
std::vector<Told> Story(const TraceResult& r) {
    std::vector<Told> out;
    for (const TraceEvent& e : r.events) {
        // A pid can be used by several processes in turn. The first goes unmarked, and from the
        // second on the words start with its number, such as "(process 2) ", so that events with
        // the same pid can still be told apart.
        const std::string process =
            e.process > 1 ? "(process " + std::to_string(e.process) + ") " : "";
        out.push_back({e.pid, e.tid, process + DescribeTraceEvent(e)});
    }
    return out;
}

// Runs every row even after one fails, with the row's name added to each failure. The stories are
// compared whole, so an event too many is an error just as a missing one is.
void ExpectStories(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TraceResult r = ReadTrace(row.log);
        EXPECT_EQ(Story(r), row.story);
        for (const TraceEvent& e : r.events) {
            // Holds for all rows without being written in any: an event without a decided outcome,
            // or one that carries a reason, must count as an anomaly, so that the summary does not
            // pass over it.
            if (e.outcome == TraceEvent::kUndecided || e.reason != TraceEvent::kNoReason) {
                EXPECT_TRUE(IsAnomaly(e)) << DescribeTraceEvent(e);
            }
        }
    }
}

// The library logs no line when a send succeeds, so success is inferred: once the thread goes on
// to its next call, the one before must have returned. In the first row request 203 on thread 1310
// proves 210 accepted, while 203 itself is refused by its error line. If the log stops first, or
// lines may be missing in between, no outcome is claimed.
TEST(TraceStory, AnOutcomeIsToldOnlyWhereItsThreadDecidesIt) {
    // The rows go from requests to open and close, then binding and indications. Lines count as
    // evidence only if they show that the call returned: a response on the sender's own thread can
    // arrive while the send is still running, so it proves nothing. A damaged line such as
    // "msgId=abc" has the same effect as dropped lines, because what it said is unknown; the
    // request before it stays undecided, and the one after it is judged normally.
    ExpectStories({
        {"a request whose thread logs again was accepted",
         Request("47.050", 1310, 210) + Client("47.050", 1310, "Send") +
             Request("47.060", 1310, 203) +
             Gps("47.060", 1310, "RequestAGPS() Fail in gZEMRILC_Send() ", 'E'),
         {{1303, 1310, "request 210 IndLppRequestAssistData, 1 byte = 0: accepted"},
          {1303, 1310,
           "request 203 GpsMoLocationReq, 1 byte = 3: refused by the radio client library"}}},
        {"a request the log ends after",
         Request("47.050", 1310, 210),
         {{1303, 1310, "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends"}}},
        {"a send the log ends inside",
         Request("47.050", 1310, 210) + Client("47.050", 1310, "Send"),
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends (last seen "
           "inside RILC_Send)"}}},
        {"a response on the sender's own thread proves nothing of the send's return",
         Request("47.050", 1310, 210) + Client("47.050", 1310, "Send") +
             Gps("47.051", 1310,
                 "ZEMRilClient_OnResponse(msgId(210), status(0), data(0x(nil)), length(0), "
                 "channel(1)++"),
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends (last seen "
           "inside RILC_Send)"},
          {1303, 1310,
           "response 210 IndLppRequestAssistData, status 0, 0 bytes, channel 1: answers the "
           "request of line 1 (its process's first unanswered 210), after 1.0 ms"}}},
        {"logd dropped the process's lines between the send and the thread's next line",
         Request("47.050", 1310, 210) + Client("47.050", 1310, "Send") +
             At("47.055", 1303, 1310, 'I', "chatty",
                "uid=1000(system) Binder:1303_2 expire 4 lines") +
             Request("47.060", 1310, 203) + Client("47.060", 1310, "Send") +
             Gps("47.060", 1310, "RequestAGPS() Fail in gZEMRILC_Send() ", 'E'),
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: lines were dropped here "
           "(last seen inside RILC_Send)"},
          {1303, 1310, "logd dropped 4 lines of process 1303 here (chatty)"},
          {1303, 1310,
           "request 203 GpsMoLocationReq, 1 byte = 3: refused by the radio client library"}}},
        {"a damaged line of ours on the thread",
         Request("47.050", 1310, 210) + Gps("47.051", 1310, "RequestAGPS: msgId=abc") +
             Request("47.060", 1310, 203) +
             Gps("47.060", 1310, "RequestAGPS() gZEMRILC_Handle == NULL", 'E'),
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: lines were dropped here"},
          {1303, 1310, "request 203 GpsMoLocationReq, 1 byte = 2: not sent, no connection open"}}},
        {"an open the log ends inside, before and after its first OK.",
         Client("47.010", 1303, "Open"),
         {{1303, 1303,
           "GpsOpen: did not return in the log: hung inside RILC_OpenV2, or the log ends"}}},
        {"an open the log ends in while the relay is registered",
         Client("47.010", 1303, "Open") + Gps("47.011", 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
             Client("47.011", 1303, "SetIndicationFilter") +
             Client("47.011", 1303, "SetIndicationFilter filter=0x7ffd5a1c3e10 size=30", 'E') +
             Client("47.012", 1303, "RegisterUnsolicitedResponseHandler"),
         {{1303, 1303,
           "GpsOpen: did not return in the log: hung inside RILC_RegisterUnsolicitedHandler, or "
           "the log ends"}}},
        {"a close the log ends inside",
         OpenLines() + Client("47.090", 1303, "Close"),
         {{1303, 1303, kOpened},
          {1303, 1303,
           "GpsClose: did not return in the log: hung inside RILC_Close, or the log ends"}}},
        {"a close followed at once by an open: a reopen's lines are the same",
         OpenLines() + Client("47.090", 1303, "Close") +
             Gps("47.090", 1303, "GpsClose() gZEMRILC_Close() ... OK.") +
             Client("47.091", 1303, "Open") +
             Gps("47.091", 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
             Client("47.091", 1303, "RegisterUnsolicitedResponseHandler") +
             Gps("47.092", 1303, "GpsOpen() gZEMRILC_Open() ... OK."),
         {{1303, 1303, kOpened},
          {1303, 1303,
           "GpsClose = 0: closed (or the close a GpsOpen makes of the connection left open "
           "before it opens again: the lines are the same)"},
          {1303, 1303, kOpened}}},
        {"an Init the log ends in has not loaded",
         Client("47.000", 1303, "RilClientHelperDLImpl create instance") +
             Client("47.000", 1303, "Init"),
         {{1303, 1303, "binding: instance created"},
          {1303, 1303,
           "binding: Init did not return in the log: hung inside the dlopen of "
           "libzemril-client.so, or the log ends"}}},
        {"an indication whose fate line is missing, and one the log ends after",
         Arrived("47.020", 4007, "0x7b4c001020", 4) + Arrived("47.021", 4007, "0x7b4c001040", 4) +
             Named("47.021", 4007, kAssist) + Arrived("47.022", 4008, "0x7b4c001040", 2),
         {{1303, 1320,
           "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: no outcome: the "
           "line that tells it is missing"},
          {1303, 1320,
           "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: forwarded to the "
           "callback"},
          {1303, 1320,
           "indication 4008 RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO, 2 bytes: no outcome: the log "
           "ends"}}},
        {"a 1-byte 4101 without its state line has a payload all the same",
         Arrived("47.070", 4101, "0x7b4c001060", 1) + Named("47.070", 4101, kNtn) +
             Arrived("47.080", 4101, "(nil)", 0) + Named("47.080", 4101, kNtn) +
             Arrived("47.090", 4101, "0x7b4c001060", 1) + Named("47.090", 4101, kNtn),
         {{1303, 1320,
           "indication 4101 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 1 byte: decoded, its state "
           "line is not in the log: the line that tells it is missing"},
          {1303, 1320,
           "indication 4101 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 0 bytes: decoded, no state "
           "(no payload)"},
          {1303, 1320,
           "indication 4101 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 1 byte: decoded, its state "
           "line is not in the log: the log ends"}}},
    });
}

// An invalid length and a refusal both make the call return 3, but they have separate columns in
// the summary, as has a request whose outcome is unknown.
TEST(TraceStory, UndecidedAndInvalidAreCountedApart) {
    // The error line settles the first request as invalid. The second has nothing after it on its
    // thread, so it stays undecided and must not be added to either of the other counts.
    const TraceResult r =
        ReadTrace(Request("47.050", 1310, 216) +
                  Gps("47.050", 1310, "RequestAGPS() invalid data_len = -1", 'E') +
                  Request("47.060", 1310, 216));
    // at() throws when the id has no counts, so a request lost in reading shows up as a failure
    // here.
    const IdCounts& c = r.summary.ids().at(216);
    EXPECT_EQ(c.invalid, 1u);
    EXPECT_EQ(c.refused, 0u);
    EXPECT_EQ(c.undecided, 1u);
    const std::string text = TraceSummaryText(r.summary, r.input);
    // Checks the names and the order of the columns, which other tests rely on when they match
    // whole rows of numbers.
    EXPECT_NE(text.find("accepted refused invalid not-sent undecided"), std::string::npos) << text;
}

// A crash dump as the platform writes it for process 1303, thread 1310, whose backtrace
// passes through the radio client library's RILC_Send.
std::string CrashOf1303() {
    // The lines come from three processes: the dying one, the dumper with pid 2222, and
    // tombstoned. The crashed process therefore has to be found from the pid inside the text, not
    // from the line's own columns. All of them speak of one crash, which must be told once. Frame
    // 01 lies in the client library, and its function is the one the story names.
    return At("48.000", 1303, 1310, 'F', "libc",
              "Fatal signal 6 (SIGABRT), code -1 (SI_QUEUE) in tid 1310 (Binder:1303_2), pid 1303 "
              "(gnss)") +
           At("48.100", 2222, 2222, 'F', "DEBUG",
              "pid: 1303, tid: 1310, name: Binder:1303_2  >>> /vendor/bin/gnss <<<") +
           At("48.100", 2222, 2222, 'F', "DEBUG",
              "signal 6 (SIGABRT), code -1 (SI_QUEUE), fault addr --------") +
           At("48.101", 2222, 2222, 'F', "DEBUG",
              "      #00 pc 000000000004e7c8  /apex/com.android.runtime/lib64/bionic/libc.so "
              "(abort+168) (BuildId: 1234)") +
           At("48.101", 2222, 2222, 'F', "DEBUG",
              "      #01 pc 00000000000011b4  /vendor/lib64/libzemril-client.so (RILC_Send+40)") +
           At("48.101", 2222, 2222, 'F', "DEBUG",
              "      #02 pc 0000000000002210  /vendor/lib64/libzemril-gps.so (RequestAGPS+52)") +
           At("48.200", 512, 512, 'E', "tombstoned",
              "Tombstone written to: /data/tombstones/tombstone_01");
}

// What ends a process ends its open calls, and the reason given must be the closest one known: a
// crash, a pid taken by a new process, or a restart of the device, rather than simply the end of
// the log.
TEST(TraceStory, ProcessesCrashesAndBoots) {
    // A crash settles all threads of its process: in the first row both the send on 1310 and the
    // indication on 1320 are left without an outcome. A second "create instance" under the same
    // pid can only be a new process, since one process creates it once, so what follows is marked
    // "(process 2)". In the bug report the older boot stands second in the text but is told first,
    // and its request cannot be decided by lines of the later boot.
    ExpectStories({
        {"a process that crashes inside a send",
         Request("47.050", 1310, 210) + Client("47.050", 1310, "Send") +
             Arrived("47.060", 4007, "0x7b4c001020", 4) + CrashOf1303(),
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: the process crashed (last "
           "seen inside RILC_Send)"},
          {1303, 1320,
           "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: no outcome: the "
           "process crashed"},
          {1303, 1310, "process 1303 crashed (signal 6) in RILC_Send, thread 1310"}}},
        {"a crash inside a bug report's section, whose lines are held to be merged",
         "------ SYSTEM LOG (logcat -v threadtime -v printable -v uid -d *:v) ------\n" +
             Request("47.050", 1310, 210) + Client("47.050", 1310, "Send") + CrashOf1303() +
             "------ 0.512s was the duration of 'SYSTEM LOG' ------\n",
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: the process crashed (last "
           "seen inside RILC_Send)"},
          {1303, 1310, "process 1303 crashed (signal 6) in RILC_Send, thread 1310"}}},
        {"another process's crash is not told",
         Request("47.050", 1310, 210) + Request("47.060", 1310, 210) +
             At("48.000", 4444, 4444, 'F', "libc",
                "Fatal signal 11 (SIGSEGV), code 1 (SEGV_MAPERR) in tid 4444 (app), pid 4444 "
                "(app)"),
         {{1303, 1310, "request 210 IndLppRequestAssistData, 1 byte = 0: accepted"},
          {1303, 1310, "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends"}}},
        {"a pid taken by a new process, after the old one crashed",
         Request("47.050", 1310, 210) + CrashOf1303() +
             Client("49.000", 1303, "RilClientHelperDLImpl create instance"),
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: the process crashed"},
          {1303, 1310, "process 1303 crashed (signal 6) in RILC_Send, thread 1310"},
          {1303, 1303, "(process 2) binding: instance created"}}},
        {"a pid taken by a new process: a second instance",
         Client("47.000", 1303, "RilClientHelperDLImpl create instance") +
             Request("47.050", 1310, 210) +
             Client("49.000", 1303, "RilClientHelperDLImpl create instance"),
         {{1303, 1303, "binding: instance created"},
          {1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: the process died (a new "
           "process took its pid)"},
          {1303, 1303, "(process 2) binding: instance created"}}},
        {"a bug report: the previous boot, then this one",
         "== dumpstate: 2026-12-30 06:30:00\n"
         "------ SYSTEM LOG (logcat -v threadtime -v printable -v uid -d *:v) ------\n" +
             Request("47.060", 1310, 203) +
             Gps("47.060", 1310, "RequestAGPS() Fail in gZEMRILC_Send() ", 'E') +
             "------ 0.512s was the duration of 'SYSTEM LOG' ------\n"
             "------ LAST LOGCAT (logcat -L -b all -v threadtime -v printable -v uid -d *:v) "
             "------\n" +
             Request("40.000", 1310, 210) + Client("40.000", 1310, "Send") +
             "------ 0.100s was the duration of 'LAST LOGCAT' ------\n",
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte: no outcome: the device restarted (its "
           "boot's log ends) (last seen inside RILC_Send)"},
          {-1, -1, "the log of the previous boot ends here; what follows is a later boot"},
          {1303, 1310,
           "request 203 GpsMoLocationReq, 1 byte = 3: refused by the radio client library"}}},
        {"a dump that timed out",
         "------ SYSTEM LOG (logcat -v threadtime -d *:v) ------\n" + Request("47.050", 1310, 210) +
             "*** command 'logcat -v threadtime -d *:v' timed out after 10.000s (killing pid "
             "4321)\n",
         {{1303, 1310, "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends"},
          {-1, -1, "the log is incomplete: a dump timed out here"}}},
    });
}

// Lines in one stream keep the order in which they were logged, whatever their times say. Times
// are used to merge streams that were dumped one after the other, as with the main and radio
// buffers.
TEST(TraceStory, TimeOrder) {
    // From 06:28:47.050 to 05:28:47.060 the clock goes back almost an hour, told as 1 h 0 min, and
    // the events stay in place. A step from 48 to 47 in a format of whole seconds is not reported.
    // In the merged row the radio lines fall between the main ones: "Open" at 47.010 comes before
    // the "OK." lines at 47.011 and 47.013, and without the merge the open would seem to begin
    // after it had ended.
    ExpectStories({
        {"inside one stream the log's order holds, across a clock that went back",
         Request("47.050", 1310, 210) +
             Gps("47.050", 1310, "RequestAGPS() Fail in gZEMRILC_Send() ", 'E') +
             "12-30 05:28:47.060  1303  1310 I LibZEMRil-Gps: RequestAGPS: msgId=203 "
             "data=0x7b4c002000 data_len=1 callback=0x5d2a4100\n"
             "12-30 05:28:47.060  1303  1310 E LibZEMRil-Gps: RequestAGPS() gZEMRILC_Handle == "
             "NULL\n",
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte = 3: refused by the radio client library"},
          {-1, -1, "the clock went back 1 h 0 min at line 3"},
          {1303, 1310, "request 203 GpsMoLocationReq, 1 byte = 2: not sent, no connection open"}}},
        {"times of whole seconds that go back one, as two threads' lines cross a second's "
         "turn, are no clock step",
         "LibZEMRil-Gps I 12-30 06:28:48  1303  1310 RequestAGPS: msgId=210 data=0x7b4c002000 "
         "data_len=1 callback=0x5d2a4100\n"
         "LibZEMRil-Gps E 12-30 06:28:48  1303  1310 RequestAGPS() Fail in gZEMRILC_Send() \n"
         "LibZEMRil-Gps I 12-30 06:28:47  1303  1311 RequestAGPS: msgId=203 data=0x7b4c002000 "
         "data_len=1 callback=0x5d2a4100\n"
         "LibZEMRil-Gps E 12-30 06:28:47  1303  1311 RequestAGPS() gZEMRILC_Handle == NULL\n",
         {{1303, 1310,
           "request 210 IndLppRequestAssistData, 1 byte = 3: refused by the radio client library"},
          {1303, 1311, "request 203 GpsMoLocationReq, 1 byte = 2: not sent, no connection open"}}},
        {"a buffer dumped after the other is merged by time",
         "--------- beginning of main\n" +
             Gps("47.011", 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
             Gps("47.013", 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
             Request("47.050", 1310, 210) + "--------- beginning of radio\n" +
             Client("47.000", 1303, "RilClientHelperDLImpl create instance") +
             Client("47.001", 1303, "Init") + Client("47.010", 1303, "Open") +
             Client("47.051", 1310, "Send"),
         {{1303, 1303, "binding: instance created"},
          {1303, 1303, "binding: libzemril-client.so loaded, its 7 entry points resolved"},
          {1303, 1303, kOpened},
          {1303, 1310, "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends"}}},
    });
}

// A response carries only the message id, not which request it answers, so it goes to the oldest
// request of its process with that id that is still unanswered. The text says so, as the pairing
// is a conclusion and not something logged.
TEST(TraceStory, ResponsesArePairedWithTheirRequests) {
    // The first response, at 47.060, takes the request of 47.050, which gives 10.0 ms. The second,
    // at 47.070, takes that of 47.052, which gives 18.0 ms. The third request, of 47.053, is left
    // over, and the log goes on to 52.053, hence "no response in 5.0 s", on no thread. In the
    // second row no response is logged at all, so the silence says nothing and no request is
    // reported as unanswered.
    ExpectStories({
        {"the first unanswered request of the same id answers; one left unanswered",
         Request("47.050", 1310, 210) + Request("47.052", 1310, 210) +
             Request("47.053", 1310, 210) + Response("47.060", 210) + Response("47.070", 210) +
             Gps("52.053", 1303, "GpsClose() gZEMRILC_Close() ... OK."),
         {{1303, 1310, "request 210 IndLppRequestAssistData, 1 byte = 0: accepted"},
          {1303, 1310, "request 210 IndLppRequestAssistData, 1 byte = 0: accepted"},
          {1303, 1310, "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends"},
          {1303, 1320,
           "response 210 IndLppRequestAssistData, status 0, 2 bytes, channel 1: answers the "
           "request of line 1 (its process's first unanswered 210), after 10.0 ms"},
          {1303, 1320,
           "response 210 IndLppRequestAssistData, status 0, 2 bytes, channel 1: answers the "
           "request of line 2 (its process's first unanswered 210), after 18.0 ms"},
          {1303, 1303, "GpsClose = 0: closed"},
          {1303, -1, "request 210 IndLppRequestAssistData (line 3): no response in 5.0 s"}}},
        {"a process whose callbacks log nothing has no unanswered requests",
         Request("47.050", 1310, 210) + Request("47.052", 1310, 203),
         {{1303, 1310, "request 210 IndLppRequestAssistData, 1 byte = 0: accepted"},
          {1303, 1310, "request 203 GpsMoLocationReq, 1 byte: no outcome: the log ends"}}},
    });
    // The two latencies are 47.060 - 47.050 = 10 ms and 47.082 - 47.052 = 30 ms. Pairing the
    // second response with the first request instead would give 32 ms.
    const TraceResult r = ReadTrace(Request("47.050", 1310, 210) + Request("47.052", 1310, 210) +
                                    Response("47.060", 210) + Response("47.082", 210));
    const IdCounts& c = r.summary.ids().at(210);
    EXPECT_EQ(c.paired, 2u);
    // With an even number of latencies the median is the mean of the middle two, here (10 + 30) /
    // 2 = 20 ms. The values are in seconds.
    EXPECT_DOUBLE_EQ(c.MedianLatency(), 0.020);
    EXPECT_DOUBLE_EQ(c.MaxLatency(), 0.030);
}

TEST(TraceStory, RepeatedAnomaliesAreGrouped) {
    std::string log;
    for (const char* s : {"47.040", "47.050", "47.060"}) {
        log += Request(s, 1310, 212) + Gps(s, 1310, "RequestAGPS() Fail in gZEMRILC_Send() ", 'E');
    }
    const TraceResult r = ReadTrace(log);
    const std::string text = TraceSummaryText(r.summary, r.input);
    // The range runs from the first request's line to the last one's, so it ends at 5 although the
    // log has 6 lines.
    EXPECT_NE(text.find("  request 212 LppGpsErrorInd: refused by the radio client library: 3 "
                        "times, lines 1 to 5\n"),
              std::string::npos)
        << text;
    // Grouping changes only how the anomalies are printed; the total still counts each of them.
    EXPECT_EQ(r.summary.anomalies(), 3u);
}

}  // namespace
