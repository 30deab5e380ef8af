/*
 * Finds the emulator's control functions at run time and keeps them in one process-wide table.
 * LoadEmulator fills that table through Bind, and the EmulatorApi methods then call through its
 * pointers, so they need a successful load first.
 */
#include "Emulator.h"

#include <dlfcn.h>

namespace zemril_test {

#define ZEMRIL_ENTRY_POINT_NAME(Name, NAME) "RILC_" #Name,
const char* const kEntryPointNames[ZEMU_ENTRY_COUNT] = {
    ZEMRIL_RILC_ENTRY_POINTS(ZEMRIL_ENTRY_POINT_NAME)};
#undef ZEMRIL_ENTRY_POINT_NAME

// The entry is preset to ZEMU_ENTRY_COUNT because zero would read as RILC_Open, the first entry;
// get_call's own result is not checked.
ZemuCall EmulatorApi::Call(unsigned long index) const {
    ZemuCall call{};
    call.entry = ZEMU_ENTRY_COUNT;
    get_call(index, &call);
    return call;
}

ZemuCall EmulatorApi::LastCall() const {
    const unsigned long n = call_count();
    // With no calls, the unsigned n - 1 would wrap to the largest index; with three calls, index 2
    // is read.
    if (n == 0) {
        ZemuCall none{};
        none.entry = ZEMU_ENTRY_COUNT;
        return none;
    }
    return Call(n - 1);
}

namespace {

// Fn is deduced from the slot, so the cast follows the type declared in EmulatorApi.
template <typename Fn>
bool Bind(void* handle, Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    return slot != nullptr;
}

}  // namespace

const EmulatorApi* LoadEmulator() {
    // The initialiser runs once, even with concurrent callers, and a null result is kept too:
    // later calls do not retry.
    static EmulatorApi* api = []() -> EmulatorApi* {
        void* handle = dlopen("libzemril-client.so", RTLD_NOW);
        if (handle == nullptr) return nullptr;
        auto* a = new EmulatorApi{};
        a->handle = handle;
        // The chain stops at the first name that does not resolve, and one missing name rejects
        // the whole table.
        const bool ok = Bind(handle, a->reset, "zemu_reset") &&
                        Bind(handle, a->set_result, "zemu_set_result") &&
                        Bind(handle, a->set_open_handle, "zemu_set_open_handle") &&
                        Bind(handle, a->call_count, "zemu_call_count") &&
                        Bind(handle, a->entry_call_count, "zemu_entry_call_count") &&
                        Bind(handle, a->get_call, "zemu_get_call") &&
                        Bind(handle, a->handler, "zemu_handler") &&
                        Bind(handle, a->raise_indication, "zemu_raise_indication") &&
                        Bind(handle, a->open_connections, "zemu_open_connections") &&
                        Bind(handle, a->missing_entries, "zemu_missing_entries") &&
                        Bind(handle, a->modem_pending, "zemu_modem_pending") &&
                        Bind(handle, a->default_scenario, "zemu_default_scenario") &&
                        Bind(handle, a->parse_scenario, "zemu_parse_scenario") &&
                        Bind(handle, a->load_scenario, "zemu_load_scenario");
        if (!ok) {
            delete a;
            return nullptr;
        }
        return a;
    }();
    return api;
}

}  // namespace zemril_test
