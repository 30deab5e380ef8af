#pragma once

// A length in words, as the zemril-gps tool and its log reader write it: "1 byte",
// "12 bytes".

#include <stdint.h>

#include <string>

namespace zemril_common {

inline std::string ByteCount(uint64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

}  // namespace zemril_common
