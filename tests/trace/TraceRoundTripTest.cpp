// trace on the library's real log: the zemril-gps tool runs against the emulated modem
// (the built-in scenario and the faults it can play), its standard error, where the host
// liblog writes the library's lines, goes to `zemril-gps trace`, and the story told must
// be exactly what happened, in order, on the thread it happened on. trace itself runs with
// neither library on the search path.
//
// One more scenario calls the library in this process, from two sender threads at once,
// with the real liblog writing to a file: each sender keeps its own outcomes and the radio
// client library's thread its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zemril-gps/ZEMRilGps.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Emulator.h"
#include "Patience.h"
#include "RunTogether.h"
#include "TestFile.h"
#include "ToolProcess.h"
#include "TraceTestFiles.h"
#include "report/JsonReport.h"
#include "report/TextReport.h"
#include "story/EventText.h"
#include "story/TraceReader.h"

using namespace zemril_test;

namespace {

// One line of the story: told on the tool's main thread ("caller") or another ("modem").
struct Told {
    // Holds "caller", "modem", or "?" for a line in the event table that EventLines could not
    // parse.
    std::string who;
    std::string what;

    // EXPECT_EQ on whole stories compares element by element through this, so a missing, extra or
    // swapped event fails the test as surely as a wrong word does.
    bool operator==(const Told& o) const { return who == o.who && what == o.what; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Told. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Told& t, std::ostream* os) { *os << t.who << ": " << t.what; }

// The event lines of trace's output, pointers made "0x..", since they change every run.
std::vector<Told> EventLines(const std::string& out) {
    // Stays empty when the output has no event table, which a caller must allow for before it
    // takes the last element.
    std::vector<Told> story;
    // The groups are the process id, the thread id and the words. The time is either two tokens or
    // a lone "-", and the thread may be "-" too. In "12-30 06:28:47.050  1303  1310  request 210
    // ..." they are 1303, 1310 and everything after the two spaces that follow 1310.
    const std::regex event("(?:\\S+ \\S+|-) +(\\d+) +(\\d+|-)  (.*)");
    bool in_events = false;
    for (const std::string& line : SplitLines(out)) {
        // The column heading opens the table. What is printed before it is skipped, and the
        // heading itself is not an event.
        if (line.rfind("time ", 0) == 0) {
            in_events = true;
            continue;
        }
        if (!in_events) continue;
        // The first blank line after the heading closes the table, so the anomalies and the
        // summary that follow are not taken for events.
        if (line.empty()) break;
        std::smatch m;
        if (!std::regex_match(line, m, event)) {
            // A line of another shape is kept rather than dropped: no expected story has a "?" in
            // it, so the comparison fails and shows the line.
            story.push_back({"?", line});
            continue;
        }
        // Only lower-case hexadecimal after "0x" is replaced. Message ids and lengths are decimal
        // and stay as they are, so they are still compared exactly.
        const std::string what = std::regex_replace(m[3].str(), std::regex("0x[0-9a-f]+"), "0x..");
        // On Linux the main thread's id equals the process id, so equal columns mean the main
        // thread. Thus 1303 and 1303 give "caller", while 1303 and 1310 give "modem", as does a
        // thread of "-".
        story.push_back({m[1].str() == m[2].str() ? "caller" : "modem", what});
    }
    return story;
}

struct Case {
    std::string name;
    // The tool's own arguments, with the subcommand first and without the program's name.
    std::vector<std::string> args;
    // An empty string is not the same as null: it still makes a scenario file and sets the
    // variable, so an emulator with no rules plays instead of the built-in scenario.
    const char* scenario;  // null: the built-in one
    std::string client;    // the emulator's folder: full, none, missing-<entry point>
    // The whole expected story, not a selection: the events must match in number, order, thread
    // and words.
    std::vector<Told> story;
};

// Builds the table afresh at each call. The lines shared by several cases are named once at the
// top, so a change of wording in trace is made in one place for all of them.
std::vector<Case> Cases() {
    const Told kCreated{"caller", "binding: instance created"};
    const Told kLoaded{"caller",
                       "binding: libzemril-client.so loaded, its 7 entry points resolved"};
    const Told kOpened{"caller",
                       "GpsOpen = 0: open, indications subscribed and the relay registered"};
    const Told kClosed{"caller", "GpsClose = 0: closed"};
    // The same outcome closes three kinds of case: no client library, a library that lacks an
    // entry point, and a scenario the emulator cannot read. What tells them apart is the binding
    // lines before it.
    const Told kNoHandle{"caller", "GpsOpen = 4: failed, no client handle, closed again"};
    std::vector<Case> cases = {
        {"demo",
         {"demo"},
         nullptr,
         "full",
         {
             {"caller", "RegisterCallback(0x..) = 0: registered"},
             kCreated,
             kLoaded,
             kOpened,
             {"modem",
              "indication 4006 RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES, 1 byte: forwarded to the "
              "callback"},
             {"modem",
              "indication 4050 (outside the catalogue), 1 byte: logged as unknown, not forwarded"},
             {"modem",
              "indication 2014 RILC_UNSOL_SIM_OPERATOR_NUMERIC, 6 bytes: forwarded to the "
              "callback"},
             {"caller", "request 209 LppProvideCapabilitiesInd, 3 bytes = 0: accepted"},
             {"modem",
              "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 4 bytes: forwarded to the "
              "callback"},
             {"caller", "request 210 IndLppRequestAssistData, 1 byte = 0: accepted"},
             {"caller", "request 203 GpsMoLocationReq, 1 byte = 0: accepted"},
             {"modem",
              "indication 4008 RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO, 2 bytes: forwarded to "
              "the callback"},
             {"caller", "request 222 GpsControlPlaneEnable, 1 byte = 0: accepted"},
             {"modem",
              "indication 4101 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 1 byte: decoded, state "
              "START, byte 01"},
             {"caller", "request 207 IndReleaseGps, 0 bytes = 0: accepted"},
             {"modem",
              "indication 4101 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 1 byte: decoded, state "
              "STOP, byte 00"},
             {"modem",
              "indication 4003 RILC_UNSOL_GPS_RELEASE_GPS, 0 bytes: forwarded to the callback"},
             {"caller", "request 300 (RequestAGPS), 1 byte = 0: accepted"},
             {"caller",
              "request 212 LppGpsErrorInd, 1 byte = 3: refused by the radio client library"},
             kClosed,
             {"caller", "request 200 GpsSetFreqAiding, 0 bytes = 2: not sent, no connection open"},
         }},
        {"refused send",
         {"send", "GpsMoLocationReq", "01"},
         "refuse 203\n",
         "full",
         {kCreated,
          kLoaded,
          kOpened,
          {"caller",
           "request 203 GpsMoLocationReq, 1 byte = 3: refused by the radio client library"},
          kClosed}},
        {"refused registration",
         {"send", "210"},
         "refuse registration\n",
         "full",
         {kCreated,
          kLoaded,
          {"caller",
           "GpsOpen = 6: failed, the radio client library refused to register the relay, closed "
           "again"}}},
        {"an id below the named requests' ids",
         {"send", "100"},
         "on 100 respond 0\n",
         "full",
         {kCreated,
          kLoaded,
          kOpened,
          {"caller", "request 100 (RequestAGPS), 0 bytes = 0: accepted"},
          kClosed}},
        {"no client library",
         {"send", "210"},
         "",
         "none",
         {kCreated,
          {"caller", "binding: no client library (dlopen of libzemril-client.so failed)"},
          kNoHandle}},
        {"malformed scenario, reported by the emulator on the same stream",
         {"send", "210"},
         "on 210 reply 0\n",
         "full",
         {kCreated, kLoaded, kNoHandle}},
        // `send` registers no callback: indications reach the relay and go no further.
        {"no callback registered",
         {"send", "210", "--wait", "20000"},
         "on 210 indicate 4007 0a\non 210 indicate 4050 ff\non 210 respond 0\n",
         "full",
         {kCreated,
          kLoaded,
          kOpened,
          {"caller", "request 210 IndLppRequestAssistData, 0 bytes = 0: accepted"},
          {"modem",
           "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 1 byte: dropped, no callback "
           "registered"},
          {"modem",
           "indication 4050 (outside the catalogue), 1 byte: dropped, no callback registered"},
          kClosed}},
    };
    // Adds one case for each name in the list, so an entry point added there is covered without a
    // new row, provided that the emulator has a "missing-" folder for it.
    for (const char* entry : kEntryPointNames) {
        // One absent entry point is enough to give up the whole binding: the story goes from the
        // failed lookup to the release, and the open then ends with 4. No "loaded" line may
        // appear, even though the other names may well have resolved.
        cases.push_back({std::string("lacking ") + entry,
                         {"send", "210"},
                         "",
                         std::string("missing-") + entry,
                         {kCreated,
                          {"caller", std::string("binding: libzemril-client.so lacks ") + entry +
                                         " (dlsym failure), counted as absent"},
                          {"caller", "binding: released, the entry points forgotten"},
                          kNoHandle}});
    }
    return cases;
}

// Each case takes two runs of the tool. The first produces a log on its standard error, and the
// second reads that log back from a file. The story expected is therefore checked against lines
// the library really wrote, not against text typed into the test.
TEST(TraceOfTheToolsRun, TellsExactlyWhatHappenedOnEachThread) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Chooses which build of the emulated client library the tool will find, by its folder.
        std::vector<std::string> env = {LibraryPath(c.client)};
        // Declared outside the condition so that the scenario file's object lives until the tool
        // has run. Inside the braces it would be destroyed before RunTool starts.
        std::unique_ptr<TestFile> scenario;
        if (c.scenario != nullptr) {
            scenario = std::make_unique<TestFile>(c.scenario, "-scenario");
            env.push_back(scenario->ScenarioVariable());
        }
        // The exit code is not checked, because several cases are meant to fail. What matters here
        // is that something was logged.
        const ToolResult run = RunTool(c.args, env);
        // An empty log would make every later message misleading, so the test stops here instead
        // of going on to compare stories.
        ASSERT_NE(run.err, "");
        const TestFile log(run.err, "-log");

