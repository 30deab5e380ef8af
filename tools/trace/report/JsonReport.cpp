/*
 * Writes a trace event, or the totals of a whole run, as the text of one JSON object.
 * TraceEventJson and TraceSummaryJson collect their fields in a Json builder, which places the
 * commas and sends texts through JsonString. JsonString in turn asks Utf8Length which bytes may be
 * copied as they are. Nested objects and arrays are finished as text first and then put into the
 * outer object unescaped. No state is kept between calls, and the enum values reach the output
 * through tables indexed by their number.
 */
#include "JsonReport.h"

#include <math.h>
#include <zemril-gps/ZEMRilGps.h>

#include "StringPrintf.h"
#include "story/EventText.h"

namespace zemril_trace {

using zemril_common::StringPrintf;

namespace {

// Names the JSON fields use.
const char* KindKey(TraceEvent::Kind kind) {
    // Indexed by the enum's value, so the words must stand in the enum's order. The assertion ties
    // only the count, 13 words for a last value of 12, and two words swapped would still compile.
    static constexpr const char* kKeys[] = {
        "binding",    "register", "open",    "close",      "request", "indication", "response",
        "unanswered", "crash",    "dropped", "clock-step", "boot",    "incomplete"};
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TraceEvent::kIncomplete + 1);
    return kKeys[kind];
}

const char* StepKey(TraceEvent::Step step) {
    // The last entry belongs to kLoading, value 6, so a step still loading is written as
    // "undecided".
    static constexpr const char* kKeys[] = {
        "created",  "loaded",    "no-client-library", "entry-point-missing",
        "released", "destroyed", "undecided"};
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TraceEvent::kLoading + 1);
    return kKeys[step];
}

const char* OutcomeKey(TraceEvent::Outcome outcome) {
    static constexpr const char* kKeys[] = {
        "opened",     "no-handle",          "registration-refused",
        "closed",     "accepted",           "no-connection",
        "refused",    "invalid-length",     "forwarded",
        "decoded",    "unknown-id",         "no-callback",
        "registered", "already-registered", "undecided",
        "none"};
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TraceEvent::kNone + 1);
    return kKeys[outcome];
}

const char* ReasonKey(TraceEvent::Reason reason) {
    // kStillOpen is the last value and reads "not-yet". TraceEventJson leaves the field out for
    // kNoReason.
    static constexpr const char* kKeys[] = {
        "none",          "log-ends",     "process-died", "process-crashed",
        "lines-dropped", "line-missing", "boot-ended",   "not-yet"};
    static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == TraceEvent::kStillOpen + 1);
    return kKeys[reason];
}

// A JSON object built field by field. The texts put in are the tool's own (names from the
// catalogue, words from above), and the few a log gives (a crash's backtrace frame) are
// valid JSON however they come (JsonString).
class Json {
  public:
    // Only the value is escaped, so a key must be plain text. The value is a std::string, which
    // may not be made from a null pointer: callers holding a pointer test it first and call Null
    // or skip the field.
    Json& Text(const char* key, const std::string& value) {
        Key(key);
        mOut += JsonString(value);
        return *this;
    }
    // Whole numbers only. Callers scale and round a time in seconds before it comes here, which is
    // why such keys end in _ms or _us.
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
    // The text goes in unchecked, so it must already be one complete JSON value, such as a
    // finished object, an array or bare digits.
    Json& Raw(const char* key, const std::string& json) {
        Key(key);
        mOut += json;
        return *this;
    }
    // Returns a copy with the closing brace and leaves mOut open. Without fields the result is
    // "{}".
    std::string Done() { return mOut + "}"; }

  private:
    // mOut starts as "{", so a size of 1 means no field yet and no comma. A key given twice would
    // be written twice.
    void Key(const char* key) {
        mOut += mOut.size() > 1 ? "," : "";
        mOut += '"';
        mOut += key;
        mOut += "\":";
    }

    std::string mOut = "{";
};

}  // namespace

// Gives the length of the UTF-8 sequence starting at s, or 0 if there is no valid one within n
// bytes. n must be at least 1, as s[0] is read before n is looked at. E2 80 A8, for example,
// gathers c as 0x02, 0x80, then 0x2028, and returns 3.
size_t Utf8Length(const unsigned char* s, size_t n) {
    if (s[0] < 0x80) return 1;
    size_t length = 0;
    unsigned c = 0;
    // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 decodes
    // to 0, below 0x80, and is refused.
    unsigned least = 0;
    if ((s[0] & 0xe0) == 0xc0) {
        length = 2;
        c = s[0] & 0x1f;
        least = 0x80;
    } else if ((s[0] & 0xf0) == 0xe0) {
        length = 3;
        c = s[0] & 0x0f;
        least = 0x800;
    } else if ((s[0] & 0xf8) == 0xf0) {
        length = 4;
        c = s[0] & 0x07;
        least = 0x10000;
    } else {
        // A continuation byte with no lead before it (80 to BF), or F8 and above, which start no
        // sequence.
        return 0;
    }
    // Has to come before the loop, which reads s[1] to s[length - 1].
    if (length > n) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((s[k] & 0xc0) != 0x80) return 0;
        c = (c << 6) | (s[k] & 0x3f);
    }
    // Besides overlong forms this refuses surrogates and values past the last code point: F4 90 80
    // 80 gives 0x110000.
    if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
    return length;
}

