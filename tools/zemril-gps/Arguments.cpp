#include "Arguments.h"

#include <limits.h>
#include <string.h>

#include "HexCodec.h"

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

}  // namespace zemril_tool
