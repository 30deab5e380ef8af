// RequestAGPS, the 26 fixed-id requests and the ready-made response logger, against the
// emulated radio client library. Each test starts in a fresh process.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <climits>
#include <string>
#include <vector>

#include "Emulator.h"
#include "EmulatorTest.h"
#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"

using namespace zemril_test;

namespace {

using Operation = int (*)(void*, int, ResponseCallback, unsigned int);

// The named requests as a positioning stack sees them: symbol name, function, message id.
struct NamedRequest {
    // Looked up with dlsym as well as shown in traces, so it must match the exported symbol
    // exactly.
    const char* name;
    Operation fn;
    // The ids run from 200 to 225 without a gap. The first test derives its payload offset and
    // length from them, so an id below 200 would point in front of the buffer.
    unsigned int id;
};
const NamedRequest kNamedRequests[] = {
    {"GpsSetFreqAiding", &GpsSetFreqAiding, 200},
    {"GpsGetLppSuplEcidInfo", &GpsGetLppSuplEcidInfo, 201},
    {"GpsGetRrlpSuplEcidInfo", &GpsGetRrlpSuplEcidInfo, 202},
    {"GpsMoLocationReq", &GpsMoLocationReq, 203},
    {"GpsGetLppReqServingCellInfo", &GpsGetLppReqServingCellInfo, 204},
    {"SetGpsSuplNiReady", &SetGpsSuplNiReady, 205},
    {"IndGpsMeasurePositionRsp", &IndGpsMeasurePositionRsp, 206},
    {"IndReleaseGps", &IndReleaseGps, 207},
    {"IndGpsMTLocationReq", &IndGpsMTLocationReq, 208},
    {"LppProvideCapabilitiesInd", &LppProvideCapabilitiesInd, 209},
    {"IndLppRequestAssistData", &IndLppRequestAssistData, 210},
    {"LppProvideLocationInfoInd", &LppProvideLocationInfoInd, 211},
    {"LppGpsErrorInd", &LppGpsErrorInd, 212},
    {"IndSuplLppDataInfo", &IndSuplLppDataInfo, 213},
    {"IndSuplNiMessage", &IndSuplNiMessage, 214},
    {"SetGanssMeasPosRsp", &SetGanssMeasPosRsp, 215},
    {"SetGpsLockMode", &SetGpsLockMode, 216},
    {"GetRefLocation", &GetRefLocation, 217},
    {"SetPseudoRangeMeas", &SetPseudoRangeMeas, 218},
    {"GetCdmaPreciseTimeAidingInfo", &GetCdmaPreciseTimeAidingInfo, 219},
    {"IndGanssApPosCapRsp", &IndGanssApPosCapRsp, 220},
    {"GetGsmExtInfoMsg", &GetGsmExtInfoMsg, 221},
    {"GpsControlPlaneEnable", &GpsControlPlaneEnable, 222},
    {"GnssLppProfileSet", &GnssLppProfileSet, 223},
    {"GpsRetrieveLocInfo", &GpsRetrieveLocInfo, 224},
    {"GetGpsCdmaFreqAiding", &GetGpsCdmaFreqAiding, 225},
};

// Does nothing, since these tests only compare its address to see that the caller's callback is
// handed on.
void ResponseSink(unsigned int, int, void*, unsigned long, unsigned int) {}

// The line written to the radio buffer just before the library is called. Its absence from an
// expected list therefore says that the request stopped earlier.
LogLine SendLine() { return Radio("Send"); }

class PositioningRequests : public EmulatorTest {
  protected:
    // GpsOpen makes library calls and log lines of its own. Both records are cleared here, so a
    // test sees only what its requests cause; the connection outlives the reset, as the sends that
    // follow show.
    void Open() {
        ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
        client = gZEMRILC_Handle;
        emu->reset();
        ClearLines();
    }
    // Checks the one call recorded since the last emu->reset(). A test that sends several times
    // has to reset before each send, or the count check fails.
    void ExpectSent(unsigned int id, void* data, unsigned long length, ResponseCallback cb,
                    unsigned int channel) {
        // An ASSERT, because without exactly one call the fields of LastCall() would say nothing
        // about the send under test.
        ASSERT_EQ(emu->call_count(), 1u);
        const ZemuCall call = emu->LastCall();
        EXPECT_EQ(call.entry, ZEMU_RILC_SEND);
        EXPECT_EQ(call.client, client);
        EXPECT_EQ(call.msg_id, id);
        EXPECT_EQ(call.data, data);
        EXPECT_EQ(call.length, length);
        EXPECT_EQ(call.callback, cb);
        EXPECT_EQ(call.channel, channel);
    }

