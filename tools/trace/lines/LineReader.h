#pragma once

// Reading a log's lines: the line's format found at a glance (LineGlance.h) or by its
// readers (LogFormats.h), and whose line it is. A long entry spans lines, so the reader
// keeps what its header gave.

#include <string>
#include <string_view>

#include "LogLine.h"

namespace zemril_trace {

// Reads one line, without its newline, alone: a long entry's header comes out as kPending,
// but its message lines need LineReader. A line in no other format is read as raw
// (kUntagged). The views in *out point into `line`.
LineKind ReadLogLine(std::string_view line, LogLine* out);

// Reads a log's lines in order, those of long entries included. Each line is read alone,
// but for two things a line cannot tell: a long entry's message lines take their header's
// fields, and a line in no format is a raw log line (kUntagged) only in a part of the input
// that has shown no line in a format with a tag; once one has, such a line is text around
// the log (a bug report's other sections, a shell's prompt), kOther.
class LineReader {
  public:
    LineReader() = default;
    // A long entry's fields point into the reader.
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Reads the next line, without its newline. The views in *out point into `line` or
    // into the reader (a long entry's tag and uid), valid until the next call.
    LineKind Read(std::string_view line, LogLine* out);
    // A new part of the input begins (another file, another archive member): forgets a
    // long entry under way and the formats seen. The census goes on.
    void Reset();
    const LineCensus& census() const { return mCensus; }

  private:
    enum LongState : unsigned char { kNoEntry, kMessageNext, kInMessage };

    bool ReadEntryLine(std::string_view line, LogLine* out, LineKind* kind);
    LineKind Count(LineKind kind, const LogLine& line, bool in_format);

    LongState mLong = kNoEntry;
    bool mTaggedSeen = false;
    LogLine mHeader;
    std::string mHeaderTag;
    std::string mHeaderUid;
    LineCensus mCensus;
};

}  // namespace zemril_trace
