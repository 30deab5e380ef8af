#pragma once

// Threads released at once, so that their calls overlap.
//
// RunTogether(threads, body) starts `threads` threads running body(index), releases them
// together, and joins them. Returns the threads' ids, in index order.
//
// RunRoundsTogether(threads, rounds, between, body) starts the threads once and runs
// `rounds` rounds: between(round) on the calling thread while every thread waits, then all
// of them released together to run body(round, index); the next round starts when each
// has returned. A race that one release lets through only now and then shows in one of
// many rounds.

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

template <typename Between, typename Body>
void RunRoundsTogether(int threads, int rounds, Between between, Body body) {
    // The round the threads may run, and how many round bodies have returned in all.
    std::atomic<int> released{-1};
    std::atomic<int> finished{0};
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&, i] {
            for (int round = 0; round < rounds; ++round) {
                while (released.load() < round) std::this_thread::yield();
                body(round, i);
                ++finished;
            }
        });
    }
    for (int round = 0; round < rounds; ++round) {
        between(round);
        released = round;
        while (finished.load() != threads * (round + 1)) std::this_thread::yield();
    }
    for (std::thread& t : running) t.join();
}

}  // namespace zemril_test
