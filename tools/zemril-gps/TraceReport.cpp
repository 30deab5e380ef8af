#include "TraceReport.h"

#include <stdarg.h>
#include <stdio.h>
#include <zemril-gps/ZEMRilGps.h>

#include "Report.h"

namespace zemril_tool {
namespace {

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string Printf(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    return text;
}

// The name of a named request's id, or null.
const char* RequestName(unsigned int id) {
    const zemril_gps::RequestRow* row = zemril_gps::FindRequestById(id);
    return row != nullptr ? row->name : nullptr;
}

std::string Pointer(const TraceEvent& e) {
    return e.pointer_null && e.pointer == 0
               ? "(nil)"
               : Printf("0x%llx", static_cast<unsigned long long>(e.pointer));
}

// The id and its name: a named request's for requests and responses, the catalogue's for
// indications.
std::string Request(const TraceEvent& e) {
    if (!e.id_known) return "request (its entry line is missing)";
    const char* name = RequestName(e.id);
    std::string out = Printf("request %u %s", e.id, name != nullptr ? name : "(RequestAGPS)");
    if (e.length_known)
        out += e.length < 0 ? Printf(", length %lld", e.length)
                            : ", " + ByteCount(static_cast<unsigned long>(e.length));
    return out;
}

std::string Indication(const TraceEvent& e) {
    if (!e.id_known) return "indication (its arrival line is missing)";
    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(e.id);
    std::string out =
        Printf("indication %u %s", e.id, row != nullptr ? row->name : "(outside the catalogue)");
    if (e.length_known) out += ", " + ByteCount(static_cast<unsigned long>(e.length));
    return out;
}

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

std::string Status(const TraceEvent& e) { return e.status >= 0 ? Printf(" = %d", e.status) : ""; }

// Names the JSON fields use.
const char* KindKey(TraceEvent::Kind kind) {
    static constexpr const char* kKeys[] = {"binding", "register",   "open",    "close",
                                            "request", "indication", "response"};
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TraceEvent::kResponse + 1);
    return kKeys[kind];
}

const char* StepKey(TraceEvent::Step step) {
    static constexpr const char* kKeys[] = {
        "created", "loaded", "no-client-library", "entry-point-missing", "released", "destroyed"};
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TraceEvent::kDestroyed + 1);
    return kKeys[step];
}

const char* OutcomeKey(TraceEvent::Outcome outcome) {
    static constexpr const char* kKeys[] = {
        "opened",         "no-handle",          "registration-refused",
        "accepted",       "no-connection",      "refused",
        "invalid-length", "forwarded",          "decoded",
        "unknown-id",     "no-callback",        "unfinished",
        "registered",     "already-registered", "none"};
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TraceEvent::kNone + 1);
    return kKeys[outcome];
}

// A JSON object built field by field. The texts put in are the tool's own (names from the
// catalogue, words from above), never bytes of the log.
class Json {
  public:
    Json& Text(const char* key, const std::string& value) {
        Key(key);
        mOut += '"';
        for (char c : value) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                mOut += '\\';
                mOut += c;
            } else if (u < 0x20) {
                mOut += Printf("\\u%04x", u);
            } else {
                mOut += c;
            }
        }
        mOut += '"';
        return *this;
    }
    Json& Number(const char* key, long long value) {
        Key(key);
        mOut += std::to_string(value);
        return *this;
    }
    Json& Null(const char* key) {
        Key(key);
        mOut += "null";
        return *this;
    }
    Json& Bool(const char* key, bool value) {
        Key(key);
        mOut += value ? "true" : "false";
        return *this;
    }
    Json& Raw(const char* key, const std::string& json) {
        Key(key);
        mOut += json;
        return *this;
    }
    std::string Done() { return mOut + "}"; }

  private:
    void Key(const char* key) {
        mOut += mOut.size() > 1 ? "," : "";
        mOut += '"';
        mOut += key;
        mOut += "\":";
    }

    std::string mOut = "{";
};

std::string CountLine(const IdCounts& c) {
    return Printf("%8lu %7lu %8lu  %9lu %7lu %7lu %7lu  %9lu", c.accepted, c.refused, c.not_sent,
                  c.forwarded, c.decoded, c.dropped, c.unknown, c.responses);
}

std::string IdName(unsigned int id, const IdCounts& c) {
    if (const char* name = RequestName(id)) return name;
    if (const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(id)) return row->name;
    const bool indicated = c.forwarded + c.decoded + c.dropped + c.unknown + c.unfinished > 0;
    return indicated ? "(outside the catalogue)" : "(RequestAGPS)";
}

