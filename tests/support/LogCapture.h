#pragma once

// Every line the library under test writes through liblog, as (buffer, priority, tag,
// text). The test executable defines __android_log_print and __android_log_buf_print
// itself and exports them, so the dynamic linker binds the library's calls here before
// it reaches liblog.

#include <ostream>
#include <string>
#include <vector>

namespace zemril_test {

constexpr int kMain = 0;
constexpr int kRadio = 1;
constexpr int kInfo = 4;
constexpr int kError = 6;

struct LogLine {
    int buffer;
    int priority;
    std::string tag;
    std::string text;

    bool operator==(const LogLine& o) const {
        return buffer == o.buffer && priority == o.priority && tag == o.tag && text == o.text;
    }
};

void PrintTo(const LogLine& line, std::ostream* os);

// The lines captured so far, in the order they were written.
std::vector<LogLine> Lines();
// Only the lines of one buffer.
std::vector<LogLine> Lines(int buffer);
void ClearLines();

// Makes the calling thread run `hook` when it next writes a line, once, before the line
// meets anything another thread uses (no lock, not liblog): a test can hold the thread
// there, inside the library's call, without the hold ordering that thread with others.
void OnThisThreadsNextLine(void (*hook)());

// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A pointer as "%p" prints it: the one part of an expected text that a test cannot write
// out, since the address is only known when the test runs.
std::string Ptr(const void* p);

// Expected lines, with the text written out as the library must write it: the GPS
// service interface's main-buffer lines and the binding's radio-buffer lines.
LogLine MainInfo(std::string text);
LogLine MainError(std::string text);
LogLine RadioInfo(std::string text);
LogLine RadioError(std::string text);

}  // namespace zemril_test
