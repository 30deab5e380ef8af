// The emulated modem's scenario parser on any bytes: through the emulated client
// library's control interface, as tests and the tool reach it, and alone, compiled in, for
// what it builds. The input is the scenario text itself, so that seeds are plain
// scenarios.
//
// Checked per input: the answer is 0 or the number of an existing line; a message comes
// with every malformed line and with none else, NUL-terminated in a buffer of any size
// (none at all included) and the same answer whatever the buffer; the parsed scenario
// stays within the parser's bounds, and only timed indications carry a channel of their
// own; and loading the text plays it or refuses it exactly as the parse said.

#include <stdlib.h>
#include <string.h>

#include <string>

#include "FuzzSupport.h"
#include "ZemuScenario.h"

using namespace zemril_fuzz;

namespace {

bool WithinBounds(const zemu::Action& a) {
    return a.payload.size() <= zemu::kMaxPayload && a.delay_ms <= zemu::kMaxDelayMs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Emulator().reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    const zemril_test::EmulatorApi& emu = Emulator();
    const char* text = reinterpret_cast<const char*>(input);
    int lines = 1;
    for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';

    char full[256];
    memset(full, 'x', sizeof(full));
    const int line = emu.parse_scenario(text, size, full, sizeof(full));
    ZEMRIL_FUZZ_CHECK(line >= 0 && line <= lines);
    ZEMRIL_FUZZ_CHECK(memchr(full, '\0', sizeof(full)) != nullptr);
    ZEMRIL_FUZZ_CHECK((line == 0) == (full[0] == '\0'));

    // A smaller buffer, on the heap and of exactly its size, holds the message's start.
    static constexpr size_t kSizes[] = {0, 1, 2, 7, 40};
    const size_t small_size = kSizes[size % (sizeof(kSizes) / sizeof(kSizes[0]))];
    char* small = small_size == 0 ? nullptr : static_cast<char*>(malloc(small_size));
    if (small != nullptr) memset(small, 'x', small_size);
    ZEMRIL_FUZZ_CHECK(emu.parse_scenario(text, size, small, small_size) == line);
    if (small != nullptr) {
        const size_t n = strnlen(small, small_size);
        ZEMRIL_FUZZ_CHECK(n < small_size);
        ZEMRIL_FUZZ_CHECK(n == strnlen(full, small_size - 1));
        ZEMRIL_FUZZ_CHECK(memcmp(small, full, n) == 0);
    }
    free(small);

    // Alone: the same answer, and a result within the bounds.
    zemu::Scenario scenario;
    zemu::ParseError error;
    const bool parsed = zemu::ParseScenario(text, size, &scenario, &error);
    ZEMRIL_FUZZ_CHECK(parsed == (line == 0));
    if (!parsed) {
        ZEMRIL_FUZZ_CHECK(error.line == line && strcmp(error.what, full) == 0);
    } else {
        ZEMRIL_FUZZ_CHECK(scenario.timed.size() + scenario.reactions.size() +
                              scenario.refused.size() + scenario.blocks.sends.size() <=
                          zemu::kMaxRules);
        for (const zemu::Action& a : scenario.timed) {
            ZEMRIL_FUZZ_CHECK(a.kind == zemu::Action::kIndicate && WithinBounds(a));
        }
        for (const zemu::Reaction& r : scenario.reactions) {
            ZEMRIL_FUZZ_CHECK(WithinBounds(r.action) && r.action.channel == 0);
        }
    }

    // Loading takes a NUL-terminated text: only a text without a NUL of its own is the same.
    if (memchr(text, '\0', size) == nullptr) {
        const std::string terminated(text, size);
        ZEMRIL_FUZZ_CHECK(emu.load_scenario(terminated.c_str(), nullptr, 0) == line);
        emu.reset();
    }
    return 0;
}
