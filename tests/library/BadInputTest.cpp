// Payloads and lengths at the edge of what the exported interface accepts, from the
// positioning stack (requests) and from the radio client library (indications raised by
// the emulator through the registered handler). For each: the status, the lines, what
// reached RILC_Send and what reached the callback. Every row starts from the same state,
// whatever the rows before it did: a connection of its own, just opened with the relay
// registered, Recorded::OnIndication as the callback, nothing recorded or captured yet.
//
// Payloads the library must not read past their first byte are heap blocks of exactly
// that size, so that a sanitizer or memcheck run shows any read beyond it.
//
// Ids outside the catalogue and null registrations are IndicationRelayTest's; a send the
// client library refuses is FaultsTest's.

#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Emulator.h"
#include "EmulatorTest.h"
#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"
#include "Recorders.h"
#include "Sends.h"

using namespace zemril_test;

namespace {

void Sink(unsigned int, int, void*, unsigned long, unsigned int) {}

constexpr int kNoStatus = INT_MIN;  // the call returns nothing

struct BadInput {
    std::string label;
    std::function<int()> call;
    int status;
    std::vector<LogLine> lines;
    std::vector<Sent> sent;
    std::vector<IndicationCall> delivered;
};

class BadInputAtTheInterface : public EmulatorTest {
  protected:
    // The state each row starts from.
    void StartRow() {
        GpsClose();
        emu->reset();
        ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
        ASSERT_EQ(emu->handler(), &ZEMRilClient__OnUnsolicitedResponse);
        // The slot is the process's and is never cleared: the first row fills it.
        if (gZEMRilGpsUnsolCallback.load() == nullptr) {
            ASSERT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
        }
        ASSERT_EQ(gZEMRilGpsUnsolCallback.load(), &Recorded::OnIndication);
        Recorded::TakeIndications();
        first_call = emu->call_count();
        ClearLines();
    }
    void TearDown() override {
        if (emu == nullptr) return;
        EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
        EXPECT_EQ(emu->open_connections(), 0);
    }

    std::function<int()> Raise(unsigned int id, void* data, unsigned long length,
                               unsigned int channel) {
        const EmulatorApi* e = emu;
        return [=] {
            EXPECT_EQ(e->raise_indication(id, data, length, channel), 0);
            return kNoStatus;
        };
    }

    // What reached the library since the row started: sends only, each on the open
    // connection.
    std::vector<Sent> Sends() const {
        EXPECT_EQ(SendsSince(*emu, first_call).size(), emu->call_count() - first_call)
            << "only sends may reach the library";
        std::vector<Sent> out = SendsSince(*emu, first_call);
        for (const Sent& s : out) EXPECT_EQ(s.client, gZEMRILC_Handle);
        for (Sent& s : out) s.client = nullptr;
        return out;
    }

    unsigned long first_call = 0;
};

}  // namespace

