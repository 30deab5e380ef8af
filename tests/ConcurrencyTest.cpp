// The threads the interface allows at once: a registration while the radio side delivers
// indications, and many requests on one open connection. Run under ThreadSanitizer,
// these show any unsynchronised access; in every build they check what arrived.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Emulator.h"
#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"
#include "ZEMRilGps.h"

using namespace zemril_test;

namespace {

void Sink(unsigned int, int, void*, unsigned long, unsigned int) {}

// Waits by yielding, never by sleeping: the condition is another thread's progress.
template <typename Condition>
void SpinUntil(Condition done) {
    while (!done()) std::this_thread::yield();
}

class Concurrency : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = LoadEmulator();
        ASSERT_NE(emu, nullptr) << "this scenario needs the emulator on the search path";
        emu->reset();
        ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
        client = gZEMRILC_Handle;
        first_call = emu->call_count();
        ClearLines();
    }
    void TearDown() override { GpsClose(); }

    const EmulatorApi* emu = nullptr;
    void* client = nullptr;
    unsigned long first_call = 0;  // the emulator's first call after the open
};

// What the callback saw; written on the radio thread only, read after it has ended.
constexpr unsigned kMaxDelivered = 1u << 16;
unsigned gDeliveredChannels[kMaxDelivered];
std::atomic<unsigned> gDelivered{0};

void CountingCallback(unsigned int msgId, void*, unsigned long, unsigned int channel) {
    const unsigned n = gDelivered.load(std::memory_order_relaxed);
    if (msgId == 4007 && n < kMaxDelivered) gDeliveredChannels[n] = channel;
    gDelivered.store(n + 1, std::memory_order_release);
}

}  // namespace

TEST_F(Concurrency, RegistrationWhileIndicationsArriveOnAnotherThread) {
    // The radio thread numbers its indications through the channel and runs until the
    // callback has seen enough of them, so the registration lands mid-stream.
    constexpr unsigned kBefore = 200, kAfter = 200;
    unsigned char payload[4] = {1, 2, 3, 4};
    std::atomic<unsigned> raised{0};
    std::atomic<bool> stop{false};
    std::thread radio([&] {
        for (unsigned i = 0; !stop.load() && i < kMaxDelivered; ++i) {
            emu->raise_indication(4007, payload, sizeof(payload), i);
            raised.store(i + 1);
        }
    });
    SpinUntil([&] { return raised.load() >= kBefore; });
    EXPECT_EQ(RegisterCallback(&CountingCallback), ZEMRIL_GPS_SUCCESS);
    SpinUntil([&] { return gDelivered.load() >= kAfter || raised.load() == kMaxDelivered; });
    stop = true;
    radio.join();

    // Every indication was either dropped for want of a callback or delivered; from the
    // first one delivered on, all were, in order.
    const unsigned total = raised.load();
    const unsigned delivered = gDelivered.load();
    ASSERT_GE(delivered, kAfter);
    ASSERT_LE(delivered, total - kBefore);
    const unsigned first = total - delivered;
    for (unsigned i = 0; i < delivered; ++i) {
        ASSERT_EQ(gDeliveredChannels[i], first + i) << "delivery " << i;
    }
    unsigned dropped = 0;
    for (const LogLine& l : Lines()) {
        if (l.text == RelayNoCallback().text) ++dropped;
    }
    EXPECT_EQ(dropped, first);
}

TEST_F(Concurrency, EightThreadsSendingAtOnceEachReachRilcSendOnceWithTheirArguments) {
    // Thread t alternates between the t-th named request and RequestAGPS with an id of its
    // own; each send has a payload address and a length nobody else uses.
    using Operation = int (*)(void*, int, ResponseCallback, unsigned int);
#define ZEMRIL_ROW(name, id) {&name, id},
    const struct {
        Operation fn;
        unsigned int id;
    } named[] = {ZEMRIL_GPS_REQUESTS(ZEMRIL_ROW)};
#undef ZEMRIL_ROW
    constexpr int kThreads = 8, kSends = 200;
    static unsigned char payloads[kThreads][kSends];
    auto id_of = [&](int t, int i) { return i % 2 ? 1000u + t : named[t].id; };
    auto length_of = [](int t, int i) { return t * kSends + i; };

    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    int refused[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            SpinUntil([&] { return go.load(); });
            for (int i = 0; i < kSends; ++i) {
                void* data = &payloads[t][i];
                const int status = i % 2 ? RequestAGPS(id_of(t, i), data, length_of(t, i), &Sink, t)
                                         : named[t].fn(data, length_of(t, i), &Sink, t);
                refused[t] += status != ZEMRIL_GPS_SUCCESS;
            }
        });
    }
    SpinUntil([&] { return ready.load() == kThreads; });
    go = true;
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(refused[t], 0) << "thread " << t;

    // The sends as RILC_Send received them, and each thread's in its own order.
    using Send = std::tuple<unsigned int, unsigned long, unsigned int, void*>;
    std::vector<Send> got;
    std::vector<long> last_length(kThreads, -1);
    ASSERT_EQ(emu->call_count() - first_call, static_cast<unsigned long>(kThreads * kSends));
    for (unsigned long n = first_call; n < emu->call_count(); ++n) {
        const ZemuCall c = emu->Call(n);
        ASSERT_EQ(c.entry, ZEMU_RILC_SEND);
        EXPECT_EQ(c.client, client);
        EXPECT_EQ(c.callback, &Sink);
        ASSERT_LT(c.channel, static_cast<unsigned>(kThreads));
        EXPECT_GT(static_cast<long>(c.length), last_length[c.channel]) << "send " << n;
        last_length[c.channel] = static_cast<long>(c.length);
        got.emplace_back(c.channel, c.length, c.msg_id, c.data);
    }
    std::vector<Send> want;
    std::vector<std::string> want_lines;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kSends; ++i) {
            want.emplace_back(t, length_of(t, i), id_of(t, i), &payloads[t][i]);
            want_lines.push_back(
                RequestLine(id_of(t, i), &payloads[t][i], length_of(t, i), &Sink).text);
        }
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_TRUE(got == want) << "every send exactly once, with its own arguments";

    // Each entry line names its own send's arguments.
    std::vector<std::string> entry_lines;
    unsigned send_lines = 0;
    for (const LogLine& l : Lines()) {
        if (l.buffer == kMain) entry_lines.push_back(l.text);
        send_lines += l == Radio("Send");
    }
    std::sort(entry_lines.begin(), entry_lines.end());
    std::sort(want_lines.begin(), want_lines.end());
    EXPECT_TRUE(entry_lines == want_lines);
    EXPECT_EQ(send_lines, static_cast<unsigned>(kThreads * kSends));
}
