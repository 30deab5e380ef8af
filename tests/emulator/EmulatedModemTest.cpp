// The emulated modem behind the library: scenarios loaded through the control interface,
// answers and indications delivered on the modem's own thread through the library, as a
// real radio client library delivers them. Each test starts in a fresh process.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zemril-gps/ZEMRilGps.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Emulator.h"
#include "EmulatorTest.h"
#include "LogCapture.h"
#include "ModemEvents.h"
#include "Patience.h"

using namespace zemril_test;

namespace {

using Bytes = std::vector<unsigned char>;

class EmulatedModem : public EmulatorTest {
  protected:
    void TearDown() override { GpsClose(); }

    void OpenWith(UnsolicitedResponseHandler callback) {
        ASSERT_EQ(RegisterCallback(callback), ZEMRIL_GPS_SUCCESS);
        ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    }
    static ModemEvent Next() {
        ModemEvent e{};
        EXPECT_TRUE(ModemEvents::Next(&e)) << "nothing came from the modem";
        return e;
    }
};

void ExpectResponse(const ModemEvent& e, unsigned int id, int status, const Bytes& payload,
                    unsigned int channel) {
    EXPECT_EQ(e.kind, ModemEvent::kResponse);
    EXPECT_EQ(e.msg_id, id);
    EXPECT_EQ(e.status, status);
    EXPECT_EQ(e.payload, payload);
    EXPECT_EQ(e.length, payload.size());
    EXPECT_EQ(e.channel, channel);
}

void ExpectIndication(const ModemEvent& e, unsigned int id, const Bytes& payload,
                      unsigned int channel) {
    EXPECT_EQ(e.kind, ModemEvent::kIndication);
    EXPECT_EQ(e.msg_id, id);
    EXPECT_EQ(e.payload, payload);
    EXPECT_EQ(e.length, payload.size());
    EXPECT_EQ(e.channel, channel);
}

TEST_F(EmulatedModem, AnswersAnAcceptedSendOnItsOwnThreadThroughTheSendsCallback) {
    LoadScenario("on 210 respond 7 01ff");
    OpenWith(&ModemEvents::OnIndication);
    unsigned char payload[2] = {0x0a, 0x0b};
    ASSERT_EQ(IndLppRequestAssistData(payload, 2, &ModemEvents::OnResponse, 3), ZEMRIL_GPS_SUCCESS);

    const ModemEvent e = Next();
    ExpectResponse(e, 210, 7, {0x01, 0xff}, 3);
    EXPECT_NE(e.thread, std::this_thread::get_id());
}

TEST_F(EmulatedModem, ScriptedIndicationsReachTheCallbackThroughTheRelayInTimeOrder) {
    // Written out of order: the times decide. 4101 is decoded by the relay, not forwarded.
    LoadScenario(
        "after 40ms indicate 4003\n"
        "after 0ms indicate 4007 0a0b0c\n"
        "after 20ms indicate 4101 01\n");
    OpenWith(&ModemEvents::OnIndication);

    const ModemEvent first = Next();
    ExpectIndication(first, 4007, {0x0a, 0x0b, 0x0c}, 0);
    EXPECT_NE(first.thread, std::this_thread::get_id());
    ExpectIndication(Next(), 4003, {}, 0);

    const std::vector<LogLine> lines = Lines(kMain);
    const LogLine state = MainInfo("UE position update request state=START(01)");
    const LogLine name = MainInfo(
        "ZEMRilClient__OnUnsolicitedResponse() RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA = 4007");
    EXPECT_NE(std::find(lines.begin(), lines.end(), state), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end());
}

TEST_F(EmulatedModem, OnRulesFollowTheSendInTheirOrderAndAnyTakesOnlyUnnamedIds) {
    LoadScenario(
        "on any respond 5\n"
        "on 210 indicate 4001 aa\n"
        "on 210 respond 0\n"
        "on 210 after 30ms indicate 4002\n");
    OpenWith(&ModemEvents::OnIndication);

    ASSERT_EQ(RequestAGPS(210, nullptr, 0, &ModemEvents::OnResponse, 9), ZEMRIL_GPS_SUCCESS);
    ExpectIndication(Next(), 4001, {0xaa}, 9);
    ExpectResponse(Next(), 210, 0, {}, 9);
    ExpectIndication(Next(), 4002, {}, 9);

    ASSERT_EQ(RequestAGPS(4000000000u, nullptr, 0, &ModemEvents::OnResponse, 1),
              ZEMRIL_GPS_SUCCESS);
    ExpectResponse(Next(), 4000000000u, 5, {}, 1);
}

TEST_F(EmulatedModem, RefusedSendGivesThreeAndNoAnswer) {
    LoadScenario("refuse 203\non any respond 0\n");
    OpenWith(&ModemEvents::OnIndication);

    EXPECT_EQ(GpsMoLocationReq(nullptr, 0, &ModemEvents::OnResponse, 1), ZEMRIL_GPS_SEND_REFUSED);
    EXPECT_EQ(emu->LastCall().result, 1);
    // Anything owed to the refused send would have come before this answer.
    ASSERT_EQ(IndLppRequestAssistData(nullptr, 0, &ModemEvents::OnResponse, 1), ZEMRIL_GPS_SUCCESS);
    ExpectResponse(Next(), 210, 0, {}, 1);
}

TEST_F(EmulatedModem, AfterAResetTheModemPlaysNothingUntilAScenarioLoads) {
    LoadScenario("after 0ms indicate 4007\non any respond 0\n");
    emu->reset();
    OpenWith(&ModemEvents::OnIndication);
    ASSERT_EQ(IndLppRequestAssistData(nullptr, 0, &ModemEvents::OnResponse, 1), ZEMRIL_GPS_SUCCESS);
    // Nothing queued, nothing on its way, nothing delivered.
    EXPECT_EQ(emu->modem_pending(), 0u);
    ModemEvent e{};
    EXPECT_FALSE(ModemEvents::Next(&e, std::chrono::milliseconds(0))) << e.msg_id;

    LoadScenario("on 211 respond 0\n");
    ASSERT_EQ(LppProvideLocationInfoInd(nullptr, 0, &ModemEvents::OnResponse, 1),
              ZEMRIL_GPS_SUCCESS);
    ExpectResponse(Next(), 211, 0, {}, 1);
}

TEST_F(EmulatedModem, MalformedScenarioRefusesEveryOpenUntilAReset) {
    char what[256] = {};
    EXPECT_EQ(emu->load_scenario("on 210 respond 0\nrefuse\n", what, sizeof(what)), 2);
    EXPECT_STREQ(what, "'refuse' needs a message id");

    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);
    EXPECT_EQ(emu->open_connections(), 0);

