#include "Events.h"

#include <time.h>

#include <chrono>

#include "EventQueue.h"

namespace zemril_tool {
namespace {

// A payload larger than this is shown cut short (and not recorded); its length is still
// the one given.
constexpr unsigned long kMaxCopied = 1ul << 20;

// Leaked on purpose: a radio thread may still queue while the process exits.
zemril_common::EventQueue<Event>& Q() {
    static auto* queue = new zemril_common::EventQueue<Event>(kMaxHeldIndications, kMaxHeldBytes);
    return *queue;
}

void Push(Event event) { Q().Store(std::move(event)); }

// What an indication of `length` bytes holds of the tool's memory while it is queued.
size_t HeldBytes(unsigned long length) {
    return sizeof(Event) + (length < kMaxCopied ? length : kMaxCopied);
}

Event Copy(Event::Kind kind, unsigned int msg_id, void* data, unsigned long length,
           unsigned int channel) {
    Event e;
    e.kind = kind;
    e.msg_id = msg_id;
    e.length = length;
    e.channel = channel;
    clock_gettime(CLOCK_REALTIME, &e.when);
    e.arrived = std::chrono::steady_clock::now();
    if (data != nullptr && length > 0) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        e.payload.assign(bytes, bytes + (length < kMaxCopied ? length : kMaxCopied));
    }
    return e;
}

}  // namespace

bool NextEvent(Event* out, long timeout_ms) {
    if (timeout_ms >= 0) {
        return Q().Retrieve(out, std::chrono::milliseconds(timeout_ms), &out->dropped_after);
    }
    Q().Retrieve(out, &out->dropped_after);
    return true;
}

std::vector<Event> TakeEvents() { return Q().TakeAll(); }

void OnResponse(unsigned int msgId, int status, void* data, unsigned long length,
                unsigned int channel) {
    Event e = Copy(Event::kResponse, msgId, data, length, channel);
    e.status = status;
    Push(std::move(e));
}

void OnIndication(unsigned int msgId, void* data, unsigned long length, unsigned int channel) {
    // Copied only when the queue has room for it: a dropped one costs no memory.
    Q().Offer(HeldBytes(length),
              [&] { return Copy(Event::kIndication, msgId, data, length, channel); });
}

void OnInterrupt(int signal_number) {
    Event e;
    e.kind = Event::kInterrupt;
    e.status = signal_number;
    Push(std::move(e));
}

}  // namespace zemril_tool
