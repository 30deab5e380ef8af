// trace's page: the built tool writes the page of a fixture log with --html, headless
// Chromium loads it and gives back the document its script built (--dump-dom) or a
// screenshot, and what the page drew is read from its own elements: a mark for every
// event of the tool's --json output, with its kind and colour class; each response's link
// from its request's mark to its own, the latency written on it; the legend hiding what
// it names. The page holds the events as SVG elements while few are on screen, which is
// the case here; render=canvas makes it draw them on its canvas instead.
//
// The browser is the host's Chromium (scripts/install-deps installs it), run as it is even
// where the tests run under an emulator; without it the browser's tests are skipped. A
// write that fails leaves no file and ends the tool with one line and exit code 1.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestFile.h"
#include "ToolProcess.h"
#include "TraceTestFiles.h"
#include "report/HtmlReport.h"

using namespace zemril_test;

namespace {

// Only a hung browser takes this long: a slow machine never fails a test by it.
constexpr std::chrono::seconds kBrowserPatience{180};

// The fixture log: one boot, several processes, every outcome and fate, a crash, dropped
// lines and a clock step.
std::string TimelineLog() { return DataFile("timeline.txt"); }

// A folder of the test's own, removed with everything in it when the test ends.
class TestFolder {
  public:
    TestFolder() {
        std::string name = ::testing::TempDir() + "zemril-html-XXXXXX";
        mPath = mkdtemp(&name[0]) != nullptr ? name : "";
    }
    ~TestFolder() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return mPath; }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mPath)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

  private:
    std::string mPath;
};

// Chromium on the search path, or "".
std::string FindChromium() {
    const char* path = getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return "";
}

// One event of the --json output: the fields the page's marks are checked by.
struct JsonEvent {
    std::string event;
    std::string outcome;  // outcome, fate or step
    size_t line = 0;
    long long id = -1;
    size_t request_line = 0;
    long pid = -1;
    bool anomaly = false;
    std::string text;
};

std::string Field(const std::string& json, const std::string& key) {
    std::smatch m;
    const std::regex text("\"" + key + "\":\"((?:[^\"\\\\]|\\\\.)*)\"");
    if (std::regex_search(json, m, text)) return m[1].str();
    const std::regex number("\"" + key + "\":(-?[0-9]+|true|false)");
    return std::regex_search(json, m, number) ? m[1].str() : "";
}

std::vector<JsonEvent> JsonEvents(const std::string& out) {
    std::vector<JsonEvent> events;
    for (const std::string& line : SplitLines(out)) {
        JsonEvent e;
        e.event = Field(line, "event");
        if (e.event == "summary" || e.event.empty()) continue;
        for (const char* key : {"outcome", "fate", "step"}) {
            if (e.outcome.empty()) e.outcome = Field(line, key);
        }
        e.line = std::stoul(Field(line, "line"));
        const std::string id = Field(line, "id");
        if (!id.empty()) e.id = std::stoll(id);
        const std::string request = Field(line, "request_line");
        if (!request.empty()) e.request_line = std::stoul(request);
        const std::string pid = Field(line, "pid");
        if (!pid.empty()) e.pid = std::stol(pid);
        e.anomaly = Field(line, "anomaly") == "true";
        e.text = Field(line, "text");
        events.push_back(e);
    }
    return events;
}

