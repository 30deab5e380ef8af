/*
 * Turns counts already gathered into plain text, each function returning a string and keeping
 * nothing between calls. TraceHeader gives what precedes the events. TraceSummaryText gives the
 * closing part and drives the rest: it walks the ids twice, once for the table through CountLine
 * and once for the pairings through LatencyLine, then lists the anomalies through
 * AnomalyGroupLine, which places them with Where.
 */
#include "TextReport.h"

#include "StringPrintf.h"
#include "story/EventText.h"

namespace zemril_trace {

using zemril_common::StringPrintf;

namespace {

// "paired 12, median 3.0 ms, max 9.1 ms", for ids whose responses were paired.
std::string LatencyLine(const IdCounts& c) {
    // An empty result tells TraceSummaryText to give the id no row. With none paired but 2
    // unanswered the row stays, as "paired 0, 2 unanswered".
    if (c.paired == 0 && c.unanswered == 0) return "";
    std::string out = StringPrintf("paired %lu", c.paired);
    // Keeps the median and maximum from being asked of an empty set.
    if (!c.latencies.empty()) {
        out += ", median " + Duration(c.MedianLatency()) + ", max " + Duration(c.MaxLatency());
    }
    if (c.unanswered > 0) out += StringPrintf(", %lu unanswered", c.unanswered);
    return out;
}

std::string Where(unsigned part, size_t line) {
    return part > 0 ? StringPrintf("part %u line %zu", part, line) : StringPrintf("line %zu", line);
}

}  // namespace

std::string CountLine(const IdCounts& c) {
    // The widths and gaps go with the headings spelled out in TraceSummaryText, so a column added,
    // moved or widened here needs the same change there.
    return StringPrintf("%8lu %7lu %7lu %8lu %9lu  %9lu %7lu %7lu %7lu %9lu  %9lu", c.accepted,
                        c.refused, c.invalid, c.not_sent, c.undecided, c.forwarded, c.decoded,
                        c.dropped, c.unknown, c.undecided_indications, c.responses);
}

std::string AnomalyGroupLine(const AnomalyGroup& g) {
    if (g.count == 1) return Where(g.first_part, g.first_line) + "  " + g.first;
    return g.what + StringPrintf(": %lu times, ", g.count) +
           (g.first_part == g.last_part
                ? StringPrintf("lines %zu to %zu", g.first_line, g.last_line)
                : Where(g.first_part, g.first_line) + " to " + Where(g.last_part, g.last_line));
}

std::string TraceHeader(const InputCounts& input, bool columns) {
    std::string out;
    if (input.by_order) {
        out +=
            "note: some lines carry no thread id (logcat's time, brief, process or tag\n"
            "format): their outcomes are matched by order within each process (within the\n"
            "whole log where lines carry no process id either), not by thread\n\n";
    }
    if (input.by_text) {
        out +=
            "note: some lines carry no tag (logcat's raw or thread format): they are taken for\n"
            "the library's by their text alone, and marked [by text]\n\n";
    }
    // Without `columns` the notes still come out, and the result is empty when neither applies.
    return columns ? out + "time                  pid    tid  event\n" : out;
}

std::string TraceSummaryText(const Summary& s, const InputCounts& input) {
    std::string out = "\nSummary per message id\n";
    if (s.ids().empty()) {
        out += "  no requests, indications or responses\n";
    } else {
        out +=
            "              ------------- requests ---------------  ------------ indications "
            "-------------\n";
        out +=
            "          id  accepted refused invalid not-sent undecided  forwarded decoded dropped "
            "unknown undecided  responses  name\n";
        for (const auto& entry : s.ids()) {
            out += StringPrintf("  %10u ", entry.first) + CountLine(entry.second) + "  " +
                   IdName(entry.first, entry.second) + "\n";
        }
        out +=
            "  (responses: those ZEMRilClient_OnResponse logged; a caller's own callback logs "
            "none)\n";
        if (s.ids_merged()) {
            out += StringPrintf("  (past %zu ids, the rest are counted together under %u)\n",
                                Summary::kMaxIds, Summary::kOtherIds);
        }
        // The heading waits for the first id that has a line, so it never stands over an empty
        // list.
        bool latency = false;
        for (const auto& entry : s.ids()) {
            const std::string line = LatencyLine(entry.second);
            if (line.empty()) continue;
            if (!latency) out += "\nResponses paired with their requests\n";
            latency = true;
            out += StringPrintf("  %10u  ", entry.first) + line + "  " +
                   IdName(entry.first, entry.second) + "\n";
        }
    }

    const std::vector<const AnomalyGroup*> groups = s.Groups();
    // The lines not understood count as one entry however many they are: 3 groups and 7 such lines
    // give "Anomalies (4)". Groups left out are not in this number.
    const size_t count = groups.size() + (input.unparsed > 0 ? 1 : 0);
    out += count == 0 ? "\nAnomalies: none\n" : StringPrintf("\nAnomalies (%zu)\n", count);
    for (const AnomalyGroup* g : groups) out += "  " + AnomalyGroupLine(*g) + "\n";
    if (s.groups_left_out() > 0) {
        out += StringPrintf("  and %lu more of kinds not listed\n", s.groups_left_out());
    }
    if (input.unparsed > 0) {
        // The first plural follows the total, the second the line numbers held, which can be
        // fewer.
        out += StringPrintf("  %llu line%s of the library's tags not understood: line%s",
                            input.unparsed, input.unparsed == 1 ? "" : "s",
                            input.unparsed_lines.size() == 1 ? "" : "s");
        for (size_t i = 0; i < input.unparsed_lines.size(); ++i) {
            out += StringPrintf("%s %zu", i == 0 ? "" : ",", input.unparsed_lines[i]);
        }
        // With 7 lines not understood and 5 numbers held, the list ends in ", ..." to show it is
        // cut short.
        out += input.unparsed > input.unparsed_lines.size() ? ", ...\n" : "\n";
    }
    out += StringPrintf("\n%llu lines read, %llu of the library's understood, %llu not\n",
                        input.lines, input.ours, input.unparsed);
    // A log read as a single part needs no key to part numbers.
    if (input.parts.size() > 1) {
        out += "Parts:";
        for (size_t k = 0; k < input.parts.size(); ++k) {
            out += StringPrintf("%s part %zu %s", k == 0 ? "" : ",", k, input.parts[k].c_str());
        }
        out += "\n";
    }
    if (input.duplicates > 0) {
        out += StringPrintf("%llu line%s found in two parts read once\n", input.duplicates,
                            input.duplicates == 1 ? "" : "s");
    }
    return out;
}

}  // namespace zemril_trace
