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
#include "Interrupts.h"
#include "Output.h"
#include "ScenarioLanguage.h"
#include "input/InputCensus.h"
#include "input/LogInput.h"
#include "report/Comparison.h"
#include "report/HtmlReport.h"
#include "report/JsonReport.h"
#include "report/PerfettoReport.h"
#include "report/ReportFile.h"
#include "report/ScenarioReport.h"
#include "report/TextReport.h"
#include "story/EventText.h"
#include "story/Selection.h"
#include "story/Summary.h"
#include "story/TraceReader.h"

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
    "                        [--html FILE] [--perfetto FILE] [--scenario FILE [--payload HEX]]\n"
    "       zemril-gps trace A --against B [--json] [--id ...] [--pid ...] [--since ...]\n"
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
    "  --perfetto FILE  also write the events selected to FILE as a trace-event file,\n"
    "                 for Perfetto's UI (ui.perfetto.dev) or chrome://tracing\n"
    "  --scenario FILE  also write one process's indications to FILE as a scenario the\n"
    "                 emulated modem plays: each at its time since GpsOpen, as many zero\n"
    "                 bytes as its logged length, on channel 0 (the log holds no payloads\n"
    "                 or channels); the answers the log shows as rules. A log of several\n"
    "                 processes needs --pid\n"
    "  --payload HEX  with --scenario: HEX as every payload in place of zeros\n"
    "  --against B    in place of the story, A's summary per id beside B's, with what\n"
    "                 changed from A to B marked (an outcome, a fate, answers, latency) and\n"
    "                 the anomalies new in B and gone from it\n"
    "\n"
    "The files are written once the log is read, whole or not at all.\n"
    "\n"
    "Exit code: 0 when the log was read, anomalies or not; 1 when it cannot be read, holds\n"
    "no line of the library's, or the output (or a file asked for) cannot be written; 2 for\n"
    "bad arguments; 130 or 143 when Ctrl-C or SIGTERM stopped it. When the output's reader\n"
    "leaves (| head), it ends at once, by SIGPIPE, as tools in a pipe do.\n";

// Whether reading should stop: an interrupt came, or standard output cannot be written.
bool Stopped() { return InterruptSignal() != 0 || StandardOutput() != OutputState::kOk; }

// Whether `path`, as given on the command line, is standard input: none, or "-".
bool FromStdin(const char* path) { return path == nullptr || strcmp(path, "-") == 0; }

// The log's name in messages and reports.
std::string InputName(const char* path) { return FromStdin(path) ? "standard input" : path; }

// The files trace writes beside its story, of the events selected, once the log is read
// (or Ctrl-C stopped it): each whole or not at all (ReportFile.h).
struct TraceFiles {
    const char* html = nullptr;  // --html FILE
    zemril_trace::HtmlReport page;
    const char* perfetto = nullptr;  // --perfetto FILE
    zemril_trace::PerfettoTrace trace;
    const char* scenario = nullptr;  // --scenario FILE
    zemril_trace::ScenarioOptions scenario_options;
    zemril_trace::ScenarioWriter scenario_writer;

    void Add(const TraceEvent& e, bool selected) {
        if (html != nullptr && selected) page.Add(e);
        if (perfetto != nullptr && selected) trace.Add(e);
        if (scenario != nullptr) scenario_writer.Add(e, selected);
    }
    // False, with the reason on standard error, when a file could not be written. The page
    // shows the summary of the events selected, and what the input was like.
    bool Write(const Summary& summary, const InputCounts& input) const {
        std::string error;
        bool written = true;
        if (html != nullptr &&
            !zemril_trace::WriteReportFile(
                html, page.Page(summary, input, scenario_options.log_name), &error)) {
            fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
            written = false;
        }
        if (perfetto != nullptr && !zemril_trace::WriteReportFile(perfetto, trace.Json(), &error)) {
            fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
            written = false;
        }
        std::string text;
        if (scenario != nullptr && (!scenario_writer.Text(scenario_options, &text, &error) ||
                                    !zemril_trace::WriteReportFile(scenario, text, &error))) {
            fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
            written = false;
        }
        return written;
    }
};

// Where the story goes: the events selected, in words or JSON, and their summary, through
// the tool's standard output (Output.h), whose first failed write stops the command.
class Output {
  public:
    Output(bool json, const Selection& selection, TraceFiles* files)
        : mJson(json), mSelection(selection), mFiles(*files) {}

