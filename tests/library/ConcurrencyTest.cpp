// The threads the interface allows at once: a registration while the emulated modem's
// thread delivers indications, requests on several threads while that thread delivers
// their answers, and many requests at once on one connection. Run under
// ThreadSanitizer, these show any unsynchronised access; in every build they check what
// arrived.

#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Emulator.h"
#include "EmulatorTest.h"
#include "EventQueue.h"
#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"
#include "NamedRequests.h"
#include "Patience.h"
#include "RunTogether.h"

using namespace zemril_test;

namespace {

void Sink(unsigned int, int, void*, unsigned long, unsigned int) {}

class Concurrency : public EmulatorTest {
  protected:
    void SetUp() override {
        EmulatorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
        client = gZEMRILC_Handle;
        first_call = emu->call_count();
        ClearLines();
    }
    void TearDown() override { GpsClose(); }

    void* client = nullptr;
    unsigned long first_call = 0;  // the emulator's first call after the open
};

// What the indication callback saw. The channels are written on the modem's thread only
// and read once it has delivered everything.
constexpr unsigned kMaxDelivered = 1u << 16;
unsigned gDeliveredChannels[kMaxDelivered];
std::thread::id gDeliveryThread;
std::atomic<unsigned> gDelivered{0};
// What the stack set up for its callback before registering it, plain data that nothing
// but the registration orders with the modem's thread; and the deliveries that did not
// see it.
int gStackState = 0;
constexpr int kStackReady = 1;
unsigned gDeliveredUnready = 0;

void CountingCallback(unsigned int msgId, void*, unsigned long, unsigned int channel) {
    const unsigned n = gDelivered.load(std::memory_order_relaxed);
    if (msgId == 4007 && n < kMaxDelivered) gDeliveredChannels[n] = channel;
    gDeliveredUnready += gStackState != kStackReady;
    gDeliveryThread = std::this_thread::get_id();
    gDelivered.store(n + 1, std::memory_order_release);
}

// Holds the registering thread in the line RegisterCallback logs once the callback is
// stored, until the modem's thread has delivered to it: otherwise the log's own lock would
// order the two threads whatever the registration does.
void AwaitFirstDelivery() {
    SpinUntil([] { return gDelivered.load(std::memory_order_acquire) != 0; });
}

// The responses the recorder received, by channel, and the threads they came on.
class Responses {
  public:
    struct Response {
        unsigned int msg_id;
        int status;
        void* data;
        unsigned long length;
        unsigned int channel;
        std::thread::id thread;
    };

    static void Record(unsigned int msgId, int status, void* data, unsigned long length,
                       unsigned int channel) {
        Q().Store({msgId, status, data, length, channel, std::this_thread::get_id()});
    }
    // Waits for the response on `channel`, at most `timeout`; false when none came.
    static bool WaitFor(unsigned int channel, std::chrono::seconds timeout) {
        return Q().WaitFor([channel](const Response& r) { return r.channel == channel; }, timeout);
    }
    // Every response received so far, taken.
    static std::vector<Response> TakeReceived() { return Q().TakeAll(); }

  private:
    static zemril_common::EventQueue<Response>& Q() {
        static auto* q = new zemril_common::EventQueue<Response>;
        return *q;
    }
};

}  // namespace

TEST_F(Concurrency, RegistrationWhileTheModemsThreadDeliversIndications) {
    // A sender numbers its requests through the channel, and the modem follows each with
    // indication 4007 on its own thread, on that channel. The stream runs until the
    // callback has seen enough of it, so the registration lands mid-stream, on a third
    // thread, which has set up what the callback reads just before. Under ThreadSanitizer
    // a registration that does not publish that state is a race.
    LoadScenario("on 210 indicate 4007 0a\n");
    constexpr long kBefore = 100;
    constexpr unsigned kAfter = 100;
    std::atomic<unsigned> sent{0};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        for (unsigned i = 0; !stop.load() && i < kMaxDelivered; ++i) {
            EXPECT_EQ(IndLppRequestAssistData(nullptr, 0, nullptr, i), ZEMRIL_GPS_SUCCESS);
            sent.store(i + 1);
        }
    });
    // Delivered to the relay so far: the sends minus what the modem still holds. The sends
    // are counted first: any made after that only add to what the modem holds, so the
    // difference never counts more than were delivered, however long this thread is held
    // up between the two reads.
    auto handed_to_relay = [&] {
        const long sends = static_cast<long>(sent.load());
        return sends - static_cast<long>(emu->modem_pending());
    };
    EXPECT_TRUE(
        SpinUntil([&] { return handed_to_relay() >= kBefore || sent.load() == kMaxDelivered; }));
    gStackState = kStackReady;
    OnThisThreadsNextLine(&AwaitFirstDelivery);
    EXPECT_EQ(RegisterCallback(&CountingCallback), ZEMRIL_GPS_SUCCESS);
    EXPECT_TRUE(
        SpinUntil([&] { return gDelivered.load() >= kAfter || sent.load() == kMaxDelivered; }));
    stop = true;
    sender.join();
    ASSERT_TRUE(SpinUntil([&] { return emu->modem_pending() == 0; })) << "the modem never drained";

    // Every indication was either dropped for want of a callback or delivered; from the
    // first one delivered on, all were, in order, on the modem's thread.
    const unsigned total = sent.load();
    const unsigned delivered = gDelivered.load();
    ASSERT_GE(delivered, kAfter);
    ASSERT_LE(delivered, total - kBefore);
    const unsigned first = total - delivered;
    for (unsigned i = 0; i < delivered; ++i) {
        ASSERT_EQ(gDeliveredChannels[i], first + i) << "delivery " << i;
    }
    EXPECT_NE(gDeliveryThread, std::this_thread::get_id());
    EXPECT_EQ(gDeliveredUnready, 0u) << "the callback ran before the state it was set up with";
    unsigned dropped = 0;
    for (const LogLine& l : Lines()) {
        if (l.text == RelayNoCallback().text) ++dropped;
    }
    EXPECT_EQ(dropped, first);
}

