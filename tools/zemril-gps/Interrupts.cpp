#include "Interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "CommandLine.h"

namespace zemril_tool {
namespace {

// How often the watcher looks again, once it acts, while the main thread is in no call: it
// may enter one, on its way to closing.
constexpr long kIdleLookMs = 50;
constexpr long long kNsPerMs = 1000000;

std::atomic<int> gSignal{0};
std::atomic<bool> gDeferred{false};
// When the main thread's call began (CLOCK_MONOTONIC, ns); 0 outside one.
std::atomic<long long> gCallStart{0};
std::atomic<const char*> gCallName{nullptr};
// The deadline (CLOCK_MONOTONIC, ns), 0 while none is set; gDeadlineWhat is written
// before it is.
std::atomic<long long> gDeadline{0};
char gDeadlineWhat[96];
// Set before the watcher starts, read only by it.
void (*gOnInterrupt)(int) = nullptr;
// A plain mutex: nothing at file scope may need destroying at exit, while the watcher runs.
pthread_mutex_t gLastWordsLock = PTHREAD_MUTEX_INITIALIZER;
void (*gLastWords)(const char*) = nullptr;
// SettleInterrupts' request, a signal of its own, and the watcher's answers to it.
bool gWatching = false;
pthread_mutex_t gSettleLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gSettled = PTHREAD_COND_INITIALIZER;
unsigned long gSettleAnswers = 0;

// A real-time signal: pending signals are taken lowest number first, so the watcher takes
// any SIGINT or SIGTERM sent before it first.
int SettleSignal() { return SIGRTMIN; }

long long NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 * kNsPerMs + now.tv_nsec;
}

// The signals the watcher takes: the two that stop a command, the deadline's alarm and
// SettleInterrupts' request.
sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGALRM);
    sigaddset(&set, SettleSignal());
    return set;
}

void AnswerSettle() {
    pthread_mutex_lock(&gSettleLock);
    ++gSettleAnswers;
    pthread_cond_broadcast(&gSettled);
    pthread_mutex_unlock(&gSettleLock);
}

// Ends the process with `exit_code` at once, whatever its other threads hold. The system
// call itself: a sanitizer's runtime wraps _exit with a flush of standard output, whose
// lock the main thread holds when the write that does not return is its own.
[[noreturn]] void ExitNow(int exit_code) {
    for (;;) syscall(SYS_exit_group, exit_code);
}

// Written with write(2), not stdio: the thread that holds a stream's lock may be the one
// that does not return. Nothing is left to do about a failed write.
void WriteError(const char* line, int length) {
    if (length <= 0) return;
    size_t n = static_cast<size_t>(length);
    if (n >= 256) n = 255;
    if (write(STDERR_FILENO, line, n) < 0) return;
}

// Ends the process now, whatever the main thread is doing: `reason` is what ended it
// ("interrupted", or the deadline's words), `call` the call it did not wait for, if any.
[[noreturn]] void Leave(int exit_code, const char* reason, const char* call, bool again) {
    char why[256] = "";
    if (call != nullptr) {
        char line[256];
        WriteError(line, snprintf(line, sizeof(line),
                                  "zemril-gps: %s; %s has not returned: leaving without "
                                  "waiting for it\n",
                                  reason, call));
        snprintf(why, sizeof(why), "%s; %s had not returned, so the tool left without waiting",
                 reason, call);
    } else if (again) {
        snprintf(why, sizeof(why), "interrupted a second time, so the tool left at once");
    }
    if (why[0] != '\0') {
        pthread_mutex_lock(&gLastWordsLock);
        if (gLastWords != nullptr) gLastWords(why);
        pthread_mutex_unlock(&gLastWordsLock);
    }
    ExitNow(exit_code);
}

void* Watch(void*) {
    const sigset_t set = WatchedSignals();
    // Once the first signal or the deadline came: the exit code, what came, and when.
    int exit_code = 0;
    const char* reason = nullptr;
    long long since = 0;
    for (;;) {
        int got;
        if (exit_code == 0) {
            if (sigwait(&set, &got) != 0) continue;
        } else {
            long long wait_ns = kIdleLookMs * kNsPerMs;
            const long long started = gCallStart.load();
            if (started != 0) {
                const long long due = (started > since ? started : since) + kCallGraceMs * kNsPerMs;
                const long long now = NowNs();
                if (now >= due) Leave(exit_code, reason, gCallName.load(), false);
                wait_ns = due - now;
            }
            const timespec timeout = {static_cast<time_t>(wait_ns / (1000 * kNsPerMs)),
                                      static_cast<long>(wait_ns % (1000 * kNsPerMs))};
            got = sigtimedwait(&set, nullptr, &timeout);
            if (got <= 0) continue;
        }

        if (got == SettleSignal()) {
            AnswerSettle();
            continue;
        }
        if (got == SIGALRM) {
            // Only the deadline's alarm counts, and only before a signal came.
            const long long deadline = gDeadline.load();
            if (deadline == 0 || exit_code != 0) continue;
            exit_code = kExitTimeUp;
            reason = gDeadlineWhat;
            since = deadline;
            continue;
        }
        if (gSignal.load() != 0) Leave(128 + got, nullptr, nullptr, true);
        gSignal.store(got);
        // Nothing opened yet, nothing to close: the signal's usual end, but for the code.
        if (!gDeferred.load()) ExitNow(128 + got);
        exit_code = 128 + got;
        reason = "interrupted";
        since = NowNs();
        gOnInterrupt(got);
    }
}

}  // namespace

void WatchInterrupts(void (*on_interrupt)(int signal_number)) {
    const sigset_t set = WatchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    gOnInterrupt = on_interrupt;
    pthread_t watcher;
    if (pthread_create(&watcher, nullptr, Watch, nullptr) != 0) {
        // Without a watcher the signals must keep their default effect.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    pthread_detach(watcher);
    gWatching = true;
}

void DeferInterrupts() { gDeferred.store(true); }

void SetDeadline(long long deadline_ms, const char* what) {
    snprintf(gDeadlineWhat, sizeof(gDeadlineWhat), "%s", what);
    gDeadline.store(NowNs() + deadline_ms * kNsPerMs);
    itimerval alarm = {};
    alarm.it_value.tv_sec = static_cast<time_t>(deadline_ms / 1000);
    alarm.it_value.tv_usec = static_cast<suseconds_t>(deadline_ms % 1000 * 1000);
    setitimer(ITIMER_REAL, &alarm, nullptr);
}

void SetLastWords(void (*last_words)(const char* why)) {
    pthread_mutex_lock(&gLastWordsLock);
    gLastWords = last_words;
    pthread_mutex_unlock(&gLastWordsLock);
}

void SettleInterrupts() {
    if (!gWatching) return;
    pthread_mutex_lock(&gSettleLock);
    const unsigned long asked = gSettleAnswers;
    // To the process, as SIGINT and SIGTERM come, so that it waits behind them.
    if (kill(getpid(), SettleSignal()) == 0) {
        while (gSettleAnswers == asked) pthread_cond_wait(&gSettled, &gSettleLock);
    }
    pthread_mutex_unlock(&gSettleLock);
}

int InterruptSignal() { return gSignal.load(); }

int InterruptExitCode() { return 128 + gSignal.load(); }

LibraryCall::LibraryCall(const char* call) {
    gCallName.store(call);
    gCallStart.store(NowNs());
}

LibraryCall::~LibraryCall() { gCallStart.store(0); }

}  // namespace zemril_tool
