/*
 * Turns a list of log events into the JSON text of a trace file. PerfettoTrace::Json puts the
 * events in sequence order and hands pointers to a Writer, which works in passes: it places each
 * event in time, writes one instant per event, then derives connection slices and request pairs
 * from the same list. The passes share mTimes, indexed like the events, and the id maps, which the
 * instants fill first. Track names and events gather in two lists, joined at the end with the
 * names in front.
 */
#include "PerfettoReport.h"

#include <stdint.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "JsonReport.h"
#include "StringPrintf.h"
#include "TraceClock.h"
#include "story/EventText.h"

namespace zemril_trace {

using zemril_common::StringPrintf;

namespace {

// Process and thread ids of the file's own (the log's track, a later process with a pid
// already seen, a process whose log gives no thread ids) start past the kernel's largest
// pid, so that they never meet a real one.
constexpr long kFirstOwnId = 4194305;

// A process of the log: its boot, its pid, and which process with that pid.
using ProcessKey = std::tuple<int, long, unsigned>;

// A pid alone may return in another boot or be taken again in the same one: pid 812 as process 1
// and as process 2 are two keys.
ProcessKey KeyOf(const TraceEvent& e) { return ProcessKey{e.boot, e.pid, e.process}; }

const char* Scope(const TraceEvent& e) {
    switch (e.kind) {
        case TraceEvent::kCrash:
        case TraceEvent::kDropped:
            return "p";
        case TraceEvent::kClockStep:
        case TraceEvent::kBoot:
        case TraceEvent::kIncomplete:
            return "g";
        default:
            return "t";
    }
}

// The instant's name, short, as a track shows it; the event's words are in its args.
std::string InstantName(const TraceEvent& e) {
    // The space in front is part of the text, so a known id 7 gives "request 7" and an unknown one
    // plain "request".
    const std::string id = e.id_known ? StringPrintf(" %u", e.id) : "";
    switch (e.kind) {
        case TraceEvent::kBinding:
            return "binding";
        case TraceEvent::kRegister:
            return "RegisterCallback";
        case TraceEvent::kOpen:
            return "GpsOpen";
        case TraceEvent::kClose:
            return "GpsClose";
        case TraceEvent::kRequest: {
            const char* name = e.id_known ? RequestName(e.id) : nullptr;
            return "request" + id + (name != nullptr ? std::string(" ") + name : "");
        }
        case TraceEvent::kIndication:
            return "indication" + id;
        case TraceEvent::kResponse:
            return "response" + id;
        case TraceEvent::kUnanswered:
            return "no response" + id;
        case TraceEvent::kCrash:
            return "crash";
        case TraceEvent::kDropped:
            return "lines dropped";
        case TraceEvent::kClockStep:
            return "the clock went back";
        case TraceEvent::kBoot:
            return "the boot's log ends";
        case TraceEvent::kIncomplete:
            return "the log is incomplete";
    }
    return "event";
}

std::string ProcessName(const TraceEvent& e) {
    std::string out = StringPrintf("process %ld", e.pid);
    if (e.process > 1) out += StringPrintf(" #%u, a later process with that pid", e.process);
    if (e.boot < 0) out += ", the previous boot";
    return out;
}

// One slice of a thread, kept until every slice of the file is known.
struct Slice {
    int64_t start;
    int64_t end;
    long pid;
    long tid;
    std::string args;
};

// Good for one call of Json: mTimes and the lists only grow, so a second call would write the
// first one's events again.
class Writer {
  public:
    explicit Writer(const std::vector<const TraceEvent*>& events) : mEvents(events) {}

