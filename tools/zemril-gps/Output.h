#pragma once

// Standard output as the tool writes it. SIGPIPE and SIGXFSZ are ignored, so that a write
// that fails is an error the tool sees, never a death with the connection open: the first
// line that cannot be written stops all writing to standard output, and a command that
// sees it stops and closes. At the end, a reader that left (a pipe, a FIFO) ends the tool
// quietly by SIGPIPE, as tools in a pipe end; any other failure is said on standard error
// and exits 1.

namespace zemril_tool {

enum class OutputState {
    kOk,
    kGone,    // its reader left
    kFailed,  // any other error: a full disk, a file size limit
};

// Called first thing in main, with WatchInterrupts.
void IgnoreWriteSignals();

// printf to standard output, marked as a call that might not return (Interrupts.h), since
// nobody may read it. Writes nothing once a write failed.
void Print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// `text` as it is.
void PrintText(const char* text);

// Writes what the stream holds: a command that buffers standard output in full calls it
// where what it printed must be seen.
void FlushOutput();

OutputState StandardOutput();

// What main returns once the command returned `exit_code`: the interrupt's code once one
// came; when standard output's reader left, no return, the end by SIGPIPE; when writing it
// failed otherwise, kExitFailed, with the reason on standard error.
int EndOutput(int exit_code);

}  // namespace zemril_tool
