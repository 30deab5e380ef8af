/*
 * Rebuilds what the library did from its log lines, taken one at a time and in order through Take.
 * Lines go by kind to Library, Platform or Note, and Library passes them on to Client or Gps by
 * their tag. An event begins on mTimeline with the first line that shows it and stays in a
 * Pending, on its thread or process, until a later line decides it. Much is proven by silence: a
 * thread that logs something new has returned from its last call, unless lines were lost in
 * between. End must follow the last line, to close what is still pending.
 */
#include "Story.h"

#include <cxxabi.h>
#include <stdlib.h>
#include <zemril-gps/ZEMRilGps.h>

namespace zemril_trace {
namespace {

// Requests kept per process for pairing with responses; past it, pairing stops rather
// than pair a response with the wrong request.
constexpr size_t kMaxOutstanding = 4096;
// How often, in lines, the threads with nothing begun are swept.
constexpr size_t kSweepEvery = 1 << 16;

// The entry point a call is in after the binding's line `text`: the binding logs its
// line, then calls the radio client library.
const char* EntryAfter(Text text) {
    // Lines that are not followed by a call into the library give null. Client stores the result
    // in the thread's `inside`, which becomes the place named when a call is not seen to return.
    switch (text) {
        case Text::OPEN:
            return "RILC_OpenV2";
        case Text::CLOSE:
            return "RILC_Close";
        case Text::SEND:
            return "RILC_Send";
        case Text::REGISTER_HANDLER:
            return "RILC_RegisterUnsolicitedHandler";
        case Text::SET_FILTER:
        case Text::FILTER_ARGUMENTS:
            return "RILC_SetIndicationFilter";
        default:
            return nullptr;
    }
}
constexpr const char kInLoad[] = "the dlopen of libzemril-client.so";

// Lines the client library's callbacks write, which may come on the caller's thread from
// inside a call: they prove nothing of its return.
bool IsCallbackLine(Text text) {
    switch (text) {
        case Text::ARRIVED:
        case Text::NO_CALLBACK:
        case Text::UNKNOWN_ID:
        case Text::NAMED:
        case Text::STATE:
        case Text::RESPONSE:
        case Text::RESPONSE_UNKNOWN:
            return true;
        default:
            return false;
    }
}

// What a crash is said to be in: an entry point by its name, else the function and the
// library, demangled and without its parameters.
std::string CrashPlace(const PlatformRecord& frame) {
    std::string function(frame.function);
    // An entry point's name is already plain and tells enough, so it goes out without the library.
    if (function.rfind("RILC_", 0) == 0) return function;
    if (!function.empty()) {
        int status = -1;
        char* plain = abi::__cxa_demangle(function.c_str(), nullptr, nullptr, &status);
        // A C function's name does not demangle; the status is then not zero and the name stays as
        // the frame gave it. The result of __cxa_demangle is malloc'ed, so it is freed here, and
        // free accepts null.
        if (status == 0 && plain != nullptr) function = plain;
        free(plain);
        // For example _ZN3Foo3barEi demangles to "Foo::bar(int)" and is cut to "Foo::bar", with
        // the library in brackets after it.
        const size_t paren = function.find('(');
        if (paren != std::string::npos) function.resize(paren);
        return function + " (" + std::string(frame.library) + ")";
    }
    return std::string(frame.library);
}

}  // namespace

TraceEvent Story::NewEvent(const StoryLine& l, const Process& p, TraceEvent::Kind kind) const {
    TraceEvent e;
    e.kind = kind;
    e.part = l.part;
    e.line = l.line;
    e.time = l.time;
    e.clock = l.key;
    e.boot = l.boot;
    e.pid = l.pid;
    e.tid = l.tid;
    e.process = p.generation;
    // A format without thread ids leaves events tied to one another by line order alone, which the
    // report marks. IsLibraryEvent looks at the event, so its kind must be set before this line.
    e.by_order = l.tid < 0 && IsLibraryEvent(e);
    e.by_text = l.by_text;
    return e;
}

Story::Pending Story::Begin(const StoryLine& l, const Process& p, const Thread* t,
                            TraceEvent::Kind kind) {
    Pending pending;
    pending.sequence = mTimeline->Begin(NewEvent(l, p, kind));
    // The lost-line counts of the process and thread are added up as they stand now. Moves and
    // Missing compare this sum with the later one: if it was 3 at the start and is 4 now, a line
    // went missing while the event was pending. `t` is null for events that belong to no thread.
    pending.lost = p.lost + (t != nullptr ? t->lost : 0);
    return pending;
}

void Story::Decide(Pending* pending) {
    // Deciding an empty Pending does nothing, and a decided one is emptied below, so callers need
    // not check whether an event was already closed. The sequence is gone afterwards: use it, and
    // change the event, before this call.
    if (!*pending) return;
    mTimeline->Decide(pending->sequence);
    *pending = Pending{};
}

TraceEvent::Reason Story::Missing(const Pending& pending, const Process& p, const Thread& t) {
    // Tells a line known to be lost from one that simply did not come, by whether the counts have
    // moved since the event began.
    return pending.lost != p.lost + t.lost ? TraceEvent::kLinesDropped : TraceEvent::kLineMissing;
}

// Closes an event the log does not settle, with the reason. What is already known about it is
// kept: a decoded indication stays decoded and a failed open keeps its failure, while other calls
// go back to undecided.
void Story::Undecided(Pending* pending, TraceEvent::Reason reason, const char* inside) {
    if (!*pending) return;
    if (TraceEvent* e = At(*pending)) {
        const bool failed_open =
            e->kind == TraceEvent::kOpen &&
            (e->outcome == TraceEvent::kNoHandle || e->outcome == TraceEvent::kRegistrationRefused);
        if (e->kind == TraceEvent::kIndication && e->outcome == TraceEvent::kDecoded) {
            // Decoded; its state line is what the log does not show.
        } else if (e->kind == TraceEvent::kBinding) {
            // Back to kLoading, which DescribeTraceEvent words as an Init that did not return.
            e->step = TraceEvent::kLoading;
        } else if (!failed_open) {
            e->outcome = TraceEvent::kUndecided;
        }
        // A failed open whose own close did not return never returned its status.
        e->status = -1;
        e->reason = reason;
        // A null `inside` leaves the place that was noted on the event earlier.
        if (inside != nullptr) e->inside = inside;
    }
    Decide(pending);
}

// The thread logs again, with a line that is no part of what it began: that has returned.
// What a call returns when it logs nothing more is proven only if no line of its process
// or thread was lost meanwhile; the lines that would have told otherwise may be the lost.
void Story::Moves(Thread& t, Process& p, bool main, bool radio) {
    // A successful load writes no line of its own, so the next line from the thread stands as its
    // proof. `radio` is false for a line whose order against the binding's buffer is not known,
    // and such a line proves nothing about the load.
    if (radio && t.load) {
        if (t.load.lost != p.lost + t.lost) {
            Undecided(&t.load, TraceEvent::kLinesDropped, kInLoad);
        } else {
            if (TraceEvent* e = At(t.load)) e->step = TraceEvent::kLoaded;
            Decide(&t.load);
        }
    }
    // The calls below are decided by the main buffer's order, so a line from the binding's
    // separate buffer stops here.
    if (!main) return;
    if (t.request) {
        if (t.request.lost != p.lost + t.lost) {
            Undecided(&t.request, TraceEvent::kLinesDropped, t.inside);
        } else {
            // An accepted request logs nothing after the send. The thread moving on with no line
            // lost is what shows success; a refusal would have written its own line and been
            // handled in Gps.
            if (TraceEvent* e = At(t.request)) {
                e->outcome = TraceEvent::kAccepted;
                e->status = ZEMRIL_GPS_SUCCESS;
                e->inside = nullptr;
            }
            Decide(&t.request);
        }
    }
    // Unlike a request, an open writes a line when it succeeds and when it fails, so moving on
    // without one means that its outcome is missing, not that it worked.
    if (t.open) Undecided(&t.open, Missing(t.open, p, t), t.inside);
    if (t.close) {
        // With its closing line seen, the close was kept pending just to learn whether an open
        // follows; this line shows that it does not.
        if (t.closed) {
            Decide(&t.close);
        } else {
            Undecided(&t.close, Missing(t.close, p, t), "RILC_Close");
        }
    }
    if (t.indication) Undecided(&t.indication, Missing(t.indication, p, t));
    if (t.state) Undecided(&t.state, Missing(t.state, p, t));
    // These flags describe the calls just ended and would otherwise colour the next open or close
    // on this thread.
    t.subscribed = false;
    t.failed = false;
    t.closed = false;
    t.inside = nullptr;
}

// Ends what a thread had begun when no more lines can come from it. In contrast to Moves, a silent
// request is not taken as accepted here, since nothing shows that the thread got out of the call.
void Story::EndThread(Thread& t, TraceEvent::Reason reason) {
    Undecided(&t.request, reason, t.inside);
    Undecided(&t.load, reason, kInLoad);
    Undecided(&t.open, reason, t.inside);
    // A close whose closing line was seen is complete, whatever ended the thread.
    if (t.closed) {
        Decide(&t.close);
    } else {
        Undecided(&t.close, reason, "RILC_Close");
    }
    Undecided(&t.indication, reason);
    Undecided(&t.state, reason);
    // The lost-line count survives the reset; the rest of the thread's state starts empty.
    const unsigned lost = t.lost;
    t = Thread{};
    t.lost = lost;
}

void Story::EndProcess(const ProcessKey& key, Process& p, TraceEvent::Reason reason) {
    for (auto& entry : mThreads) {
        const ThreadKey& k = entry.first;
        // The generation is part of the match, so threads of an earlier or later process with the
        // same pid are left alone.
        if (std::get<0>(k) == std::get<0>(key) && std::get<1>(k) == std::get<1>(key) &&
            std::get<2>(k) == p.generation) {
            EndThread(entry.second, reason);
        }
    }
    // The requests no response answered, in a process that logs its responses, each sent
    // with a callback that answered another request.
    if (p.logs_responses) {
        for (const Outstanding& o : p.outstanding) {
            // A callback that has answered nothing in this process may be one that does not log or
            // does not answer, so its requests are not reported.
            bool answers = false;
            for (uint64_t c : p.answering) answers = answers || c == o.callback;
            if (!answers) continue;
            TraceEvent e;
            e.kind = TraceEvent::kUnanswered;
            // The event stands at the last line the process logged, since silence has no line of
            // its own; the request's line goes into the paired fields.
            e.part = p.last_part;
            e.line = p.last_line;
            e.time = p.last_time;
            e.clock = p.last_clock;
            e.boot = std::get<0>(key);
            e.pid = std::get<1>(key);
            e.process = p.generation;
            e.id_known = true;
            e.id = o.id;
            e.paired_line = o.line;
            e.paired_part = o.part;
            e.pointer = o.callback;
            e.by_text = o.by_text;
            // The wait is measured up to the process's last known time. Without two times in order
            // the latency keeps its initial value and is not worked out.
            if (o.time.known() && p.last_time.known() && !p.last_time.Before(o.time)) {
                e.latency = p.last_time.SecondsSince(o.time);
            }
            e.reason = reason;
            Pending s;
            s.sequence = mTimeline->Begin(e);
            Decide(&s);
        }
    }
    // A process can be ended twice, at its crash and again at the end of the log. Emptying the
    // list keeps its requests from being reported a second time.
    p.outstanding.clear();
}

// Takes a refused request off the list of those awaiting a response. Left there, it could be
// paired with the response to a later request of the same id. Nothing happens when the sequence is
// not listed.
void Story::Forget(Process& p, size_t sequence) {
    for (auto it = p.outstanding.begin(); it != p.outstanding.end(); ++it) {
        if (it->sequence == sequence) {
            p.outstanding.erase(it);
            return;
        }
    }
}

void Story::Take(const StoryLine& l) {
    // Now and then the threads with nothing begun are forgotten: memory follows what is
    // undecided, not how many threads the log had.
    if (++mTaken % kSweepEvery == 0) {
        for (auto it = mThreads.begin(); it != mThreads.end();) {
            const Thread& t = it->second;
            // A thread with any event pending must stay, because its Pending is what later lines
            // use to decide the event. An idle one is made anew by ThreadOf when it logs again.
            const bool idle =
                !t.request && !t.open && !t.close && !t.load && !t.indication && !t.state;
            it = idle ? mThreads.erase(it) : std::next(it);
        }
    }
    switch (l.kind) {
        case StoryLine::kLibrary:
            Library(l);
            break;
        case StoryLine::kPlatform:
            Platform(l);
            break;
        case StoryLine::kDamaged:
            // A line of ours on this thread that cannot be read: what it said is lost.
            if (l.pid >= 0) {
                Process& p = ProcessOf(l.boot, l.pid);
                // Raising the count keeps Moves from taking the thread's silence as success: the
                // unreadable line may have been a refusal.
                ++ThreadOf(l, p).lost;
            }
            break;
        default:
            Note(l);
            break;
    }
}

void Story::Library(const StoryLine& l) {
    const ProcessKey key{l.boot, l.pid};
    Process& p = ProcessOf(l.boot, l.pid);
    const Record& r = l.record;
    // A pid that logs again after its process crashed, or that creates a second instance
    // or registers a second callback, is a new process: the old one is gone.
    const bool second_instance = r.text == Text::CREATED && p.created;
    // A callback can be registered once in a process, and a further attempt logs a refusal
    // instead, so a second registration line comes from a new process. Null callbacks do not
    // count.
    const bool second_callback = r.text == Text::REGISTERED && !r.pointer_null && p.registered;
    if (p.crashed || second_instance || second_callback) {
        // The old process is closed before it is overwritten: its crash is decided, then its
        // threads and open requests are ended under its own generation.
        Decide(&p.crash);
        EndProcess(key, p, p.crashed ? TraceEvent::kProcessCrashed : TraceEvent::kProcessDied);
        Process next;
        // The higher generation gives the new process fresh thread states, because it is part of
        // the thread key, and shows in the report as "#2" after the pid.
        next.generation = p.generation + 1;
        p = next;
    }
    // Platform attaches crashes and dropped lines only to a process marked here.
    p.ours = true;
    // A line without a time leaves the last known one in place, so that EndProcess can still
    // measure latencies.
    if (l.time.known()) {
        p.last_time = l.time;
        p.last_clock = l.key;
    }
    p.last_part = l.part;
    p.last_line = l.line;
    Thread& t = ThreadOf(l, p);
    if (r.tag == LogTag::kClient) {
        Client(t, p, l);
    } else {
        Gps(t, p, l);
    }
}

void Story::Gps(Thread& t, Process& p, const StoryLine& l) {
    const Record& r = l.record;
    const Text text = r.text;
    // These lines end the request that is pending on the thread. If they went through Moves first,
    // it would be taken as accepted just before its refusal is read.
    const bool refusal =
        text == Text::NO_HANDLE || text == Text::INVALID_LENGTH || text == Text::SEND_FAILED;
    const bool of_the_open = t.open && (text == Text::OPENED || text == Text::OPEN_FAILED ||
                                        (t.failed && text == Text::CLOSED));
    // Only the first closing line belongs to the pending close. A second one goes through Moves,
    // which decides the first close, and then begins a close of its own.
    const bool of_the_close = t.close && !t.closed && text == Text::CLOSED;
    // A close followed at once by an open: its lines are those of a GpsOpen that closes
    // the connection left open, or of the caller's own GpsClose.
    if (t.close && t.closed && (text == Text::OPENED || text == Text::OPEN_FAILED)) {
        if (TraceEvent* c = At(t.close)) c->reopen_or_close = t.close_while_open;
        Decide(&t.close);
    }
    // Every other line means that the thread has left what it was doing. This must come before the
    // switch, which overwrites the thread's pending events with new ones.
    if (!IsCallbackLine(text) && !(refusal && t.request) && !of_the_open && !of_the_close) {
        Moves(t, p, true, !l.apart);
    }
    switch (text) {
        case Text::REGISTERED:
        case Text::REGISTER_REFUSED: {
            // Registration is told by a single line, so the event is begun and decided in one
            // step.
            Pending e = Begin(l, p, &t, TraceEvent::kRegister);
            TraceEvent* ev = At(e);
            const bool refused = text == Text::REGISTER_REFUSED;
            ev->outcome = refused ? TraceEvent::kAlreadyRegistered : TraceEvent::kRegistered;
            ev->status = refused ? ZEMRIL_GPS_CALLBACK_ALREADY_SET : ZEMRIL_GPS_SUCCESS;
            ev->pointer = r.pointer;
            ev->pointer_null = r.pointer_null;
            if (!refused && !r.pointer_null) p.registered = true;
            Decide(&e);
            break;
        }
        case Text::OPENED:
            // A successful open writes this line twice: after the first the indications are being
            // subscribed, and the second completes the open. With the binding's line absent, the
            // first one begins the event.
            if (t.open && t.subscribed) {
                if (TraceEvent* e = At(t.open)) {
                    e->outcome = TraceEvent::kOpened;
                    e->status = ZEMRIL_GPS_SUCCESS;
                }
                p.open = true;
                p.connection_known = true;
                Decide(&t.open);
                t.subscribed = false;
                t.inside = nullptr;
            } else {
                if (!t.open) {
                    t.open = Begin(l, p, &t, TraceEvent::kOpen);
                    At(t.open)->outcome = TraceEvent::kUndecided;
                }
                t.subscribed = true;
                t.inside = "RILC_SetIndicationFilter";
            }
            break;
        case Text::OPEN_FAILED: {
            if (!t.open) t.open = Begin(l, p, &t, TraceEvent::kOpen);
            if (TraceEvent* e = At(t.open)) {
                // How far the open got tells the cause: a failure after the first OPENED line is
                // the registration's, one before it means there was no handle.
                e->outcome =
                    t.subscribed ? TraceEvent::kRegistrationRefused : TraceEvent::kNoHandle;
                e->status = t.subscribed ? ZEMRIL_GPS_REGISTER_FAILED : ZEMRIL_GPS_OPEN_FAILED;
            }
            t.subscribed = false;
            // The open stays pending after its failure, because it closes the connection itself
            // before it returns. The CLOSED line completes it; if that does not come, Undecided
            // keeps the outcome and drops the status.
            t.failed = true;
            t.inside = nullptr;
            break;
        }
        case Text::CLOSED:
            if (t.open && t.failed) {
                // The failed open's own close has returned, and so has the open.
                if (TraceEvent* e = At(t.open)) e->closed_again = true;
                p.open = false;
                p.connection_known = true;
                Decide(&t.open);
                t.failed = false;
                t.inside = nullptr;
                break;
            }
            if (!t.close) {
                t.close = Begin(l, p, &t, TraceEvent::kClose);
                // Taken before `open` is cleared below. If the log has not yet shown the
                // connection's state, it counts as possibly open, so a following GpsOpen may be
                // what closed it.
                t.close_while_open = p.open || !p.connection_known;
            }
            if (TraceEvent* e = At(t.close)) {
                e->outcome = TraceEvent::kClosed;
                e->status = ZEMRIL_GPS_SUCCESS;
                e->inside = nullptr;
            }
            // Not decided yet: if the thread's next line is an open, this close may be part of it,
            // and the event is marked so first.
            t.closed = true;
            p.open = false;
            p.connection_known = true;
            break;
        case Text::REQUEST: {
            // Moves has already ended an earlier request of this thread, so nothing pending is
            // overwritten here.
            t.request = Begin(l, p, &t, TraceEvent::kRequest);
            TraceEvent* e = At(t.request);
            e->outcome = TraceEvent::kUndecided;
            e->id_known = true;
            e->id = r.id;
            e->length_known = true;
            e->length = r.number;
            e->pointer = r.pointer;
            e->pointer_null = r.pointer_null;
            // The request is listed as awaiting a response even though its call has not returned;
            // a refusal takes it off again. Once one request finds no room, Response pairs nothing
            // more in this process.
            if (p.outstanding.size() < kMaxOutstanding) {
                p.outstanding.push_back(
                    {t.request.sequence, l.part, l.line, l.time, r.id, r.pointer, l.by_text});
            } else {
                p.pairing_lost = true;
            }
            break;
        }
        case Text::NO_HANDLE:
        case Text::INVALID_LENGTH:
        case Text::SEND_FAILED: {
            // A refusal without its request line begins an event of its own, with the id unknown.
            if (!t.request) {
                t.request = Begin(l, p, &t, TraceEvent::kRequest);
            } else {
                // This needs the sequence, so it must come before Decide empties the Pending.
                Forget(p, t.request.sequence);
            }
            TraceEvent* e = At(t.request);
            e->outcome = text == Text::NO_HANDLE        ? TraceEvent::kNoConnection
                         : text == Text::INVALID_LENGTH ? TraceEvent::kInvalidLength
                                                        : TraceEvent::kRefused;
            e->status =
                text == Text::NO_HANDLE ? ZEMRIL_GPS_NO_CONNECTION : ZEMRIL_GPS_SEND_REFUSED;
            e->inside = nullptr;
            Decide(&t.request);
            t.inside = nullptr;
            break;
        }
        case Text::RESPONSE:
            Response(p, l);
            break;
        case Text::ARRIVED:
        case Text::NO_CALLBACK:
        case Text::UNKNOWN_ID:
        case Text::NAMED:
        case Text::STATE:
            Indication(t, p, l);
            break;
        default:
            break;
    }
}

// Follows an indication through up to three lines: its arrival, its fate, and for a decoded one
// its state. The thread holds the event in `indication` until the fate line and then, if a state
// is due, in `state`.
void Story::Indication(Thread& t, Process& p, const StoryLine& l) {
    const Record& r = l.record;
    // A 4101 whose state line was due and did not come.
    if (r.text != Text::STATE && t.state) Undecided(&t.state, Missing(t.state, p, t));
    // The arrival this line tells the fate of, or a new event whose arrival line is not in
    // the log; an arrival whose fate line did not come stays undecided.
    auto arrival = [&](bool id_known) {
        if (t.indication) {
            TraceEvent* e = At(t.indication);
            // A NO_CALLBACK line is matched without an id and so takes whichever arrival is
            // pending. With an id, a different one shows that the pending arrival belongs to
            // another indication, which is then closed as undecided.
            if (e != nullptr && (!id_known || e->id == r.id)) {
                Pending s = t.indication;
                // The thread lets go of the event here; the caller must decide it or store it
                // elsewhere.
                t.indication = Pending{};
                return s;
            }
            Undecided(&t.indication, Missing(t.indication, p, t));
        }
        Pending s = Begin(l, p, &t, TraceEvent::kIndication);
        At(s)->id_known = id_known;
        At(s)->id = r.id;
        return s;
    };
    switch (r.text) {
        case Text::ARRIVED: {
            // A second arrival before the first one's fate line leaves the first undecided.
            if (t.indication) Undecided(&t.indication, Missing(t.indication, p, t));
            t.indication = Begin(l, p, &t, TraceEvent::kIndication);
            TraceEvent* e = At(t.indication);
            e->outcome = TraceEvent::kUndecided;
            e->id_known = true;
            e->id = r.id;
            e->length_known = true;
            e->size = r.length;
            e->data_null = r.pointer_null;
            break;
        }
        case Text::NO_CALLBACK:
        case Text::UNKNOWN_ID: {
            Pending s = arrival(r.text == Text::UNKNOWN_ID);
            At(s)->outcome =
                r.text == Text::NO_CALLBACK ? TraceEvent::kNoCallback : TraceEvent::kUnknownId;
            Decide(&s);
            break;
        }
        case Text::NAMED: {
            Pending s = arrival(true);
            TraceEvent* e = At(s);
            const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(r.id);
            // The catalogue row, not the log line, says whether the indication is passed on or
            // decoded. An id without a row counts as decoded.
            const bool forwarded = row != nullptr && row->forwarded;
            e->outcome = forwarded ? TraceEvent::kForwarded : TraceEvent::kDecoded;
            // 4101 logs its state when it has a byte to read it from, which only its
            // arrival line tells; without that line, the state line may or may not come.
            const bool state_due =
                !forwarded && (!e->length_known || (e->size > 0 && !e->data_null));
            // For example, with a size of 0 no state line is awaited and the event is decided at
            // once; with a size of 1 and a non-null pointer it waits in `state`.
            if (state_due) {
                t.state = s;
            } else {
                Decide(&s);
            }
            break;
        }
        case Text::STATE: {
            Pending s = t.state;
            t.state = Pending{};
            // A state line on its own still proves a decoded indication. It carries no id, but
            // this is the one indication that logs a state, so the id is filled in.
            if (!s) {
                s = Begin(l, p, &t, TraceEvent::kIndication);
                TraceEvent* e = At(s);
                e->outcome = TraceEvent::kDecoded;
                e->id_known = true;
                e->id = RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ;
            }
            TraceEvent* e = At(s);
            e->state = r.word;
            e->state_byte = r.byte;
            Decide(&s);
            break;
        }
        default:
            break;
    }
}

void Story::Response(Process& p, const StoryLine& l) {
    const Record& r = l.record;
    // EndProcess reports unanswered requests only for a process where this is set; in one that
    // logs no responses, their absence tells nothing.
    p.logs_responses = true;
    // No thread is passed: a response is matched within its process, whichever thread it came on.
    Pending s = Begin(l, p, nullptr, TraceEvent::kResponse);
    TraceEvent* e = At(s);
    e->id_known = true;
    e->id = r.id;
    e->response_status = static_cast<int>(r.number);
    e->length_known = true;
    e->size = r.length;
    e->channel = r.channel;
    // The first request of this process with this id that no response answered yet.
    for (auto it = p.outstanding.begin(); !p.pairing_lost && it != p.outstanding.end(); ++it) {
        if (it->id != r.id) continue;
        e->paired_line = it->line;
        e->paired_part = it->part;
        // A response timed before its request, as after a clock step, is still paired but gets no
        // latency.
        if (it->time.known() && l.time.known() && !l.time.Before(it->time)) {
            e->latency = l.time.SecondsSince(it->time);
        }
        bool known = false;
        for (uint64_t c : p.answering) known = known || c == it->callback;
        // The callback is remembered as one that answers, once, for the test in EndProcess.
        if (!known) p.answering.push_back(it->callback);
        // The erase invalidates the iterator, so the loop must end right after it.
        p.outstanding.erase(it);
        break;
    }
    Decide(&s);
}

void Story::Client(Thread& t, Process& p, const StoryLine& l) {
    const Record& r = l.record;
    const Text text = r.text;
    if (l.apart) {
        // Its order against the main buffer's lines is not known: the binding's own events
        // only, decided by its own buffer's lines.
        const bool binding = text == Text::CREATED || text == Text::DESTROYED ||
                             text == Text::RELEASE || text == Text::INIT ||
                             text == Text::DLOPEN_FAILED || text == Text::DLSYM_FAILED;
        // A failure line settles the pending load itself. Passed through Moves, it would first
        // mark that load as successful.
        if (!(t.load && (text == Text::DLOPEN_FAILED || text == Text::DLSYM_FAILED))) {
            Moves(t, p, false, true);
        }
        if (!binding) return;
    }
    // The lines a call writes on its way, which do not end it.
    const bool of_the_open =
        t.open && (text == Text::SET_FILTER || text == Text::FILTER_ARGUMENTS ||
                   text == Text::REGISTER_HANDLER || (t.failed && text == Text::CLOSE));
    const bool of_the_request = t.request && text == Text::SEND;
    const bool of_the_load = t.load && (text == Text::DLOPEN_FAILED || text == Text::DLSYM_FAILED);
    // A close followed at once by an open's first line.
    if (t.close && t.closed && text == Text::OPEN) {
        if (TraceEvent* c = At(t.close)) c->reopen_or_close = t.close_while_open;
        Decide(&t.close);
    }
    // Lines set apart have had their own Moves above, limited to the load.
    if (!l.apart && !of_the_open && !of_the_request && !of_the_load) Moves(t, p);
    switch (text) {
        case Text::CREATED:
        case Text::DESTROYED:
        case Text::RELEASE: {
            Pending e = Begin(l, p, &t, TraceEvent::kBinding);
            At(e)->step = text == Text::CREATED     ? TraceEvent::kCreated
                          : text == Text::DESTROYED ? TraceEvent::kDestroyed
                                                    : TraceEvent::kReleased;
            // Library reads this flag to notice a second instance, which means a new process.
            if (text == Text::CREATED) p.created = true;
            if (text == Text::DESTROYED) p.created = false;
            Decide(&e);
            break;
        }
        case Text::INIT:
            // The load is pending from here. A failure line settles it below, and a later line
            // from the thread shows that it succeeded.
            t.load = Begin(l, p, &t, TraceEvent::kBinding);
            At(t.load)->step = TraceEvent::kLoading;
            break;
        case Text::DLOPEN_FAILED:
        case Text::DLSYM_FAILED: {
            Pending s = t.load;
            t.load = Pending{};
            // Without a pending load, the failure line still makes an event of its own.
            if (!s) s = Begin(l, p, &t, TraceEvent::kBinding);
            TraceEvent* e = At(s);
            e->step = text == Text::DLOPEN_FAILED ? TraceEvent::kNoClientLibrary
                                                  : TraceEvent::kEntryPointMissing;
            e->entry_point = r.word;
            Decide(&s);
            break;
        }
        case Text::OPEN:
            t.open = Begin(l, p, &t, TraceEvent::kOpen);
            At(t.open)->outcome = TraceEvent::kUndecided;
            t.inside = EntryAfter(text);
            break;
        case Text::CLOSE:
            // The close inside a failed open begins no event; it only moves the place the open is
            // in, so that a hang there is told as one in RILC_Close.
            if (of_the_open) {
                t.inside = EntryAfter(text);
                break;
            }
            t.close = Begin(l, p, &t, TraceEvent::kClose);
            At(t.close)->outcome = TraceEvent::kUndecided;
            t.closed = false;
            t.close_while_open = p.open || !p.connection_known;
            break;
        case Text::SEND:
            // A send without its request line is passed over: it carries nothing here that would
            // identify a request.
            if (of_the_request) {
                t.inside = EntryAfter(text);
                if (TraceEvent* e = At(t.request)) e->inside = t.inside;
            }
            break;
        case Text::SET_FILTER:
        case Text::FILTER_ARGUMENTS:
        case Text::REGISTER_HANDLER:
            if (of_the_open) t.inside = EntryAfter(text);
            break;
        default:
            break;
    }
}

// Builds crashes and dropped-line events from the system's own lines. The process concerned is not
// the one that wrote the line, so the event is made from a copy that carries the right pid and
// tid.
void Story::Platform(const StoryLine& l) {
    const PlatformRecord& r = l.platform;
    StoryLine about = l;
    const DumpKey writer{l.boot, r.writer_pid, r.writer_tid};
    long pid = r.pid;
    if (r.kind == PlatformRecord::kDumpSignal || r.kind == PlatformRecord::kFrame ||
        r.kind == PlatformRecord::kDumpEnd) {
        // These dump lines are tied to the crashed process through their writer, which the dump's
        // header line recorded in mDumps. Without that header there is no telling whose they are,
        // and they are passed over.
        auto it = mDumps.find(writer);
        if (it == mDumps.end()) return;
        pid = it->second;
        if (r.kind == PlatformRecord::kDumpEnd) mDumps.erase(it);
    }
    about.pid = pid;
    about.tid = r.kind == PlatformRecord::kFatalSignal || r.kind == PlatformRecord::kDumpHeader ||
                        r.kind == PlatformRecord::kDropped
                    ? r.tid
                    : -1;
    const ProcessKey key{l.boot, pid};
    auto known = mProcesses.find(key);
    // Null unless the process has logged a line of the library's; the cases below handle the two
    // situations apart.
    Process* p = known != mProcesses.end() && known->second.ours ? &known->second : nullptr;
    switch (r.kind) {
        case PlatformRecord::kDropped: {
            if (p == nullptr) return;  // a process that logged nothing of the library's
            // The count is the process's, so whatever any of its threads has pending can no longer
            // be settled by silence.
            ++p->lost;
            Pending s = Begin(about, *p, nullptr, TraceEvent::kDropped);
            At(s)->dropped = r.dropped;
            Decide(&s);
            return;
        }
        case PlatformRecord::kDumpHeader:
            mDumps[writer] = pid;
            [[fallthrough]];
        case PlatformRecord::kFatalSignal: {
            if (p == nullptr) {
                // The crash is held aside until a frame names the library, and is dropped at the
                // dump's end if none does. The first line is kept as the place of the event, and
                // later lines fill in only a signal or thread still unknown.
                Unknown& u = mUnknownCrashes[key];
                if (u.first.line == 0) u.first = about;
                if (u.signal == 0) u.signal = r.signal;
                if (u.tid < 0) u.tid = r.tid;
                return;
            }
            // The fatal signal line and the dump header tell of the same crash, so the second one
            // adds details to the event the first began.
            if (!p->crashed) {
                p->crash = Begin(about, *p, nullptr, TraceEvent::kCrash);
                p->crashed = true;
                // What the process had begun will not end now.
                EndProcess(key, *p, TraceEvent::kProcessCrashed);
            }
            if (TraceEvent* e = At(p->crash)) {
                if (e->signal == 0) e->signal = r.signal;
                if (e->crashed_tid < 0) e->crashed_tid = r.tid;
            }
            return;
        }
        case PlatformRecord::kDumpSignal:
        case PlatformRecord::kFrame: {
            if (p == nullptr) {
                auto u = mUnknownCrashes.find(key);
                if (u == mUnknownCrashes.end()) return;
                if (r.kind == PlatformRecord::kDumpSignal && u->second.signal == 0) {
                    u->second.signal = r.signal;
                }
                if (r.kind != PlatformRecord::kFrame || !FrameNamesTheLibrary(r)) return;
                // A crash in the library of a process whose own lines the log lacks.
                Process& np = ProcessOf(l.boot, pid);
                np.crashed = true;
                // The new process is not marked as `ours`, and its entry in mUnknownCrashes is
                // erased below, so further frames of this dump change nothing. The crash stays
                // pending until the pid logs a library line or the boot or log ends.
                np.crash = Begin(u->second.first, np, nullptr, TraceEvent::kCrash);
                TraceEvent* e = At(np.crash);
                e->signal = u->second.signal;
                e->crashed_tid = u->second.tid;
                e->crash_in = CrashPlace(r);
                mUnknownCrashes.erase(u);
                return;
            }
            TraceEvent* e = At(p->crash);
            if (e == nullptr) return;
            if (r.kind == PlatformRecord::kDumpSignal && e->signal == 0) e->signal = r.signal;
            // The first frame that names the library wins. Frames are read from the top of the
            // stack, so it is the innermost one in the library.
            if (r.kind == PlatformRecord::kFrame && e->crash_in.empty() &&
                FrameNamesTheLibrary(r)) {
                e->crash_in = CrashPlace(r);
            }
            return;
        }
        case PlatformRecord::kDumpEnd:
            mUnknownCrashes.erase(key);
            // The crash waits until here so that the signal and the place from the dump can still
            // be added.
            if (p != nullptr) Decide(&p->crash);
            return;
    }
}

void Story::Note(const StoryLine& l) {
    const Process none;  // the log's own events belong to no process
    if (l.kind == StoryLine::kBootEnds) {
        for (auto& entry : mProcesses) {
            // Processes of other boots are left as they are; a pid has meaning only within its own
            // boot.
            if (std::get<0>(entry.first) != l.boot) continue;
            Process& p = entry.second;
            Decide(&p.crash);
            // Ended before the boot event itself is begun, so that unanswered requests of that
            // boot come ahead of it.
            EndProcess(entry.first, p, TraceEvent::kBootEnded);
        }
    }
    const TraceEvent::Kind kind = l.kind == StoryLine::kBootEnds     ? TraceEvent::kBoot
                                  : l.kind == StoryLine::kIncomplete ? TraceEvent::kIncomplete
                                                                     : TraceEvent::kClockStep;
    Pending s = Begin(l, none, nullptr, kind);
    At(s)->seconds_back = l.seconds_back;
    Decide(&s);
}

void Story::End() {
    for (auto& entry : mProcesses) {
        Process& p = entry.second;
        // A crash whose dump has no end line is still pending here and is decided with what is
        // known of it. A process already ended has nothing left for EndProcess to report.
        Decide(&p.crash);
        EndProcess(entry.first, p, TraceEvent::kLogEnds);
    }
}

}  // namespace zemril_trace