        // With neither library on the search path, this run also shows that trace can read a log
        // on a machine that has no copy of them.
        const ToolResult traced = RunTool({"trace", log.path()}, {NoLibraries()});
        EXPECT_EQ(traced.exit_code, 0) << traced.err;
        EXPECT_EQ(traced.err, "");
        // On a mismatch both trace's output and the log it came from are printed, since either may
        // be the side that changed.
        EXPECT_EQ(EventLines(traced.out), c.story) << traced.out << "\nfrom:\n" << run.err;
        // Ties the library's log lines to trace's parser: a line of the library's that trace
        // cannot parse makes the second count non-zero, even if the story still comes out right.
        EXPECT_NE(traced.out.find(" of the library's understood, 0 not\n"), std::string::npos)
            << traced.out;
        // These logs carry process and thread ids, so trace must not fall back to pairing lines by
        // their order alone.
        EXPECT_EQ(traced.out.find("matched by order"), std::string::npos);
    }
}

TEST(TraceOfTheToolsRun, ReadsStandardInputAndWritesJsonLines) {
    // One real log serves all the forms of input and output below, so any difference between them
    // comes from trace and not from a second run with other pointers and times.
    const ToolResult demo = RunTool({"demo"}, {LibraryPath("full")});
    ASSERT_EQ(demo.exit_code, 0) << demo.out << demo.err;
    const TestFile log(demo.err, "-log");

    // The reference for the rest of the test: standard input must give exactly this text, and JSON
    // the same events.
    const ToolResult from_file = RunTool({"trace", log.path()}, {NoLibraries()});
    // No operand and "-" must both mean standard input, which the third argument of RunTool
    // supplies from the log file.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"trace"}, {"trace", "-"}}) {
        const ToolResult from_stdin = RunTool(args, {NoLibraries()}, log.path());
        EXPECT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
        EXPECT_EQ(from_stdin.out, from_file.out);
    }
    EXPECT_NE(from_file.out.find("\nAnomalies (3)\n"), std::string::npos) << from_file.out;

    // One object per event, in the same order and with the same words, then the summary.
    const ToolResult json = RunTool({"trace", "--json", log.path()}, {NoLibraries()});
    EXPECT_EQ(json.exit_code, 0) << json.err;
    const std::vector<std::string> objects = SplitLines(json.out);
    const std::vector<Told> story = EventLines(from_file.out);
    // The extra object is the summary. The sizes are asserted, not just expected, because the loop
    // below indexes the objects by the story's positions.
    ASSERT_EQ(objects.size(), story.size() + 1) << json.out;
    // The pattern must match the whole object, so it also demands that "text" is the last field,
    // just before the closing brace.
    const std::regex text(".*\"text\":\"(.*)\"\\}");
    for (size_t i = 0; i < story.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(objects[i], m, text)) << objects[i];
        // The pointers in the JSON are masked in the same way as EventLines masked those of the
        // text, or the two could not be equal.
        EXPECT_EQ(std::regex_replace(m[1].str(), std::regex("0x[0-9a-f]+"), "0x.."), story[i].what);
    }
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // last object begins with these characters.
    EXPECT_EQ(objects.back().rfind("{\"event\":\"summary\",", 0), 0u) << objects.back();
}

