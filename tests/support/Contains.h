#pragma once

#include <string>

namespace zemril_test {

// Whether `part` stands anywhere in `text`.
inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace zemril_test
