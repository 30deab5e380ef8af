#include "TraceReader.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "EventText.h"
#include "lines/BugReportSections.h"
#include "lines/LogFormats.h"
#include "lines/LogLine.h"
#include "lines/PlatformLines.h"

namespace zemril_trace {
namespace {

// The section lines that begin a log of this boot or of the last one, to be merged.
bool BeginsALog(SectionLine::Kind kind) {
    return kind == SectionLine::kSystemLog || kind == SectionLine::kEventLog ||
           kind == SectionLine::kRadioLog || kind == SectionLine::kLastLogcat;
}

// A line that may divide the log: a section's, or logcat's between buffers. Every such
// line begins with one of these two; most lines are passed over on their first byte.
bool MayDivide(std::string_view text) {
    return !text.empty() && (text[0] == '-' || text[0] == '*');
}

// A hash of what a line says, as two copies of it say it alike whatever their format's
// other columns (a uid, a color): eight bytes at a time, each word mixed in by a multiply
// and a rotation.
uint64_t Identity(const LogLine& line) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    const auto word = [&h](uint64_t w) {
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h = (h << 31) | (h >> 33);
    };
    const auto text = [&word](std::string_view t) {
        size_t i = 0;
        for (; i + 8 <= t.size(); i += 8) {
            uint64_t w;
            memcpy(&w, t.data() + i, 8);
            word(w);
        }
        uint64_t rest = 0;
        if (i < t.size()) memcpy(&rest, t.data() + i, t.size() - i);
        word(rest ^ (static_cast<uint64_t>(t.size()) << 56));
    };
    word(static_cast<uint64_t>(line.time.WholeSeconds()));
    word(static_cast<uint64_t>(line.time.nanos) | static_cast<uint64_t>(line.time.kind) << 32);
    word(static_cast<uint64_t>(line.pid) ^ static_cast<uint64_t>(line.tid) << 32);
    text(line.tag_text);
    text(line.message);
    return h | 1;
}

// The coarser of two times' steps, in seconds: 1 for whole seconds, 0.001 for
// milliseconds.
double Resolution(const LogTime& a, const LogTime& b) {
    const int digits = a.digits < b.digits ? a.digits : b.digits;
    double step = 1;
    for (int k = 0; k < digits; ++k) step /= 10;
    return step;
}

double Seconds(const LogTime& t) {
    return static_cast<double>(t.WholeSeconds()) + static_cast<double>(t.nanos) / 1e9;
}

}  // namespace

double TraceReader::StepSeconds(const LogTime& later, const LogTime& earlier) {
    return kClockStepSeconds + Resolution(later, earlier);
}

TraceReader::TraceReader(Timeline::Order order, Timeline::Sink sink, Mode mode)
    : mTimeline(order, std::move(sink)), mStory(&mTimeline), mMode(mode) {
    mStreams.emplace_back();
}

TraceReader::~TraceReader() = default;

void TraceReader::EndPart() {
    if (!mPartial.empty()) Line(mPartial, mCut);
    mPartial.clear();
    mCut = false;
    mLines.Reset();
}

void TraceReader::BeginPart(const std::string& name) {
    EndPart();
    if (mLineNumber > 0 || !mInput.parts.empty()) {
        ++mPart;
        NewStream(0);
    }
    // A member's name is the archive's bytes.
    mInput.parts.push_back(Escaped(name));
    mLineNumber = 0;
}

