#pragma once

// Where the story's events wait for what decides them, and from where they go out: in
// the order their first lines came (a log read whole), or each as soon as it is decided
// (a log read as it is written). Only what is undecided, and in the first order what
// waits behind it, is held; an event held too long goes out early as "no outcome yet",
// and again once decided.

#include <stddef.h>

#include <chrono>
#include <functional>
#include <map>

#include "TraceEvent.h"

namespace zemril_trace {

class Timeline {
  public:
    enum Order { kByFirstLine, kAsDecided };
    using Clock = std::chrono::steady_clock;
    // Receives each event that goes out. `counts` is false for an early copy that a later
    // one replaces: the final word on an event comes exactly once with `counts` true.
    using Sink = std::function<void(const TraceEvent& e, bool counts)>;

    // In the first order, at most this many events wait behind an undecided one before it
    // goes out early.
    static constexpr size_t kMaxWaiting = 50000;

    Timeline(Order order, Sink sink);
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // Takes a new event; returns its sequence, by which the story finds it again.
    size_t Begin(TraceEvent e);
    // The undecided event `sequence`, or null once it went out decided.
    TraceEvent* Find(size_t sequence);
    // `sequence` is decided: it goes out when its turn comes.
    void Decide(size_t sequence);
    // Sends out early, as "no outcome yet", every undecided event begun before `before`
    // (the read's own clock) that has not gone out yet.
    void SettleBefore(Clock::time_point before);
    size_t held() const { return mHeld.size() + mShown.size(); }

  private:
    struct Held {
        TraceEvent event;
        bool decided = false;
        Clock::time_point begun;
    };
    void Drain();
    void ShowEarly(Held& h);

    Order mOrder;
    Sink mSink;
    size_t mNext = 0;
    std::map<size_t, Held> mHeld;   // not out yet
    std::map<size_t, Held> mShown;  // out early, undecided still
};

}  // namespace zemril_trace
