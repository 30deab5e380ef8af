/*
 * Folds a stream of trace events into running totals, one event per call. Add books an event under
 * its id, then separately, if it is an anomaly, under a group of like anomalies, so one event can
 * count in both. Both maps are capped: new ids past the limit share one entry, while an anomaly
 * that would open a group past it joins none. The latency figures and names are derived from these
 * totals on request.
 */
#include "Summary.h"

#include <zemril-gps/ZEMRilGps.h>

#include <algorithm>

#include "EventText.h"

namespace zemril_trace {

// Sorts its own copy, so the caller's order survives. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
// Callers must rule out an empty vector, for which n / 2 - 1 would wrap around.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// -1 cannot be mistaken for a latency, since Add keeps none below 0.
double IdCounts::MedianLatency() const { return latencies.empty() ? -1 : Median(latencies); }

double IdCounts::MaxLatency() const {
    return latencies.empty() ? -1 : *std::max_element(latencies.begin(), latencies.end());
}

std::string IdName(unsigned int id, const IdCounts& c) {
    if (const char* name = RequestName(id)) return name;
    if (const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(id)) return row->name;
    const bool indicated =
        c.forwarded + c.decoded + c.dropped + c.unknown + c.undecided_indications > 0;
    return indicated ? "(outside the catalogue)" : "(RequestAGPS)";
}

void Summary::Add(const TraceEvent& e) {
    if (e.id_known && IsLibraryEvent(e)) {
        unsigned int id = e.id;
        // An id already in the map keeps its own entry even when the map is full.
        if (mIds.size() >= kMaxIds && mIds.find(id) == mIds.end()) {
            id = kOtherIds;
            mIdsMerged = true;
        }
        IdCounts& c = mIds[id];
        switch (e.kind) {
            case TraceEvent::kRequest:
                if (e.outcome == TraceEvent::kAccepted) ++c.accepted;
                if (e.outcome == TraceEvent::kRefused) ++c.refused;
                if (e.outcome == TraceEvent::kInvalidLength) ++c.invalid;
                if (e.outcome == TraceEvent::kNoConnection) ++c.not_sent;
                if (e.outcome == TraceEvent::kUndecided) ++c.undecided;
                break;
            case TraceEvent::kIndication:
                if (e.outcome == TraceEvent::kForwarded) ++c.forwarded;
                if (e.outcome == TraceEvent::kDecoded) ++c.decoded;
                if (e.outcome == TraceEvent::kNoCallback) ++c.dropped;
                if (e.outcome == TraceEvent::kUnknownId) ++c.unknown;
                if (e.outcome == TraceEvent::kUndecided) ++c.undecided_indications;
                break;
            case TraceEvent::kResponse:
                ++c.responses;
                if (e.paired_line > 0) ++c.paired;
                // Past the cap paired still grows, so it can exceed the number of latencies kept.
                if (e.latency >= 0 && c.latencies.size() < IdCounts::kMaxKept) {
                    c.latencies.push_back(e.latency);
                }
                break;
            case TraceEvent::kUnanswered:
                ++c.unanswered;
                break;
            default:
                break;
        }
    }
    if (!IsAnomaly(e)) return;
    ++mAnomalies;
    const GroupKey key{e.kind,    e.id_known, e.id,
                       e.outcome, e.reason,   e.kind == TraceEvent::kBinding ? e.step : 0};
    auto it = mGroups.find(key);
    if (it == mGroups.end()) {
        if (mGroups.size() == kMaxGroups) {
            ++mGroupsLeftOut;
            return;
        }
        it = mGroups.emplace(key, AnomalyGroup{}).first;
        // The map sorts by key, so first-seen order has to be kept apart.
        mOrder.push_back(key);
        it->second.key = key;
        it->second.first_part = e.part;
        it->second.first_line = e.line;
        it->second.first = TraceEventLine(e);
        it->second.what = DescribeKind(e);
    }
    AnomalyGroup& g = it->second;
    ++g.count;
    g.last_part = e.part;
    g.last_line = e.line;
}

// The pointers lead into map nodes, which later insertions do not move, but they must not outlive
// the Summary.
std::vector<const AnomalyGroup*> Summary::Groups() const {
    std::vector<const AnomalyGroup*> out;
    out.reserve(mOrder.size());
    for (const GroupKey& k : mOrder) out.push_back(&mGroups.at(k));
    return out;
}

}  // namespace zemril_trace
