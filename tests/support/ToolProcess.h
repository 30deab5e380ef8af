#pragma once

// The built zemril-gps tool run in a subprocess, its standard output and error captured.
//
// The build passes the tool's path as ZEMRIL_GPS_TOOL and, when the tests run under an
// emulator (cross builds), the command that runs the tool's binary as ZEMRIL_TOOL_LAUNCHER,
// its words separated by blanks.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Patience.h"

namespace zemril_test {

struct ToolResult {
    int exit_code;  // 128 + the signal when a signal ended it
    std::string out;
    std::string err;
    int signal = 0;  // the signal that ended it; 0 when it exited
};

// How a test starts the tool, beyond its words and environment.
struct ToolStart {
    // A file read on standard input; /dev/null when empty.
    std::string input;
    // Standard input from a pipe the test writes to (WriteInput) and closes (CloseInput),
    // in place of `input`.
    bool piped_input = false;
    // A file for standard output, in place of the pipe the test reads.
    std::string output;
    // RLIMIT_FSIZE for the tool, in bytes; none when 0.
    unsigned long long file_size_limit = 0;
    // Signals blocked in the tool from its first instruction on and sent before its exec,
    // so that they are pending when main begins.
    std::vector<int> pending_signals;
    // Standard output is not read until ReadOutput() or CloseOutput(), or Finish() once the
    // tool ended: once its pipe is full, the tool's writes wait.
    bool hold_output = false;
    // As hold_output, with the pipe full before the tool starts, so that its first write to
    // standard output waits; what filled it is read first, as '.'s.
    bool full_output = false;
    // A program to run in place of the tool, found on PATH and run as it is, never through
    // the launcher: a host program such as the browser that loads trace's page.
    std::string program;
};

class ToolProcess {
  public:
    // Starts the tool with `args`, in this process's environment less
    // ZEMRIL_EMULATOR_SCENARIO, plus the "NAME=value" entries of `env`, reading the file
    // `input` on its standard input (nothing when empty).
    explicit ToolProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, const std::string& input = "");
    ToolProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const ToolStart& start);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool started() const { return mPid > 0; }
    pid_t pid() const { return mPid; }
    // Reads until standard output holds `text`; false when it did not within `timeout`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = kToolPatience);
    // The same for standard error.
    bool WaitForError(const std::string& text, std::chrono::milliseconds timeout = kToolPatience);
    // Waits until `done` holds for standard output and error as read so far; false when it
    // did not within `timeout`.
    bool WaitUntil(const std::function<bool(const std::string& out, const std::string& err)>& done,
                   std::chrono::milliseconds timeout = kToolPatience);
    void Signal(int signal_number);
    // Writes to the tool's standard input (ToolStart::piped_input); false when the tool left.
    bool WriteInput(const std::string& text);
    void CloseInput();
    // Ends a hold_output start: standard output is read from now on.
    void ReadOutput() { mOutputHeld = false; }
    // Closes the reading end of standard output, as a reader that leaves does.
    void CloseOutput();
    // Reads both streams to their end and waits for the exit; a tool still running after
    // `timeout` is killed.
    ToolResult Finish(std::chrono::milliseconds timeout = kToolPatience);

  private:
    // Waits up to `timeout_ms` for output and reads what came; false once both streams
    // have ended.
    bool Pump(int timeout_ms);

    pid_t mPid = -1;
    bool mOutputHeld = false;
    int mInFd = -1;
    int mOutFd = -1;
    int mErrFd = -1;
    std::string mOut;
    std::string mErr;
};

// Runs the tool to its end.
ToolResult RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   const std::string& input = "");

// The lines of `text`, without their newlines.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace zemril_test
