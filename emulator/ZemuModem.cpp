#include "ZemuModem.h"

#include <stdio.h>

#include <algorithm>
#include <system_error>

namespace zemu {

void Modem::Play(Lock& held, Scenario scenario) {
    queue_.clear();
    scenario_ = std::move(scenario);
    // Before the wait below: a callback on the worker may be held in a send.
    ++played_;
    replaced_.notify_all();
    AwaitNoDelivery(held);
}

void Modem::Reset(Lock& held) {
    handler_connection_ = nullptr;
    handler_ = nullptr;
    Play(held, Scenario{});
}

bool Modem::Refuses(unsigned int msg_id) const {
    return std::find(scenario_.refused.begin(), scenario_.refused.end(), msg_id) !=
           scenario_.refused.end();
}

bool Modem::BlocksSend(unsigned int msg_id) const {
    const Blocks& b = scenario_.blocks;
    return b.any_send || std::find(b.sends.begin(), b.sends.end(), msg_id) != b.sends.end();
}

void Modem::Hold(Lock& held) {
    const unsigned long playing = played_;
    replaced_.wait(held, [this, playing] { return played_ != playing; });
}

void Modem::Accepted(Lock& held, void* connection, unsigned int msg_id, ResponseCallback callback,
                     unsigned int channel) {
    // The rules naming the id, or when there are none, the `on any` rules.
    bool named = false;
    for (const Reaction& r : scenario_.reactions) named = named || (!r.any && r.msg_id == msg_id);
    // Every delay counts from the send, however long queueing the ones before it takes.
    const Clock::time_point sent = Clock::now();
    for (const Reaction& r : scenario_.reactions) {
        const bool applies = named ? !r.any && r.msg_id == msg_id : r.any;
        if (!applies) continue;
        // A send without a callback has nobody to hear its response.
        if (r.action.kind == Action::kRespond && callback == nullptr) continue;
        Queue(held, sent, connection, r.action, msg_id, callback, channel);
    }
}

void Modem::HandlerRegistered(Lock& held, void* connection, UnsolicitedResponseHandler handler) {
    handler_connection_ = connection;
    handler_ = handler;
    // Every time counts from the registration, however long queueing the ones before it
    // takes (the first starts the worker thread).
    const Clock::time_point registered = Clock::now();
    for (const Action& a : scenario_.timed) {
        Queue(held, registered, connection, a, a.msg_id, nullptr, a.channel);
    }
}

void Modem::Closed(Lock& held, void* connection) {
    for (auto it = queue_.begin(); it != queue_.end();) {
        it = it->second.connection == connection ? queue_.erase(it) : std::next(it);
    }
    if (handler_connection_ == connection) {
        handler_connection_ = nullptr;
        handler_ = nullptr;
    }
    AwaitNoDelivery(held);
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
    queue_.emplace(from + std::chrono::milliseconds(action.delay_ms), std::move(p));
    StartWorker(held);
    wake_.notify_one();
}

void Modem::StartWorker(Lock&) {
    if (worker_started_) return;
    try {
        std::thread worker(&Modem::Run, this);
        worker_id_ = worker.get_id();
        // Never joined: the emulator lives as long as the process, and so does its worker,
        // which is blocked on the queue when the process exits.
        worker.detach();
        worker_started_ = true;
    } catch (const std::system_error& e) {
        fprintf(stderr, "libzemril-client (emulator): no modem thread: %s\n", e.what());
    }
}

void Modem::AwaitNoDelivery(Lock& held) {
    if (std::this_thread::get_id() == worker_id_) return;
    delivered_.wait(held, [this] { return !delivering_; });
}

void Modem::Run() {
    Lock held(lock_);
    for (;;) {
        if (queue_.empty()) {
            wake_.wait(held);
            continue;
        }
        const Clock::time_point due = queue_.begin()->first;
        if (Clock::now() < due) {
            wake_.wait_until(held, due);
            continue;
        }
        const Pending p = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        UnsolicitedResponseHandler handler = nullptr;
        if (p.kind == Action::kIndicate) {
            if (p.connection != handler_connection_ || handler_ == nullptr) continue;
            handler = handler_;
        }

        delivering_ = true;
        held.unlock();
        // Called without the lock: the callback may well send, close or reset from inside.
        void* data = p.payload.empty() ? nullptr : const_cast<unsigned char*>(p.payload.data());
        if (handler != nullptr) {
            handler(p.msg_id, data, p.payload.size(), p.channel);
        } else {
            p.callback(p.msg_id, p.status, data, p.payload.size(), p.channel);
        }
        held.lock();
        delivering_ = false;
        delivered_.notify_all();
    }
}

}  // namespace zemu
