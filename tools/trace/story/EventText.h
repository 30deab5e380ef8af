#pragma once

// trace's events in words, as the text report writes them and the JSON report quotes
// them.

#include <string>
#include <string_view>

#include "TraceEvent.h"

namespace zemril_trace {

// A calendar time as "12-30 06:28:47.123" (the year first when the line gives one, no
// fraction when it gives none); seconds of -v epoch or -v monotonic as given,
// "1735540127.123" or "123.456"; "-" for a line without a time.
std::string TraceTime(const LogTime& t);

// What happened, in words: "request 209 LppProvideCapabilitiesInd, 3 bytes = 0: accepted".
std::string DescribeTraceEvent(const TraceEvent& e);

// What events like this one have in common, for a group of anomalies: its kind, id and
// outcome, without its particulars.
std::string DescribeKind(const TraceEvent& e);

// The event's line: time, pid ("#2" after it for the second process with that pid), tid
// ("-" when the format has none) and the description.
std::string TraceEventLine(const TraceEvent& e);

// Why the log does not decide an event, in words: "the log ends".
std::string ReasonWords(TraceEvent::Reason reason);

// "3.0 ms", "5.0 s", "1 h 0 min".
std::string Duration(double seconds);

// The name of a named request's id, or null.
const char* RequestName(unsigned int id);

// A request's id and its name as events tell it: "209 LppProvideCapabilitiesInd", or
// "100 (RequestAGPS)" for an id no named request has.
std::string RequestLabel(unsigned int id);

// Bytes the log or an archive gave as a name, shown with what is not printable ASCII as
// \xNN.
std::string Escaped(std::string_view bytes);

// A call the log does not show return, in words after its name: "did not return in the
// log: hung inside RILC_Open, or the log ends", with what it rests on.
std::string NotReturnedWords(const TraceEvent& e);

// A registered callback's address as the log shows it: "(nil)" or "0x...".
std::string Pointer(const TraceEvent& e);

}  // namespace zemril_trace
