// trace: reads a log, prints the story. Nothing here loads a library, so the command runs
// wherever the tool does, on logs taken elsewhere.
//
// A file is read whole, its events told in the order their first lines came. Standard
// input that is not a file (a pipe from adb logcat, a terminal) is read as it comes: each
// event is told as soon as the line that decides it arrives, an undecided one after the
// settle time, and Ctrl-C tells the summary so far. An archive or a compressed log is read
// whole, whether it comes in a file or through a pipe.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "EventText.h"
#include "HtmlReport.h"
#include "InputCensus.h"
#include "Interrupts.h"
#include "JsonReport.h"
#include "LogInput.h"
#include "Output.h"
#include "ReportFile.h"
#include "Selection.h"
#include "Summary.h"
#include "TextReport.h"
#include "TraceReader.h"

namespace zemril_tool {
namespace {

using zemril_trace::InputCounts;
using zemril_trace::InputKind;
using zemril_trace::LogInput;
using zemril_trace::Selection;
using zemril_trace::Summary;
using zemril_trace::Timeline;
using zemril_trace::TraceEvent;
using zemril_trace::TraceReader;

constexpr unsigned long long kDefaultSettleMs = 2000;
constexpr unsigned long long kMaxSettleMs = 3600000;

const char kTraceHelp[] =
    "usage: zemril-gps trace [FILE] [--json] [--id ID[,ID...]] [--pid PID]\n"
    "                        [--since TIME] [--until TIME] [--anomalies] [--settle MS]\n"
    "                        [--html FILE]\n"
    "\n"
    "Reads an Android log from FILE (standard input when none or -) and prints what\n"
    "libzemril-gps did, one line per event: the radio client binding's load, each\n"
    "RegisterCallback, GpsOpen and GpsClose, each request with its outcome, each\n"
    "indication with its fate, each response ZEMRilClient_OnResponse logged, with the\n"
    "request it answers; the crashes, dropped lines and clock steps of the processes that\n"
    "logged them; then a table per message id and the anomalies, grouped. Where the log\n"
    "does not decide an outcome, it says so and why.\n"
    "\n"
    "It reads logcat's text formats (adb logcat -b main -b radio -v threadtime; any\n"
    "format and modifiers), bug reports and their zip files, gzip, xz, bzip2 and zstd\n"
    "files, UTF-16 text with a byte order mark, and the host liblog's standard error. A\n"
    "file is read whole and its events told in the order of their first lines; standard\n"
    "input that is not a file is read as it comes, each event told once decided\n"
    "(docs/trace.md).\n"
    "\n"
    "  --json         one JSON object per event, then one summary object\n"
    "  --id ID,...    only the events of these message ids\n"
    "  --pid PID      only the events of this process\n"
    "  --since TIME   only the events from TIME on, as the log writes times\n"
    "  --until TIME   only the events up to TIME\n"
    "  --anomalies    only the anomalies\n"
    "  --settle MS    read as it comes: tell an event undecided after MS ms (2000)\n"
    "  --html FILE    also write the story as one page for a browser: a lane per\n"
    "                 thread on a time axis, the anomalies, a legend, the table per id\n"
    "                 (the events selected; standard output as without it)\n"
    "\n"
    "Exit code: 0 when the log was read, anomalies or not; 1 when it cannot be read, holds\n"
    "no line of the library's, or the output cannot be written; 2 for bad arguments; 130\n"
    "or 143 when Ctrl-C or SIGTERM stopped it. When the output's reader leaves (| head), it\n"
    "ends at once, by SIGPIPE, as tools in a pipe do.\n";

// Whether reading should stop: an interrupt came, or standard output cannot be written.
bool Stopped() { return InterruptSignal() != 0 || StandardOutput() != OutputState::kOk; }

// Where the story goes: the events selected, in words or JSON, and their summary, through
// the tool's standard output (Output.h), whose first failed write stops the command.
class Output {
  public:
    Output(bool json, const Selection& selection) : mJson(json), mSelection(selection) {}

    void Event(const TraceEvent& e, bool counts) {
        if (!mSelection.Selects(e)) return;
        if (counts) mSummary.Add(e);
        if (counts && mPage != nullptr) mPage->Add(e);
        // What an event rests on that the format lacks is said once, before the first
        // event that rests on it.
        InputCounts notes;
        notes.by_order = e.by_order && !mInput.by_order;
        notes.by_text = e.by_text && !mInput.by_text;
        if (!mHeader || notes.by_order || notes.by_text) {
            if (!mJson) Write(zemril_trace::TraceHeader(notes, !mHeader));
            mHeader = true;
        }
        mInput.by_order = mInput.by_order || e.by_order;
        mInput.by_text = mInput.by_text || e.by_text;
        Write((mJson ? zemril_trace::TraceEventJson(e) : zemril_trace::TraceEventLine(e)) + "\n");
    }
    void Header() {
        if (!mHeader && !mJson) Write(zemril_trace::TraceHeader(InputCounts{}, true));
        mHeader = true;
    }
    void Totals(InputCounts input) {
        input.by_order = mInput.by_order;
        input.by_text = mInput.by_text;
        Write(mJson ? zemril_trace::TraceSummaryJson(mSummary, input) + "\n"
                    : zemril_trace::TraceSummaryText(mSummary, input));
        mInput = input;
    }
    // --html: the page of the events told, written whole or not at all.
    void WantPage() { mPage = std::make_unique<zemril_trace::HtmlReport>(); }
    bool WritePage(const char* path, const char* source, std::string* error) const {
        if (mPage == nullptr) return true;
        return zemril_trace::WriteReportFile(path, mPage->Page(mSummary, mInput, source), error);
    }

