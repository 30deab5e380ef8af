// The files trace writes beside its story, through the built tool: written whole or not
// at all (ReportFile.h). A file that cannot be written (its folder missing, the file size
// limit met) leaves an earlier file of that name as it was and no temporary file beside
// it, and is one line on standard error and exit code 1, the story told all the same; an
// option that names no file is a usage error.

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ToolProcess.h"
#include "TraceTestFiles.h"

using namespace zemril_test;

namespace {

// A folder of the test's own, removed with what is in it when the test ends.
class Folder {
  public:
    Folder() {
        std::string name = ::testing::TempDir() + "zemril-report-XXXXXX";
        mPath = mkdtemp(&name[0]) != nullptr ? name : "";
    }
    ~Folder() {
        for (const std::string& f : Names()) unlink((mPath + "/" + f).c_str());
        rmdir(mPath.c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return mPath; }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        DIR* d = opendir(mPath.c_str());
        if (d == nullptr) return names;
        while (const dirent* entry = readdir(d)) {
            const std::string n = entry->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
        return names;
    }

  private:
    std::string mPath;
};

// Each option that writes a file, with what the file begins with once written.
struct Written {
    std::vector<std::string> options;  // FILE stands for the file's name
    const char* begins;
};

std::vector<Written> Files() {
    return {
        {{"--perfetto", "FILE"}, "{\"traceEvents\":["},
        {{"--scenario", "FILE", "--pid", "1303"}, "# A scenario for the emulated modem"},
    };
}

std::vector<std::string> Args(const Written& w, const std::string& file) {
    std::vector<std::string> args = {"trace", DataFile("timeline.txt")};
    for (const std::string& o : w.options) args.push_back(o == "FILE" ? file : o);
    return args;
}

// The story the same command tells without the file.
std::string Story(const Written& w) {
    std::vector<std::string> args = {"trace", DataFile("timeline.txt")};
    for (size_t k = 2; k < w.options.size(); ++k) args.push_back(w.options[k]);
    return RunTool(args, {NoLibraries()}).out;
}

TEST(TraceReportFile, IsWrittenWholeOverAnEarlierOne) {
    for (const Written& w : Files()) {
        SCOPED_TRACE(w.options[0]);
        const std::string story = Story(w);
        const Folder folder;
        const std::string file = folder.path() + "/out";
        std::ofstream(file) << "earlier\n";
        const ToolResult r = RunTool(Args(w, file), {NoLibraries()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, story);
        EXPECT_EQ(ReadFile(file).rfind(w.begins, 0), 0u);
        EXPECT_EQ(folder.Names(), std::set<std::string>{"out"});
    }
}

TEST(TraceReportFile, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
    for (const Written& w : Files()) {
        SCOPED_TRACE(w.options[0]);
        const std::string story = Story(w);
        {
            const Folder folder;
            const std::string file = folder.path() + "/missing/out";
            const ToolResult r = RunTool(Args(w, file), {NoLibraries()});
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.err, "zemril-gps: trace: cannot write '" + file +
                                 "': No such file or directory\n");
            EXPECT_EQ(r.out, story);
            EXPECT_TRUE(folder.Names().empty());
        }
        {
            const Folder folder;
            const std::string file = folder.path() + "/out";
            std::ofstream(file) << "earlier\n";
            ToolStart limited;
            limited.file_size_limit = 100;
            ToolProcess tool(Args(w, file), {NoLibraries()}, limited);
            const ToolResult r = tool.Finish();
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.err, "zemril-gps: trace: cannot write '" + file + "': File too large\n");
            EXPECT_EQ(r.out, story);
            EXPECT_EQ(ReadFile(file), "earlier\n");
            EXPECT_EQ(folder.Names(), std::set<std::string>{"out"});
        }
    }
}

TEST(TraceReportFile, AnOptionWithoutItsValueIsAUsageError) {
    const std::string log = DataFile("timeline.txt");
    struct Row {
        std::vector<std::string> options;
        std::string error;  // what standard error begins with
    };
    const std::string payload = "--payload needs hex digit pairs, such as 01ff: it ";
    const std::vector<Row> rows = {
        {{"--perfetto"}, "--perfetto needs a file name"},
        {{"--perfetto", "--json"}, "--perfetto needs a file name"},
        {{"--perfetto", ""}, "--perfetto needs a file name"},
        {{"--scenario"}, "--scenario needs a file name"},
        {{"--scenario", "--pid", "1303"}, "--scenario needs a file name"},
        {{"--scenario", "out", "--payload"}, payload + "is missing"},
        {{"--scenario", "out", "--payload", ""}, payload + "is empty"},
        {{"--scenario", "out", "--payload", "0g"}, payload + "is not hex"},
        {{"--scenario", "out", "--payload", std::string(2050, '0')},
         payload + "is longer than a scenario's 1024 bytes"},
        {{"--payload", "01"}, "--payload goes with --scenario FILE"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"trace", log};
        args.insert(args.end(), row.options.begin(), row.options.end());
        SCOPED_TRACE(row.error);
        const ToolResult r = RunTool(args, {NoLibraries()});
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(SplitLines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("zemril-gps: trace: " + row.error, 0), 0u) << r.err;
    }
}

}  // namespace
