#pragma once

// What callbacks on the radio client library's threads hand to one waiting thread: they
// store, it retrieves, waiting at most a given time, never sleeping. For the guests that
// wait for callbacks: the zemril-gps tool and the tests.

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
    // Adds `event` at the end and wakes whoever waits.
    void Store(Event event) {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mEvents.push_back(std::move(event));
        }
        mArrived.notify_all();
    }

    // Takes the first event into *out, waiting at most `timeout` for one. Returns false
    // when none came in time.
    bool Retrieve(Event* out, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> held(mLock);
        if (!mArrived.wait_for(held, timeout, [this] { return !mEvents.empty(); })) return false;
        TakeFirst(out);
        return true;
    }

    // Takes the first event into *out, waiting for as long as it takes.
    void Retrieve(Event* out) {
        std::unique_lock<std::mutex> held(mLock);
        mArrived.wait(held, [this] { return !mEvents.empty(); });
        TakeFirst(out);
    }

    // Waits at most `timeout` until some queued event satisfies `matches`, taking none.
    // Returns false when none did in time.
    template <typename Predicate>
    bool WaitFor(Predicate matches, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> held(mLock);
        return mArrived.wait_for(held, timeout, [this, &matches] {
            for (const Event& e : mEvents) {
                if (matches(e)) return true;
            }
            return false;
        });
    }

    // Takes every event queued so far, oldest first, without waiting.
    std::vector<Event> TakeAll() {
        std::lock_guard<std::mutex> guard(mLock);
        std::vector<Event> out(std::make_move_iterator(mEvents.begin()),
                               std::make_move_iterator(mEvents.end()));
        mEvents.clear();
        return out;
    }

  private:
    void TakeFirst(Event* out) {
        *out = std::move(mEvents.front());
        mEvents.pop_front();
    }

    std::mutex mLock;
    std::condition_variable mArrived;
    std::deque<Event> mEvents;
};

}  // namespace zemril_common
