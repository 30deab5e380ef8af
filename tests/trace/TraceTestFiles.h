#pragma once

// What trace's tests that run the built tool share: the search paths they run it with,
// the hand-written logs of data/, and reading back what it wrote.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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

// The whole of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zemril_test
