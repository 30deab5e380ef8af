#include "CommandLine.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "HexCodec.h"

namespace zemril_tool {
namespace {

constexpr size_t kMaxQuoted = 40;

}  // namespace

int UsageError(const char* command, const char* fmt, ...) {
    char what[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(what, sizeof(what), fmt, args);
    va_end(args);
    if (command != nullptr) {
        fprintf(stderr, "zemril-gps: %s: %s\n", command, what);
    } else {
        fprintf(stderr, "zemril-gps: %s\n", what);
    }
    return kExitUsage;
}

std::string Quote(const char* word) {
    std::string out;
    for (const char* p = word; *p != '\0'; ++p) {
        if (out.size() == kMaxQuoted) return out + "...";
        const unsigned char c = static_cast<unsigned char>(*p);
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
    }
    return out;
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

bool IsOption(const char* word) { return word[0] == '-' && word[1] != '\0'; }

bool IsNegativeNumber(const char* word) {
    return word[0] == '-' && word[1] != '\0' && strspn(word + 1, "0123456789") == strlen(word + 1);
}

bool ParseNumber(const char* text, unsigned long long max, unsigned long long* out) {
    if (text[0] == '\0') return false;
    unsigned long long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        const unsigned long long digit = static_cast<unsigned long long>(*p - '0');
        if (value > (max - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *out = value;
    return true;
}

const char* ParseHex(const char* text, std::vector<unsigned char>* out) {
    const size_t length = strlen(text);
    if (!zemril_common::IsHex(text, length)) return "is not hex";
    if (length % 2 != 0) return "has an odd number of hex digits";
    // The library takes an int length.
    if (length / 2 > static_cast<size_t>(INT_MAX)) return "is longer than an int length";
    out->resize(length / 2);
    zemril_common::DecodeHex(text, length / 2, out->data());
    return nullptr;
}

bool OptionValue(const char* command, int argc, char** argv, int* i, unsigned long long min,
                 unsigned long long max, unsigned long long* out, int* exit_code) {
    const char* option = argv[*i];
    if (*i + 1 >= argc) {
        *exit_code = UsageError(command, "%s needs a number from %llu to %llu", option, min, max);
        return false;
    }
    const char* value = argv[++*i];
    if (!ParseNumber(value, max, out) || *out < min) {
        *exit_code = UsageError(command, "%s '%s' is not a number from %llu to %llu", option,
                                Quote(value).c_str(), min, max);
        return false;
    }
    return true;
}

}  // namespace zemril_tool
