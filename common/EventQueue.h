#pragma once

// What callbacks on the radio client library's threads hand to one waiting thread: they
// store, it retrieves, waiting at most a given time, never sleeping. For the guests that
// wait for callbacks: the zemril-gps tool and the tests.
//
// A queue may be bounded, for a consumer that can fall behind its producers (a tool
// printing to a slow terminal while the modem floods it): events offered past the bounds
// are dropped, and each drop is counted with the event held before it, so that the
// consumer learns where and how many, never nothing.

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace zemril_common {

template <typename Event>
class EventQueue {
  public:
    // Unbounded.
    EventQueue() = default;
    // Holds at most `max_events` events and `max_bytes` bytes of them, as Offer is told
    // each one's size.
    EventQueue(size_t max_events, size_t max_bytes)
        : mMaxEvents(max_events), mMaxBytes(max_bytes) {}

    // Adds `event` at the end and wakes whoever waits. Never dropped, whatever the bounds.
    void Store(Event event) {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mEntries.push_back({std::move(event), 0, 0});
        }
        mArrived.notify_all();
    }

    // Adds the event make() builds, counted as `bytes`, unless that would take the queue
    // past its bounds: then make() is not called, the drop is counted with the event held
    // last. An empty queue takes any one event, so a drop always has an event to be
    // counted with. make() runs under the queue's lock.
    template <typename Make>
    void Offer(size_t bytes, Make make) {
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (!mEntries.empty() && (mEntries.size() >= mMaxEvents || mHeldBytes > mMaxBytes ||
                                      bytes > mMaxBytes - mHeldBytes)) {
                ++mEntries.back().dropped_after;
                return;
            }
            mEntries.push_back({make(), bytes, 0});
            mHeldBytes += bytes;
        }
        mArrived.notify_all();
    }

    // Takes the first event into *out, waiting at most `timeout` for one. Returns false
    // when none came in time. *dropped_after, when given, is the number of events dropped
    // right after this one.
    bool Retrieve(Event* out, std::chrono::milliseconds timeout, size_t* dropped_after = nullptr) {
        std::unique_lock<std::mutex> held(mLock);
        if (!mArrived.wait_for(held, timeout, [this] { return !mEntries.empty(); })) return false;
        TakeFirst(out, dropped_after);
        return true;
    }

    // Takes the first event into *out, waiting for as long as it takes.
    void Retrieve(Event* out, size_t* dropped_after = nullptr) {
        std::unique_lock<std::mutex> held(mLock);
        mArrived.wait(held, [this] { return !mEntries.empty(); });
        TakeFirst(out, dropped_after);
    }

    // Waits at most `timeout` until some queued event satisfies `matches`, taking none.
    // Returns false when none did in time.
    template <typename Predicate>
    bool WaitFor(Predicate matches, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> held(mLock);
        return mArrived.wait_for(held, timeout, [this, &matches] {
            for (const Entry& e : mEntries) {
                if (matches(e.event)) return true;
            }
            return false;
        });
    }

    // Takes every event queued so far, oldest first, without waiting.
    std::vector<Event> TakeAll() {
        std::lock_guard<std::mutex> guard(mLock);
        std::vector<Event> out;
        for (Entry& e : mEntries) out.push_back(std::move(e.event));
        mEntries.clear();
        mHeldBytes = 0;
        return out;
    }

  private:
    struct Entry {
        Event event;
        size_t bytes;
        size_t dropped_after;
    };

    void TakeFirst(Event* out, size_t* dropped_after) {
        Entry& first = mEntries.front();
        *out = std::move(first.event);
        if (dropped_after != nullptr) *dropped_after = first.dropped_after;
        mHeldBytes -= first.bytes;
        mEntries.pop_front();
    }

    const size_t mMaxEvents = SIZE_MAX;
    const size_t mMaxBytes = SIZE_MAX;
    std::mutex mLock;
    std::condition_variable mArrived;
    std::deque<Entry> mEntries;
    size_t mHeldBytes = 0;
};

}  // namespace zemril_common