TEST_F(Concurrency, ResponsesArriveOnTheModemsThreadWhileRequestsAreStillBeingSent) {
    // Eight threads send; the modem answers each send on its own thread. Each thread waits
    // for the answer to its first send before it sends the rest, so answers are being
    // delivered while every thread still has requests to send. Even sends are answered to
    // a recorder, odd ones to the library's ready-made logger, which then runs on the
    // modem's thread.
    LoadScenario("on any respond 0\n");
    constexpr int kThreads = 8, kSends = 100;
    auto channel_of = [](int t, int i) { return static_cast<unsigned>(t * kSends + i); };
    int failures[kThreads] = {};
    const std::vector<std::thread::id> senders = RunTogether(kThreads, [&](int t) {
        for (int i = 0; i < kSends; ++i) {
            const ResponseCallback cb = i % 2 ? &ZEMRilClient_OnResponse : &Responses::Record;
            failures[t] +=
                RequestAGPS(3000 + t, nullptr, i, cb, channel_of(t, i)) != ZEMRIL_GPS_SUCCESS;
            if (i == 0) failures[t] += !Responses::WaitFor(channel_of(t, 0), kPatience);
        }
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    ASSERT_TRUE(SpinUntil([&] { return emu->modem_pending() == 0; })) << "the modem never drained";

    // Each send answered exactly once, with its own id and channel, on the one modem thread.
    std::vector<std::pair<unsigned, unsigned>> recorded, want_recorded;
    std::set<std::thread::id> answering;
    for (const Responses::Response& r : Responses::TakeReceived()) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.data, nullptr);
        EXPECT_EQ(r.length, 0u);
        recorded.emplace_back(r.channel, r.msg_id);
        answering.insert(r.thread);
    }
    std::vector<std::string> logged, want_logged;
    for (const LogLine& l : Lines(kMain)) {
        if (l.text.rfind("ZEMRilClient_OnResponse(msgId(", 0) == 0) logged.push_back(l.text);
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kSends; ++i) {
            if (i % 2 == 0) {
                want_recorded.emplace_back(channel_of(t, i), 3000 + t);
                continue;
            }
            want_logged.push_back("ZEMRilClient_OnResponse(msgId(" + std::to_string(3000 + t) +
                                  "), status(0), data(0x" + Ptr(nullptr) +
                                  "), length(0), channel(" + std::to_string(channel_of(t, i)) +
                                  ")++");
        }
    }
    std::sort(recorded.begin(), recorded.end());
    std::sort(logged.begin(), logged.end());
    std::sort(want_logged.begin(), want_logged.end());
    EXPECT_TRUE(recorded == want_recorded) << "every recorded answer exactly once";
    EXPECT_TRUE(logged == want_logged) << "every logged answer exactly once";
    ASSERT_EQ(answering.size(), 1u) << "answers came on more than one thread";
    EXPECT_EQ(std::count(senders.begin(), senders.end(), *answering.begin()), 0);
    EXPECT_NE(*answering.begin(), std::this_thread::get_id());
}

TEST_F(Concurrency, EightThreadsSendingAtOnceEachReachRilcSendOnceWithTheirArguments) {
    // Thread t alternates between the t-th named request and RequestAGPS with an id of its
    // own; each send has a payload address and a length nobody else uses.
    constexpr int kThreads = 8, kSends = 200;
    static unsigned char payloads[kThreads][kSends];
    auto id_of = [&](int t, int i) { return i % 2 ? 1000u + t : kNamedRequests[t].id; };
    auto length_of = [](int t, int i) { return t * kSends + i; };

    int refused[kThreads] = {};
    RunTogether(kThreads, [&](int t) {
        for (int i = 0; i < kSends; ++i) {
            void* data = &payloads[t][i];
            const int status = i % 2 ? RequestAGPS(id_of(t, i), data, length_of(t, i), &Sink, t)
                                     : kNamedRequests[t].fn(data, length_of(t, i), &Sink, t);
            refused[t] += status != ZEMRIL_GPS_SUCCESS;
        }
    });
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
