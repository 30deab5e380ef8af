#pragma once

// A test against a radio client library the binding cannot use, one row per kind: none on
// the library search path (kNoLibrary), or the emulator lacking entry point n. CTest puts
// the matching library on the search path by the test's name, so the rows go under fixed
// prefixes:
//   INSTANTIATE_TEST_SUITE_P(NoClientLibrary, Suite, ::testing::Values(kNoLibrary),
//                            UnusableLibraryName);
//   INSTANTIATE_TEST_SUITE_P(MissingEntryPoint, Suite, ::testing::Range(0, int{ZEMU_ENTRY_COUNT}),
//                            UnusableLibraryName);
// SetUp checks that the library found is the row's; a derived SetUp calls it first and
// returns when it failed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Emulator.h"
#include "ExpectedLines.h"
#include "LogCapture.h"

namespace zemril_test {

constexpr int kNoLibrary = -1;

inline std::string UnusableLibraryName(const ::testing::TestParamInfo<int>& info) {
    return info.param == kNoLibrary ? "Absent" : kEntryPointNames[info.param];
}

// What Init() writes after its entry line on finding the row's library unusable.
inline std::vector<LogLine> InitFailed(int missing) {
    if (missing == kNoLibrary) return {DlopenFailure()};
    return {DlsymFailure(kEntryPointNames[missing]), Radio("Release")};
}

class UnusableLibraryTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        emu = LoadEmulator();
        if (Missing() == kNoLibrary) {
            ASSERT_EQ(emu, nullptr) << "this scenario needs no libzemril-client.so on the path";
        } else {
            ASSERT_NE(emu, nullptr) << "this scenario needs an emulator variant on the path";
            ASSERT_EQ(emu->missing_entries(), 1 << Missing())
                << "wrong emulator variant on the path";
        }
        // Loading the emulator here writes nothing: the library under test has not run.
        ASSERT_TRUE(Lines().empty());
    }

    // The entry point the library lacks, or kNoLibrary.
    int Missing() const { return GetParam(); }

    // Null for kNoLibrary.
    const EmulatorApi* emu = nullptr;
};

}  // namespace zemril_test
