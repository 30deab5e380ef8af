#pragma once

// printf into a std::string, for the guests that build lines of text: the zemril-gps tool
// and its log reader. A line longer than kMaxStringPrintf is cut there.

#include <stdarg.h>
#include <stdio.h>

#include <string>

namespace zemril_common {

inline constexpr size_t kMaxStringPrintf = 512;

inline std::string StringPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

inline std::string StringPrintf(const char* fmt, ...) {
    char text[kMaxStringPrintf];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    return text;
}

}  // namespace zemril_common
