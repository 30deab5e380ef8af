#pragma once

// The tool's commands. Each takes the words after its name and returns the exit code.

#include <string>

#include "Events.h"
#include "GpsLibrary.h"

namespace zemril_tool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoResponse = 3;

int RunList(int argc, char** argv);
int RunSend(int argc, char** argv);
int RunListen(int argc, char** argv);
int RunDemo(int argc, char** argv);

// Writes "zemril-gps: COMMAND: what" as one line on standard error; returns kExitUsage.
int UsageError(const char* command, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A word from the command line, made fit for a one-line message: cut short when long,
// with anything unprintable shown as '?'.
std::string Quote(const char* word);
// Whether --help or -h is among the words.
bool WantsHelp(int argc, char** argv);
// Loads the library, or says why not on standard error.
bool LoadOrReport(GpsLibrary* gps);

// The next response or indication, waiting at most `timeout_ms` (forever when negative).
// False when none came in time, and at once, however often asked, once an interrupt came.
bool AwaitEvent(Event* out, long timeout_ms);
// `exit_code`, or the interrupt's (Interrupts.h) once one came: then the command was
// interrupted, whatever else it did.
int ExitCode(int exit_code);

}  // namespace zemril_tool
