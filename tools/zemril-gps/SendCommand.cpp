// send: one request through the library, and its response.

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <zemril-gps/ZEMRilGps.h>

#include <chrono>
#include <vector>

#include "ByteCount.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Interrupts.h"
#include "Output.h"
#include "Report.h"
#include "Session.h"

namespace zemril_tool {
namespace {

using zemril_common::ByteCount;

constexpr unsigned long long kMaxWaitMs = 3600000;
constexpr unsigned long long kDefaultWaitMs = 2000;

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
    "failed, the response has another status, or standard output cannot be written; 2\n"
    "for bad arguments; 3 when no response came in time; 130 or 143 when Ctrl-C or\n"
    "SIGTERM interrupted it. When the reader of standard output leaves (a pipe, a FIFO),\n"
    "it stops, closes, and ends by SIGPIPE, as tools in a pipe do (a shell shows 141).\n";

}  // namespace

int RunSend(int argc, char** argv) {
    static constexpr const char kCommand[] = "send";
    if (WantsHelp(argc, argv)) {
        PrintText(kSendHelp);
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
        } else if (IsOption(word) && !IsNegativeNumber(word)) {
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

    const zemril_gps::RequestRow* named = zemril_gps::FindRequest(target);
    unsigned long long id = 0;
    if (named == nullptr) {
        if (IsNegativeNumber(target)) {
            return UsageError(kCommand, "message id '%s' is out of range (0 to 4294967295)",
                              Quote(target).c_str());
        }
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

    // From the open on, an interrupt closes the connection.
    DeferInterrupts();
    GpsLibrary gps;
    if (!LoadOrReport(&gps)) return kExitFailed;
    if (InterruptSignal() != 0) return InterruptExitCode();

    const int opened = gps.Open();
    Print("GpsOpen() = %d: %s\n", opened, OpenStatusWords(opened));
    if (opened != ZEMRIL_GPS_SUCCESS) return kExitFailed;

    int exit_code = kExitFailed;
    if (InterruptSignal() == 0 && StandardOutput() == OutputState::kOk) {
        void* data = payload.empty() ? nullptr : payload.data();
        const int length = static_cast<int>(payload.size());
        const unsigned int ch = static_cast<unsigned int>(channel);
        int status;
        if (named != nullptr) {
            status = gps.Send(*named, data, length, OnResponse, ch);
            Print("%s(%s, channel %u) = %d: %s\n", named->name, ByteCount(payload.size()).c_str(),
                  ch, status, RequestStatusWords(status));
        } else {
            status = gps.SendAny(static_cast<unsigned int>(id), data, length, OnResponse, ch);
            Print("RequestAGPS(%llu, %s, channel %u) = %d: %s\n", id,
                  ByteCount(payload.size()).c_str(), ch, status, RequestStatusWords(status));
        }
        // Nobody to tell the response to: no reason to wait for it.
        if (status == ZEMRIL_GPS_SUCCESS && StandardOutput() == OutputState::kOk) {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
            exit_code = kExitNoResponse;
            Event e;
            while (AwaitEvent(&e, RemainingMs(deadline))) {
                if (e.kind != Event::kResponse) continue;
                Print("%s\n", DescribeResponse(e).c_str());
                exit_code = e.status == 0 ? kExitOk : kExitFailed;
                break;
            }
            if (exit_code == kExitNoResponse && InterruptSignal() == 0) {
                Print("no response within %llu ms\n", wait_ms);
            }
        }
    }
    if (InterruptSignal() != 0) Print("interrupted\n");
    const int closed = gps.Close();
    Print("GpsClose() = %d\n", closed);
    return exit_code;
}

}  // namespace zemril_tool
