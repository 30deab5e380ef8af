#pragma once

// How long a test waits for what another thread or process owes it. Generous: only a
// broken modem or a hung tool ever waits this long, so a slow machine or qemu never fails
// a test by it.

#include <chrono>
#include <thread>

namespace zemril_test {

// For what the emulated modem's thread delivers, and for threads of the test itself.
inline constexpr std::chrono::seconds kPatience{20};
// For a tool run in a subprocess, which may itself wait out a second or two.
inline constexpr std::chrono::seconds kToolPatience{60};

// Waits by yielding, never by sleeping, for `done`, another thread's progress. False when
// it did not come within `patience`, which only something broken takes.
template <typename Condition>
bool SpinUntil(Condition done, std::chrono::seconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace zemril_test
