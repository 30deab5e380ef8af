/*
 * Tells what one line of a bug report is by its fixed opening and closing words. ReadSectionLine
 * trims the line, then tries logcat's buffer markers, the dashed section lines, which go to
 * Section, and the command lines, which go to Command; whatever fits none comes back as kNone. The
 * name, command and failure in the result are views into the caller's text, so that text must
 * outlive them.
 */
#include "BugReportSections.h"

#include "LineCursor.h"

namespace zemril_trace {
namespace {

constexpr std::string_view kSectionOpen = "------ ";
constexpr std::string_view kSectionClose = " ------";
constexpr std::string_view kDuration = "s was the duration of '";
constexpr std::string_view kCommand = "*** command '";
constexpr std::string_view kTimedOutAfter = "' timed out after ";
constexpr std::string_view kKilling = "s (killing pid ";
constexpr std::string_view kFailedWith = "' failed: ";
constexpr std::string_view kBufferMarkers[] = {"--------- beginning of ", "--------- switch to "};

// The sections that hold a log, by the name dumpstate gives them.
struct NamedSection {
    std::string_view name;
    SectionLine::Kind kind;
};
constexpr NamedSection kLogSections[] = {
    {"SYSTEM LOG", SectionLine::kSystemLog},
    {"EVENT LOG", SectionLine::kEventLog},
    {"RADIO LOG", SectionLine::kRadioLog},
    {"LAST LOGCAT", SectionLine::kLastLogcat},
};

// Indexed by SectionLine::Kind, so the order here must follow the enum's.
constexpr const char* kKindNames[] = {
    "none",          "system log", "event log", "radio log", "last logcat",
    "other section", "end",        "timed out", "failed",    "buffer start",
};

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Spaces go as well as carriage returns, since the closing dashes, quotes and brackets are
// compared at the very end of the line.
std::string_view WithoutCarriageReturn(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    return s;
}

// "12.345", as dumpstate prints a duration; -1 when it is no such number.
double Seconds(std::string_view s) {
    LineCursor c(s);
    int64_t whole = 0;
    if (!c.Number(12, &whole)) return -1;
    double value = static_cast<double>(whole);
    if (c.Char('.')) {
        double scale = 0.1;
        while (IsDigit(c.Peek())) {
            value += (c.Peek() - '0') * scale;
            scale /= 10;
            c.Seek(c.pos() + 1);
        }
    }
    // A leftover character makes the whole text no number: "0.512" gives 0 + 0.5 + 0.01 + 0.002,
    // "0.512s" gives -1.
    return c.AtEnd() ? value : -1;
}

// "------ 0.512s was the duration of 'SYSTEM LOG' ------", or a section's header.
SectionLine Section(std::string_view inner) {
    SectionLine out;
    const size_t duration = inner.find(kDuration);
    // A duration line also has the shape of a header, so it is tested first; otherwise its whole
    // text would become a section's name.
    if (duration != std::string_view::npos && EndsWith(inner, "'")) {
        out.kind = SectionLine::kSectionEnd;
        out.seconds = Seconds(inner.substr(0, duration));
        const size_t name = duration + kDuration.size();
        out.name = inner.substr(name, inner.size() - 1 - name);
        return out;
    }
    // NAME (COMMAND), or NAME alone.
    const size_t open = inner.find(" (");
    // The first " (" splits name from command, so the command may hold brackets of its own. The 3
    // takes off " (" and the last ")".
    if (open != std::string_view::npos && EndsWith(inner, ")")) {
        out.name = inner.substr(0, open);
        out.command = inner.substr(open + 2, inner.size() - open - 3);
    } else {
        out.name = inner;
    }
    if (out.name.empty()) return SectionLine{};
    out.kind = SectionLine::kOtherSection;
    for (const NamedSection& s : kLogSections) {
        if (out.name == s.name) out.kind = s.kind;
    }
    return out;
}

// "*** command 'CMD' timed out after 10.000s (killing pid 1234)", "*** command 'CMD'
// failed: exit code 1".
SectionLine Command(std::string_view rest) {
    SectionLine out;
    // Searched from the end, because the command's own text may hold the same words; the last ones
    // are dumpstate's.
    const size_t timed_out = rest.rfind(kTimedOutAfter);
    if (timed_out != std::string_view::npos) {
        out.kind = SectionLine::kTimedOut;
        out.command = rest.substr(0, timed_out);
        std::string_view after = rest.substr(timed_out + kTimedOutAfter.size());
        const size_t killing = after.find(kKilling);
        // Without the pid note, the number runs up to the first 's'; "10.000s" still gives 10.
        out.seconds = Seconds(killing != std::string_view::npos ? after.substr(0, killing)
                                                                : after.substr(0, after.find('s')));
        if (killing != std::string_view::npos && EndsWith(after, ")")) {
            LineCursor c(after.substr(killing + kKilling.size()));
            long pid = -1;
            if (c.Id(&pid) && c.Char(')') && c.AtEnd()) out.pid = pid;
        }
        return out;
    }
    // When neither ending is found, the kind is still kNone.
    const size_t failed = rest.rfind(kFailedWith);
    if (failed != std::string_view::npos) {
        out.kind = SectionLine::kFailed;
        out.command = rest.substr(0, failed);
        out.failure = rest.substr(failed + kFailedWith.size());
    }
    return out;
}

}  // namespace

SectionLine ReadSectionLine(std::string_view text) {
    if (text.empty() || (text[0] != '-' && text[0] != '*')) return SectionLine{};
    const std::string_view line = WithoutCarriageReturn(text);
    for (std::string_view marker : kBufferMarkers) {
        if (StartsWith(line, marker) && line.size() > marker.size()) {
            SectionLine out;
            out.kind = SectionLine::kBufferStart;
            out.name = line.substr(marker.size());
            out.begins = marker == kBufferMarkers[0];
            return out;
        }
    }
    // The length test keeps the two ends from sharing their space: "------ ------" has 13
    // characters, passes both comparisons, and would make the length below 13 - 14, which wraps
    // round.
    if (StartsWith(line, kSectionOpen) &&
        line.size() >= kSectionOpen.size() + kSectionClose.size() &&
        EndsWith(line, kSectionClose)) {
        return Section(line.substr(kSectionOpen.size(),
                                   line.size() - kSectionOpen.size() - kSectionClose.size()));
    }
    if (StartsWith(line, kCommand)) return Command(line.substr(kCommand.size()));
    return SectionLine{};
}

const char* SectionKindName(SectionLine::Kind kind) {
    const size_t i = static_cast<size_t>(kind);
    // A value beyond the table gives "unknown" instead of a read past its end.
    return i < sizeof(kKindNames) / sizeof(kKindNames[0]) ? kKindNames[i] : "unknown";
}

}  // namespace zemril_trace
