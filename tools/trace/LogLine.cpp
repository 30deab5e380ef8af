#include "LogLine.h"

namespace zemril_trace {
namespace {

constexpr std::string_view kPriorities = "VDIWEFSA";
// Longer pids or tids than this are no pid or tid.
constexpr long kMaxId = 2147483647;
// A uid word in a bug report's threadtime lines ("radio", "u0_a123", "1001").
constexpr size_t kMaxUid = 32;

bool IsPriority(char c) { return c != '\0' && kPriorities.find(c) != std::string_view::npos; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
  public:
    explicit Cursor(std::string_view s) : mText(s) {}

    size_t pos() const { return mPos; }
    void Seek(size_t pos) { mPos = pos; }
    bool AtEnd() const { return mPos >= mText.size(); }
    char Peek() const { return AtEnd() ? '\0' : mText[mPos]; }
    std::string_view Rest() const { return mText.substr(mPos); }

    bool Char(char c) {
        if (AtEnd() || mText[mPos] != c) return false;
        ++mPos;
        return true;
    }
    bool Text(std::string_view t) {
        if (mText.size() - mPos < t.size() || mText.compare(mPos, t.size(), t) != 0) return false;
        mPos += t.size();
        return true;
    }
    size_t Spaces() {
        const size_t start = mPos;
        while (!AtEnd() && mText[mPos] == ' ') ++mPos;
        return mPos - start;
    }
    // Exactly `n` digits.
    bool Digits(int n, int* out) {
        int value = 0;
        for (int k = 0; k < n; ++k) {
            if (!IsDigit(Peek())) return false;
            value = value * 10 + (mText[mPos++] - '0');
        }
        *out = value;
        return true;
    }
    // One to ten digits, at most kMaxId.
    bool Id(long* out) {
        long value = 0;
        size_t n = 0;
        while (IsDigit(Peek())) {
            if (++n > 10) return false;
            value = value * 10 + (mText[mPos++] - '0');
        }
        if (n == 0 || value > kMaxId) return false;
        *out = value;
        return true;
    }
    bool Priority(char* out) {
        if (!IsPriority(Peek())) return false;
        *out = mText[mPos++];
        return true;
    }
    // One of the library's tags, whole: what follows it is no part of a longer tag.
    bool OurTag(LogTag* out) {
        const size_t start = mPos;
        if (Text(kGpsTag)) {
            *out = LogTag::kGps;
        } else if (Text(kClientTag)) {
            *out = LogTag::kClient;
        } else {
            return false;
        }
        const char next = Peek();
        if (next == '\0' || next == ' ' || next == ':' || next == '(') return true;
        mPos = start;
        return false;
    }

  private:
    std::string_view mText;
    size_t mPos = 0;
};

// [YYYY-]MM-DD HH:MM:SS, then .fff (three to nine digits) when `fraction` is true, and
// optionally otherwise.
bool ReadTime(Cursor& c, bool fraction, LogTime* t) {
    LogTime time;
    const size_t start = c.pos();
    int year = 0;
    if (c.Digits(4, &year) && c.Char('-')) {
        time.year = year;
    } else {
        c.Seek(start);
    }
    if (!c.Digits(2, &time.month) || !c.Char('-') || !c.Digits(2, &time.day) || !c.Char(' ') ||
        !c.Digits(2, &time.hour) || !c.Char(':') || !c.Digits(2, &time.minute) || !c.Char(':') ||
        !c.Digits(2, &time.second)) {
        return false;
    }
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 ||
        time.minute > 59 || time.second > 60) {
        return false;
    }
    if (c.Char('.')) {
        int digits = 0;
        uint32_t nanos = 0;
        while (IsDigit(c.Peek()) && digits < 9) {
            nanos = nanos * 10 + static_cast<uint32_t>(c.Peek() - '0');
            c.Char(c.Peek());
            ++digits;
        }
        if (digits < 3 || IsDigit(c.Peek())) return false;
        for (int k = digits; k < 9; ++k) nanos *= 10;
        time.nanos = nanos;
        time.digits = static_cast<unsigned char>(digits);
    } else if (fraction) {
        return false;
    }
    time.kind = LogTime::kCalendar;
    *t = time;
    return true;
}

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// After the tag: any padding, the colon, one blank, the message.
bool ReadMessage(Cursor& c, std::string_view* out) {
    c.Spaces();
    if (!c.Char(':')) return false;
    c.Char(' ');
    *out = TrimEnd(c.Rest());
    return true;
}

// PID  TID P TAG: msg, from the cursor on.
LineKind ReadThreadtimeRest(Cursor& c, LogLine* line) {
    if (!c.Id(&line->pid) || c.Spaces() == 0 || !c.Id(&line->tid) || c.Spaces() == 0 ||
        !c.Priority(&line->priority) || !c.Char(' ') || !c.OurTag(&line->tag)) {
        return LineKind::kOther;
    }
    return ReadMessage(c, &line->message) ? LineKind::kOurs : LineKind::kOther;
}

LineKind ReadThreadtime(std::string_view text, LogLine* line) {
    Cursor c(text);
    if (!ReadTime(c, true, &line->time) || c.Spaces() == 0) return LineKind::kOther;
    line->format = LogFormat::kThreadtime;
    const size_t after_time = c.pos();
    if (ReadThreadtimeRest(c, line) == LineKind::kOurs) return LineKind::kOurs;
    // A bug report's lines carry a uid before the pid.
    c.Seek(after_time);
    size_t n = 0;
    while (!c.AtEnd() && c.Peek() != ' ' && n <= kMaxUid) {
        c.Char(c.Peek());
        ++n;
    }
    if (n == 0 || n > kMaxUid || c.Spaces() == 0) return LineKind::kOther;
    return ReadThreadtimeRest(c, line);
}

// P/TAG( PID): msg, from the cursor on: brief, and time after its time.
LineKind ReadBriefRest(Cursor& c, LogLine* line) {
    if (!c.Priority(&line->priority) || !c.Char('/') || !c.OurTag(&line->tag)) {
        return LineKind::kOther;
    }
    c.Spaces();
    if (!c.Char('(')) return LineKind::kOther;
    c.Spaces();
    if (!c.Id(&line->pid) || !c.Char(')') || !c.Char(':')) return LineKind::kOther;
    c.Char(' ');
    line->tid = -1;
    line->message = TrimEnd(c.Rest());
    return LineKind::kOurs;
}

LineKind ReadTimeFormat(std::string_view text, LogLine* line) {
    Cursor c(text);
    if (!ReadTime(c, true, &line->time) || c.Spaces() == 0) return LineKind::kOther;
    line->format = LogFormat::kTime;
    return ReadBriefRest(c, line);
}

LineKind ReadBrief(std::string_view text, LogLine* line) {
    Cursor c(text);
    line->format = LogFormat::kBrief;
    line->time = LogTime{};
    return ReadBriefRest(c, line);
}

// TAG P MM-DD HH:MM:SS  PID  TID msg
LineKind ReadHost(std::string_view text, LogLine* line) {
    Cursor c(text);
    if (!c.OurTag(&line->tag) || !c.Char(' ') || !c.Priority(&line->priority) || !c.Char(' ') ||
        !ReadTime(c, false, &line->time) || c.Spaces() == 0 || !c.Id(&line->pid) ||
        c.Spaces() == 0 || !c.Id(&line->tid)) {
        return LineKind::kOther;
    }
    if (!c.AtEnd() && !c.Char(' ')) return LineKind::kOther;
    line->format = LogFormat::kHost;
    line->message = TrimEnd(c.Rest());
    return LineKind::kOurs;
}

// Whether one of the library's tags stands where one of the formats puts a tag: then the
// line was meant to be one of ours, however damaged.
bool TagInPlace(std::string_view text, std::string_view tag) {
    for (size_t p = text.find(tag); p != std::string_view::npos; p = text.find(tag, p + 1)) {
        const size_t end = p + tag.size();
        const char next = end < text.size() ? text[end] : '\0';
        const char before = p >= 1 ? text[p - 1] : '\0';
        const char prio = p >= 2 ? text[p - 2] : '\0';
        const bool prio_stands_alone = p == 2 || (p > 2 && text[p - 3] == ' ');
        // host: the tag first, then a blank and the priority
        if (p == 0 && next == ' ' && end + 1 < text.size() && IsPriority(text[end + 1]) &&
            (end + 2 == text.size() || text[end + 2] == ' ')) {
            return true;
        }
        // brief and time: P/TAG(
        if (before == '/' && IsPriority(prio) && (p == 2 || prio_stands_alone) &&
            (next == '(' || next == ' ' || next == '\0')) {
            return true;
        }
        // threadtime: P TAG:
        if (before == ' ' && IsPriority(prio) && prio_stands_alone) {
            size_t k = end;
            while (k < text.size() && text[k] == ' ') ++k;
            if (k == text.size() || text[k] == ':') return true;
        }
    }
    return false;
}

}  // namespace