// The colour class each kind and outcome is drawn with, as the legend names them.
std::string ColourClass(const JsonEvent& e) {
    static constexpr struct {
        const char* what;
        const char* cls;
    } kClasses[] = {
        {"request accepted", "request-accepted"},
        {"request refused", "request-refused"},
        {"request no-connection", "request-not-sent"},
        {"request invalid-length", "request-invalid-length"},
        {"request undecided", "request-undecided"},
        {"indication forwarded", "indication-forwarded"},
        {"indication decoded", "indication-decoded"},
        {"indication unknown-id", "indication-unknown"},
        {"indication no-callback", "indication-dropped"},
        {"indication undecided", "indication-undecided"},
        {"open opened", "open-opened"},
        {"open no-handle", "open-failed"},
        {"open registration-refused", "open-failed"},
        {"close closed", "close-closed"},
        {"register registered", "register-registered"},
        {"register already-registered", "register-refused"},
        {"binding created", "binding"},
        {"binding loaded", "binding"},
        {"binding released", "binding"},
        {"binding no-client-library", "binding-failed"},
        {"binding entry-point-missing", "binding-failed"},
        {"crash ", "crash"},
        {"dropped ", "dropped"},
        {"clock-step ", "clock-step"},
    };
    if (e.event == "response") return e.request_line > 0 ? "response-paired" : "response-unpaired";
    for (const auto& row : kClasses) {
        if (e.event + " " + e.outcome == row.what) return row.cls;
    }
    return "(none for " + e.event + " " + e.outcome + ")";
}

// An element of the page as --dump-dom wrote it: its name and attributes.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::set<std::string> classes;
    std::string inner;  // its text up to its end tag, for the few elements that hold text

    std::string operator[](const std::string& key) const {
        const auto it = attributes.find(key);
        return it != attributes.end() ? it->second : "";
    }
    double Number(const std::string& key) const { return std::stod((*this)[key]); }
};

// Every element `name` whose class attribute holds `cls`.
std::vector<Element> Elements(const std::string& dom, const std::string& cls,
                              const std::string& name = "rect") {
    std::vector<Element> found;
    const std::regex tag("<([a-zA-Z]+)((?:\\s+[-a-zA-Z:]+=\"[^\"]*\")*)\\s*/?>");
    const std::regex attribute("([-a-zA-Z:]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), tag); it != std::sregex_iterator();
         ++it) {
        Element e;
        e.name = (*it)[1].str();
        if (e.name != name) continue;
        const std::string attributes = (*it)[2].str();
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a) {
            e.attributes[(*a)[1].str()] = (*a)[2].str();
        }
        std::stringstream words(e["class"]);
        for (std::string word; words >> word;) e.classes.insert(word);
        if (e.classes.count(cls) == 0) continue;
        const size_t end = it->position() + it->length();
        const size_t close = dom.find("</" + e.name + ">", end);
        if (close != std::string::npos) e.inner = dom.substr(end, close - end);
        found.push_back(e);
    }
    return found;
}

// The marks by their place in the story (data-i), which is their line of the JSON output.
std::map<size_t, Element> Marks(const std::string& dom) {
    std::map<size_t, Element> marks;
    for (const Element& e : Elements(dom, "mark")) marks[std::stoul(e["data-i"])] = e;
    return marks;
}

std::pair<double, double> Centre(const Element& rect) {
    return {rect.Number("x") + rect.Number("width") / 2,
            rect.Number("y") + rect.Number("height") / 2};
}

