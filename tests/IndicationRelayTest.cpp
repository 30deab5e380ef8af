// The relay from the radio client library's handler to the positioning stack's callback.
// The handler is called directly, as the client library would call it; each test starts
// in a fresh process, so with no callback registered.

#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <climits>
#include <string>
#include <vector>

#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"
#include "Recorders.h"
#include "RunTogether.h"

using namespace zemril_test;

namespace {

// The relay's function name, passed to the "%s()" of the expected lines that name or reject an id.
const char* const kRelay = kRelayFn;

// The catalogue as the positioning stack knows it: every forwarded id with its name.
struct Forwarded {
    unsigned int id;
    const char* name;
};
const Forwarded kForwarded[] = {
    {2014, "RILC_UNSOL_SIM_OPERATOR_NUMERIC"},
    {2017, "RILC_UNSOL_IMS_STATE_CHANGED"},
    {4001, "RILC_UNSOL_GPS_MEASURE_POS_REQ"},
    {4002, "RILC_UNSOL_GPS_ASSIST_DATA"},
    {4003, "RILC_UNSOL_GPS_RELEASE_GPS"},
    {4004, "RILC_UNSOL_GPS_MT_LOCATION_REQUEST"},
    {4005, "RILC_UNSOL_GPS_RESET_GPS_ASSIST_DATA"},
    {4006, "RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES"},
    {4007, "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA"},
    {4008, "RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO"},
    {4009, "RILC_UNSOL_GPS_LPP_GPS_ERROR_IND"},
    {4010, "RILC_UNSOL_GPS_SUPL_LPP_DATA_INFO"},
    {4011, "RILC_UNSOL_GPS_SUPL_NI_MESSAGE"},
    {4012, "RILC_UNSOL_GPS_3GPP_SEND_GANSS_ASSIT_DATA"},
    {4013, "RILC_UNSOL_GPS_GANSS_MEAS_POS_MSG"},
    {4014, "RILC_UNSOL_GPS_CDMA_GPS_POWER_ON"},
    {4015, "RILC_UNSOL_GPS_CDMA_SEND_ACQUSITION_ASSIT_DATA"},
    {4016, "RILC_UNSOL_GPS_CDMA_SESSION_CANCELLATION"},
    {4017, "RILC_UNSOL_GPS_GANSS_AP_POS_CAP_REQ"},
    {4018, "RILC_UNSOL_GPS_SUPL_NI_READY"},
    {4019, "RILC_UNSOL_GPS_START_MDT_LOC"},
    {4020, "RILC_UNSOL_GPS_LPP_UPDATE_UE_LOC_INFO"},
    {4021, "RILC_UNSOL_GPS_LOCK_MODE"},
    {4022, "RILC_UNSOL_GPS_CAMPING_ON_LTE"},
    {4023, "RILC_UNSOL_GPS_DEVICE_INFO_CHANGED"},
    {4024, "RILC_UNSOL_GPS_LTE_BAND_INFO"},
    {4025, "RILC_UNSOL_GPS_NFW_DATA"},
    {4026, "RILC_UNSOL_GPS_AP_EMC_STATE"},
    {4027, "RILC_UNSOL_GPS_NFW_MODE"},
};

class IndicationRelay : public ::testing::Test {
  protected:
    // Clears the log after registering, because RegisterCallback writes a line of its own that
    // would otherwise sit in front of the lines a test expects. ASSERT_EQ returns from this helper
    // only: a failure is recorded, but the calling test runs on.
    void Register() {
        ASSERT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
        ClearLines();
    }
};

}  // namespace

// The lack of a callback is settled before the id is looked at, so a forwarded id is not named,
// 4101 is not decoded and a stray id is not called unknown.
TEST_F(IndicationRelay, WithoutCallbackEveryIdLogsOnlyArrivalAndError) {
    unsigned char payload[4] = {1, 2, 3, 4};
    // One id or more from each branch the relay has with a callback set: 4007 and 2014 are
    // forwarded, 4101 is decoded, 1 and 4028 are unknown.
    for (unsigned int id : {4007u, 4101u, 2014u, 1u, 4028u}) {
        SCOPED_TRACE(id);
        ClearLines();
        ZEMRilClient__OnUnsolicitedResponse(id, payload, sizeof(payload), 3);
        const std::vector<LogLine> expected = {
            RelayEntry(id, payload, sizeof(payload)),
            RelayNoCallback(),
        };
        // Comparing the whole list also fails on a surplus line, which a search for the expected
        // ones would miss.
        EXPECT_EQ(Lines(), expected);
    }
    EXPECT_TRUE(Recorded::TakeIndications().empty());
}

