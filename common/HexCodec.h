#pragma once

// Payloads as hex digit pairs ("01ff"), for the guests that read or write them: the
// zemril-gps tool and the emulated modem's scenario parser. The library never includes
// this folder.
//
// Pure functions on the bytes they are given: nothing is allocated, nothing is read past
// `length`, and any byte is safe to pass.

#include <stddef.h>

namespace zemril_common {

// The value of hex digit `c` (either case), or -1 when it is none.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether each of the `length` bytes at `text` is a hex digit (true for none).
constexpr bool IsHex(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (HexDigitValue(text[i]) < 0) return false;
    }
    return true;
}

// Decodes the 2 * `bytes` hex digits at `text` into `bytes` bytes at `out`. The digits
// must pass IsHex.
inline void DecodeHex(const char* text, size_t bytes, unsigned char* out) {
    for (size_t i = 0; i < bytes; ++i) {
        out[i] = static_cast<unsigned char>(HexDigitValue(text[2 * i]) * 16 +
                                            HexDigitValue(text[2 * i + 1]));
    }
}

// Writes the `bytes` bytes at `data` as 2 * `bytes` lower-case hex digits at `out`, with
// no terminator.
inline void EncodeHex(const unsigned char* data, size_t bytes, char* out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
}

}  // namespace zemril_common
