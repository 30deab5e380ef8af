// listen: the indications the library forwards, printed as they arrive, and recorded.

#include <stdio.h>
#include <string.h>
#include <zemril-gps/ZEMRilGps.h>

#include <chrono>
#include <string>

#include "ByteCount.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Interrupts.h"
#include "Recording.h"
#include "Report.h"
#include "ScenarioLanguage.h"
#include "Session.h"

namespace zemril_tool {
namespace {

using zemril_common::ByteCount;

constexpr unsigned long long kMaxSeconds = 86400;

const char kListenHelp[] =
    "usage: zemril-gps listen [--seconds N] [--record FILE]\n"
    "\n"
    "Registers the indication callback, opens the connection and prints each indication\n"
    "the library forwards (time, id, name, channel, length, payload) until N seconds have\n"
    "passed or Ctrl-C; then closes. Indication 4101 and ids outside the catalogue never\n"
    "reach the callback, nor FILE: the library decodes or drops them and logs them.\n"
    "\n"
    "  --seconds N    1 to 86400; without it, until Ctrl-C\n"
    "  --record FILE  also writes each indication to FILE, created or emptied, as a\n"
    "                 scenario the emulated modem plays back: at its time since GpsOpen\n"
    "                 registered the handler, in whole ms, with its payload and channel.\n"
    "                 Line by line, so that FILE is a scenario however the listen ends.\n"
    "                 Replay it on a host: " ZEMRIL_SCENARIO_VARIABLE
    "=FILE zemril-gps listen\n"
    "\n"
    "A scenario holds payloads of up to 1024 bytes, times up to an hour and 1024 rules: an\n"
    "indication with a longer payload (or a length but no data) is not recorded, and the\n"
    "recording stops at the first one later than an hour or past the 1024th, each with a\n"
    "note in FILE and on standard error. Nothing is cut short.\n"
    "\n"
    "Exit code: 0 when it listened for N seconds; 1 when the open or the registration\n"
    "failed, or an indication is not recorded; 2 for bad arguments, FILE that cannot be\n"
    "written among them; 130 or 143 when Ctrl-C or SIGTERM stopped it.\n";

// Milliseconds left until `deadline`, never below 0.
long RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

}  // namespace

int RunListen(int argc, char** argv) {
    static constexpr const char kCommand[] = "listen";
    if (WantsHelp(argc, argv)) {
        fputs(kListenHelp, stdout);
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

    // Before anything else, so that a file that cannot be written is a bad argument.
    ScenarioRecording recording;
    if (record != nullptr) {
        std::string error;
        if (!recording.Create(record, &error)) {
            return UsageError(kCommand, "--record '%s' %s", Quote(record).c_str(), error.c_str());
        }
    }

    WatchInterrupts(OnInterrupt);
    GpsLibrary gps;
    if (!LoadOrReport(&gps)) return ExitCode(kExitFailed);
    if (InterruptSignal() != 0) return InterruptExitCode();

    const int registered = gps.Register(OnIndication);
    printf("RegisterCallback(the tool's indication callback) = %d: %s\n", registered,
           RegisterStatusWords(registered));
    if (registered != ZEMRIL_GPS_SUCCESS) return ExitCode(kExitFailed);
    const int opened = gps.Open();
    // The handler's registration is GpsOpen's last step: its return is the nearest moment
    // the tool can take, and the one a replay's times count from too.
    recording.Start(std::chrono::steady_clock::now());
    printf("GpsOpen() = %d: %s\n", opened, OpenStatusWords(opened));
    if (opened != ZEMRIL_GPS_SUCCESS) return ExitCode(kExitFailed);

    if (seconds > 0) {
        printf("listening for %llu s; Ctrl-C stops\n", seconds);
    } else {
        printf("listening until Ctrl-C\n");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Event e;
    while (AwaitEvent(&e, seconds > 0 ? RemainingMs(deadline) : -1)) {
        if (e.kind != Event::kIndication) continue;
        const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(e.msg_id);
        printf("%s  %u  %s  channel %u  %s  %s%s\n", ClockTime(e.when).c_str(), e.msg_id,
               row != nullptr ? row->name : "(outside the catalogue)", e.channel,
               ByteCount(e.length).c_str(), Hex(e.payload).c_str(),
               e.payload.size() < e.length ? "..." : "");
        recording.Record(e);
    }
    if (InterruptSignal() != 0) printf("interrupted\n");
    const int closed = gps.Close();
    printf("GpsClose() = %d\n", closed);
    recording.Finish(InterruptSignal() != 0);
    return ExitCode(recording.Complete() ? kExitOk : kExitFailed);
}

}  // namespace zemril_tool
