/*
 * Recognises crash and dropped-line messages by the line's tag first, then by how the text begins.
 * RecognisePlatform gathers what it finds in a local record and hands backtrace lines to
 * ReadFrame. The strings in a record are views into the line's text, so they last no longer than
 * that text. FrameNamesTheLibrary then judges a frame record by its file and function.
 */
#include "PlatformLines.h"

namespace zemril_trace {
namespace {

constexpr std::string_view kLibrary = "libzemril-gps.so";
constexpr std::string_view kClientLibrary = "libzemril-client.so";

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at s[*i], up to ten digits.
bool Number(std::string_view s, size_t* i, unsigned long long* out) {
    size_t k = *i;
    unsigned long long v = 0;
    size_t digits = 0;
    while (k < s.size() && IsDigit(s[k])) {
        // Nineteen digits always fit in 64 bits and twenty may not, so a longer run fails and
        // leaves *i and *out as they were.
        if (++digits > 19) return false;
        v = v * 10 + static_cast<unsigned long long>(s[k++] - '0');
    }
    if (digits == 0) return false;
    *i = k;
    *out = v;
    return true;
}

// The number after the first `key` in `s`.
bool NumberAfter(std::string_view s, std::string_view key, unsigned long long* out) {
    const size_t at = s.find(key);
    if (at == std::string_view::npos) return false;
    size_t i = at + key.size();
    return Number(s, &i, out);
}

bool IsDumperTag(std::string_view tag) {
    return tag == "DEBUG" || tag == "crash_dump32" || tag == "crash_dump64" || tag == "debuggerd" ||
           tag == "tombstoned";
}

// "#01 pc 00000000000011b4  /vendor/lib64/libzemril-client.so (RILC_Send+40) (BuildId: ..)"
bool ReadFrame(std::string_view m, PlatformRecord* r) {
    size_t i = 0;
    while (i < m.size() && m[i] == ' ') ++i;
    if (i >= m.size() || m[i] != '#') return false;
    ++i;
    unsigned long long n = 0;
    if (!Number(m, &i, &n) || n > 1000) return false;
    if (m.substr(i, 4) != " pc ") return false;
    i += 4;
    while (i < m.size() && m[i] != ' ') ++i;  // the address
    while (i < m.size() && m[i] == ' ') ++i;
    const size_t path_start = i;
    while (i < m.size() && m[i] != ' ') ++i;
    const std::string_view path = m.substr(path_start, i - path_start);
    if (path.empty()) return false;
    const size_t slash = path.rfind('/');
    // The record is touched only from here on, so a line that fails the checks above leaves it for
    // the caller's next test.
    r->kind = PlatformRecord::kFrame;
    r->library = slash == std::string_view::npos ? path : path.substr(slash + 1);
    r->function = {};
    while (i < m.size() && m[i] == ' ') ++i;
    // A frame without a symbol may have its build id next, which must not pass for a function.
    if (i < m.size() && m[i] == '(' && !StartsWith(m.substr(i), "(BuildId")) {
        const size_t close = m.find(')', i);
        if (close != std::string_view::npos) {
            std::string_view f = m.substr(i + 1, close - i - 1);
            // The offset follows the last plus sign: "RILC_Send+40" gives "RILC_Send".
            const size_t plus = f.rfind('+');
            if (plus != std::string_view::npos) f = f.substr(0, plus);
            r->function = f;
        }
    }
    return true;
}

}  // namespace

bool RecognisePlatform(const LogLine& line, PlatformRecord* out) {
    PlatformRecord r;
    r.writer_pid = line.pid;
    r.writer_tid = line.tid;
    const std::string_view m = line.message;
    const std::string_view tag = line.tag_text;
    unsigned long long n = 0;
    if (tag == "libc" && StartsWith(m, "Fatal signal ")) {
        size_t i = sizeof("Fatal signal ") - 1;
        if (!Number(m, &i, &n)) return false;
        r.kind = PlatformRecord::kFatalSignal;
        r.signal = static_cast<int>(n);
        // Where the text names no process or thread, the writer of the line stands in, as a fatal
        // signal is logged by the process it struck.
        r.pid = NumberAfter(m, ", pid ", &n) ? static_cast<long>(n) : line.pid;
        r.tid = NumberAfter(m, " in tid ", &n) ? static_cast<long>(n) : line.tid;
        *out = r;
        return r.pid >= 0;
    }
    // Only the header line gives a pid. Signal, frame and end records keep -1, so the writer's pid
    // and tid are what ties them to their header. ReadFrame fills the record itself, hence its
    // empty branch.
    if (IsDumperTag(tag)) {
        if (StartsWith(m, "pid: ")) {
            size_t i = 5;
            if (!Number(m, &i, &n)) return false;
            r.kind = PlatformRecord::kDumpHeader;
            r.pid = static_cast<long>(n);
            r.tid = NumberAfter(m, ", tid: ", &n) ? static_cast<long>(n) : -1;
        } else if (StartsWith(m, "signal ")) {
            size_t i = 7;
            if (!Number(m, &i, &n)) return false;
            r.kind = PlatformRecord::kDumpSignal;
            r.signal = static_cast<int>(n);
        } else if (ReadFrame(m, &r)) {
        } else if (StartsWith(m, "Tombstone written to") || StartsWith(m, "*** ***")) {
            r.kind = PlatformRecord::kDumpEnd;
        } else {
            return false;
        }
        *out = r;
        return true;
    }
    if (tag == "chatty") {
        for (std::string_view word :
             {std::string_view(" expire "), std::string_view(" identical ")}) {
            const size_t at = m.find(word);
            if (at == std::string_view::npos) continue;
            size_t i = at + word.size();
            // Asking for " line" after the number accepts both "1 line" and "12 lines"; otherwise
            // the other word gets its turn.
            if (!Number(m, &i, &n) || m.substr(i, 5) != " line") continue;
            r.kind = PlatformRecord::kDropped;
            r.pid = line.pid;
            r.tid = line.tid;
            r.dropped = n;
            *out = r;
            return r.pid >= 0;
        }
    }
    return false;
}

bool FrameNamesTheLibrary(const PlatformRecord& f) {
    // An entry point counts whatever file it lies in.
    return StartsWith(f.function, "RILC_") || f.library == kLibrary || f.library == kClientLibrary;
}

}  // namespace zemril_trace
