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
            std::lock_guard<std::mutex> guard(lock_);
            events_.push_back(std::move(event));
        }
        arrived_.notify_all();
    }

    // Takes the first event into *out, waiting at most `timeout` for one. Returns false
    // when none came in time.
    bool Retrieve(Event* out, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> held(lock_);
        if (!arrived_.wait_for(held, timeout, [this] { return !events_.empty(); })) return false;
        TakeFirst(out);
        return true;
    }

    // Takes the first event into *out, waiting for as long as it takes.
    void Retrieve(Event* out) {
        std::unique_lock<std::mutex> held(lock_);
        arrived_.wait(held, [this] { return !events_.empty(); });
        TakeFirst(out);
    }

    // Waits at most `timeout` until some queued event satisfies `matches`, taking none.
    // Returns false when none did in time.
    template <typename Predicate>
    bool WaitFor(Predicate matches, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> held(lock_);
        return arrived_.wait_for(held, timeout, [this, &matches] {
            for (const Event& e : events_) {
                if (matches(e)) return true;
            }
            return false;
        });
    }

    // Takes every event queued so far, oldest first, without waiting.
    std::vector<Event> TakeAll() {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Event> out(std::make_move_iterator(events_.begin()),
                               std::make_move_iterator(events_.end()));
        events_.clear();
        return out;
    }

  private:
    void TakeFirst(Event* out) {
        *out = std::move(events_.front());
        events_.pop_front();
    }

    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<Event> events_;
};

}  // namespace zemril_common
