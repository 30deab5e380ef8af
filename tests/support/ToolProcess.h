#pragma once

// The built zemril-gps tool run in a subprocess, its standard output and error captured.
//
// The build passes the tool's path as ZEMRIL_GPS_TOOL and, when the tests run under an
// emulator (cross builds), the command that runs the tool's binary as ZEMRIL_TOOL_LAUNCHER,
// its words separated by blanks.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "Patience.h"

namespace zemril_test {

struct ToolResult {
    int exit_code;  // 128 + the signal when a signal ended it
    std::string out;
    std::string err;
};

class ToolProcess {
  public:
    // Standard input from a pipe the test writes to (WriteInput) and closes (CloseInput).
    static constexpr const char kPipedInput[] = "|";

    // Starts the tool with `args`, in this process's environment less
    // ZEMRIL_EMULATOR_SCENARIO, plus the "NAME=value" entries of `env`, reading the file
    // `input` on its standard input (nothing when empty; a pipe for kPipedInput).
    // `output`: a file for its standard output in place of the pipe the test reads.
    explicit ToolProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, const std::string& input = "",
                         const std::string& output = "");
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    bool started() const { return mPid > 0; }
    // Reads until standard output holds `text`; false when it did not within `timeout`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = kToolPatience);
    // The same for standard error.
    bool WaitForError(const std::string& text, std::chrono::milliseconds timeout = kToolPatience);
    void Signal(int signal_number);
    // Writes to the tool's standard input (kPipedInput); false when the tool left.
    bool WriteInput(const std::string& text);
    void CloseInput();
    // The test stops reading the tool's standard output, as `| head` does.
    void CloseOutput();
    // Reads both streams to their end and waits for the exit; a tool still running after
    // `timeout` is killed.
    ToolResult Finish(std::chrono::milliseconds timeout = kToolPatience);

  private:
    // Waits up to `timeout_ms` for output and reads what came; false once both streams
    // have ended.
    bool Pump(int timeout_ms);
    bool WaitFor(const std::string& stream, const std::string& text,
                 std::chrono::milliseconds timeout);

    pid_t mPid = -1;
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