    // The handle GpsOpen stored, kept by Open() so that each send can be checked to use it. Null
    // in tests that never call Open().
    void* client = nullptr;
};

}  // namespace

TEST_F(PositioningRequests, EachNamedRequestSendsItsIdWithTheCallersArguments) {
    // Ids 200 to 225 make 26 rows. A new named request needs a row in the table and a new count
    // here.
    ASSERT_EQ(sizeof(kNamedRequests) / sizeof(kNamedRequests[0]), 26u);
    Open();
    unsigned char payload[300] = {};
    for (const NamedRequest& r : kNamedRequests) {
        SCOPED_TRACE(r.name);
        // Exported under the plain name a C caller links against.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, r.name), reinterpret_cast<void*>(r.fn));
        emu->reset();
        ClearLines();
        // Every row gets its own arguments, so swapped ones show. Id 210 sends offset 10, length
        // 20 and channel 630; the last row, 225, ends at byte 25 + 35 = 60 of the 300.
        void* data = payload + (r.id - 200);
        const int len = static_cast<int>(r.id) - 190;
        const unsigned int channel = r.id * 3;

        EXPECT_EQ(r.fn(data, len, &ResponseSink, channel), ZEMRIL_GPS_SUCCESS);
        ExpectSent(r.id, data, static_cast<unsigned long>(len), &ResponseSink, channel);
        EXPECT_EQ(Lines(),
                  (std::vector<LogLine>{RequestLine(r.id, data, len, &ResponseSink), SendLine()}));
    }
}

TEST_F(PositioningRequests, RequestAgpsSendsAnyIdOnAnyChannel) {
    Open();
    unsigned char payload[12] = {};
    // RequestAGPS checks the id against no list: 0, an id otherwise used for an indication and
    // values beyond the range of int all go out as they are. With four channels each, that makes
    // 20 sends.
    for (unsigned int id : {0u, 210u, 4007u, 0x80000000u, static_cast<unsigned int>(UINT_MAX)}) {
        for (unsigned int channel : {0u, 3u, 255u, static_cast<unsigned int>(UINT_MAX)}) {
            SCOPED_TRACE(std::to_string(id) + " on " + std::to_string(channel));
            // Inside the inner loop, because ExpectSent accepts just one recorded call.
            emu->reset();
            ClearLines();
            EXPECT_EQ(RequestAGPS(id, payload, 12, &ResponseSink, channel), ZEMRIL_GPS_SUCCESS);
            ExpectSent(id, payload, 12, &ResponseSink, channel);
            EXPECT_EQ(Lines(), (std::vector<LogLine>{RequestLine(id, payload, 12, &ResponseSink),
                                                     SendLine()}));
        }
    }
}

TEST_F(PositioningRequests, NullDataZeroLengthAndNullCallbackArePassedOn) {
    Open();
    // A null callback is a valid argument too: the request is still sent and reported as a
    // success.
    EXPECT_EQ(IndLppRequestAssistData(nullptr, 0, nullptr, 3), ZEMRIL_GPS_SUCCESS);
    ExpectSent(210, nullptr, 0, nullptr, 3);
    EXPECT_EQ(Lines(), (std::vector<LogLine>{RequestLine(210, nullptr, 0, nullptr), SendLine()}));
}

TEST_F(PositioningRequests, LargestLengthIsWidenedUnchanged) {
    Open();
    // A single byte stands behind a claimed length of 2147483647. This works only as long as
    // nothing on the way to the emulator's record reads the payload; the test compares just the
    // address and the number.
    static unsigned char big[1];
    EXPECT_EQ(RequestAGPS(210, big, INT_MAX, nullptr, 1), ZEMRIL_GPS_SUCCESS);
    ExpectSent(210, big, static_cast<unsigned long>(INT_MAX), nullptr, 1);
}

TEST_F(PositioningRequests, RefusedSendGivesThree) {
    Open();
    unsigned char payload[4] = {};
    // Any nonzero result from the library counts as a refusal, whatever its sign or size, and all
    // of them come back as the same code.
    for (int refusal : {1, 2, -1, INT_MIN}) {
        SCOPED_TRACE(refusal);
        emu->reset();
        // Set after the reset, so that the reset cannot take it away again.
        emu->set_result(ZEMU_RILC_SEND, refusal);
        ClearLines();
        EXPECT_EQ(GpsMoLocationReq(payload, 4, &ResponseSink, 2), ZEMRIL_GPS_SEND_REFUSED);
        // A refused send did reach the library, once and with its arguments intact, so it is not
        // retried.
        ExpectSent(203, payload, 4, &ResponseSink, 2);
        EXPECT_EQ(Lines(), (std::vector<LogLine>{RequestLine(203, payload, 4, &ResponseSink),
                                                 SendLine(), SendFail()}));
    }
}

