#include "Events.h"

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace zemril_tool {
namespace {

// A payload larger than this is shown cut short; its length is still the one given.
constexpr unsigned long kMaxCopied = 1ul << 20;

struct Queue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Event> events;
};

// Leaked on purpose: a radio thread may still queue while the process exits.
Queue& Q() {
    static Queue* queue = new Queue;
    return *queue;
}

void Push(Event event) {
    Queue& q = Q();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.events.push_back(std::move(event));
    }
    q.arrived.notify_all();
}

Event Copy(Event::Kind kind, unsigned int msg_id, void* data, unsigned long length,
           unsigned int channel) {
    Event e;
    e.kind = kind;
    e.msg_id = msg_id;
    e.length = length;
    e.channel = channel;
    clock_gettime(CLOCK_REALTIME, &e.when);
    if (data != nullptr && length > 0) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        e.payload.assign(bytes, bytes + (length < kMaxCopied ? length : kMaxCopied));
    }
    return e;
}

}  // namespace

bool NextEvent(Event* out, long timeout_ms) {
    Queue& q = Q();
    std::unique_lock<std::mutex> held(q.lock);
    const auto ready = [&q] { return !q.events.empty(); };
    if (timeout_ms < 0) {
        q.arrived.wait(held, ready);
    } else if (!q.arrived.wait_for(held, std::chrono::milliseconds(timeout_ms), ready)) {
        return false;
    }
    *out = std::move(q.events.front());
    q.events.pop_front();
    return true;
}

std::vector<Event> TakeEvents() {
    Queue& q = Q();
    std::lock_guard<std::mutex> guard(q.lock);
    std::vector<Event> out(std::make_move_iterator(q.events.begin()),
                           std::make_move_iterator(q.events.end()));
    q.events.clear();
    return out;
}

void OnResponse(unsigned int msgId, int status, void* data, unsigned long length,
                unsigned int channel) {
    Event e = Copy(Event::kResponse, msgId, data, length, channel);
    e.status = status;
    Push(std::move(e));
}

void OnIndication(unsigned int msgId, void* data, unsigned long length, unsigned int channel) {
    Push(Copy(Event::kIndication, msgId, data, length, channel));
}

void OnInterrupt(int signal_number) {
    Event e;
    e.kind = Event::kInterrupt;
    e.status = signal_number;
    Push(std::move(e));
}

}  // namespace zemril_tool
