// The trace reader on any bytes, as `zemril-gps trace` reads a log. The input is the log
// itself, so that seeds are plain log text.
//
// Checked per input: the lines counted are the input's lines; lines understood and lines
// not understood are within them, the listed ones in order and bounded; every event names
// a line of the input and can be told in words and in JSON; and reading the input in two
// chunks, split anywhere, tells the same story as reading it whole.

#include <string.h>

#include <string>
#include <string_view>

#include "EventText.h"
#include "FuzzSupport.h"
#include "JsonReport.h"
#include "TextReport.h"
#include "TraceReader.h"

using namespace zemril_trace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    const char* text = reinterpret_cast<const char*>(input);
    const TraceResult whole = ReadTrace(std::string_view(text, size));
    const TraceSummary& s = whole.summary;

    unsigned long long lines = 0;
    for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
    if (size > 0 && text[size - 1] != '\n') ++lines;
    ZEMRIL_FUZZ_CHECK(s.lines == lines);
    ZEMRIL_FUZZ_CHECK(s.ours + s.unparsed <= s.lines);
    ZEMRIL_FUZZ_CHECK(s.unparsed_lines.size() <= TraceSummary::kMaxListed);
    ZEMRIL_FUZZ_CHECK(s.unparsed_lines.size() == s.unparsed ||
                      s.unparsed_lines.size() == TraceSummary::kMaxListed);
    for (size_t i = 0; i < s.unparsed_lines.size(); ++i) {
        ZEMRIL_FUZZ_CHECK(s.unparsed_lines[i] >= 1 && s.unparsed_lines[i] <= s.lines);
        ZEMRIL_FUZZ_CHECK(i == 0 || s.unparsed_lines[i - 1] < s.unparsed_lines[i]);
    }
    ZEMRIL_FUZZ_CHECK(whole.events.size() <= s.ours);
    for (const TraceEvent& e : whole.events) {
        ZEMRIL_FUZZ_CHECK(e.line >= 1 && e.line <= s.lines);
        ZEMRIL_FUZZ_CHECK(!DescribeTraceEvent(e).empty());
        const std::string json = TraceEventJson(e);
        ZEMRIL_FUZZ_CHECK(json.front() == '{' && json.back() == '}');
        ZEMRIL_FUZZ_CHECK(json.find('\n') == std::string::npos);
    }
    ZEMRIL_FUZZ_CHECK(!TraceSummaryText(whole).empty());
    ZEMRIL_FUZZ_CHECK(TraceSummaryJson(whole).front() == '{');

    // Split at a point the input chooses.
    const size_t split = size == 0 ? 0 : static_cast<size_t>(input[0]) * 131 % (size + 1);
    TraceReader reader;
    reader.Feed(text, split);
    reader.Feed(text + split, size - split);
    const TraceResult chunked = reader.Finish();
    ZEMRIL_FUZZ_CHECK(chunked.events.size() == whole.events.size());
    ZEMRIL_FUZZ_CHECK(chunked.summary.lines == s.lines && chunked.summary.ours == s.ours &&
                      chunked.summary.unparsed == s.unparsed);
    for (size_t i = 0; i < whole.events.size(); ++i) {
        ZEMRIL_FUZZ_CHECK(TraceEventJson(chunked.events[i]) == TraceEventJson(whole.events[i]));
    }
    return 0;
}
