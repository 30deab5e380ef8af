/*
 * Decides which trace events are shown. ParseSelectionTime turns a typed time into a
 * SelectionTime, and Selects tests an event against the filters that are set, using Compare for
 * the two time bounds. Filters combine as "and", and an unset one lets everything through.
 */
#include "Selection.h"

#include <stdlib.h>

#include <string>

namespace zemril_trace {
namespace {

// Reads exactly `n` decimal digits at `at`. `out` is written only on success, and text that is too
// short fails before any character is read.
bool Digits(std::string_view s, size_t at, size_t n, int* out) {
    if (at + n > s.size()) return false;
    int v = 0;
    for (size_t k = at; k < at + n; ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
    }
    *out = v;
    return true;
}

// How `t` stands to `s`, of a kind they share: -1 before, 0 at, 1 after; 2 when they
// cannot be compared.
int Compare(const LogTime& t, const SelectionTime& s) {
    if (!t.known()) return 2;
    if (s.seconds) {
        if (t.kind == LogTime::kCalendar) return 2;
        // Epoch and monotonic times are both compared as plain numbers; nothing here tells one
        // clock from the other.
        const double v = static_cast<double>(t.seconds) + t.nanos / 1e9;
        return v < s.value ? -1 : v > s.value ? 1 : 0;
    }
    if (t.kind != LogTime::kCalendar) return 2;
    LogTime a = t;
    LogTime b = s.calendar;
    // A time without a year is compared within the year, either way.
    if (a.year == 0 || b.year == 0) a.year = b.year = 0;
    return a.Before(b) ? -1 : b.Before(a) ? 1 : 0;
}

}  // namespace

bool ParseSelectionTime(std::string_view text, SelectionTime* out) {
    SelectionTime t;
    t.set = true;
    // Without a colon the text can only be seconds. Empty text goes on to the calendar form and
    // fails at its first digits.
    if (!text.empty() && text.find(':') == std::string_view::npos) {
        const std::string s(text);
        char* end = nullptr;
        t.value = strtod(s.c_str(), &end);
        // The whole text must be a number: nothing read, or anything left after it, is refused.
        if (end == s.c_str() || *end != '\0' || t.value < 0) return false;
        t.seconds = true;
        *out = t;
        return true;
    }
    LogTime& c = t.calendar;
    c.kind = LogTime::kCalendar;
    size_t i = 0;
    // A dash at index 4 marks a leading year, as in "2026-12-30"; in "12-30 06:28:47" index 4
    // holds a digit.
    if (text.size() > 4 && text[4] == '-') {
        if (!Digits(text, 0, 4, &c.year)) return false;
        i = 5;
    }
    // The fields have fixed places from `i`, 14 characters in all. Each size test stands before
    // the index it guards.
    if (!Digits(text, i, 2, &c.month) || text.size() <= i + 2 || text[i + 2] != '-' ||
        !Digits(text, i + 3, 2, &c.day) || text.size() <= i + 5 || text[i + 5] != ' ' ||
        !Digits(text, i + 6, 2, &c.hour) || text.size() <= i + 8 || text[i + 8] != ':' ||
        !Digits(text, i + 9, 2, &c.minute) || text.size() <= i + 11 || text[i + 11] != ':' ||
        !Digits(text, i + 12, 2, &c.second)) {
        return false;
    }
    i += 14;
    if (i < text.size()) {
        if (text[i] != '.') return false;
        ++i;
        uint32_t nanos = 0;
        int n = 0;
        for (; i < text.size() && n < 9; ++i, ++n) {
            if (text[i] < '0' || text[i] > '9') return false;
            nanos = nanos * 10 + static_cast<uint32_t>(text[i] - '0');
        }
        if (n == 0 || i != text.size()) return false;
        // Missing digits are filled with zeros: "123" becomes 123000000. A tenth digit is refused
        // above, as is a dot with no digits.
        for (; n < 9; ++n) nanos *= 10;
        c.nanos = nanos;
    }
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 || c.hour > 23 || c.minute > 59 ||
        c.second > 60) {
        return false;
    }
    *out = t;
    return true;
}

bool Selection::Selects(const TraceEvent& e) const {
    if (!ids.empty()) {
        // Once ids are asked for, an event whose id the log does not tell is left out.
        if (!e.id_known) return false;
        bool found = false;
        for (unsigned int id : ids) found = found || id == e.id;
        if (!found) return false;
    }
    if (pid >= 0 && e.pid != pid) return false;
    // Both bounds are inclusive. A result of 2 passes neither test, so an event without a
    // comparable time is left out as soon as one bound is set.
    if (since.set && Compare(e.time, since) != 0 && Compare(e.time, since) != 1) return false;
    if (until.set && Compare(e.time, until) != 0 && Compare(e.time, until) != -1) return false;
    if (anomalies_only && !IsAnomaly(e)) return false;
    return true;
}

}  // namespace zemril_trace
