#pragma once

// Counts the heap allocations and releases the calling thread makes while a piece of
// code runs. The test executable that links HeapCounter.cpp defines malloc and its
// relatives itself, forwarding to glibc's allocator; the dynamic linker binds every
// object's calls to them (operator new included, which allocates through malloc).
// Other threads are never counted.

namespace zemril_test {

struct HeapUse {
    unsigned long allocations;
    unsigned long releases;
};

// False under valgrind, whose tools replace the allocator wherever it is defined, this
// one included: nothing would be counted there.
bool HeapCountWorks();

void BeginHeapCount();
HeapUse EndHeapCount();

// Pauses the count, and a refusal, on this thread for the lifetime of the object: for the
// test's own work inside a counted call, such as capturing a log line.
class HeapCountPause {
  public:
    HeapCountPause();
    ~HeapCountPause();
    HeapCountPause(const HeapCountPause&) = delete;
    HeapCountPause& operator=(const HeapCountPause&) = delete;

  private:
    bool mWasCounting;
    bool mWasRefusing;
};

// Makes every allocation on this thread fail for the lifetime of the object, operator
// new's nothrow forms included (they return null, as they do when the heap is exhausted):
// for what a path does when it gets no memory. Other threads allocate as before.
class HeapRefusal {
  public:
    HeapRefusal();
    ~HeapRefusal();
    HeapRefusal(const HeapRefusal&) = delete;
    HeapRefusal& operator=(const HeapRefusal&) = delete;
};

template <typename Fn>
HeapUse HeapUseOf(Fn&& fn) {
    BeginHeapCount();
    fn();
    return EndHeapCount();
}

}  // namespace zemril_test