    emu->reset();
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
}

// Callbacks that call back into the library from the modem's thread: the emulator must
// not hold its lock while they run, and a close from inside must not wait for itself.
std::atomic<int> gSendFromIndication{-1};
std::atomic<int> gCloseFromResponse{-1};

void SendingIndication(unsigned int msgId, void* data, unsigned long length, unsigned int channel) {
    gSendFromIndication = IndLppRequestAssistData(nullptr, 0, &ModemEvents::OnResponse, 4);
    ModemEvents::OnIndication(msgId, data, length, channel);
}

void ClosingResponse(unsigned int msgId, int status, void* data, unsigned long length,
                     unsigned int channel) {
    gCloseFromResponse = GpsClose();
    ModemEvents::OnResponse(msgId, status, data, length, channel);
}

TEST_F(EmulatedModem, CallbacksMaySendAndCloseFromTheModemsThread) {
    LoadScenario("after 0ms indicate 4007\non 210 respond 0\non 203 respond 0\n");
    OpenWith(&SendingIndication);

    ExpectIndication(Next(), 4007, {}, 0);
    EXPECT_EQ(gSendFromIndication, ZEMRIL_GPS_SUCCESS);
    ExpectResponse(Next(), 210, 0, {}, 4);

    ASSERT_EQ(GpsMoLocationReq(nullptr, 0, &ClosingResponse, 2), ZEMRIL_GPS_SUCCESS);
    ExpectResponse(Next(), 203, 0, {}, 2);
    EXPECT_EQ(gCloseFromResponse, ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(emu->open_connections(), 0);
}

TEST_F(EmulatedModem, CloseDropsWhatTheConnectionStillHadComing) {
    // The answer to 210 is held an hour away, so that nothing but the close can take it from
    // the modem's queue, however slow the machine.
    LoadScenario("on 210 after 3600000ms respond 0\non 211 respond 0\n");
    OpenWith(&ModemEvents::OnIndication);
    ASSERT_EQ(IndLppRequestAssistData(nullptr, 0, &ModemEvents::OnResponse, 1), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(emu->modem_pending(), 1u);
    GpsClose();
    EXPECT_EQ(emu->modem_pending(), 0u) << "the closed connection's answer is still queued";

    // The next connection is answered as usual.
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    ASSERT_EQ(LppProvideLocationInfoInd(nullptr, 0, &ModemEvents::OnResponse, 1),
              ZEMRIL_GPS_SUCCESS);
    ExpectResponse(Next(), 211, 0, {}, 1);
}

// A scenario's held call returns only when another one plays, as a failed call; other
// calls go on meanwhile.
TEST_F(EmulatedModem, HeldCallsReturnAsFailedOnceAnotherScenarioPlays) {
    const auto await_calls = [this](ZemuEntry entry) {
        return SpinUntil([&] { return emu->entry_call_count(entry) != 0; });
    };

    LoadScenario("block open\n");
    std::atomic<int> opened{-1};
    std::thread opener([&opened] { opened = GpsOpen(); });
    ASSERT_TRUE(await_calls(ZEMU_RILC_OPEN_V2)) << "the open never reached the emulator";
    EXPECT_EQ(opened, -1);
    LoadScenario("block send 210\non any respond 0\n");
    opener.join();
    EXPECT_EQ(opened, ZEMRIL_GPS_OPEN_FAILED);

    OpenWith(&ModemEvents::OnIndication);
    std::atomic<int> sent{-1};
    std::thread sender(
        [&sent] { sent = IndLppRequestAssistData(nullptr, 0, &ModemEvents::OnResponse, 1); });
    ASSERT_TRUE(await_calls(ZEMU_RILC_SEND)) << "the send never reached the emulator";
    ASSERT_EQ(GpsMoLocationReq(nullptr, 0, &ModemEvents::OnResponse, 2), ZEMRIL_GPS_SUCCESS);
    ExpectResponse(Next(), 203, 0, {}, 2);
    EXPECT_EQ(sent, -1);
    emu->reset();
    sender.join();
    EXPECT_EQ(sent, ZEMRIL_GPS_SEND_REFUSED);
}

// The indication callback of the fork test: holds the modem's worker inside the delivery
// until the test lets it go.
struct HeldDelivery {
    static void OnIndication(unsigned int, void*, unsigned long, unsigned int) {
        std::unique_lock<std::mutex> held(Lock());
        entered = true;
        Changed().notify_all();
        Changed().wait(held, [] { return released; });
    }
    static bool AwaitEntered() {
        std::unique_lock<std::mutex> held(Lock());
        return Changed().wait_for(held, kPatience, [] { return entered; });
    }
    static void Release() {
        std::lock_guard<std::mutex> guard(Lock());
        released = true;
        Changed().notify_all();
    }
    static std::mutex& Lock() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::condition_variable& Changed() {
        static auto* c = new std::condition_variable;
        return *c;
    }
    static bool entered;
    static bool released;
};
bool HeldDelivery::entered = false;
bool HeldDelivery::released = false;

// Whether child `pid` said within the patience that all went well: it writes '0' to the
// pipe whose reading end is `told`, and a hung child is killed.
::testing::AssertionResult WentWell(pid_t pid, int told) {
    pollfd answer = {told, POLLIN, 0};
    char what = 0;
    const bool answered = poll(&answer, 1, static_cast<int>(kPatience.count() * 1000)) > 0 &&
                          read(told, &what, 1) == 1;
    close(told);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!answered) return ::testing::AssertionFailure() << "the child hangs";
    if (what != '0') return ::testing::AssertionFailure() << "the child's calls failed";
    return ::testing::AssertionSuccess();
}

// A process that forks while the modem plays leaves its child an emulator it can use: a
// child forked while the modem's worker is inside a delivery, and while other threads take
// and let go of the emulator's lock, sends and closes without waiting for either.
TEST_F(EmulatedModem, AChildForkedWhileTheModemPlaysSendsAndCloses) {
    LoadScenario("after 0ms indicate 4007 0a\nafter 0ms indicate 4008 0b\n");
    OpenWith(&HeldDelivery::OnIndication);
    ASSERT_TRUE(HeldDelivery::AwaitEntered());

    std::atomic<bool> stop{false};
    std::vector<std::thread> lockers;
    for (int i = 0; i < 4; ++i) {
        lockers.emplace_back([this, &stop] {
            while (!stop.load()) emu->call_count();
        });
    }
    for (int i = 0; i < 20; ++i) {
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(told[0]);
            const int sent = RequestAGPS(300, nullptr, 0, nullptr, 1);
            const int closed = GpsClose();
            const char what =
                sent == ZEMRIL_GPS_SUCCESS && closed == ZEMRIL_GPS_SUCCESS ? '0' : '1';
            if (write(told[1], &what, 1) != 1) _exit(1);
            // Ended by the parent: what the parent's other threads held is the child's now,
            // with nobody to free it, and a leak check at the child's exit would count it.
            pause();
            _exit(0);
        }
        close(told[1]);
        const ::testing::AssertionResult went_well = WentWell(child, told[0]);
        EXPECT_TRUE(went_well) << "child " << i;
        if (!went_well) break;
    }
    stop.store(true);
    for (std::thread& t : lockers) t.join();

    // The parent's modem goes on as before.
    HeldDelivery::Release();
    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
}

}  // namespace
