// The trace reader on any bytes, as `zemril-gps trace` reads a log. The input is the log
// itself, so that seeds are plain log text (or an archive, or a compressed file).
//
// Checked per input:
// - the story: the lines counted are the input's lines; lines understood and lines not
//   understood are within them, the listed ones in order and bounded; every event names
//   a line of the input and can be told in words and in JSON, and one the log does not
//   decide says why; the library's events are no more than its lines; and reading the
//   input in two chunks, split anywhere, tells the same story as reading it whole, with
//   nothing left waiting at the end;
// - the page (HtmlReport.h) of that story, named by the input's first bytes: valid UTF-8,
//   its data within its script element, which nothing in it can end (no '<' in it), and
//   parsing back as JSON with an object per event;
// - the input (LogInput): the same parts, text and failure whether it hands out its text
//   in pieces of 64 KiB or of a few bytes, the text bounded by what the bytes can hold
//   (decompressed text is read up to a bound); the census within the text;
// - the line layer on that text, line by line: each line counted once, in one bucket; a
//   section line's fields inside the line; the message for an input with nothing of the
//   library's one line;
// - and, where libarchive is, the input's bytes as a zip's member and as a gzip file read
//   back as the same text as the bytes themselves;
// - the files trace writes of the story: the trace-event file strict JSON, its events with
//   the fields the format requires, no slice with a negative duration, an instant for every
//   event; the scenario of the story's process (of each of its pids, when it has several)
//   read by the emulator's own parser without fault, every line plain ASCII within the
//   language's bound, or else refused in one line; a comparison of the story with itself
//   finding nothing changed, and its JSON strict.

#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "JsonValue.h"
#include "ScenarioLanguage.h"
#include "ZemuScenario.h"
#include "input/InputCensus.h"
#include "input/LogInput.h"
#include "input/TextDecoder.h"
#include "lines/BugReportSections.h"
#include "lines/LineReader.h"
#include "report/Comparison.h"
#include "report/HtmlReport.h"
#include "report/JsonReport.h"
#include "report/PerfettoReport.h"
#include "report/ScenarioReport.h"
#include "report/TextReport.h"
#include "story/EventText.h"
#include "story/TraceReader.h"
#if defined(ZEMRIL_FUZZ_ARCHIVES)
#include "ArchiveWriter.h"
#endif

using namespace zemril_trace;

namespace {

// Decompressed text is read no further: an archive's few bytes can stand for gigabytes.
constexpr size_t kMaxText = 1 << 22;

struct ReadBack {
    std::vector<std::string> names;
    std::vector<std::string> texts;
    bool opened = false;
    std::string error;
    ByteCensus census;
};

ReadBack ReadInput(std::string_view bytes, size_t piece) {
    ReadBack r;
    std::unique_ptr<LogInput> in = LogInput::FromMemory(bytes, "input", &r.error, piece);
    if (in == nullptr) return r;
    r.opened = true;
    size_t total = 0;
    while (total < kMaxText && in->NextPart()) {
        r.names.push_back(in->part().name);
        r.texts.emplace_back();
        for (std::string_view text; total < kMaxText && in->Read(&text);) {
            // A piece's text, and a byte order mark's few bytes held back before it.
            ZEMRIL_FUZZ_CHECK(!text.empty() && text.size() <= (piece + 3) * 2);
            r.texts.back().append(text);
            total += text.size();
        }
    }
    r.error = in->error();
    r.census = in->census();
    return r;
}

// The text of the bytes taken as a plain file, decoded as LogInput decodes one.
std::string Decoded(std::string_view bytes) {
    TextDecoder decoder;
    std::string text(decoder.Decode(bytes));
    text.append(decoder.Finish());
    return text;
}

bool Inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

// The line layer, line by line, on one text.
void ReadLines(const std::string& text) {
    LineReader reader;
    unsigned long long lines = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string::npos ? text.size() : newline;
        const std::string_view line(text.data() + start, end - start);
        LogLine l;
        const LineKind kind = reader.Read(line, &l);
        ++lines;
        ZEMRIL_FUZZ_CHECK(kind != LineKind::kOurs || l.tag != LogTag::kOther);
        ZEMRIL_FUZZ_CHECK(l.pid >= -1 && l.tid >= -1);
        ZEMRIL_FUZZ_CHECK(l.time.digits == 0 || (l.time.digits >= 3 && l.time.digits <= 9));
        const SectionLine s = ReadSectionLine(line);
        ZEMRIL_FUZZ_CHECK(Inside(s.name, line) && Inside(s.command, line) &&
                          Inside(s.failure, line));
        start = end + 1;
    }
    const LineCensus& c = reader.census();
    ZEMRIL_FUZZ_CHECK(c.lines == lines);
    unsigned long long counted = c.malformed + c.text;
    for (unsigned long long n : c.formats) counted += n;
    ZEMRIL_FUZZ_CHECK(counted == c.lines);
    ZEMRIL_FUZZ_CHECK(c.ours + c.untagged <= c.lines);
}

