#pragma once

// What trace's tests that run the built tool share: the search paths they run it with and
// the hand-written logs of data/; TestFile.h reads back what it wrote.

#include <gtest/gtest.h>

#include <string>

#include "TestFile.h"

namespace zemril_test {

// Neither libzemril-gps.so nor any libzemril-client.so: trace loads nothing.
inline std::string NoLibraries() {
    return std::string("LD_LIBRARY_PATH=") + ZEMRIL_BUILD_DIR + "/emulator/none";
}

// The built library and one of the emulator's folders: full, none, missing-<entry point>.
inline std::string LibraryPath(const std::string& client) {
    return std::string("LD_LIBRARY_PATH=") + ZEMRIL_BUILD_DIR + "/lib:" + ZEMRIL_BUILD_DIR +
           "/emulator/" + client;
}

// A log of data/.
inline std::string DataFile(const std::string& name) {
    return std::string(ZEMRIL_TRACE_DATA) + "/" + name;
}

}  // namespace zemril_test
