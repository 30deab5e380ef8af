/*
 * Compares two summarised logs, A and B, and tells the differences as text or as JSON. Pairs lines
 * up the two logs' counts id by id; Changes turns each pair into sentences on requests,
 * indications, responses and latency; AnomaliesOnlyIn takes the difference of the anomaly groups
 * and is called once in each direction. ComparisonText and ComparisonJson both build on these, so
 * the two reports agree on what changed. The column tables decide which counts are looked at and
 * in what order they are worded.
 */
#include "Comparison.h"

#include <math.h>
#include <zemril-gps/ZEMRilGps.h>

#include <map>
#include <set>

#include "JsonReport.h"
#include "StringPrintf.h"
#include "TextReport.h"
#include "story/EventText.h"

namespace zemril_trace {

using zemril_common::StringPrintf;

namespace {

// One count of an id's table, by the words that name it.
struct Column {
    const char* words;
    // A pointer to the member, so one loop over a table can read the same count from either log's
    // IdCounts.
    unsigned long IdCounts::*count;
};

// The sum of these columns is what Changes takes as the number of requests sent, so a column added
// here also counts as sending.
constexpr Column kRequestColumns[] = {
    {"accepted", &IdCounts::accepted},      {"refused", &IdCounts::refused},
    {"invalid length", &IdCounts::invalid}, {"not sent (no connection)", &IdCounts::not_sent},
    {"no outcome", &IdCounts::undecided},
};

// These play the same part for arrivals, and Pairs adds them up for the id's name.
constexpr Column kIndicationColumns[] = {
    {"forwarded", &IdCounts::forwarded},
    {"decoded", &IdCounts::decoded},
    {"dropped (no callback)", &IdCounts::dropped},
    {"unknown", &IdCounts::unknown},
    {"no outcome", &IdCounts::undecided_indications},
};

// The array is taken by reference so that N, the number of columns, is deduced from the table.
template <size_t N>
unsigned long Total(const IdCounts& c, const Column (&columns)[N]) {
    unsigned long n = 0;
    for (const Column& col : columns) n += c.*col.count;
    return n;
}

// "accepted 2, refused 4", or "none".
template <size_t N>
std::string Mix(const IdCounts& c, const Column (&columns)[N]) {
    std::string out;
    for (const Column& col : columns) {
        // Zero counts are left out, and if all are zero the text stays empty and "none" is
        // returned.
        if (c.*col.count == 0) continue;
        out += StringPrintf("%s%s %lu", out.empty() ? "" : ", ", col.words, c.*col.count);
    }
    return out.empty() ? "none" : out;
}

// "refused in B only, accepted in A only": the columns one log has and the other not.
template <size_t N>
std::string OnlyIn(const IdCounts& a, const IdCounts& b, const Column (&columns)[N]) {
    std::string in_b;
    std::string in_a;
    for (const Column& col : columns) {
        // Only presence is compared, not amounts: accepted 2 against accepted 5 is no difference,
        // while refused 4 against refused 0 gives "refused in A only".
        const bool x = a.*col.count > 0;
        const bool y = b.*col.count > 0;
        if (y && !x) in_b += std::string(in_b.empty() ? "" : ", ") + col.words;
        if (x && !y) in_a += std::string(in_a.empty() ? "" : ", ") + col.words;
    }
    std::string out;
    if (!in_b.empty()) out += in_b + " in B only";
    if (!in_a.empty()) out += (out.empty() ? "" : "; ") + in_a + " in A only";
    return out;
}

std::string Subject(const char* kind, unsigned int id, const IdCounts& c) {
    return StringPrintf("%s %u ", kind, id) + IdName(id, c);
}

// Both logs' counts of an id, zero where a log has none.
struct Pair {
    IdCounts a;
    IdCounts b;
    IdCounts both;  // for the id's name
};

std::map<unsigned int, Pair> Pairs(const ComparedLog& a, const ComparedLog& b) {
    // Indexing the map creates a missing entry with zero counts, so an id seen in one log still
    // gets both halves. The map's order makes the reports run by ascending id.
    std::map<unsigned int, Pair> out;
    for (const auto& e : a.summary.ids()) out[e.first].a = e.second;
    for (const auto& e : b.summary.ids()) out[e.first].b = e.second;
    for (auto& e : out) {
        IdCounts& both = e.second.both;
        for (const IdCounts* c : {&e.second.a, &e.second.b}) {
            // Only the indication columns are summed; the request counts, responses and latencies
            // in `both` stay empty, so it serves for naming and not for totals.
            for (const Column& col : kIndicationColumns) both.*col.count += c->*col.count;
        }
    }
    return out;
}

std::string Latency(const IdCounts& c) {
    // The median is asked for only when there are latencies; a dash marks an id without them.
    return c.latencies.empty() ? "-" : Duration(c.MedianLatency());
}

std::string Named(const char* which, const ComparedLog& log) {
    return StringPrintf("%s: ", which) + log.name +
           StringPrintf(" (%llu lines, %llu of the library's)", log.input.lines, log.input.ours);
}

// The text summary's row, with the latencies after it.
std::string CountRow(const IdCounts& c) {
    return CountLine(c) +
           StringPrintf(" %10s %10s", Latency(c).c_str(),
                        c.latencies.empty() ? "-" : Duration(c.MaxLatency()).c_str());
}

}  // namespace

// Gives up to four changes for an id, one for each aspect, in the order requests, indications,
// responses, latency. An id whose aspects all match adds nothing.
std::vector<Change> Changes(const ComparedLog& a, const ComparedLog& b) {
    std::vector<Change> out;
    for (const auto& entry : Pairs(a, b)) {
        const unsigned int id = entry.first;
        const IdCounts& x = entry.second.a;
        const IdCounts& y = entry.second.b;
        const IdCounts& both = entry.second.both;
        const std::string request = Subject("request", id, both);
        const std::string indication = Subject("indication", id, both);

        const unsigned long ra = Total(x, kRequestColumns);
        const unsigned long rb = Total(y, kRequestColumns);
        const std::string counts_r =
            " (A: " + Mix(x, kRequestColumns) + "; B: " + Mix(y, kRequestColumns) + ")";
        // If one log sent none, that alone is reported, since listing each column as missing would
        // repeat it. Column by column comparison is left for ids that both logs sent, and an id
        // that neither sent falls through all three branches.
        if (ra > 0 && rb == 0) {
            out.push_back({id, "requests", request + ": sent in A only" + counts_r});
        } else if (ra == 0 && rb > 0) {
            out.push_back({id, "requests", request + ": sent in B only" + counts_r});
        } else if (ra > 0) {
            const std::string only = OnlyIn(x, y, kRequestColumns);
            if (!only.empty()) out.push_back({id, "requests", request + ": " + only + counts_r});
        }

        const unsigned long ia = Total(x, kIndicationColumns);
        const unsigned long ib = Total(y, kIndicationColumns);
        const std::string counts_i =
            " (A: " + Mix(x, kIndicationColumns) + "; B: " + Mix(y, kIndicationColumns) + ")";
        // The same three cases as for requests, worded for arrivals: B is read as the later log,
        // so an id found only in A has "stopped arriving".
        if (ia > 0 && ib == 0) {
            out.push_back({id, "indications", indication + ": stopped arriving" + counts_i});
        } else if (ia == 0 && ib > 0) {
            out.push_back({id, "indications", indication + ": arrives in B only" + counts_i});
        } else if (ia > 0) {
            const std::string only = OnlyIn(x, y, kIndicationColumns);
            if (!only.empty()) {
                out.push_back({id, "indications", indication + ": " + only + counts_i});
            }
        }

        // Answers: only where both logs sent, else the requests' change says it.
        if (ra > 0 && rb > 0) {
            std::string answers;
            // Both tests may hold at once. With 3 responses and 0 unanswered in A against 0 and 3
            // in B, the text is "answered in A only; left unanswered in B only".
            if ((x.responses > 0) != (y.responses > 0)) {
                answers = x.responses > 0 ? "answered in A only" : "answered in B only";
            }
            if ((x.unanswered > 0) != (y.unanswered > 0)) {
                answers += std::string(answers.empty() ? "" : "; ") + "left unanswered in " +
                           (y.unanswered > 0 ? "B" : "A") + " only";
            }
            if (!answers.empty()) {
                out.push_back(
                    {id, "responses",
                     request + ": " + answers +
                         StringPrintf(" (A: %lu responses, %lu unanswered; B: %lu "
                                      "responses, %lu unanswered)",
                                      x.responses, x.unanswered, y.responses, y.unanswered)});
            }
        }

        // A median needs at least one latency on each side, so an id answered in one log alone is
        // left to the responses' change.
        if (!x.latencies.empty() && !y.latencies.empty()) {
            const double ma = x.MedianLatency();
            const double mb = y.MedianLatency();
            const char* moved = nullptr;
            // Both the ratio and the absolute gap must be reached, so a jump from a very small
            // median does not count unless the gap itself is wide enough.
            if (mb > ma * kLatencyFactor && mb - ma >= kLatencyMargin) moved = "grew";
            if (ma > mb * kLatencyFactor && ma - mb >= kLatencyMargin) moved = "fell";
            if (moved != nullptr) {
                out.push_back({id, "latency",
                               request + ": latency " + moved + " (median " + Duration(ma) +
                                   " in A, " + Duration(mb) + " in B; max " +
                                   Duration(x.MaxLatency()) + ", " + Duration(y.MaxLatency()) +
                                   ")"});
            }
        }
    }
    return out;
}

std::vector<const AnomalyGroup*> AnomaliesOnlyIn(const ComparedLog& of, const ComparedLog& other) {
    std::set<AnomalyKey> known;
    // Groups are matched by key alone, so one that both logs have but with other counts or lines
    // is neither new nor gone.
    for (const AnomalyGroup* g : other.summary.Groups()) known.insert(g->key);
    std::vector<const AnomalyGroup*> out;
    for (const AnomalyGroup* g : of.summary.Groups()) {
        if (known.count(g->key) == 0) out.push_back(g);
    }
    return out;
}

std::string ComparisonText(const ComparedLog& a, const ComparedLog& b) {
    std::string out = Named("A", a) + "\n" + Named("B", b) + "\n";
    const std::vector<Change> changes = Changes(a, b);
    // The order of the arguments gives the meaning: in B and not in A is new, in A and not in B is
    // gone.
    const std::vector<const AnomalyGroup*> added = AnomaliesOnlyIn(b, a);
    const std::vector<const AnomalyGroup*> gone = AnomaliesOnlyIn(a, b);
    // A set, as one id may have several changes but gets a single mark in the table.
    std::set<unsigned int> changed;
    for (const Change& c : changes) changed.insert(c.id);

    out += changes.empty()
               ? "\nWhat changed from A to B, id by id: nothing\n"
               : StringPrintf("\nWhat changed from A to B, id by id (%zu)\n", changes.size());
    for (const Change& c : changes) out += "  " + c.text + "\n";

    out += "\nPer message id, A above B (* an id that changed)\n";
    const std::map<unsigned int, Pair> pairs = Pairs(a, b);
    if (pairs.empty()) {
        out += "  no requests, indications or responses in either\n";
    } else {
        out +=
            "                ------------- requests ---------------  ------------ indications "
            "-------------             ------ latency ------\n"
            "            id  accepted refused invalid not-sent undecided  forwarded decoded "
            "dropped unknown undecided  responses     median        max  name\n";
        // Every id of either log gets two rows, changed or not. The 13 blanks before "B" stand for
        // the mark, the ten-wide id and the three spaces around them, which puts B right under A.
        for (const auto& entry : pairs) {
            out += StringPrintf("%s %10u A ", changed.count(entry.first) > 0 ? "*" : " ",
                                entry.first) +
                   CountRow(entry.second.a) + "  " + IdName(entry.first, entry.second.both) + "\n" +
                   std::string(13, ' ') + "B " + CountRow(entry.second.b) + "\n";
        }
    }

    out += added.empty() ? "\nAnomalies new in B: none\n"
                         : StringPrintf("\nAnomalies new in B (%zu)\n", added.size());
    for (const AnomalyGroup* g : added) out += "  " + AnomalyGroupLine(*g) + "\n";
    out += gone.empty() ? "\nAnomalies of A gone in B: none\n"
                        : StringPrintf("\nAnomalies of A gone in B (%zu)\n", gone.size());
    for (const AnomalyGroup* g : gone) out += "  " + AnomalyGroupLine(*g) + "\n";
    return out;
}

std::string ComparisonJson(const ComparedLog& a, const ComparedLog& b) {
    const auto log = [](const ComparedLog& l) {
        return "{\"name\":" + JsonString(l.name) +
               ",\"summary\":" + TraceSummaryJson(l.summary, l.input) + "}";
    };
    const auto groups = [](const std::vector<const AnomalyGroup*>& list) {
        std::string out = "[";
        for (const AnomalyGroup* g : list) {
            // The opening bracket is already in the string, so a size above 1 means an entry came
            // before and a comma is due. A group of several is told by its common text, a single
            // one by its own.
            out += (out.size() > 1 ? "," : "") +
                   StringPrintf(
                       "{\"line\":%zu,\"part\":%u,\"count\":%lu,\"last_line\":%zu,"
                       "\"text\":",
                       g->first_line, g->first_part, g->count, g->last_line) +
                   JsonString(g->count > 1 ? g->what : g->first) + "}";
        }
        return out + "]";
    };
    std::string changes = "[";
    for (const Change& c : Changes(a, b)) {
        changes += (changes.size() > 1 ? "," : "") +
                   StringPrintf("{\"id\":%u,\"aspect\":\"%s\",\"text\":", c.id, c.aspect) +
                   JsonString(c.text) + "}";
    }
    changes += "]";
    // The lists come from the same calls as the text report's, with the same argument order for
    // new and gone.
    return "{\"event\":\"comparison\",\"a\":" + log(a) + ",\"b\":" + log(b) +
           ",\"changes\":" + changes + ",\"new_anomalies\":" + groups(AnomaliesOnlyIn(b, a)) +
           ",\"gone_anomalies\":" + groups(AnomaliesOnlyIn(a, b)) + "}";
}

}  // namespace zemril_trace