    std::string Json() {
        TraceClock clock;
        for (const TraceEvent* e : mEvents) {
            // One push for each event, in the order of mEvents, so that mTimes[i] is the time of
            // mEvents[i] in the passes below.
            mTimes.push_back(clock.Place(*e));
            if (clock.stepped()) ++mSteps;
            mLatest = std::max(mLatest, mTimes.back());
        }
        // The instants go first: they ask for the pid and tid of each event, so once the slices
        // are built PidOf and TidOf merely look up tracks that exist.
        for (size_t i = 0; i < mEvents.size(); ++i) Instant(i);
        Connections();
        Pairs();
        std::string out = "{\"traceEvents\":[\n";
        bool first = true;
        // JSON allows no comma after the last element, so a comma goes before each line except the
        // first of both lists together.
        for (const std::vector<std::string>* part : {&mMetadata, &mBody}) {
            for (const std::string& line : *part) {
                out += (first ? "" : ",\n") + line;
                first = false;
            }
        }
        out +=
            "\n],\"displayTimeUnit\":\"ms\",\"otherData\":{\"source\":\"zemril-gps trace\","
            "\"time_origin\":" +
            JsonString(OriginWords(clock)) + StringPrintf(",\"clock_steps\":%zu}}\n", mSteps);
        return out;
    }

  private:
    // Gives out numbers from kFirstOwnId up, none twice, for pids and tids alike: if the log's
    // track takes 4194305, the next caller gets 4194306.
    long NewId() {
        while (mUsedPids.count(mNextOwn) > 0) ++mNextOwn;
        return mNextOwn++;
    }

    // `what` goes in as it is and must need no escaping; `name` is quoted by JsonString.
    void Metadata(const char* what, long pid, long tid, const std::string& name) {
        mMetadata.push_back(StringPrintf("{\"name\":\"%s\",\"ph\":\"M\",\"ts\":0,\"pid\":%ld,"
                                         "\"tid\":%ld,\"args\":{\"name\":",
                                         what, pid, tid) +
                            JsonString(name) + "}}");
    }

    // The first process seen with a pid keeps it; another that logged the same number, say 812 in
    // a later boot, gets a new one, and mPids remembers the choice. Events without a pid share one
    // track, made at the first of them.
    long PidOf(const TraceEvent& e) {
        if (e.pid < 0) {
            if (mLogPid < 0) {
                mLogPid = NewId();
                mUsedPids.insert(mLogPid);
                Metadata("process_name", mLogPid, mLogPid, "the log");
                Metadata("thread_name", mLogPid, mLogPid, "the log's own events");
            }
            return mLogPid;
        }
        const auto found = mPids.find(KeyOf(e));
        if (found != mPids.end()) return found->second;
        long pid = e.pid;
        // A logged number from kFirstOwnId up is replaced as well, since it could equal one that
        // NewId gives out.
        if (mUsedPids.count(pid) > 0 || pid >= kFirstOwnId) pid = NewId();
        mUsedPids.insert(pid);
        mPids.emplace(KeyOf(e), pid);
        Metadata("process_name", pid, 0, ProcessName(e));
        return pid;
    }

    // PidOf must have run for the same event: it sets mLogPid, and `pid` is its result. Threads
    // are kept under that pid and not the logged one, so thread 5 of two processes that logged the
    // same pid gets two tracks.
    long TidOf(const TraceEvent& e, long pid) {
        if (e.pid < 0) return mLogPid;
        const auto key = std::make_pair(pid, e.tid);
        const auto found = mTids.find(key);
        if (found != mTids.end()) return found->second;
        const long tid = e.tid >= 0 ? e.tid : NewId();
        // A tid made up here counts as a used pid too, so that no process is given it later.
        if (e.tid < 0) mUsedPids.insert(tid);
        mTids.emplace(key, tid);
        Metadata("thread_name", pid, tid,
                 e.tid >= 0 ? StringPrintf("thread %ld", e.tid)
                            : std::string("its lines (the log's format gives no thread ids)"));
        return tid;
    }