const char* TraceEventKey(TraceEvent::Kind kind) { return KindKey(kind); }

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const unsigned char u = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += StringPrintf("\\u%04x", u);
        } else if (const size_t n = Utf8Length(bytes + i, text.size() - i)) {
            out.append(text.data() + i, n);
            // Steps over the whole sequence; the continue keeps the ++i below from skipping one
            // byte more.
            i += n;
            continue;
        } else {
            out += "\\ufffd";
        }
        ++i;
    }
    return out + "\"";
}

// Fields come in a fixed order. Null generally marks a value that belongs to the event but isn't
// known, while a field that doesn't apply or holds its usual value is left out. The object's brace
// must stay the last character: HtmlReport::Add removes it to append fields of its own.
std::string TraceEventJson(const TraceEvent& e) {
    Json j;
    j.Text("event", KindKey(e.kind)).Number("line", static_cast<long long>(e.line));
    if (e.part > 0) j.Number("part", e.part);
    if (e.time.known()) {
        j.Text("time", TraceTime(e.time));
    } else {
        j.Null("time");
    }
    if (e.boot != 0) j.Number("boot", e.boot);
    if (e.pid >= 0) {
        j.Number("pid", e.pid);
    } else {
        j.Null("pid");
    }
    if (e.process > 1) j.Number("process", e.process);
    if (e.tid >= 0) {
        j.Number("tid", e.tid);
    } else {
        j.Null("tid");
    }
    if (IsLibraryEvent(e)) j.Text("matched", e.by_order ? "order" : "thread");
    if (e.by_text) j.Bool("by_text", true);
    if (e.update) j.Bool("update", true);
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
            j.Text("outcome", OutcomeKey(e.outcome));
            if (e.reopen_or_close) j.Bool("or_reopen", true);
            break;
        case TraceEvent::kRequest:
        case TraceEvent::kIndication:
        case TraceEvent::kResponse:
        // These four kinds share the id and the name. The braces are needed because name is
        // initialized here, and later cases may not jump past that.
        case TraceEvent::kUnanswered: {
            if (e.id_known) {
                j.Number("id", e.id);
            } else {
                j.Null("id");
            }
            const char* name = nullptr;
            if (e.id_known && e.kind == TraceEvent::kIndication) {
                // Indications have a table of their own, so an id is looked up by the event's
                // kind. An id without a row gets a null name.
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
            // An unanswered request ends here, without a length. Its latency is the time waited,
            // 1.5 becoming 1500, and a negative one is left out.
            if (e.kind == TraceEvent::kUnanswered) {
                j.Number("request_line", static_cast<long long>(e.paired_line));
                if (e.latency >= 0) j.Number("waited_ms", llround(e.latency * 1000));
                break;
            }
            if (e.kind == TraceEvent::kRequest && e.length_known) {
                j.Number("length", e.length);
            } else if (e.length_known) {
                // The size is turned into digits from its own type, without passing through the
                // long long that Number takes.
                j.Raw("length", std::to_string(e.size));
            } else {
                j.Null("length");
            }
            if (e.kind == TraceEvent::kRequest) j.Text("outcome", OutcomeKey(e.outcome));
            if (e.kind == TraceEvent::kIndication) {
                j.Text("fate", OutcomeKey(e.outcome));
                if (e.outcome == TraceEvent::kDecoded && e.state != nullptr) {
                    // The byte is given as two hex digits in a string, so 10 is written "0a".
                    j.Text("state", e.state).Text("state_byte", StringPrintf("%02x", e.state_byte));
                } else if (e.outcome == TraceEvent::kDecoded) {
                    j.Null("state");
                }
            }
            if (e.kind == TraceEvent::kResponse) {
                j.Number("response_status", e.response_status).Number("channel", e.channel);
                // A paired_line of 0 means no request was matched, and then there is no latency
                // either. A latency of 0.001234 seconds becomes 1234.
                if (e.paired_line > 0) {
                    j.Number("request_line", static_cast<long long>(e.paired_line));
                    if (e.latency >= 0) j.Number("latency_us", llround(e.latency * 1e6));
                }
            }
            break;
        }
        case TraceEvent::kCrash:
            j.Number("signal", e.signal);
            if (e.crashed_tid >= 0) j.Number("crashed_tid", e.crashed_tid);
            if (!e.crash_in.empty()) j.Text("in", e.crash_in);
            break;
        case TraceEvent::kDropped:
            j.Number("lines", static_cast<long long>(e.dropped));
            break;
        case TraceEvent::kClockStep:
            j.Number("back_ms", llround(e.seconds_back * 1000));
            break;
        case TraceEvent::kBoot:
        // No fields of their own. With every kind listed and no default, a compiler's switch
        // warning can point out a kind added later.
        case TraceEvent::kIncomplete:
            break;
    }
    if (e.reason != TraceEvent::kNoReason) j.Text("reason", ReasonKey(e.reason));
    if (e.inside != nullptr) j.Text("inside", e.inside);
    if (e.kind == TraceEvent::kRegister || e.kind == TraceEvent::kOpen ||
        e.kind == TraceEvent::kClose || e.kind == TraceEvent::kRequest) {
        if (e.status >= 0) {
            j.Number("status", e.status);
        } else {
            j.Null("status");
        }
    }
    j.Bool("anomaly", IsAnomaly(e)).Text("text", DescribeTraceEvent(e));
    return j.Done();
}

