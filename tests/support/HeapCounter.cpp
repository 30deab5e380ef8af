#include "HeapCounter.h"

#include <errno.h>
#include <stddef.h>

#include <new>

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
thread_local bool tRefusing = false;
thread_local unsigned long tAllocations = 0;
thread_local unsigned long tReleases = 0;

// Counts an allocation; false when it is to fail.
inline bool CountAllocation() {
    if (tCounting) ++tAllocations;
    return !tRefusing;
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

HeapCountPause::HeapCountPause() : mWasCounting(tCounting), mWasRefusing(tRefusing) {
    tCounting = false;
    tRefusing = false;
}

HeapCountPause::~HeapCountPause() {
    tCounting = mWasCounting;
    tRefusing = mWasRefusing;
}

HeapRefusal::HeapRefusal() { tRefusing = true; }

HeapRefusal::~HeapRefusal() { tRefusing = false; }

}  // namespace zemril_test

#define ZEMRIL_HEAP_EXPORT extern "C" __attribute__((visibility("default")))
#define ZEMRIL_HEAP_OPERATOR __attribute__((visibility("default")))

ZEMRIL_HEAP_EXPORT void* malloc(size_t size) {
    if (!zemril_test::CountAllocation()) return nullptr;
    return __libc_malloc(size);
}

ZEMRIL_HEAP_EXPORT void* calloc(size_t count, size_t size) {
    if (!zemril_test::CountAllocation()) return nullptr;
    return __libc_calloc(count, size);
}

ZEMRIL_HEAP_EXPORT void* realloc(void* block, size_t size) {
    if (!zemril_test::CountAllocation()) return nullptr;
    return __libc_realloc(block, size);
}

ZEMRIL_HEAP_EXPORT void free(void* block) {
    zemril_test::CountRelease(block);
    __libc_free(block);
}

ZEMRIL_HEAP_EXPORT void* memalign(size_t alignment, size_t size) {
    if (!zemril_test::CountAllocation()) return nullptr;
    return __libc_memalign(alignment, size);
}

ZEMRIL_HEAP_EXPORT void* aligned_alloc(size_t alignment, size_t size) {
    if (!zemril_test::CountAllocation()) return nullptr;
    return __libc_memalign(alignment, size);
}

ZEMRIL_HEAP_EXPORT int posix_memalign(void** out, size_t alignment, size_t size) {
    if (!zemril_test::CountAllocation()) return ENOMEM;
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *out = block;
    return 0;
}

// The nothrow forms answer a failed malloc with null, as the standard ones do when the heap
// is exhausted, without running the new-handler or unwinding through an exception.
ZEMRIL_HEAP_OPERATOR void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return malloc(size);
}

ZEMRIL_HEAP_OPERATOR void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return malloc(size);
}