TEST_F(PositioningRequests, NegativeLengthIsRefusedAndNothingIsSent) {
    Open();
    unsigned char payload[4] = {};
    // The length is an int here but an unsigned long in the library. Widened unchecked, -1 would
    // become ULONG_MAX, so the sign has to be tested before the conversion.
    for (int len : {-1, -4096, INT_MIN}) {
        SCOPED_TRACE(len);
        ClearLines();
        EXPECT_EQ(RequestAGPS(210, payload, len, &ResponseSink, 1), ZEMRIL_GPS_SEND_REFUSED);
        EXPECT_EQ(IndLppRequestAssistData(payload, len, &ResponseSink, 1), ZEMRIL_GPS_SEND_REFUSED);
        const LogLine invalid = InvalidLength(len);
        // The request line is written before the length is checked, and no Send line follows. Both
        // calls give the same pair because IndLppRequestAssistData sends id 210.
        EXPECT_EQ(Lines(),
                  (std::vector<LogLine>{RequestLine(210, payload, len, &ResponseSink), invalid,
                                        RequestLine(210, payload, len, &ResponseSink), invalid}));
    }
    // Checked once after the loop: Open() reset the count, and none of the six calls may have
    // raised it.
    EXPECT_EQ(emu->call_count(), 0u);
}

TEST_F(PositioningRequests, WithoutAConnectionNothingReachesTheLibrary) {
    unsigned char payload[4] = {};
    // Run in both states without a connection, before the first open and after a close, which must
    // behave alike.
    auto expect_no_connection = [&] {
        ClearLines();
        EXPECT_EQ(RequestAGPS(210, payload, 4, &ResponseSink, 1), ZEMRIL_GPS_NO_CONNECTION);
        for (const NamedRequest& r : kNamedRequests) {
            EXPECT_EQ(r.fn(payload, 4, &ResponseSink, 1), ZEMRIL_GPS_NO_CONNECTION) << r.name;
        }
        // Negative lengths too: the missing connection is reported first.
        EXPECT_EQ(RequestAGPS(210, payload, -1, &ResponseSink, 1), ZEMRIL_GPS_NO_CONNECTION);
        // Built in the order of the calls above: one RequestAGPS, the 26 named requests, then the
        // negative length. That makes 28 calls with two lines each, 56 in all.
        std::vector<LogLine> expected = {RequestLine(210, payload, 4, &ResponseSink), NoHandle()};
        for (const NamedRequest& r : kNamedRequests) {
            expected.push_back(RequestLine(r.id, payload, 4, &ResponseSink));
            expected.push_back(NoHandle());
        }
        expected.push_back(RequestLine(210, payload, -1, &ResponseSink));
        expected.push_back(NoHandle());
        EXPECT_EQ(Lines(), expected) << "no radio-buffer Send line either";
        EXPECT_EQ(emu->call_count(), 0u);
    };
    {
        SCOPED_TRACE("before GpsOpen");
        expect_no_connection();
    }
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    ASSERT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    // Opening and closing call the library themselves, so the count has to return to zero before
    // the lambda checks it.
    emu->reset();
    {
        SCOPED_TRACE("after GpsClose");
        expect_no_connection();
    }
}

// Calls the logger directly and without GpsOpen, since it needs no connection.
TEST_F(PositioningRequests, ResponseLoggerWritesTwoLinesForEveryCall) {
    unsigned char payload[5] = {};
    struct Case {
        unsigned int id;
        int status;
        void* data;
        unsigned long length;
        unsigned int channel;
    };
    // The last case claims ULONG_MAX bytes behind a five-byte array, so the logger may print the
    // pointer and length but must not read the data.
    const Case cases[] = {{210, 0, payload, 5, 3},
                          {0, -1, nullptr, 0, 255},
                          {static_cast<unsigned int>(UINT_MAX), INT_MIN, payload, ULONG_MAX, 7}};
    for (const Case& c : cases) {
        ClearLines();
        ZEMRilClient_OnResponse(c.id, c.status, c.data, c.length, c.channel);
        // The second line appears for every id, even 210, which is a known request. The text is
        // matched character for character, spelling included, and the id UINT_MAX prints as -1.
        const std::vector<LogLine> expected = {
            MainInfo("%s(msgId(%d), status(%d), data(0x%p), length(%zu), channel(%d)++",
                     "ZEMRilClient_OnResponse", static_cast<int>(c.id), c.status, c.data,
                     static_cast<size_t>(c.length), static_cast<int>(c.channel)),
            MainInfo("%s() Unkonwn msgId = %d", "ZEMRilClient_OnResponse", static_cast<int>(c.id)),
        };
        EXPECT_EQ(Lines(), expected);
    }
}
