/*
 * Words the one line that explains an input without any library lines. NothingFoundMessage
 * chooses: nothing if there were such lines, NoLogLinesMessage if no line had a format with
 * fields, NoLibraryLinesMessage otherwise. The counts come from the byte and line censuses, so the
 * text is right only after the whole input has been read.
 */
#include "InputCensus.h"

#include <stdio.h>

namespace zemril_trace {
namespace {

constexpr const char* kTake = "adb logcat -d -b main -b radio -v threadtime";

// Only exactly 1 goes without the "s": "1 line", "0 lines", "1,204 lines".
std::string Lines(unsigned long long n, const char* what) {
    return WithThousands(n) + " " + what + (n == 1 ? "" : "s");
}

// The formats seen, "threadtime" or "threadtime, brief", for the log lines counted.
std::string Formats(const LineCensus& lines) {
    // Names appear in the order of LogFormat's values, not by how often each was seen.
    std::string out;
    for (size_t i = 0; i < kLogFormatCount; ++i) {
        const LogFormat f = static_cast<LogFormat>(i);
        if (lines.formats[i] == 0 || f == LogFormat::kRaw) continue;
        if (!out.empty()) out += ", ";
        out += LogFormatName(f);
    }
    return out;
}

// Log lines in a format with fields: raw lines are text like any other.
unsigned long long LogLines(const LineCensus& lines) {
    return lines.Tagged() + lines.formats[static_cast<size_t>(LogFormat::kThread)];
}

}  // namespace

std::string WithThousands(unsigned long long n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an inserted comma does not move the places still to come: 1234567
    // becomes 1234,567 at i = 7 and 1,234,567 at i = 4, and i = 1 ends the loop. Stopping at 3
    // keeps 123 from becoming ",123".
    for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

std::string NoLogLinesMessage(const ByteCensus& bytes, const LineCensus& lines) {
    const std::string head = "no Android log lines found: ";
    // Comes before the test for an empty input: a zip with no part read has given no bytes either,
    // and would otherwise be called empty.
    if (bytes.kind == InputKind::kZip && bytes.parts == 0) {
        return head + "the zip archive holds " +
               (bytes.members == 0 ? std::string("no file") : "no file to read") +
               " (a bug report's has its bugreport-*.txt)";
    }
    if (bytes.bytes == 0) return head + "the input is empty (take the log with " + kTake + ")";
    std::string hint;
    // UTF-16 is asked first, since text with that many NULs passes LooksBinary too and would get
    // the wrong advice.
    if (bytes.LooksLikeUtf16()) {
        hint =
            "looks like UTF-16 without a byte order mark? run with a UTF-8 copy: iconv -f "
            "UTF-16LE -t UTF-8";
    } else if (bytes.LooksBinary()) {
        hint = "looks like binary data, not text: take the log as text with " + std::string(kTake);
    } else {
        hint = std::string("take the log with ") + kTake;
    }
    return head + Lines(lines.lines, "line") + ", none in a known logcat format (" + hint + ")";
}

std::string NoLibraryLinesMessage(const ByteCensus&, const LineCensus& lines) {
    return "no lines of libzemril-gps found: " + Lines(LogLines(lines), "log line") + " (" +
           Formats(lines) + "), none tagged " + std::string(kGpsTag) + " or " +
           std::string(kClientTag) + "; it logs to the main and radio buffers: " + kTake;
}

std::string NothingFoundMessage(const ByteCensus& bytes, const LineCensus& lines) {
    // Malformed lines count as found, so a damaged log does not get a message that nothing was
    // there.
    if (lines.ours + lines.malformed > 0) return "";
    return LogLines(lines) == 0 ? NoLogLinesMessage(bytes, lines)
                                : NoLibraryLinesMessage(bytes, lines);
}

}  // namespace zemril_trace
