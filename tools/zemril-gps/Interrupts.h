#pragma once

// Ctrl-C (SIGINT) and SIGTERM end the tool, from the first instruction of main on, with the
// usual exit code: 128 + the signal, so 130 and 143.
//
// The signals are blocked in every thread and taken by a watching thread of its own. Until
// a command opens something it must close, a signal ends the process at once. Once it has
// (DeferInterrupts), the signal is handed to the main thread, which stops what it waits
// for, closes the connection and returns InterruptExitCode(). A call may never return,
// though, into a library or into a write nobody reads: one still running kCallGraceMs after
// the signal (or after it began, if that is later) is not waited for, and the process
// leaves at once, with the same code and a line on standard error naming the call. So does
// a second signal.
//
// A command may also set a deadline (SetDeadline): a call still running kCallGraceMs after
// it is left the same way, with kExitTimeUp.

namespace zemril_tool {

inline constexpr long kCallGraceMs = 300;

// Starts watching; `on_interrupt` runs on the watching thread at the first signal handed to
// the main thread, with its number. Called first thing in main, before anything can block
// or start a thread: the signals are blocked in the calling thread, and every thread
// started later inherits that.
void WatchInterrupts(void (*on_interrupt)(int signal_number));

// From now on the first signal is handed to the main thread rather than ending the process
// at once: the command has something to close. Only the main thread calls it.
void DeferInterrupts();

// A call still running kCallGraceMs after `deadline_ms` (milliseconds from now) is not
// waited for: the process leaves with kExitTimeUp, naming the call after `what` ("time is
// up (--seconds 5)"), which is copied. Set once, before the calls it bounds.
void SetDeadline(long long deadline_ms, const char* what);

// Runs on the watching thread just before the process leaves without the main thread,
// with why in words ("interrupted, and GpsClose had not returned"): the last chance to
// end a file on a note. Null removes it; that waits until a call to the last one returns.
void SetLastWords(void (*last_words)(const char* why));

// Waits until the watcher has taken every signal sent before this call, so that
// InterruptSignal() then tells whether one came: main's last step before its exit code.
void SettleInterrupts();

// The first signal's number; 0 while none came.
int InterruptSignal();
// 128 + InterruptSignal().
int InterruptExitCode();

// Marks the main thread as inside `call`, such as "GpsOpen" or "writing standard output",
// a call that might not return, for the object's life. Only the main thread makes such
// calls; `call` must outlive the object.
class LibraryCall {
  public:
    explicit LibraryCall(const char* call);
    ~LibraryCall();
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;
};

// fn() as a LibraryCall named `call`.
template <typename Fn>
auto InLibrary(const char* call, Fn fn) -> decltype(fn()) {
    const LibraryCall marked(call);
    return fn();
}

}  // namespace zemril_tool
