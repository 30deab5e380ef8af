/*
 * Writes a trace as JSON: TraceEventJson gives one object for an event, TraceSummaryJson one for
 * the whole result with its counts per id and its anomalies. Both chain calls on the small Json
 * builder, which adds fields in call order and is closed by Done. Nested objects and arrays are
 * finished as strings first and then put in unquoted through Raw. Enum values become fixed keys
 * through tables, while times, names and descriptions come from the same functions as the plain
 * text output.
 */
#include "JsonReport.h"

#include <zemril-gps/ZEMRilGps.h>

#include "EventText.h"
#include "StringPrintf.h"

namespace zemril_trace {

using zemril_common::StringPrintf;

namespace {

// Names the JSON fields use.
const char* KindKey(TraceEvent::Kind kind) {
    // Indexed by the enum value, so the strings must stand in the enumerators' order.
    static constexpr const char* kKeys[] = {"binding", "register",   "open",    "close",
                                            "request", "indication", "response"};
    // Catches a table whose size no longer fits the last enumerator. It can't see two swapped
    // strings, which would compile and mislabel events.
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
    // kNone has to stay the last enumerator for this check to cover the whole table.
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
            // Where char is signed, a byte such as 0xC3 would be negative and pass the test for
            // control characters below.
            const unsigned char u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                mOut += '\\';
                mOut += c;
            } else if (u < 0x20) {
                mOut += StringPrintf("\\u%04x", u);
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
    // Keeps the key in the object with a null value, so a reader can tell an unknown value from a
    // field that doesn't apply.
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
    // The value goes in without quotes or escaping, so it must already be complete JSON, such as
    // another builder's Done() or a closed array.
    Json& Raw(const char* key, const std::string& json) {
        Key(key);
        mOut += json;
        return *this;
    }
    // Returns a closed copy and leaves mOut open, so the call belongs at the end of the chain.
    std::string Done() { return mOut + "}"; }

  private:
    // A size of 1 means only the opening brace is there, so the first field gets no comma. Keys
    // are not escaped and must be plain literals.
    void Key(const char* key) {
        mOut += mOut.size() > 1 ? "," : "";
        mOut += '"';
        mOut += key;
        mOut += "\":";
    }

    std::string mOut = "{";
};

}  // namespace

// Shared fields come first, then those of the event's kind, then status, anomaly and text.
std::string TraceEventJson(const TraceEvent& e) {
    Json j;
    j.Text("event", KindKey(e.kind)).Number("line", static_cast<long long>(e.line));
    if (e.time.known()) {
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
        // These three kinds share id, name and length, each written as null when not known.
        case TraceEvent::kResponse: {
            if (e.id_known) {
                j.Number("id", e.id);
            } else {
                j.Null("id");
            }
            const char* name = nullptr;
            // Indications have their own table; requests and responses both take their name from
            // the request table.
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
                // A decoded indication without payload gets a null state and no state_byte; with
                // other outcomes both keys are absent. The byte is written as hex text, so 10
                // becomes "0a".
                if (e.outcome == TraceEvent::kDecoded && e.state != nullptr) {
                    j.Text("state", e.state).Text("state_byte", StringPrintf("%02x", e.state_byte));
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
    // A close has a fixed status of 0. Register, open and request events carry theirs, or null
    // when it is negative. Binding and indication events get no such key, and a response has
    // response_status instead.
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

std::string TraceSummaryJson(const TraceResult& r) {
    const TraceSummary& s = r.summary;
    std::string lines = "[";
    // Line numbers are joined by hand, with a comma before each but the first: 3 and 8 give
    // "[3,8]".
    for (size_t i = 0; i < s.unparsed_lines.size(); ++i) {
        lines += (i == 0 ? "" : ",") + std::to_string(s.unparsed_lines[i]);
    }
    lines += "]";
    std::string ids = "[";
    for (const auto& entry : s.ids) {
        const IdCounts& c = entry.second;
        // The inner objects are finished before the entry for the id, because Raw takes only
        // completed JSON.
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
        // The same test as in Json::Key: only "[" is present before the first entry, so that one
        // gets no comma.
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
    // Uses the same IsAnomaly test as the per-event "anomaly" field, so this list names the events
    // flagged there, in the order of r.events; with none it stays "[]".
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

}  // namespace zemril_trace
