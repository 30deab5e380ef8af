// Where the library looks for the radio client library: on the library search path, never
// in the working directory. The tool runs from a folder that holds a decoy
// libzemril-client.so, with only the library's folder on LD_LIBRARY_PATH.

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Contains.h"
#include "DecoyClient.h"
#include "ToolProcess.h"

using namespace zemril_test;

namespace {

// Runs the tool with `dir` as its working directory.
ToolResult RunToolIn(const std::string& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    char here[PATH_MAX];
    if (getcwd(here, sizeof(here)) == nullptr || chdir(dir.c_str()) != 0) {
        return {-1, "", "cannot change to " + dir};
    }
    ToolResult result = RunTool(args, env);
    if (chdir(here) != 0) result.err += "\ncannot change back to " + std::string(here);
    return result;
}

TEST(ZemrilGpsToolSearchPath, DecoyInTheWorkingDirectoryIsNotLoaded) {
    const std::string library_path = "LD_LIBRARY_PATH=" ZEMRIL_GPS_LIBRARY_DIR;

    // The decoy makes itself known when it is loaded: put on the search path, it is.
    const ToolResult found = RunTool({"send", "210"}, {library_path + ":" ZEMRIL_DECOY_DIR});
    ASSERT_TRUE(Contains(found.err, ZEMRIL_DECOY_MARKER)) << found.err;

    // From its folder, with only the library's on the search path, the library finds no
    // client library at all.
    const ToolResult r = RunToolIn(ZEMRIL_DECOY_DIR, {"send", "210"}, {library_path});
    EXPECT_FALSE(Contains(r.err, ZEMRIL_DECOY_MARKER)) << r.err;
    EXPECT_TRUE(Contains(r.err, "RilClientHelperDLImpl::Init error: dlopen failure")) << r.err;
    EXPECT_NE(r.exit_code, 0) << r.out << r.err;
}

}  // namespace