namespace {

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from the start of year 0 to the start of `year`.
int64_t DaysBefore(int64_t year) {
    if (year <= 0) return 0;
    const int64_t y = year - 1;
    return year * 365 + y / 4 - y / 100 + y / 400 + 1;
}

}  // namespace

int64_t LogTime::WholeSeconds() const {
    if (kind != kCalendar) return seconds;
    static constexpr int kDaysBeforeMonth[] = {0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};
    int64_t days = DaysBefore(year);
    if (month >= 1 && month <= 12) days += kDaysBeforeMonth[month - 1];
    if (month > 2 && IsLeap(year)) ++days;
    days += day > 0 ? day - 1 : 0;
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

bool LogTime::Before(const LogTime& o) const {
    const int64_t a = WholeSeconds();
    const int64_t b = o.WholeSeconds();
    return a < b || (a == b && nanos < o.nanos);
}

double LogTime::SecondsSince(const LogTime& earlier) const {
    return static_cast<double>(WholeSeconds() - earlier.WholeSeconds()) +
           (static_cast<double>(nanos) - static_cast<double>(earlier.nanos)) / 1e9;
}

// Another tag's threadtime line, taken apart: TIME PID TID P TAG: msg.
void ReadOtherThreadtime(std::string_view text, LogLine* out) {
    Cursor c(text);
    LogLine line;
    if (!ReadTime(c, true, &line.time) || c.Spaces() == 0 || !c.Id(&line.pid) || c.Spaces() == 0 ||
        !c.Id(&line.tid) || c.Spaces() == 0 || !c.Priority(&line.priority) || !c.Char(' ')) {
        return;
    }
    const std::string_view rest = c.Rest();
    const size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) return;
    std::string_view tag = rest.substr(0, colon);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    line.format = LogFormat::kThreadtime;
    line.tag = LogTag::kOther;
    line.tag_text = tag;
    line.message = TrimEnd(rest.substr(colon + 2));
    *out = line;
}

LineKind ReadLogLine(std::string_view text, LogLine* out) {
    if (text.find(kGpsTag) == std::string_view::npos &&
        text.find(kClientTag) == std::string_view::npos) {
        ReadOtherThreadtime(text, out);
        return LineKind::kOther;
    }
    LogLine line;
    using Reader = LineKind (*)(std::string_view, LogLine*);
    for (Reader read : {ReadThreadtime, ReadTimeFormat, ReadHost, ReadBrief}) {
        line = LogLine{};
        if (read(text, &line) == LineKind::kOurs) {
            *out = line;
            return LineKind::kOurs;
        }
    }
    if (TagInPlace(text, kGpsTag) || TagInPlace(text, kClientTag)) return LineKind::kMalformed;
    // Another tag's line that names one of ours, as a crash's backtrace does.
    ReadOtherThreadtime(text, out);
    return LineKind::kOther;
}

}  // namespace zemril_trace
