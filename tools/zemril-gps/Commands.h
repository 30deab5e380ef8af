#pragma once

// The tool's commands. Each takes the words after its name and returns the exit code
// (CommandLine.h).

namespace zemril_tool {

int RunList(int argc, char** argv);
int RunSend(int argc, char** argv);
int RunListen(int argc, char** argv);
int RunDemo(int argc, char** argv);
// Reads a log and tells the library's story in it; loads no library.
int RunTrace(int argc, char** argv);

}  // namespace zemril_tool