TEST(TraceOfTheToolsRun, ArgumentsAndUnreadableFiles) {
    // Two files, an unknown option and an empty path are all mistakes in the arguments: exit code
    // 2, one line on standard error and nothing on standard output, so a script that reads the
    // output gets no half story.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"trace", "a", "b"}, {"trace", "--bogus"}, {"trace", ""}}) {
        const ToolResult r = RunTool(args, {NoLibraries()});
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(SplitLines(r.err).size(), 1u) << r.err;
    }
    // A well-formed command whose file cannot be read ends with 1, which a script can tell from
    // the 2 of a wrong command line.
    const ToolResult missing =
        RunTool({"trace", ::testing::TempDir() + "zemril-no-such-log"}, {NoLibraries()});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    // Help that was asked for is a success and goes to standard output, unlike the complaints
    // above.
    const ToolResult help = RunTool({"trace", "--help"}, {NoLibraries()});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("usage: zemril-gps trace", 0), 0u) << help.out;
}

// The library's standard error, where the host liblog writes, sent to a file meanwhile.
class StderrToFile {
  public:
    // Takes over descriptor 2 itself, not just the stdio stream, so that text written by any
    // library in the process lands in the file. The process id in the name keeps test programs
    // running side by side apart.
    StderrToFile() : mPath(::testing::TempDir() + "zemril-trace-" + std::to_string(getpid())) {
        // Sends anything still buffered to the old destination, so that it does not turn up in the
        // captured log.
        fflush(stderr);
        // O_TRUNC empties a file left under the same name. O_APPEND makes each write go to the
        // current end, so lines from several threads do not overwrite one another.
        const int fd = open(mPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        // The copy has to be made before dup2 below replaces descriptor 2, or there would be
        // nothing left to restore.
        mSaved = dup(2);
        if (fd >= 0) {
            dup2(fd, 2);
            // Descriptor 2 now refers to the same open file, so this one is no longer needed.
            close(fd);
        }
    }
    // Restores standard error if a test leaves early through a failed ASSERT, before it reached
    // its own call of Stop.
    ~StderrToFile() { Stop(); }

    // Puts the real standard error back, then returns what was captured and removes the file. The
    // text can be had once only, so the caller has to keep the returned string.
    std::string Stop() {
        if (mSaved >= 0) {
            // Flushed while descriptor 2 is still the file, so the last buffered text belongs to
            // the capture.
            fflush(stderr);
            dup2(mSaved, 2);
            close(mSaved);
            // Marks the restoring as done: the destructor calls Stop again, and must not use a
            // descriptor that is closed and may since have been given to something else.
            mSaved = -1;
        }
        const std::string text = zemril_test::ReadFile(mPath);
        unlink(mPath.c_str());
        return text;
    }

  private:
    std::string mPath;
    // The copy of the original standard error, owned by this object until Stop closes it; -1 when
    // there is nothing to restore.
    int mSaved = -1;
};

// The kernel's thread id is the number that log lines carry. std::thread::id and pthread_self give
// other values, which could not be compared with an event's tid.
long ThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

// Only its address matters here: it is registered twice so that the second registration is
// refused. The scenario plays no indications for it to receive.
void IgnoreIndication(unsigned int, void*, unsigned long, unsigned int) {}

// The senders have fixed and different outcomes, one refused each time and the other accepted each
// time. If trace matched a line to the wrong thread's request, an outcome would turn up under the
// wrong id, however the two threads' lines interleave.
TEST(TraceOfTheRealLibrary, TwoSendersAndTheModemThreadKeepTheirOwnOutcomes) {
    const EmulatorApi* emu = LoadEmulator();
    ASSERT_NE(emu, nullptr);
    // The emulator lives in this process and may keep state from an earlier test, so it is cleared
    // before the scenario is loaded.
    emu->reset();
    // Id 212 is refused at the send. Id 210 is accepted and answered with status 0 and the one
    // byte 01, which is why the responses below read "status 0, 1 byte".
    ASSERT_EQ(emu->load_scenario("refuse 212\non 210 respond 0 01\n", nullptr, 0), 0);
    constexpr int kEach = 100;
    unsigned char byte = 1;
    // The thread ids and the count of wrong returns are written by the senders and read by the
    // main thread later, hence the atomics.
    std::atomic<long> refused_tid{0};
    std::atomic<long> accepted_tid{0};
    std::atomic<int> wrong{0};

    // From here until Stop, standard error is the log. Starting after the scenario is loaded keeps
    // that step's output out of it.
    StderrToFile capture;
    const int first = RegisterCallback(IgnoreIndication);
    // The same function again, to get the return value 7 and its line in the log.
    const int second = RegisterCallback(IgnoreIndication);
    const int opened = GpsOpen();
    // The lambda runs once for each index, 0 and 1, on a thread of its own. Both threads have
    // ended before the main thread goes on, since its next lines use what they left.
    RunTogether(2, [&](int index) {
        if (index == 0) {
            refused_tid = ThreadId();
            for (int i = 0; i < kEach; ++i) {
                // The comparison binds tighter than the +=, so each return other than 3 adds one.
                // Counting here and asserting later keeps the checks on the main thread, where a
                // failed ASSERT can end the test.
                wrong += LppGpsErrorInd(&byte, 1, ZEMRilClient_OnResponse, 1) != 3;
            }
        } else {
            accepted_tid = ThreadId();
            for (int i = 0; i < kEach; ++i) {
                // The last argument is the channel, 2 here and 1 for the refused sender. It comes
                // back in the expected text of the responses.
                wrong += IndLppRequestAssistData(&byte, 1, ZEMRilClient_OnResponse, 2) != 0;
            }
        }
    });
    // A negative length is turned down before anything is sent. The return value is the same 3 as
    // a refusal by the client library, and only the log line tells the two apart.
    const int negative = SetGpsLockMode(&byte, -1, ZEMRilClient_OnResponse, 1);
    // Every response delivered before the close, which drops what is still queued.
    SpinUntil([&] { return emu->modem_pending() == 0; }, kToolPatience);
    GpsClose();
    // Stopped after the close so that its lines are in the log, and before the assertions, so a
    // failing one returns with standard error already restored.
    const std::string log = capture.Stop();

    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 7);
    ASSERT_EQ(opened, 0);
    ASSERT_EQ(wrong, 0);
    ASSERT_EQ(negative, 3);
    // The wait above gives up when its patience runs out. A response still queued then would make
    // the counts below wrong, so that is reported here first.
    ASSERT_EQ(emu->modem_pending(), 0u);