    void Event(const TraceEvent& e, bool counts) {
        const bool selected = mSelection.Selects(e);
        if (counts) mFiles.Add(e, selected);
        if (!selected) return;
        if (counts) mSummary.Add(e);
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
    // The files asked for, of what was told; false once a failure was said.
    bool WriteFiles() const { return mFiles.Write(mSummary, mInput); }

  private:
    static void Write(const std::string& text) { PrintText(text.c_str()); }

    bool mJson;
    const Selection& mSelection;
    TraceFiles& mFiles;
    Summary mSummary;
    InputCounts mInput;  // what was said of the events so far
    bool mHeader = false;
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
        // What was told is seen now, not once a buffer is full.
        FlushOutput();
    }
    reader->EndPart();
    return !input->failed();
}

// Opens the input afresh: the file, or standard input from its start when it is a file.
std::unique_ptr<LogInput> OpenInput(const char* path, std::string* error) {
    if (FromStdin(path) && lseek(STDIN_FILENO, 0, SEEK_CUR) > 0 &&
        lseek(STDIN_FILENO, 0, SEEK_SET) != 0) {
        *error = std::string("cannot read 'standard input': ") + strerror(errno);
        return nullptr;
    }
    return LogInput::Open(path, error);
}

// What trace says when the log held nothing of the library's.
std::string NothingFound(const LogInput& input, const TraceReader& reader) {
    const std::string message = zemril_trace::NothingFoundMessage(input.census(), reader.census());
    return message.empty() ? "no lines of libzemril-gps found" : message;
}

// The log, opened to be read: whether it comes as it is written (standard input that is
// not a file, with text), and the reader's mode for it. A text file is looked through
// first for streams to merge, then opened again; what an archive holds is merged (a bug
// report's persisted logs and its sections). Null once the reason is said on standard
// error.
std::unique_ptr<LogInput> OpenLog(const char* path, bool* live, TraceReader::Mode* mode) {
    std::string error;
    std::unique_ptr<LogInput> input = OpenInput(path, &error);
    if (input == nullptr) {
        fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
        return nullptr;
    }
    struct stat st = {};
    const bool file = fstat(input->descriptor(), &st) == 0 && S_ISREG(st.st_mode);
    const bool text = input->census().kind == InputKind::kText;
    *live = text && !file;
    *mode = text ? TraceReader::kStream : TraceReader::kMerge;
    if (!text || !file) return input;
    zemril_trace::StreamScan scan;
    if (!ReadAll(input.get(), nullptr, &scan)) {
        fprintf(stderr, "zemril-gps: trace: %s\n", input->error().c_str());
        return nullptr;
    }
    if (scan.Found()) *mode = TraceReader::kMerge;
    input = OpenInput(path, &error);
    if (input == nullptr) fprintf(stderr, "zemril-gps: trace: %s\n", error.c_str());
    return input;
}

