// No request, indication or response path allocates from the heap: every one runs with
// the calling thread's allocations counted, through the built library and the emulated
// client library. And the one allocation the library makes, its helper, failing. Each
// test starts in a fresh process, so with no callback registered and no helper.

#include <gtest/gtest.h>
#include <zemril-gps/ZEMRilGps.h>

#include <string>

#include "Emulator.h"
#include "HeapCounter.h"
#include "LineCount.h"

using namespace zemril_test;

namespace {

void ResponseSink(unsigned int, int, void*, unsigned long, unsigned int) {}

unsigned long gIndications = 0;
void IndicationSink(unsigned int, void*, unsigned long, unsigned int) { ++gIndications; }

// One call on a path: what it returns and how many lines it writes show that it took
// the path it is named after.
struct RequestCase {
    const char* path;
    int (*call)(void* data);
    int status;
    unsigned long lines;
};

void ExpectNoHeapUse(const RequestCase& c, void* data) {
    SCOPED_TRACE(c.path);
    ResetLines();
    int status = -1;
    const HeapUse use = HeapUseOf([&] { status = c.call(data); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(LinesWritten(), c.lines) << "last line: " << LastLine();
    EXPECT_EQ(use.allocations, 0u);
    EXPECT_EQ(use.releases, 0u);
}

const RequestCase kClosedConnection[] = {
    {"RequestAGPS, no connection", [](void* d) { return RequestAGPS(210, d, 12, ResponseSink, 3); },
     2, 2},
    {"named request, no connection",
     [](void* d) { return IndLppRequestAssistData(d, 12, ResponseSink, 3); }, 2, 2},
};

class HeapAllocations : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HeapCountWorks()) GTEST_SKIP() << "the allocator is replaced under valgrind";
        emu = LoadEmulator();
        ASSERT_NE(emu, nullptr) << "this scenario needs the emulator on the search path";
        emu->reset();
    }

    const EmulatorApi* emu = nullptr;
    unsigned char payload[12] = {1};
};

}  // namespace

TEST_F(HeapAllocations, NoneOnAnyRequestPath) {
    for (const RequestCase& c : kClosedConnection) ExpectNoHeapUse(c, payload);

    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    const RequestCase open[] = {
        {"RequestAGPS, accepted", [](void* d) { return RequestAGPS(4007, d, 12, ResponseSink, 3); },
         0, 2},
        {"named request, accepted",
         [](void* d) { return IndLppRequestAssistData(d, 12, ResponseSink, 3); }, 0, 2},
        {"named request, negative length",
         [](void* d) { return GpsSetFreqAiding(d, -1, ResponseSink, 3); }, 3, 2},
    };
    for (const RequestCase& c : open) ExpectNoHeapUse(c, payload);
    // The emulator recorded every send into storage of its own, none of it on the heap.
    ASSERT_EQ(emu->entry_call_count(ZEMU_RILC_SEND), 2u);

    emu->set_result(ZEMU_RILC_SEND, 1);
    ExpectNoHeapUse({"RequestAGPS, refused",
                     [](void* d) { return RequestAGPS(210, d, 12, ResponseSink, 3); }, 3, 3},
                    payload);
    ExpectNoHeapUse({"named request, refused",
                     [](void* d) { return GetRefLocation(d, 12, ResponseSink, 3); }, 3, 3},
                    payload);

    ASSERT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
    for (const RequestCase& c : kClosedConnection) ExpectNoHeapUse(c, payload);
}

TEST_F(HeapAllocations, NoneOnAnyIndicationPath) {
    ASSERT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    // As the client library calls it.
    const UnsolicitedResponseHandler relay = emu->handler();
    ASSERT_NE(relay, nullptr);

    struct Case {
        const char* path;
        unsigned int id;
        unsigned char state;  // the first payload byte
        bool no_payload;
        unsigned long lines;
    };
    const auto expect_no_heap_use = [&](const Case& c) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.id));
        payload[0] = c.state;
        ResetLines();
        const HeapUse use = HeapUseOf([&] {
            relay(c.id, c.no_payload ? nullptr : payload, c.no_payload ? 0 : sizeof(payload), 3);
        });
        EXPECT_EQ(LinesWritten(), c.lines) << "last line: " << LastLine();
        EXPECT_EQ(use.allocations, 0u);
        EXPECT_EQ(use.releases, 0u);
    };

    for (unsigned int id : {4007u, 4101u, 4050u}) {
        expect_no_heap_use({"no callback registered", id, 1, false, 2});
    }

    ASSERT_EQ(RegisterCallback(IndicationSink), ZEMRIL_GPS_SUCCESS);
#define ZEMRIL_FORWARDED_CASE(id, name, forwarded) \
    if (forwarded) expect_no_heap_use({"forwarded", id, 1, false, 2});
    ZEMRIL_GPS_INDICATIONS(ZEMRIL_FORWARDED_CASE)
#undef ZEMRIL_FORWARDED_CASE
    EXPECT_EQ(gIndications, 29u);

    const Case others[] = {
        {"position update, START", 4101, 1, false, 3},
        {"position update, STOP", 4101, 0, false, 3},
        {"position update, UNKNOWN", 4101, 0x80, false, 3},
        {"position update, no payload", 4101, 0, true, 2},
        {"outside the catalogue", 4050, 1, false, 2},
        {"outside the catalogue", 1, 1, false, 2},
        {"outside the catalogue", 0xFFFFFFFFu, 1, false, 2},
    };
    for (const Case& c : others) expect_no_heap_use(c);
    EXPECT_EQ(gIndications, 29u);
}

TEST_F(HeapAllocations, NoneInTheResponseLogger) {
    ResetLines();
    const HeapUse use = HeapUseOf([&] { ZEMRilClient_OnResponse(210, 0, payload, 12, 3); });
    EXPECT_EQ(LinesWritten(), 2u);
    EXPECT_EQ(use.allocations, 0u);
    EXPECT_EQ(use.releases, 0u);
}

TEST_F(HeapAllocations, GpsOpenGivesTwoAndWritesNothingWhenTheHelperCannotBeCreated) {
    ResetLines();
    int status = -1;
    {
        HeapRefusal no_memory;
        status = GpsOpen();
    }
    EXPECT_EQ(status, ZEMRIL_GPS_NO_CONNECTION);
    EXPECT_EQ(LinesWritten(), 0u) << "last line: " << LastLine();
    EXPECT_EQ(emu->call_count(), 0u);
    // Nothing was left half made: with memory, the next open creates the helper and opens.
    EXPECT_EQ(GpsOpen(), ZEMRIL_GPS_SUCCESS);
    EXPECT_EQ(emu->open_connections(), 1);
    EXPECT_EQ(GpsClose(), ZEMRIL_GPS_SUCCESS);
}

// The count itself sees what the library would allocate with, or a zero would prove nothing.
TEST(HeapCounter, SeesOperatorNewAndDelete) {
    if (!HeapCountWorks()) GTEST_SKIP() << "the allocator is replaced under valgrind";
    void* volatile block = nullptr;
    HeapUse use = HeapUseOf([&] { block = ::operator new(16); });
    EXPECT_EQ(use.allocations, 1u);
    use = HeapUseOf([&] { ::operator delete(block); });
    EXPECT_EQ(use.releases, 1u);
}
