#pragma once

// What the emulated modem does, as read from a scenario: a small line-based text whose
// language, the one description of it, is in emulator/README.md.
//
// The parser is a pure function of the text, so that it can be tested and fuzzed alone.

#include <stddef.h>

#include <vector>

#include "ScenarioLanguage.h"

namespace zemu {

// Bounds that keep any input, however large, to a small parsed result.
inline constexpr size_t kMaxLineLength = zemril_common::kScenarioMaxLineLength;
inline constexpr size_t kMaxRules = zemril_common::kScenarioMaxRules;
inline constexpr size_t kMaxPayload = zemril_common::kScenarioMaxPayload;
inline constexpr unsigned long kMaxDelayMs = zemril_common::kScenarioMaxDelayMs;

struct Action {
    enum Kind : unsigned char { kRespond, kIndicate };
    Kind kind = kIndicate;
    unsigned int msg_id = 0;  // the indication's id; unused for a response
    int status = 0;           // the response's status; unused for an indication
    unsigned long delay_ms = 0;
    // A timed indication's channel, as its `channel N` gives it; an `on` rule's action
    // leaves it 0 and goes on the send's channel.
    unsigned int channel = 0;
    std::vector<unsigned char> payload;
};

// An `on` rule: what follows an accepted send of `msg_id`, or of any id no other rule
// names.
struct Reaction {
    bool any = false;
    unsigned int msg_id = 0;
    Action action;
};

// The calls that do not return.
struct Blocks {
    bool open = false;
    bool close = false;
    bool any_send = false;
    std::vector<unsigned int> sends;
};

struct Scenario {
    std::vector<Action> timed;        // indications, counted from a handler's registration
    std::vector<Reaction> reactions;  // in the order of the text
    std::vector<unsigned int> refused;
    Blocks blocks;
    bool refuse_registration = false;
};

struct ParseError {
    int line = 0;  // 1 for the first line
    char what[200] = {};
};

// Parses `length` bytes at `text` (null is read as empty). Returns true and fills *out,
// or false and fills *error with the first malformed line.
bool ParseScenario(const char* text, size_t length, Scenario* out, ParseError* error);

}  // namespace zemu
