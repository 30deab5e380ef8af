// The radio client binding against a real libzemril-client.so on the library search
// path: none at all, one that cannot be bound, one lacking a single entry point, the
// complete emulator, or one that unmaps when closed. Each test runs in a process of its
// own (CTest runs one test per process), since the singleton loads once per process.

#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zemril-gps/RilClientHelper.h>
#include <zemril-gps/RilClientHelperDLImpl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DLImplLayout.h"
#include "Emulator.h"
#include "ExpectedLines.h"
#include "LogCapture.h"
#include "UnusableLibraryTest.h"

using namespace zemril_test;

namespace {

void ExpectAllFieldsCleared(const RilClientHelper* helper) {
    const DLImplLayout& f = LayoutOf(helper);
    EXPECT_EQ(f.library, nullptr);
    for (int i = 0; i < ZEMU_ENTRY_COUNT; ++i) {
        EXPECT_EQ(f.entry[i], nullptr) << kEntryPointNames[i];
    }
}

// Calls every forwarding operation on an instance with no usable library; each must
// answer 1 (the opens: the stored handle) and write only its entry line.
void ExpectEveryOperationAnswersOne(RilClientHelper* helper) {
    ClearLines();
    int filter[2] = {4001, 4002};
    int dummy = 0;
    EXPECT_EQ(helper->Open(), nullptr);
    EXPECT_EQ(helper->Open("GpsApi"), nullptr);
    EXPECT_EQ(helper->Close(&dummy), 1);
    EXPECT_EQ(helper->Close(nullptr), 1);
    EXPECT_EQ(helper->Reconnect(&dummy), 1);
    EXPECT_EQ(helper->Send(&dummy, 210, &dummy, 4, nullptr), 1);
    EXPECT_EQ(helper->Send(&dummy, 210, &dummy, 4, nullptr, 3), 1);
    EXPECT_EQ(helper->RegisterUnsolicitedResponseHandler(&dummy, nullptr), 1);
    EXPECT_EQ(helper->SetIndicationFilter(&dummy, filter, 2), 1);
    const std::vector<LogLine> expected = {
        Radio("Open"),
        Radio("Open"),
        Radio("Close"),
        Radio("Close"),
        Radio("Reconnect"),
        Radio("Send"),
        Radio("Send"),
        Radio("RegisterUnsolicitedResponseHandler"),
        Radio("SetIndicationFilter"),
        FilterLine(filter, 2),
    };
    EXPECT_EQ(Lines(), expected);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// A client library the binding cannot use: none on the search path, one with a symbol no
// library defines, or one lacking a single entry point. CTest puts the row's library on
// the search path.

class UnusableClientLibrary : public UnusableLibraryTest {};

TEST_P(UnusableClientLibrary, CountsAsAbsentFromTheFirstLoadAndEveryOperationAnswersOne) {
    RilClientHelper* helper = RilClientHelper::GetInstance();
    ASSERT_NE(helper, nullptr);
    // No library: nothing to release. A missing entry point: the rest are released.
    EXPECT_EQ(Lines(), Cat({Created(), InitFailed(Missing())}));
    EXPECT_EQ(RilClientHelperDLImpl::instance, helper);
    ExpectAllFieldsCleared(helper);
    EXPECT_EQ(LayoutOf(helper).client, nullptr);

    ExpectEveryOperationAnswersOne(helper);

    // Once created, the instance is handed out again without another load.
    ClearLines();
    EXPECT_EQ(RilClientHelper::GetInstance(), helper);
    EXPECT_EQ(RilClientHelperDLImpl::GetInstance(), helper);
    EXPECT_TRUE(Lines().empty());

    // An explicit Init tries again and fails the same way.
    EXPECT_FALSE(helper->Init());
    EXPECT_EQ(Lines(), Cat({{Radio("Init")}, InitFailed(Missing())}));
    ExpectAllFieldsCleared(helper);

    if (emu != nullptr) {
        EXPECT_EQ(emu->call_count(), 0u) << "an absent library must never be called";
    }
}

INSTANTIATE_TEST_SUITE_P(NoClientLibrary, UnusableClientLibrary, ::testing::Values(kNoLibrary),
                         UnusableLibraryName);
INSTANTIATE_TEST_SUITE_P(UnresolvableClientLibrary, UnusableClientLibrary,
                         ::testing::Values(kUnresolvable), UnusableLibraryName);
INSTANTIATE_TEST_SUITE_P(MissingEntryPoint, UnusableClientLibrary,
                         ::testing::Range(0, int{ZEMU_ENTRY_COUNT}), UnusableLibraryName);

// A library lacking one entry point and every one after it: the failure reported must be
// that one, which holds only if the entry points are resolved in their listed order.
class DlsymOrder : public ::testing::TestWithParam<int> {};

TEST_P(DlsymOrder, TheFirstMissingEntryPointInListedOrderIsReported) {
    const int first = GetParam();
    const EmulatorApi* emu = LoadEmulator();
    ASSERT_NE(emu, nullptr);
    ASSERT_EQ(emu->missing_entries(), kEveryEntry & ~((1 << first) - 1))
        << "wrong emulator variant on the search path";
    RilClientHelper* helper = RilClientHelper::GetInstance();
    EXPECT_EQ(Lines(), Cat({Created(), InitFailed(first)}));
    ExpectAllFieldsCleared(helper);
}

INSTANTIATE_TEST_SUITE_P(MissingFrom, DlsymOrder, ::testing::Range(0, int{ZEMU_ENTRY_COUNT}),
                         UnusableLibraryName);

// ---------------------------------------------------------------------------------------
// The complete emulated client library.

class LoadedClient : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = LoadEmulator();
        ASSERT_NE(emu, nullptr) << "this scenario needs the emulator on the search path";
        ASSERT_EQ(emu->missing_entries(), 0);
        helper = RilClientHelper::GetInstance();
        ASSERT_NE(helper, nullptr);
        emu->reset();
        ClearLines();
    }