TEST_F(IndicationRelay, EachForwardedIdIsNamedAndReachesTheCallbackUnchanged) {
    Register();
    // 2014, 2017 and the unbroken run 4001 to 4027 make 2 + 27 = 29 rows. A newly forwarded id
    // needs a row above and a new count here.
    ASSERT_EQ(sizeof(kForwarded) / sizeof(kForwarded[0]), 29u);
    unsigned char payload[64] = {};
    unsigned int channel = 0;
    for (const Forwarded& row : kForwarded) {
        SCOPED_TRACE(row.name);
        ClearLines();
        // Different arguments per row, so that a mixed-up argument shows.
        void* data = payload + (row.id % 32);
        // For id 4007 the offset is 4007 % 32 = 7 and the length 4007 % 17 = 12. The largest
        // offset, 31, plus the largest length, 16, gives 47, so each range stays inside the 64
        // bytes.
        const unsigned long length = row.id % 17;
        // Counted up before use, so the first row gets channel 1 and no two rows share a channel.
        ++channel;
        ZEMRilClient__OnUnsolicitedResponse(row.id, data, length, channel);

        const std::vector<LogLine> expected = {
            RelayEntry(row.id, data, length),
            MainInfo("%s() %s = %d", kRelay, row.name, static_cast<int>(row.id)),
        };
        EXPECT_EQ(Lines(), expected);
        // Expects exactly one record per row, so the records of earlier rows must be gone by now:
        // taking them has to empty the recorder. The pointer expected is `data` itself, not a copy
        // of the bytes.
        EXPECT_EQ(Recorded::TakeIndications(),
                  (std::vector<IndicationCall>{{row.id, data, length, channel}}));
    }
}

// For a forwarded id, null data and zero length are no reason to hold the call back. That differs
// from 4101, where either one suppresses the state line.
TEST_F(IndicationRelay, ForwardedIndicationPassesNullDataAndZeroLength) {
    Register();
    ZEMRilClient__OnUnsolicitedResponse(4007, nullptr, 0, 255);
    EXPECT_EQ(Recorded::TakeIndications(), (std::vector<IndicationCall>{{4007, nullptr, 0, 255}}));
}