TEST_F(BadInputAtTheInterface, EachInputHasItsStatusLinesAndNothingMoreIsSentOrRead) {
    unsigned char payload[8] = {};
    // One byte each, on the heap: nothing past the first byte may be read.
    std::unique_ptr<unsigned char[]> start(new unsigned char[1]{1});
    std::unique_ptr<unsigned char[]> high(new unsigned char[1]{0xff});
    std::unique_ptr<unsigned char[]> other(new unsigned char[1]{0x5a});
    const char* const kNtn = "RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ";
    const char* const kAssist = "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA";

    std::vector<BadInput> rows = {
        // Requests: payloads are passed on, never read.
        {"null data with a length",
         [] { return RequestAGPS(210, nullptr, 12, &Sink, 3); },
         ZEMRIL_GPS_SUCCESS,
         {RequestLine(210, nullptr, 12, &Sink), Radio("Send")},
         {{210, nullptr, 12, &Sink, 3}},
         {}},
        {"null data with a length on a named request",
         [] { return IndLppRequestAssistData(nullptr, 5, &Sink, 3); },
         ZEMRIL_GPS_SUCCESS,
         {RequestLine(210, nullptr, 5, &Sink), Radio("Send")},
         {{210, nullptr, 5, &Sink, 3}},
         {}},
        {"null data, length 0, null callback",
         [] { return GpsSetFreqAiding(nullptr, 0, nullptr, 0); },
         ZEMRIL_GPS_SUCCESS,
         {RequestLine(200, nullptr, 0, nullptr), Radio("Send")},
         {{200, nullptr, 0, nullptr, 0}},
         {}},
        {"length 0",
         [&] { return RequestAGPS(210, payload, 0, &Sink, 3); },
         ZEMRIL_GPS_SUCCESS,
         {RequestLine(210, payload, 0, &Sink), Radio("Send")},
         {{210, payload, 0, &Sink, 3}},
         {}},
        {"largest length, channel and id",
         [&] { return RequestAGPS(UINT_MAX, payload, INT_MAX, &Sink, UINT_MAX); },
         ZEMRIL_GPS_SUCCESS,
         {RequestLine(-1, payload, INT_MAX, &Sink), Radio("Send")},
         {{UINT_MAX, payload, 2147483647ul, &Sink, UINT_MAX}},
         {}},

        // Requests: a negative length is refused before anything is sent.
        {"null data with a negative length",
         [] { return RequestAGPS(7, nullptr, -8, nullptr, 1); },
         ZEMRIL_GPS_SEND_REFUSED,
         {RequestLine(7, nullptr, -8, nullptr), InvalidLength(-8)},
         {},
         {}},
        {"most negative length on a named request, null callback, largest channel",
         [&] { return GetGpsCdmaFreqAiding(payload, INT_MIN, nullptr, UINT_MAX); },
         ZEMRIL_GPS_SEND_REFUSED,
         {RequestLine(225, payload, INT_MIN, nullptr), InvalidLength(INT_MIN)},
         {},
         {}},

        // Indications: payloads are handed on unread, whatever length comes with them;
        // 4101 reads its state byte only, and only when there is one.
        {"forwarded id, null data and length 0",
         Raise(4007, nullptr, 0, 0),
         kNoStatus,
         {RelayEntry(4007, nullptr, 0), RelayNamed(kAssist, 4007)},
         {},
         {{4007, nullptr, 0, 0}}},
        {"forwarded id, null data with a length",
         Raise(4007, nullptr, ULONG_MAX, UINT_MAX),
         kNoStatus,
         {RelayEntry(4007, nullptr, ULONG_MAX), RelayNamed(kAssist, 4007)},
         {},
         {{4007, nullptr, ULONG_MAX, UINT_MAX}}},
        {"forwarded id, one byte with a huge length",
         Raise(2017, other.get(), ULONG_MAX, 2),
         kNoStatus,
         {RelayEntry(2017, other.get(), ULONG_MAX),
          RelayNamed("RILC_UNSOL_IMS_STATE_CHANGED", 2017)},
         {},
         {{2017, other.get(), ULONG_MAX, 2}}},
        {"4101 with null data",
         Raise(4101, nullptr, 1, 3),
         kNoStatus,
         {RelayEntry(4101, nullptr, 1), RelayNamed(kNtn, 4101)},
         {},
         {}},
        {"4101 with null data and length 0",
         Raise(4101, nullptr, 0, 3),
         kNoStatus,
         {RelayEntry(4101, nullptr, 0), RelayNamed(kNtn, 4101)},
         {},
         {}},
        {"4101 with length 0",
         Raise(4101, start.get(), 0, 3),
         kNoStatus,
         {RelayEntry(4101, start.get(), 0), RelayNamed(kNtn, 4101)},
         {},
         {}},
        {"4101, one byte with a huge length",
         Raise(4101, start.get(), ULONG_MAX, 3),
         kNoStatus,
         {RelayEntry(4101, start.get(), ULONG_MAX), RelayNamed(kNtn, 4101),
          MainInfo("UE position update request state=START(01)")},
         {},
         {}},
        {"4101, one high byte with a long length",
         Raise(4101, high.get(), 4096, 3),
         kNoStatus,
         {RelayEntry(4101, high.get(), 4096), RelayNamed(kNtn, 4101),
          MainInfo("UE position update request state=UNKNOWN(ffffffff)")},
         {},
         {}},
    };
    for (int len : {-1, -4096, INT_MIN}) {
        const std::vector<LogLine> refused = {RequestLine(210, payload, len, &Sink),
                                              InvalidLength(len)};
        rows.push_back({"length " + std::to_string(len),
                        [&payload, len] { return RequestAGPS(210, payload, len, &Sink, 3); },
                        ZEMRIL_GPS_SEND_REFUSED,
                        refused,
                        {},
                        {}});
        rows.push_back({"length " + std::to_string(len) + " on a named request",
                        [&payload, len] { return IndLppRequestAssistData(payload, len, &Sink, 3); },
                        ZEMRIL_GPS_SEND_REFUSED,
                        refused,
                        {},
                        {}});
    }

    for (const BadInput& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_NO_FATAL_FAILURE(StartRow());
        EXPECT_EQ(row.call(), row.status);
        EXPECT_EQ(Lines(), row.lines);
        EXPECT_EQ(Sends(), row.sent);
        EXPECT_EQ(Recorded::TakeIndications(), row.delivered);
        EXPECT_EQ(emu->open_connections(), 1) << "the connection stays open";
    }
}
