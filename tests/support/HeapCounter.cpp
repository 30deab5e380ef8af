#include "HeapCounter.h"

#include <errno.h>
#include <stddef.h>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

// glibc's allocator under its own names, which stay reachable when malloc is replaced.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace zemril_test {
namespace {

// Constant-initialised thread-locals: reading them allocates nothing, not even on a
// thread's first call.
thread_local bool tCounting = false;
thread_local unsigned long tAllocations = 0;
thread_local unsigned long tReleases = 0;

inline void CountAllocation() {
    if (tCounting) ++tAllocations;
}

inline void CountRelease(void* block) {
    if (tCounting && block != nullptr) ++tReleases;
}

}  // namespace

bool HeapCountWorks() { return RUNNING_ON_VALGRIND == 0; }

void BeginHeapCount() {
    tAllocations = 0;
    tReleases = 0;
    tCounting = true;
}

HeapUse EndHeapCount() {
    tCounting = false;
    return HeapUse{tAllocations, tReleases};
}

HeapCountPause::HeapCountPause() : mWasCounting(tCounting) { tCounting = false; }

HeapCountPause::~HeapCountPause() { tCounting = mWasCounting; }

}  // namespace zemril_test

#define ZEMRIL_HEAP_EXPORT extern "C" __attribute__((visibility("default")))

ZEMRIL_HEAP_EXPORT void* malloc(size_t size) {
    zemril_test::CountAllocation();
    return __libc_malloc(size);
}

ZEMRIL_HEAP_EXPORT void* calloc(size_t count, size_t size) {
    zemril_test::CountAllocation();
    return __libc_calloc(count, size);
}

ZEMRIL_HEAP_EXPORT void* realloc(void* block, size_t size) {
    zemril_test::CountAllocation();
    return __libc_realloc(block, size);
}

ZEMRIL_HEAP_EXPORT void free(void* block) {
    zemril_test::CountRelease(block);
    __libc_free(block);
}

ZEMRIL_HEAP_EXPORT void* memalign(size_t alignment, size_t size) {
    zemril_test::CountAllocation();
    return __libc_memalign(alignment, size);
}

ZEMRIL_HEAP_EXPORT void* aligned_alloc(size_t alignment, size_t size) {
    zemril_test::CountAllocation();
    return __libc_memalign(alignment, size);
}

ZEMRIL_HEAP_EXPORT int posix_memalign(void** out, size_t alignment, size_t size) {
    zemril_test::CountAllocation();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}
