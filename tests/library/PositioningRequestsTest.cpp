// RequestAGPS, the 26 fixed-id requests and the ready-made response logger, against the
// emulated radio client library. Each test starts in a fresh process. A refused send is
// in FaultsTest's table, null data and edge lengths (a negative one included) in
// BadInputTest's.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <climits>
#include <string>
#include <utility>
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
    const char* name;
    Operation fn;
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

void ResponseSink(unsigned int, int, void*, unsigned long, unsigned int) {}

LogLine SendLine() { return Radio("Send"); }

class PositioningRequests : public EmulatorTest {
  protected:
    void Open() {
        ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
        client = gZEMRILC_Handle;
        emu->reset();
        ClearLines();
    }
    void ExpectSent(unsigned int id, void* data, unsigned long length, ResponseCallback cb,
                    unsigned int channel) {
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

    void* client = nullptr;
};

}  // namespace

TEST_F(PositioningRequests, EachNamedRequestSendsItsIdWithTheCallersArguments) {
    ASSERT_EQ(sizeof(kNamedRequests) / sizeof(kNamedRequests[0]), 26u);
    Open();
    unsigned char payload[300] = {};
    for (const NamedRequest& r : kNamedRequests) {
        SCOPED_TRACE(r.name);
        // Exported under the plain name a C caller links against.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, r.name), reinterpret_cast<void*>(r.fn));
        emu->reset();
        ClearLines();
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
    // Each id with the number the entry line shows for it.
    const std::pair<unsigned int, long long> ids[] = {
        {0u, 0}, {210u, 210}, {4007u, 4007}, {0x80000000u, -2147483648LL}, {0xffffffffu, -1}};
    for (const auto& [id, printed] : ids) {
        for (unsigned int channel : {0u, 3u, 255u, static_cast<unsigned int>(UINT_MAX)}) {
            SCOPED_TRACE(std::to_string(id) + " on " + std::to_string(channel));
            emu->reset();
            ClearLines();
            EXPECT_EQ(RequestAGPS(id, payload, 12, &ResponseSink, channel), ZEMRIL_GPS_SUCCESS);
            ExpectSent(id, payload, 12, &ResponseSink, channel);
            EXPECT_EQ(Lines(), (std::vector<LogLine>{
                                   RequestLine(printed, payload, 12, &ResponseSink), SendLine()}));
        }
    }
}

TEST_F(PositioningRequests, WithoutAConnectionNothingReachesTheLibrary) {
    unsigned char payload[4] = {};
    auto expect_no_connection = [&] {
        ClearLines();
        EXPECT_EQ(RequestAGPS(210, payload, 4, &ResponseSink, 1), ZEMRIL_GPS_NO_CONNECTION);
        for (const NamedRequest& r : kNamedRequests) {
            EXPECT_EQ(r.fn(payload, 4, &ResponseSink, 1), ZEMRIL_GPS_NO_CONNECTION) << r.name;
        }
        // Negative lengths too: the missing connection is reported first.
        EXPECT_EQ(RequestAGPS(210, payload, -1, &ResponseSink, 1), ZEMRIL_GPS_NO_CONNECTION);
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
    emu->reset();
    {
        SCOPED_TRACE("after GpsClose");
        expect_no_connection();
    }
}

TEST_F(PositioningRequests, ResponseLoggerWritesTwoLinesForEveryCall) {
    unsigned char payload[5] = {};
    // The numbers as the lines show them: id and channel as signed 32-bit values; the data
    // pointer, which only the run knows, goes between the two halves of the first line.
    struct Case {
        unsigned int id;
        int status;
        void* data;
        unsigned long length;
        unsigned int channel;
        const char* before_data;
        const char* after_data;
        const char* second;
    };
    const Case cases[] = {
        {210, 0, payload, 5, 3, "ZEMRilClient_OnResponse(msgId(210), status(0), data(0x",
         "), length(5), channel(3)++", "ZEMRilClient_OnResponse() Unkonwn msgId = 210"},
        {0, -1, nullptr, 0, 255, "ZEMRilClient_OnResponse(msgId(0), status(-1), data(0x",
         "), length(0), channel(255)++", "ZEMRilClient_OnResponse() Unkonwn msgId = 0"},
        {0xffffffffu, INT_MIN, payload, ULONG_MAX, 0x80000000u,
         "ZEMRilClient_OnResponse(msgId(-1), status(-2147483648), data(0x",
         "), length(18446744073709551615), channel(-2147483648)++",
         "ZEMRilClient_OnResponse() Unkonwn msgId = -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ClearLines();
        ZEMRilClient_OnResponse(c.id, c.status, c.data, c.length, c.channel);
        const std::vector<LogLine> expected = {
            MainInfo(c.before_data + Ptr(c.data) + c.after_data),
            MainInfo(c.second),
        };
        EXPECT_EQ(Lines(), expected);
    }
}
