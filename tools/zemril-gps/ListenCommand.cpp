// listen: the indications the library forwards, printed as they arrive, and recorded.

#include <stdio.h>
#include <string.h>
#include <zemril-gps/ZEMRilGps.h>

#include <chrono>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Interrupts.h"
#include "Output.h"
#include "Recording.h"
#include "Report.h"
#include "ScenarioLanguage.h"
#include "Session.h"

namespace zemril_tool {
namespace {

constexpr unsigned long long kMaxSeconds = 86400;

const char kListenHelp[] =
    "usage: zemril-gps listen [--seconds N] [--record FILE]\n"
    "\n"
    "Registers the indication callback, opens the connection and prints each indication\n"
    "the library forwards (time, id, name, channel, length, payload) until N seconds have\n"
    "passed or Ctrl-C; then closes. Indication 4101 and ids outside the catalogue never\n"
    "reach the callback, nor FILE: the library decodes or drops them and logs them.\n"
    "\n"
    "  --seconds N    1 to 86400; without it, until Ctrl-C. N seconds after it began, the\n"
    "                 listen ends, whatever it was doing: a call into the library (or a\n"
    "                 write nobody reads) that has not returned 0.3 s later is not waited\n"
    "                 for (exit code 4).\n"
    "  --record FILE  also writes each indication to FILE, a regular file, created or\n"
    "                 emptied, as a scenario the emulated modem plays back: at its time since\n"
    "                 GpsOpen registered the handler, in whole ms, with its payload and\n"
    "                 channel. Line by line, so that FILE is a scenario however the listen\n"
    "                 ends. Replay it on a host: " ZEMRIL_SCENARIO_VARIABLE
    "=FILE zemril-gps listen\n"
    "\n"
    "A scenario holds payloads of up to 1024 bytes, times up to an hour and 1024 rules: an\n"
    "indication with a longer payload (or a length but no data) is not recorded, and the\n"
    "recording stops at the first one later than an hour or past the 1024th, each with a\n"
    "note in FILE and on standard error. Nothing is cut short: when FILE cannot take the\n"
    "next line (its device full, the file size limit reached, a write failed), it ends on\n"
    "its last whole rule and a note saying why, and the listen goes on. A FILE whose header\n"
    "cannot be written is removed.\n"
    "\n"
    "Indications that come faster than they can be printed are held, up to 4096 of them\n"
    "and 16 MiB; past that they are dropped, and how many is printed and noted in FILE.\n"
    "\n"
    "Exit code: 0 when it listened for N seconds; 1 when the open or the registration\n"
    "failed, an indication is not recorded or was dropped, or standard output cannot be\n"
    "written; 2 for bad arguments, FILE that cannot be written or is not a regular file\n"
    "among them; 4 when N seconds were up while a call had not returned (it is named on\n"
    "standard error); 130 or 143 when Ctrl-C or SIGTERM stopped it. When the reader of\n"
    "standard output leaves (a pipe, a FIFO), it stops, closes, and ends by SIGPIPE, as\n"
    "tools in a pipe do (a shell shows 141).\n";

// Why the listen stopped, in the recording's closing note; null when its time ran out.
const char* HowItStopped() {
    if (InterruptSignal() != 0) return "interrupted";
    switch (StandardOutput()) {
        case OutputState::kOk:
            return nullptr;
        case OutputState::kGone:
            return "standard output was closed";
        case OutputState::kFailed:
            break;
    }
    return "standard output could not be written";
}

// Prints indication `e` and records it, with what was dropped after it.
void Show(const Event& e, ScenarioRecording* recording, size_t* dropped) {
    Print("%s\n", ListenLine(e).c_str());
    if (e.dropped_after > 0) {
        Print("(%zu %s after this one dropped: the tool fell behind)\n", e.dropped_after,
              e.dropped_after == 1 ? "indication" : "indications");
        *dropped += e.dropped_after;
    }
    recording->Record(e);
}

}  // namespace

int RunListen(int argc, char** argv) {
    static constexpr const char kCommand[] = "listen";
    if (WantsHelp(argc, argv)) {
        PrintText(kListenHelp);
        return kExitOk;
    }
    unsigned long long seconds = 0;
    const char* record = nullptr;
    for (int i = 0; i < argc; ++i) {
        int exit_code = kExitUsage;
        if (strcmp(argv[i], "--seconds") == 0) {
            if (!OptionValue(kCommand, argc, argv, &i, 1, kMaxSeconds, &seconds, &exit_code)) {
                return exit_code;
            }
        } else if (strcmp(argv[i], "--record") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return UsageError(kCommand, "--record needs a file name");
            }
            record = argv[++i];
        } else if (IsOption(argv[i])) {
            return UsageError(kCommand, "unknown option '%s'", Quote(argv[i]).c_str());
        } else {
            return UsageError(kCommand, "unexpected '%s'", Quote(argv[i]).c_str());
        }
    }

