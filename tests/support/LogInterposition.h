#pragma once

// liblog's two print functions, defined in an executable: the dynamic linker binds the
// library's log calls to the executable's definitions before it reaches liblog.
// ZEMRIL_INTERPOSE_LIBLOG(sink) defines both, each handing its line to
//   void sink(int buffer, int priority, const char* tag, const char* fmt, va_list args);
// __android_log_print writes to the main buffer (0).

#include <dlfcn.h>
#include <stdarg.h>

namespace zemril_test {

// liblog's own writer behind the interposed functions, for passing a formatted line on
// to the real liblog; null where liblog is not loaded.
using LogBufWrite = int (*)(int buffer, int priority, const char* tag, const char* text);

inline LogBufWrite RealLogBufWrite() {
    static const LogBufWrite real =
        reinterpret_cast<LogBufWrite>(dlsym(RTLD_NEXT, "__android_log_buf_write"));
    return real;
}

}  // namespace zemril_test

#define ZEMRIL_INTERPOSE_LIBLOG(sink)                                              \
    extern "C" __attribute__((visibility("default"))) int __android_log_print(     \
        int prio, const char* tag, const char* fmt, ...) {                         \
        va_list args;                                                              \
        va_start(args, fmt);                                                       \
        sink(0, prio, tag, fmt, args);                                             \
        va_end(args);                                                              \
        return 1;                                                                  \
    }                                                                              \
    extern "C" __attribute__((visibility("default"))) int __android_log_buf_print( \
        int bufID, int prio, const char* tag, const char* fmt, ...) {              \
        va_list args;                                                              \
        va_start(args, fmt);                                                       \
        sink(bufID, prio, tag, fmt, args);                                         \
        va_end(args);                                                              \
        return 1;                                                                  \
    }
