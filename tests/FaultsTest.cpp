// What the positioning stack sees when the radio client library fails: each entry point
// answering with a non-zero result or no connection, the library missing, an entry point
// missing. For every fault: the statuses, the lines, and no connection left open.

#include <gtest/gtest.h>
#include <zemril-gps/RilClientHelper.h>
#include <zemril-gps/ZEMRilGps.h>

#include <climits>
#include <string>
#include <vector>

#include "Emulator.h"
#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"

using namespace zemril_test;

namespace {

void Sink(unsigned int, int, void*, unsigned long, unsigned int) {}

unsigned char gPayload[4] = {1, 2, 3, 4};

std::vector<LogLine> Sent() { return {RequestLine(210, gPayload, 4, &Sink), Radio("Send")}; }
std::vector<LogLine> Refused() {
    return {RequestLine(210, gPayload, 4, &Sink), Radio("Send"), SendFail()};
}
std::vector<LogLine> NoConnection() { return {RequestLine(210, gPayload, 4, &Sink), NoHandle()}; }

// One life of the connection, with a helper user beside the GPS interface: GpsOpen, a
// request, a reconnect through the helper, GpsClose, then an unnamed open and its close
// through the helper (the only way to RILC_Open).
struct Outcome {
    int open;
    int open_connections;  // right after GpsOpen
    int request;
    int reconnect;
    int bare_close;

    bool operator==(const Outcome& o) const {
        return open == o.open && open_connections == o.open_connections && request == o.request &&
               reconnect == o.reconnect && bare_close == o.bare_close;
    }
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{open " << o.open << ", open connections " << o.open_connections << ", request "
        << o.request << ", reconnect " << o.reconnect << ", helper's close " << o.bare_close << "}";
}

struct Fault {
    ZemuEntry entry;
    // The opens fail by handing out no connection; the rest answer `result`.
    int result;
    Outcome outcome;
    std::vector<LogLine> (*lines)(const void* filter);
};

class ClientFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = LoadEmulator();
        ASSERT_NE(emu, nullptr) << "this scenario needs the emulator on the search path";
        helper = RilClientHelper::GetInstance();
        ASSERT_NE(helper, nullptr);
    }

    void Apply(const Fault& f) {
        if (f.entry == ZEMU_RILC_OPEN || f.entry == ZEMU_RILC_OPEN_V2) {
            emu->set_open_handle(nullptr);
        } else {
            emu->set_result(f.entry, f.result);
        }
    }

    // The filter list's address as the emulator received it; null when never sent.
    const void* FilterSent() const {
        for (unsigned long i = 0; i < emu->call_count(); ++i) {
            const ZemuCall call = emu->Call(i);
            if (call.entry == ZEMU_RILC_SET_INDICATION_FILTER) return call.filter;
        }
        return nullptr;
    }

    const EmulatorApi* emu = nullptr;
    RilClientHelper* helper = nullptr;
};

}  // namespace

