#pragma once

// The bounds of the emulated modem's scenario language (described in emulator/README.md),
// for the guests that read or write scenarios: the emulator's parser holds every text to
// them, and `zemril-gps listen --record` writes only what they allow.

#include <stddef.h>

namespace zemril_common {

inline constexpr size_t kScenarioMaxLineLength = 4096;
inline constexpr size_t kScenarioMaxRules = 1024;
inline constexpr size_t kScenarioMaxPayload = 1024;
inline constexpr unsigned long kScenarioMaxDelayMs = 3600000;  // an hour

}  // namespace zemril_common