std::string Where(const TraceEvent& e) { return Printf("line %zu", e.line); }

}  // namespace

std::string TraceTime(const LogTime& t) {
    if (!t.known) return "-";
    std::string out = t.year > 0 ? Printf("%04d-", t.year) : "";
    out += Printf("%02d-%02d %02d:%02d:%02d", t.month, t.day, t.hour, t.minute, t.second);
    if (t.millis >= 0) out += Printf(".%03d", t.millis);
    return out;
}

std::string DescribeTraceEvent(const TraceEvent& e) {
    switch (e.kind) {
        case TraceEvent::kBinding:
            if (e.step == TraceEvent::kEntryPointMissing) {
                return Printf(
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
            if (e.outcome == TraceEvent::kDecoded) {
                out += e.state != nullptr ? Printf(", state %s, byte %02x", e.state, e.state_byte)
                                          : ", no state (no payload)";
            }
            return out;
        }
        case TraceEvent::kResponse: {
            const char* name = RequestName(e.id);
            return Printf("response %u %s, status %d, ", e.id,
                          name != nullptr ? name : "(RequestAGPS)", e.response_status) +
                   ByteCount(static_cast<unsigned long>(e.length)) +
                   Printf(", channel %u", e.channel);
        }
    }
    return "";
}

std::string TraceEventLine(const TraceEvent& e) {
    const std::string tid = e.tid >= 0 ? std::to_string(e.tid) : "-";
    return Printf("%-18s %6ld %6s  ", TraceTime(e.time).c_str(), e.pid, tid.c_str()) +
           DescribeTraceEvent(e);
}

std::string TraceEventJson(const TraceEvent& e) {
    Json j;
    j.Text("event", KindKey(e.kind)).Number("line", static_cast<long long>(e.line));
    if (e.time.known) {
        j.Text("time", TraceTime(e.time));
    } else {
        j.Null("time");
    }
    j.Number("pid", e.pid);
    if (e.tid >= 0) {
        j.Number("tid", e.tid);
    } else {
        j.Null("tid");
    }
    j.Text("matched", e.by_order ? "order" : "thread");
    switch (e.kind) {
        case TraceEvent::kBinding:
            j.Text("step", StepKey(e.step));
            if (e.entry_point != nullptr) j.Text("entry_point", e.entry_point);
            break;
        case TraceEvent::kRegister:
            j.Text("outcome", OutcomeKey(e.outcome)).Text("callback", Pointer(e));
            break;
        case TraceEvent::kOpen:
            j.Text("outcome", OutcomeKey(e.outcome)).Bool("closed_again", e.closed_again);
            break;
        case TraceEvent::kClose:
            break;
        case TraceEvent::kRequest:
        case TraceEvent::kIndication:
        case TraceEvent::kResponse: {
            if (e.id_known) {
                j.Number("id", e.id);
            } else {
                j.Null("id");
            }
            const char* name = nullptr;
            if (e.id_known && e.kind == TraceEvent::kIndication) {
                const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(e.id);
                name = row != nullptr ? row->name : nullptr;
            } else if (e.id_known) {
                name = RequestName(e.id);
            }
            if (name != nullptr) {
                j.Text("name", name);
            } else {
                j.Null("name");
            }
            if (e.length_known) {
                j.Number("length", e.length);
            } else {
                j.Null("length");
            }
            if (e.kind == TraceEvent::kRequest) j.Text("outcome", OutcomeKey(e.outcome));
            if (e.kind == TraceEvent::kIndication) {
                j.Text("fate", OutcomeKey(e.outcome));
                if (e.outcome == TraceEvent::kDecoded && e.state != nullptr) {
                    j.Text("state", e.state).Text("state_byte", Printf("%02x", e.state_byte));
                } else if (e.outcome == TraceEvent::kDecoded) {
                    j.Null("state");
                }
            }
            if (e.kind == TraceEvent::kResponse) {
                j.Number("response_status", e.response_status).Number("channel", e.channel);
            }
            break;
        }
    }
    if (e.kind == TraceEvent::kClose) {
        j.Number("status", 0);
    } else if (e.kind == TraceEvent::kRegister || e.kind == TraceEvent::kOpen ||
               e.kind == TraceEvent::kRequest) {
        if (e.status >= 0) {
            j.Number("status", e.status);
        } else {
            j.Null("status");
        }
    }
    j.Bool("anomaly", IsAnomaly(e)).Text("text", DescribeTraceEvent(e));
    return j.Done();
}

std::string TraceHeader(const TraceResult& r) {
    std::string out;
    if (r.summary.by_order) {
        out +=
            "note: some lines carry no thread id (logcat's time or brief format): their\n"
            "outcomes are matched by order within each process, not by thread\n\n";
    }
    return out + "time                  pid    tid  event\n";
}

std::string TraceSummaryText(const TraceResult& r) {
    const TraceSummary& s = r.summary;
    std::string out = "\nSummary per message id\n";
    if (s.ids.empty()) {
        out += "  no requests, indications or responses\n";
    } else {
        out += "              ------ requests -------  --------- indications ----------\n";
        out +=
            "          id  accepted refused not-sent  forwarded decoded dropped unknown  "
            "responses  name\n";
        for (const auto& entry : s.ids) {
            out += Printf("  %10u ", entry.first) + CountLine(entry.second) + "  " +
                   IdName(entry.first, entry.second) + "\n";
        }
        out +=
            "  (responses: those ZEMRilClient_OnResponse logged; a caller's own callback logs "
            "none)\n";
    }

    std::vector<const TraceEvent*> anomalies;
    for (const TraceEvent& e : r.events) {
        if (IsAnomaly(e)) anomalies.push_back(&e);
    }
    const size_t count = anomalies.size() + (s.unparsed > 0 ? 1 : 0);
    out += count == 0 ? "\nAnomalies: none\n" : Printf("\nAnomalies (%zu)\n", count);
    for (const TraceEvent* e : anomalies) {
        out += "  " + Where(*e) + "  " + TraceEventLine(*e) + "\n";
    }
    if (s.unparsed > 0) {
        out += Printf("  %llu line%s of the library's tags not understood: line%s", s.unparsed,
                      s.unparsed == 1 ? "" : "s", s.unparsed_lines.size() == 1 ? "" : "s");
        for (size_t i = 0; i < s.unparsed_lines.size(); ++i) {
            out += Printf("%s %zu", i == 0 ? "" : ",", s.unparsed_lines[i]);
        }
        out += s.unparsed > s.unparsed_lines.size() ? ", ...\n" : "\n";
    }
    out += Printf("\n%llu lines read, %llu of the library's understood, %llu not\n", s.lines,
                  s.ours, s.unparsed);
    return out;
}

std::string TraceSummaryJson(const TraceResult& r) {
    const TraceSummary& s = r.summary;
    std::string lines = "[";
    for (size_t i = 0; i < s.unparsed_lines.size(); ++i) {
        lines += (i == 0 ? "" : ",") + std::to_string(s.unparsed_lines[i]);
    }
    lines += "]";
    std::string ids = "[";
    for (const auto& entry : s.ids) {
        const IdCounts& c = entry.second;
        const std::string requests = Json()
                                         .Number("accepted", static_cast<long long>(c.accepted))
                                         .Number("refused", static_cast<long long>(c.refused))
                                         .Number("not_sent", static_cast<long long>(c.not_sent))
                                         .Done();
        const std::string indications =
            Json()
                .Number("forwarded", static_cast<long long>(c.forwarded))
                .Number("decoded", static_cast<long long>(c.decoded))
                .Number("dropped", static_cast<long long>(c.dropped))
                .Number("unknown", static_cast<long long>(c.unknown))
                .Number("unfinished", static_cast<long long>(c.unfinished))
                .Done();
        ids += (ids.size() > 1 ? "," : "") +
               Json()
                   .Number("id", entry.first)
                   .Text("name", IdName(entry.first, c))
                   .Raw("requests", requests)
                   .Raw("indications", indications)
                   .Number("responses", static_cast<long long>(c.responses))
                   .Done();
    }
    ids += "]";
    std::string anomalies = "[";
    for (const TraceEvent& e : r.events) {
        if (!IsAnomaly(e)) continue;
        anomalies +=
            (anomalies.size() > 1 ? "," : "") + Json()
                                                    .Number("line", static_cast<long long>(e.line))
                                                    .Text("text", DescribeTraceEvent(e))
                                                    .Done();
    }
    anomalies += "]";
    return Json()
        .Text("event", "summary")
        .Number("lines", static_cast<long long>(s.lines))
        .Number("library_lines", static_cast<long long>(s.ours))
        .Number("unparsed", static_cast<long long>(s.unparsed))
        .Raw("unparsed_lines", lines)
        .Bool("matched_by_order", s.by_order)
        .Raw("ids", ids)
        .Raw("anomalies", anomalies)
        .Done();
}

}  // namespace zemril_tool
