// trace's trace-event file (--perfetto): the JSON that Perfetto's UI and chrome://tracing
// open. On the shared fixture, through the built tool: the file is strict JSON, every
// event has the fields the format requires, slices nest on each thread, an async slice
// ends after it begins, and the file holds exactly the events `--json` tells. Then small
// logs for what the file alone can get wrong: where its times start, a log without
// times, a connection the log ends inside, a clock that goes back, a pid taken again.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "JsonValue.h"
#include "StringPrintf.h"
#include "TestFile.h"
#include "ToolProcess.h"
#include "TraceTestFiles.h"
#include "report/PerfettoReport.h"
#include "story/TraceReader.h"

using namespace zemril_test;
using zemril_common::StringPrintf;

namespace {

// What a trace-event file holds, in words a test can compare: each instant as
// "pid/tid@ts name", each slice as "X pid/tid@ts+dur end" or "b pid/tid@ts e tid@ts".
struct TraceFile {
    // Filled in the order of the file's events, as `slices` is, so comparing the whole vector also
    // holds the report to the order it writes them in.
    std::vector<std::string> instants;
    std::vector<std::string> slices;
    std::map<std::string, size_t> kinds;  // instants by their args' "event"
    // The `ts` of each instant, index for index with `instants`, so a test can check that time
    // never goes back without reading it out of the words.
    std::vector<long long> instant_times;
    // Points into `root`, so it is good only while this object lives, and a copy's pointer would
    // still lead into the object it was copied from. It is null when the file has no `otherData`
    // object.
    const JsonValue* other = nullptr;
    JsonValue root;
};

// Looks a key up and checks its type in one step. A missing key and a key of another type both
// give null, so a `ts` written as a string counts as absent and callers need one test.
const JsonValue* Member(const JsonValue& v, const char* key, JsonValue::Type type) {
    const JsonValue* m = v.Find(key);
    return m != nullptr && m->type == type ? m : nullptr;
}

// Reads `text` as a trace-event file and holds it to the format: a failure says what in
// it is wrong.
::testing::AssertionResult ReadTraceFile(const std::string& text, TraceFile* out) {
    // The loop checks each event by itself and gathers names, threads and spans. What needs the
    // whole file is checked after it, so a name may follow the events it names and slices may come
    // in any order. `out` is added to and never cleared: pass a fresh one, and after a failure
    // expect only the part read so far.
    std::string error;
    if (!ParseJson(text, &out->root, &error)) {
        return ::testing::AssertionFailure() << "not JSON, " << error;
    }
    const JsonValue* events = Member(out->root, "traceEvents", JsonValue::kArray);
    if (out->root.type != JsonValue::kObject || events == nullptr) {
        return ::testing::AssertionFailure() << "no traceEvents array";
    }
    out->other = Member(out->root, "otherData", JsonValue::kObject);
    // Pids that have a process_name, pid/tid pairs that have a thread_name, and pairs some event
    // stands on. They are compared once the loop is done.
    std::set<long long> processes;
    std::set<std::pair<long long, long long>> threads;
    std::set<std::pair<long long, long long>> used;
    struct Span {
        long long start, end;
    };
    std::map<std::pair<long long, long long>, std::vector<Span>> spans;
    // Async slices begun and not yet ended, each with its begin time. The key leaves the tid out
    // because the two ends may stand on different threads: the fixture's request goes out on 1310
    // and its response comes on 1320.
    std::map<std::tuple<long long, std::string, long long>, long long> begun;
    for (const JsonValue& e : events->items) {
        const JsonValue* name = Member(e, "name", JsonValue::kString);
        const JsonValue* ph = Member(e, "ph", JsonValue::kString);
        const JsonValue* ts = Member(e, "ts", JsonValue::kNumber);
        const JsonValue* pid = Member(e, "pid", JsonValue::kNumber);
        const JsonValue* tid = Member(e, "tid", JsonValue::kNumber);
        // `integer` is asked of all three because their `whole` is what the rest of the loop
        // reads.
        if (name == nullptr || ph == nullptr || ts == nullptr || pid == nullptr || tid == nullptr ||
            !ts->integer || !pid->integer || !tid->integer) {
            return ::testing::AssertionFailure() << "an event lacks name, ph, ts, pid or tid";
        }
        const std::string where = StringPrintf("%lld/%lld@%lld", pid->whole, tid->whole, ts->whole);
        const std::string& p = ph->text;
        // Metadata is handled first and leaves the loop before `used` is filled. A thread may
        // therefore be named without having an event, while an event on an unnamed thread fails at
        // the end.
        if (p == "M") {
            const JsonValue* args = Member(e, "args", JsonValue::kObject);
            if (args == nullptr || Member(*args, "name", JsonValue::kString) == nullptr) {
                return ::testing::AssertionFailure() << "metadata without a name: " << where;
            }
            if (name->text == "process_name") {
                processes.insert(pid->whole);
            } else if (name->text == "thread_name") {
                threads.insert({pid->whole, tid->whole});
            } else {
                return ::testing::AssertionFailure() << "metadata " << name->text;
            }
            continue;
        }
        used.insert({pid->whole, tid->whole});
        if (p == "i") {
            const JsonValue* scope = Member(e, "s", JsonValue::kString);
            const JsonValue* args = Member(e, "args", JsonValue::kObject);
            const JsonValue* kind =
                args != nullptr ? Member(*args, "event", JsonValue::kString) : nullptr;
            // The format's three scopes: thread, process and global.
            if (scope == nullptr ||
                (scope->text != "t" && scope->text != "p" && scope->text != "g")) {
                return ::testing::AssertionFailure() << "an instant without a scope: " << where;
            }
            if (kind == nullptr) {
                return ::testing::AssertionFailure() << "an instant without its event: " << where;
            }
            // Only instants are counted. The fixture test compares these counts with the events of
            // `--json`, and a slice there is a second view of events that already have their
            // instants.
            ++out->kinds[kind->text];
            out->instants.push_back(where + " " + name->text);
            out->instant_times.push_back(ts->whole);
        } else if (p == "X") {
            const JsonValue* dur = Member(e, "dur", JsonValue::kNumber);
            const JsonValue* args = Member(e, "args", JsonValue::kObject);
            const JsonValue* end =
                args != nullptr ? Member(*args, "end", JsonValue::kString) : nullptr;
            // Zero passes, for a slice that ends in the microsecond it begins.
            if (dur == nullptr || !dur->integer || dur->whole < 0) {
                return ::testing::AssertionFailure()
                       << "a complete slice without dur >= 0: " << where;
            }
            spans[{pid->whole, tid->whole}].push_back({ts->whole, ts->whole + dur->whole});
            // A slice without its `end` text breaks no rule of the format. It is shown with "?"
            // and left for the test's own comparison of slices to catch.
            out->slices.push_back("X " + where + StringPrintf("+%lld ", dur->whole) +
                                  (end != nullptr ? end->text : "?"));
        } else if (p == "b" || p == "e") {
            const JsonValue* cat = Member(e, "cat", JsonValue::kString);
            const JsonValue* id = Member(e, "id", JsonValue::kNumber);
            if (cat == nullptr || id == nullptr) {
                return ::testing::AssertionFailure()
                       << "an async event without cat or id: " << where;
            }
            const auto key = std::make_tuple(pid->whole, cat->text, id->whole);
            if (p == "b") {
                // emplace leaves an existing entry alone and says so, which is how a second begin
                // is noticed. An id may be used again once its earlier slice has ended, because
                // the end erases the entry.
                if (!begun.emplace(key, ts->whole).second) {
                    return ::testing::AssertionFailure() << "an async id begun twice: " << where;
                }
                out->slices.push_back("b " + where);
            } else {
                const auto it = begun.find(key);
                // An end at the very time of its begin passes; only an earlier one fails.
                if (it == begun.end() || it->second > ts->whole) {
                    return ::testing::AssertionFailure()
                           << "an async end before its begin, or without one: " << where;
                }
                begun.erase(it);
                // Completes the last slice read, so an end has to follow its begin with no other
                // slice between them. "b 1303/1310@23327050000" becomes "b 1303/1310@23327050000 e
                // 1320@23327053000"; the pid is not repeated, being part of the key that matched.
                out->slices.back() += StringPrintf(" e %lld@%lld", tid->whole, ts->whole);
            }
        } else {
            return ::testing::AssertionFailure() << "a phase this file does not write: " << p;
        }
    }
    if (!begun.empty()) return ::testing::AssertionFailure() << "an async slice without its end";
    // The thread is looked up by pid and tid together, since one tid can stand in two processes:
    // the last row below expects both 1303/1303 and 4194305/1303, and each needs a name.
    for (const auto& t : used) {
        if (processes.count(t.first) == 0 || threads.count(t) == 0) {
            return ::testing::AssertionFailure()
                   << "a process or thread without its name: " << t.first << "/" << t.second;
        }
    }
    // On each thread, a slice either ends before the next begins or holds it whole.
    for (auto& thread : spans) {
        std::vector<Span>& s = thread.second;
        // At equal starts the longer slice goes first, so that it is open when the slices it holds
        // arrive. With 10-15 before 10-20, the second would reach past the first and be taken for
        // an overlap.
        std::sort(s.begin(), s.end(), [](const Span& a, const Span& b) {
            return a.start < b.start || (a.start == b.start && a.end > b.end);
        });
        // The slices that hold the current start, outermost first. With 0-10 open, a slice 10-12
        // closes it and stands beside it, 5-10 nests in it, and 5-12 fails.
        std::vector<Span> open;
        for (const Span& x : s) {
            while (!open.empty() && open.back().end <= x.start) open.pop_back();
            // Comparing with the innermost open slice is enough: each slice was checked against
            // the one below it when pushed, so what fits the top fits them all.
            if (!open.empty() && x.end > open.back().end) {
                return ::testing::AssertionFailure()
                       << "slices that overlap without nesting on " << thread.first.first << "/"
                       << thread.first.second;
            }
            open.push_back(x);
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs the tool on one log three times: plain, with the file, and with `--json`. The JSON lines
// supply the expected counts, and only the placed times and slices further down are written out by
// hand.
TEST(PerfettoTrace, TheFixtureThroughTheToolHoldsEveryEventJsonTells) {
    const std::string log = DataFile("timeline.txt");
    const TestFile file("", "-trace.json");
    const ToolResult plain = RunTool({"trace", log}, {NoLibraries()});
    const ToolResult r = RunTool({"trace", log, "--perfetto", file.path()}, {NoLibraries()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The story goes on to standard output as without the file.
    EXPECT_EQ(r.out, plain.out);

    TraceFile t;
    ASSERT_TRUE(ReadTraceFile(ReadFile(file.path()), &t));

    // The same events as --json, kind by kind.
    const ToolResult json = RunTool({"trace", log, "--json"}, {NoLibraries()});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    std::map<std::string, size_t> told;
    // Each opened connection must give one complete slice, and each response with a known latency
    // one async slice. Both are counted from `--json`, so the trace file is not measured against
    // itself.
    size_t opened = 0;
    size_t paired = 0;
    for (const std::string& line : SplitLines(json.out)) {
        JsonValue v;
        ASSERT_TRUE(ParseJson(line, &v)) << line;
        const std::string kind = v.Find("event")->text;
        // The summary is no event of the log, and no instant stands for it.
        if (kind == "summary") continue;
        ++told[kind];
        const JsonValue* outcome = v.Find("outcome");
        // The kind is tested first because Find gives null for a key the line lacks, and only an
        // open's outcome is needed.
        if (kind == "open" && outcome->text == "opened") ++opened;
        if (kind == "response" && v.Find("latency_us") != nullptr) ++paired;
    }
    EXPECT_EQ(t.kinds, told);
    size_t complete = 0;
    size_t async = 0;
    // ReadTraceFile starts each slice's words with X or b, so the first letter tells the two kinds
    // apart.
    for (const std::string& s : t.slices) (s[0] == 'X' ? complete : async) += 1;
    EXPECT_EQ(complete, opened);
    EXPECT_EQ(async, paired);

    // The fixture's story, placed: its first event at 06:28:47.010 counted from midnight;
    // its connections, one closed, one ended by its process's crash; the response after
    // 3 ms; and across the clock going back an hour the times go on, never back.
    EXPECT_EQ(t.instants.front(), "1303/1303@23327010000 binding");
    // The first connection lasts 79 ms, from 06:28:47.011 to 47.090. The async slice stands last
    // although it begins before the second connection does: the comparison holds the report to
    // that order too.
    EXPECT_EQ(t.slices, (std::vector<std::string>{
                            "X 1303/1303@23327011000+79000 closed at line 43",
                            "X 3030/3030@23330001000+99000 the process crashed at line 75",
                            "b 1303/1310@23327050000 e 1320@23327053000",
                        }));
    EXPECT_TRUE(std::is_sorted(t.instant_times.begin(), t.instant_times.end()));
    // This is also the moment process 3030's slice ends, 23330001000 + 99000. Equal times are
    // allowed by the sorted check; smaller ones are not.
    EXPECT_EQ(t.instants.back(), "5000/5000@23330100000 request 203 GpsMoLocationReq");
    ASSERT_NE(t.other, nullptr);
    EXPECT_EQ(t.other->Find("clock_steps")->whole, 1);
    EXPECT_EQ(t.other->Find("time_origin")->text,
              "midnight of the date of the log's first time (the log gives no year)");
}

// A line in logcat's threadtime form, which the helpers below build on. The time is passed on as
// text, so the rows can give a date, seconds since 1970 or seconds since the boot through the same
// helper.
std::string At(const std::string& time, long pid, long tid, const char* tag,
               const std::string& message) {
    return time + StringPrintf(" %5ld %5ld I %s: ", pid, tid, tag) + message + "\n";
}
std::string Gps(const std::string& time, long tid, const std::string& message, long pid = 1303) {
    return At(time, pid, tid, "LibZEMRil-Gps", message);
}
// Written with the pid as the tid, that is, on the main thread, which is why the rows expect
// connections on 1303/1303.
std::string Client(const std::string& time, const std::string& message, long pid = 1303) {
    return At(time, pid, pid, "libzemril-client", "RilClientHelperDLImpl::" + message);
}
std::string Sent(const std::string& time, long tid, unsigned id) {
    return Gps(time, tid,
               StringPrintf("RequestAGPS: msgId=%u data=0x7b4c002000 data_len=1 "
                            "callback=0x5d2a4100",
                            id));
}
std::string Refused(const std::string& time, long tid) {
    return Gps(time, tid, "RequestAGPS() Fail in gZEMRILC_Send() ");
}
std::string Opened(const std::string& day) {
    return Client(day + "47.010", "Open") +
           Gps(day + "47.011", 1303, "GpsOpen() gZEMRILC_Open() ... OK.") +
           Client(day + "47.011", "RegisterUnsolicitedResponseHandler") +
           Gps(day + "47.012", 1303, "GpsOpen() gZEMRILC_Open() ... OK.");
}
// Two lines at one time on thread 1320, where the response is then expected, whichever thread sent
// the request. The messages' odd spellings are part of what the reader is given, so keep them as
// they are.
std::string Answered(const std::string& time, unsigned id) {
    return Gps(time, 1320,
               StringPrintf("ZEMRilClient_OnResponse(msgId(%u), status(0), data(0x0x7b4c003000), "
                            "length(2), channel(1)++",
                            id)) +
           Gps(time, 1320, StringPrintf("ZEMRilClient_OnResponse() Unkonwn msgId = %u", id));
}

// Goes straight to the reader and the writer, without the tool, so each row is just a log and the
// exact instants, slices and origin expected of it.
TEST(PerfettoTrace, PlacesWhatTheLogTellsOnTheTracksItBelongsTo) {
    const std::string day = "12-30 06:28:";
    // Logcat's brief form has a pid but neither time nor thread. The row that uses it expects the
    // thread 4194305, which is above Linux's pid limit of 2^22 = 4194304 and so can be no real
    // thread's number.
    const std::string brief = "I/LibZEMRil-Gps( 1303): ";
    struct Row {
        const char* name;
        std::string log;
        std::vector<std::string> instants;
        std::vector<std::string> slices;
        const char* origin;
    };
    // A request and the line that refuses it make one instant, at the request's time. In the row
    // whose log ends inside a connection, the slice runs from the open at 47.010 to the log's last
    // time, 47.500, hence 490000.
    const std::vector<Row> rows = {
        {"-v epoch: microseconds since 1970",
         Sent("1735540127.123", 1310, 212) + Refused("1735540127.124", 1310),
         {"1303/1310@1735540127123000 request 212 LppGpsErrorInd"},
         {},
         "1970-01-01 00:00:00 UTC (the log's times are seconds since then)"},
        {"-v monotonic: microseconds since the boot",
         Sent("   123.456", 1310, 212) + Refused("   123.457", 1310),
         {"1303/1310@123456000 request 212 LppGpsErrorInd"},
         {},
         "the device's boot (the log's times are seconds since then)"},
        {"no times, no thread ids: 1 us apart, on a thread of the file's own",
         brief + "RequestAGPS: msgId=212 data=0x1 data_len=1 callback=0x2\n" + brief +
             "RequestAGPS() Fail in gZEMRILC_Send() \n" + brief +
             "RequestAGPS: msgId=200 data=0x1 data_len=1 callback=0x2\n" + brief +
             "RequestAGPS() gZEMRILC_Handle == NULL\n",
         {"1303/4194305@0 request 212 LppGpsErrorInd",
          "1303/4194305@1 request 200 GpsSetFreqAiding"},
         {},
         "none: the log gives no times, and events are 1 us apart in the story's order"},
        {"a connection the log ends inside",
         Opened(day) + Sent(day + "47.500", 1310, 212) + Refused(day + "47.500", 1310),
         {"1303/1303@23327010000 GpsOpen", "1303/1310@23327500000 request 212 LppGpsErrorInd"},
         {"X 1303/1303@23327010000+490000 the log ends with it open"},
         "midnight of the date of the log's first time (the log gives no year)"},
        // The response comes after the clock went back: no time passes across the step, so
        // the close stands 50 ms after the request, as the log's times less the step say;
        // the latency is not known, and the pair is no slice.
        {"a clock that goes back",
         Opened(day) + Sent(day + "47.050", 1310, 209) + Answered(day + "46.000", 209) +
             Client(day + "46.100", "Close") +
             Gps(day + "46.100", 1303, "GpsClose() gZEMRILC_Close() ... OK."),
         {"1303/1303@23327010000 GpsOpen",
          "1303/1310@23327050000 request 209 "
          "LppProvideCapabilitiesInd",
          "4194305/4194305@23327050000 the clock went back", "1303/1320@23327050000 response 209",
          "1303/1303@23327150000 GpsClose"},
         {"X 1303/1303@23327010000+140000 closed at line 8"},
         "midnight of the date of the log's first time (the log gives no year)"},
        // A second instance created with the pid: a process of its own, with a pid of the
        // file's own past the kernel's largest.
        {"a pid taken by a later process",
         "2026-" + day +
             "47.000  1303  1303 I libzemril-client: RilClientHelperDLImpl::"
             "RilClientHelperDLImpl create instance\n" +
             "2026-" + day +
             "48.000  1303  1303 I libzemril-client: RilClientHelperDLImpl::"
             "RilClientHelperDLImpl create instance\n",
         {"1303/1303@23327000000 binding", "4194305/1303@23328000000 binding"},
         {},
         "midnight of the date of the log's first time"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const zemril_trace::TraceResult r = zemril_trace::ReadTrace(row.log);
        zemril_trace::PerfettoTrace trace;
        // In any order: the file places them by the story's.
        for (auto e = r.events.rbegin(); e != r.events.rend(); ++e) trace.Add(*e);
        // New for each row, because ReadTraceFile adds to what it is given.
        TraceFile t;
        ASSERT_TRUE(ReadTraceFile(trace.Json(), &t));
        EXPECT_EQ(t.instants, row.instants);
        // In the row whose clock goes back, the response logged at 46.000 is put at the request's
        // time, 23327050000. Close is logged 100 ms after it and lands at 23327150000, so the
        // slice that began at 23327010000 lasts 140000.
        EXPECT_EQ(t.slices, row.slices);
        ASSERT_NE(t.other, nullptr);
        EXPECT_EQ(t.other->Find("time_origin")->text, row.origin);
    }
}

}  // namespace
