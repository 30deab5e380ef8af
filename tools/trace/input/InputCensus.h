#pragma once

// What trace says on standard error when the input held nothing of the library's: one
// line naming what the input looked like, from what the reader saw of its bytes and its
// lines, and what to do.

#include <string>

#include "LogInput.h"
#include "lines/LogLine.h"

namespace zemril_trace {

// "no Android log lines found: 1,204 lines, none in a known logcat format (looks like
// UTF-16 without a byte order mark? run with a UTF-8 copy: iconv -f UTF-16LE -t UTF-8)":
// for an input with no line in a logcat format that has fields.
std::string NoLogLinesMessage(const ByteCensus& bytes, const LineCensus& lines);

// "no lines of libzemril-gps found: 52,311 log lines (threadtime), none tagged
// LibZEMRil-Gps or libzemril-client; ...": for log lines, but none of the library's tags.
std::string NoLibraryLinesMessage(const ByteCensus& bytes, const LineCensus& lines);

// The one of the two that fits, or "" when the input holds lines of the library's tags
// (damaged ones included). Raw lines (untagged) are not the library's here: the caller,
// which tries them against the library's texts, calls this only when none was.
std::string NothingFoundMessage(const ByteCensus& bytes, const LineCensus& lines);

// 1204 as "1,204".
std::string WithThousands(unsigned long long n);

}  // namespace zemril_trace
