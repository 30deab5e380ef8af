// Inputs at the edge of what the exported interface accepts, from the positioning stack
// (requests, registrations) and from the radio client library (indications raised by the
// emulator through the registered handler), on one open connection. For each: the
// status, the lines, what reached RILC_Send and what reached the callback.
//
// Payloads the library must not read past their first byte are heap blocks of exactly
// that size, so that a sanitizer or memcheck run shows any read beyond it.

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

using namespace zemril_test;

namespace {

// Stands in as a non-null callback whose address can be recognised. The rows compare that address
// in the log line and in what reached RILC_Send, so the empty body is enough.
void Sink(unsigned int, int, void*, unsigned long, unsigned int) {}

// Raise's closures return this so that indications fit the same int() signature as requests, and
// the loop can compare a status for every row.
constexpr int kNoStatus = INT_MIN;  // the call returns nothing

// One call of RILC_Send as the emulator recorded it. The data pointer is kept as an address and
// never followed, because rows pass null or a length far beyond the real block.
struct Sent {
    unsigned int msg_id;
    void* data;
    // Requests take an int length but RILC_Send takes an unsigned long. A converted -1 would
    // become ULONG_MAX, so rows with a negative length expect no send at all, while INT_MAX must
    // arrive as 2147483647.
    unsigned long length;
    ResponseCallback callback;
    unsigned int channel;

