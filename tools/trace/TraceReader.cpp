#include "TraceReader.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "LogLine.h"
#include "PlatformLines.h"

namespace zemril_trace {
namespace {

constexpr std::string_view kBeginningOf = "--------- beginning of ";
constexpr std::string_view kSectionStart = "------ ";
constexpr std::string_view kSectionEnd = " ------";
constexpr std::string_view kTimedOut = "*** command '";

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// A bug report's section line: what it begins.
enum class Section { kNone, kThisBoot, kLastBoot, kOther, kEnd, kTimedOut };

Section SectionOf(std::string_view text) {
    if (StartsWith(text, kTimedOut) && text.find("timed out") != std::string_view::npos) {
        return Section::kTimedOut;
    }
    if (!StartsWith(text, kSectionStart) || !EndsWith(text, kSectionEnd)) return Section::kNone;
    const std::string_view name = text.substr(kSectionStart.size());
    if (name.find(" was the duration of ") != std::string_view::npos) return Section::kEnd;
    if (StartsWith(name, "SYSTEM LOG") || StartsWith(name, "RADIO LOG") ||
        StartsWith(name, "EVENT LOG")) {
        return Section::kThisBoot;
    }
    if (StartsWith(name, "LAST LOGCAT")) return Section::kLastBoot;
    return Section::kOther;
}

double Seconds(const LogTime& t) {
    return static_cast<double>(t.WholeSeconds()) + static_cast<double>(t.nanos) / 1e9;
}

}  // namespace

TraceReader::TraceReader(Timeline::Order order, Timeline::Sink sink, Mode mode)
    : mTimeline(order, std::move(sink)), mStory(&mTimeline), mMode(mode) {
    mStreams.emplace_back();
}

TraceReader::~TraceReader() = default;

void TraceReader::BeginPart(const std::string& name) {
    if (!mPartial.empty() || mCut) Line(mPartial, mCut);
    mPartial.clear();
    mCut = false;
    if (mLineNumber > 0 || !mInput.parts.empty()) {
        ++mPart;
        NewStream(0);
    }
    mInput.parts.push_back(name);
    mLineNumber = 0;
}

void TraceReader::Feed(const char* data, size_t size) {
    while (size > 0) {
        const char* newline = static_cast<const char*>(memchr(data, '\n', size));
        const size_t n = newline != nullptr ? static_cast<size_t>(newline - data) : size;
        const size_t room = kMaxLineLength - mPartial.size();
        mPartial.append(data, n < room ? n : room);
        mCut = mCut || n > room;
        if (newline == nullptr) return;
        Line(mPartial, mCut);
        mPartial.clear();
        mCut = false;
        data += n + 1;
        size -= n + 1;
    }
}

void TraceReader::NewStream(int boot) {
    Stream s;
    s.boot = boot;
    mStreams.push_back(std::move(s));
}

// The lines that structure a log rather than tell of it: a bug report's sections, logcat's
// "beginning of" its buffers.
void TraceReader::Mark(std::string_view text) {
    if (StartsWith(text, kBeginningOf)) {
        mAfterMarker = true;
        return;
    }
    switch (SectionOf(text)) {
        case Section::kNone:
            return;
        case Section::kTimedOut: {
            StoryLine l;
            l.kind = StoryLine::kIncomplete;
            l.part = mPart;
            l.line = mLineNumber;
            l.boot = mStreams.back().boot;
            Take(l);
            return;
        }
        case Section::kThisBoot:
        case Section::kLastBoot:
            // A bug report, read from its start: its sections are merged.
            if (mMode == kStream && !mTold) mMode = kMerge;
            NewStream(SectionOf(text) == Section::kLastBoot ? -1 : 0);
            return;
        case Section::kOther:
        case Section::kEnd:
            NewStream(mStreams.back().boot);
            mStreams.back().held_back = true;
            return;
    }
}

void TraceReader::Line(std::string_view text, bool cut) {
    ++mLineNumber;
    ++mInput.lines;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!text.empty() && (text[0] == '-' || text[0] == '*')) Mark(text);
    if (mStreams.back().held_back) return;
    LogLine line;
    const LineKind kind = ReadLogLine(text, &line);
    StoryLine l;
    l.part = mPart;
    l.line = mLineNumber;
    l.time = line.time;
    l.boot = mStreams.back().boot;
    l.pid = line.pid;
    l.tid = line.tid;
    if (kind == LineKind::kOurs && !cut && Recognise(line, &l.record)) {
        l.kind = StoryLine::kLibrary;
        l.record.line = mLineNumber;
        ++mInput.ours;
        if (line.tid < 0) mInput.by_order = true;
        Take(l);
        return;
    }
    if (kind == LineKind::kOther) {
        if (!RecognisePlatform(line, &l.platform)) return;
        l.kind = StoryLine::kPlatform;
        Take(l);
        return;
    }
    ++mInput.unparsed;
    if (mInput.unparsed_lines.size() < InputCounts::kMaxListed) {
        mInput.unparsed_lines.push_back(mLineNumber);
    }
    l.kind = StoryLine::kDamaged;
    Take(l);
}