    void Instant(size_t i) {
        const TraceEvent& e = *mEvents[i];
        const long pid = PidOf(e);
        const long tid = TidOf(e, pid);
        std::string category = TraceEventKey(e.kind);
        // The format takes several categories as one comma-separated string, so an anomaly keeps
        // its kind beside the mark.
        if (IsAnomaly(e)) category += ",anomaly";
        mBody.push_back("{\"name\":" + JsonString(InstantName(e)) +
                        ",\"cat\":" + JsonString(category) +
                        StringPrintf(",\"ph\":\"i\",\"s\":\"%s\",\"ts\":%lld,\"pid\":%ld,"
                                     "\"tid\":%ld,\"args\":",
                                     Scope(e), static_cast<long long>(mTimes[i]), pid, tid) +
                        TraceEventJson(e) + "}");
    }

    // Connections: from each GpsOpen that opened one to what ended it.
    void Connections() {
        // Per process, the index in mEvents of the GpsOpen whose connection is open: at most one
        // each.
        std::map<ProcessKey, size_t> open;
        std::vector<Slice> slices;
        // Records the slice but leaves `open` alone, so the caller erases or replaces the entry.
        // The end is never before the start: an open at 500 that ends at 480 gives a slice of
        // length 0.
        const auto end = [&](size_t opened, int64_t at, const std::string& why) {
            const TraceEvent& o = *mEvents[opened];
            const long pid = PidOf(o);
            slices.push_back(
                {mTimes[opened], std::max(at, mTimes[opened]), pid, TidOf(o, pid),
                 StringPrintf("{\"open_line\":%zu,\"end\":", o.line) + JsonString(why) + "}"});
        };
        for (size_t i = 0; i < mEvents.size(); ++i) {
            const TraceEvent& e = *mEvents[i];
            const std::string line = StringPrintf(" at line %zu", e.line);
            if (e.kind == TraceEvent::kBoot) {
                // A boot's end closes what processes of the previous boot (boot below 0) held
                // open; the others stay. erase returns the next iterator, so only the other branch
                // steps on.
                for (auto it = open.begin(); it != open.end();) {
                    if (std::get<0>(it->first) >= 0) {
                        ++it;
                        continue;
                    }
                    end(it->second, mTimes[i], "the device restarted" + line);
                    it = open.erase(it);
                }
                continue;
            }
            if (e.pid < 0) continue;
            // A later process with this pid: the one before it died.
            if (e.process > 1) {
                // Process 3 looks for a connection left by process 2. The first event of the new
                // process ends it, and later ones find nothing.
                const ProcessKey before{e.boot, e.pid, e.process - 1};
                const auto it = open.find(before);
                if (it != open.end()) {
                    end(it->second, mTimes[i], "the process died (a new process took its pid)");
                    open.erase(it);
                }
            }
            const auto it = open.find(KeyOf(e));
            if (e.kind == TraceEvent::kOpen && e.outcome == TraceEvent::kOpened) {
                if (it != open.end()) {
                    end(it->second, mTimes[i],
                        "GpsOpen again" + line + ", which closes the connection left open");
                }
                // Takes the place of the entry ended just above, if there was one.
                open[KeyOf(e)] = i;
            } else if (it != open.end() && e.kind == TraceEvent::kClose) {
                end(it->second, mTimes[i],
                    (e.outcome == TraceEvent::kClosed ? "closed" : "GpsClose did not return") +
                        line);
                open.erase(it);
            } else if (it != open.end() && e.kind == TraceEvent::kCrash) {
                end(it->second, mTimes[i], "the process crashed" + line);
                open.erase(it);
            }
        }
        // mLatest is the largest time of the log and not the last event's, as times can go back a
        // little.
        for (const auto& left : open) end(left.second, mLatest, "the log ends with it open");
        // On each thread a slice ends before the next begins: where times went back a
        // little (buffers merged by time), the earlier one is cut at the next one's start.
        std::stable_sort(slices.begin(), slices.end(), [](const Slice& a, const Slice& b) {
            return std::tie(a.pid, a.tid, a.start) < std::tie(b.pid, b.tid, b.start);
        });
        for (size_t k = 0; k + 1 < slices.size(); ++k) {
            Slice& a = slices[k];
            const Slice& b = slices[k + 1];
            // Slices of 10 to 50 and 40 to 90 on one thread become 10 to 40 and 40 to 90. The sort
            // puts a.start at or before b.start, so no length falls below 0.
            if (a.pid == b.pid && a.tid == b.tid && a.end > b.start) a.end = b.start;
        }
        for (const Slice& s : slices) {
            mBody.push_back(StringPrintf("{\"name\":\"connection\",\"cat\":\"connection\","
                                         "\"ph\":\"X\",\"ts\":%lld,\"dur\":%lld,\"pid\":%ld,"
                                         "\"tid\":%ld,\"args\":",
                                         static_cast<long long>(s.start),
                                         static_cast<long long>(s.end - s.start), s.pid, s.tid) +
                            s.args + "}");
        }
    }