class TraceHtml : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        page = folder.path() + "/timeline.html";
        const ToolResult json = RunTool({"trace", TimelineLog(), "--json"});
        ASSERT_EQ(json.exit_code, 0) << json.err;
        events = JsonEvents(json.out);
        ASSERT_FALSE(events.empty());
        plain = RunTool({"trace", TimelineLog()});
        ASSERT_EQ(plain.exit_code, 0) << plain.err;
        // The page, with the story on standard output as without it.
        const ToolResult written = RunTool({"trace", TimelineLog(), "--html", page});
        ASSERT_EQ(written.exit_code, 0) << written.err;
        EXPECT_EQ(written.out, plain.out);
        EXPECT_EQ(written.err, "");
    }

    // Loads the page at `fragment` in a fresh browser, in a window of `size`; what it
    // writes on standard output (the document, with --dump-dom) in `out`. The document is
    // read in a window tall enough for every lane of the fixture's story.
    ToolResult Browse(const std::string& fragment, const std::vector<std::string>& more = {},
                      const std::string& size = "1000,1200") {
        const std::string profile = folder.path() + "/profile-" + std::to_string(++browsers);
        std::vector<std::string> args = {"--headless",           "--disable-gpu",
                                         "--no-first-run",       "--no-default-browser-check",
                                         "--disable-extensions", "--user-data-dir=" + profile,
                                         "--window-size=" + size};
        // Chromium's sandbox refuses to run as root.
        if (geteuid() == 0) args.push_back("--no-sandbox");
        args.insert(args.end(), more.begin(), more.end());
        args.push_back("file://" + page + (fragment.empty() ? "" : "#" + fragment));
        ToolStart start;
        start.program = chromium;
        // The tests' search path holds the libraries under test, which are no business of
        // the browser's.
        ToolProcess browser(args, {"LD_LIBRARY_PATH="}, start);
        EXPECT_TRUE(browser.started());
        return browser.Finish(kBrowserPatience);
    }

    // The document after the page's script ran, which must have ended without an error.
    std::string Document(const std::string& fragment) {
        const ToolResult r = Browse(fragment, {"--dump-dom"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("data-ready=\"yes\""), std::string::npos) << r.out.substr(0, 2000);
        const size_t at = r.out.find("<pre id=\"errors\"");
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) {
            const size_t open = r.out.find('>', at), close = r.out.find("</pre>", at);
            EXPECT_EQ(r.out.substr(open + 1, close - open - 1), "") << "the page's script failed";
        }
        return r.out;
    }

    TestFolder folder;
    std::string chromium = FindChromium();
    std::string page;
    std::vector<JsonEvent> events;
    ToolResult plain{};
    int browsers = 0;
};

#define NEEDS_CHROMIUM()                                                                     \
    if (chromium.empty()) {                                                                  \
        GTEST_SKIP() << "headless Chromium is not installed (scripts/install-deps installs " \
                        "it): the page is not loaded";                                       \
    }

TEST_F(TraceHtml, EveryEventHasItsMarkWithItsKindAndColour) {
    NEEDS_CHROMIUM();
    const std::string dom = Document("");
    EXPECT_NE(dom.find("data-renderer=\"svg\""), std::string::npos);
    const std::map<size_t, Element> marks = Marks(dom);
    EXPECT_EQ(marks.size(), events.size());
    std::set<std::string> drawn;
    for (size_t i = 0; i < events.size(); ++i) {
        const JsonEvent& e = events[i];
        SCOPED_TRACE("event " + std::to_string(i + 1) + ": " + e.text);
        const auto it = marks.find(i);
        ASSERT_NE(it, marks.end());
        const Element& mark = it->second;
        EXPECT_EQ(mark["data-event"], e.event);
        EXPECT_EQ(mark["data-line"], std::to_string(e.line));
        EXPECT_EQ(mark.classes.count(ColourClass(e)), 1u) << mark["class"];
        EXPECT_EQ(mark.classes.count("anomaly"), e.anomaly ? 1u : 0u) << mark["class"];
        drawn.insert(ColourClass(e));
    }
    // What the fixture holds: every outcome of a request, every fate of an indication but
    // undecided, a crash, dropped lines and a clock step.
    for (const char* cls :
         {"request-accepted", "request-refused", "request-not-sent", "request-invalid-length",
          "request-undecided", "indication-forwarded", "indication-decoded", "indication-unknown",
          "indication-dropped", "response-paired", "crash", "dropped", "clock-step"}) {
        EXPECT_EQ(drawn.count(cls), 1u) << cls;
    }
    // Every anomaly outlined, and listed beside the picture with its event.
    EXPECT_EQ(Elements(dom, "outline").size(),
              static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                                [](const JsonEvent& e) { return e.anomaly; })));
    const std::regex item("<li data-event=\"(-?[0-9]+)\"");
    size_t listed = 0;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), item); it != std::sregex_iterator();
         ++it) {
        const long i = std::stol((*it)[1].str());
        if (i < 0) continue;
        ++listed;
        ASSERT_LT(static_cast<size_t>(i), events.size());
        EXPECT_TRUE(events[static_cast<size_t>(i)].anomaly) << events[static_cast<size_t>(i)].text;
    }
    EXPECT_EQ(listed, 15u);  // as the text output's anomalies, but the line not understood
}

