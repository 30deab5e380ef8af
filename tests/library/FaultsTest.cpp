// What the positioning stack sees when the radio client library fails: each entry point
// answering with a non-zero result or no connection, the library missing or not loadable,
// an entry point missing. For every fault: the statuses, the lines, and no connection left
// open.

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
#include "Sends.h"
#include "UnusableLibraryTest.h"

using namespace zemril_test;

namespace {

// The statuses stand for the numbers a positioning stack compares against.
static_assert(ZEMRIL_GPS_SUCCESS == 0 && ZEMRIL_GPS_NO_CONNECTION == 2 &&
                  ZEMRIL_GPS_SEND_REFUSED == 3 && ZEMRIL_GPS_OPEN_FAILED == 4 &&
                  ZEMRIL_GPS_REGISTER_FAILED == 6,
              "status values callers rely on");

void Sink(unsigned int, int, void*, unsigned long, unsigned int) {}

unsigned char gPayload[4] = {1, 2, 3, 4};

// One life of the connection, with a helper user beside the GPS interface: GpsOpen, a
// request through RequestAGPS and one through a named request, a reconnect through the
// helper, GpsClose, then an unnamed open and its close through the helper (the only way
// to RILC_Open). What it gives, field by field; a fault's row names only what differs
// from a healthy life, e.g. Healthy().Open(ZEMRIL_GPS_OPEN_FAILED).Connections(0).
struct Outcome {
    int open = ZEMRIL_GPS_SUCCESS;
    // Connections open in the client library right after GpsOpen.
    int connections = 1;
    // Each of the two requests.
    int request = ZEMRIL_GPS_SUCCESS;
    int reconnect = 0;
    // The helper's close of its unnamed open.
    int bare_close = 0;

    Outcome Open(int v) const { return With(&Outcome::open, v); }
    Outcome Connections(int v) const { return With(&Outcome::connections, v); }
    Outcome Request(int v) const { return With(&Outcome::request, v); }
    Outcome Reconnect(int v) const { return With(&Outcome::reconnect, v); }
    Outcome BareClose(int v) const { return With(&Outcome::bare_close, v); }

    bool operator==(const Outcome& o) const {
        return open == o.open && connections == o.connections && request == o.request &&
               reconnect == o.reconnect && bare_close == o.bare_close;
    }

  private:
    Outcome With(int Outcome::*field, int v) const {
        Outcome o = *this;
        o.*field = v;
        return o;
    }
};

Outcome Healthy() { return Outcome{}; }

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{open " << o.open << ", connections " << o.connections << ", request " << o.request
        << ", reconnect " << o.reconnect << ", helper's close " << o.bare_close << "}";
}

struct Fault {
    ZemuEntry entry;
    // The opens fail by handing out no connection; the rest answer `result`.
    int result;
    Outcome outcome;
};

// The lines of a life, which follow from its outcome: how GpsOpen went (the filter list
// at `filter`), how each request went, and what every life ends with.
std::vector<LogLine> OpenLines(int status, const void* filter) {
    switch (status) {
        case ZEMRIL_GPS_SUCCESS:
            return Opened(filter);
        case ZEMRIL_GPS_REGISTER_FAILED:
            return RegisterFailed(filter);
        case ZEMRIL_GPS_OPEN_FAILED:
            return OpenGaveNull();
    }
    ADD_FAILURE() << "no lines known for GpsOpen giving " << status;
    return {};
}
std::vector<LogLine> RequestLines(unsigned int id, int status) {
    std::vector<LogLine> out = {RequestLine(id, gPayload, 4, &Sink)};
    if (status == ZEMRIL_GPS_NO_CONNECTION) {
        out.push_back(NoHandle());
        return out;
    }
    out.push_back(Radio("Send"));
    if (status == ZEMRIL_GPS_SEND_REFUSED) out.push_back(SendFail());
    return out;
}
std::vector<LogLine> LifeLines(const Outcome& o, const void* filter) {
    // Whatever the fault: the reconnect, GpsClose, the helper's unnamed open and its close.
    const std::vector<LogLine> ending = {Radio("Reconnect"), Radio("Close"), CloseOk(),
                                         Radio("Open"), Radio("Close")};
    return Cat({OpenLines(o.open, filter), RequestLines(210, o.request),
                RequestLines(203, o.request), ending});
}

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
        {ZEMU_RILC_OPEN_V2, 0,
         Healthy()
             .Open(ZEMRIL_GPS_OPEN_FAILED)
             .Connections(0)
             .Request(ZEMRIL_GPS_NO_CONNECTION)
             .BareClose(1)},
        // The helper refuses to close the null connection: RILC_Close is not called.
        {ZEMU_RILC_OPEN, 0, Healthy().BareClose(1)},
    };
    for (int r : {1, 2, -1, INT_MIN, INT_MAX}) {
        faults.push_back({ZEMU_RILC_CLOSE, r, Healthy().BareClose(r)});
        faults.push_back({ZEMU_RILC_RECONNECT, r, Healthy().Reconnect(r)});
        faults.push_back({ZEMU_RILC_REGISTER_UNSOLICITED_HANDLER, r,
                          Healthy()
                              .Open(ZEMRIL_GPS_REGISTER_FAILED)
                              .Connections(0)
                              .Request(ZEMRIL_GPS_NO_CONNECTION)});
        faults.push_back({ZEMU_RILC_SEND, r, Healthy().Request(ZEMRIL_GPS_SEND_REFUSED)});
        // The filter's result is not looked at.
        faults.push_back({ZEMU_RILC_SET_INDICATION_FILTER, r, Healthy()});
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
        got.connections = emu->open_connections();
        void* const client = gZEMRILC_Handle;
        const int by_id = RequestAGPS(210, gPayload, 4, &Sink, 3);
        const int named = GpsMoLocationReq(gPayload, 4, &Sink, 3);
        EXPECT_EQ(named, by_id) << "a named request answers as RequestAGPS does";
        got.request = by_id;
        got.reconnect = helper->Reconnect(gZEMRILC_Handle);
        EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
        EXPECT_EQ(gZEMRILC_Handle, nullptr);
        if (f.entry == ZEMU_RILC_OPEN) Apply(f);
        got.bare_close = helper->Close(helper->Open());

        EXPECT_EQ(got, f.outcome);
        EXPECT_EQ(Lines(), LifeLines(f.outcome, FilterSent()));
        // Sent or refused, each request reached the library as the caller made it.
        std::vector<Sent> sent;
        if (f.outcome.request != ZEMRIL_GPS_NO_CONNECTION) {
            sent = {{210, gPayload, 4, &Sink, 3, client}, {203, gPayload, 4, &Sink, 3, client}};
        }
        EXPECT_EQ(SendsSince(*emu), sent);
        EXPECT_EQ(emu->open_connections(), 0);
    }
}

