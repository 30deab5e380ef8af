/*
 * Turns a trace event into English text for the reports. TraceEventLine sets time, pid and tid in
 * columns and takes the rest from DescribeTraceEvent, which switches on the event's kind and joins
 * phrases from the small helpers in the unnamed namespace. DescribeKind uses the same helpers but
 * leaves out lengths and latencies for the kinds it words itself, so that like events give equal
 * strings. No state is kept between calls: an unknown fact shows in the event as a negative
 * number, a null pointer or an unset flag, and picks other words.
 */
#include "EventText.h"

#include <math.h>
#include <zemril-gps/ZEMRilGps.h>

#include "ByteCount.h"
#include "HexCodec.h"
#include "StringPrintf.h"

namespace zemril_trace {

using zemril_common::ByteCount;
using zemril_common::StringPrintf;

namespace {

// The id and its name: a named request's for requests and responses, the catalogue's for
// indications.
std::string RequestId(const TraceEvent& e) {
    if (!e.id_known) return "request (its entry line is missing)";
    return "request " + RequestLabel(e.id);
}

std::string Request(const TraceEvent& e) {
    std::string out = RequestId(e);
    // A negative length is printed as the raw number, because the cast to uint64_t that ByteCount
    // needs would turn -1 into 18446744073709551615. Without a known length the text ends after
    // the id.
    if (e.length_known)
        out += e.length < 0 ? StringPrintf(", length %lld", e.length)
                            : ", " + ByteCount(static_cast<uint64_t>(e.length));
    return out;
}

std::string IndicationId(const TraceEvent& e) {
    if (!e.id_known) return "indication (its arrival line is missing)";
    // An id outside the catalogue gives a null row; the event is still told, by its number alone.
    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(e.id);
    return StringPrintf("indication %u %s", e.id,
                        row != nullptr ? row->name : "(outside the catalogue)");
}

std::string Indication(const TraceEvent& e) {
    std::string out = IndicationId(e);
    if (e.length_known) out += ", " + ByteCount(e.size);
    return out;
}

// DescribeTraceEvent words kEntryPointMissing and kLoading itself before it comes here, since
// those sentences need the entry point's name or the reason the load was not seen to end.
const char* BindingWords(const TraceEvent& e) {
    switch (e.step) {
        case TraceEvent::kCreated:
            return "binding: instance created";
        case TraceEvent::kLoaded:
            return "binding: libzemril-client.so loaded, its 7 entry points resolved";
        case TraceEvent::kNoClientLibrary:
            return "binding: no client library (dlopen of libzemril-client.so failed)";
        case TraceEvent::kReleased:
            return "binding: released, the entry points forgotten";
        case TraceEvent::kDestroyed:
            return "binding: instance destroyed";
        case TraceEvent::kLoading:
            return "binding: Init";
        default:
            return "binding";
    }
}

// kUndecided has no words here and would give an empty string, so callers test for it first and
// use NoOutcome or NotReturned instead.
const char* OutcomeWords(const TraceEvent& e) {
    switch (e.outcome) {
        case TraceEvent::kOpened:
            return "open, indications subscribed and the relay registered";
        case TraceEvent::kNoHandle:
            return "failed, no client handle";
        case TraceEvent::kRegistrationRefused:
            return "failed, the radio client library refused to register the relay";
        case TraceEvent::kClosed:
            return "closed";
        case TraceEvent::kAccepted:
            return "accepted";
        case TraceEvent::kNoConnection:
            return "not sent, no connection open";
        case TraceEvent::kRefused:
            return "refused by the radio client library";
        case TraceEvent::kInvalidLength:
            return "not sent, invalid length";
        case TraceEvent::kForwarded:
            return "forwarded to the callback";
        case TraceEvent::kDecoded:
            return "decoded";
        case TraceEvent::kUnknownId:
            return "logged as unknown, not forwarded";
        case TraceEvent::kNoCallback:
            return "dropped, no callback registered";
        default:
            return "";
    }
}

std::string Status(const TraceEvent& e) {
    // A negative status means the call's return value is not known; Story::Undecided sets -1 for
    // that. Zero is a real result and prints as " = 0".
    return e.status >= 0 ? StringPrintf(" = %d", e.status) : "";
}

// "hung inside RILC_Send, or the log ends": a call the log does not show return.
std::string NotReturned(const TraceEvent& e) {
    const char* where = e.inside != nullptr ? e.inside : "the radio client library";
    // When the log just stops, a hang and a cut-off log look the same, so the sentence offers
    // both. Any other reason is told first, and the entry point, when known, follows as the last
    // place seen.
    if (e.reason == TraceEvent::kLogEnds) {
        return StringPrintf("did not return in the log: hung inside %s, or the log ends", where);
    }
    std::string out = "did not return in the log: " + ReasonWords(e.reason);
    if (e.inside != nullptr) out += StringPrintf(" (last seen inside %s)", e.inside);
    return out;
}

// "no outcome: the log ends", and where the call was last seen.
std::string NoOutcome(const TraceEvent& e) {
    std::string out = "no outcome: " + ReasonWords(e.reason);
    if (e.inside != nullptr) out += StringPrintf(" (last seen inside %s)", e.inside);
    return out;
}

// " [by order]" and " [by text]": what the event rests on that the format lacks.
std::string RestsOn(const TraceEvent& e) {
    std::string out;
    // Both marks can apply to one event, and then order comes first. Each mark begins with a space
    // so that it can be appended to any sentence, and an event with neither adds nothing.
    if (e.by_order) out += " [by order]";
    if (e.by_text) out += " [by text]";
    return out;
}

std::string Crash(const TraceEvent& e) {
    // Each detail is added only when known. With pid 812, signal 11, place RILC_Send and thread
    // 830 this gives "process 812 crashed (signal 11) in RILC_Send, thread 830"; with nothing but
    // the pid it stops after "crashed".
    std::string out = StringPrintf("process %ld crashed", e.pid);
    if (e.signal > 0) out += StringPrintf(" (signal %d)", e.signal);
    if (!e.crash_in.empty()) out += " in " + e.crash_in;
    if (e.crashed_tid >= 0) out += StringPrintf(", thread %ld", e.crashed_tid);
    return out;
}

}  // namespace

std::string ReasonWords(TraceEvent::Reason reason) {
    switch (reason) {
        case TraceEvent::kLogEnds:
            return "the log ends";
        case TraceEvent::kProcessDied:
            return "the process died (a new process took its pid)";
        case TraceEvent::kProcessCrashed:
            return "the process crashed";
        case TraceEvent::kLinesDropped:
            return "lines were dropped here";
        case TraceEvent::kLineMissing:
            return "the line that tells it is missing";
        case TraceEvent::kBootEnded:
            return "the device restarted (its boot's log ends)";
        case TraceEvent::kStillOpen:
            return "none yet";
        // kNoReason has no case of its own and lands here.
        default:
            return "none in the log";
    }
}

// The unit grows with the value, and from two minutes on two whole units are shown. For example
// 0.003 gives "3.0 ms", 90 gives "90.0 s" and 200000 gives "2 d 7 h". A negative value stands for
// a time that could not be worked out.
std::string Duration(double seconds) {
    if (seconds < 0) return "an unknown time";
    if (seconds < 1) return StringPrintf("%.1f ms", seconds * 1000);
    if (seconds < 120) return StringPrintf("%.1f s", seconds);
    // Rounding comes before the thresholds and the divisions, so the parts always fit together:
    // 3599.6 becomes 3600 and prints as "1 h 0 min", not as 59 minutes and 60 seconds.
    const long long whole = llround(seconds);
    if (whole < 3600) return StringPrintf("%lld min %lld s", whole / 60, whole % 60);
    // Hours run on past a day until two days are full: 100000 seconds are 27 whole hours and 1666
    // whole minutes, and 1666 % 60 leaves "27 h 46 min".
    if (whole < 2 * 86400) return StringPrintf("%lld h %lld min", whole / 3600, whole / 60 % 60);
    return StringPrintf("%lld d %lld h", whole / 86400, whole / 3600 % 24);
}

const char* RequestName(unsigned int id) {
    const zemril_gps::RequestRow* row = zemril_gps::FindRequestById(id);
    return row != nullptr ? row->name : nullptr;
}

std::string RequestLabel(unsigned int id) {
    // The table lookup gives null for an id that no named request has; the label then keeps the
    // number and says so in brackets, so the "%s" below is not handed a null pointer.
    const char* name = RequestName(id);
    return StringPrintf("%u %s", id, name != nullptr ? name : "(RequestAGPS)");
}

std::string Escaped(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xe9 would be negative; as unsigned char it
        // compares as 233 and falls in the escaped range.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) {
            char hex[2];
            zemril_common::EncodeHex(&u, 1, hex);
            out += "\\x";
            // The buffer holds two digits and no terminator, so the length must be passed. A line
            // feed, 0x0a, comes out as a backslash followed by x0a.
            out.append(hex, 2);
        } else {
            out += c;
        }
    }
    return out;
}