TEST_F(TraceHtml, EachResponseIsLinkedToItsRequestWithTheLatencyOnTheLink) {
    NEEDS_CHROMIUM();
    size_t responses = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const JsonEvent& e = events[i];
        if (e.event != "response" || e.request_line == 0) continue;
        ++responses;
        SCOPED_TRACE(e.text);
        size_t request = events.size();
        for (size_t k = 0; k < events.size(); ++k) {
            if (events[k].event == "request" && events[k].line == e.request_line &&
                events[k].pid == e.pid) {
                request = k;
            }
        }
        ASSERT_LT(request, events.size());
        // Gone to: the view holds the request and the response, far enough apart for the
        // latency to be written on the link.
        const std::string dom = Document("event=" + std::to_string(i + 1));
        const std::map<size_t, Element> marks = Marks(dom);
        ASSERT_EQ(marks.count(i), 1u);
        ASSERT_EQ(marks.count(request), 1u);
        std::vector<Element> links;
        for (const Element& g : Elements(dom, "link", "g")) {
            if (g["data-to"] == std::to_string(i)) links.push_back(g);
        }
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0]["data-request"], std::to_string(request));
        EXPECT_EQ(links[0]["data-request-line"], std::to_string(e.request_line));
        // Its line runs from the request's mark to the response's.
        const std::smatch line = [&] {
            std::smatch m;
            std::regex_search(links[0].inner, m,
                              std::regex("x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" "
                                         "y2=\"([-0-9.]+)\""));
            return m;
        }();
        ASSERT_EQ(line.size(), 5u) << links[0].inner;
        const auto from = Centre(marks.at(request)), to = Centre(marks.at(i));
        EXPECT_NEAR(std::stod(line[1]), from.first, 0.02);
        EXPECT_NEAR(std::stod(line[2]), from.second, 0.02);
        EXPECT_NEAR(std::stod(line[3]), to.first, 0.02);
        EXPECT_NEAR(std::stod(line[4]), to.second, 0.02);
        // The latency, as the text output words it ("after 3.0 ms").
        std::smatch after;
        ASSERT_TRUE(std::regex_search(e.text, after, std::regex("after (.*)$")));
        EXPECT_NE(links[0].inner.find(">" + after[1].str() + "</text>"), std::string::npos)
            << links[0].inner;
        // The response is selected, and its line shown.
        EXPECT_EQ(Elements(dom, "selection").size(), 1u);
        EXPECT_NE(dom.find("answers the request at line " + std::to_string(e.request_line)),
                  std::string::npos);
    }
    EXPECT_EQ(responses, 1u);
}

