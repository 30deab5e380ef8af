#pragma once

// What the fuzz targets share: the emulated radio client library's control interface,
// little-endian fields read from the front of an input, a check that stops the run, and
// the lines the library logged during the current input.

#include <stddef.h>
#include <stdint.h>

#include "Emulator.h"

namespace zemril_fuzz {

// Reports `what` and aborts, which libFuzzer records as a crash with the input.
[[noreturn]] void Fail(const char* what);

#define ZEMRIL_FUZZ_CHECK(cond)                                              \
    do {                                                                     \
        if (!(cond)) ::zemril_fuzz::Fail(__FILE__ ": check failed: " #cond); \
    } while (0)

// The emulator on the library search path; aborts when it is not there.
const zemril_test::EmulatorApi& Emulator();

// Fields taken one after the other from the front of an input; past its end they read
// as zero, so that every input, however short, is a valid one.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    template <typename T>
    T Take() {
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            v |= static_cast<uint64_t>(mPos < mSize ? mData[mPos] : 0) << (8 * i);
            if (mPos < mSize) ++mPos;
        }
        return static_cast<T>(v);
    }
    const uint8_t* Rest() const { return mData + mPos; }
    size_t RestSize() const { return mSize - mPos; }

  private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Lines logged since the last ResetLines(), per buffer (0 main, 1 radio); the last main
// line's text, formatted.
void ResetLines();
unsigned MainLines();
unsigned RadioLines();
const char* LastMainLine();

}  // namespace zemril_fuzz
