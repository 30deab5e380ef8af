/*
 * Formats each log line into one fixed buffer, replacing the last, counts it and passes the text
 * to the real liblog.
 */
#include "LineCount.h"

#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include "HeapCounter.h"
#include "LogInterposition.h"

namespace zemril_test {
namespace {

std::atomic<unsigned long> gLines{0};
char gLastLine[1024];

void Capture(int buffer, int priority, const char* tag, const char* fmt, va_list args) {
    // Comes first so that whatever formatting or liblog allocates stays uncounted.
    HeapCountPause pause;
    // Cuts the text at 1023 characters.
    vsnprintf(gLastLine, sizeof(gLastLine), fmt, args);
    gLines.fetch_add(1, std::memory_order_relaxed);
    if (LogBufWrite real = RealLogBufWrite()) real(buffer, priority, tag, gLastLine);
}

}  // namespace

unsigned long LinesWritten() { return gLines.load(std::memory_order_relaxed); }

const char* LastLine() { return gLastLine; }

void ResetLines() {
    gLines.store(0, std::memory_order_relaxed);
    gLastLine[0] = '\0';
}

}  // namespace zemril_test

ZEMRIL_INTERPOSE_LIBLOG(zemril_test::Capture)
