#include "Arguments.h"

#include <limits.h>
#include <string.h>

namespace zemril_tool {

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

namespace {

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const char* ParseHex(const char* text, std::vector<unsigned char>* out) {
    const size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i) {
        if (Nibble(text[i]) < 0) return "is not hex";
    }
    if (length % 2 != 0) return "has an odd number of hex digits";
    // The library takes an int length.
    if (length / 2 > static_cast<size_t>(INT_MAX)) return "is longer than an int length";
    out->clear();
    out->reserve(length / 2);
    for (size_t i = 0; i < length; i += 2) {
        out->push_back(static_cast<unsigned char>(Nibble(text[i]) * 16 + Nibble(text[i + 1])));
    }
    return nullptr;
}

}  // namespace zemril_tool