void TraceReader::Feed(const char* data, size_t size) {
    while (size > 0) {
        const char* newline = static_cast<const char*>(memchr(data, '\n', size));
        const size_t n = newline != nullptr ? static_cast<size_t>(newline - data) : size;
        if (newline != nullptr && mPartial.empty()) {
            // A whole line in the chunk is read where it is.
            const bool cut = n > kMaxLineLength;
            Line(std::string_view(data, cut ? kMaxLineLength : n), cut);
        } else {
            const size_t room = kMaxLineLength - mPartial.size();
            mPartial.append(data, n < room ? n : room);
            mCut = mCut || n > room;
            if (newline == nullptr) return;
            Line(mPartial, mCut);
            mPartial.clear();
            mCut = false;
        }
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
    const SectionLine section = ReadSectionLine(text);
    switch (section.kind) {
        case SectionLine::kBufferStart:
            // "switch to": logcat's own merge goes on.
            if (section.begins) mAfterMarker = true;
            return;
        case SectionLine::kNone:
            return;
        case SectionLine::kTimedOut:
        case SectionLine::kFailed: {
            StoryLine l;
            l.kind = StoryLine::kIncomplete;
            l.part = mPart;
            l.line = mLineNumber;
            l.boot = mStreams.back().boot;
            Take(l);
            return;
        }
        case SectionLine::kSystemLog:
        case SectionLine::kEventLog:
        case SectionLine::kRadioLog:
        case SectionLine::kLastLogcat:
            // A bug report, read from its start: its sections are merged.
            if (mMode == kStream && !mTold) mMode = kMerge;
            NewStream(section.kind == SectionLine::kLastLogcat ? -1 : 0);
            return;
        case SectionLine::kOtherSection:
        case SectionLine::kSectionEnd:
            NewStream(mStreams.back().boot);
            mStreams.back().held_back = true;
            return;
    }
}

void TraceReader::Line(std::string_view text, bool cut) {
    ++mLineNumber;
    ++mInput.lines;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (MayDivide(text)) Mark(text);
    if (mStreams.back().held_back) return;
    LogLine& line = mLine;
    const LineKind kind = mLines.Read(text, &line);
    if (kind == LineKind::kPending) return;  // a long entry's message follows
    // Most lines are other tags' lines passed over at a glance, with no tag to look at.
    if (kind == LineKind::kOther && line.tag_text.empty()) return;
    StoryLine l;
    l.part = mPart;
    l.line = mLineNumber;
    l.time = line.time;
    l.boot = mStreams.back().boot;
    l.pid = line.pid;
    l.tid = line.tid;
    const auto library = [&](bool by_text) {
        l.kind = StoryLine::kLibrary;
        l.by_text = by_text;
        ++mInput.ours;
        if (line.tid < 0) mInput.by_order = true;
        if (mMode == kMerge) l.identity = Identity(line);
        Take(l);
    };
    if (kind == LineKind::kUntagged) {
        // No tag to say whose it is: one of the library's texts, read as the tag it is
        // written under, or nobody's.
        if (cut) return;
        for (LogTag tag : {LogTag::kGps, LogTag::kClient}) {
            line.tag = tag;
            if (Recognise(line, &l.record)) return library(true);
        }
        return;
    }
    if (kind == LineKind::kOurs && !cut && Recognise(line, &l.record)) return library(false);
    if (kind == LineKind::kOther) {
        if (!RecognisePlatform(line, &l.platform)) return;
        l.kind = StoryLine::kPlatform;
        if (mMode == kMerge) l.identity = Identity(line);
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
        if (mAfterMarker && l.time.kind == s->last.kind && l.time.Before(s->last)) {
            if (!mTold) mMode = kMerge;
            if (mMode == kMerge) {
                NewStream(s->boot);
                s = &mStreams.back();
            }
        }
        mAfterMarker = false;
        if (l.time.kind == s->last.kind && l.time.Before(s->last)) {
            const double back = s->last.SecondsSince(l.time);
            if (back >= StepSeconds(l.time, s->last)) {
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
        s->last = l.time;
        l.key = Seconds(l.time) + s->offset;
    } else if (s->last.known()) {
        l.key = Seconds(s->last) + s->offset;
    }
    if (mMode == kMerge) {
        // Held past its line: what a frame names is kept with the reader.
        if (l.kind == StoryLine::kPlatform && l.platform.kind == PlatformRecord::kFrame) {
            l.platform.library = Hold(l.platform.library);
            l.platform.function = Hold(l.platform.function);
        }
        s->lines.push_back(std::move(l));
        return;
    }
    mTold = true;
    mStory.Take(l);
}

std::string_view TraceReader::Hold(std::string_view text) {
    mHeld.emplace_back(text);
    return mHeld.back();
}

void TraceReader::Merge() {
    for (int boot : {-1, 0}) {
        std::vector<Stream*> streams;
        for (Stream& s : mStreams) {
            if (s.boot == boot && !s.lines.empty()) streams.push_back(&s);
        }
        if (streams.empty()) continue;
        // The merged order first, each line as (stream, index), and which streams give a
        // line that no other gave before it.
        std::vector<std::pair<size_t, size_t>> order;
        std::vector<bool> gives(streams.size(), false);
        std::vector<size_t> at(streams.size(), 0);
        // The lines taken at the current time, and from which stream.
        double same_key = -1;
        std::vector<std::pair<uint64_t, size_t>> same;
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
            const size_t index = at[best]++;
            const StoryLine& l = streams[best]->lines[index];
            // The same line in two streams (a bug report's persisted log and its own
            // section hold the same lines of this boot) is one line: read once.
            if (l.key != same_key) {
                same_key = l.key;
                same.clear();
            }
            bool twice = false;
            for (const auto& taken : same) {
                twice = twice || (taken.first == l.identity && taken.second != best);
            }
            if (twice && l.identity != 0) {
                ++mInput.duplicates;
                continue;
            }
            same.emplace_back(l.identity, best);
            order.emplace_back(best, index);
            gives[best] = true;
        }
        // Lines of two streams merged: their order at equal times is not known. Lines
        // that all came from one stream, the others' being copies, are in its order.
        size_t giving = 0;
        for (bool g : gives) giving += g ? 1 : 0;
        for (const auto& [k, index] : order) {
            StoryLine& l = streams[k]->lines[index];
            l.apart = giving > 1;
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
    EndPart();
    if (mMode == kMerge) Merge();
    mStory.End();
}

void StreamScan::Feed(const char* data, size_t size) {
    while (size > 0 && !mFound) {
        const char* newline = static_cast<const char*>(memchr(data, '\n', size));
        const size_t n = newline != nullptr ? static_cast<size_t>(newline - data) : size;
        if (newline != nullptr && mPartial.empty()) {
            Line(std::string_view(data, n));
        } else {
            mPartial.append(data, n);
            if (newline == nullptr) break;
            mLine.swap(mPartial);
            mPartial.clear();
            Line(mLine);
        }
        data += n + 1;
        size -= n + 1;
    }
    // The previous line may point into the chunk, which goes: kept as a copy.
    if (mPrevious.data() != mKept.data()) {
        mKept.assign(mPrevious.data(), mPrevious.size());
        mPrevious = mKept;
    }
}

bool StreamScan::Found() {
    if (!mPartial.empty() && !mFound) {
        mLine.swap(mPartial);
        mPartial.clear();
        Line(mLine);
    }
    return mFound;
}

// Most lines are looked at only for their first byte: a line that divides the log begins
// with '-' or '*'. Only the lines around a "beginning of" line are taken apart: the one
// before it, and those after it up to the first with a time.
void StreamScan::Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (MayDivide(line)) {
        const SectionLine section = ReadSectionLine(line);
        if (BeginsALog(section.kind)) {
            mFound = true;
            return;
        }
        if (section.kind == SectionLine::kBufferStart && section.begins) {
            if (!mAfterMarker) mBefore = TimeOf(mPrevious);
            mAfterMarker = true;
            return;
        }
    }
    if (mAfterMarker) {
        const LogTime t = TimeOf(line);
        if (t.known()) {
            if (mBefore.known() && t.kind == mBefore.kind && t.Before(mBefore)) mFound = true;
            mAfterMarker = false;
            mBefore = LogTime{};
        }
    }
    if (mLine.data() == line.data()) {
        // The line is about to be overwritten by the next one put together.
        mKept.assign(line.data(), line.size());
        mPrevious = mKept;
    } else {
        mPrevious = line;
    }
}

// The time a line gives, whatever its tag.
LogTime StreamScan::TimeOf(std::string_view line) {
    LogLine l;
    if (!ReadPrefixedLine(WithoutLeadingColor(line), &l)) return LogTime{};
    return l.time;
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