    // The whole command, from here, is what --seconds bounds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (seconds > 0) {
        const std::string what = "time is up (--seconds " + std::to_string(seconds) + ")";
        SetDeadline(static_cast<long long>(seconds) * 1000, what.c_str());
    }
    // From the recording's first line on, an interrupt lets it end on a note.
    DeferInterrupts();

    // Before the library is loaded, so that a file that cannot be written is a bad argument.
    ScenarioRecording recording;
    if (record != nullptr) {
        std::string error;
        if (!recording.Create(record, &error)) {
            return UsageError(kCommand, "--record '%s' %s", Quote(record).c_str(), error.c_str());
        }
    }

    GpsLibrary gps;
    Event e;
    bool opened = false;
    int exit_code = kExitFailed;
    size_t dropped = 0;
    if (InterruptSignal() == 0 && LoadOrReport(&gps) && InterruptSignal() == 0) {
        const int registered = gps.Register(OnIndication);
        Print("RegisterCallback(the tool's indication callback) = %d: %s\n", registered,
              RegisterStatusWords(registered));
        if (registered == ZEMRIL_GPS_SUCCESS) {
            const int open_status = gps.Open();
            opened = open_status == ZEMRIL_GPS_SUCCESS;
            // The handler's registration is GpsOpen's last step: its return is the nearest
            // moment the tool can take, and the one a replay's times count from too.
            recording.Start(std::chrono::steady_clock::now());
            Print("GpsOpen() = %d: %s\n", open_status, OpenStatusWords(open_status));
        }
    }
    if (opened) {
        if (seconds > 0) {
            Print("listening for %llu s; Ctrl-C stops\n", seconds);
        } else {
            Print("listening until Ctrl-C\n");
        }
        while (StandardOutput() == OutputState::kOk &&
               AwaitEvent(&e, seconds > 0 ? RemainingMs(deadline) : -1)) {
            if (e.kind == Event::kIndication) Show(e, &recording, &dropped);
        }
        exit_code = kExitOk;
    }
    if (InterruptSignal() != 0) Print("interrupted\n");
    if (opened) {
        const int closed = gps.Close();
        Print("GpsClose() = %d\n", closed);
    }

    // After the close nothing more comes. What came before it is shown, unless the listen
    // was stopped: then it is only counted.
    size_t unshown = 0;
    size_t unshown_dropped = 0;
    while (NextEvent(&e, 0)) {
        if (e.kind != Event::kIndication) continue;
        if (HowItStopped() == nullptr) {
            Show(e, &recording, &dropped);
        } else {
            ++unshown;
            unshown_dropped += e.dropped_after;
        }
    }
    recording.Finish(HowItStopped(), unshown, unshown_dropped);
    if (dropped > 0 || !recording.Complete()) exit_code = kExitFailed;
    return exit_code;
}

}  // namespace zemril_tool
