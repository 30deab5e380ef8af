#pragma once

// The emulated modem: plays a scenario on a worker thread of its own, answering accepted
// sends through their ResponseCallback and raising indications through the registered
// handler, as a real radio client library does.
//
// It shares the emulator's one lock: every method is called with that lock held, passed
// in as `held`. The worker takes the lock to pick the next action and lets go of it for
// the call, since a callback may call straight back into the emulator.

#include <zemril-gps/RilClientTypes.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ZemuScenario.h"

namespace zemu {

class Modem {
  public:
    using Lock = std::unique_lock<std::mutex>;

    explicit Modem(std::mutex& lock) : mLock(lock) {}
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    // Plays `scenario` from now on; what the last one had queued is dropped and the calls
    // it held return. When this returns, no call from the last one is in progress (unless
    // this runs on the worker).
    void Play(Lock& held, Scenario scenario);
    // Plays nothing from now on, drops everything queued and forgets the handler.
    void Reset(Lock& held);

    // Whether the scenario refuses sends of `msg_id`.
    bool Refuses(unsigned int msg_id) const;
    // Whether the scenario blocks the opens, the closes, sends of `msg_id`.
    bool BlocksOpen() const { return mScenario.blocks.open; }
    bool BlocksClose() const { return mScenario.blocks.close; }
    bool BlocksSend(unsigned int msg_id) const;
    // Holds the calling entry point, without the lock, until another scenario plays.
    void Hold(Lock& held);
    // Whether the scenario refuses every handler registration.
    bool RefusesRegistration() const { return mScenario.refuse_registration; }
    // Actions queued or being delivered.
    unsigned long PendingCount() const { return mQueue.size() + (mDelivering ? 1 : 0); }

    // A send on `connection` was accepted: queues what the scenario does in answer.
    void Accepted(Lock& held, void* connection, unsigned int msg_id, ResponseCallback callback,
                  unsigned int channel);
    // `handler` now receives `connection`'s indications: starts the timed indications.
    void HandlerRegistered(Lock& held, void* connection, UnsolicitedResponseHandler handler);
    // `connection` is closed: nothing more reaches it, and when this returns no call to it
    // is in progress (unless this runs on the worker itself, inside such a call).
    void Closed(Lock& held, void* connection);

    // In a child just forked, with the lock held: the parent's worker and the calls its
    // threads were in are not the child's. What was queued stays the parent's, and the
    // child's own worker starts at the next action queued.
    void AfterFork();

  private:
    using Clock = std::chrono::steady_clock;

    struct Pending {
        void* connection;
        Action::Kind kind;
        unsigned int msg_id;
        int status;
        ResponseCallback callback;  // responses only
        unsigned int channel;
        std::vector<unsigned char> payload;
    };

    // Queues `action`, due its delay after `from`.
    void Queue(Lock& held, Clock::time_point from, void* connection, const Action& action,
               unsigned int msg_id, ResponseCallback callback, unsigned int channel);
    void StartWorker(Lock& held);
    void AwaitNoDelivery(Lock& held);
    [[noreturn]] void Run();

    std::mutex& mLock;
    Scenario mScenario;
    // Ordered by due time; equal times keep the order they were queued in.
    std::multimap<Clock::time_point, Pending> mQueue;
    void* mHandlerConnection = nullptr;
    UnsolicitedResponseHandler mHandler = nullptr;
    std::condition_variable mWake;       // the queue changed
    std::condition_variable mDelivered;  // a call to a callback returned
    std::condition_variable mReplaced;   // another scenario plays
    unsigned long mPlayed = 0;           // scenarios played so far
    bool mDelivering = false;
    bool mWorkerStarted = false;
    std::thread::id mWorkerId;
};

}  // namespace zemu
