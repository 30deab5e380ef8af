/*
 * Turns each intercepted log call into a LogLine, passes it to the real liblog and appends it to
 * one process-wide list. The macro at the end routes both liblog writers to Capture. A mutex
 * guards the list and readers get copies, so other threads may go on logging while a test looks at
 * its lines.
 */
#include "LogCapture.h"

#include <stdarg.h>
#include <stdio.h>

#include <mutex>
#include <utility>

#include "LogInterposition.h"
#include "Recorders.h"

namespace zemril_test {
namespace {

// Never deleted, like the list below, so a thread that logs during process exit still finds both.
std::mutex& Lock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<LogLine>& Store() {
    static std::vector<LogLine>* lines = new std::vector<LogLine>;
    return *lines;
}

std::string VFormat(const char* fmt, va_list args) {
    char small[1024];
    va_list copy;
    // vsnprintf uses up the va_list it is given, and a long text needs a second pass over the
    // arguments.
    va_copy(copy, args);
    const int n = vsnprintf(small, sizeof(small), fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the terminator: 1023 characters fit in `small`, 1024 take the second pass.
    if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, n);
    std::string big(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&big[0], big.size(), fmt, args);
    big.resize(static_cast<size_t>(n));
    return big;
}

thread_local void (*tNextLineHook)() = nullptr;

// Each captured line is also written through the real liblog, which on a host prints it
// on standard error, so a failing test's output shows what the library logged.
void Capture(int buffer, int priority, const char* tag, const char* fmt, va_list args) {
    // The hook is cleared before it runs, so a line it logs itself does not run it again.
    if (void (*hook)() = std::exchange(tNextLineHook, nullptr)) hook();
    LogLine line{buffer, priority, tag ? tag : "(null)", VFormat(fmt, args)};
    // Done before locking, so the mutex is not held during liblog's work.
    if (LogBufWrite real = RealLogBufWrite()) real(buffer, priority, tag, line.text.c_str());
    std::lock_guard<std::mutex> guard(Lock());
    Store().push_back(std::move(line));
}

}  // namespace

// GoogleTest finds PrintTo by its argument's type and uses it in failure messages.
void PrintTo(const LogLine& line, std::ostream* os) {
    *os << "{"
        << (line.buffer == kRadio  ? "radio"
            : line.buffer == kMain ? "main"
                                   : "buf?")
        << "/" << line.buffer << ", prio " << line.priority << ", \"" << line.tag << "\", \""
        << line.text << "\"}";
}

void PrintTo(const IndicationCall& c, std::ostream* os) {
    *os << "{msgId " << c.msg_id << ", data " << c.data << ", length " << c.length << ", channel "
        << c.channel << "}";
}

std::vector<LogLine> Lines() {
    std::lock_guard<std::mutex> guard(Lock());
    return Store();
}

std::vector<LogLine> Lines(int buffer) {
    std::vector<LogLine> out;
    // Filters a copy, with the lock already released.
    for (const LogLine& l : Lines()) {
        if (l.buffer == buffer) out.push_back(l);
    }
    return out;
}

void ClearLines() {
    std::lock_guard<std::mutex> guard(Lock());
    Store().clear();
}

void OnThisThreadsNextLine(void (*hook)()) { tNextLineHook = hook; }

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = VFormat(fmt, args);
    va_end(args);
    return s;
}

std::string Ptr(const void* p) { return Format("%p", p); }

LogLine MainInfo(std::string text) { return {kMain, kInfo, "LibZEMRil-Gps", std::move(text)}; }
LogLine MainError(std::string text) { return {kMain, kError, "LibZEMRil-Gps", std::move(text)}; }
LogLine RadioInfo(std::string text) { return {kRadio, kInfo, "libzemril-client", std::move(text)}; }
LogLine RadioError(std::string text) {
    return {kRadio, kError, "libzemril-client", std::move(text)};
}

}  // namespace zemril_test

ZEMRIL_INTERPOSE_LIBLOG(zemril_test::Capture)