void TraceReader::Take(StoryLine l) {
    Stream* s = &mStreams.back();
    if (l.time.known()) {
        // logcat's "beginning of" a buffer, followed by a line older than the last: a
        // dump of that buffer after the dump of another, in the same file.
        if (mAfterMarker && s->timed && l.time.kind == s->last.kind && l.time.Before(s->last)) {
            if (!mTold) mMode = kMerge;
            if (mMode == kMerge) {
                NewStream(s->boot);
                s = &mStreams.back();
            }
        }
        mAfterMarker = false;
        if (s->timed && l.time.kind == s->last.kind && l.time.Before(s->last)) {
            const double back = s->last.SecondsSince(l.time);
            if (back >= kClockStepSeconds) {
                StoryLine step;
                step.kind = StoryLine::kClockStep;
                step.part = l.part;
                step.line = l.line;
                step.time = l.time;
                step.boot = l.boot;
                step.seconds_back = back;
                s->offset += back;
                step.key = Seconds(l.time) + s->offset;
                if (mMode == kMerge) {
                    s->lines.push_back(step);
                } else {
                    mStory.Take(step);
                }
            }
        }
        s->timed = true;
        s->last = l.time;
        l.key = Seconds(l.time) + s->offset;
    } else if (!s->lines.empty()) {
        l.key = s->lines.back().key;
    }
    if (mMode == kMerge) {
        s->lines.push_back(std::move(l));
        return;
    }
    mTold = true;
    mStory.Take(l);
}

void TraceReader::Merge() {
    for (int boot : {-1, 0}) {
        std::vector<Stream*> streams;
        for (Stream& s : mStreams) {
            if (s.boot == boot && !s.lines.empty()) streams.push_back(&s);
        }
        if (streams.empty()) continue;
        std::vector<size_t> at(streams.size(), 0);
        for (;;) {
            // The stream whose next line comes first; equal times in the streams' order.
            size_t best = streams.size();
            for (size_t k = 0; k < streams.size(); ++k) {
                if (at[k] == streams[k]->lines.size()) continue;
                if (best == streams.size() ||
                    streams[k]->lines[at[k]].key < streams[best]->lines[at[best]].key) {
                    best = k;
                }
            }
            if (best == streams.size()) break;
            StoryLine& l = streams[best]->lines[at[best]++];
            l.apart = streams.size() > 1;
            mStory.Take(l);
        }
        for (Stream* s : streams) {
            s->lines.clear();
            s->lines.shrink_to_fit();
        }
        if (boot == -1) {
            StoryLine end;
            end.kind = StoryLine::kBootEnds;
            end.boot = -1;
            mStory.Take(end);
            ++mInput.boots;
        }
    }
}

void TraceReader::Finish() {
    if (!mPartial.empty() || mCut) Line(mPartial, mCut);
    mPartial.clear();
    mCut = false;
    if (mMode == kMerge) Merge();
    mStory.End();
}

void StreamScan::Feed(const char* data, size_t size) {
    while (size > 0 && !mFound) {
        const char* newline = static_cast<const char*>(memchr(data, '\n', size));
        const size_t n = newline != nullptr ? static_cast<size_t>(newline - data) : size;
        mPartial.append(data, n);
        if (newline == nullptr) return;
        Line(mPartial);
        mPartial.clear();
        data += n + 1;
        size -= n + 1;
    }
}

bool StreamScan::Found() {
    if (!mPartial.empty()) Line(mPartial);
    mPartial.clear();
    return mFound;
}

// Only the lines around a "beginning of" line are taken apart: the one before it, and
// those after it up to the first with a time.
void StreamScan::Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const Section section = SectionOf(line);
    if (section == Section::kThisBoot || section == Section::kLastBoot) {
        mFound = true;
        return;
    }
    if (StartsWith(line, kBeginningOf)) {
        if (!mAfterMarker && !mPrevious.empty()) {
            LogLine l;
            ReadLogLine(mPrevious, &l);
            mBefore = l.time;
        }
        mAfterMarker = true;
        return;
    }
    if (mAfterMarker) {
        LogLine l;
        ReadLogLine(line, &l);
        if (l.time.known()) {
            if (mBefore.known() && l.time.kind == mBefore.kind && l.time.Before(mBefore)) {
                mFound = true;
            }
            mAfterMarker = false;
            mBefore = LogTime{};
        }
    }
    if (line.find(kGpsTag) != std::string_view::npos ||
        line.find(kClientTag) != std::string_view::npos) {
        mPrevious.assign(line.data(), line.size());
    }
}

bool HasSeparateStreams(std::string_view text) {
    StreamScan scan;
    scan.Feed(text.data(), text.size());
    return scan.Found();
}

TraceResult ReadTrace(std::string_view text) {
    TraceResult result;
    TraceReader reader(
        Timeline::kByFirstLine,
        [&result](const TraceEvent& e, bool counts) {
            if (!counts) return;
            result.summary.Add(e);
            result.events.push_back(e);
        },
        HasSeparateStreams(text) ? TraceReader::kMerge : TraceReader::kStream);
    reader.Feed(text.data(), text.size());
    reader.Finish();
    result.input = reader.input();
    // An event told early and decided later comes last: back to its place.
    std::stable_sort(
        result.events.begin(), result.events.end(),
        [](const TraceEvent& a, const TraceEvent& b) { return a.sequence < b.sequence; });
    for (const TraceEvent& e : result.events) {
        result.input.by_order = result.input.by_order || e.by_order;
        result.input.by_text = result.input.by_text || e.by_text;
    }
    return result;
}

}  // namespace zemril_trace
