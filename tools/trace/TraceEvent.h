#pragma once

// What trace tells: the library's story in a log as events, one per call or indication,
// each with what the log shows of its outcome, and the counts over them.

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <vector>

#include "LogLine.h"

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
    };
    enum Step : unsigned char {
        kCreated,            // the instance was created
        kLoaded,             // the client library loaded with all seven entry points
        kNoClientLibrary,    // dlopen failed
        kEntryPointMissing,  // dlsym failed for `entry_point`
        kReleased,           // the entry points were forgotten
        kDestroyed,          // the instance was destroyed
    };
    enum Outcome : unsigned char {
        // opens
        kOpened,
        kNoHandle,             // status 4
        kRegistrationRefused,  // status 6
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
        // an open or an indication whose outcome the log does not show
        kUnfinished,
        // RegisterCallback
        kRegistered,
        kAlreadyRegistered,  // status 7
        kNone,               // binding, close, response
    };

    Kind kind = kBinding;
    size_t line = 0;  // input line of the event's first log line, 1 for the first
    LogTime time;
    long pid = 0;
    long tid = -1;          // -1 when the format carries no thread id
    bool by_order = false;  // outcome matched by order within the process, not by thread

    Step step = kCreated;
    Outcome outcome = kNone;
    int status = -1;  // the status the library returned, where the log shows it; else -1

    const char* entry_point = nullptr;  // kEntryPointMissing
    bool id_known = false;
    unsigned int id = 0;
    bool length_known = false;
    long long length = 0;  // requests: data_len as logged; indications, responses: length
    int response_status = 0;
    unsigned int channel = 0;
    bool pointer_null = false;  // RegisterCallback's callback
    uint64_t pointer = 0;
    bool closed_again = false;    // a failed open that closed the connection again
    const char* state = nullptr;  // a decoded 4101: START, STOP or UNKNOWN; null for none
    unsigned char state_byte = 0;
};

// Whether the event is one to look into: a failed load or open, a second registration, a
// request not accepted, an indication dropped or outside the catalogue, an outcome the log
// does not show.
bool IsAnomaly(const TraceEvent& e);

struct IdCounts {
    unsigned long accepted = 0;
    unsigned long refused = 0;   // by the radio client library, or for an invalid length
    unsigned long not_sent = 0;  // no connection
    unsigned long forwarded = 0;
    unsigned long decoded = 0;
    unsigned long dropped = 0;  // no callback registered
    unsigned long unknown = 0;  // logged as unknown: outside the catalogue
    unsigned long unfinished = 0;
    unsigned long responses = 0;
};

struct TraceSummary {
    static constexpr size_t kMaxListed = 20;

    unsigned long long lines = 0;        // lines read
    unsigned long long ours = 0;         // the library's lines understood
    unsigned long long unparsed = 0;     // lines that look like the library's but do not parse
    std::vector<size_t> unparsed_lines;  // the first kMaxListed of them
    bool by_order = false;               // some outcomes were matched by order
    std::map<unsigned int, IdCounts> ids;
};

struct TraceResult {
    std::vector<TraceEvent> events;  // in time order
    TraceSummary summary;
};

}  // namespace zemril_trace
