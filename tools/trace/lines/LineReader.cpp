// Whose line it is: a glance (LineGlance.h) passes over most other tags' lines, the
// format's readers (LogFormats.h) take the rest apart, and the tag in its place says
// whether a line is the library's. Only a line that reads in no format is searched for the
// library's tags, to tell a damaged line of the library's from text that quotes them.

#include "LineReader.h"

#include "LineGlance.h"
#include "LogFormats.h"

namespace zemril_trace {
namespace {

// Every field back to "not given", field by field: a line's reset is on every line's path,
// and a copy of a whole default line costs more than these few stores.
void Clear(LogLine* l) {
    l->format = LogFormat::kRaw;
    l->tag = LogTag::kOther;
    l->tag_text = {};
    l->priority = 0;
    l->time.kind = LogTime::kNone;
    l->time.year = l->time.month = l->time.day = 0;
    l->time.hour = l->time.minute = l->time.second = 0;
    l->time.seconds = 0;
    l->time.nanos = 0;
    l->time.digits = 0;
    l->time.zoned = false;
    l->time.zone_minutes = 0;
    l->pid = -1;
    l->tid = -1;
    l->uid = {};
    l->message = {};
}

LogTag TagOf(std::string_view tag) {
    if (tag == kGpsTag) return LogTag::kGps;
    if (tag == kClientTag) return LogTag::kClient;
    return LogTag::kOther;
}

// logcat's own lines between buffers: "--------- beginning of main", "--------- switch to
// radio".
constexpr std::string_view kLogcatMarker = "--------- ";

enum class Raw : unsigned char { kLogLine, kText };

// A line whose format reads with the fields it has: the library's, another tag's, or one
// of a format without tags.
LineKind KindOf(LogLine* out) {
    if (out->format == LogFormat::kThread) return LineKind::kUntagged;
    out->tag = TagOf(out->tag_text);
    return out->tag != LogTag::kOther ? LineKind::kOurs : LineKind::kOther;
}

// A line that reads in no format with fields: a damaged line of the library's, a raw log
// line, or text.
LineKind Unformatted(std::string_view line, Raw raw, LogLine* out) {
    Clear(out);
    if (TagInPlace(line, kGpsTag) || TagInPlace(line, kClientTag)) {
        return LineKind::kMalformed;
    }
    if (raw == Raw::kText || line.substr(0, kLogcatMarker.size()) == kLogcatMarker) {
        return LineKind::kOther;
    }
    out->message = TrimEnd(line);
    return LineKind::kUntagged;
}

// A line in a format with fields: another tag's at a glance, or read in full.
bool ReadFormatted(std::string_view line, LogLine* out) {
    Clear(out);
    LogFormat format;
    if (GlanceAt(line, &format) == Glance::kOther) {
        out->format = format;
        return true;
    }
    return ReadPrefixedLine(line, out);
}

}  // namespace

LineKind ReadLogLine(std::string_view text, LogLine* out) {
    // A reader that has read nothing yet: no entry under way, no tagged line seen. A long
    // entry's header leaves its views in `text`.
    LineReader reader;
    return reader.Read(text, out);
}

LineKind LineReader::Read(std::string_view text, LogLine* out) {
    ++mCensus.lines;
    const std::string_view line = WithoutLeadingColor(text);
    LineKind kind;
    if (mLong != kNoEntry && ReadEntryLine(line, out, &kind)) return Count(kind, *out, true);
    if (!line.empty() && line[0] == '[' && (Clear(out), ReadLongHeader(line, out))) {
        mHeaderTag.assign(out->tag_text);
        mHeaderUid.assign(out->uid);
        mHeader = *out;
        mHeader.tag_text = mHeaderTag;
        mHeader.uid = mHeaderUid;
        mHeader.tag = TagOf(mHeader.tag_text);
        out->tag = mHeader.tag;
        mLong = kMessageNext;
        mTaggedSeen = true;
        return Count(LineKind::kPending, *out, true);
    }
    if (ReadFormatted(line, out)) {
        kind = KindOf(out);
        mTaggedSeen = mTaggedSeen || kind != LineKind::kUntagged;
        return Count(kind, *out, true);
    }
    kind = Unformatted(line, mTaggedSeen ? Raw::kText : Raw::kLogLine, out);
    return Count(kind, *out, kind == LineKind::kUntagged);
}

// A line after a long entry's header: its message's first line, whatever it holds; then
// more of the message, or the blank line that ends the entry. A new header ends it too,
// for a log whose blank line was lost: then the line is no part of the entry (false).
bool LineReader::ReadEntryLine(std::string_view line, LogLine* out, LineKind* kind) {
    const std::string_view message = TrimEnd(line);
    if (mLong == kInMessage) {
        mLong = kNoEntry;
        if (message.empty()) {
            Clear(out);
            out->format = LogFormat::kLong;
            *kind = LineKind::kOther;
            return true;
        }
        LogLine header;
        if (line[0] == '[' && ReadLongHeader(line, &header)) return false;
    }
    mLong = kInMessage;
    *out = mHeader;
    out->message = message;
    *kind = out->tag != LogTag::kOther ? LineKind::kOurs : LineKind::kOther;
    return true;
}

LineKind LineReader::Count(LineKind kind, const LogLine& line, bool in_format) {
    if (kind == LineKind::kMalformed) {
        ++mCensus.malformed;
    } else if (!in_format) {
        ++mCensus.text;
    } else {
        ++mCensus.formats[static_cast<size_t>(line.format)];
    }
    if (kind == LineKind::kOurs) ++mCensus.ours;
    if (kind == LineKind::kUntagged) ++mCensus.untagged;
    return kind;
}

void LineReader::Reset() {
    mLong = kNoEntry;
    mTaggedSeen = false;
}

}  // namespace zemril_trace