    const zemril_trace::TraceResult r = zemril_trace::ReadTrace(log);
    // Any line of ours that trace could not parse counts here, including one torn by two threads
    // writing at once.
    EXPECT_EQ(r.input.unparsed, 0u) << log;
    EXPECT_FALSE(r.input.by_order);
    const long main_tid = ThreadId();
    // A set, since the number of distinct threads is what is checked: all the responses must come
    // from one.
    std::set<long> modem_tids;
    std::vector<std::string> main_story;
    // Index 0 counts the requests with id 212, index 1 those with id 210, in the same order as the
    // senders.
    int requests[2] = {0, 0};
    // The accepting sender's last request: nothing the thread logs after it proves its send
    // returned, since the thread ends there.
    int undecided = 0;
    for (const zemril_trace::TraceEvent& e : r.events) {
        EXPECT_EQ(e.pid, static_cast<long>(getpid()));
        switch (e.kind) {
            case zemril_trace::TraceEvent::kRequest:
                // Each refused send is followed by an error line on its own thread, so none of
                // these may be undecided, not even the last.
                if (e.id == 212) {
                    EXPECT_EQ(e.tid, refused_tid.load());
                    EXPECT_EQ(e.outcome, zemril_trace::TraceEvent::kRefused);
                    ++requests[0];
                } else if (e.id == 210) {
                    EXPECT_EQ(e.tid, accepted_tid.load());
                    if (e.outcome == zemril_trace::TraceEvent::kUndecided) {
                        EXPECT_EQ(e.reason, zemril_trace::TraceEvent::kLogEnds);
                        // With the reason "the log ends", the event must also name the call the
                        // thread was last seen in.
                        EXPECT_STREQ(e.inside, "RILC_Send");
                        ++undecided;
                    } else {
                        EXPECT_EQ(e.outcome, zemril_trace::TraceEvent::kAccepted);
                    }
                    ++requests[1];
                } else {
                    // The one request with another id is the main thread's own, with the negative
                    // length. It joins the main story in its place between the open and the close.
                    EXPECT_EQ(e.tid, main_tid);
                    main_story.push_back(zemril_trace::DescribeTraceEvent(e));
                }
                break;
            case zemril_trace::TraceEvent::kResponse:
                // Only the beginning is compared: the request's line number and the latency that
                // follow change from run to run.
                EXPECT_EQ(zemril_trace::DescribeTraceEvent(e).rfind(
                              "response 210 IndLppRequestAssistData, status 0, 1 byte, channel 2: "
                              "answers the request of line ",
                              0),
                          0u)
                    << zemril_trace::DescribeTraceEvent(e);
                modem_tids.insert(e.tid);
                break;
            default:
                // Registrations, binding, open and close all happen on the main thread. An
                // indication would land here as well and fail on its thread, as the scenario has
                // none.
                EXPECT_EQ(e.tid, main_tid);
                main_story.push_back(std::regex_replace(zemril_trace::DescribeTraceEvent(e),
                                                        std::regex("0x[0-9a-f]+"), "0x.."));
                break;
        }
    }
    EXPECT_EQ(requests[0], kEach);
    EXPECT_EQ(requests[1], kEach);
    // Each of the accepting sender's first 99 requests is proved by the next request's line on the
    // same thread. Only the hundredth has nothing after it.
    EXPECT_EQ(undecided, 1);
    // Asserted because the next line dereferences the first element, which an empty set does not
    // have.
    ASSERT_EQ(modem_tids.size(), 1u);
    const long modem_tid = *modem_tids.begin();
    EXPECT_NE(modem_tid, main_tid);
    EXPECT_NE(modem_tid, refused_tid.load());
    EXPECT_NE(modem_tid, accepted_tid.load());
    // This order holds although the senders' lines lie in between. The binding appears only after
    // both registrations because it is the open, not RegisterCallback, that creates it.
    EXPECT_EQ(main_story, (std::vector<std::string>{
                              "RegisterCallback(0x..) = 0: registered",
                              "RegisterCallback = 7: refused, 0x.. is already registered",
                              "binding: instance created",
                              "binding: libzemril-client.so loaded, its 7 entry points resolved",
                              "GpsOpen = 0: open, indications subscribed and the relay registered",
                              "request 216 SetGpsLockMode, length -1 = 3: not sent, invalid length",
                              "GpsClose = 0: closed",
                          }));
    // The summary must agree with the events counted above. at() throws if the id has no entry,
    // which fails the test instead of adding an empty one.
    const zemril_trace::IdCounts& refused = r.summary.ids().at(212);
    const zemril_trace::IdCounts& accepted = r.summary.ids().at(210);
    EXPECT_EQ(refused.refused, static_cast<unsigned long>(kEach));
    EXPECT_EQ(refused.accepted, 0u);
    // 99 accepted and one undecided make up the 100 sent.
    EXPECT_EQ(accepted.accepted, static_cast<unsigned long>(kEach - 1));
    EXPECT_EQ(accepted.undecided, 1u);
    EXPECT_EQ(accepted.responses, static_cast<unsigned long>(kEach));
    // All 100 are paired, including the undecided one: a response pairs with its request even
    // where the log does not show that the send returned.
    EXPECT_EQ(accepted.paired, static_cast<unsigned long>(kEach));
}