// This already ends with the [by order] and [by text] marks, so a caller must not append RestsOn
// again.
std::string NotReturnedWords(const TraceEvent& e) { return NotReturned(e) + RestsOn(e); }

std::string Pointer(const TraceEvent& e) {
    // Both the flag and a zero address are needed for "(nil)"; an address of zero without the flag
    // prints as 0x0.
    return e.pointer_null && e.pointer == 0
               ? "(nil)"
               : StringPrintf("0x%llx", static_cast<unsigned long long>(e.pointer));
}

std::string TraceTime(const LogTime& t) {
    if (!t.known()) return "-";
    // Epoch and monotonic times keep as many fraction digits as the log gave, and none when it
    // gave none.
    if (t.kind != LogTime::kCalendar) {
        std::string seconds = StringPrintf("%lld", static_cast<long long>(t.seconds));
        if (t.digits == 0) return seconds;
        uint32_t fraction = t.nanos;
        // Nanoseconds are cut down to the digits the log had: 45000000 with 3 digits is divided by
        // ten six times and leaves 45. The zero padding to that width then gives ".045"; without
        // it the time would read as ".45".
        for (int k = t.digits; k < 9; ++k) fraction /= 10;
        return seconds + StringPrintf(".%0*u", static_cast<int>(t.digits), fraction);
    }
    std::string out = t.year > 0 ? StringPrintf("%04d-", t.year) : "";
    out += StringPrintf("%02d-%02d %02d:%02d:%02d", t.month, t.day, t.hour, t.minute, t.second);
    // A calendar fraction is shown in milliseconds however many digits the log had, so 123456000
    // nanoseconds print as ".123". Without a year that makes 18 characters, the width of the time
    // column in TraceEventLine.
    if (t.digits > 0) out += StringPrintf(".%03u", t.nanos / 1000000);
    return out;
}