// Reads the log at `path` (standard input for null or "-") whole, as a file is read, each
// event's final word to `sink`. kExitOk, or the exit code once the reason is said on
// standard error.
int ReadWhole(const char* path, const Timeline::Sink& sink, InputCounts* counts) {
    bool live = false;
    TraceReader::Mode mode = TraceReader::kStream;
    const std::unique_ptr<LogInput> input = OpenLog(path, &live, &mode);
    if (input == nullptr) return kExitFailed;
    TraceReader reader(Timeline::kByFirstLine, sink, mode);
    if (!ReadAll(input.get(), &reader, nullptr)) {
        fprintf(stderr, "zemril-gps: trace: %s\n", input->error().c_str());
        return kExitFailed;
    }
    if (InterruptSignal() != 0) return InterruptExitCode();
    reader.Finish();
    *counts = reader.input();
    if (counts->ours == 0 && counts->unparsed == 0) {
        std::string shown = InputName(path);
        for (char& c : shown) c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        fprintf(stderr, "zemril-gps: trace: '%s': %s\n", shown.c_str(),
                NothingFound(*input, reader).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

// trace A --against B: both read whole, the summaries of what each selects compared.
int RunAgainst(const char* a_path, const char* b_path, const Selection& selection, bool json) {
    zemril_trace::ComparedLog a;
    zemril_trace::ComparedLog b;
    a.name = InputName(a_path);
    b.name = b_path;
    for (zemril_trace::ComparedLog* log : {&a, &b}) {
        const int read = ReadWhole(
            log == &a ? a_path : b_path,
            [&](const TraceEvent& e, bool counts) {
                if (counts && selection.Selects(e)) log->summary.Add(e);
            },
            &log->input);
        if (read != kExitOk) return read;
    }
    const std::string out =
        json ? zemril_trace::ComparisonJson(a, b) + "\n" : zemril_trace::ComparisonText(a, b);
    PrintText(out.c_str());
    return kExitOk;
}

// Whether a file trace writes would replace the log: the same file, by its device and
// inode.
bool WouldWriteOverInput(const char* file, const char* path) {
    struct stat a = {}, b = {};
    if (stat(file, &a) != 0) return false;
    if (FromStdin(path) ? fstat(STDIN_FILENO, &b) != 0 : stat(path, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int RunTrace(int argc, char** argv) {
    static constexpr const char kCommand[] = "trace";
    if (WantsHelp(argc, argv)) {
        PrintText(kTraceHelp);
        return kExitOk;
    }
    const char* path = nullptr;
    bool json = false;
    Selection selection;
    unsigned long long settle_ms = kDefaultSettleMs;
    TraceFiles files;
    const char* against = nullptr;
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
            files.html = argv[++i];
        } else if (strcmp(word, "--perfetto") == 0 || strcmp(word, "--scenario") == 0) {
            if (!has_value || IsOption(argv[i + 1]) || argv[i + 1][0] == '\0') {
                return UsageError(kCommand, "%s needs a file name, such as %s", word,
                                  word[2] == 'p' ? "trace.json" : "modem.scenario");
            }
            (word[2] == 'p' ? files.perfetto : files.scenario) = argv[++i];
        } else if (strcmp(word, "--against") == 0) {
            if (!has_value || IsOption(argv[i + 1]) || argv[i + 1][0] == '\0') {
                return UsageError(kCommand, "--against needs the log to compare with, a file");
            }
            against = argv[++i];
        } else if (strcmp(word, "--payload") == 0) {
            const char* wrong =
                has_value ? ParseHex(argv[i + 1], &files.scenario_options.payload) : "is missing";
            if (wrong == nullptr && files.scenario_options.payload.empty()) wrong = "is empty";
            if (wrong == nullptr &&
                files.scenario_options.payload.size() > zemril_common::kScenarioMaxPayload) {
                wrong = "is longer than a scenario's 1024 bytes";
            }
            if (wrong != nullptr) {
                return UsageError(kCommand, "--payload needs hex digit pairs, such as 01ff: it %s",
                                  wrong);
            }
            files.scenario_options.payload_given = true;
            ++i;
        } else if (IsOption(word)) {
            return UsageError(kCommand, "unknown option '%s'", Quote(word).c_str());
        } else if (path == nullptr) {
            path = word;
        } else {
            return UsageError(kCommand, "unexpected '%s'", Quote(word).c_str());
        }
    }
    if (path != nullptr && path[0] == '\0') return UsageError(kCommand, "empty file name");
    if (files.scenario_options.payload_given && files.scenario == nullptr) {
        return UsageError(kCommand, "--payload goes with --scenario FILE");
    }
    if (against != nullptr &&
        (files.html != nullptr || files.perfetto != nullptr || files.scenario != nullptr)) {
        return UsageError(kCommand,
                          "--against compares two logs; --html, --perfetto and --scenario write a "
                          "file of one");
    }
    for (const char* file : {files.html, files.perfetto, files.scenario}) {
        if (file != nullptr && WouldWriteOverInput(file, path)) {
            return UsageError(kCommand, "%s would write over the log it reads",
                              file == files.html       ? "--html"
                              : file == files.perfetto ? "--perfetto"
                                                       : "--scenario");
        }
    }

    files.scenario_options.log_name = InputName(path);
    if (FromStdin(path) && isatty(STDIN_FILENO)) {
        // Else it would seem to hang.
        fprintf(stderr,
                "zemril-gps: trace: reading the log from standard input, to its end (Ctrl-D); "
                "to read a file: zemril-gps trace FILE\n");
    }
    if (against != nullptr) return RunAgainst(path, against, selection, json);
    bool live = false;
    TraceReader::Mode mode = TraceReader::kStream;
    const std::unique_ptr<LogInput> input = OpenLog(path, &live, &mode);
    if (input == nullptr) return kExitFailed;
    // Read as it comes, Ctrl-C tells what came so far: the signal is handed to this
    // thread rather than ending the tool at once.
    if (live) DeferInterrupts();

    // Events come by the thousand: written a buffer at a time, not a line at a time.
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
    Output out(json, selection, &files);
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
        if (!out.WriteFiles()) return kExitFailed;
        fprintf(stderr, "zemril-gps: trace: interrupted: %zu events not decided yet\n",
                reader.held());
        return InterruptExitCode();
    }
    reader.Finish();
    const InputCounts& counts = reader.input();
    if (counts.ours == 0 && counts.unparsed == 0) {
        fprintf(stderr, "zemril-gps: trace: %s\n", NothingFound(*input, reader).c_str());
        return kExitFailed;
    }
    out.Header();
    out.Totals(counts);
    if (StandardOutput() != OutputState::kOk || !out.WriteFiles()) return kExitFailed;
    return kExitOk;
}

}  // namespace zemril_tool
