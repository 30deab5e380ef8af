// GpsOpen, GpsClose and SetIndicationFilter() against the emulated radio client library.
// Each test starts in a fresh process, before any GpsOpen. With no usable client library
// (none installed, or an entry point missing) they are FaultsTest's ClientLoadFault.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zemril-gps/RilClientHelper.h>
#include <zemril-gps/ZEMRilGps.h>

#include <vector>

#include "Emulator.h"
#include "EmulatorTest.h"
#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"
#include "Recorders.h"

using namespace zemril_test;

namespace {

// The filter list in the order the connection must send it.
const int kExpectedFilter[30] = {4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010,
                                 4011, 4012, 4013, 4014, 4015, 4016, 4017, 4018, 4019, 4020,
                                 4021, 4022, 2014, 4023, 4024, 4025, 4026, 4027, 2017, 4101};

// The loaded object that `address` lies in, by its base; null for none (a stack, the heap).
const void* ObjectHolding(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// The first filter call the emulator recorded, checked for the list and its count.
const int* ExpectFilterCall(const EmulatorApi* emu, void* client) {
    for (unsigned long i = 0; i < emu->call_count(); ++i) {
        const ZemuCall call = emu->Call(i);
        if (call.entry != ZEMU_RILC_SET_INDICATION_FILTER) continue;
        EXPECT_EQ(call.client, client);
        EXPECT_EQ(call.filter_count, 30u);
        EXPECT_EQ(std::vector<int>(call.filter_copy, call.filter_copy + 30),
                  std::vector<int>(kExpectedFilter, kExpectedFilter + 30));
        // The callee takes the list as writable: it gets a copy, never the library's own.
        EXPECT_NE(ObjectHolding(call.filter), ObjectHolding(reinterpret_cast<void*>(&GpsOpen)))
            << "the filter list handed over lies in libzemril-gps.so";
        return call.filter;
    }
    ADD_FAILURE() << "no filter call";
    return nullptr;
}

class ConnectionLifecycle : public EmulatorTest {
  protected:
};

}  // namespace

TEST_F(ConnectionLifecycle, CloseBeforeAnyOpenWritesNothing) {
    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(SetIndicationFilter(), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(emu->call_count(), 0u);
    EXPECT_EQ(g_RilClientHelper, nullptr);
}

TEST_F(ConnectionLifecycle, OpenSubscribesRegistersTheRelayAndLogsInOrder) {
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);

    ASSERT_EQ(emu->call_count(), 3u);
    const ZemuCall open = emu->Call(0);
    EXPECT_EQ(open.entry, ZEMU_RILC_OPEN_V2);
    EXPECT_STREQ(open.name, "GpsApi");
    void* const client = open.client;
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(gZEMRILC_Handle, client);
    EXPECT_EQ(g_RilClientHelper, RilClientHelper::GetInstance());

    const int* filter = ExpectFilterCall(emu, client);
    EXPECT_EQ(emu->Call(1).entry, ZEMU_RILC_SET_INDICATION_FILTER);
    const ZemuCall reg = emu->Call(2);
    EXPECT_EQ(reg.entry, ZEMU_RILC_REGISTER_UNSOLICITED_HANDLER);
    EXPECT_EQ(reg.client, client);
    EXPECT_EQ(reg.handler, &ZEMRilClient__OnUnsolicitedResponse);

    // Both buffers, interleaved as written.
    EXPECT_EQ(Lines(), Cat({Created(), Opened(filter)}));
    EXPECT_EQ(emu->open_connections(), 1);
}

TEST_F(ConnectionLifecycle, IndicationsFlowFromTheClientLibraryToTheCallback) {
    ASSERT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    unsigned char payload[3] = {0x0a, 0x0b, 0x0c};
    ASSERT_EQ(emu->raise_indication(4007, payload, sizeof(payload), 4), 0);
    EXPECT_EQ(Recorded::TakeIndications(),
              (std::vector<IndicationCall>{{4007, payload, sizeof(payload), 4}}));
}

TEST_F(ConnectionLifecycle, AfterCloseOnlyWhatTheClientLibraryStillDeliversReachesTheCallback) {
    char what[256] = {};
    ASSERT_EQ(emu->load_scenario("after 600000ms indicate 4008\n", what, sizeof(what)), 0) << what;
    ASSERT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    ASSERT_EQ(emu->modem_pending(), 1u);
    ASSERT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    // The emulated modem honours the close: what it still had for the connection is gone.
    EXPECT_EQ(emu->modem_pending(), 0u);
    EXPECT_TRUE(Recorded::TakeIndications().empty());

    // A client library that calls the handler after its close: the relay still forwards.
    unsigned char payload[1] = {0x07};
    ASSERT_EQ(emu->raise_indication(4007, payload, sizeof(payload), 2), 0);
    EXPECT_EQ(Recorded::TakeIndications(),
              (std::vector<IndicationCall>{{4007, payload, sizeof(payload), 2}}));
}

TEST_F(ConnectionLifecycle, FilterFailureIsNotLookedAt) {
    emu->set_result(ZEMU_RILC_SET_INDICATION_FILTER, -22);
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    EXPECT_NE(gZEMRILC_Handle, nullptr);
    // Called directly, the helper's status comes back.
    EXPECT_EQ(SetIndicationFilter(), -22);
}

TEST_F(ConnectionLifecycle, NullHandleFromOpenGivesFourAndCloses) {
    emu->set_open_handle(nullptr);
    RilClientHelper::GetInstance();
    ClearLines();
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);
    EXPECT_EQ(Lines(), OpenGaveNull());
    EXPECT_EQ(gZEMRILC_Handle, nullptr);
    // Close refuses the null handle: the library sees only the open.
    EXPECT_EQ(emu->call_count(), 1u);
}