TEST_F(TraceHtml, ALegendEntryHidesWhatItNames) {
    NEEDS_CHROMIUM();
    // click=legend:KEY is the page's hook for what a click on that entry does.
    struct Row {
        std::string key;
        std::function<bool(const JsonEvent&)> hides;
    };
    const std::vector<Row> rows = {
        {"request-refused", [](const JsonEvent& e) { return ColourClass(e) == "request-refused"; }},
        {"indication", [](const JsonEvent& e) { return e.event == "indication"; }},
        {"id:4101", [](const JsonEvent& e) { return e.id == 4101; }},
        {"crash", [](const JsonEvent& e) { return e.event == "crash"; }},
        {"link", [](const JsonEvent&) { return false; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const std::string dom = Document("click=legend:" + row.key);
        const std::map<size_t, Element> marks = Marks(dom);
        size_t hidden = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            const bool hides = row.hides(events[i]);
            hidden += hides ? 1 : 0;
            EXPECT_EQ(marks.count(i), hides ? 0u : 1u) << events[i].text;
        }
        EXPECT_TRUE(hidden > 0 || row.key == "link");
        EXPECT_EQ(Elements(dom, "link", "g").size(), row.key == "link" ? 0u : 1u);
        // The entry shows that what it names is hidden.
        const std::regex entry("data-key=\"" + row.key + "\"[^>]*aria-pressed=\"false\"|" +
                               "class=\"[^\"]*off[^\"]*\"[^>]*data-key=\"" + row.key + "\"");
        EXPECT_TRUE(std::regex_search(dom, entry)) << "the legend entry is not shown as off";
    }
}

bool IsPngOfSize(const std::string& png, unsigned width, unsigned height, size_t* data_bytes) {
    const auto u32 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    if (png.size() < 33 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    if (png.compare(12, 4, "IHDR") != 0 || u32(16) != width || u32(20) != height) return false;
    *data_bytes = 0;
    for (size_t at = 8; at + 8 <= png.size();) {
        const size_t length = u32(at);
        if (png.compare(at + 4, 4, "IDAT") == 0) *data_bytes += length;
        at += 12 + length;
    }
    return true;
}

TEST_F(TraceHtml, AScreenshotShowsThePicture) {
    NEEDS_CHROMIUM();
    // The same picture drawn as SVG and on the canvas; the first is docs/trace-html.png.
    struct Row {
        std::string fragment;
        std::string renderer;
        std::string kept;
    };
    const std::vector<Row> rows = {
        {"span=-0.004,0.086", "svg", std::string(ZEMRIL_BUILD_DIR) + "/tests/trace/trace-html.png"},
        {"span=-0.004,0.086&render=canvas", "canvas", ""},
    };
    // A screenshot of nothing drawn: the same size, one colour.
    const std::string blank_page = folder.path() + "/blank.html";
    std::ofstream(blank_page) << "<!DOCTYPE html><html><body></body></html>";
    const std::string blank_png = folder.path() + "/blank.png";
    const std::string kept_page = page;
    page = blank_page;
    ASSERT_EQ(Browse("", {"--screenshot=" + blank_png}, "1000,600").exit_code, 0);
    page = kept_page;
    size_t blank = 0;
    ASSERT_TRUE(IsPngOfSize(ReadFile(blank_png), 1000, 600, &blank));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fragment);
        const std::string dom = Document(row.fragment);
        EXPECT_NE(dom.find("data-renderer=\"" + row.renderer + "\""), std::string::npos);
        std::smatch drawn;
        ASSERT_TRUE(std::regex_search(dom, drawn, std::regex("data-drawn=\"([0-9]+)\"")));
        EXPECT_GT(std::stoul(drawn[1]), 15u);
        const std::string png = folder.path() + "/shot.png";
        const ToolResult shot = Browse(row.fragment, {"--screenshot=" + png}, "1000,600");
        ASSERT_EQ(shot.exit_code, 0) << shot.err;
        const std::string bytes = ReadFile(png);
        size_t data = 0;
        ASSERT_TRUE(IsPngOfSize(bytes, 1000, 600, &data));
        // Lanes, names, marks and the legend: many times what one colour compresses to.
        EXPECT_GT(data, blank * 20) << data << " bytes of image data, a blank one " << blank;
        if (!row.kept.empty()) std::ofstream(row.kept, std::ios::binary) << bytes;
        unlink(png.c_str());
    }
}

TEST_F(TraceHtml, TheEventsDataIsSafeFromTheLogsOwnBytes) {
    NEEDS_CHROMIUM();
    // A log named with what would open a script element or a comment, an entity, a line
    // break of JavaScript and a byte that is not UTF-8: the page still reads its data, and
    // names the log by it. (What would end the element is in the row above: no file name
    // holds a slash.)
    const std::string name = "a<script><!--&\xe2\x80\xa8\xff.txt";
    const std::string log = folder.path() + "/" + name;
    std::filesystem::copy_file(TimelineLog(), log);
    page = folder.path() + "/named.html";
    ASSERT_EQ(RunTool({"trace", log, "--html", page}).exit_code, 0);
    const std::string html = ReadFile(page);
    size_t ends = 0;
    for (size_t at = html.find("</script"); at != std::string::npos;
         at = html.find("</script", at + 1)) {
        ++ends;
    }
    EXPECT_EQ(ends, 2u);  // the data's and the script's
    EXPECT_EQ(html.find('\xff'), std::string::npos);
    const std::string dom = Document("");
    EXPECT_NE(dom.find("a&lt;script&gt;&lt;!--&amp;\xe2\x80\xa8\xef\xbf\xbd.txt</span>"),
              std::string::npos);
}