void CheckTraceFile(const std::vector<TraceEvent>& events) {
    PerfettoTrace trace;
    for (const TraceEvent& e : events) trace.Add(e);
    zemril_test::JsonValue root;
    ZEMRIL_FUZZ_CHECK(zemril_test::ParseJson(trace.Json(), &root));
    const zemril_test::JsonValue* list = root.Find("traceEvents");
    ZEMRIL_FUZZ_CHECK(list != nullptr && list->type == zemril_test::JsonValue::kArray);
    size_t instants = 0;
    for (const zemril_test::JsonValue& e : list->items) {
        for (const char* key : {"name", "ph", "ts", "pid", "tid"}) {
            ZEMRIL_FUZZ_CHECK(e.Find(key) != nullptr);
        }
        const std::string& ph = e.Find("ph")->text;
        instants += ph == "i";
        if (ph == "X") ZEMRIL_FUZZ_CHECK(e.Find("dur") != nullptr && e.Find("dur")->number >= 0);
    }
    ZEMRIL_FUZZ_CHECK(instants == events.size());
}

// The scenario of the events of `pid` (every event's, when negative), read back by the
// emulator's parser; false when the writer refused it.
bool CheckScenario(const std::vector<TraceEvent>& events, long pid, bool payload) {
    ScenarioWriter writer;
    for (const TraceEvent& e : events) writer.Add(e, pid < 0 || e.pid == pid);
    ScenarioOptions options;
    options.log_name = "input\n\xff";
    options.payload_given = payload;
    if (payload) options.payload = {0x01, 0xff};
    std::string text;
    std::string error;
    if (!writer.Text(options, &text, &error)) {
        ZEMRIL_FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return false;
    }
    zemu::Scenario scenario;
    zemu::ParseError parse_error;
    ZEMRIL_FUZZ_CHECK(zemu::ParseScenario(text.data(), text.size(), &scenario, &parse_error));
    ZEMRIL_FUZZ_CHECK(!text.empty() && text.back() == '\n');
    size_t line = 0;
    for (char c : text) {
        ZEMRIL_FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7f));
        line = c == '\n' ? 0 : line + 1;
        ZEMRIL_FUZZ_CHECK(line < zemril_common::kScenarioMaxLineLength);
    }
    return true;
}

void CheckFiles(const TraceResult& whole) {
    CheckTraceFile(whole.events);
    if (!CheckScenario(whole.events, -1, false)) {
        // Refused for holding several processes, or none: each pid's alone is written.
        std::vector<long> pids;
        for (const TraceEvent& e : whole.events) {
            if (!IsLibraryEvent(e) || e.pid < 0) continue;
            if (std::find(pids.begin(), pids.end(), e.pid) == pids.end()) pids.push_back(e.pid);
        }
        for (size_t k = 0; k < pids.size() && k < 4; ++k) {
            ZEMRIL_FUZZ_CHECK(CheckScenario(whole.events, pids[k], k % 2 == 1));
        }
    }
    const ComparedLog log{"input", whole.summary, whole.input};
    ZEMRIL_FUZZ_CHECK(Changes(log, log).empty() && AnomaliesOnlyIn(log, log).empty());
    ZEMRIL_FUZZ_CHECK(!ComparisonText(log, log).empty());
    zemril_test::JsonValue comparison;
    ZEMRIL_FUZZ_CHECK(zemril_test::ParseJson(ComparisonJson(log, log), &comparison));
}

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80                 ? 1
                   : c >= 0xc2 && c <= 0xdf ? 2
                   : c >= 0xe0 && c <= 0xef ? 3
                   : c >= 0xf0 && c <= 0xf4 ? 4
                                            : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        }
        const unsigned char d = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d > 0x9f) || (c == 0xf0 && d < 0x90) ||
            (c == 0xf4 && d > 0x8f)) {
            return false;
        }
        i += n;
    }
    return true;
}

// The page of a story: valid UTF-8, its data inside its script element with nothing that
// could end the element, and JSON with an object per event.
void CheckPage(const TraceResult& story, std::string_view name) {
    HtmlReport report;
    for (const TraceEvent& e : story.events) report.Add(e);
    const std::string page = report.Page(story.summary, story.input, name);
    ZEMRIL_FUZZ_CHECK(ValidUtf8(page));
    static constexpr char kStart[] = "<script type=\"application/json\" id=\"trace-data\">";
    const size_t start = page.find(kStart);
    ZEMRIL_FUZZ_CHECK(start != std::string::npos);
    const size_t data = start + strlen(kStart);
    const size_t end = page.find('<', data);
    ZEMRIL_FUZZ_CHECK(end != std::string::npos && page.compare(end, 10, "</script>\n") == 0);
    const std::string_view json(page.data() + data, end - data);
    ZEMRIL_FUZZ_CHECK(json.find_first_of(">&") == std::string_view::npos);
    ZEMRIL_FUZZ_CHECK(json.find("\xe2\x80\xa8") == std::string_view::npos &&
                      json.find("\xe2\x80\xa9") == std::string_view::npos);
    zemril_test::JsonValue root;
    ZEMRIL_FUZZ_CHECK(zemril_test::ParseJson(std::string(json), &root));
    const zemril_test::JsonValue* events = root.Find("events");
    ZEMRIL_FUZZ_CHECK(events != nullptr && events->type == zemril_test::JsonValue::kArray &&
                      events->items.size() == story.events.size());
    ZEMRIL_FUZZ_CHECK(ScriptSafeJson(json) == json);
}

