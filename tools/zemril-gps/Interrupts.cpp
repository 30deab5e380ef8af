#include "Interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace zemril_tool {
namespace {

// How often the watcher looks again while the main thread is in no library call: it may
// enter one, on its way to closing.
constexpr long kIdleLookMs = 50;
constexpr long long kNsPerMs = 1000000;

std::atomic<int> gSignal{0};
// When the main thread's library call began (CLOCK_MONOTONIC, ns); 0 outside one.
std::atomic<long long> gCallStart{0};
std::atomic<const char*> gCallName{nullptr};
// Set before the watcher starts, read only by it.
void (*gOnInterrupt)(int) = nullptr;

long long NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 * kNsPerMs + now.tv_nsec;
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Ends the process now, whatever the main thread is doing. Written with write(2), not
// stdio: the thread that holds a stream's lock may be the one that does not return.
[[noreturn]] void Leave(int signal_number, const char* call) {
    if (call != nullptr) {
        char line[200];
        const int n = snprintf(line, sizeof(line),
                               "zemril-gps: interrupted; %s has not returned: leaving without "
                               "waiting for it\n",
                               call);
        if (n > 0) {
            size_t length = static_cast<size_t>(n);
            if (length >= sizeof(line)) length = sizeof(line) - 1;
            // Nothing is left to do about a failed write: the process leaves either way.
            if (write(STDERR_FILENO, line, length) < 0) _exit(128 + signal_number);
        }
    }
    _exit(128 + signal_number);
}

void* Watch(void*) {
    const sigset_t set = InterruptSignals();
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    const long long signalled = NowNs();
    gSignal.store(signal_number);
    gOnInterrupt(signal_number);

    for (;;) {
        long long wait_ns = kIdleLookMs * kNsPerMs;
        const long long started = gCallStart.load();
        if (started != 0) {
            const long long due =
                (started > signalled ? started : signalled) + kCallGraceMs * kNsPerMs;
            const long long now = NowNs();
            if (now >= due) Leave(signal_number, gCallName.load());
            wait_ns = due - now;
        }
        const timespec timeout = {static_cast<time_t>(wait_ns / (1000 * kNsPerMs)),
                                  static_cast<long>(wait_ns % (1000 * kNsPerMs))};
        const int second = sigtimedwait(&set, nullptr, &timeout);
        if (second > 0) Leave(second, nullptr);
    }
}

}  // namespace

void WatchInterrupts(void (*on_interrupt)(int signal_number)) {
    gOnInterrupt = on_interrupt;
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_t watcher;
    if (pthread_create(&watcher, nullptr, Watch, nullptr) != 0) {
        // Without a watcher the signals must keep their default effect.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    pthread_detach(watcher);
}

int InterruptSignal() { return gSignal.load(); }

int InterruptExitCode() { return 128 + gSignal.load(); }

LibraryCall::LibraryCall(const char* call) {
    gCallName.store(call);
    gCallStart.store(NowNs());
}

LibraryCall::~LibraryCall() { gCallStart.store(0); }

}  // namespace zemril_tool
