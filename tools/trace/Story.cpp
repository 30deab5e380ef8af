/*
 * Turns log records, taken one at a time, into a list of events, where a later record may settle
 * an event that an earlier one began. Take routes a record to the state of its thread or process,
 * which holds indexes into mEvents, -1 for nothing pending; indexes stay right while the vector
 * grows, as pointers would not. Records must come in time order, since a thread's next line
 * decides what its pending event became, and Finish comes last.
 */
#include "Story.h"

#include <limits.h>
#include <zemril-gps/ZEMRilGps.h>

namespace zemril_trace {

// Returns the new event's index, for At. Without a thread id the tid is negative, so a process's
// threads share one state and by_order marks the event as matched that way.
long Story::Add(const Record& r, TraceEvent::Kind kind) {
    TraceEvent e;
    e.kind = kind;
    e.line = r.line;
    e.time = r.time;
    e.pid = r.pid;
    e.tid = r.tid;
    e.by_order = r.tid < 0;
    mEvents.push_back(e);
    return static_cast<long>(mEvents.size() - 1);
}

// A line the caller's thread writes: what it had begun is over. A request with no error
// line after it was accepted.
void Story::Caller(Thread& t, bool keeps_open) {
    if (t.request >= 0) {
        At(t.request).outcome = TraceEvent::kAccepted;
        At(t.request).status = ZEMRIL_GPS_SUCCESS;
        t.request = -1;
    }
    // Open and close lines pass true because they settle t.open and t.failed_open themselves after
    // this call.
    if (!keeps_open) {
        t.open = -1;  // stays unfinished
        t.failed_open = -1;
    }
}

// `*request` must hold a valid index on entry; clearing it makes a second error line start an
// event of its own.
void Story::Settle(long* request, TraceEvent::Outcome outcome, int status) {
    At(*request).outcome = outcome;
    At(*request).status = status;
    *request = -1;
}

// The thread's pending indication when it is `r`'s, or a new one without its arrival.
long Story::Indication(Thread& t, const Record& r, bool id_known) {
    // The slot is emptied even when the ids differ: an arrival of 10, then a fate line for 11,
    // leaves 10 unfinished and adds an event for 11. A line without an id takes whichever arrival
    // is pending.
    long index = t.indication;
    t.indication = -1;
    if (index >= 0 && (!id_known || At(index).id == r.id)) return index;
    index = Add(r, TraceEvent::kIndication);
    At(index).outcome = TraceEvent::kUnfinished;
    At(index).id_known = id_known;
    At(index).id = r.id;
    return index;
}

void Story::Gps(Thread& t, const Record& r) {
    switch (r.text) {
        case Text::REGISTERED:
        case Text::REGISTER_REFUSED: {
            Caller(t, false);
            const long e = Add(r, TraceEvent::kRegister);
            const bool refused = r.text == Text::REGISTER_REFUSED;
            At(e).outcome = refused ? TraceEvent::kAlreadyRegistered : TraceEvent::kRegistered;
            At(e).status = refused ? ZEMRIL_GPS_CALLBACK_ALREADY_SET : ZEMRIL_GPS_SUCCESS;
            At(e).pointer = r.pointer;
            At(e).pointer_null = r.pointer_null;
            break;
        }
        case Text::OPENED:
            Caller(t, true);
            t.failed_open = -1;
            // A successful open takes two of these lines: the first adds it as unfinished, the
            // second settles it. A third in a row begins another open.
            if (t.open >= 0) {
                At(t.open).outcome = TraceEvent::kOpened;
                At(t.open).status = ZEMRIL_GPS_SUCCESS;
                t.open = -1;
            } else {
                t.open = Add(r, TraceEvent::kOpen);
                At(t.open).outcome = TraceEvent::kUnfinished;
            }
            break;
        case Text::OPEN_FAILED: {
            Caller(t, true);
            long e = t.open;
            t.open = -1;
            // After a first OPENED line the failure is the registration's; with no open pending,
            // no handle was obtained.
            if (e >= 0) {
                At(e).outcome = TraceEvent::kRegistrationRefused;
                At(e).status = ZEMRIL_GPS_REGISTER_FAILED;
            } else {
                e = Add(r, TraceEvent::kOpen);
                At(e).outcome = TraceEvent::kNoHandle;
                At(e).status = ZEMRIL_GPS_OPEN_FAILED;
            }
            t.failed_open = e;
            break;
        }
        case Text::CLOSED:
            Caller(t, true);
            t.open = -1;
            // The close that follows a failed open is folded into that open's event and adds no
            // kClose.
            if (t.failed_open >= 0) {
                At(t.failed_open).closed_again = true;
                t.failed_open = -1;
            } else {
                Add(r, TraceEvent::kClose);
            }
            break;
        case Text::REQUEST:
            Caller(t, false);
            t.request = Add(r, TraceEvent::kRequest);
            // Holds unless an error line follows, so a request that ends the log counts as
            // accepted too.
            At(t.request).outcome = TraceEvent::kAccepted;
            At(t.request).status = ZEMRIL_GPS_SUCCESS;
            At(t.request).id_known = true;
            At(t.request).id = r.id;
            At(t.request).length_known = true;
            At(t.request).length = r.number;
            break;
        case Text::NO_HANDLE:
        case Text::INVALID_LENGTH:
        case Text::SEND_FAILED: {
            // An error line with no request pending still gets an event, its id left unknown.
            if (t.request < 0) t.request = Add(r, TraceEvent::kRequest);
            const TraceEvent::Outcome outcome =
                r.text == Text::NO_HANDLE        ? TraceEvent::kNoConnection
                : r.text == Text::INVALID_LENGTH ? TraceEvent::kInvalidLength
                                                 : TraceEvent::kRefused;
            Settle(&t.request, outcome,
                   r.text == Text::NO_HANDLE ? ZEMRIL_GPS_NO_CONNECTION : ZEMRIL_GPS_SEND_REFUSED);
            break;
        }
        case Text::ARRIVED: {
            t.awaiting_state = -1;
            t.indication = -1;  // an earlier arrival stays unfinished
            const long e = Add(r, TraceEvent::kIndication);
            At(e).outcome = TraceEvent::kUnfinished;
            At(e).id_known = true;
            At(e).id = r.id;
            At(e).length_known = true;
            // Capped because a larger length could turn negative in the cast.
            At(e).length = static_cast<long long>(r.length > LLONG_MAX ? LLONG_MAX : r.length);
            t.indication = e;
            break;
        }
        case Text::NO_CALLBACK:
            t.awaiting_state = -1;
            At(Indication(t, r, false)).outcome = TraceEvent::kNoCallback;
            break;
        case Text::UNKNOWN_ID:
            t.awaiting_state = -1;
            At(Indication(t, r, true)).outcome = TraceEvent::kUnknownId;
            break;
        case Text::NAMED: {
            t.awaiting_state = -1;
            const long e = Indication(t, r, true);
            // An id outside the table counts as decoded here; IsAnomaly finds it by repeating the
            // lookup.
            const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(r.id);
            const bool forwarded = row != nullptr && row->forwarded;
            At(e).outcome = forwarded ? TraceEvent::kForwarded : TraceEvent::kDecoded;
            if (!forwarded) t.awaiting_state = e;
            break;
        }
        case Text::STATE: {
            long e = t.awaiting_state;
            t.awaiting_state = -1;
            // With no decoded indication waiting, the state line gets its own event, whose id
            // comes from the constant and not from the record.
            if (e < 0) {
                e = Add(r, TraceEvent::kIndication);
                At(e).outcome = TraceEvent::kDecoded;
                At(e).id_known = true;
                At(e).id = RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ;
            }
            At(e).state = r.word;
            At(e).state_byte = r.byte;
            break;
        }
        case Text::RESPONSE: {
            // Leaves the thread's pending state alone, so a response between an arrival and its
            // fate does not part them.
            const long e = Add(r, TraceEvent::kResponse);
            At(e).id_known = true;
            At(e).id = r.id;
            At(e).response_status = static_cast<int>(r.number);
            At(e).length_known = true;
            At(e).length = static_cast<long long>(r.length > LLONG_MAX ? LLONG_MAX : r.length);
            At(e).channel = r.channel;
            break;
        }
        default:
            break;
    }
}

// The binding's lines, per process: the instance is process-wide.
void Story::Client(Process& p, const Record& r) {
    // Taken out before the switch, so a failure can claim only the Init just before it among the
    // process's binding lines: INIT, DLOPEN_FAILED gives one event, while INIT, CREATED,
    // DLOPEN_FAILED gives three.
    const long load = p.load;
    p.load = -1;  // an Init that anything but a failure follows has loaded
    TraceEvent::Step failed = TraceEvent::kNoClientLibrary;
    switch (r.text) {
        case Text::CREATED:
        case Text::DESTROYED:
        case Text::RELEASE: {
            const long e = Add(r, TraceEvent::kBinding);
            At(e).step = r.text == Text::CREATED     ? TraceEvent::kCreated
                         : r.text == Text::DESTROYED ? TraceEvent::kDestroyed
                                                     : TraceEvent::kReleased;
            break;
        }
        case Text::INIT:
            p.load = Add(r, TraceEvent::kBinding);
            At(p.load).step = TraceEvent::kLoaded;
            break;
        case Text::DLSYM_FAILED:
            failed = TraceEvent::kEntryPointMissing;
            [[fallthrough]];
        case Text::DLOPEN_FAILED: {
            const long e = load >= 0 ? load : Add(r, TraceEvent::kBinding);
            At(e).step = failed;
            At(e).entry_point = r.word;
            break;
        }
        default:
            break;
    }
}

void Story::Take(const Record& r) {
    if (r.tag == LogTag::kClient) {
        Client(mProcesses[r.pid], r);
    } else {
        Gps(mThreads[{r.pid, r.tid}], r);
    }
}

std::vector<TraceEvent> Story::Finish() {
    // Opens and indications still pending keep kUnfinished. The list is then moved out, so indexes
    // left in the maps no longer lead to events.
    for (auto& entry : mThreads) Caller(entry.second, false);
    return std::move(mEvents);
}

}  // namespace zemril_trace
