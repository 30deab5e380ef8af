#pragma once

// Reading command-line words. Each reader accepts exactly its form and nothing else, so
// that no word is half understood.

#include <vector>

namespace zemril_tool {

// A whole decimal number from 0 to `max`, digits only. Returns false for anything else.
bool ParseNumber(const char* text, unsigned long long max, unsigned long long* out);

// A payload written as hex digit pairs, such as 01ff; the empty word is no payload.
// Returns null when read, or what is wrong with it.
const char* ParseHex(const char* text, std::vector<unsigned char>* out);

}  // namespace zemril_tool
