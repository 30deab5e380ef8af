#pragma once

// The tool's command-line kit, which every command shares: its exit codes, reading the
// words of a command line (each reader accepts exactly its form and nothing else, so that
// no word is half understood), usage errors and help.

#include <string>
#include <vector>

namespace zemril_tool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoResponse = 3;
// listen: its --seconds were up while a call into the library had not returned.
constexpr int kExitTimeUp = 4;

// Writes "zemril-gps: COMMAND: what" as one line on standard error; returns kExitUsage.
int UsageError(const char* command, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A word from the command line, made fit for a one-line message: cut short when long,
// with anything unprintable shown as '?'.
std::string Quote(const char* word);
// Whether --help or -h is among the words.
bool WantsHelp(int argc, char** argv);
// Whether the word is an option: "-" and more.
bool IsOption(const char* word);
// Whether the word is "-" and digits, such as -1: a number out of range, not an option.
bool IsNegativeNumber(const char* word);

// A whole decimal number from 0 to `max`, digits only. Returns false for anything else.
bool ParseNumber(const char* text, unsigned long long max, unsigned long long* out);

// Reads the number after the option argv[*i], from `min` to `max` as its help says, and
// moves *i past it; false, with the usage error written and its exit code in *exit_code,
// when it is missing or out of range.
bool OptionValue(const char* command, int argc, char** argv, int* i, unsigned long long min,
                 unsigned long long max, unsigned long long* out, int* exit_code);

// A payload written as hex digit pairs, such as 01ff; the empty word is no payload.
// Returns null when read, or what is wrong with it.
const char* ParseHex(const char* text, std::vector<unsigned char>* out);

}  // namespace zemril_tool
