#pragma once

// The emulated radio client library's control interface, reached the way the library
// under test reaches the library itself: dlopen by file name, then dlsym.

#include "ZemuControl.h"

namespace zemril_test {

struct EmulatorApi {
    void* handle;
    decltype(&zemu_reset) reset;
    decltype(&zemu_set_result) set_result;
    decltype(&zemu_set_open_handle) set_open_handle;
    decltype(&zemu_call_count) call_count;
    decltype(&zemu_entry_call_count) entry_call_count;
    decltype(&zemu_get_call) get_call;
    decltype(&zemu_handler) handler;
    decltype(&zemu_raise_indication) raise_indication;
    decltype(&zemu_open_connections) open_connections;
    decltype(&zemu_missing_entries) missing_entries;
    decltype(&zemu_modem_pending) modem_pending;
    decltype(&zemu_default_scenario) default_scenario;
    decltype(&zemu_parse_scenario) parse_scenario;
    decltype(&zemu_load_scenario) load_scenario;

    // The index-th recorded call; a default ZemuCall past the end.
    ZemuCall Call(unsigned long index) const;
    // The last recorded call.
    ZemuCall LastCall() const;
};

// Loads "libzemril-client.so" from the library search path and resolves its control
// interface; null when the library is not there.
const EmulatorApi* LoadEmulator();

// The entry point names, in the order the binding resolves them.
extern const char* const kEntryPointNames[ZEMU_ENTRY_COUNT];

// zemu_missing_entries() of a variant lacking every entry point.
inline constexpr int kEveryEntry = (1 << ZEMU_ENTRY_COUNT) - 1;

}  // namespace zemril_test
