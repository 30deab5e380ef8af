// list, send and listen.

#include "Commands.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <vector>

#include "Arguments.h"
#include "Events.h"
#include "Interrupts.h"
#include "Recording.h"
#include "Report.h"

namespace zemril_tool {

namespace {

constexpr unsigned long long kMaxWaitMs = 3600000;
constexpr unsigned long long kDefaultWaitMs = 2000;
constexpr unsigned long long kMaxSeconds = 86400;
constexpr size_t kMaxQuoted = 40;

const char kListHelp[] =
    "usage: zemril-gps list\n"
    "\n"
    "Prints the 26 named requests (name, message id) and the 30 indications the library\n"
    "subscribes to (id, name, and whether it is forwarded to the registered callback or\n"
    "decoded and logged by the library). Loads nothing.\n";

const char kSendHelp[] =
    "usage: zemril-gps send NAME|ID [HEX] [--channel N] [--wait MS]\n"
    "\n"
    "Opens the connection, sends one request, prints the status the library returned\n"
    "and then the response when it comes, and closes.\n"
    "\n"
    "  NAME         a request name from `zemril-gps list`, sent with that function\n"
    "  ID           any message id, 0 to 4294967295, sent with RequestAGPS\n"
    "  HEX          the payload as hex digit pairs, such as 01ff; none by default\n"
    "  --channel N  the channel, 0 to 4294967295; 255 by default\n"
    "  --wait MS    how long to wait for the response, 0 to 3600000 ms; 2000 by default\n"
    "\n"
    "Exit code: 0 when the response came with status 0; 1 when the open or the send\n"
    "failed or the response has another status; 2 for bad arguments; 3 when no\n"
    "response came in time; 130 or 143 when Ctrl-C or SIGTERM interrupted it.\n";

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
    "                 Replay it on a host: ZEMRIL_EMULATOR_SCENARIO=FILE zemril-gps listen\n"
    "\n"
    "A scenario holds payloads of up to 1024 bytes, times up to an hour and 1024 rules: an\n"
    "indication with a longer payload (or a length but no data) is not recorded, and the\n"
    "recording stops at the first one later than an hour or past the 1024th, each with a\n"
    "note in FILE and on standard error. Nothing is cut short.\n"
    "\n"
    "Exit code: 0 when it listened for N seconds; 1 when the open or the registration\n"
    "failed, or an indication is not recorded; 2 for bad arguments, FILE that cannot be\n"
    "written among them; 130 or 143 when Ctrl-C or SIGTERM stopped it.\n";

bool IsOption(const char* word) { return word[0] == '-' && word[1] != '\0'; }

// Reads the number after an option, from `min` to `max` as its help says; false (with the
// error written) when it is missing or out of range.
bool OptionValue(const char* command, int argc, char** argv, int* i, unsigned long long min,
                 unsigned long long max, unsigned long long* out, int* exit_code) {
    const char* option = argv[*i];
    if (*i + 1 >= argc) {
        *exit_code = UsageError(command, "%s needs a number from %llu to %llu", option, min, max);
        return false;
    }
    const char* value = argv[++*i];
    if (!ParseNumber(value, max, out) || *out < min) {
        *exit_code = UsageError(command, "%s '%s' is not a number from %llu to %llu", option,
                                Quote(value).c_str(), min, max);
        return false;
    }
    return true;
}

// Milliseconds left until `deadline`, never below 0.
long RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

}  // namespace

int UsageError(const char* command, const char* fmt, ...) {
    char what[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(what, sizeof(what), fmt, args);
    va_end(args);
    if (command != nullptr) {
        fprintf(stderr, "zemril-gps: %s: %s\n", command, what);
    } else {
        fprintf(stderr, "zemril-gps: %s\n", what);
    }
    return kExitUsage;
}

std::string Quote(const char* word) {
    std::string out;
    for (const char* p = word; *p != '\0'; ++p) {
        if (out.size() == kMaxQuoted) return out + "...";
        const unsigned char c = static_cast<unsigned char>(*p);
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
    }
    return out;
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

bool AwaitEvent(Event* out, long timeout_ms) {
    while (InterruptSignal() == 0) {
        if (!NextEvent(out, timeout_ms)) return false;
        // An interrupt's own event is queued after the signal is noted: the loop ends.
        if (out->kind != Event::kInterrupt) return true;
    }
    return false;
}

int ExitCode(int exit_code) { return InterruptSignal() != 0 ? InterruptExitCode() : exit_code; }

bool LoadOrReport(GpsLibrary* gps) {
    std::string error;
    if (LoadGpsLibrary(gps, &error)) return true;
    fprintf(stderr, "zemril-gps: %s\n", error.c_str());
    return false;
}

int RunList(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        fputs(kListHelp, stdout);
        return kExitOk;
    }
    if (argc > 0) return UsageError("list", "unexpected '%s'", Quote(argv[0]).c_str());

    printf("Requests (%zu): name, message id\n", kRequestCount);
    for (const RequestRow& r : kRequests) printf("  %-30s %u\n", r.name, r.id);
    printf("\nIndications (%zu): id, name, what the library does with it\n",
           sizeof(kIndications) / sizeof(kIndications[0]));
    for (const IndicationRow& r : kIndications) {
        printf("  %u  %-46s %s\n", r.id, r.name,
               r.forwarded ? "forwarded" : "decoded (state byte logged, not forwarded)");
    }
    return kExitOk;
}

int RunSend(int argc, char** argv) {
    static constexpr const char kCommand[] = "send";
    if (WantsHelp(argc, argv)) {
        fputs(kSendHelp, stdout);
        return kExitOk;
    }
    const char* target = nullptr;
    const char* hex = nullptr;
    unsigned long long channel = ZEMRIL_GPS_DEFAULT_CHANNEL;
    unsigned long long wait_ms = kDefaultWaitMs;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        int exit_code = kExitUsage;
        if (strcmp(word, "--channel") == 0) {
            if (!OptionValue(kCommand, argc, argv, &i, 0, UINT_MAX, &channel, &exit_code)) {
                return exit_code;
            }
        } else if (strcmp(word, "--wait") == 0) {
            if (!OptionValue(kCommand, argc, argv, &i, 0, kMaxWaitMs, &wait_ms, &exit_code)) {
                return exit_code;
            }
        } else if (IsOption(word)) {
            return UsageError(kCommand, "unknown option '%s'", Quote(word).c_str());
        } else if (target == nullptr) {
            target = word;
        } else if (hex == nullptr) {
            hex = word;
        } else {
            return UsageError(kCommand, "unexpected '%s'", Quote(word).c_str());
        }
    }
    if (target == nullptr) {
        return UsageError(kCommand, "missing the request: a NAME from `zemril-gps list` or an ID");
    }

    const RequestRow* named = FindRequest(target);
    unsigned long long id = 0;
    if (named == nullptr) {
        if (target[0] == '\0' || strspn(target, "0123456789") != strlen(target)) {
            return UsageError(kCommand, "unknown request '%s' (see zemril-gps list)",
                              Quote(target).c_str());
        }
        if (!ParseNumber(target, UINT_MAX, &id)) {
            return UsageError(kCommand, "message id '%s' is out of range (0 to 4294967295)",
                              Quote(target).c_str());
        }
    }
    std::vector<unsigned char> payload;
    if (hex != nullptr) {
        if (const char* wrong = ParseHex(hex, &payload)) {
            return UsageError(kCommand, "payload '%s' %s", Quote(hex).c_str(), wrong);
        }
    }

    WatchInterrupts(OnInterrupt);
    GpsLibrary gps;
    if (!LoadOrReport(&gps)) return ExitCode(kExitFailed);
    if (InterruptSignal() != 0) return InterruptExitCode();

    const int opened = gps.Open();
    printf("GpsOpen() = %d: %s\n", opened, OpenStatusWords(opened));
    if (opened != ZEMRIL_GPS_SUCCESS) return ExitCode(kExitFailed);

    int exit_code = kExitFailed;
    if (InterruptSignal() == 0) {
        void* data = payload.empty() ? nullptr : payload.data();
        const int length = static_cast<int>(payload.size());
        const unsigned int ch = static_cast<unsigned int>(channel);
        int status;
        if (named != nullptr) {
            status = gps.Send(*named, data, length, OnResponse, ch);
            printf("%s(%s, channel %u) = %d: %s\n", named->name, ByteCount(payload.size()).c_str(),
                   ch, status, RequestStatusWords(status));
        } else {
            status = gps.SendAny(static_cast<unsigned int>(id), data, length, OnResponse, ch);
            printf("RequestAGPS(%llu, %s, channel %u) = %d: %s\n", id,
                   ByteCount(payload.size()).c_str(), ch, status, RequestStatusWords(status));
        }
        if (status == ZEMRIL_GPS_SUCCESS) {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
            exit_code = kExitNoResponse;
            Event e;
            while (AwaitEvent(&e, RemainingMs(deadline))) {
                if (e.kind != Event::kResponse) continue;
                printf("%s\n", DescribeResponse(e).c_str());
                exit_code = e.status == 0 ? kExitOk : kExitFailed;
                break;
            }
            if (exit_code == kExitNoResponse && InterruptSignal() == 0) {
                printf("no response within %llu ms\n", wait_ms);
            }
        }
    }
    if (InterruptSignal() != 0) printf("interrupted\n");
    const int closed = gps.Close();
    printf("GpsClose() = %d\n", closed);
    return ExitCode(exit_code);
}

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
        const IndicationRow* row = FindIndication(e.msg_id);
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
