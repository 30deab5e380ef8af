/*
 * Turns a log time into one count of seconds, on which both order and difference rest.
 */
#include "LogTime.h"

namespace zemril_trace {
namespace {

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from the start of year 0 to the start of `year`.
int64_t DaysBefore(int64_t year) {
    if (year <= 0) return 0;
    const int64_t y = year - 1;
    // Year 0 counts as leap, hence the last 1: year 1 starts after 366 days.
    return year * 365 + y / 4 - y / 100 + y / 400 + 1;
}

}  // namespace

int64_t LogTime::WholeSeconds() const {
    if (kind != kCalendar) return seconds;
    static constexpr int kDaysBeforeMonth[] = {0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};
    int64_t days = DaysBefore(year);
    if (month >= 1 && month <= 12) days += kDaysBeforeMonth[month - 1];
    // The table is a common year's, so the leap day is added from March on.
    if (month > 2 && IsLeap(year)) ++days;
    days += day > 0 ? day - 1 : 0;
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

bool LogTime::Before(const LogTime& o) const {
    const int64_t a = WholeSeconds();
    const int64_t b = o.WholeSeconds();
    return a < b || (a == b && nanos < o.nanos);
}

double LogTime::SecondsSince(const LogTime& earlier) const {
    // Whole seconds are subtracted as integers first, so large epoch counts cost the fraction no
    // precision.
    return static_cast<double>(WholeSeconds() - earlier.WholeSeconds()) +
           (static_cast<double>(nanos) - static_cast<double>(earlier.nanos)) / 1e9;
}

}  // namespace zemril_trace
