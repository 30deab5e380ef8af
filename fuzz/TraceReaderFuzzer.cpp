// The trace reader on any bytes, as `zemril-gps trace` reads a log. The input is the log
// itself, so that seeds are plain log text.
//
// Checked per input: the lines counted are the input's lines; lines understood and lines
// not understood are within them, the listed ones in order and bounded; every event names
// a line of the input and can be told in words and in JSON, and one the log does not
// decide says why; the library's events are no more than its lines; and reading the input
// in two chunks, split anywhere, tells the same story as reading it whole, with nothing
// left waiting at the end.

#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "EventText.h"
#include "FuzzSupport.h"
#include "JsonReport.h"
#include "TextReport.h"
#include "TraceReader.h"

using namespace zemril_trace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    const char* text = reinterpret_cast<const char*>(input);
    const std::string_view all(text, size);
    const TraceResult whole = ReadTrace(all);
    const InputCounts& s = whole.input;

    unsigned long long lines = 0;
    for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
    if (size > 0 && text[size - 1] != '\n') ++lines;
    ZEMRIL_FUZZ_CHECK(s.lines == lines);
    ZEMRIL_FUZZ_CHECK(s.ours + s.unparsed <= s.lines);
    ZEMRIL_FUZZ_CHECK(s.unparsed_lines.size() <= InputCounts::kMaxListed);
    ZEMRIL_FUZZ_CHECK(s.unparsed_lines.size() == s.unparsed ||
                      s.unparsed_lines.size() == InputCounts::kMaxListed);
    for (size_t i = 0; i < s.unparsed_lines.size(); ++i) {
        ZEMRIL_FUZZ_CHECK(s.unparsed_lines[i] >= 1 && s.unparsed_lines[i] <= s.lines);
        ZEMRIL_FUZZ_CHECK(i == 0 || s.unparsed_lines[i - 1] < s.unparsed_lines[i]);
    }
    size_t library_events = 0;
    for (const TraceEvent& e : whole.events) {
        if (IsLibraryEvent(e) && e.kind != TraceEvent::kUnanswered) ++library_events;
        ZEMRIL_FUZZ_CHECK(e.line <= s.lines);
        ZEMRIL_FUZZ_CHECK(e.line >= 1 || e.kind == TraceEvent::kBoot);
        ZEMRIL_FUZZ_CHECK(!DescribeTraceEvent(e).empty());
        const std::string json = TraceEventJson(e);
        ZEMRIL_FUZZ_CHECK(json.front() == '{' && json.back() == '}');
        ZEMRIL_FUZZ_CHECK(json.find('\n') == std::string::npos);
        // An outcome the log did not decide always says why.
        ZEMRIL_FUZZ_CHECK(e.outcome != TraceEvent::kUndecided || e.reason != TraceEvent::kNoReason);
    }
    ZEMRIL_FUZZ_CHECK(library_events <= s.ours);
    ZEMRIL_FUZZ_CHECK(!TraceSummaryText(whole.summary, s).empty());
    ZEMRIL_FUZZ_CHECK(TraceSummaryJson(whole.summary, s).front() == '{');

    // Split at a point the input chooses, the streams found as a file's are.
    const size_t split = size == 0 ? 0 : static_cast<size_t>(input[0]) * 131 % (size + 1);
    std::vector<std::string> chunked;
    TraceReader reader(
        Timeline::kByFirstLine,
        [&chunked](const TraceEvent& e, bool counts) {
            if (counts) chunked.push_back(TraceEventJson(e));
        },
        HasSeparateStreams(all) ? TraceReader::kMerge : TraceReader::kStream);
    reader.Feed(text, split);
    reader.Feed(text + split, size - split);
    reader.Finish();
    ZEMRIL_FUZZ_CHECK(chunked.size() == whole.events.size());
    ZEMRIL_FUZZ_CHECK(reader.input().lines == s.lines && reader.input().ours == s.ours &&
                      reader.input().unparsed == s.unparsed);
    ZEMRIL_FUZZ_CHECK(reader.held() == 0);
    for (size_t i = 0; i < chunked.size(); ++i) {
        ZEMRIL_FUZZ_CHECK(chunked[i] == TraceEventJson(whole.events[i]));
    }
    return 0;
}