    const EmulatorApi* emu = nullptr;
    RilClientHelper* helper = nullptr;
};

TEST_F(LoadedClient, InitResolvesEveryEntryPointByNameInOrderAndKeepsThemLocal) {
    // The order of the fields, which code built against the class relies on, written out
    // here: everything else in the tests takes it from the list the binding is built from.
    const char* const in_order[] = {
        "RILC_Open",
        "RILC_OpenV2",
        "RILC_Close",
        "RILC_Reconnect",
        "RILC_RegisterUnsolicitedHandler",
        "RILC_Send",
        "RILC_SetIndicationFilter",
    };
    static_assert(sizeof(in_order) / sizeof(in_order[0]) == ZEMU_ENTRY_COUNT);
    const DLImplLayout& f = LayoutOf(helper);
    EXPECT_EQ(f.library, emu->handle);
    EXPECT_EQ(f.client, nullptr);
    for (int i = 0; i < ZEMU_ENTRY_COUNT; ++i) {
        EXPECT_EQ(f.entry[i], dlsym(emu->handle, in_order[i])) << in_order[i];
        // Loaded for the binding alone: no other object's symbol lookup finds them.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, in_order[i]), nullptr) << in_order[i];
    }
    EXPECT_EQ(emu->call_count(), 0u) << "loading calls no entry point";
}

TEST_F(LoadedClient, LoadWritesOnlyCreateAndInitLines) {
    // A fresh load in this process: drop the instance SetUp made, then create it anew.
    delete helper;
    ASSERT_EQ(RilClientHelperDLImpl::instance, nullptr);
    ClearLines();
    RilClientHelper* again = RilClientHelper::GetInstance();
    EXPECT_EQ(Lines(), Created());
    EXPECT_EQ(LayoutOf(again).library, emu->handle);
}