// The tool left inside a call that does not return: the emulator holds it (a `block`
// rule), and the tool is ended there, by SIGTERM (it leaves without closing) or SIGKILL
// (killed inside the call). The log ends with the call begun: trace tells it undecided,
// where it was, and never "accepted".
TEST(TraceOfTheToolsRun, CallsTheLogEndsInsideAreToldUndecided) {
    // One way of being stuck, and the single event that must end the story told of it.
    struct Blocked {
        const char* name;
        const char* scenario;
        // The tool's arguments. The two "send" forms name the same request, once by name and once
        // by id.
        std::vector<std::string> args;
        const char* held;  // what the emulator says it holds
        // Also fixes the exit code expected of the tool, as 128 plus this number.
        int signal_number;
        Told last;  // the story's last event
    };
    const std::vector<Blocked> rows = {
        {"a send that hangs",
         "block send 210\n",
         {"send", "IndLppRequestAssistData", "0a"},
         "RILC_Send of 210",
         SIGTERM,
         {"caller",
          "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends (last seen "
          "inside RILC_Send)"}},
        {"a send its process is killed inside",
         "block send 210\n",
         {"send", "IndLppRequestAssistData", "0a"},
         "RILC_Send of 210",
         SIGKILL,
         {"caller",
          "request 210 IndLppRequestAssistData, 1 byte: no outcome: the log ends (last seen "
          "inside RILC_Send)"}},
        {"an open that hangs",
         "block open\n",
         {"send", "210"},
         "RILC_OpenV2",
         SIGTERM,
         {"caller",
          "GpsOpen: did not return in the log: hung inside RILC_OpenV2, or the log ends"}},
        {"a close that hangs",
         "block close\non any respond 0\n",
         {"send", "210"},
         "RILC_Close",
         SIGTERM,
         {"caller",
          "GpsClose: did not return in the log: hung inside RILC_Close, or the log ends"}},
    };
    for (const Blocked& row : rows) {
        SCOPED_TRACE(row.name);
        const TestFile scenario(row.scenario, "-scenario");
        ToolProcess tool(row.args, {LibraryPath("full"), scenario.ScenarioVariable()});
        // The signal may be sent only once the emulator says that it holds the call. Sent earlier,
        // it could end the tool before it got there, and the log would stop somewhere else.
        ASSERT_TRUE(
            tool.WaitForError(std::string(row.held) + " blocks until another scenario plays"));
        tool.Signal(row.signal_number);
        const ToolResult run = tool.Finish();
        // The shell's convention: 128 + 15 = 143 for SIGTERM and 128 + 9 = 137 for SIGKILL.
        EXPECT_EQ(run.exit_code, 128 + row.signal_number);
        const TestFile log(run.err, "-log");

        const ToolResult traced = RunTool({"trace", log.path()}, {NoLibraries()});
        EXPECT_EQ(traced.exit_code, 0) << traced.err;
        const std::vector<Told> story = EventLines(traced.out);
        // back() on an empty vector is undefined, so the test stops here if nothing was told.
        ASSERT_FALSE(story.empty()) << traced.out;
        // Only the last event is compared, since the binding and open lines before it are covered
        // by the other tests.
        EXPECT_EQ(story.back(), row.last) << traced.out;
        // And it is an anomaly.
        EXPECT_GT(traced.out.rfind(row.last.what), traced.out.find("\nAnomalies")) << traced.out;
    }
}

