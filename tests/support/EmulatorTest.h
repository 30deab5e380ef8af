#pragma once

// A test against the complete emulated client library: it is loaded, reset (which also
// silences the modem) and the test starts with no captured lines. A derived SetUp calls
// this one first and returns when it failed.

#include <gtest/gtest.h>

#include "Emulator.h"
#include "LogCapture.h"

namespace zemril_test {

class EmulatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = LoadEmulator();
        ASSERT_NE(emu, nullptr) << "this scenario needs the emulator on the search path";
        emu->reset();
        ClearLines();
    }

    // Makes the modem play `scenario` from now on.
    void LoadScenario(const char* scenario) {
        char what[256] = {};
        ASSERT_EQ(emu->load_scenario(scenario, what, sizeof(what)), 0) << what;
    }

    const EmulatorApi* emu = nullptr;
};

}  // namespace zemril_test
