#include "LogFormats.h"

#include "LineCursor.h"

namespace zemril_trace {
namespace {

// A uid word before the pid ("1000", "radio", "u0_a123"), bounded.
constexpr size_t kMaxUid = 32;
// Whole seconds of -v epoch and -v monotonic: logcat pads epoch to 19 characters.
constexpr size_t kEpochWidth = 19;
constexpr size_t kMaxSecondsDigits = 18;
// Seconds since boot never reach ten digits (317 years); since 1970 they have since 2001.
constexpr size_t kEpochDigits = 10;

bool IsUidChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// .fff: three to nine digits of the second, and no more.
bool ReadFraction(LineCursor& c, LogTime* t) {
    if (!c.Char('.')) return false;
    int digits = 0;
    uint32_t nanos = 0;
    while (IsDigit(c.Peek()) && digits < 9) {
        nanos = nanos * 10 + static_cast<uint32_t>(c.Peek() - '0');
        c.Seek(c.pos() + 1);
        ++digits;
    }
    if (digits < 3 || IsDigit(c.Peek())) return false;
    for (int k = digits; k < 9; ++k) nanos *= 10;
    t->nanos = nanos;
    t->digits = static_cast<unsigned char>(digits);
    return true;
}

// " +hhmm" after the time (-v zone), when it is there.
void ReadZone(LineCursor& c, LogTime* t) {
    const char sign = c.Peek(1);
    if (c.Peek() != ' ' || (sign != '+' && sign != '-')) return;
    const size_t start = c.pos();
    c.Seek(start + 2);
    int hours = 0;
    int minutes = 0;
    if (!c.Digits(2, &hours) || !c.Digits(2, &minutes) || IsDigit(c.Peek()) || hours > 23 ||
        minutes > 59) {
        c.Seek(start);
        return;
    }
    t->zoned = true;
    t->zone_minutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
}

// [YYYY-]MM-DD hh:mm:ss, then .fff and a zone; the fraction is required unless
// `whole_seconds` (the host liblog writes none).
bool ReadCalendar(LineCursor& c, bool whole_seconds, LogTime* t) {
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
    if (c.Peek() == '.') {
        if (!ReadFraction(c, &time)) return false;
        ReadZone(c, &time);
    } else if (!whole_seconds) {
        return false;
    }
    time.kind = LogTime::kCalendar;
    *t = time;
    return true;
}

// Seconds as -v epoch or -v monotonic write them, padded on the left, with their fraction.
bool ReadSeconds(LineCursor& c, LogTime* t) {
    LogTime time;
    const size_t start = c.pos();
    c.Spaces();
    size_t digits = 0;
    if (!c.Number(kMaxSecondsDigits, &time.seconds, &digits)) return false;
    const size_t width = c.pos() - start;
    if (!ReadFraction(c, &time)) return false;
    time.kind =
        digits >= kEpochDigits || width >= kEpochWidth ? LogTime::kEpoch : LogTime::kMonotonic;
    *t = time;
    return true;
}

// The time that leads threadtime, time and long lines.
bool ReadTime(LineCursor& c, LogTime* t) {
    const size_t start = c.pos();
    if (IsDigit(c.Peek()) && ReadCalendar(c, false, t)) return true;
    c.Seek(start);
    return ReadSeconds(c, t);
}

// The pid, and before it the uid when -v uid wrote one: a number or a short name, then a
// blank or a colon. `then` reads what follows the pid; a uid is tried only
// when the line does not read without one.
template <typename Then>
bool ReadPid(LineCursor& c, LogLine* out, Then then) {
    const size_t start = c.pos();
    c.Spaces();
    if (c.Id(&out->pid) && then()) return true;
    c.Seek(start);
    c.Spaces();
    const size_t uid_start = c.pos();
    while (IsUidChar(c.Peek()) && c.pos() - uid_start <= kMaxUid) c.Seek(c.pos() + 1);
    const size_t uid_length = c.pos() - uid_start;
    const bool colon = c.Char(':');
    if (uid_length == 0 || uid_length > kMaxUid || (c.Spaces() == 0 && !colon) ||
        !c.Id(&out->pid) || !then()) {
        c.Seek(start);
        out->pid = -1;
        return false;
    }
    out->uid = c.Text().substr(uid_start, uid_length);
    return true;
}

// "TAG: msg" from the cursor on, the tag padded to eight: threadtime and tag.
bool ReadColonTag(LineCursor& c, LogLine* out) {
    const std::string_view rest = c.Rest();
    for (size_t colon = rest.find(':'); colon != std::string_view::npos;
         colon = rest.find(':', colon + 1)) {
        if (colon + 1 < rest.size() && rest[colon + 1] != ' ') continue;
        out->tag_text = TrimSpaces(rest.substr(0, colon));
        if (out->tag_text.empty()) return false;
        out->message = TrimEnd(rest.substr(colon + 1 < rest.size() ? colon + 2 : colon + 1));
        return true;
    }
    return false;
}

// "TAG( pid): msg" from the cursor on: brief, and time after its time. The tag ends at the
// first parenthesis.
bool ReadParenTag(LineCursor& c, LogLine* out) {
    const size_t start = c.pos();
    const std::string_view rest = c.Rest();
    const size_t open = rest.find('(');
    if (open == std::string_view::npos) return false;
    out->tag_text = TrimSpaces(rest.substr(0, open));
    if (out->tag_text.empty()) return false;
    c.Seek(start + open + 1);
    if (!ReadPid(c, out, [&c] { return c.Char(')') && c.Char(':'); })) return false;
    c.Char(' ');
    out->message = TrimEnd(c.Rest());
    return true;
}

// P/TAG( pid): msg (brief), or P/TAG: msg (tag), from the priority on.
bool ReadSlashed(LineCursor& c, LogLine* out, LogFormat paren_format) {
    if (!c.Priority(&out->priority) || !c.Char('/')) return false;
    const size_t start = c.pos();
    const std::string_view rest = c.Rest();
    const size_t open = rest.find('(');
    const size_t colon = rest.find(':');
    // A parenthesis before the first colon is brief's (or time's) before the pid.
    if (open < colon) {
        out->format = paren_format;
        return ReadParenTag(c, out);
    }
    if (paren_format != LogFormat::kBrief) return false;
    c.Seek(start);
    out->format = LogFormat::kTag;
    out->pid = -1;
    out->uid = {};
    return ReadColonTag(c, out);
}

// threadtime or time, from the time on.
bool ReadTimed(LineCursor& c, LogLine* out) {
    if (!ReadTime(c, &out->time) || c.Spaces() == 0) return false;
    if (IsPriority(c.Peek()) && c.Peek(1) == '/') return ReadSlashed(c, out, LogFormat::kTime);
    out->format = LogFormat::kThreadtime;
    return ReadPid(c, out, [&c, out] {
        return c.Spaces() > 0 && c.Id(&out->tid) && c.Char(' ') && c.Priority(&out->priority) &&
               c.Char(' ') && ReadColonTag(c, out);
    });
}

// P( pid) msg  (TAG) (process), or P( pid: tid) msg (thread).
bool ReadParenthesised(LineCursor& c, LogLine* out) {
    if (!c.Priority(&out->priority) || !c.Char('(')) return false;
    bool thread = false;
    const bool read = ReadPid(c, out, [&c, out, &thread] {
        thread = c.Char(':');
        if (thread) {
            c.Spaces();
            if (!c.Id(&out->tid)) return false;
        }
        return c.Char(')') && (c.AtEnd() || c.Char(' '));
    });
    if (!read) return false;
    const std::string_view rest = c.Rest();
    if (thread) {
        out->format = LogFormat::kThread;
        out->message = TrimEnd(rest);
        return true;
    }
    // The tag follows the message, "  (TAG)".
    const std::string_view trimmed = TrimSpaces(rest.substr(0, rest.find_last_not_of('\r') + 1));
    if (trimmed.empty() || trimmed.back() != ')') return false;
    const size_t open = trimmed.rfind("  (");
    if (open == std::string_view::npos) return false;
    out->format = LogFormat::kProcess;
    out->tag_text = trimmed.substr(open + 3, trimmed.size() - open - 4);
    out->message = TrimEnd(rest.substr(0, open));
    return !out->tag_text.empty();
}

// TAG P MM-DD hh:mm:ss  pid  tid msg, the host liblog's: the tag ends where a priority,
// standing alone, and a date follow it.
bool ReadHost(LineCursor& c, LogLine* out) {
    const std::string_view text = c.Text();
    for (size_t p = text.find(' '); p != std::string_view::npos && p + 3 < text.size();
         p = text.find(' ', p + 1)) {
        if (!IsPriority(text[p + 1]) || text[p + 2] != ' ' || !IsDigit(text[p + 3])) continue;
        if (p == 0) return false;
        c.Seek(p + 3);
        out->format = LogFormat::kHost;
        out->tag_text = text.substr(0, p);
        out->priority = text[p + 1];
        if (!ReadCalendar(c, true, &out->time) || c.Spaces() == 0 || !c.Id(&out->pid) ||
            c.Spaces() == 0 || !c.Id(&out->tid) || (!c.AtEnd() && !c.Char(' '))) {
            return false;
        }
        out->message = TrimEnd(c.Rest());
        return true;
    }
    return false;
}

}  // namespace

std::string_view WithoutLeadingColor(std::string_view line) {
    // ESC [ parameters m
    if (line.size() < 3 || line[0] != '\x1b' || line[1] != '[') return line;
    size_t k = 2;
    while (k < line.size() && (IsDigit(line[k]) || line[k] == ';')) ++k;
    return k < line.size() && line[k] == 'm' ? line.substr(k + 1) : line;
}

std::string_view TrimEnd(std::string_view s) {
    for (;;) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) {
            s.remove_suffix(1);
        }
        // ESC [ parameters m, the color's reset
        if (s.empty() || s.back() != 'm') return s;
        size_t k = s.size() - 1;
        while (k > 0 && (IsDigit(s[k - 1]) || s[k - 1] == ';')) --k;
        if (k < 2 || s[k - 1] != '[' || s[k - 2] != '\x1b') return s;
        s.remove_suffix(s.size() - (k - 2));
    }
}