// A small log of two processes, for what trace is asked to select.
std::string TwoProcesses() {
    // Formats one line in logcat's threadtime layout, with the ids padded to five columns. The
    // buffer holds 256 characters and snprintf cuts what is longer, newline included, so messages
    // here have to stay short.
    const auto line = [](const char* time, long pid, long tid, char p, const char* tag,
                         const char* msg) {
        char text[256];
        snprintf(text, sizeof(text), "12-30 06:28:%s %5ld %5ld %c %s: %s\n", time, pid, tid, p, tag,
                 msg);
        return std::string(text);
    };
    const char* gps = "LibZEMRil-Gps";
    return line("47.050", 1303, 1310, 'I', gps,
                "RequestAGPS: msgId=212 data=0x1 data_len=1 callback=0x2") +
           line("47.050", 1303, 1310, 'E', gps, "RequestAGPS() Fail in gZEMRILC_Send() ") +
           line("47.060", 1303, 1310, 'I', gps,
                "RequestAGPS: msgId=210 data=0x1 data_len=1 callback=0x2") +
           line("47.061", 1303, 1310, 'I', gps, "GpsClose() gZEMRILC_Close() ... OK.") +
           line("48.050", 2040, 2041, 'I', gps,
                "RequestAGPS: msgId=212 data=0x1 data_len=1 callback=0x2") +
           line("48.050", 2040, 2041, 'E', gps, "RequestAGPS() Fail in gZEMRILC_Send() ");
}