std::string DescribeKind(const TraceEvent& e) {
    switch (e.kind) {
        case TraceEvent::kRequest:
            return RequestId(e) + ": " +
                   (e.outcome == TraceEvent::kUndecided ? NoOutcome(e) : OutcomeWords(e));
        case TraceEvent::kIndication:
            if (e.outcome == TraceEvent::kUndecided) return IndicationId(e) + ": " + NoOutcome(e);
            // A decoded indication that carries a reason is one whose state line was awaited and
            // did not come; see Undecided in Story.cpp, which leaves its outcome as decoded.
            if (e.outcome == TraceEvent::kDecoded && e.reason != TraceEvent::kNoReason) {
                return IndicationId(e) + ": decoded, its state line is not in the log";
            }
            return IndicationId(e) + ": " + OutcomeWords(e);
        case TraceEvent::kUnanswered:
            return RequestId(e) + ": no response";
        // The remaining kinds are grouped by their full description, details included.
        default:
            return DescribeTraceEvent(e);
    }
}

std::string DescribeTraceEvent(const TraceEvent& e) {
    // The crash, dropped, clock, boot and incomplete cases below return without these marks.
    const std::string rests = RestsOn(e);
    switch (e.kind) {
        case TraceEvent::kBinding:
            if (e.step == TraceEvent::kEntryPointMissing) {
                return StringPrintf(
                           "binding: libzemril-client.so lacks %s (dlsym failure), counted as "
                           "absent",
                           e.entry_point != nullptr ? e.entry_point : "an entry point") +
                       rests;
            }
            if (e.step == TraceEvent::kLoading) {
                return std::string("binding: Init ") + NotReturned(e) + rests;
            }
            return BindingWords(e) + rests;
        case TraceEvent::kRegister:
            if (e.outcome == TraceEvent::kAlreadyRegistered) {
                return "RegisterCallback = 7: refused, " + Pointer(e) + " is already registered" +
                       rests;
            }
            return "RegisterCallback(" + Pointer(e) + ") = 0: registered" + rests;
        case TraceEvent::kOpen: {
            if (e.outcome == TraceEvent::kUndecided) return "GpsOpen: " + NotReturnedWords(e);
            // An open with an outcome and a reason is a failed one whose own close was not seen to
            // return. Its status was cleared, so the sentence has no " = n". The undecided case
            // must be tested before this one, because it carries a reason too.
            if (e.reason != TraceEvent::kNoReason) {
                return std::string("GpsOpen: ") + OutcomeWords(e) + "; its own close " +
                       NotReturned(e) + rests;
            }
            return "GpsOpen" + Status(e) + ": " + OutcomeWords(e) +
                   (e.closed_again ? ", closed again" : "") + rests;
        }
        case TraceEvent::kClose:
            if (e.outcome == TraceEvent::kUndecided) return "GpsClose: " + NotReturnedWords(e);
            return std::string("GpsClose = 0: closed") +
                   (e.reopen_or_close
                        ? " (or the close a GpsOpen makes of the connection left open before it "
                          "opens again: the lines are the same)"
                        : "") +
                   rests;
        case TraceEvent::kRequest:
            if (e.outcome == TraceEvent::kUndecided)
                return Request(e) + ": " + NoOutcome(e) + rests;
            return Request(e) + Status(e) + ": " + OutcomeWords(e) + rests;
        case TraceEvent::kIndication: {
            if (e.outcome == TraceEvent::kUndecided) {
                return Indication(e) + ": " + NoOutcome(e) + rests;
            }
            std::string out = Indication(e) + ": " + OutcomeWords(e);
            if (e.outcome == TraceEvent::kDecoded) {
                if (e.state != nullptr) {
                    out += StringPrintf(", state %s, byte %02x", e.state, e.state_byte);
                } else if (e.reason != TraceEvent::kNoReason) {
                    out += ", its state line is not in the log: " + ReasonWords(e.reason);
                } else {
                    out += ", no state (no payload)";
                }
            }
            return out + rests;
        }
        case TraceEvent::kResponse: {
            std::string out = "response " + RequestLabel(e.id) +
                              StringPrintf(", status %d, ", e.response_status) + ByteCount(e.size) +
                              StringPrintf(", channel %u", e.channel);
            // Line zero means that no request was paired with this response. The latency is told
            // on its own condition, as the two lines may lack times that can be compared.
            if (e.paired_line > 0) {
                out += StringPrintf(
                    ": answers the request of line %zu (its process's first unanswered %u)",
                    e.paired_line, e.id);
                if (e.latency >= 0) out += ", after " + Duration(e.latency);
            } else {
                out += ": answers no request of its process in the log";
            }
            return out + rests;
        }
        case TraceEvent::kUnanswered: {
            std::string out = RequestId(e) + StringPrintf(" (line %zu): ", e.paired_line);
            out += e.latency >= 0 ? "no response in " + Duration(e.latency) : "no response";
            // The end of the log is left untold here, since "no response in 5.0 s" already speaks
            // of what the log covers; a crash or a restart is added as the cause.
            if (e.reason != TraceEvent::kLogEnds && e.reason != TraceEvent::kNoReason) {
                out += ": " + ReasonWords(e.reason);
            }
            return out + rests;
        }
        case TraceEvent::kCrash:
            return Crash(e);
        case TraceEvent::kDropped:
            return StringPrintf("logd dropped %llu line%s of process %ld here (chatty)", e.dropped,
                                e.dropped == 1 ? "" : "s", e.pid);
        case TraceEvent::kClockStep:
            return "the clock went back " + Duration(e.seconds_back) +
                   StringPrintf(" at line %zu", e.line) +
                   (e.time.kind == LogTime::kCalendar && e.time.year == 0 && e.time.month == 1 &&
                            e.seconds_back > 300 * 86400.0
                        ? " (or the year turned: the log gives no year)"
                        : "");
        case TraceEvent::kBoot:
            return "the log of the previous boot ends here; what follows is a later boot";
        case TraceEvent::kIncomplete:
            return "the log is incomplete: a dump timed out here";
    }
    return "";
}

std::string TraceEventLine(const TraceEvent& e) {
    const std::string tid = e.tid >= 0 ? std::to_string(e.tid) : "-";
    std::string pid = e.pid >= 0 ? std::to_string(e.pid) : "-";
    // The first process with a pid shows the bare number; a later one that took the same pid gets
    // its generation, as in "812#2".
    if (e.process > 1) pid += "#" + std::to_string(e.process);
    return StringPrintf("%-18s %6s %6s  ", TraceTime(e.time).c_str(), pid.c_str(), tid.c_str()) +
           (e.update ? "(decided later) " : "") + DescribeTraceEvent(e);
}

}  // namespace zemril_trace
