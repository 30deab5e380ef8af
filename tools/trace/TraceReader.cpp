// From log lines to the library's story: each line taken apart (LogLine.h), its message
// recognised as one of the library's texts (LibraryTexts.h), and the records of both
// buffers put in time order for the story (Story.h).

#include "TraceReader.h"

#include <string.h>

#include "Story.h"

namespace zemril_trace {

TraceReader::TraceReader() = default;
TraceReader::~TraceReader() = default;

// Cuts the input into lines whatever the chunk borders: what follows the last newline waits in
// mPartial for the next call. Feeding "ab" and then "c\nd" reads the line "abc" and leaves "d"
// behind. mCut remembers that bytes of the waiting line were dropped, because mPartial alone
// cannot show it.
void TraceReader::Feed(const char* data, size_t size) {
    while (size > 0) {
        const char* newline = static_cast<const char*>(memchr(data, '\n', size));
        const size_t n = newline != nullptr ? static_cast<size_t>(newline - data) : size;
        if (newline != nullptr && mPartial.empty() && !mCut) {
            // A whole line in the chunk is read where it is.
            const bool cut = n > kMaxLineLength;
            Line(std::string_view(data, cut ? kMaxLineLength : n), cut);
        } else {
            // mPartial never grows past kMaxLineLength, so this subtraction cannot wrap. With 4090
            // bytes kept and 10 more coming, room is 6: six are appended, four are dropped and
            // mCut is set.
            const size_t room = kMaxLineLength - mPartial.size();
            mPartial.append(data, n < room ? n : room);
            mCut = mCut || n > room;
            if (newline == nullptr) return;
            Line(mPartial, mCut);
            mPartial.clear();
            mCut = false;
        }
        // A newline was found on both ways here, so n + 1 is at most size and the count ends
        // exactly at 0.
        data += n + 1;
        size -= n + 1;
    }
}

// mLineNumber is left alone, so line numbers run on from one part to the next. With mPartial and
// mCut cleared, a second call in a row reads no line twice.
void TraceReader::EndPart() {
    if (!mPartial.empty() || mCut) Line(mPartial, mCut);
    mPartial.clear();
    mCut = false;
    mLines.Reset();
}

void TraceReader::Line(std::string_view text, bool cut) {
    // Counted before anything is filtered out, so numbers start at 1 and include other programs'
    // lines.
    ++mLineNumber;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    LogLine& line = mLine;
    const LineKind kind = mLines.Read(text, &line);
    if (kind != LineKind::kOurs && kind != LineKind::kMalformed) return;
    Record r;
    // A cut line has lost its end and is not tried against the texts: it is counted as unparsed,
    // like a malformed or unrecognised one.
    if (kind == LineKind::kOurs && !cut && Recognise(line, &r)) {
        // InTimeOrder compares these numbers to find the reading order again across the two
        // vectors; within each of them they rise.
        r.line = static_cast<size_t>(mLineNumber);
        (line.tag == LogTag::kGps ? mMain : mRadio).push_back(r);
        return;
    }
    ++mUnparsed;
    // mUnparsed goes on counting, but only the first kMaxListed numbers are kept, which bounds the
    // list.
    if (mUnparsedLines.size() < TraceSummary::kMaxListed) {
        mUnparsedLines.push_back(static_cast<size_t>(mLineNumber));
    }
}

namespace {

// The records of both buffers in one sequence: in the order read when that is in time
// order (or a line has no time), and otherwise, for buffers written one after the other,
// merged by time, each buffer's own order kept.
std::vector<const Record*> InTimeOrder(const std::vector<Record>& main,
                                       const std::vector<Record>& radio) {
    std::vector<const Record*> out;
    out.reserve(main.size() + radio.size());
    size_t a = 0;
    size_t b = 0;
    while (a < main.size() || b < radio.size()) {
        // The test for the end of radio comes first, so radio[b] is not read past its end; when it
        // holds, the loop's condition guarantees that main has a record left.
        const bool take_main =
            b == radio.size() || (a < main.size() && main[a].line < radio[b].line);
        out.push_back(take_main ? &main[a++] : &radio[b++]);
    }
    // One record without a time is enough to keep the reading order, since the merge below needs
    // to compare times. Equal neighbours count as sorted.
    bool all_timed = true;
    bool sorted = true;
    for (size_t i = 0; i < out.size(); ++i) {
        all_timed = all_timed && out[i]->time.known();
        if (i > 0 && out[i]->time.Before(out[i - 1]->time)) sorted = false;
    }
    if (!all_timed || sorted) return out;

    out.clear();
    a = 0;
    b = 0;
    while (a < main.size() || b < radio.size()) {
        bool take_main = b == radio.size();
        if (a < main.size() && b < radio.size()) {
            const LogTime& ta = main[a].time;
            const LogTime& tb = radio[b].time;
            // When neither time is before the other, the line read first goes first.
            take_main = ta.Before(tb) || (!tb.Before(ta) && main[a].line < radio[b].line);
        }
        out.push_back(take_main ? &main[a++] : &radio[b++]);
    }
    return out;
}

}  // namespace

TraceResult TraceReader::Finish() {
    EndPart();

    Story story;
    // The pointers lead into mMain and mRadio, so neither vector may change before this loop ends.
    for (const Record* r : InTimeOrder(mMain, mRadio)) story.Take(*r);

    TraceResult result;
    result.events = story.Finish();
    TraceSummary& s = result.summary;
    s.lines = mLineNumber;
    s.ours = mMain.size() + mRadio.size();
    s.unparsed = mUnparsed;
    s.unparsed_lines = mUnparsedLines;
    for (const TraceEvent& e : result.events) {
        s.by_order = s.by_order || e.by_order;
        // An event without a known id still counts for by_order above, but has no entry to be
        // counted under.
        if (!e.id_known) continue;
        if (e.kind == TraceEvent::kRequest) {
            IdCounts& c = s.ids[e.id];
            if (e.outcome == TraceEvent::kAccepted) ++c.accepted;
            if (e.outcome == TraceEvent::kRefused || e.outcome == TraceEvent::kInvalidLength) {
                ++c.refused;
            }
            if (e.outcome == TraceEvent::kNoConnection) ++c.not_sent;
        } else if (e.kind == TraceEvent::kIndication) {
            IdCounts& c = s.ids[e.id];
            if (e.outcome == TraceEvent::kForwarded) ++c.forwarded;
            if (e.outcome == TraceEvent::kDecoded) ++c.decoded;
            if (e.outcome == TraceEvent::kNoCallback) ++c.dropped;
            if (e.outcome == TraceEvent::kUnknownId) ++c.unknown;
            if (e.outcome == TraceEvent::kUnfinished) ++c.unfinished;
        } else if (e.kind == TraceEvent::kResponse) {
            ++s.ids[e.id].responses;
        }
    }
    mMain.clear();
    mRadio.clear();
    return result;
}

TraceResult ReadTrace(std::string_view text) {
    TraceReader reader;
    reader.Feed(text.data(), text.size());
    return reader.Finish();
}

}  // namespace zemril_trace