TEST_F(LoadedClient, VtableSlotsAreInTheFixedOrder) {
    // The slots a caller built against the interface calls, named by the loader itself.
    const char* const expected[] = {
        "RilClientHelperDLImpl::~RilClientHelperDLImpl()",
        "RilClientHelperDLImpl::~RilClientHelperDLImpl()",
        "RilClientHelperDLImpl::Init()",
        "RilClientHelperDLImpl::Release()",
        "RilClientHelperDLImpl::Open()",
        "RilClientHelperDLImpl::Open(char const*)",
        "RilClientHelperDLImpl::Close(void*)",
        "RilClientHelperDLImpl::Reconnect(void*)",
        "RilClientHelperDLImpl::Send(void*, unsigned int, void*, unsigned long, void (*)(unsigned "
        "int, int, void*, unsigned long, unsigned int))",
        "RilClientHelperDLImpl::Send(void*, unsigned int, void*, unsigned long, void (*)(unsigned "
        "int, int, void*, unsigned long, unsigned int), unsigned int)",
        "RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler(void*, void (*)(unsigned int, "
        "void*, unsigned long, unsigned int))",
        "RilClientHelperDLImpl::SetIndicationFilter(void*, int*, unsigned long)",
    };
    void* const* vtable = LayoutOf(helper).vptr;
    for (size_t slot = 0; slot < sizeof(expected) / sizeof(expected[0]); ++slot) {
        Dl_info info{};
        ASSERT_NE(dladdr(vtable[slot], &info), 0) << "slot " << slot;
        ASSERT_NE(info.dli_sname, nullptr) << "slot " << slot;
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        ASSERT_EQ(status, 0) << info.dli_sname;
        EXPECT_STREQ(demangled, expected[slot]) << "slot " << slot;
        std::free(demangled);
    }
    // The two destructor slots: complete object first, then deleting.
    Dl_info d1{}, d0{};
    ASSERT_NE(dladdr(vtable[0], &d1), 0);
    ASSERT_NE(dladdr(vtable[1], &d0), 0);
    EXPECT_STREQ(d1.dli_sname, "_ZN21RilClientHelperDLImplD1Ev");
    EXPECT_STREQ(d0.dli_sname, "_ZN21RilClientHelperDLImplD0Ev");
}

namespace {

void ResponseSink(unsigned int, int, void*, unsigned long, unsigned int) {}
void IndicationSink(unsigned int, void*, unsigned long, unsigned int) {}

struct ForwardCase {
    const char* label;
    const char* log_name;
    ZemuEntry entry;
    // Calls the operation with `client`; returns its result.
    std::function<int(RilClientHelper*, void* client)> call;
    // Checks the arguments the entry point received.
    std::function<void(const ZemuCall&, void* client)> check;
};

int gPayload[3] = {1, 2, 3};
int gFilter[3] = {4001, 4007, 4101};

std::vector<ForwardCase> ForwardCases() {
    return {
        {"Reconnect", "Reconnect", ZEMU_RILC_RECONNECT,
         [](RilClientHelper* h, void* c) { return h->Reconnect(c); },
         [](const ZemuCall& call, void* c) { EXPECT_EQ(call.client, c); }},
        {"Close", "Close", ZEMU_RILC_CLOSE,
         [](RilClientHelper* h, void* c) { return c ? h->Close(c) : -1; },
         [](const ZemuCall& call, void* c) { EXPECT_EQ(call.client, c); }},
        {"SendWithChannel", "Send", ZEMU_RILC_SEND,
         [](RilClientHelper* h, void* c) {
             return h->Send(c, 4000000123u, gPayload, 12, ResponseSink, 7);
         },
         [](const ZemuCall& call, void* c) {
             EXPECT_EQ(call.client, c);
             EXPECT_EQ(call.msg_id, 4000000123u);
             EXPECT_EQ(call.data, static_cast<void*>(gPayload));
             EXPECT_EQ(call.length, 12u);
             EXPECT_EQ(call.callback, &ResponseSink);
             EXPECT_EQ(call.channel, 7u);
         }},
        {"SendWithoutChannel", "Send", ZEMU_RILC_SEND,
         [](RilClientHelper* h, void* c) {
             return h->Send(c, 210, gPayload, 0xFFFFFFFFFFul, ResponseSink);
         },
         [](const ZemuCall& call, void* c) {
             EXPECT_EQ(call.client, c);
             EXPECT_EQ(call.msg_id, 210u);
             EXPECT_EQ(call.data, static_cast<void*>(gPayload));
             EXPECT_EQ(call.length, 0xFFFFFFFFFFul);
             EXPECT_EQ(call.callback, &ResponseSink);
             EXPECT_EQ(call.channel, 255u);
         }},
        {"RegisterUnsolicitedResponseHandler", "RegisterUnsolicitedResponseHandler",
         ZEMU_RILC_REGISTER_UNSOLICITED_HANDLER,
         [](RilClientHelper* h, void* c) {
             return h->RegisterUnsolicitedResponseHandler(c, IndicationSink);
         },
         [](const ZemuCall& call, void* c) {
             EXPECT_EQ(call.client, c);
             EXPECT_EQ(call.handler, &IndicationSink);
         }},
        {"SetIndicationFilter", "SetIndicationFilter", ZEMU_RILC_SET_INDICATION_FILTER,
         [](RilClientHelper* h, void* c) { return h->SetIndicationFilter(c, gFilter, 3); },
         [](const ZemuCall& call, void* c) {
             EXPECT_EQ(call.client, c);
             EXPECT_EQ(call.filter, static_cast<const int*>(gFilter));
             EXPECT_EQ(call.filter_count, 3u);
             EXPECT_EQ(call.filter_copy[0], 4001);
             EXPECT_EQ(call.filter_copy[1], 4007);
             EXPECT_EQ(call.filter_copy[2], 4101);
         }},
    };
}

}  // namespace