TEST_F(ConnectionLifecycle, FailedRegistrationGivesSixClosesAndLeavesNothingOpen) {
    emu->set_result(ZEMU_RILC_REGISTER_UNSOLICITED_HANDLER, 5);
    RilClientHelper::GetInstance();
    ClearLines();
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_REGISTER_FAILED);

    const ZemuCall open = emu->Call(0);
    const int* filter = ExpectFilterCall(emu, open.client);
    EXPECT_EQ(Lines(), RegisterFailed(filter));
    EXPECT_EQ(gZEMRILC_Handle, nullptr);
    const ZemuCall close = emu->LastCall();
    EXPECT_EQ(close.entry, ZEMU_RILC_CLOSE);
    EXPECT_EQ(close.client, open.client);
    EXPECT_EQ(emu->open_connections(), 0);

    EXPECT_EQ(IndLppRequestAssistData(nullptr, 0, nullptr, 1), ZEMRIL_GPS_NO_CONNECTION);
}

TEST_F(ConnectionLifecycle, CloseForgetsTheHandleAndASecondCloseStillLogs) {
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    void* const client = gZEMRILC_Handle;
    emu->reset();
    emu->set_result(ZEMU_RILC_CLOSE, 9);  // Close's result is ignored
    ClearLines();

    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(gZEMRILC_Handle, nullptr);
    EXPECT_EQ(emu->call_count(), 1u);
    EXPECT_EQ(emu->LastCall().client, client);
    EXPECT_EQ(Lines(), Closed());

    ClearLines();
    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(emu->call_count(), 1u) << "a null handle never reaches RILC_Close";
    EXPECT_EQ(Lines(), Closed());

    EXPECT_EQ(RequestAGPS(210, nullptr, 0, nullptr, 1), ZEMRIL_GPS_NO_CONNECTION);
    EXPECT_EQ(g_RilClientHelper, RilClientHelper::GetInstance()) << "the helper stays";
}

TEST_F(ConnectionLifecycle, ReopenClosesTheEarlierConnectionFirst) {
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    void* const first = gZEMRILC_Handle;
    const unsigned long base = emu->call_count();
    ClearLines();

    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    ASSERT_GE(emu->call_count(), base + 2);
    EXPECT_EQ(emu->Call(base).entry, ZEMU_RILC_CLOSE);
    EXPECT_EQ(emu->Call(base).client, first);
    EXPECT_EQ(emu->Call(base + 1).entry, ZEMU_RILC_OPEN_V2);
    EXPECT_NE(gZEMRILC_Handle, first);
    EXPECT_EQ(gZEMRILC_Handle, emu->Call(base + 1).client);

    const std::vector<LogLine> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], Radio("Close"));
    EXPECT_EQ(lines[1], CloseOk());
    EXPECT_EQ(lines[2], Radio("Open"));
    EXPECT_EQ(emu->open_connections(), 1) << "the earlier connection was left open";
}

TEST_F(ConnectionLifecycle, SetIndicationFilterResendsTheListOnTheStoredHandle) {
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    emu->reset();
    ClearLines();
    EXPECT_EQ(SetIndicationFilter(), 0);
    const int* filter = ExpectFilterCall(emu, gZEMRILC_Handle);
    EXPECT_EQ(Lines(), (std::vector<LogLine>{Radio("SetIndicationFilter"), FilterLine(filter)}));
}
