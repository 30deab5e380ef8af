#include "ZemuModem.h"

#include <stdio.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace zemu {

void Modem::Play(Lock& held, Scenario scenario) {
    mQueue.clear();
    mScenario = std::move(scenario);
    // Before the wait below: a callback on the worker may be held in a send.
    ++mPlayed;
    mReplaced.notify_all();
    AwaitNoDelivery(held);
}

void Modem::Reset(Lock& held) {
    mHandlerConnection = nullptr;
    mHandler = nullptr;
    Play(held, Scenario{});
}

bool Modem::Refuses(unsigned int msg_id) const {
    return std::find(mScenario.refused.begin(), mScenario.refused.end(), msg_id) !=
           mScenario.refused.end();
}

bool Modem::BlocksSend(unsigned int msg_id) const {
    const Blocks& b = mScenario.blocks;
    return b.any_send || std::find(b.sends.begin(), b.sends.end(), msg_id) != b.sends.end();
}

void Modem::Hold(Lock& held) {
    const unsigned long playing = mPlayed;
    mReplaced.wait(held, [this, playing] { return mPlayed != playing; });
}

void Modem::Accepted(Lock& held, void* connection, unsigned int msg_id, ResponseCallback callback,
                     unsigned int channel) {
    // The rules naming the id, or when there are none, the `on any` rules.
    bool named = false;
    for (const Reaction& r : mScenario.reactions) named = named || (!r.any && r.msg_id == msg_id);
    // Every delay counts from the send, however long queueing the ones before it takes.
    const Clock::time_point sent = Clock::now();
    for (const Reaction& r : mScenario.reactions) {
        const bool applies = named ? !r.any && r.msg_id == msg_id : r.any;
        if (!applies) continue;
        // A send without a callback has nobody to hear its response.
        if (r.action.kind == Action::kRespond && callback == nullptr) continue;
        Queue(held, sent, connection, r.action, msg_id, callback, channel);
    }
}

void Modem::HandlerRegistered(Lock& held, void* connection, UnsolicitedResponseHandler handler) {
    mHandlerConnection = connection;
    mHandler = handler;
    // Every time counts from the registration, however long queueing the ones before it
    // takes (the first starts the worker thread).
    const Clock::time_point registered = Clock::now();
    for (const Action& a : mScenario.timed) {
        Queue(held, registered, connection, a, a.msg_id, nullptr, a.channel);
    }
}

void Modem::Closed(Lock& held, void* connection) {
    for (auto it = mQueue.begin(); it != mQueue.end();) {
        it = it->second.connection == connection ? mQueue.erase(it) : std::next(it);
    }
    if (mHandlerConnection == connection) {
        mHandlerConnection = nullptr;
        mHandler = nullptr;
    }
    AwaitNoDelivery(held);
}

void Modem::AfterFork() {
    mQueue.clear();
    mDelivering = false;
    mWorkerStarted = false;
    mWorkerId = std::thread::id();
    // Threads of the parent may have been waiting on them, threads the child has not: new
    // ones, with none waiting. The old ones are left as they are, never destroyed.
    new (&mWake) std::condition_variable;
    new (&mDelivered) std::condition_variable;
    new (&mReplaced) std::condition_variable;
}

void Modem::Queue(Lock& held, Clock::time_point from, void* connection, const Action& action,
                  unsigned int msg_id, ResponseCallback callback, unsigned int channel) {
    Pending p{};
    p.connection = connection;
    p.kind = action.kind;
    p.msg_id = action.kind == Action::kRespond ? msg_id : action.msg_id;
    p.status = action.status;
    p.callback = callback;
    p.channel = channel;
    p.payload = action.payload;
    mQueue.emplace(from + std::chrono::milliseconds(action.delay_ms), std::move(p));
    StartWorker(held);
    mWake.notify_one();
}

void Modem::StartWorker(Lock&) {
    if (mWorkerStarted) return;
    try {
        std::thread worker(&Modem::Run, this);
        mWorkerId = worker.get_id();
        // Never joined: the emulator lives as long as the process, and so does its worker,
        // which is blocked on the queue when the process exits.
        worker.detach();
        mWorkerStarted = true;
    } catch (const std::system_error& e) {
        fprintf(stderr, "libzemril-client (emulator): no modem thread: %s\n", e.what());
    }
}

void Modem::AwaitNoDelivery(Lock& held) {
    if (std::this_thread::get_id() == mWorkerId) return;
    mDelivered.wait(held, [this] { return !mDelivering; });
}

void Modem::Run() {
    Lock held(mLock);
    for (;;) {
        if (mQueue.empty()) {
            mWake.wait(held);
            continue;
        }
        const Clock::time_point due = mQueue.begin()->first;
        if (Clock::now() < due) {
            mWake.wait_until(held, due);
            continue;
        }
        const Pending p = std::move(mQueue.begin()->second);
        mQueue.erase(mQueue.begin());
        UnsolicitedResponseHandler handler = nullptr;
        if (p.kind == Action::kIndicate) {
            if (p.connection != mHandlerConnection || mHandler == nullptr) continue;
            handler = mHandler;
        }

        mDelivering = true;
        held.unlock();
        // Called without the lock: the callback may well send, close or reset from inside.
        void* data = p.payload.empty() ? nullptr : const_cast<unsigned char*>(p.payload.data());
        if (handler != nullptr) {
            handler(p.msg_id, data, p.payload.size(), p.channel);
        } else {
            p.callback(p.msg_id, p.status, data, p.payload.size(), p.channel);
        }
        held.lock();
        mDelivering = false;
        mDelivered.notify_all();
    }
}

}  // namespace zemu
