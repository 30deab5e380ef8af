#pragma once

// The library's story in a log: text in, events out. Every event is recognised from the
// exact texts the library logs, and lines are tied together per thread where the format
// carries a thread id (per process, in order, where it does not), so that concurrent
// senders and the radio client library's thread never get each other's outcome.
//
// No I/O: the reader takes bytes in any chunks and keeps at most one line of bounded
// length besides a small record per line of the library's, so any input is safe. The
// main and radio buffers may come mixed or one after the other: at the end the reader
// puts them together by time and then tells the story.

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "LibraryTexts.h"
#include "LogLine.h"
#include "TraceEvent.h"

namespace zemril_trace {

class TraceReader {
  public:
    // Longer lines are cut here: none of the library's comes near it.
    static constexpr size_t kMaxLineLength = 4096;

    TraceReader();
    ~TraceReader();
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;

    // Reads the next `size` bytes of the log.
    void Feed(const char* data, size_t size);
    // The part of the input fed so far ends (a file, an archive's member): a last line
    // without its newline is read, and the next part's lines start afresh.
    void EndPart();
    // Reads a last line without its newline and tells the story. Once only.
    TraceResult Finish();
    // What the line layer saw of the lines fed so far.
    const LineCensus& census() const { return mLines.census(); }

  private:
    void Line(std::string_view line, bool cut);

    LineReader mLines;
    LogLine mLine;  // the line being read, kept so that no line pays for a new one
    std::string mPartial;
    bool mCut = false;
    unsigned long long mLineNumber = 0;
    unsigned long long mUnparsed = 0;
    std::vector<size_t> mUnparsedLines;
    std::vector<Record> mMain;
    std::vector<Record> mRadio;
};

// The story in a whole text at once.
TraceResult ReadTrace(std::string_view text);

}  // namespace zemril_trace
