#pragma once

// A file for one test, in GoogleTest's temporary folder, written at once and removed when
// the test ends. Its name carries the process and the test, so that tests running at the
// same time never share one; `tag` tells apart the files of one test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ScenarioLanguage.h"

namespace zemril_test {

class TestFile {
  public:
    explicit TestFile(const std::string& text, const std::string& tag = "") {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        mPath = ::testing::TempDir() + "zemril-" + std::to_string(getpid()) + "-" +
                (test != nullptr ? test->name() : "test") + tag;
        std::ofstream(mPath, std::ios::binary) << text;
    }
    ~TestFile() { unlink(mPath.c_str()); }
    TestFile(const TestFile&) = delete;
    TestFile& operator=(const TestFile&) = delete;

    const std::string& path() const { return mPath; }
    // The environment entry that makes the emulated modem play this file.
    std::string ScenarioVariable() const { return ZEMRIL_SCENARIO_VARIABLE "=" + mPath; }

  private:
    std::string mPath;
};

// The whole of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zemril_test
