/*
 * Keeps events not yet out in one map by sequence and moves those sent out early to a second.
 * Begin files an event, Find lets it be changed while undecided, and Decide sends its final copy,
 * either at once or through Drain, which works from the lowest sequence up.
 */
#include "Timeline.h"

#include <utility>

namespace zemril_trace {

Timeline::Timeline(Order order, Sink sink) : mOrder(order), mSink(std::move(sink)) {}

size_t Timeline::Begin(TraceEvent e) {
    const size_t sequence = mNext++;
    e.sequence = sequence;
    Held& h = mHeld[sequence];
    h.event = std::move(e);
    h.begun = Clock::now();
    return sequence;
}

// The pointer goes stale once the event goes out, even early, since that moves it to another map's
// node: look it up again by sequence.
TraceEvent* Timeline::Find(size_t sequence) {
    auto it = mHeld.find(sequence);
    if (it != mHeld.end()) return it->second.decided ? nullptr : &it->second.event;
    it = mShown.find(sequence);
    return it != mShown.end() ? &it->second.event : nullptr;
}

void Timeline::Decide(size_t sequence) {
    auto shown = mShown.find(sequence);
    if (shown != mShown.end()) {
        TraceEvent e = std::move(shown->second.event);
        mShown.erase(shown);
        e.update = true;
        mSink(e, true);
        return;
    }
    auto it = mHeld.find(sequence);
    if (it == mHeld.end() || it->second.decided) return;
    it->second.decided = true;
    if (mOrder == kAsDecided) {
        mSink(it->second.event, true);
        mHeld.erase(it);
        return;
    }
    Drain();
}

void Timeline::ShowEarly(Held& h) {
    TraceEvent early = h.event;
    if (early.outcome != TraceEvent::kNone || IsLibraryEvent(early)) {
        early.outcome = TraceEvent::kUndecided;
    }
    early.reason = TraceEvent::kStillOpen;
    early.status = -1;
    mSink(early, false);
}

void Timeline::Drain() {
    while (!mHeld.empty()) {
        auto head = mHeld.begin();
        if (!head->second.decided) {
            // The head counts too: with 50,000 held it still waits, with 50,001 it goes out early.
            if (mHeld.size() <= kMaxWaiting) return;
            // Too much waits behind it: it goes out as it stands, and again once decided.
            ShowEarly(head->second);
            mShown.insert(std::move(*head));
            mHeld.erase(head);
            continue;
        }
        mSink(head->second.event, true);
        mHeld.erase(head);
    }
}

void Timeline::SettleBefore(Clock::time_point before) {
    for (auto it = mHeld.begin(); it != mHeld.end();) {
        Held& h = it->second;
        // Begin times never fall as sequences rise, so in first-line order the first event too
        // young ends the walk. A decided one ends it too, and Drain then sends it in turn.
        if (h.decided || h.begun >= before) {
            if (mOrder == kByFirstLine) break;
            ++it;
            continue;
        }
        ShowEarly(h);
        mShown.insert(std::move(*it));
        it = mHeld.erase(it);
    }
    if (mOrder == kByFirstLine) Drain();
}

}  // namespace zemril_trace
