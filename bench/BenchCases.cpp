/*
 * Loads the emulated client library and assembles the one Fixture both benchmark drivers run their
 * cases on. Prepare triggers Open, which resolves the emulator's entry points by name, resets it,
 * opens the GPS connection and then collects the send function, the connection and the handler.
 * RegisterSink installs the empty callback separately, so that a driver can first measure
 * indications that find none.
 */
#include "BenchCases.h"

#include <dlfcn.h>
#include <stdio.h>

#include "GpsState.h"
#include "ZemuControl.h"

namespace zemril_bench {
namespace {

unsigned char gPayload[kLength] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
bool gSinkRegistered = false;
Fixture gFixture;

void IndicationSink(unsigned int, void*, unsigned long, unsigned int) {}
void ResponseSink(unsigned int, int, void*, unsigned long, unsigned int) {}

template <typename Fn>
bool Bind(void* lib, Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(dlsym(lib, name));
    if (slot == nullptr) fprintf(stderr, "bench: %s not found in libzemril-client.so\n", name);
    return slot != nullptr;
}

Fixture* Open() {
    // The same object the library loads: the one the library search path finds.
    void* lib = dlopen("libzemril-client.so", RTLD_NOW);
    if (lib == nullptr) {
        fprintf(stderr, "bench: %s (put the emulator on LD_LIBRARY_PATH)\n", dlerror());
        return nullptr;
    }
    Fixture* f = &gFixture;
    decltype(&zemu_reset) reset = nullptr;
    decltype(&zemu_set_recording) set_recording = nullptr;
    decltype(&zemu_handler) handler = nullptr;
    if (!Bind(lib, f->send, "RILC_Send") || !Bind(lib, reset, "zemu_reset") ||
        !Bind(lib, set_recording, "zemu_set_recording") || !Bind(lib, handler, "zemu_handler")) {
        return nullptr;
    }
    reset();
    if (GpsOpen() != ZEMRIL_GPS_SUCCESS) {
        fprintf(stderr, "bench: GpsOpen failed\n");
        return nullptr;
    }
    set_recording(0);
    // Read after GpsOpen, which opens the connection and registers the handler; before it neither
    // is there to collect.
    f->relay = handler();
    f->client = gZEMRILC_Handle;
    f->sink = IndicationSink;
    f->response = ResponseSink;
    f->payload = gPayload;
    return f;
}

}  // namespace

const Fixture* Prepare() {
    // The initializer runs once, so a failure is kept too: later calls return the same null
    // without trying again.
    static const Fixture* fixture = Open();
    return fixture;
}

void RegisterSink() {
    if (gSinkRegistered) return;
    RegisterCallback(IndicationSink);
    gSinkRegistered = true;
}

bool SinkRegistered() { return gSinkRegistered; }

}  // namespace zemril_bench
