#pragma once

// The library's story in a log: text in, events out. Every line is taken apart
// (LogLine.h), the library's recognised from its own texts (LibraryTexts.h) and the
// platform's crash and dropped-lines lines from theirs (PlatformLines.h); the story
// (Story.h) ties them together per thread and sends its events out through a Timeline.
//
// A log is read as one stream, in its own order, which is the truth: lines are never
// reordered by their clock. Streams that were taken apart and put one after the other (a
// bug report's sections, a buffer dumped after another) are merged by time, each in its
// own order; a clock that goes back inside a stream is told, and the merge stays right
// across it. A log that is one stream is read with bounded memory, however long; a merge
// holds the library's lines of every stream until the input ends.
//
// No I/O: the reader takes bytes in any chunks.

#include <stddef.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Story.h"
#include "Summary.h"
#include "Timeline.h"
#include "TraceEvent.h"
#include "lines/LibraryTexts.h"
#include "lines/LineReader.h"

namespace zemril_trace {

class TraceReader {
  public:
    // Longer lines are cut here: none of the library's comes near it.
    static constexpr size_t kMaxLineLength = 4096;
    // The clock is told to go back only by at least this much, beyond the times' own
    // resolution: less is the jitter of logd's own merge of its buffers, or of threads
    // whose lines are written in another order than they were stamped.
    static constexpr double kClockStepSeconds = 1.0;
    // How far the clock must go back from `earlier` to `later` to be a step:
    // kClockStepSeconds and the coarser of the two times' resolutions (a whole second for
    // the host liblog's times, whose threads cross a second's turn out of order).
    static double StepSeconds(const LogTime& later, const LogTime& earlier);

    enum Mode {
        kStream,  // one stream: told as it is read
        kMerge,   // streams taken apart: held and merged by time at the end
    };

    TraceReader(Timeline::Order order, Timeline::Sink sink, Mode mode = kStream);
    ~TraceReader();
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;

    // A new part of the input (an archive's member): the last part's last line without
    // its newline is read, and the new part's lines count from 1, in a stream of its own.
    void BeginPart(const std::string& name);
    // The part fed so far ends: its last line without its newline is read, and a long
    // entry under way is forgotten.
    void EndPart();
    // Reads the next `size` bytes of the log.
    void Feed(const char* data, size_t size);
    // The input ends: a last line without its newline is read, and the story told to its
    // end. Once only.
    void Finish();
    // Tells, as undecided for now, what has waited since before `before`.
    void Settle(Timeline::Clock::time_point before) { mTimeline.SettleBefore(before); }

    const InputCounts& input() const { return mInput; }
    // What the line layer saw of the lines read (a bug report's other sections are not).
    const LineCensus& census() const { return mLines.census(); }
    // How many events wait for what decides them.
    size_t held() const { return mTimeline.held(); }

  private:
    struct Stream {
        int boot = 0;
        bool held_back = false;  // an ignored bug report section
        LogTime last;
        double offset = 0;  // seconds added to its times, so that a merge sees them go on
        std::vector<StoryLine> lines;
    };

    void Line(std::string_view text, bool cut);
    void Mark(std::string_view text);
    void NewStream(int boot);
    void Take(StoryLine l);
    void Merge();
    std::string_view Hold(std::string_view text);

    Timeline mTimeline;
    Story mStory;
    Mode mMode;
    InputCounts mInput;
    LineReader mLines;
    LogLine mLine;                  // the line being read, kept so that no line pays for a new one
    std::deque<std::string> mHeld;  // text of held lines that points past them
    std::string mPartial;
    bool mCut = false;
    unsigned mPart = 0;
    size_t mLineNumber = 0;
    std::vector<Stream> mStreams;
    // A logcat "beginning of" line just read: whether the next timed line goes back tells
    // whether it begins another dump.
    bool mAfterMarker = false;
    bool mTold = false;  // lines went to the story already
};

// What ReadTrace gives: the final word on every event, in order, and the counts.
struct TraceResult {
    std::vector<TraceEvent> events;
    Summary summary;
    InputCounts input;
};

// The story in a whole text at once, read as a file is: in the order of the events'
// first lines, its streams found and merged first.
TraceResult ReadTrace(std::string_view text);

// Whether a log holds streams taken apart, which must be merged: a bug report's sections,
// or a buffer dumped after another (logcat's "beginning of" it, followed by a line older
// than the line before it: logcat's own merge of buffers never goes back). Reads the log
// in chunks, holding one line; most lines are passed over on their first byte.
class StreamScan {
  public:
    void Feed(const char* data, size_t size);
    // Whether they were found in what was fed so far.
    bool found() const { return mFound; }
    // The input ended: whether they were found, its last line without a newline read.
    bool Found();

  private:
    void Line(std::string_view line);
    static LogTime TimeOf(std::string_view line);

    std::string mPartial;
    std::string mLine;           // a line put together from two chunks
    std::string mKept;           // the previous line, when its chunk is gone
    std::string_view mPrevious;  // the previous line: in the chunk, mLine or mKept
    LogTime mBefore;
    bool mAfterMarker = false;
    bool mFound = false;
};

// The same for a whole text.
bool HasSeparateStreams(std::string_view text);

}  // namespace zemril_trace
