#pragma once

// Ctrl-C (SIGINT) and SIGTERM end the tool at the first one, with the usual exit code:
// 128 + the signal, so 130 and 143.
//
// The signal is taken on a thread of its own and handed to the main thread, which stops
// what it waits for, closes the connection and returns InterruptExitCode(). A call into a
// library may never return, though: one still running kCallGraceMs after the signal (or
// after it began, if that is later) is not waited for, and the process leaves at once, with
// the same code and a line on standard error naming the call. So does a second signal.

namespace zemril_tool {

inline constexpr long kCallGraceMs = 300;

// Starts watching; `on_interrupt` runs on the watching thread at the first signal, with its
// number. Call it before anything starts a thread: the signals are blocked in the calling
// thread, and every thread started later inherits that.
void WatchInterrupts(void (*on_interrupt)(int signal_number));

// The first signal's number; 0 while none came.
int InterruptSignal();
// 128 + InterruptSignal().
int InterruptExitCode();

// Marks the main thread as inside `call`, such as "GpsOpen()", for the object's life. Only
// the main thread makes library calls; `call` must outlive the object.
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
