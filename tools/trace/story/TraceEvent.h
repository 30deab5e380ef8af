#pragma once

// What trace tells: the library's story in a log as events, one per call or indication,
// each with its outcome where the log decides it and, where nothing does, why not; and
// what the log itself shows that bears on them: a process that crashed, lines logd
// dropped, a clock that went back, a boot's end, a dump that did not finish.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "lines/LogLine.h"

namespace zemril_trace {

struct TraceEvent {
    enum Kind : unsigned char {
        kBinding,     // the radio client binding's instance and its load
        kRegister,    // RegisterCallback
        kOpen,        // GpsOpen
        kClose,       // GpsClose
        kRequest,     // RequestAGPS and the 26 named requests
        kIndication,  // ZEMRilClient__OnUnsolicitedResponse
        kResponse,    // ZEMRilClient_OnResponse
        kUnanswered,  // a request of a process that logs responses, none of which answered it
        // What the log shows around the library's lines.
        kCrash,       // the platform's crash lines for a process
        kDropped,     // logd's "expire N lines" for a process, or a damaged line of ours
        kClockStep,   // the clock went back inside one stream
        kBoot,        // the end of a boot's log: what follows is a later boot
        kIncomplete,  // a dump that did not finish (a bug report's timed-out section)
    };
    enum Step : unsigned char {
        kCreated,            // the instance was created
        kLoaded,             // the client library loaded with all seven entry points
        kNoClientLibrary,    // dlopen failed
        kEntryPointMissing,  // dlsym failed for `entry_point`
        kReleased,           // the entry points were forgotten
        kDestroyed,          // the instance was destroyed
        kLoading,            // Init began and the log does not show it return
    };
    enum Outcome : unsigned char {
        // opens
        kOpened,
        kNoHandle,             // status 4
        kRegistrationRefused,  // status 6
        // closes
        kClosed,
        // requests
        kAccepted,
        kNoConnection,   // status 2
        kRefused,        // status 3: the radio client library refused the send
        kInvalidLength,  // status 3: a negative length, nothing sent
        // indications
        kForwarded,
        kDecoded,
        kUnknownId,
        kNoCallback,
        // RegisterCallback
        kRegistered,
        kAlreadyRegistered,  // status 7
        // nothing in the log decides it: `reason` says why
        kUndecided,
        kNone,  // binding, response and the log's own events
    };
    // Why the log does not decide an event.
    enum Reason : unsigned char {
        kNoReason,
        kLogEnds,         // the log ends before the line that would decide it
        kProcessDied,     // a new process took its pid, or its boot's log ended
        kProcessCrashed,  // its process crashed
        kLinesDropped,    // logd dropped lines of its process, or a line of ours is damaged
        kLineMissing,     // its thread went on without the line that decides it
        kBootEnded,       // the log of its boot ends: the device restarted
        kStillOpen,       // nothing has decided it yet; it may be told again
    };

    Kind kind = kBinding;
    unsigned part = 0;    // the input's part (an archive's member), 0 for plain input
    size_t line = 0;      // input line of the event's first log line, 1 for the first
    size_t sequence = 0;  // its place in the story, in the order its first lines came
    LogTime time;
    // Its time on its stream's running clock, in seconds: the log's time with the clock
    // steps of its stream (kClockStep) undone, so that it goes on across them, as streams
    // are merged by it. A line without a time has the last time of its stream; 0 when
    // no line of its stream before it has one.
    double clock = 0;
    int boot = 0;  // 0 for the log's last boot (or its only one), -1 for the one before
    long pid = 0;
    long tid = -1;  // -1 when the format carries no thread id
    // Which process with this pid: 1 for the first, 2 when a new process took the pid.
    unsigned process = 1;
    bool by_order = false;  // outcome matched by order within the process, not by thread
    bool by_text = false;   // the format has no tag: recognised by the library's text alone

    Step step = kCreated;
    Outcome outcome = kNone;
    Reason reason = kNoReason;
    int status = -1;  // the status the library returned, where the log shows it; else -1
    // An undecided call: where the log last shows it, such as "RILC_Send"; else null.
    const char* inside = nullptr;

    const char* entry_point = nullptr;  // kEntryPointMissing
    bool id_known = false;
    unsigned int id = 0;
    bool length_known = false;
    long long length = 0;  // requests: data_len as logged
    uint64_t size = 0;     // indications, responses: the length as logged
    int response_status = 0;
    unsigned int channel = 0;
    bool pointer_null = false;  // RegisterCallback's callback; a request's callback
    uint64_t pointer = 0;
    bool data_null = false;        // an indication's data pointer
    bool closed_again = false;     // a failed open that closed the connection again
    bool reopen_or_close = false;  // a close the log cannot tell from a GpsOpen's own close
    const char* state = nullptr;   // a decoded 4101: START, STOP or UNKNOWN; null for none
    unsigned char state_byte = 0;

    // A response paired with its request (kResponse), or a request with the response
    // that answered it (kRequest), or the request of a kUnanswered: the other's line and
    // the seconds between them (negative when unknown, as across a clock step).
    size_t paired_line = 0;
    unsigned paired_part = 0;
    double latency = -1;

    // kCrash: the signal, the thread, and the frame that names the library or its radio
    // client library's entry points, such as "RILC_Send" or "libzemril-gps.so".
    int signal = 0;
    long crashed_tid = -1;
    std::string crash_in;
    // kDropped: how many lines (0 for a damaged line of ours); kClockStep: how far back.
    unsigned long long dropped = 0;
    double seconds_back = 0;

    // Printed already as undecided, now decided: the same event again.
    bool update = false;
};

// Whether the event is one to look into: a failed load or open, a second registration, a
// request not accepted, an indication dropped or outside the catalogue, a request left
// unanswered, a crash, lines dropped, anything undecided.
bool IsAnomaly(const TraceEvent& e);

// Whether the event is one the library logged (not the log's own).
inline bool IsLibraryEvent(const TraceEvent& e) { return e.kind <= TraceEvent::kUnanswered; }

}  // namespace zemril_trace
