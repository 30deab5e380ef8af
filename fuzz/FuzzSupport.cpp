#include "FuzzSupport.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "LogInterposition.h"

namespace zemril_fuzz {
namespace {

unsigned gMainLines = 0;
unsigned gRadioLines = 0;
char gLastMain[1024];

void Capture(int buffer, int, const char*, const char* fmt, va_list args) {
    // Formatted in full, so that a format and its arguments that disagree show under the
    // sanitizers; then dropped, as the fuzzer's output would drown in them.
    char line[1024];
    vsnprintf(buffer == 0 ? gLastMain : line, sizeof(line), fmt, args);
    ++(buffer == 0 ? gMainLines : gRadioLines);
}

}  // namespace

void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

const zemril_test::EmulatorApi& Emulator() {
    const zemril_test::EmulatorApi* emu = zemril_test::LoadEmulator();
    if (emu == nullptr) Fail("the emulated libzemril-client.so must be on LD_LIBRARY_PATH");
    return *emu;
}

void ResetLines() {
    gMainLines = 0;
    gRadioLines = 0;
    gLastMain[0] = '\0';
}
unsigned MainLines() { return gMainLines; }
unsigned RadioLines() { return gRadioLines; }
const char* LastMainLine() { return gLastMain; }

}  // namespace zemril_fuzz

// The library's liblog calls land here: the executable's definitions come first.
ZEMRIL_INTERPOSE_LIBLOG(zemril_fuzz::Capture)
