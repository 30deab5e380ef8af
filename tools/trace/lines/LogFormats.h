#pragma once

// The readers of each of logcat's line formats and the host liblog's: the line layer's
// parsers, which LineReader (LineReader.h) puts together. A reader fills the line's fields
// and tells nothing of whose line it is.

#include <string_view>

#include "LogLine.h"

namespace zemril_trace {

// The line without the color escape -v color puts at its start.
std::string_view WithoutLeadingColor(std::string_view line);

// The text without the blanks, carriage returns and color reset at its end.
std::string_view TrimEnd(std::string_view text);

// Reads a line of a format whose lines begin with fields: threadtime, time, brief, process,
// tag, thread or host. False when the line is in none of them.
bool ReadPrefixedLine(std::string_view line, LogLine* out);

// Reads a long entry's header, "[ time pid: tid P/TAG ]".
bool ReadLongHeader(std::string_view line, LogLine* out);

// Whether `tag` stands in `line` where one of the formats puts a tag: then a line that
// does not parse was meant to be that tag's, however damaged.
bool TagInPlace(std::string_view line, std::string_view tag);

}  // namespace zemril_trace
