// The library loaded, used and unloaded by a positioning stack that finds it by name, as a
// stack does: this executable does not link it. The radio client library keeps the relay
// registered and the helper stays process-wide, so dlclose must leave the library mapped.
// Each test starts in a fresh process, before the library is loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Emulator.h"
#include "EmulatorTest.h"
#include "ExpectedLines.h"
#include "LogCapture.h"
#include "ModemEvents.h"
#include "Patience.h"

using namespace zemril_test;

namespace {

constexpr const char kLibrary[] = "libzemril-gps.so";

// The functions a stack calls, looked up in the loaded library.
struct GpsLibrary {
    void* handle = nullptr;
    decltype(&RegisterCallback) register_callback = nullptr;
    decltype(&GpsOpen) open = nullptr;
    decltype(&GpsClose) close = nullptr;

    bool Load() {
        handle = dlopen(kLibrary, RTLD_NOW);
        if (handle == nullptr) return false;
        register_callback =
            reinterpret_cast<decltype(register_callback)>(dlsym(handle, "RegisterCallback"));
        open = reinterpret_cast<decltype(open)>(dlsym(handle, "GpsOpen"));
        close = reinterpret_cast<decltype(close)>(dlsym(handle, "GpsClose"));
        return register_callback != nullptr && open != nullptr && close != nullptr;
    }
    // The pointers are forgotten with the handle, as a stack forgets them.
    int Unload() {
        const int rc = dlclose(handle);
        *this = GpsLibrary{};
        return rc;
    }
};

bool StillLoaded() {
    void* again = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (again != nullptr) dlclose(again);
    return again != nullptr;
}

// The stack's callback. The first indication holds the modem's thread inside it, and so
// inside the library's relay that called it, until the test lets go: the library is
// unloaded while the radio client library is delivering, and everything after the first
// indication arrives once it is unloaded.
class HeldCallback {
  public:
    static void OnIndication(unsigned int msgId, void* data, unsigned long length,
                             unsigned int channel) {
        ModemEvents::OnIndication(msgId, data, length, channel);
        Gate& g = G();
        std::unique_lock<std::mutex> held(g.lock);
        if (g.held_once) return;
        g.held_once = true;
        g.changed.notify_all();
        // Bounded, so that a failed test ends rather than hangs.
        g.changed.wait_for(held, 2 * kPatience, [&g] { return g.released; });
    }
    // Waits until the modem's thread is held in the callback.
    static bool AwaitHeld() {
        Gate& g = G();
        std::unique_lock<std::mutex> held(g.lock);
        return g.changed.wait_for(held, kPatience, [&g] { return g.held_once; });
    }
    static void Release() {
        Gate& g = G();
        {
            std::lock_guard<std::mutex> guard(g.lock);
            g.released = true;
        }
        g.changed.notify_all();
    }

  private:
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool held_once = false;
        bool released = false;
    };
    // Leaked on purpose: the modem's thread may still wait on it while the process exits.
    static Gate& G() {
        static Gate* g = new Gate;
        return *g;
    }
};

class Unload : public EmulatorTest {};

}  // namespace

TEST_F(Unload, IndicationsKeepReachingTheCallbackAfterTheLibraryIsUnloaded) {
    // A stream of timed indications, one byte of payload each, ids from the catalogue.
    constexpr unsigned int kStream = 20;
    std::string scenario;
    for (unsigned int i = 0; i < kStream; ++i) {
        scenario += Format("after %ums indicate %u %02x\n", 10 * i, 4001 + i, i);
    }
    char what[256] = {};
    ASSERT_EQ(emu->load_scenario(scenario.c_str(), what, sizeof(what)), 0) << what;

    GpsLibrary gps;
    ASSERT_TRUE(gps.Load()) << dlerror();
    ASSERT_EQ(gps.register_callback(&HeldCallback::OnIndication), ZEMRIL_GPS_SUCCESS);
    ASSERT_EQ(gps.open(), ZEMRIL_GPS_SUCCESS);

    ASSERT_TRUE(HeldCallback::AwaitHeld()) << "no indication came from the modem";
    EXPECT_EQ(gps.Unload(), 0);
    EXPECT_TRUE(StillLoaded());
    HeldCallback::Release();

    // The one that was being delivered and every one after it, in order, on the modem's
    // thread.
    for (unsigned int i = 0; i < kStream; ++i) {
        SCOPED_TRACE(i);
        ModemEvent e{};
        ASSERT_TRUE(ModemEvents::Next(&e)) << "the modem's indications stopped";
        EXPECT_EQ(e.kind, ModemEvent::kIndication);
        EXPECT_EQ(e.msg_id, 4001 + i);
        EXPECT_EQ(e.payload, std::vector<unsigned char>{static_cast<unsigned char>(i)});
        EXPECT_NE(e.thread, std::this_thread::get_id());
    }
    // Raised on this thread through the handler the library registered.
    unsigned char payload[2] = {0x0a, 0x0b};
    ASSERT_EQ(emu->raise_indication(4007, payload, sizeof(payload), 6), 0);
    ModemEvent e{};
    ASSERT_TRUE(ModemEvents::Next(&e));
    EXPECT_EQ(e.msg_id, 4007u);
    EXPECT_EQ(e.channel, 6u);
    EXPECT_EQ(e.thread, std::this_thread::get_id());

    // Loaded again, it is the library as it was left: callback registered, connection open.
    ASSERT_TRUE(gps.Load()) << dlerror();
    EXPECT_EQ(gps.register_callback(&ModemEvents::OnIndication), ZEMRIL_GPS_CALLBACK_ALREADY_SET);
    EXPECT_EQ(emu->open_connections(), 1);
    EXPECT_EQ(gps.close(), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(emu->open_connections(), 0);
    EXPECT_EQ(gps.Unload(), 0);
}

// Under valgrind's memcheck (the memcheck suite, and the Memcheck test of this one) the
// cycles also lose no block.
TEST_F(Unload, FiftyLoadOpenCloseUnloadCyclesCreateOneHelper) {
    constexpr int kCycles = 50;
    for (int i = 0; i < kCycles; ++i) {
        SCOPED_TRACE(i);
        GpsLibrary gps;
        ASSERT_TRUE(gps.Load()) << dlerror();
        ASSERT_EQ(gps.open(), ZEMRIL_GPS_SUCCESS);
        ASSERT_EQ(gps.close(), ZEMRIL_GPS_SUCCESS);
        ASSERT_EQ(gps.Unload(), 0);
    }

    const std::vector<LogLine> lines = Lines(kRadio);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), CreateInstance()), 1);
    // Initialised once, so the radio client library was loaded once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Radio("Init")), 1);
    EXPECT_EQ(emu->entry_call_count(ZEMU_RILC_OPEN_V2), static_cast<unsigned long>(kCycles));
    EXPECT_EQ(emu->open_connections(), 0);
}
