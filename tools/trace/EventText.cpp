/*
 * Turns trace events into readable English. DescribeTraceEvent picks the wording by kind and joins
 * the pieces that the helpers give for ids, binding steps, outcomes and status; TraceEventLine
 * puts time, pid and tid in front to make a table row. Names come from the zemril-gps request and
 * indication tables, and an id found in neither gets a bracketed placeholder. The functions keep
 * no state between calls, and the JSON report reuses the public ones so that both outputs word an
 * event alike.
 */
#include "EventText.h"

#include <zemril-gps/ZEMRilGps.h>

#include "ByteCount.h"
#include "StringPrintf.h"

namespace zemril_trace {

using zemril_common::ByteCount;
using zemril_common::StringPrintf;

namespace {

// The id and its name: a named request's for requests and responses, the catalogue's for
// indications.
std::string Request(const TraceEvent& e) {
    if (!e.id_known) return "request (its entry line is missing)";
    const char* name = RequestName(e.id);
    std::string out = StringPrintf("request %u %s", e.id, name != nullptr ? name : "(RequestAGPS)");
    // A negative length is printed as a signed number, since the cast to uint64_t would turn -1
    // into 18446744073709551615.
    if (e.length_known)
        out += e.length < 0 ? StringPrintf(", length %lld", e.length)
                            : ", " + ByteCount(static_cast<uint64_t>(e.length));
    return out;
}

std::string Indication(const TraceEvent& e) {
    if (!e.id_known) return "indication (its arrival line is missing)";
    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(e.id);
    std::string out = StringPrintf("indication %u %s", e.id,
                                   row != nullptr ? row->name : "(outside the catalogue)");
    if (e.length_known) out += ", " + ByteCount(static_cast<uint64_t>(e.length));
    return out;
}

// A missing entry point would fall to the default here; DescribeTraceEvent handles it first
// because its text needs the entry point's name.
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
        default:
            return "binding";
    }
}

// Outcomes of RegisterCallback have no case and would give an empty string; DescribeTraceEvent
// words them itself.
const char* OutcomeWords(const TraceEvent& e) {
    switch (e.outcome) {
        case TraceEvent::kOpened:
            return "open, indications subscribed and the relay registered";
        case TraceEvent::kNoHandle:
            return "failed, no client handle";
        case TraceEvent::kRegistrationRefused:
            return "failed, the radio client library refused to register the relay";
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
        case TraceEvent::kUnfinished:
            return "no outcome in the log";
        default:
            return "";
    }
}

// A negative status means none is known and adds nothing, while 0 still prints " = 0".
std::string Status(const TraceEvent& e) {
    return e.status >= 0 ? StringPrintf(" = %d", e.status) : "";
}

}  // namespace

// Gives nullptr for an id outside the request table, so that callers can choose their own
// placeholder or a JSON null.
const char* RequestName(unsigned int id) {
    const zemril_gps::RequestRow* row = zemril_gps::FindRequestById(id);
    return row != nullptr ? row->name : nullptr;
}

// "(nil)" needs both the flag and a zero value; a zero without the flag prints as 0x0.
std::string Pointer(const TraceEvent& e) {
    return e.pointer_null && e.pointer == 0
               ? "(nil)"
               : StringPrintf("0x%llx", static_cast<unsigned long long>(e.pointer));
}

// The request table is asked first, so its name would win for an id that stood in both tables.
std::string IdName(unsigned int id, const IdCounts& c) {
    if (const char* name = RequestName(id)) return name;
    if (const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(id)) return row->name;
    // With no name in either table, the counts tell the direction: a single unknown indication is
    // enough for "(outside the catalogue)", even if requests were counted too.
    const bool indicated = c.forwarded + c.decoded + c.dropped + c.unknown + c.unfinished > 0;
    return indicated ? "(outside the catalogue)" : "(RequestAGPS)";
}

std::string TraceTime(const LogTime& t) {
    if (!t.known()) return "-";
    if (t.kind != LogTime::kCalendar) {
        std::string seconds = StringPrintf("%lld", static_cast<long long>(t.seconds));
        if (t.digits == 0) return seconds;
        uint32_t fraction = t.nanos;
        // nanos holds nine digits, so 9 - digits of them are cut. With digits 3 and nanos
        // 45000000, six divisions leave 45, which the zero padding below prints as ".045".
        for (int k = t.digits; k < 9; ++k) fraction /= 10;
        return seconds + StringPrintf(".%0*u", static_cast<int>(t.digits), fraction);
    }
    // A year of 0 or less counts as not logged and is left out.
    std::string out = t.year > 0 ? StringPrintf("%04d-", t.year) : "";
    out += StringPrintf("%02d-%02d %02d:%02d:%02d", t.month, t.day, t.hour, t.minute, t.second);
    // Calendar times show three decimals whatever the logged precision: nanos 123456000 gives
    // ".123", cut and not rounded.
    if (t.digits > 0) out += StringPrintf(".%03u", t.nanos / 1000000);
    return out;
}

std::string DescribeTraceEvent(const TraceEvent& e) {
    switch (e.kind) {
        case TraceEvent::kBinding:
            if (e.step == TraceEvent::kEntryPointMissing) {
                return StringPrintf(
                    "binding: libzemril-client.so lacks %s (dlsym failure), counted as absent",
                    e.entry_point != nullptr ? e.entry_point : "an entry point");
            }
            return BindingWords(e);
        case TraceEvent::kRegister:
            if (e.outcome == TraceEvent::kAlreadyRegistered) {
                return "RegisterCallback = 7: refused, " + Pointer(e) + " is already registered";
            }
            return "RegisterCallback(" + Pointer(e) + ") = 0: registered";
        case TraceEvent::kOpen:
            return "GpsOpen" + Status(e) + ": " + OutcomeWords(e) +
                   (e.closed_again ? ", closed again" : "");
        case TraceEvent::kClose:
            return "GpsClose = 0: closed";
        case TraceEvent::kRequest:
            return Request(e) + Status(e) + ": " + OutcomeWords(e);
        case TraceEvent::kIndication: {
            std::string out = Indication(e) + ": " + OutcomeWords(e);
            // A null state stands for a decoded indication without payload, so state_byte is not
            // printed for it.
            if (e.outcome == TraceEvent::kDecoded) {
                out += e.state != nullptr
                           ? StringPrintf(", state %s, byte %02x", e.state, e.state_byte)
                           : ", no state (no payload)";
            }
            return out;
        }
        case TraceEvent::kResponse: {
            const char* name = RequestName(e.id);
            return StringPrintf("response %u %s, status %d, ", e.id,
                                name != nullptr ? name : "(RequestAGPS)", e.response_status) +
                   ByteCount(static_cast<uint64_t>(e.length)) +
                   StringPrintf(", channel %u", e.channel);
        }
    }
    // Reached only if kind holds a value outside the cases above.
    return "";
}

std::string TraceEventLine(const TraceEvent& e) {
    const std::string tid = e.tid >= 0 ? std::to_string(e.tid) : "-";
    // The time column fits "03-04 05:06:07.089", exactly 18 characters. A time with a year is
    // longer and pushes the later columns right, as the widths are minimums and cut nothing.
    return StringPrintf("%-18s %6ld %6s  ", TraceTime(e.time).c_str(), e.pid, tid.c_str()) +
           DescribeTraceEvent(e);
}

}  // namespace zemril_trace
