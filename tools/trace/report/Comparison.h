#pragma once

// Two logs side by side, for the question an engineer asks after a modem update: what
// changed? The summary of each, id by id, with what one log shows and the other does not
// marked: an outcome of a request (refused in one, accepted in the other), a fate of an
// indication (one that stopped arriving), answers that stopped or began, a latency that
// grew or fell; and the anomalies new in the second log, and gone from it, compared by
// what they are (kind, id, outcome), not by their lines. How often each happened is no
// change by itself: two logs are rarely of the same length.

#include <string>
#include <vector>

#include "story/Summary.h"

namespace zemril_trace {

// One log of the two: its name, the summary of the events selected, what its input was.
struct ComparedLog {
    std::string name;
    Summary summary;
    InputCounts input;
};

// A difference between the two, for one id.
struct Change {
    unsigned int id = 0;
    const char* aspect = "";  // "requests", "indications", "responses", "latency"
    std::string text;         // in words, with both logs' counts
};

// A latency changed when one median is above half again the other and 1 ms more.
constexpr double kLatencyFactor = 1.5;
constexpr double kLatencyMargin = 0.001;

std::vector<Change> Changes(const ComparedLog& a, const ComparedLog& b);

// The anomaly groups of `of` that `other` has none of, in the order of their first.
std::vector<const AnomalyGroup*> AnomaliesOnlyIn(const ComparedLog& of, const ComparedLog& other);

// The comparison in words: what changed, the table of both, the anomalies new and gone.
std::string ComparisonText(const ComparedLog& a, const ComparedLog& b);

// The same as one JSON object, without a newline (docs/trace.md).
std::string ComparisonJson(const ComparedLog& a, const ComparedLog& b);

}  // namespace zemril_trace