TEST_F(LoadedClient, ForwardingOperationsReachTheirEntryPointUnchanged) {
    // A handle stored by an open, as after GpsOpen: no operation may change it, nor pass it
    // on in place of the client it was given.
    void* const stored = helper->Open("GpsApi");
    ASSERT_NE(stored, nullptr);
    int connection = 0;
    int result = 40;
    for (const ForwardCase& c : ForwardCases()) {
        // Each entry point's own result comes back as it is: prove it with a fresh value;
        // a null client is passed on untested by all but Close.
        for (void* client : {static_cast<void*>(&connection), static_cast<void*>(nullptr)}) {
            if (client == nullptr && c.entry == ZEMU_RILC_CLOSE) continue;
            SCOPED_TRACE(std::string(c.label) +
                         (client ? " with a client" : " with a null client"));
            emu->reset();
            emu->set_result(c.entry, ++result);
            ClearLines();

            EXPECT_EQ(c.call(helper, client), result);

            ASSERT_EQ(emu->call_count(), 1u);
            const ZemuCall call = emu->LastCall();
            EXPECT_EQ(call.entry, c.entry);
            c.check(call, client);
            EXPECT_EQ(LayoutOf(helper).client, stored);

            std::vector<LogLine> expected = {Radio(c.log_name)};
            if (c.entry == ZEMU_RILC_SET_INDICATION_FILTER) {
                // Written on every call, success included, at error priority.
                expected.push_back(FilterLine(gFilter, 3));
            }
            EXPECT_EQ(Lines(), expected);
        }
    }
}

TEST_F(LoadedClient, OpensStoreAndReturnTheLibrarysHandle) {
    int first = 0, second = 0;
    emu->set_open_handle(&first);
    EXPECT_EQ(helper->Open("GpsApi"), &first);
    ZemuCall call = emu->LastCall();
    EXPECT_EQ(call.entry, ZEMU_RILC_OPEN_V2);
    EXPECT_STREQ(call.name, "GpsApi");
    EXPECT_EQ(LayoutOf(helper).client, &first);

    emu->set_open_handle(&second);
    EXPECT_EQ(helper->Open(), &second);
    EXPECT_EQ(emu->LastCall().entry, ZEMU_RILC_OPEN);
    EXPECT_EQ(LayoutOf(helper).client, &second);

    // A null handle from the library is stored too.
    emu->set_open_handle(nullptr);
    EXPECT_EQ(helper->Open("GpsApi"), nullptr);
    EXPECT_EQ(LayoutOf(helper).client, nullptr);

    const std::vector<LogLine> expected(3, Radio("Open"));
    EXPECT_EQ(Lines(), expected);
}