TEST(TraceOfTheToolsRun, TellsWhatItIsAskedFor) {
    const TestFile log(TwoProcesses(), "-log");
    struct Asked {
        std::vector<std::string> options;
        std::vector<std::string> events;  // the events' words, in order
        // Matched anywhere in the output. Where it has columns, they are the id, the accepted and
        // the refused requests.
        std::string summary_row;          // a row the summary has
    };
    const std::string refused =
        "request 212 LppGpsErrorInd, 1 byte = 3: refused by the radio client library";
    const std::string accepted = "request 210 IndLppRequestAssistData, 1 byte = 0: accepted";
    const std::string closed = "GpsClose = 0: closed";
    // The time window starts after 47.050 and ends at 48.000, so it keeps the lines at 47.060 and
    // 47.061 and leaves out both refusals, the later one being at 48.050. Id 4007 is not in the
    // log and simply adds nothing. With --pid 2040 the refused count falls from 2 to 1, so the
    // summary follows the selection too.
    const std::vector<Asked> rows = {
        {{"--id", "212"}, {refused, refused}, "         212        0       2"},
        {{"--id", "210,4007"}, {accepted}, "         210        1       0"},
        {{"--pid", "2040"}, {refused}, "         212        0       1"},
        {{"--since", "12-30 06:28:47.055", "--until", "12-30 06:28:48"}, {accepted, closed}, "210"},
        {{"--anomalies"}, {refused, refused}, "212"},
    };
    for (const Asked& row : rows) {
        std::vector<std::string> args = {"trace", log.path()};
        args.insert(args.end(), row.options.begin(), row.options.end());
        // Elements 0 and 1 are the subcommand and the file, so this is the row's first option.
        SCOPED_TRACE(args[2]);
        const ToolResult r = RunTool(args, {NoLibraries()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> events;
        for (const Told& t : EventLines(r.out)) events.push_back(t.what);
        EXPECT_EQ(events, row.events) << r.out;
        EXPECT_NE(r.out.find(row.summary_row), std::string::npos) << r.out;
        for (const std::string& id : {std::string("210"), std::string("212")}) {
            // The summary must have a row for an id exactly when a request with that id is told,
            // so a selection cannot leave counts of what it hides.
            const bool shown = r.out.find("request " + id) != std::string::npos;
            EXPECT_EQ(r.out.find("\n         " + id + " ") != std::string::npos, shown) << r.out;
        }
    }
    // Without a selection the two refusals come from different processes and are still one group.
    // The lines named are those of the requests, 1 and 5, not of the error lines after them.
    const ToolResult grouped = RunTool({"trace", log.path()}, {NoLibraries()});
    EXPECT_NE(grouped.out.find("  request 212 LppGpsErrorInd: refused by the radio client "
                               "library: 2 times, lines 1 to 5\n"),
              std::string::npos)
        << grouped.out;
    // An id that is not a number, an option without its value, a time that cannot be parsed and a
    // negative settle time are each refused with 2, although the log itself is readable.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--id", "x"}, {"--pid"}, {"--since", "yesterday"}, {"--settle", "-1"}}) {
        std::vector<std::string> args = {"trace", log.path()};
        args.insert(args.end(), bad.begin(), bad.end());
        const ToolResult r = RunTool(args, {NoLibraries()});
        EXPECT_EQ(r.exit_code, 2) << bad[0] << r.err;
    }
}

// Read as it comes: each event once its deciding line arrived, before the input ends; an
// undecided one after the settle time; Ctrl-C tells the summary so far.
TEST(TraceOfTheToolsRun, ReadsALogAsItComes) {
    const std::string lines = TwoProcesses();
    const size_t third = lines.find("12-30 06:28:47.060");
    ToolStart piped;
    piped.piped_input = true;
    // No file is named, so the tool reads the pipe. It stays open through the whole test, so
    // nothing seen below can be due to the input's end.
    ToolProcess tool({"trace", "--settle", "0"}, {NoLibraries()}, piped);
    ASSERT_TRUE(tool.WriteInput(lines.substr(0, third)));
    // The error line is already in the first piece, so the refusal must come out now, without
    // waiting for more input.
    EXPECT_TRUE(tool.WaitForOutput("= 3: refused by the radio client library\n"));
    // The next request has nothing after it yet: with no settle time it is told at once.
    ASSERT_TRUE(tool.WriteInput(lines.substr(third, lines.find('\n', third) + 1 - third)));
    EXPECT_TRUE(
        tool.WaitForOutput("request 210 IndLppRequestAssistData, 1 byte: no outcome: none yet"));
    ASSERT_TRUE(tool.WriteInput(lines.substr(lines.find('\n', third) + 1)));
    EXPECT_TRUE(tool.WaitForOutput(
        "(decided later) request 210 IndLppRequestAssistData, 1 byte = 0: accepted"));
    // The input is still open, so only the signal can make the tool finish.
    tool.Signal(SIGINT);
    const ToolResult r = tool.Finish();
    // 128 + 2, the number of SIGINT. The summary still goes to standard output and the notice to
    // standard error, so a saved story stays free of it.
    EXPECT_EQ(r.exit_code, 130) << r.err;
    EXPECT_NE(r.out.find("\nSummary per message id\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
}

// Where the story cannot go: a reader that leaves ends the tool at once, by SIGPIPE as
// tools in a pipe end, though the log goes on; a full disk is an error.
TEST(TraceOfTheToolsRun, OutputThatCannotBeWritten) {
    const std::string lines = TwoProcesses();
    {
        ToolStart piped;
        piped.piped_input = true;
        ToolProcess tool({"trace"}, {NoLibraries()}, piped);
        ASSERT_TRUE(tool.WriteInput(lines));
        // Waits until the tool has begun to write, so that the output is closed on a tool already
        // at work.
        EXPECT_TRUE(tool.WaitForOutput("refused"));
        // After this the tool learns of the lost reader only when it next writes, so the log is
        // fed again. The loop ends as soon as a write fails because the tool has gone, and after
        // 100 rounds at the latest.
        tool.CloseOutput();
        // The next event goes nowhere: the tool ends, its input still open.
        for (int i = 0; i < 100 && tool.WriteInput(lines); ++i) {
        }
        const ToolResult r = tool.Finish();
        // Ended by the signal itself rather than by an exit code of its own, and without a
        // complaint on standard error.
        EXPECT_EQ(r.signal, SIGPIPE) << r.exit_code << r.err;
        EXPECT_EQ(r.err, "");
    }
    const TestFile log(lines, "-log");
    ToolStart to_full;
    // On Linux each write to /dev/full fails with "No space left on device". The error may show
    // only when buffered output is flushed, so the tool has to check that as well.
    to_full.output = "/dev/full";
    ToolProcess full({"trace", log.path()}, {NoLibraries()}, to_full);
    const ToolResult r = full.Finish();
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("zemril-gps: writing standard output failed: No space left on device"),
              std::string::npos)
        << r.err;

    // A well-formed line with another program's tag. The message must say that the format was
    // recognised and that the tags were what was missing, so the reader knows that the log, not
    // its layout, is the wrong one.
    const TestFile other("12-30 06:28:47.000   640   640 I ActivityManager: Start proc\n",
                         "-other");
    const ToolResult none = RunTool({"trace", other.path()}, {NoLibraries()});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.err.find("zemril-gps: trace: no lines of libzemril-gps found: 1 log line "
                            "(threadtime), none tagged LibZEMRil-Gps or libzemril-client"),
              std::string::npos)
        << none.err;
}

}  // namespace