    // EXPECT_EQ on vectors of Sent needs this. Pointers compare by address, so a copied payload
    // would count as a mismatch even with equal bytes.
    bool operator==(const Sent& o) const {
        return msg_id == o.msg_id && data == o.data && length == o.length &&
               callback == o.callback && channel == o.channel;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Sent. The callback is cast because a stream would otherwise print a function pointer as a bool.
void PrintTo(const Sent& s, std::ostream* os) {
    *os << "{msgId " << s.msg_id << ", data " << s.data << ", length " << s.length << ", callback "
        << reinterpret_cast<void*>(s.callback) << ", channel " << s.channel << "}";
}

// One row of the table: a deferred call and everything it may cause. An empty sent or delivered
// list is itself a check that nothing went out or came back, not a value left unchecked.
struct BadInput {
    std::string label;
    std::function<int()> call;
    int status;
    std::vector<LogLine> lines;
    std::vector<Sent> sent;
    std::vector<IndicationCall> delivered;
};

LogLine Registered(UnsolicitedResponseHandler cb) {
    return MainInfo("%s() new gZEMRilGpsCallback(%p)", "RegisterCallback",
                    reinterpret_cast<void*>(cb));
}
// Takes the callback already in the slot, not the one being refused: registering nullptr over cb
// must log cb's address.
LogLine AlreadyRegistered(UnsolicitedResponseHandler cb) {
    return MainError("%s() gZEMRilGpsCallback(%p)", "RegisterCallback",
                     reinterpret_cast<void*>(cb));
}
LogLine Named(const char* name, unsigned int id) {
    return MainInfo("%s() %s = %d", kRelayFn, name, static_cast<int>(id));
}
// The id is printed as a signed int, so ids above INT_MAX show as negative: 0x80000000 gives
// -2147483648 and UINT_MAX gives -1.
LogLine Unknown(unsigned int id) {
    return MainInfo("%s() Unknown msgId = %d", kRelayFn, static_cast<int>(id));
}

class BadInputAtTheInterface : public EmulatorTest {
  protected:
    void SetUp() override {
        EmulatorTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would go on to use emu after a failed setup.
        if (HasFatalFailure()) return;
        ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
        // Raised indications go through the handler the emulator holds. If that were not the
        // library's relay, the indication rows would test nothing.
        ASSERT_EQ(emu->handler(), &ZEMRilClient__OnUnsolicitedResponse);
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, hence the null check before
    // emu is used.
    void TearDown() override {
        if (emu == nullptr) return;
        EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
        EXPECT_EQ(emu->open_connections(), 0);
    }

    // Builds the call without raising anything; the indication is raised when the loop runs the
    // row. Only the data pointer is captured, so its block must outlive the table.
    std::function<int()> Raise(unsigned int id, void* data, unsigned long length,
                               unsigned int channel) {
        // A [=] lambda that named the member emu would capture this instead; the local copy makes
        // the closure hold the emulator pointer itself.
        const EmulatorApi* e = emu;
        return [=] {
            EXPECT_EQ(e->raise_indication(id, data, length, channel), 0);
            return kNoStatus;
        };
    }

    // The emulator's call record grows across rows, so the caller notes call_count() before a row
    // and passes it as first. A call to another entry point, or on another handle, fails the test
    // but is still added to the result.
    std::vector<Sent> SendsSince(unsigned long first) const {
        std::vector<Sent> out;
        for (unsigned long i = first; i < emu->call_count(); ++i) {
            const ZemuCall c = emu->Call(i);
            EXPECT_EQ(c.entry, ZEMU_RILC_SEND) << "only sends may reach the library";
            EXPECT_EQ(c.client, gZEMRILC_Handle);
            out.push_back({c.msg_id, c.data, c.length, c.callback, c.channel});
        }
        return out;
    }
};

}  // namespace

// The rows share one connection and one callback slot, so their order matters. The slot starts
// empty, is filled by the third row and must survive the fourth; the later delivery rows rely on
// cb being there. Moving a registration row changes what the others should expect.
TEST_F(BadInputAtTheInterface, EachInputHasItsStatusLinesAndNothingMoreIsSentOrRead) {
    unsigned char payload[8] = {};
    // One byte each, on the heap: nothing past the first byte may be read.
    std::unique_ptr<unsigned char[]> start(new unsigned char[1]{1});
    // As a state byte, 0xff is expected in the log as 0xffffffff, its sign-extended form, and not
    // as 0xff.
    std::unique_ptr<unsigned char[]> high(new unsigned char[1]{0xff});
    std::unique_ptr<unsigned char[]> other(new unsigned char[1]{0x5a});
    const UnsolicitedResponseHandler cb = &Recorded::OnIndication;
    const char* const kNtn = "RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ";
    const char* const kAssist = "RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA";

    // Each row gives label, call, status, lines, sent and delivered, in that order. The expected
    // lines contain run-time addresses, so the table is built here, after the payloads exist.
    std::vector<BadInput> rows = {
        // Registration. A null callback leaves the slot empty: the relay still has none.
        {"RegisterCallback(nullptr) on the empty slot",
         [] { return RegisterCallback(nullptr); },
         ZEMRIL_GPS_SUCCESS,
         {Registered(nullptr)},
         {},
         {}},
        {"indication with the slot still empty",
         Raise(4007, payload, 8, 1),
         kNoStatus,
         {RelayEntry(4007, payload, 8), RelayNoCallback()},
         {},
         {}},
        {"RegisterCallback(cb)",
         [cb] { return RegisterCallback(cb); },
         ZEMRIL_GPS_SUCCESS,
         {Registered(cb)},
         {},
         {}},
        {"RegisterCallback(nullptr) over a callback",
         [] { return RegisterCallback(nullptr); },
         ZEMRIL_GPS_CALLBACK_ALREADY_SET,
         {AlreadyRegistered(cb)},
         {},
         {}},

        // Requests: payloads are passed on, never read; a negative length is refused.
        {"null data with a length",
         [] { return RequestAGPS(210, nullptr, 12, &Sink, 3); },
         ZEMRIL_GPS_SUCCESS,
         {RequestLine(210, nullptr, 12, &Sink), Radio("Send")},
         {{210, nullptr, 12, &Sink, 3}},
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
        {"negative length",
         [&] { return RequestAGPS(210, payload, -1, &Sink, 3); },
         ZEMRIL_GPS_SEND_REFUSED,
         {RequestLine(210, payload, -1, &Sink), InvalidLength(-1)},
         {},
         {}},
        {"most negative length on a named request",
         [&] { return GetGpsCdmaFreqAiding(payload, INT_MIN, nullptr, UINT_MAX); },
         ZEMRIL_GPS_SEND_REFUSED,
         {RequestLine(225, payload, INT_MIN, nullptr), InvalidLength(INT_MIN)},
         {},
         {}},
        {"null data with a negative length",
         [] { return RequestAGPS(7, nullptr, -8, nullptr, 1); },
         ZEMRIL_GPS_SEND_REFUSED,
         {RequestLine(7, nullptr, -8, nullptr), InvalidLength(-8)},
         {},
         {}},
        {"largest length, channel and id",
         [&] { return RequestAGPS(UINT_MAX, payload, INT_MAX, &Sink, UINT_MAX); },
         ZEMRIL_GPS_SUCCESS,
         {RequestLine(UINT_MAX, payload, INT_MAX, &Sink), Radio("Send")},
         {{UINT_MAX, payload, static_cast<unsigned long>(INT_MAX), &Sink, UINT_MAX}},
         {}},

        // Indications: ids outside the catalogue are dropped; payloads are handed on
        // unread, whatever length comes with them; 4101 reads its state byte only.
        {"forwarded id, null data and length 0",
         Raise(4007, nullptr, 0, 0),
         kNoStatus,
         {RelayEntry(4007, nullptr, 0), Named(kAssist, 4007)},
         {},
         {{4007, nullptr, 0, 0}}},
        {"forwarded id, null data with a length",
         Raise(4007, nullptr, ULONG_MAX, UINT_MAX),
         kNoStatus,
         {RelayEntry(4007, nullptr, ULONG_MAX), Named(kAssist, 4007)},
         {},
         {{4007, nullptr, ULONG_MAX, UINT_MAX}}},
        {"forwarded id, one byte with a huge length",
         Raise(2017, other.get(), ULONG_MAX, 2),
         kNoStatus,
         {RelayEntry(2017, other.get(), ULONG_MAX), Named("RILC_UNSOL_IMS_STATE_CHANGED", 2017)},
         {},
         {{2017, other.get(), ULONG_MAX, 2}}},
        {"4101 with null data",
         Raise(4101, nullptr, 1, 3),
         kNoStatus,
         {RelayEntry(4101, nullptr, 1), Named(kNtn, 4101)},
         {},
         {}},
        {"4101 with null data and length 0",
         Raise(4101, nullptr, 0, 3),
         kNoStatus,
         {RelayEntry(4101, nullptr, 0), Named(kNtn, 4101)},
         {},
         {}},
        {"4101 with length 0",
         Raise(4101, start.get(), 0, 3),
         kNoStatus,
         {RelayEntry(4101, start.get(), 0), Named(kNtn, 4101)},
         {},
         {}},
        {"4101, one byte with a huge length",
         Raise(4101, start.get(), ULONG_MAX, 3),
         kNoStatus,
         {RelayEntry(4101, start.get(), ULONG_MAX), Named(kNtn, 4101),
          MainInfo("UE position update request state=%s(%02x)", "START", 1u)},
         {},
         {}},
        {"4101, one high byte with a long length",
         Raise(4101, high.get(), 4096, 3),
         kNoStatus,
         {RelayEntry(4101, high.get(), 4096), Named(kNtn, 4101),
          MainInfo("UE position update request state=%s(%02x)", "UNKNOWN", 0xffffffffu)},
         {},
         {}},
    };
    // 4100 and 4102 sit on either side of the handled 4101, and 0x7fffffff and 0x80000000 on
    // either side of the signed boundary. A callback is registered by now, so an empty delivered
    // list shows that the id was dropped, not that the slot was empty.
    for (unsigned int id : {0u, 1u, 2013u, 4000u, 4028u, 4100u, 4102u, 0x7fffffffu, 0x80000000u,
                            static_cast<unsigned int>(UINT_MAX)}) {
        rows.push_back({"unknown id " + std::to_string(id),
                        Raise(id, other.get(), ULONG_MAX, 4),
                        kNoStatus,
                        {RelayEntry(id, other.get(), ULONG_MAX), Unknown(id)},
                        {},
                        {}});
    }

    for (const BadInput& row : rows) {
        SCOPED_TRACE(row.label);
        // Taken before the call, together with clearing the log, so that each row is judged on its
        // own effects alone.
        const unsigned long first_call = emu->call_count();
        ClearLines();
        EXPECT_EQ(row.call(), row.status);
        EXPECT_EQ(Lines(), row.lines);
        EXPECT_EQ(SendsSince(first_call), row.sent);
        // Rows after a delivery expect an empty list, so taking the indications must also remove
        // them from the recorder.
        EXPECT_EQ(Recorded::TakeIndications(), row.delivered);
    }
    EXPECT_EQ(gZEMRilGpsUnsolCallback.load(), cb) << "the first callback stays";
    // No row may open a second connection or close the one from SetUp, which TearDown still has to
    // close.
    EXPECT_EQ(emu->open_connections(), 1);
}