// ---------------------------------------------------------------------------------------
// A client library the binding cannot use, as the positioning stack sees it: none on the
// search path, one with a symbol no library defines, or one lacking an entry point. CTest
// puts the row's library on the search path.

namespace {

class ClientLoadFault : public UnusableLibraryTest {};

}  // namespace

TEST_P(ClientLoadFault, EveryCallAnswersWithoutAConnectionAndNothingIsOpened) {
    // Before any open nothing is loaded, so there is nothing to close.
    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(g_RilClientHelper, nullptr);

    // The first open loads, and fails for want of a connection.
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);
    EXPECT_EQ(Lines(), Cat({Created(), InitFailed(Missing()), OpenGaveNull()}));
    EXPECT_EQ(gZEMRILC_Handle, nullptr);
    EXPECT_NE(g_RilClientHelper, nullptr) << "the helper is kept even so";

    ClearLines();
    EXPECT_EQ(RequestAGPS(210, gPayload, 4, &Sink, 3), ZEMRIL_GPS_NO_CONNECTION);
    EXPECT_EQ(Lines(), (std::vector<LogLine>{RequestLine(210, gPayload, 4, &Sink), NoHandle()}));

    // The filter still goes to the helper, with the null handle; the helper answers 1.
    ClearLines();
    EXPECT_EQ(SetIndicationFilter(), 1);
    const std::vector<LogLine> filter_lines = Lines();
    ASSERT_EQ(filter_lines.size(), 2u);
    EXPECT_EQ(filter_lines[0], Radio("SetIndicationFilter"));
    // The list is the library's own copy, at an address the test cannot know.
    const std::string prefix = "RilClientHelperDLImpl::SetIndicationFilter filter=0x";
    const std::string suffix = " size=30";
    const std::string& text = filter_lines[1].text;
    EXPECT_EQ(filter_lines[1].priority, kError);
    EXPECT_TRUE(text.size() > prefix.size() + suffix.size() && text.rfind(prefix, 0) == 0 &&
                text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        << text;

    ClearLines();
    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(Lines(), Closed());

    // Nothing is retried: a later open fails the same way, without another load.
    ClearLines();
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);
    EXPECT_EQ(Lines(), OpenGaveNull());
    EXPECT_EQ(gZEMRILC_Handle, nullptr);

    if (emu != nullptr) {
        EXPECT_EQ(emu->call_count(), 0u) << "an unusable library must never be called";
        EXPECT_EQ(emu->open_connections(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(NoClientLibrary, ClientLoadFault, ::testing::Values(kNoLibrary),
                         UnusableLibraryName);
INSTANTIATE_TEST_SUITE_P(UnresolvableClientLibrary, ClientLoadFault,
                         ::testing::Values(kUnresolvable), UnusableLibraryName);
INSTANTIATE_TEST_SUITE_P(MissingEntryPoint, ClientLoadFault,
                         ::testing::Range(0, int{ZEMU_ENTRY_COUNT}), UnusableLibraryName);