void CheckStory(const char* text, size_t size, const uint8_t* input) {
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
    CheckPage(whole, std::string_view(text, size < 24 ? size : 24));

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
    CheckFiles(whole);
}

InputKind CheckInput(std::string_view bytes, const uint8_t* input) {
    const ReadBack big = ReadInput(bytes, LogInput::kPiece);
    const size_t piece = bytes.empty() ? 1 : 1 + input[0] % 13;
    const ReadBack small = ReadInput(bytes, piece);
    ZEMRIL_FUZZ_CHECK(big.opened == small.opened);
    ZEMRIL_FUZZ_CHECK(big.names == small.names);
    ZEMRIL_FUZZ_CHECK(big.error == small.error);
    if (big.error.empty()) {
        ZEMRIL_FUZZ_CHECK(big.texts == small.texts);
    } else {
        // libarchive gives up the text it holds with a failure, and how much it holds
        // depends on the pieces asked for: the texts up to the failure agree as far as
        // both go.
        std::string a, b;
        for (const std::string& t : big.texts) a += t;
        for (const std::string& t : small.texts) b += t;
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        ZEMRIL_FUZZ_CHECK(a.compare(0, n, b, 0, n) == 0);
    }
    ZEMRIL_FUZZ_CHECK(big.error.find('\n') == std::string::npos);
    if (!big.opened) return InputKind::kZip;
    ZEMRIL_FUZZ_CHECK(big.census.sampled <= big.census.bytes);
    ZEMRIL_FUZZ_CHECK(big.census.nuls + big.census.control <= big.census.sampled);
    ZEMRIL_FUZZ_CHECK(big.census.nuls_even <= big.census.nuls);
    if (big.census.kind == InputKind::kText) {
        // Two bytes of UTF-16 are at most three of UTF-8, and an odd one is a U+FFFD.
        ZEMRIL_FUZZ_CHECK(big.texts.size() == 1);
        ZEMRIL_FUZZ_CHECK(big.texts[0].size() <= bytes.size() * 3 / 2 + 3);
        ZEMRIL_FUZZ_CHECK(big.texts[0] == Decoded(bytes));
    }

    TraceReader reader(Timeline::kByFirstLine, [](const TraceEvent&, bool) {});
    for (size_t k = 0; k < big.texts.size(); ++k) {
        const std::string& text = big.texts[k];
        ReadLines(text);
        reader.BeginPart(big.names[k]);
        reader.Feed(text.data(), text.size());
    }
    reader.Finish();
    ZEMRIL_FUZZ_CHECK(NothingFoundMessage(big.census, reader.census()).find('\n') ==
                      std::string::npos);
    return big.census.kind;
}

#if defined(ZEMRIL_FUZZ_ARCHIVES)
// The bytes as a bug report's main text, and as a gzip file, read back as themselves. (A
// gzip file of compressed data is read through both: libarchive takes the filters one
// inside the other.)
void CheckArchives(std::string_view bytes, InputKind kind) {
    const std::string data(bytes);
    const std::string text = Decoded(bytes);
    const std::string zip = zemril_test::ZipOf(
        {{"main_entry.txt", "bugreport-a.txt"}, {"version.txt", "2.0"}, {"bugreport-a.txt", data}});
    const ReadBack from_zip = ReadInput(zip, LogInput::kPiece);
    ZEMRIL_FUZZ_CHECK(!zip.empty() && from_zip.opened && from_zip.error.empty());
    ZEMRIL_FUZZ_CHECK(from_zip.names == std::vector<std::string>{"bugreport-a.txt"});
    ZEMRIL_FUZZ_CHECK(from_zip.texts == std::vector<std::string>{text});
    if (kind != InputKind::kText) return;
    const std::string gzip = zemril_test::Compressed(data, "gzip");
    const ReadBack from_gzip = ReadInput(gzip, 1 + bytes.size() % 61);
    ZEMRIL_FUZZ_CHECK(!gzip.empty() && from_gzip.opened && from_gzip.error.empty());
    ZEMRIL_FUZZ_CHECK(from_gzip.texts == std::vector<std::string>{text});
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    const char* text = reinterpret_cast<const char*>(input);
    CheckStory(text, size, input);
    const InputKind kind = CheckInput(std::string_view(text, size), input);
#if defined(ZEMRIL_FUZZ_ARCHIVES)
    CheckArchives(std::string_view(text, size), kind);
#else
    (void)kind;
#endif
    return 0;
}