TEST_F(IndicationRelay, PositionUpdateRequestDecodesItsStateByteAndIsNotForwarded) {
    Register();
    struct Case {
        unsigned char byte;
        const char* state;
    };
    // Just 1 and 0 have names. 2 is the nearest value without one, while 0x80 and 0xff have the
    // top bit set and so also show how the byte is widened for printing.
    const Case cases[] = {
        {1, "START"}, {0, "STOP"}, {2, "UNKNOWN"}, {0x80, "UNKNOWN"}, {0xff, "UNKNOWN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        ClearLines();
        // The state byte only: the length says more follows, none of which may be read.
        unsigned char payload[3] = {c.byte, 0xAA, 0xBB};
        ZEMRilClient__OnUnsolicitedResponse(4101, payload, sizeof(payload), 9);
        // The byte goes through signed char to int before "%02x" prints it. The 02 is a minimum
        // width, so 1 gives "01" but 0xff becomes -1 and gives "ffffffff".
        const std::vector<LogLine> expected = {
            RelayEntry(4101, payload, sizeof(payload)),
            MainInfo("%s() RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ = %d", kRelay, 4101),
            MainInfo("UE position update request state=%s(%02x)", c.state,
                     static_cast<int>(static_cast<signed char>(c.byte))),
        };
        EXPECT_EQ(Lines(), expected);
    }
    // 0x80 is printed as the widened signed byte.
    ClearLines();
    unsigned char high = 0x80;
    ZEMRilClient__OnUnsolicitedResponse(4101, &high, 1, 9);
    // An ASSERT, because the next line indexes the third entry and must not run on a shorter list.
    ASSERT_EQ(Lines().size(), 3u);
    // Spelled out as literal text, so this check does not depend on the cast used for the expected
    // lines above: 0x80 is -128 as a signed char, which is ffffff80 as a 32-bit int.
    EXPECT_EQ(Lines()[2].text, "UE position update request state=UNKNOWN(ffffff80)");

    // No payload to read: no state line.
    unsigned char byte = 1;
    // A null pointer or a zero length is enough on its own to skip the state line. `byte` holds 1,
    // so reading it despite length 0 would show up as a START line.
    for (const auto& [data, length] :
         {std::pair<void*, unsigned long>{nullptr, 1}, std::pair<void*, unsigned long>{&byte, 0},
          std::pair<void*, unsigned long>{nullptr, 0}}) {
        ClearLines();
        ZEMRilClient__OnUnsolicitedResponse(4101, data, length, 9);
        const std::vector<LogLine> expected = {
            RelayEntry(4101, data, length),
            MainInfo("%s() RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ = %d", kRelay, 4101),
        };
        EXPECT_EQ(Lines(), expected);
    }
    EXPECT_TRUE(Recorded::TakeIndications().empty()) << "4101 is never forwarded";
}

TEST_F(IndicationRelay, IdsOutsideTheCatalogueAreLoggedAsUnknownAndDropped) {
    Register();
    unsigned char payload[2] = {7, 8};
    // Mostly the neighbours of handled ids: 2013 and 2015 around 2014, 4000 and 4028 around the
    // run 4001 to 4027, 4100 and 4102 around 4101. The ends of the unsigned range come on top.
    for (unsigned int id : {0u, 1u, 2013u, 2015u, 4000u, 4028u, 4100u, 4102u, 0x7fffffffu,
                            static_cast<unsigned int>(UINT_MAX)}) {
        SCOPED_TRACE(id);
        ClearLines();
        ZEMRilClient__OnUnsolicitedResponse(id, payload, sizeof(payload), 1);
        // The id is logged through "%d", so UINT_MAX appears as -1 in the unknown line.
        const std::vector<LogLine> expected = {
            RelayEntry(id, payload, sizeof(payload)),
            MainInfo("%s() Unknown msgId = %d", kRelay, static_cast<int>(id)),
        };
        EXPECT_EQ(Lines(), expected);
    }
    EXPECT_TRUE(Recorded::TakeIndications().empty());
}

TEST_F(IndicationRelay, SecondRegistrationIsRefusedAndTheFirstStays) {
    // Registers directly instead of through Register(), which would clear the line that this test
    // checks below.
    EXPECT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(RegisterCallback(&Recorded::OnOtherIndication), ZEMRIL_GPS_CALLBACK_ALREADY_SET);
    // The error line carries the callback that already holds the slot, not the one being refused,
    // so both lines show the same address.
    const std::vector<LogLine> expected = {
        MainInfo("%s() new gZEMRilGpsCallback(%p)", "RegisterCallback",
                 reinterpret_cast<void*>(&Recorded::OnIndication)),
        MainError("%s() gZEMRilGpsCallback(%p)", "RegisterCallback",
                  reinterpret_cast<void*>(&Recorded::OnIndication)),
    };
    EXPECT_EQ(Lines(), expected);

    // The log and the return code only report the refusal; a delivered indication shows which
    // callback is really in use.
    ZEMRilClient__OnUnsolicitedResponse(4001, nullptr, 0, 1);
    EXPECT_EQ(Recorded::TakeIndications().size(), 1u);
    EXPECT_TRUE(Recorded::TakeOtherIndications().empty());
    EXPECT_EQ(gZEMRilGpsUnsolCallback.load(), &Recorded::OnIndication);
}

// Registering null succeeds and is logged like any other registration, but it does not use up the
// single slot: a real callback is still accepted afterwards.
TEST_F(IndicationRelay, NullRegistrationLeavesTheSlotEmpty) {
    EXPECT_EQ(RegisterCallback(nullptr), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(Lines(),
              std::vector<LogLine>{MainInfo("%s() new gZEMRilGpsCallback(%p)", "RegisterCallback",
                                            static_cast<void*>(nullptr))});
    EXPECT_EQ(gZEMRilGpsUnsolCallback.load(), nullptr);
    EXPECT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(gZEMRilGpsUnsolCallback.load(), &Recorded::OnIndication);
}

TEST_F(IndicationRelay, OfRacingRegistrationsExactlyOneWins) {
    // Sixteen registrations of two different callbacks, released at once.
    constexpr int kThreads = 16;
    int results[kThreads] = {};
    // Each thread writes only its own element, so the array needs no lock. The results are read
    // straight afterwards, so RunTogether must not return before all sixteen calls are done.
    RunTogether(kThreads, [&](int i) {
        results[i] =
            RegisterCallback(i % 2 ? &Recorded::OnIndication : &Recorded::OnOtherIndication);
    });
    int wins = 0;
    for (int r : results) {
        EXPECT_TRUE(r == ZEMRIL_GPS_SUCCESS || r == ZEMRIL_GPS_CALLBACK_ALREADY_SET) << r;
        // The comparison yields 0 or 1, so this counts the successes.
        wins += r == ZEMRIL_GPS_SUCCESS;
    }
    EXPECT_EQ(wins, 1);
    int info_lines = 0;
    // A successful registration logs at info priority and a refused one at error priority, so a
    // single info line confirms the single winner independently of the return codes.
    for (const LogLine& l : Lines()) info_lines += l.priority == kInfo;
    EXPECT_EQ(info_lines, 1);
}