TEST_F(LoadedClient, CloseOfNullClientCallsNothing) {
    EXPECT_EQ(helper->Close(nullptr), 1);
    EXPECT_EQ(emu->call_count(), 0u);
    EXPECT_EQ(Lines(), std::vector<LogLine>{Radio("Close")});
}

TEST_F(LoadedClient, AfterReleaseOpenReturnsTheStoredHandleAndNothingIsCalled) {
    void* opened = helper->Open("GpsApi");
    ASSERT_NE(opened, nullptr);
    ClearLines();

    helper->Release();
    EXPECT_EQ(Lines(), std::vector<LogLine>{Radio("Release")});
    ExpectAllFieldsCleared(helper);
    EXPECT_EQ(LayoutOf(helper).client, opened) << "Release leaves the client handle alone";

    emu->reset();
    EXPECT_EQ(helper->Open("GpsApi"), opened);
    EXPECT_EQ(helper->Open(), opened);
    int filter[1] = {4001};
    EXPECT_EQ(helper->Close(opened), 1);
    EXPECT_EQ(helper->Reconnect(opened), 1);
    EXPECT_EQ(helper->Send(opened, 210, nullptr, 0, nullptr), 1);
    EXPECT_EQ(helper->Send(opened, 210, nullptr, 0, nullptr, 1), 1);
    EXPECT_EQ(helper->RegisterUnsolicitedResponseHandler(opened, IndicationSink), 1);
    EXPECT_EQ(helper->SetIndicationFilter(opened, filter, 1), 1);
    EXPECT_EQ(emu->call_count(), 0u);

    // An explicit Init loads again.
    EXPECT_TRUE(helper->Init());
    EXPECT_EQ(LayoutOf(helper).library, emu->handle);
    EXPECT_EQ(helper->Reconnect(opened), 0);
    EXPECT_EQ(emu->call_count(), 1u);
}

TEST_F(LoadedClient, SecondGetInstanceReturnsTheSameInstanceWithoutLoading) {
    EXPECT_EQ(RilClientHelper::GetInstance(), helper);
    EXPECT_EQ(RilClientHelperDLImpl::GetInstance(), helper);
    EXPECT_EQ(RilClientHelperDLImpl::instance, helper);
    EXPECT_TRUE(Lines().empty());
    EXPECT_STREQ(RilClientHelperDLImpl::TAG, "RilClientHelperDLImpl");
}

TEST_F(LoadedClient, DestroyingTheInstanceLogsReleasesAndForgetsIt) {
    delete helper;
    const std::vector<LogLine> expected = {
        RadioInfo("RilClientHelperDLImpl::~RilClientHelperDLImpl release instance"),
        Radio("Release"),
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(RilClientHelperDLImpl::instance, nullptr)
        << "a destroyed singleton is never handed out";
    EXPECT_NE(RilClientHelper::GetInstance(), nullptr);
}

// ---------------------------------------------------------------------------------------
// A client library linked without nodelete, which nothing else in the process loads: the
// binding's handle alone keeps it mapped.

namespace {

bool ClientLibraryMapped() {
    void* again = dlopen("libzemril-client.so", RTLD_NOW | RTLD_NOLOAD);
    if (again != nullptr) dlclose(again);
    return again != nullptr;
}

}  // namespace

TEST(UnpinnedClientLibrary, StaysMappedAfterRelease) {
    ASSERT_FALSE(ClientLibraryMapped()) << "nothing but the binding may load the client library";
    RilClientHelper* helper = RilClientHelper::GetInstance();
    void* const library = LayoutOf(helper).library;
    ASSERT_NE(library, nullptr) << "this scenario needs a usable client library on the path";
    ASSERT_EQ(dlsym(library, "zemu_reset"), nullptr)
        << "this scenario needs a client library other than the emulator, which nodelete pins";

    helper->Release();
    ExpectAllFieldsCleared(helper);
    // A radio thread may still be running the client library's code.
    ASSERT_TRUE(ClientLibraryMapped()) << "Release unmapped the client library";

    // And it is the binding's handle that holds it: closed, the library goes.
    ASSERT_EQ(dlclose(library), 0);
    EXPECT_FALSE(ClientLibraryMapped()) << "the client library on the path must be one that unmaps";
}
