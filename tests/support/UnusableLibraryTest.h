#pragma once

// A test against a radio client library the binding cannot use, one row per kind: none on
// the library search path (kNoLibrary), one that loads only when bound lazily
// (kUnresolvable: its code calls a function no library defines), or the emulator lacking
// entry point n. CTest puts the matching library on the search path by the test's name, so
// the rows go under fixed prefixes:
//   INSTANTIATE_TEST_SUITE_P(NoClientLibrary, Suite, ::testing::Values(kNoLibrary),
//                            UnusableLibraryName);
//   INSTANTIATE_TEST_SUITE_P(UnresolvableClientLibrary, Suite, ::testing::Values(kUnresolvable),
//                            UnusableLibraryName);
//   INSTANTIATE_TEST_SUITE_P(MissingEntryPoint, Suite, ::testing::Range(0, int{ZEMU_ENTRY_COUNT}),
//                            UnusableLibraryName);
// SetUp checks that the library found is the row's; a derived SetUp calls it first and
// returns when it failed.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Emulator.h"
#include "ExpectedLines.h"
#include "LogCapture.h"

namespace zemril_test {

constexpr int kNoLibrary = -1;
constexpr int kUnresolvable = -2;

inline std::string UnusableLibraryName(const ::testing::TestParamInfo<int>& info) {
    if (info.param == kNoLibrary) return "Absent";
    if (info.param == kUnresolvable) return "UndefinedSymbol";
    return kEntryPointNames[info.param];
}

// What Init() writes after its entry line on finding the row's library unusable. A library
// with a symbol that cannot be bound fails to load, as an absent one does: it is loaded
// with every symbol bound at once, so that it cannot fail later, inside a call.
inline std::vector<LogLine> InitFailed(int missing) {
    if (missing == kNoLibrary || missing == kUnresolvable) return {DlopenFailure()};
    return {DlsymFailure(kEntryPointNames[missing]), Radio("Release")};
}

class UnusableLibraryTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        emu = LoadEmulator();
        if (Missing() == kNoLibrary) {
            ASSERT_EQ(emu, nullptr) << "this scenario needs no libzemril-client.so on the path";
        } else if (Missing() == kUnresolvable) {
            ASSERT_EQ(emu, nullptr) << "this scenario needs a client library that does not load "
                                       "with every symbol bound at once";
        } else {
            ASSERT_NE(emu, nullptr) << "this scenario needs an emulator variant on the path";
            ASSERT_EQ(emu->missing_entries(), 1 << Missing())
                << "wrong emulator variant on the path";
        }
        // Loading the emulator here writes nothing: the library under test has not run.
        ASSERT_TRUE(Lines().empty());
    }

    void TearDown() override {
        // The row's library is there and does load where binding may wait for a call: the
        // failure the row saw was the binding at once. Only now, since once loaded here it
        // would stay loaded for the library under test.
        if (Missing() != kUnresolvable) return;
        void* lazy = dlopen("libzemril-client.so", RTLD_LAZY);
        EXPECT_NE(lazy, nullptr) << dlerror();
        if (lazy != nullptr) dlclose(lazy);
    }

    // The entry point the library lacks, or kNoLibrary.
    int Missing() const { return GetParam(); }

    // Null for kNoLibrary and kUnresolvable.
    const EmulatorApi* emu = nullptr;
};

}  // namespace zemril_test