    // Requests answered through ZEMRilClient_OnResponse: from the request to its response.
    void Pairs() {
        // A response names its request by part and line, so these and the process make the key;
        // the value is the request's index. A request has to stand before its response in the list
        // to be found.
        std::map<std::tuple<ProcessKey, unsigned, size_t>, size_t> requests;
        size_t id = 0;
        for (size_t i = 0; i < mEvents.size(); ++i) {
            const TraceEvent& e = *mEvents[i];
            if (e.kind == TraceEvent::kRequest) {
                requests[std::make_tuple(KeyOf(e), e.part, e.line)] = i;
                continue;
            }
            if (e.kind != TraceEvent::kResponse || e.paired_line == 0 || e.latency < 0) continue;
            const auto it = requests.find(std::make_tuple(KeyOf(e), e.paired_part, e.paired_line));
            if (it == requests.end()) continue;
            const TraceEvent& r = *mEvents[it->second];
            const long pid = PidOf(r);
            const int64_t start = mTimes[it->second];
            // The latency written below is the distance between these two placed times, so it
            // agrees with the slice as drawn; e.latency only decides whether there is a slice.
            const int64_t stop = std::max(start, mTimes[i]);
            // Both ends carry this same head, since a viewer joins them by category and id; each
            // pair takes a new id, from 1 up.
            const std::string head = "{\"name\":" + JsonString(RequestLabel(e.id)) +
                                     StringPrintf(",\"cat\":\"response\",\"id\":%zu,", ++id);
            mBody.push_back(head +
                            StringPrintf("\"ph\":\"b\",\"ts\":%lld,\"pid\":%ld,\"tid\":%ld,"
                                         "\"args\":{\"request_line\":%zu,\"response_line\":%zu,"
                                         "\"latency_us\":%lld}}",
                                         static_cast<long long>(start), pid, TidOf(r, pid), r.line,
                                         e.line, static_cast<long long>(stop - start)));
            mBody.push_back(head + StringPrintf("\"ph\":\"e\",\"ts\":%lld,\"pid\":%ld,\"tid\":%ld}",
                                                static_cast<long long>(stop), pid, TidOf(e, pid)));
        }
    }

    // Held by reference: the caller's vector has to outlive the Writer.
    const std::vector<const TraceEvent*>& mEvents;
    std::vector<int64_t> mTimes;
    int64_t mLatest = 0;
    size_t mSteps = 0;
    std::vector<std::string> mMetadata;
    std::vector<std::string> mBody;
    std::map<ProcessKey, long> mPids;
    std::map<std::pair<long, long>, long> mTids;
    std::set<long> mUsedPids;
    long mNextOwn = kFirstOwnId;
    long mLogPid = -1;
};

}  // namespace

// The Writer depends on sequence order to meet an open before its close and a request before its
// response. The pointers lead into mEvents, which stays unchanged during the call.
std::string PerfettoTrace::Json() const {
    std::vector<const TraceEvent*> order;
    order.reserve(mEvents.size());
    for (const TraceEvent& e : mEvents) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const TraceEvent* a, const TraceEvent* b) {
        return a->sequence < b->sequence;
    });
    return Writer(order).Json();
}

}  // namespace zemril_trace
