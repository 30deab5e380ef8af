// How fast `zemril-gps trace` reads a log, against `grep -c` of the library's tag on the
// same file in the same run, and how much memory it takes at its peak. Two logs of the
// size given: a bug report whose SYSTEM LOG has one line in 50 of the library's, and a
// log of nothing but the library's lines (TraceLogs.h).
//
//   zemril_bench_trace TOOL DIR [MEGABYTES]
//
// writes the logs into DIR (200 MB each by default), runs each command three times on
// each, its output to a file of DIR, and prints the best time of each, their ratio and
// trace's peak resident memory (from wait4's ru_maxrss). The logs are removed at the end.
//
// Then the page (--html) of a log of the library's lines alone, about 100,000 events (26 MB;
// at most MEGABYTES): trace's time to write it and its size, and, where headless Chromium
// is, the page's own figures, which its script keeps on its body: the script's time to its
// first picture, and the time to draw the whole log and two seconds of it.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zemril-gps/GpsLogTexts.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TraceLogs.h"

namespace {

using zemril_bench::TraceLog;

constexpr int kRuns = 3;

struct Run {
    bool ok = false;
    double seconds = 0;
    long max_rss_kb = 0;
};

// Runs `args` with its standard output to `out_path`, and measures it.
Run Measure(const std::vector<std::string>& args, const std::string& out_path) {
    Run run;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.max_rss_kb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The best of kRuns: the least time, the most memory.
Run Best(const std::vector<std::string>& args, const std::string& out_path) {
    Run best;
    for (int i = 0; i < kRuns; ++i) {
        const Run r = Measure(args, out_path);
        if (!r.ok) {
            fprintf(stderr, "zemril_bench_trace: %s failed\n", args[0].c_str());
            return r;
        }
        best.seconds = i == 0 || r.seconds < best.seconds ? r.seconds : best.seconds;
        best.max_rss_kb = r.max_rss_kb > best.max_rss_kb ? r.max_rss_kb : best.max_rss_kb;
        best.ok = true;
    }
    return best;
}

struct Case {
    TraceLog log;
    const char* name;
    const char* file;
};

constexpr Case kCases[] = {
    {TraceLog::kBugReport, "a bug report, 1 line in 50 the library's", "bugreport.txt"},
    {TraceLog::kOnlyOurs, "only the library's lines", "ours.txt"},
};

constexpr unsigned long long kPageMegabytes = 26;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of the page's body attribute `name` in a document Chromium dumped, or "?".
std::string PageFigure(const std::string& dom, const std::string& name) {
    std::smatch m;
    return std::regex_search(dom, m, std::regex(name + "=\"([^\"]*)\"")) ? m[1].str() : "?";
}

// The page of a log of the library's lines; false when it could not be written.
bool MeasurePage(const std::string& tool, const std::string& dir, unsigned long long megabytes) {
    const std::string log = dir + "/page.txt";
    const std::string page = dir + "/page.html";
    FILE* out = fopen(log.c_str(), "wb");
    const bool written =
        out != nullptr && zemril_bench::WriteTraceLog(TraceLog::kOnlyOurs, megabytes << 20, out);
    if (out != nullptr) fclose(out);
    if (!written) return false;
    const Run trace = Best({tool, "trace", log, "--html", page}, dir + "/trace.out");
    unlink(log.c_str());
    if (!trace.ok) return false;
    const std::string html = ReadAll(page);
    size_t events = 0;
    for (size_t at = html.find("{\"event\":"); at != std::string::npos;
         at = html.find("{\"event\":", at + 1)) {
        ++events;
    }
    printf("\n%-42s %8s %10s %10s\n", "page of only the library's lines", "events", "page",
           "trace");
    printf("%-42s %8zu %7.1f MB %8.3f s\n", "", events,
           static_cast<double>(html.size()) / (1 << 20), trace.seconds);
    // In the browser: the page's own figures, from its script's clock.
    const std::string dom = dir + "/page.dom";
    // Its standard error, a browser's chatter, is dropped.
    std::vector<std::string> browser = {"sh",
                                        "-c",
                                        "exec \"$0\" \"$@\" 2>/dev/null",
                                        "chromium",
                                        "--headless",
                                        "--disable-gpu",
                                        "--no-first-run",
                                        "--user-data-dir=" + dir + "/profile",
                                        "--window-size=1000,800",
                                        "--dump-dom"};
    if (geteuid() == 0) browser.push_back("--no-sandbox");
    printf("%-42s %14s %12s %12s\n", "in headless Chromium", "first picture", "whole log",
           "2 s of it");
    std::string figures[3];
    bool shown = true;
    for (const char* view : {"", "#span=0,2"}) {
        browser.push_back("file://" + std::filesystem::absolute(page).string() + view);
        const Run run = Measure(browser, dom);
        browser.pop_back();
        const std::string d = ReadAll(dom);
        shown = shown && run.ok && PageFigure(d, "data-ready") == "yes";
        if (view[0] == '\0') {
            figures[0] = PageFigure(d, "data-ready-ms") + " ms";
            figures[1] = PageFigure(d, "data-render-ms") + " ms";
        } else {
            figures[2] = PageFigure(d, "data-render-ms") + " ms";
        }
    }
    if (shown) {
        printf("%-42s %14s %12s %12s\n", "", figures[0].c_str(), figures[1].c_str(),
               figures[2].c_str());
    } else {
        printf("  (no figures: headless Chromium is not installed, or did not show the page)\n");
    }
    unlink(dom.c_str());
    unlink(page.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(dir + "/profile", ignored);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: zemril_bench_trace TOOL DIR [MEGABYTES]\n");
        return 2;
    }
    const std::string tool = argv[1];
    const std::string dir = argv[2];
    const unsigned long long megabytes = argc == 4 ? strtoull(argv[3], nullptr, 10) : 200;
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "zemril_bench_trace: cannot make %s: %s\n", dir.c_str(), strerror(errno));
        return 1;
    }
    printf("%-42s %8s %10s %10s %7s %12s\n", "log", "size", "grep -c", "trace", "ratio",
           "trace's peak");
    bool ok = true;
    for (const Case& c : kCases) {
        const std::string path = dir + "/" + c.file;
        FILE* out = fopen(path.c_str(), "wb");
        const bool written =
            out != nullptr && zemril_bench::WriteTraceLog(c.log, megabytes << 20, out);
        if (out != nullptr) fclose(out);
        if (!written) {
            fprintf(stderr, "zemril_bench_trace: cannot write %s\n", path.c_str());
            return 1;
        }
        struct stat st;
        stat(path.c_str(), &st);
        const Run grep = Best({"grep", "-c", ZEMRIL_GPS_LOG_TAG, path}, dir + "/grep.out");
        const Run trace = Best({tool, "trace", path}, dir + "/trace.out");
        unlink(path.c_str());
        ok = ok && grep.ok && trace.ok;
        if (!grep.ok || !trace.ok) continue;
        printf("%-42s %5.0f MB %8.3f s %8.3f s %6.1fx %9.1f MB\n", c.name,
               static_cast<double>(st.st_size) / (1 << 20), grep.seconds, trace.seconds,
               trace.seconds / grep.seconds, static_cast<double>(trace.max_rss_kb) / 1024);
    }
    if (!MeasurePage(tool, dir, megabytes < kPageMegabytes ? megabytes : kPageMegabytes)) {
        fprintf(stderr, "zemril_bench_trace: the page could not be written\n");
        ok = false;
    }
    unlink((dir + "/grep.out").c_str());
    unlink((dir + "/trace.out").c_str());
    rmdir(dir.c_str());
    return ok ? 0 : 1;
}
