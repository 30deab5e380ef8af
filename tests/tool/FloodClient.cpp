// A libzemril-client.so whose modem floods: once a handler is registered, a thread of its
// own raises ZEMRIL_FLOOD_INDICATIONS indications of ZEMRIL_FLOOD_BYTES bytes each, as fast
// as the handler takes them, and then says so on standard error. Indication i is 4007 on
// channel i, its payload i's low byte over and over, so that each is told apart from the
// rest. Sends are refused; the close stops the flood and returns once no call to the
// handler runs.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zemril-gps/RilClientApi.h>

#include <atomic>
#include <thread>
#include <vector>

#define FLOOD_EXPORT __attribute__((visibility("default")))

namespace {

int gConnection;

struct Flood {
    std::thread thread;
    std::atomic<bool> stop{false};
};

// Leaked on purpose, like a real client library's state: nothing is destroyed at exit.
Flood& F() {
    static Flood* flood = new Flood;
    return *flood;
}

unsigned long Setting(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? strtoul(value, nullptr, 10) : 0;
}

void Raise(UnsolicitedResponseHandler handler) {
    const unsigned long count = Setting("ZEMRIL_FLOOD_INDICATIONS");
    const unsigned long bytes = Setting("ZEMRIL_FLOOD_BYTES");
    std::vector<unsigned char> payload(bytes);
    unsigned long raised = 0;
    for (; raised < count && !F().stop.load(); ++raised) {
        memset(payload.data(), static_cast<int>(raised & 0xff), payload.size());
        handler(4007, payload.empty() ? nullptr : payload.data(), payload.size(),
                static_cast<unsigned int>(raised));
    }
    fprintf(stderr, "flood client: %lu indications of %lu bytes raised\n", raised, bytes);
}

}  // namespace

extern "C" {

FLOOD_EXPORT void* RILC_Open(void) { return nullptr; }
FLOOD_EXPORT void* RILC_OpenV2(const char*) { return &gConnection; }
FLOOD_EXPORT int RILC_Close(void* client) {
    if (client != &gConnection) return 1;
    Flood& f = F();
    f.stop.store(true);
    if (f.thread.joinable() && f.thread.get_id() != std::this_thread::get_id()) f.thread.join();
    return 0;
}
FLOOD_EXPORT int RILC_Reconnect(void*) { return 0; }
FLOOD_EXPORT int RILC_RegisterUnsolicitedHandler(void* client, UnsolicitedResponseHandler handler) {
    Flood& f = F();
    if (client != &gConnection || handler == nullptr || f.thread.joinable()) return 1;
    f.thread = std::thread(Raise, handler);
    return 0;
}
FLOOD_EXPORT int RILC_Send(void*, unsigned int, void*, unsigned long, ResponseCallback,
                           unsigned int) {
    return 1;
}
FLOOD_EXPORT int RILC_SetIndicationFilter(void*, int*, unsigned long) { return 0; }

}  // extern "C"
