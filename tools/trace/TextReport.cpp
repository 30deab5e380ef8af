/*
 * Formats a finished trace as text, in two parts that go before and after the event lines. The
 * header depends only on whether outcomes were matched by order. The summary reads the counts
 * already made per id, then goes through the events once more to pick out the anomalies. Both only
 * read the result and return a string, so printing is left to the caller.
 */
#include "TextReport.h"

#include "EventText.h"
#include "StringPrintf.h"

namespace zemril_trace {

using zemril_common::StringPrintf;

namespace {

std::string CountLine(const IdCounts& c) {
    // The widths and the order of the arguments have to match the column titles in
    // TraceSummaryText. Unfinished indications have no column and show up only among the
    // anomalies.
    return StringPrintf("%8lu %7lu %8lu  %9lu %7lu %7lu %7lu  %9lu", c.accepted, c.refused,
                        c.not_sent, c.forwarded, c.decoded, c.dropped, c.unknown, c.responses);
}

std::string Where(const TraceEvent& e) { return StringPrintf("line %zu", e.line); }

}  // namespace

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
            out += StringPrintf("  %10u ", entry.first) + CountLine(entry.second) + "  " +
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
    // Lines not understood add one entry however many they are: 3 anomalous events and 25 such
    // lines give 4.
    const size_t count = anomalies.size() + (s.unparsed > 0 ? 1 : 0);
    out += count == 0 ? "\nAnomalies: none\n" : StringPrintf("\nAnomalies (%zu)\n", count);
    for (const TraceEvent* e : anomalies) {
        out += "  " + Where(*e) + "  " + TraceEventLine(*e) + "\n";
    }
    if (s.unparsed > 0) {
        out +=
            StringPrintf("  %llu line%s of the library's tags not understood: line%s", s.unparsed,
                         s.unparsed == 1 ? "" : "s", s.unparsed_lines.size() == 1 ? "" : "s");
        for (size_t i = 0; i < s.unparsed_lines.size(); ++i) {
            out += StringPrintf("%s %zu", i == 0 ? "" : ",", s.unparsed_lines[i]);
        }
        // The list may be shorter than the count: 25 lines with 20 listed end in an ellipsis.
        out += s.unparsed > s.unparsed_lines.size() ? ", ...\n" : "\n";
    }
    out += StringPrintf("\n%llu lines read, %llu of the library's understood, %llu not\n", s.lines,
                        s.ours, s.unparsed);
    return out;
}

}  // namespace zemril_trace
