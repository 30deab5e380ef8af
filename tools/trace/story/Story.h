#pragma once

// The story told from the log's lines, in order: each line of the library's begins an
// event or decides one that its thread (or, without thread ids, its process) began; the
// platform's lines tell of crashes and dropped lines; what nothing decides by the end is
// told undecided, with the reason. Events go to a Timeline as they begin and are decided.

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Timeline.h"
#include "TraceEvent.h"
#include "lines/LibraryTexts.h"
#include "lines/PlatformLines.h"

namespace zemril_trace {

// One line of the merged log, as the story reads it.
struct StoryLine {
    enum Kind : unsigned char {
        kLibrary,     // one of the library's texts: `record`
        kPlatform,    // a crash or dropped-lines line: `platform`
        kDamaged,     // a line of the library's tags that does not parse
        kBootEnds,    // the log of boot `boot` ends here
        kIncomplete,  // a dump that did not finish
        kClockStep,   // the clock went back `seconds_back` in the stream, at this line
    };
    Kind kind = kLibrary;
    unsigned part = 0;
    size_t line = 0;
    LogTime time;
    int boot = 0;
    long pid = -1;
    long tid = -1;
    bool by_text = false;  // the format has no tag
    // Its buffer was read apart from the other and merged with it by time: the order of
    // its lines against the other buffer's, at equal times, is not known.
    bool apart = false;
    Record record{};
    PlatformRecord platform;
    double seconds_back = 0;
    // Its time on its stream's running clock, in seconds: what streams are merged by.
    double key = 0;
    // A hash of what the line says (time, pid, tid, tag, message), by which the same line
    // in two parts of the input is read once; 0 when not taken.
    uint64_t identity = 0;
};

class Story {
  public:
    explicit Story(Timeline* timeline) : mTimeline(timeline) {}
    Story(const Story&) = delete;
    Story& operator=(const Story&) = delete;

    void Take(const StoryLine& l);
    // The log ends: what is still undecided is told so, with the reason.
    void End();

  private:
    // An event begun and not decided yet, with how many of its process's and thread's
    // lines were lost when it began: more lost since, and a later line no longer proves
    // what was lost did not decide it.
    struct Pending {
        size_t sequence = SIZE_MAX;
        unsigned lost = 0;
        explicit operator bool() const { return sequence != SIZE_MAX; }
    };
    // A request that may yet be answered through ZEMRilClient_OnResponse.
    struct Outstanding {
        size_t sequence;
        unsigned part;
        size_t line;
        LogTime time;
        unsigned int id;
        uint64_t callback;
        bool by_text;
    };
    // A process: a pid, in one boot, until another process takes the pid.
    struct Process {
        unsigned generation = 1;
        bool ours = false;              // it logged a line of the library's
        bool created = false;           // the helper's instance was created and not destroyed
        bool registered = false;        // a callback other than null is registered
        bool open = false;              // a GpsOpen succeeded and no close followed
        bool connection_known = false;  // the log showed an open or a close of it
        bool crashed = false;
        bool logs_responses = false;
        bool pairing_lost = false;  // too many requests waited: responses go unpaired
        unsigned lost = 0;          // how often logd dropped its lines
        LogTime last_time;
        double last_clock = 0;
        unsigned last_part = 0;
        size_t last_line = 0;
        std::deque<Outstanding> outstanding;
        std::vector<uint64_t> answering;  // callbacks a response answered
        Pending crash;                    // its crash event while the dump is read
    };
    struct Thread {
        Pending request;
        Pending open;
        bool subscribed = false;  // the open is past its first "OK."
        bool failed = false;      // the open failed, its own close follows
        Pending close;
        bool closed = false;  // the close's line came; decided by what follows it
        bool close_while_open = false;
        Pending load;        // an Init
        Pending indication;  // an arrival without its fate
        Pending state;       // a decoded 4101 whose state line is due
        const char* inside = nullptr;
        unsigned lost = 0;  // damaged lines of the library's on this thread
    };
    using ProcessKey = std::tuple<int, long>;                 // boot, pid
    using ThreadKey = std::tuple<int, long, unsigned, long>;  // boot, pid, generation, tid
    using DumpKey = std::tuple<int, long, long>;              // boot, the dumper's pid and tid

    Process& ProcessOf(int boot, long pid) { return mProcesses[ProcessKey{boot, pid}]; }
    Thread& ThreadOf(const StoryLine& l, const Process& p) {
        return mThreads[ThreadKey{l.boot, l.pid, p.generation, l.tid}];
    }
    TraceEvent NewEvent(const StoryLine& l, const Process& p, TraceEvent::Kind kind) const;
    Pending Begin(const StoryLine& l, const Process& p, const Thread* t, TraceEvent::Kind kind);
    TraceEvent* At(const Pending& pending) { return mTimeline->Find(pending.sequence); }
    void Decide(Pending* pending);
    void Undecided(Pending* pending, TraceEvent::Reason reason, const char* inside = nullptr);
    // The reason an event whose deciding line is not there stays undecided.
    static TraceEvent::Reason Missing(const Pending& pending, const Process& p, const Thread& t);

    // `main`, `radio`: which buffer's pending events a line of the thread decides; a line
    // of a buffer merged apart decides only those of its own buffer.
    void Moves(Thread& t, Process& p, bool main = true, bool radio = true);
    void EndThread(Thread& t, TraceEvent::Reason reason);
    void EndProcess(const ProcessKey& key, Process& p, TraceEvent::Reason reason);
    void Forget(Process& p, size_t sequence);

    void Library(const StoryLine& l);
    void Gps(Thread& t, Process& p, const StoryLine& l);
    void Client(Thread& t, Process& p, const StoryLine& l);
    void Indication(Thread& t, Process& p, const StoryLine& l);
    void Response(Process& p, const StoryLine& l);
    void Platform(const StoryLine& l);
    void Note(const StoryLine& l);

    Timeline* mTimeline;
    size_t mTaken = 0;
    std::map<ProcessKey, Process> mProcesses;
    std::map<ThreadKey, Thread> mThreads;
    std::map<DumpKey, long> mDumps;  // which crashed pid a dumper's lines are about
    // A crash dump of a pid that logged nothing of the library's: told only once a frame
    // names the library or its radio client library.
    struct Unknown {
        StoryLine first;
        int signal = 0;
        long tid = -1;
    };
    std::map<ProcessKey, Unknown> mUnknownCrashes;
};

}  // namespace zemril_trace