TEST(TraceHtmlData, ScriptSafeJsonEscapesWhatCouldBreakOutAndMendsWhatIsNotUtf8) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"\"</script>\"", "\"\\u003c/script\\u003e\""},
        {"\"<!-- & -->\"", "\"\\u003c!-- \\u0026 --\\u003e\""},
        {"\"\xe2\x80\xa8|\xe2\x80\xa9\"", "\"\\u2028|\\u2029\""},
        {"\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"\"\xff\xfe\"", "\"\\ufffd\\ufffd\""},
        {"\"\xc3\"", "\"\\ufffd\""},                                   // cut short
        {"\"\xc0\xaf\"", "\"\\ufffd\\ufffd\""},                        // overlong
        {"\"\xed\xa0\x80\"", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
        {"\"\xf4\x90\x80\x80\"", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
        {"\"\x80\xe2\x80\"", "\"\\ufffd\\ufffd\\ufffd\""},
        {"{\"a\":[1,-2.5,true,null]}", "{\"a\":[1,-2.5,true,null]}"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(zemril_trace::ScriptSafeJson(row.first), row.second) << row.first;
    }
}

// A page that cannot be written: one line on standard error, exit code 1, the story on
// standard output still, and no file left, not even the temporary one; a page of that
// name already there stays as it was.
TEST(TraceHtmlWrite, AFailedWriteLeavesNoFileAndSaysWhyOnOneLine) {
    struct Row {
        std::string what;
        std::string folder;  // under the test's folder; "" for the folder itself
        bool earlier_page;
        unsigned long long file_size_limit;
        std::string why;
    };
    const std::vector<Row> rows = {
        {"a folder that does not exist", "missing", false, 0, "No such file or directory"},
        {"the file size limit", "", false, 4096, "File too large"},
        {"the file size limit, over an earlier page", "", true, 4096, "File too large"},
    };
    const ToolResult plain = RunTool({"trace", TimelineLog()});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestFolder folder;
        ASSERT_FALSE(folder.path().empty());
        const std::string dir = folder.path() + (row.folder.empty() ? "" : "/" + row.folder);
        const std::string page = dir + "/page.html";
        if (row.earlier_page) std::ofstream(page) << "the earlier page\n";
        ToolStart start;
        start.file_size_limit = row.file_size_limit;
        ToolProcess tool({"trace", TimelineLog(), "--html", page}, {}, start);
        const ToolResult r = tool.Finish();
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "zemril-gps: trace: cannot write '" + page + "': " + row.why + "\n");
        EXPECT_EQ(r.out, plain.out);
        EXPECT_EQ(folder.Entries(), row.earlier_page ? std::vector<std::string>{"page.html"}
                                                     : std::vector<std::string>{});
        if (row.earlier_page) {
            EXPECT_EQ(ReadFile(page), "the earlier page\n");
        }
    }
}

TEST(TraceHtmlWrite, AnHtmlOptionWithoutAFileIsAUsageError) {
    TestFile log(ReadFile(TimelineLog()), ".log");
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"trace", TimelineLog(), "--html"},
         "--html needs a file name: the page goes to a file, the story to standard output"},
        {{"trace", TimelineLog(), "--html", ""},
         "--html needs a file name: the page goes to a file, the story to standard output"},
        {{"trace", TimelineLog(), "--html", "-"},
         "--html needs a file name: the page goes to a file, the story to standard output"},
        {{"trace", log.path(), "--html", log.path()}, "--html would write over the log it reads"},
    };
    for (const auto& row : rows) {
        const ToolResult r = RunTool(row.first);
        EXPECT_EQ(r.exit_code, 2) << row.second;
        EXPECT_EQ(r.err, "zemril-gps: trace: " + row.second + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadFile(log.path()), ReadFile(TimelineLog()));
}

}  // namespace