  private:
    static void Write(const std::string& text) { PrintText(text.c_str()); }

    bool mJson;
    const Selection& mSelection;
    Summary mSummary;
    InputCounts mInput;  // what was said of the events so far
    bool mHeader = false;
    std::unique_ptr<zemril_trace::HtmlReport> mPage;
};

bool ParseIds(const char* text, std::vector<unsigned int>* out) {
    std::string s(text);
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        unsigned long long id = 0;
        if (!ParseNumber(s.substr(start, comma - start).c_str(), UINT_MAX, &id)) return false;
        out->push_back(static_cast<unsigned int>(id));
        start = comma + 1;
    }
    return !out->empty();
}

// Reads every part of `input` into `reader`, or into `scan` until it found streams to
// merge; false when reading failed.
bool ReadAll(LogInput* input, TraceReader* reader, zemril_trace::StreamScan* scan) {
    const auto more = [scan] { return !Stopped() && (scan == nullptr || !scan->found()); };
    while (more() && input->NextPart()) {
        if (reader != nullptr) reader->BeginPart(input->part().name);
        for (std::string_view text; more() && input->Read(&text);) {
            if (reader != nullptr) reader->Feed(text.data(), text.size());
            if (scan != nullptr) scan->Feed(text.data(), text.size());
        }
    }
    if (reader != nullptr) reader->EndPart();
    return !input->failed();
}

// Reads standard input as it comes, telling what waited longer than `settle` undecided: it
// is read only once it has something, so that nothing waits long in a read.
bool ReadLive(LogInput* input, TraceReader* reader, std::chrono::milliseconds settle) {
    const auto tick = std::chrono::milliseconds(settle.count() < 100 ? settle.count() : 100);
    if (!input->NextPart()) return !input->failed();
    reader->BeginPart(input->part().name);
    // What came with the input's first bytes, read to tell what it is, comes first.
    bool ready = true;
    for (;;) {
        if (Stopped()) return true;
        if (!ready) {
            pollfd p = {STDIN_FILENO, POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(tick.count()));
            if (n < 0 && errno != EINTR) return false;
            ready = n > 0;
        }
        if (ready) {
            std::string_view text;
            if (!input->Read(&text)) break;
            reader->Feed(text.data(), text.size());
            ready = false;
        }
        reader->Settle(Timeline::Clock::now() - settle);
    }
    reader->EndPart();
    return !input->failed();
}

// Opens the input afresh: the file, or standard input from its start when it is a file.
std::unique_ptr<LogInput> OpenInput(const char* path, bool from_stdin, std::string* error) {
    if (from_stdin) {
        if (lseek(STDIN_FILENO, 0, SEEK_CUR) > 0 && lseek(STDIN_FILENO, 0, SEEK_SET) != 0) {
            *error = std::string("cannot read 'standard input': ") + strerror(errno);
            return nullptr;
        }
        return LogInput::FromDescriptor(STDIN_FILENO, "standard input", false, error);
    }
    return LogInput::Open(path, error);
}

// Whether the page would replace the log: the same file, by its device and inode.
bool WouldWriteOverInput(const char* page, const char* path) {
    struct stat a = {}, b = {};
    const bool from_stdin = path == nullptr || strcmp(path, "-") == 0;
    if (stat(page, &a) != 0) return false;
    if (from_stdin ? fstat(STDIN_FILENO, &b) != 0 : stat(path, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int RunTrace(int argc, char** argv) {
    static constexpr const char kCommand[] = "trace";
    if (WantsHelp(argc, argv)) {
        fputs(kTraceHelp, stdout);
        return kExitOk;
    }
    const char* path = nullptr;
    bool json = false;
    Selection selection;
    unsigned long long settle_ms = kDefaultSettleMs;
    const char* page = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        const bool has_value = i + 1 < argc;
        if (strcmp(word, "--json") == 0) {
            json = true;
        } else if (strcmp(word, "--anomalies") == 0) {
            selection.anomalies_only = true;
        } else if (strcmp(word, "--id") == 0) {
            if (!has_value || !ParseIds(argv[++i], &selection.ids)) {
                return UsageError(kCommand,
                                  "--id needs ids from 0 to 4294967295, such as 210,4007");
            }
        } else if (strcmp(word, "--pid") == 0) {
            unsigned long long pid = 0;
            if (!has_value || !ParseNumber(argv[++i], LONG_MAX, &pid)) {
                return UsageError(kCommand, "--pid needs a process id");
            }
            selection.pid = static_cast<long>(pid);
        } else if (strcmp(word, "--since") == 0 || strcmp(word, "--until") == 0) {
            zemril_trace::SelectionTime* t = word[2] == 's' ? &selection.since : &selection.until;
            if (!has_value || !zemril_trace::ParseSelectionTime(argv[++i], t)) {
                return UsageError(kCommand,
                                  "%s needs a time as the log writes it, such as '12-30 06:28:47' "
                                  "or 123.456",
                                  word);
            }
        } else if (strcmp(word, "--settle") == 0) {
            int exit_code = kExitUsage;
            if (!OptionValue(kCommand, argc, argv, &i, 0, kMaxSettleMs, &settle_ms, &exit_code)) {
                return exit_code;
            }
        } else if (strcmp(word, "--html") == 0) {
            if (!has_value || argv[i + 1][0] == '\0' || strcmp(argv[i + 1], "-") == 0) {
                return UsageError(kCommand,
                                  "--html needs a file name: the page goes to a file, the story "
                                  "to standard output");
            }
            page = argv[++i];
        } else if (IsOption(word)) {
            return UsageError(kCommand, "unknown option '%s'", Quote(word).c_str());
        } else if (path == nullptr) {
            path = word;
        } else {
            return UsageError(kCommand, "unexpected '%s'", Quote(word).c_str());
        }
    }
    if (path != nullptr && path[0] == '\0') return UsageError(kCommand, "empty file name");
    if (page != nullptr && WouldWriteOverInput(page, path)) {
        return UsageError(kCommand, "--html would write over the log it reads");
    }

    const bool from_stdin = path == nullptr || strcmp(path, "-") == 0;
    if (from_stdin && isatty(STDIN_FILENO)) {
        // Else it would seem to hang.
        fprintf(stderr,
                "zemril-gps: trace: reading the log from standard input, to its end (Ctrl-D); "
                "to read a file: zemril-gps trace FILE\n");
    }
    std::string error;
    std::unique_ptr<LogInput> input = OpenInput(path, from_stdin, &error);
    if (input == nullptr) {
        fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
        return kExitFailed;
    }
    struct stat st = {};
    const bool file =
        fstat(from_stdin ? STDIN_FILENO : input->descriptor(), &st) == 0 && S_ISREG(st.st_mode);
    const bool text = input->census().kind == InputKind::kText;
    const bool live = text && !file;
    // Read as it comes, Ctrl-C tells what came so far: the signal is handed to this
    // thread rather than ending the tool at once.
    if (live) DeferInterrupts();

    // A text file is looked through first for streams to merge, then read again. What an
    // archive holds is merged: a bug report's persisted logs and its sections.
    TraceReader::Mode mode = text ? TraceReader::kStream : TraceReader::kMerge;
    if (text && file) {
        zemril_trace::StreamScan scan;
        if (!ReadAll(input.get(), nullptr, &scan)) {
            fprintf(stderr, "zemril-gps: trace: %s\n", input->error().c_str());
            return kExitFailed;
        }
        if (scan.Found()) mode = TraceReader::kMerge;
        input = OpenInput(path, from_stdin, &error);
        if (input == nullptr) {
            fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
            return kExitFailed;
        }
    }

    Output out(json, selection);
    if (page != nullptr) out.WantPage();
    const char* source = from_stdin ? "standard input" : path;
    TraceReader reader(
        live ? Timeline::kAsDecided : Timeline::kByFirstLine,
        [&out](const TraceEvent& e, bool counts) { out.Event(e, counts); }, mode);
    const bool read = live ? ReadLive(input.get(), &reader, std::chrono::milliseconds(settle_ms))
                           : ReadAll(input.get(), &reader, nullptr);
    const int read_errno = errno;
    if (!read) {
        if (input->failed()) {
            fprintf(stderr, "zemril-gps: trace: %s\n", input->error().c_str());
        } else {
            fprintf(stderr, "zemril-gps: trace: cannot read 'standard input': %s\n",
                    strerror(read_errno));
        }
        return kExitFailed;
    }
    if (StandardOutput() != OutputState::kOk) return kExitFailed;
    if (InterruptSignal() != 0) {
        out.Totals(reader.input());
        fprintf(stderr, "zemril-gps: trace: interrupted: %zu events not decided yet\n",
                reader.held());
        if (!out.WritePage(page, source, &error)) {
            fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
        }
        return InterruptExitCode();
    }
    reader.Finish();
    const InputCounts& counts = reader.input();
    if (counts.ours == 0 && counts.unparsed == 0) {
        std::string message = zemril_trace::NothingFoundMessage(input->census(), reader.census());
        if (message.empty()) message = "no lines of libzemril-gps found";
        fprintf(stderr, "zemril-gps: trace: %s\n", message.c_str());
        return kExitFailed;
    }
    out.Header();
    out.Totals(counts);
    if (!out.WritePage(page, source, &error)) {
        fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace zemril_tool