// Works from the inside out: each array is completed as text before the object that holds it is
// built.
std::string TraceSummaryJson(const Summary& s, const InputCounts& input) {
    std::string lines = "[";
    for (size_t i = 0; i < input.unparsed_lines.size(); ++i) {
        lines += (i == 0 ? "" : ",") + std::to_string(input.unparsed_lines[i]);
    }
    lines += "]";
    std::string ids = "[";
    for (const auto& entry : s.ids()) {
        const IdCounts& c = entry.second;
        const std::string requests = Json()
                                         .Number("accepted", static_cast<long long>(c.accepted))
                                         .Number("refused", static_cast<long long>(c.refused))
                                         .Number("invalid", static_cast<long long>(c.invalid))
                                         .Number("not_sent", static_cast<long long>(c.not_sent))
                                         .Number("undecided", static_cast<long long>(c.undecided))
                                         .Done();
        const std::string indications =
            Json()
                .Number("forwarded", static_cast<long long>(c.forwarded))
                .Number("decoded", static_cast<long long>(c.decoded))
                .Number("dropped", static_cast<long long>(c.dropped))
                .Number("unknown", static_cast<long long>(c.unknown))
                .Number("undecided", static_cast<long long>(c.undecided_indications))
                .Done();
        Json id;
        id.Number("id", entry.first)
            .Text("name", IdName(entry.first, c))
            .Raw("requests", requests)
            .Raw("indications", indications)
            .Number("responses", static_cast<long long>(c.responses));
        // An id with neither a pair nor an unanswered request gets no latency object. The median
        // and maximum need at least one measured latency, so they're asked for only when the list
        // isn't empty.
        if (c.paired > 0 || c.unanswered > 0) {
            Json latency;
            latency.Number("paired", static_cast<long long>(c.paired))
                .Number("unanswered", static_cast<long long>(c.unanswered));
            if (!c.latencies.empty()) {
                latency.Number("median_us", llround(c.MedianLatency() * 1e6))
                    .Number("max_us", llround(c.MaxLatency() * 1e6));
            }
            id.Raw("latency", latency.Done());
        }
        // The list starts as "[", so a size above 1 means an entry is already there and a comma is
        // due.
        ids += (ids.size() > 1 ? "," : "") + id.Done();
    }
    ids += "]";
    std::string anomalies = "[";
    for (const AnomalyGroup* g : s.Groups()) {
        Json a;
        a.Number("line", static_cast<long long>(g->first_line));
        if (g->first_part > 0) a.Number("part", g->first_part);
        a.Number("count", static_cast<long long>(g->count));
        if (g->count > 1) a.Number("last_line", static_cast<long long>(g->last_line));
        // A group of several gives its shared wording and its last line; a single anomaly gives
        // its own text.
        a.Text("text", g->count > 1 ? g->what : g->first);
        anomalies += (anomalies.size() > 1 ? "," : "") + a.Done();
    }
    anomalies += "]";
    std::string parts = "[";
    for (const std::string& name : input.parts) {
        // Names are listed only when there are two or more; for a single one the array stays
        // empty.
        if (input.parts.size() < 2) break;
        parts += (parts.size() > 1 ? "," : "") + JsonString(name);
    }
    parts += "]";
    // The builder is a temporary that lives until the end of this statement, and Done returns its
    // own string, so nothing refers to it afterwards.
    return Json()
        .Text("event", "summary")
        .Number("lines", static_cast<long long>(input.lines))
        .Number("library_lines", static_cast<long long>(input.ours))
        .Number("unparsed", static_cast<long long>(input.unparsed))
        .Raw("unparsed_lines", lines)
        .Bool("matched_by_order", input.by_order)
        .Bool("by_text", input.by_text)
        .Number("boots", input.boots)
        .Raw("ids", ids)
        .Number("anomalies_total", static_cast<long long>(s.anomalies()))
        .Raw("anomalies", anomalies)
        .Raw("parts", parts)
        .Number("duplicates", static_cast<long long>(input.duplicates))
        .Done();
}

}  // namespace zemril_trace
