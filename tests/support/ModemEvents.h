#pragma once

// What the emulated modem's worker thread delivers, queued for the test's thread to wait
// for with a timeout, never a sleep.

#include <chrono>
#include <thread>
#include <vector>

#include "EventQueue.h"
#include "Patience.h"

namespace zemril_test {

struct ModemEvent {
    enum Kind { kResponse, kIndication };
    Kind kind;
    unsigned int msg_id;
    int status;  // responses only
    std::vector<unsigned char> payload;
    unsigned long length;
    unsigned int channel;
    std::thread::id thread;
};

// Process-wide, since a registered callback stays for the life of the process.
class ModemEvents {
  public:
    static void OnResponse(unsigned int msgId, int status, void* data, unsigned long length,
                           unsigned int channel) {
        Q().Store({ModemEvent::kResponse, msgId, status, Bytes(data, length), length, channel,
                   std::this_thread::get_id()});
    }
    static void OnIndication(unsigned int msgId, void* data, unsigned long length,
                             unsigned int channel) {
        Q().Store({ModemEvent::kIndication, msgId, 0, Bytes(data, length), length, channel,
                   std::this_thread::get_id()});
    }

    // The next event, waiting at most `timeout`. False when none came.
    static bool Next(ModemEvent* out, std::chrono::milliseconds timeout = kPatience) {
        return Q().Retrieve(out, timeout);
    }

  private:
    static zemril_common::EventQueue<ModemEvent>& Q() {
        static auto* q = new zemril_common::EventQueue<ModemEvent>;
        return *q;
    }
    static std::vector<unsigned char> Bytes(void* data, unsigned long length) {
        if (data == nullptr) return {};
        const unsigned char* p = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(p, p + length);
    }
};

}  // namespace zemril_test
