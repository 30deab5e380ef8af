#pragma once

// What `zemril-gps trace` is asked to show: some ids, one process, a span of the log's own
// time, the anomalies only. The summary is made of what is shown.

#include <string_view>
#include <vector>

#include "TraceEvent.h"

namespace zemril_trace {

// A time as the log writes it: a calendar time ("12-30 06:28:47", "2026-12-30
// 06:28:47.123") or seconds ("1735540127.5" for -v epoch, "123.456" for -v monotonic).
struct SelectionTime {
    bool set = false;
    bool seconds = false;  // compared with epoch and monotonic times
    LogTime calendar;
    double value = 0;
};

// Reads `text` as a SelectionTime; false when it is none of its forms.
bool ParseSelectionTime(std::string_view text, SelectionTime* out);

struct Selection {
    std::vector<unsigned int> ids;  // empty: every id
    long pid = -1;                  // -1: every process
    SelectionTime since;
    SelectionTime until;
    bool anomalies_only = false;

    bool Selects(const TraceEvent& e) const;
};

}  // namespace zemril_trace
