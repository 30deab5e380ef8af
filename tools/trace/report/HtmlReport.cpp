#include "HtmlReport.h"

#include <string.h>

#include "HtmlPage.h"
#include "JsonReport.h"
#include "StringPrintf.h"

namespace zemril_trace {

using zemril_common::StringPrintf;

namespace {

// Seconds as a JSON number, to the microsecond, without trailing zeros.
std::string Seconds(double seconds) {
    std::string out = StringPrintf("%.6f", seconds);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

}  // namespace

std::string ScriptSafeJson(std::string_view json) {
    std::string out;
    out.reserve(json.size() + json.size() / 16);
    for (size_t i = 0; i < json.size();) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        if (c < 0x80) {
            if (c == '<') {
                out += "\\u003c";
            } else if (c == '>') {
                out += "\\u003e";
            } else if (c == '&') {
                out += "\\u0026";
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const size_t n =
            Utf8Length(reinterpret_cast<const unsigned char*>(json.data()) + i, json.size() - i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        // U+2028 and U+2029: E2 80 A8 and E2 80 A9.
        const std::string_view sequence = json.substr(i, n);
        if (sequence == "\xe2\x80\xa8" || sequence == "\xe2\x80\xa9") {
            out += sequence.back() == '\xa8' ? "\\u2028" : "\\u2029";
        } else {
            out.append(sequence);
        }
        i += n;
    }
    return out;
}

void HtmlReport::Add(const TraceEvent& e) {
    // The JSON report's object, and what the page needs beside it: "t", the seconds from
    // the first event's time on the running clock of the stream (TraceEvent::clock), and
    // the part of the request a response or an unanswered request names.
    std::string record = TraceEventJson(e);
    record.pop_back();
    if (e.time.known()) {
        if (!mTimed) mOrigin = e.clock;
        mTimed = true;
        record += ",\"t\":" + Seconds(e.clock - mOrigin);
    }
    if (e.paired_part > 0 &&
        (e.kind == TraceEvent::kResponse || e.kind == TraceEvent::kUnanswered)) {
        record += StringPrintf(",\"request_part\":%u", e.paired_part);
    }
    record += "},";
    mEvents += ScriptSafeJson(record);
}

std::string HtmlReport::Page(const Summary& s, const InputCounts& input,
                             std::string_view source) const {
    static constexpr char kDataStart[] = "<script type=\"application/json\" id=\"trace-data\">";
    const std::string summary = ScriptSafeJson(TraceSummaryJson(s, input));
    std::string page;
    page.reserve(strlen(kHtmlPageStart) + strlen(kHtmlPageEnd) + mEvents.size() + summary.size() +
                 source.size() * 6 + 256);
    page += kHtmlPageStart;
    page += kDataStart;
    page += "{\"source\":" + ScriptSafeJson(JsonString(source)) + ",\"events\":[";
    page.append(mEvents, 0, mEvents.empty() ? 0 : mEvents.size() - 1);
    page += "],\"summary\":" + summary + "}</script>\n";
    page += kHtmlPageEnd;
    return page;
}

}  // namespace zemril_trace
