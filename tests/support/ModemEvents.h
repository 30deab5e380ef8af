#pragma once

// What the emulated modem's worker thread delivers, recorded for the test's thread to
// wait for: a small queue with a timed wait, never a sleep.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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
    // Generous: only a broken modem ever waits this long.
    static constexpr std::chrono::seconds kPatience{20};

    static void OnResponse(unsigned int msgId, int status, void* data, unsigned long length,
                           unsigned int channel) {
        Push({ModemEvent::kResponse, msgId, status, Bytes(data, length), length, channel,
              std::this_thread::get_id()});
    }
    static void OnIndication(unsigned int msgId, void* data, unsigned long length,
                             unsigned int channel) {
        Push({ModemEvent::kIndication, msgId, 0, Bytes(data, length), length, channel,
              std::this_thread::get_id()});
    }

    // The next event, waiting at most `timeout`. False when none came.
    static bool Next(ModemEvent* out, std::chrono::milliseconds timeout = kPatience) {
        Queue& q = Q();
        std::unique_lock<std::mutex> held(q.lock);
        if (!q.arrived.wait_for(held, timeout, [&q] { return !q.events.empty(); })) return false;
        *out = q.events.front();
        q.events.pop_front();
        return true;
    }

  private:
    struct Queue {
        std::mutex lock;
        std::condition_variable arrived;
        std::deque<ModemEvent> events;
    };
    static Queue& Q() {
        static Queue* q = new Queue;
        return *q;
    }
    static std::vector<unsigned char> Bytes(void* data, unsigned long length) {
        if (data == nullptr) return {};
        const unsigned char* p = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(p, p + length);
    }
    static void Push(ModemEvent e) {
        Queue& q = Q();
        {
            std::lock_guard<std::mutex> guard(q.lock);
            q.events.push_back(std::move(e));
        }
        q.arrived.notify_all();
    }
};

}  // namespace zemril_test
