#pragma once

// What trace adds up over the events it tells: a table per message id, the latencies of
// paired responses, the anomalies grouped by what they are, and what the input itself
// was like. Added to event by event, so that it holds only counts, however long the log.

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "TraceEvent.h"

namespace zemril_trace {

// The middle of `values` (of the two in the middle, their mean); not for none.
double Median(std::vector<double> values);

struct IdCounts {
    // requests
    unsigned long accepted = 0;
    unsigned long refused = 0;   // by the radio client library
    unsigned long invalid = 0;   // an invalid length, nothing sent
    unsigned long not_sent = 0;  // no connection
    unsigned long undecided = 0;
    // indications
    unsigned long forwarded = 0;
    unsigned long decoded = 0;
    unsigned long dropped = 0;  // no callback registered
    unsigned long unknown = 0;  // logged as unknown: outside the catalogue
    unsigned long undecided_indications = 0;
    // responses ZEMRilClient_OnResponse logged, and those paired with their request
    unsigned long responses = 0;
    unsigned long unanswered = 0;
    std::vector<double> latencies;  // seconds, of the paired responses (the first kMaxKept)
    unsigned long paired = 0;

    static constexpr size_t kMaxKept = 10000;
    double MedianLatency() const;
    double MaxLatency() const;
};

// What an id of the summary is called: a named request's name, an indication's, or what
// kind of id it is.
std::string IdName(unsigned int id, const IdCounts& c);

// What the anomalies of one group share: their kind, whether their id is known, the id,
// their outcome, why the log does not decide it, and a binding's step.
using AnomalyKey = std::tuple<int, bool, unsigned, int, int, int>;

// Anomalies of one kind, for one id: told once, with how often and where.
struct AnomalyGroup {
    AnomalyKey key{};
    unsigned long count = 0;
    unsigned first_part = 0;
    size_t first_line = 0;
    unsigned last_part = 0;
    size_t last_line = 0;
    std::string first;  // the first one's line
    std::string what;   // what they have in common, in words
};

// What the input was like, as the reader saw it.
struct InputCounts {
    static constexpr size_t kMaxListed = 20;
    unsigned long long lines = 0;        // lines read
    unsigned long long ours = 0;         // the library's lines understood
    unsigned long long unparsed = 0;     // lines that look like the library's but do not parse
    std::vector<size_t> unparsed_lines;  // the first kMaxListed of them
    bool by_order = false;               // some outcomes rest on order, not threads
    bool by_text = false;                // some lines were recognised by their text alone
    unsigned boots = 1;
    std::vector<std::string> parts;  // the input's parts, where it has more than one
    // Lines read once though two parts held them (a bug report's persisted log and its
    // section of the same boot).
    unsigned long long duplicates = 0;
};

class Summary {
  public:
    static constexpr size_t kMaxGroups = 10000;
    // Ids past this many are counted together, under kOtherIds.
    static constexpr size_t kMaxIds = 65536;
    static constexpr unsigned int kOtherIds = 0xffffffffu;

    // Takes the final word on one event.
    void Add(const TraceEvent& e);

    const std::map<unsigned int, IdCounts>& ids() const { return mIds; }
    // The groups, in the order of their first anomaly.
    std::vector<const AnomalyGroup*> Groups() const;
    unsigned long anomalies() const { return mAnomalies; }
    unsigned long groups_left_out() const { return mGroupsLeftOut; }
    // Whether ids past kMaxIds were counted together under kOtherIds.
    bool ids_merged() const { return mIdsMerged; }

  private:
    using GroupKey = AnomalyKey;
    std::map<unsigned int, IdCounts> mIds;
    std::map<GroupKey, AnomalyGroup> mGroups;
    std::vector<GroupKey> mOrder;
    unsigned long mAnomalies = 0;
    unsigned long mGroupsLeftOut = 0;
    bool mIdsMerged = false;
};

}  // namespace zemril_trace
