#include "Output.h"

#include <errno.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "CommandLine.h"
#include "Interrupts.h"

namespace zemril_tool {
namespace {

// The errno of the first write to standard output that failed; 0 while none did. Only the
// main thread writes standard output.
int gFailed = 0;

void Check(int written) {
    if (written >= 0 && !ferror(stdout)) return;
    gFailed = errno != 0 ? errno : EIO;
}

}  // namespace

void IgnoreWriteSignals() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

void Print(const char* fmt, ...) {
    if (gFailed != 0) return;
    const LibraryCall marked("writing standard output");
    va_list args;
    va_start(args, fmt);
    errno = 0;
    const int written = vprintf(fmt, args);
    va_end(args);
    Check(written);
}

void PrintText(const char* text) {
    if (gFailed != 0) return;
    const LibraryCall marked("writing standard output");
    errno = 0;
    Check(fputs(text, stdout));
}

void FlushOutput() {
    if (gFailed != 0) return;
    const LibraryCall marked("writing standard output");
    errno = 0;
    Check(fflush(stdout) == 0 ? 0 : -1);
}

OutputState StandardOutput() {
    if (gFailed == 0) return OutputState::kOk;
    return gFailed == EPIPE ? OutputState::kGone : OutputState::kFailed;
}

int EndOutput(int exit_code) {
    FlushOutput();
    SettleInterrupts();
    if (InterruptSignal() != 0) return InterruptExitCode();
    switch (StandardOutput()) {
        case OutputState::kOk:
            return exit_code;
        case OutputState::kGone:
            // As a tool in a pipe ends when its reader leaves, now that it closed what it
            // opened.
            signal(SIGPIPE, SIG_DFL);
            raise(SIGPIPE);
            return 128 + SIGPIPE;
        case OutputState::kFailed:
            break;
    }
    fprintf(stderr, "zemril-gps: writing standard output failed: %s\n", strerror(gFailed));
    return kExitFailed;
}

}  // namespace zemril_tool