TEST_F(ClientFaults, EveryEntryPointFailingIsReportedAndLeavesNothingOpen) {
    std::vector<Fault> faults = {
        // No connection from the named open; the emulator's unnamed one gives none
        // either, so the helper's close has nothing to close.
        {ZEMU_RILC_OPEN_V2,
         0,
         {4, 0, 2, 0, 1},
         [](const void*) {
             return Cat({OpenGaveNull(),
                         NoConnection(),
                         {Radio("Reconnect")},
                         Closed(),
                         {Radio("Open"), Radio("Close")}});
         }},
        {ZEMU_RILC_OPEN,
         0,
         {0, 1, 0, 0, 1},
         [](const void* f) {
             // The helper refuses to close the null connection: RILC_Close is not called.
             return Cat({Opened(f),
                         Sent(),
                         {Radio("Reconnect")},
                         Closed(),
                         {Radio("Open"), Radio("Close")}});
         }},
    };
    for (int r : {1, 2, -1, INT_MIN, INT_MAX}) {
        faults.push_back({ZEMU_RILC_CLOSE, r, {0, 1, 0, 0, r}, [](const void* f) {
                              return Cat({Opened(f),
                                          Sent(),
                                          {Radio("Reconnect")},
                                          Closed(),
                                          {Radio("Open"), Radio("Close")}});
                          }});
        faults.push_back({ZEMU_RILC_RECONNECT, r, {0, 1, 0, r, 0}, [](const void* f) {
                              return Cat({Opened(f),
                                          Sent(),
                                          {Radio("Reconnect")},
                                          Closed(),
                                          {Radio("Open"), Radio("Close")}});
                          }});
        faults.push_back(
            {ZEMU_RILC_REGISTER_UNSOLICITED_HANDLER, r, {6, 0, 2, 0, 0}, [](const void* f) {
                 return Cat({RegisterFailed(f),
                             NoConnection(),
                             {Radio("Reconnect")},
                             Closed(),
                             {Radio("Open"), Radio("Close")}});
             }});
        faults.push_back({ZEMU_RILC_SEND, r, {0, 1, 3, 0, 0}, [](const void* f) {
                              return Cat({Opened(f),
                                          Refused(),
                                          {Radio("Reconnect")},
                                          Closed(),
                                          {Radio("Open"), Radio("Close")}});
                          }});
        // The filter's result is not looked at.
        faults.push_back({ZEMU_RILC_SET_INDICATION_FILTER, r, {0, 1, 0, 0, 0}, [](const void* f) {
                              return Cat({Opened(f),
                                          Sent(),
                                          {Radio("Reconnect")},
                                          Closed(),
                                          {Radio("Open"), Radio("Close")}});
                          }});
    }

    for (const Fault& f : faults) {
        SCOPED_TRACE(std::string(kEntryPointNames[f.entry]) +
                     (f.entry <= ZEMU_RILC_OPEN_V2 ? " gives no connection"
                                                   : " answers " + std::to_string(f.result)));
        emu->reset();
        if (f.entry != ZEMU_RILC_OPEN) Apply(f);
        ClearLines();

        Outcome got{};
        got.open = GpsOpen();
        got.open_connections = emu->open_connections();
        got.request = RequestAGPS(210, gPayload, 4, &Sink, 3);
        got.reconnect = helper->Reconnect(gZEMRILC_Handle);
        EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
        EXPECT_EQ(gZEMRILC_Handle, nullptr);
        if (f.entry == ZEMU_RILC_OPEN) Apply(f);
        got.bare_close = helper->Close(helper->Open());

        EXPECT_EQ(got, f.outcome);
        EXPECT_EQ(Lines(), f.lines(FilterSent()));
        EXPECT_EQ(emu->open_connections(), 0);
    }
}

// ---------------------------------------------------------------------------------------
// No usable client library: none on the search path, or one lacking an entry point. CTest
// puts the matching one on the search path of each instance.

namespace {

class ClientLoadFault : public ::testing::TestWithParam<int> {};  // -1: no library at all

std::string LoadFaultName(const ::testing::TestParamInfo<int>& info) {
    return info.param < 0 ? "Absent" : kEntryPointNames[info.param];
}

}  // namespace

TEST_P(ClientLoadFault, EveryCallAnswersWithoutAConnectionAndNothingIsOpened) {
    const int missing = GetParam();
    const EmulatorApi* emu = LoadEmulator();
    std::vector<LogLine> load = {
        RadioInfo("%s::%s create instance", kHelperTag, "RilClientHelperDLImpl"), Radio("Init")};
    if (missing < 0) {
        ASSERT_EQ(emu, nullptr) << "this scenario needs no libzemril-client.so on the path";
        load.push_back(RadioError("%s::%s error: dlopen failure", kHelperTag, "Init"));
    } else {
        ASSERT_NE(emu, nullptr);
        ASSERT_EQ(emu->missing_entries(), 1 << missing) << "wrong emulator variant on the path";
        load.push_back(RadioError("%s::%s error: dlsym failure(%s)", kHelperTag, "Init",
                                  kEntryPointNames[missing]));
        load.push_back(Radio("Release"));
    }

    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);
    EXPECT_EQ(RequestAGPS(210, gPayload, 4, &Sink, 3), ZEMRIL_GPS_NO_CONNECTION);
    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    // Nothing is retried: a later open fails the same way, without another load.
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);
    EXPECT_EQ(gZEMRILC_Handle, nullptr);

    EXPECT_EQ(Lines(), Cat({load, OpenGaveNull(), NoConnection(), Closed(), OpenGaveNull()}));
    if (emu != nullptr) {
        EXPECT_EQ(emu->call_count(), 0u) << "an unusable library must never be called";
        EXPECT_EQ(emu->open_connections(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(NoClientLibrary, ClientLoadFault, ::testing::Values(-1), LoadFaultName);
INSTANTIATE_TEST_SUITE_P(MissingEntryPoint, ClientLoadFault,
                         ::testing::Range(0, int{ZEMU_ENTRY_COUNT}), LoadFaultName);
