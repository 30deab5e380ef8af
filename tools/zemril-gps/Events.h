#pragma once

// What reaches the tool from the library's side, queued for the main thread. The callbacks
// run on the radio client library's threads: they only copy what they are given and queue
// it, and all printing happens on the main thread.
//
// The queue holds at most kMaxHeldIndications indications and kMaxHeldBytes of them, so
// that a modem flooding a slow terminal cannot take the tool's memory: past that, an
// indication is dropped, and the drop is counted with the event before it (dropped_after).
// Responses and interrupts are never dropped.

#include <stddef.h>
#include <time.h>

#include <chrono>
#include <vector>

namespace zemril_tool {

inline constexpr size_t kMaxHeldIndications = 4096;
inline constexpr size_t kMaxHeldBytes = 16u << 20;

struct Event {
    enum Kind { kResponse, kIndication, kInterrupt };
    Kind kind = kInterrupt;
    unsigned int msg_id = 0;
    int status = 0;            // responses only
    unsigned long length = 0;  // as the callback was given it
    unsigned int channel = 0;
    std::vector<unsigned char> payload;  // a copy, valid after the callback returned
    timespec when = {};                  // wall-clock time of arrival
    // The same on the steady clock, for measuring spans.
    std::chrono::steady_clock::time_point arrived;
    // Indications dropped right after this event, when the main thread fell behind.
    size_t dropped_after = 0;
};

// Waits for the next event, at most `timeout_ms` (forever when negative). Returns false
// when none came in time.
bool NextEvent(Event* out, long timeout_ms);

// The events queued so far, taken without waiting.
std::vector<Event> TakeEvents();

// The ResponseCallback and the indication callback the tool hands to the library.
void OnResponse(unsigned int msgId, int status, void* data, unsigned long length,
                unsigned int channel);
void OnIndication(unsigned int msgId, void* data, unsigned long length, unsigned int channel);

// What the interrupt watcher (Interrupts.h) is handed: queues a kInterrupt event with the
// signal's number as its status.
void OnInterrupt(int signal_number);

}  // namespace zemril_tool