bool ReadPrefixedLine(std::string_view line, LogLine* out) {
    if (line.empty()) return false;
    LineCursor c(line);
    const char first = line[0];
    bool read = false;
    if (IsDigit(first) || first == ' ') {
        read = ReadTimed(c, out);
    } else if (IsPriority(first) && line.size() > 1 && (line[1] == '/' || line[1] == '(')) {
        read = line[1] == '/' ? ReadSlashed(c, out, LogFormat::kBrief) : ReadParenthesised(c, out);
    }
    if (read) return true;
    if (first == ' ' || first == '[') return false;
    *out = LogLine{};
    c.Seek(0);
    return ReadHost(c, out);
}

bool ReadLongHeader(std::string_view line, LogLine* out) {
    LineCursor c(line);
    if (!c.Literal("[ ") || !ReadTime(c, &out->time) || c.Spaces() == 0) return false;
    out->format = LogFormat::kLong;
    const bool read = ReadPid(c, out, [&c, out] {
        if (!c.Char(':')) return false;
        c.Spaces();
        return c.Id(&out->tid) && c.Char(' ') && c.Priority(&out->priority) && c.Char('/');
    });
    if (!read) return false;
    const std::string_view rest = TrimEnd(c.Rest());
    if (rest.size() < 2 || rest.substr(rest.size() - 2) != " ]") return false;
    out->tag_text = TrimSpaces(rest.substr(0, rest.size() - 2));
    return !out->tag_text.empty();
}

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
        // brief, time, tag and long: P/TAG( or P/TAG: or P/TAG ]
        if (before == '/' && IsPriority(prio) && prio_stands_alone &&
            (next == '(' || next == ' ' || next == ':' || next == '\0')) {
            return true;
        }
        // threadtime: P TAG:
        if (before == ' ' && IsPriority(prio) && prio_stands_alone) {
            size_t k = end;
            while (k < text.size() && text[k] == ' ') ++k;
            if (k == text.size() || text[k] == ':') return true;
        }
        // process: msg  (TAG)
        if (before == '(' && p >= 3 && text.compare(p - 3, 3, "  (") == 0 && next == ')' &&
            TrimEnd(text).size() == end + 1) {
            return true;
        }
    }
    return false;
}

}  // namespace zemril_trace
