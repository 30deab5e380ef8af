// The relay from the radio client library's handler to the positioning stack's callback,
// and RegisterCallback's rules: what each kind of id gets, with a callback and without.
// The handler is called directly, as the client library would call it; each test starts
// in a fresh process, so with no callback registered. Null data and edge lengths are
// BadInputTest's.

#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExpectedLines.h"
#include "GpsState.h"
#include "LogCapture.h"
#include "Recorders.h"
#include "RunTogether.h"

using namespace zemril_test;

namespace {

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

LogLine Registered(UnsolicitedResponseHandler cb) {
    return MainInfo("RegisterCallback() new gZEMRilGpsCallback(" +
                    Ptr(reinterpret_cast<void*>(cb)) + ")");
}
LogLine AlreadyRegistered(UnsolicitedResponseHandler cb) {
    return MainError("RegisterCallback() gZEMRilGpsCallback(" + Ptr(reinterpret_cast<void*>(cb)) +
                     ")");
}

// The stack's callback: it records each call, and how many lines had been written when it
// was made.
unsigned long gLinesBeforeCallback = 0;
void CountingRecorder(unsigned int msgId, void* data, unsigned long length, unsigned int channel) {
    gLinesBeforeCallback = Lines().size();
    Recorded::OnIndication(msgId, data, length, channel);
}

class IndicationRelay : public ::testing::Test {
  protected:
    void Register() {
        ASSERT_EQ(RegisterCallback(&CountingRecorder), ZEMRIL_GPS_SUCCESS);
        ClearLines();
    }
};

}  // namespace

TEST_F(IndicationRelay, WithoutCallbackEveryIdLogsOnlyArrivalAndError) {
    unsigned char payload[4] = {1, 2, 3, 4};
    for (unsigned int id : {4007u, 4101u, 2014u, 1u, 4028u}) {
        SCOPED_TRACE(id);
        ClearLines();
        ZEMRilClient__OnUnsolicitedResponse(id, payload, sizeof(payload), 3);
        const std::vector<LogLine> expected = {
            RelayEntry(id, payload, sizeof(payload)),
            RelayNoCallback(),
        };
        EXPECT_EQ(Lines(), expected);
    }
    EXPECT_TRUE(Recorded::TakeIndications().empty());
}

TEST_F(IndicationRelay, EachForwardedIdIsNamedAndReachesTheCallbackUnchanged) {
    Register();
    ASSERT_EQ(sizeof(kForwarded) / sizeof(kForwarded[0]), 29u);
    unsigned char payload[64] = {};
    unsigned int channel = 0;
    for (const Forwarded& row : kForwarded) {
        SCOPED_TRACE(row.name);
        ClearLines();
        // Different arguments per row, so that a mixed-up argument shows.
        void* data = payload + (row.id % 32);
        const unsigned long length = row.id % 17;
        ++channel;
        ZEMRilClient__OnUnsolicitedResponse(row.id, data, length, channel);

        const std::vector<LogLine> expected = {
            RelayEntry(row.id, data, length),
            RelayNamed(row.name, row.id),
        };
        EXPECT_EQ(Lines(), expected);
        EXPECT_EQ(Recorded::TakeIndications(),
                  (std::vector<IndicationCall>{{row.id, data, length, channel}}));
        // Both lines came first: what the callback logs shows after the indication's name.
        EXPECT_EQ(gLinesBeforeCallback, expected.size());
    }
}

