#pragma once

// The emulated modem's scenario language (described in emulator/README.md), as the guests
// that read or write scenarios share it: the variable that names the scenario the modem
// plays, and the bounds the emulator's parser holds every text to, which
// `zemril-gps listen --record` writes only within.

#include <stddef.h>

// The environment variable the emulated modem reads its scenario's file name from.
#define ZEMRIL_SCENARIO_VARIABLE "ZEMRIL_EMULATOR_SCENARIO"

namespace zemril_common {

inline constexpr size_t kScenarioMaxLineLength = 4096;
inline constexpr size_t kScenarioMaxRules = 1024;
inline constexpr size_t kScenarioMaxPayload = 1024;
inline constexpr unsigned long kScenarioMaxDelayMs = 3600000;  // an hour

}  // namespace zemril_common
