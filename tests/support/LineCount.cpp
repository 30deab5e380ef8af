#include "LineCount.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include "HeapCounter.h"

namespace zemril_test {
namespace {

// __android_log_print writes to the main buffer.
constexpr int kMainBuffer = 0;

std::atomic<unsigned long> gLines{0};
char gLastLine[1024];

using BufWrite = int (*)(int, int, const char*, const char*);

void Capture(int buffer, int priority, const char* tag, const char* fmt, va_list args) {
    HeapCountPause pause;
    vsnprintf(gLastLine, sizeof(gLastLine), fmt, args);
    gLines.fetch_add(1, std::memory_order_relaxed);
    static const BufWrite real =
            reinterpret_cast<BufWrite>(dlsym(RTLD_NEXT, "__android_log_buf_write"));
    if (real != nullptr) real(buffer, priority, tag, gLastLine);
}

}  // namespace

unsigned long LinesWritten() { return gLines.load(std::memory_order_relaxed); }

const char* LastLine() { return gLastLine; }

void ResetLines() {
    gLines.store(0, std::memory_order_relaxed);
    gLastLine[0] = '\0';
}

}  // namespace zemril_test

extern "C" __attribute__((visibility("default"))) int __android_log_print(int prio,
                                                                          const char* tag,
                                                                          const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    zemril_test::Capture(zemril_test::kMainBuffer, prio, tag, fmt, args);
    va_end(args);
    return 1;
}

extern "C" __attribute__((visibility("default"))) int __android_log_buf_print(int bufID, int prio,
                                                                              const char* tag,
                                                                              const char* fmt,
                                                                              ...) {
    va_list args;
    va_start(args, fmt);
    zemril_test::Capture(bufID, prio, tag, fmt, args);
    va_end(args);
    return 1;
}