TEST_F(IndicationRelay, PositionUpdateRequestDecodesItsStateByteAndIsNotForwarded) {
    Register();
    // The byte is printed as a signed 8-bit value widened: 0x80 and up as eight digits.
    struct Case {
        unsigned char byte;
        const char* state_line;
    };
    const Case cases[] = {
        {1, "UE position update request state=START(01)"},
        {0, "UE position update request state=STOP(00)"},
        {2, "UE position update request state=UNKNOWN(02)"},
        {0x7f, "UE position update request state=UNKNOWN(7f)"},
        {0x80, "UE position update request state=UNKNOWN(ffffff80)"},
        {0xff, "UE position update request state=UNKNOWN(ffffffff)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        ClearLines();
        // The state byte only: the length says more follows, none of which may be read.
        unsigned char payload[3] = {c.byte, 0xAA, 0xBB};
        ZEMRilClient__OnUnsolicitedResponse(4101, payload, sizeof(payload), 9);
        const std::vector<LogLine> expected = {
            RelayEntry(4101, payload, 3),
            RelayNamed("RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ", 4101),
            MainInfo(c.state_line),
        };
        EXPECT_EQ(Lines(), expected);
    }
    EXPECT_TRUE(Recorded::TakeIndications().empty()) << "4101 is never forwarded";
}

TEST_F(IndicationRelay, IdsOutsideTheCatalogueAreLoggedAsUnknownAndDropped) {
    Register();
    // One byte on the heap with a length that says more: an unknown id's payload is never
    // read at all.
    std::unique_ptr<unsigned char[]> payload(new unsigned char[1]{0x5a});
    // Each id with the number the line shows for it.
    const std::pair<unsigned int, long long> ids[] = {
        {0u, 0},
        {1u, 1},
        {2013u, 2013},
        {2015u, 2015},
        {4000u, 4000},
        {4028u, 4028},
        {4100u, 4100},
        {4102u, 4102},
        {0x7fffffffu, 2147483647},
        {0x80000000u, -2147483648LL},
        {0xffffffffu, -1},
    };
    for (const auto& [id, printed] : ids) {
        SCOPED_TRACE(id);
        ClearLines();
        ZEMRilClient__OnUnsolicitedResponse(id, payload.get(), ULONG_MAX, 4);
        const std::vector<LogLine> expected = {
            RelayEntry(printed, payload.get(), ULONG_MAX),
            RelayUnknown(printed),
        };
        EXPECT_EQ(Lines(), expected);
    }
    EXPECT_TRUE(Recorded::TakeIndications().empty());
}

TEST_F(IndicationRelay, SecondRegistrationIsRefusedAndTheFirstStays) {
    EXPECT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(RegisterCallback(&Recorded::OnOtherIndication), ZEMRIL_GPS_CALLBACK_ALREADY_SET);
    // A null callback neither replaces nor removes the one in place.
    EXPECT_EQ(RegisterCallback(nullptr), ZEMRIL_GPS_CALLBACK_ALREADY_SET);
    const std::vector<LogLine> expected = {
        Registered(&Recorded::OnIndication),
        AlreadyRegistered(&Recorded::OnIndication),
        AlreadyRegistered(&Recorded::OnIndication),
    };
    EXPECT_EQ(Lines(), expected);

    ZEMRilClient__OnUnsolicitedResponse(4001, nullptr, 0, 1);
    EXPECT_EQ(Recorded::TakeIndications().size(), 1u);
    EXPECT_TRUE(Recorded::TakeOtherIndications().empty());
    EXPECT_EQ(gZEMRilGpsUnsolCallback.load(), &Recorded::OnIndication);
}

TEST_F(IndicationRelay, NullRegistrationLeavesTheSlotEmpty) {
    EXPECT_EQ(RegisterCallback(nullptr), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(Lines(), std::vector<LogLine>{Registered(nullptr)});
    EXPECT_EQ(gZEMRilGpsUnsolCallback.load(), nullptr);

    // The relay still has no callback.
    ClearLines();
    unsigned char payload[8] = {};
    ZEMRilClient__OnUnsolicitedResponse(4007, payload, sizeof(payload), 1);
    EXPECT_EQ(Lines(), (std::vector<LogLine>{RelayEntry(4007, payload, 8), RelayNoCallback()}));

    EXPECT_EQ(RegisterCallback(&Recorded::OnIndication), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(gZEMRilGpsUnsolCallback.load(), &Recorded::OnIndication);
    EXPECT_TRUE(Recorded::TakeIndications().empty());
}

TEST_F(IndicationRelay, OfRacingRegistrationsExactlyOneWins) {
    // Round after round, sixteen registrations of two different callbacks released at once
    // on an empty slot: each round exactly one wins, and it alone logs its registration. A
    // check-then-store gets through one round now and then, but not hundreds.
    constexpr int kThreads = 16;
    constexpr int kRounds = 500;
    std::atomic<int> wins{0};
    std::atomic<int> other_statuses{0};
    int failed_rounds = 0;
    const auto check_round = [&] {
        int info_lines = 0;
        for (const LogLine& l : Lines()) info_lines += l.priority == kInfo;
        failed_rounds += wins.load() != 1 || info_lines != 1;
    };
    RunRoundsTogether(
        kThreads, kRounds,
        [&](int round) {
            if (round > 0) check_round();
            wins = 0;
            gZEMRilGpsUnsolCallback.store(nullptr);
            ClearLines();
        },
        [&](int, int i) {
            const int status =
                RegisterCallback(i % 2 ? &Recorded::OnIndication : &Recorded::OnOtherIndication);
            wins += status == ZEMRIL_GPS_SUCCESS;
            other_statuses +=
                status != ZEMRIL_GPS_SUCCESS && status != ZEMRIL_GPS_CALLBACK_ALREADY_SET;
        });
    check_round();
    EXPECT_EQ(failed_rounds, 0) << "of " << kRounds << " rounds";
    EXPECT_EQ(other_statuses.load(), 0);
}
