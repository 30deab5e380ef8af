// liblog's two writers, defined in the executable so that the dynamic linker binds the
// library's log calls here: each returns at once, which leaves the library's own cost
// to be measured. Linked only into the no-op-log builds of the benchmarks.

#include <android/log.h>
#if __has_include(<log/log_id.h>)
#include <log/log_id.h>
#endif

extern "C" __attribute__((visibility("default"))) int __android_log_print(int, const char*,
                                                                          const char*, ...) {
    return 1;
}

extern "C" __attribute__((visibility("default"))) int __android_log_buf_print(int, int, const char*,
                                                                              const char*, ...) {
    return 1;
}
