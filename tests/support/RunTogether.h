#pragma once

// Starts `threads` threads running body(index), releases them at once so that their calls
// overlap, and joins them. Returns the threads' ids, in index order.

#include <atomic>
#include <thread>
#include <vector>

namespace zemril_test {

template <typename Body>
std::vector<std::thread::id> RunTogether(int threads, Body body) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&, i] {
            ++ready;
            // Yielding, not spinning flat out: under valgrind the threads share one core.
            while (!go.load()) std::this_thread::yield();
            body(i);
        });
    }
    while (ready.load() != threads) std::this_thread::yield();
    go = true;
    std::vector<std::thread::id> ids;
    for (std::thread& t : running) {
        ids.push_back(t.get_id());
        t.join();
    }
    return ids;
}

}  // namespace zemril_test
