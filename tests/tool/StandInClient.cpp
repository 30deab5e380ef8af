// A libzemril-client.so that is not the emulator, as the tool finds a device's own: the
// seven RILC_ entry points and nothing beside them. No modem is behind it: an open gives
// no connection and every other call fails.

#include <zemril-gps/RilClientApi.h>

#define STAND_IN_EXPORT __attribute__((visibility("default")))

extern "C" {

STAND_IN_EXPORT void* RILC_Open(void) { return nullptr; }
STAND_IN_EXPORT void* RILC_OpenV2(const char*) { return nullptr; }
STAND_IN_EXPORT int RILC_Close(void*) { return 1; }
STAND_IN_EXPORT int RILC_Reconnect(void*) { return 1; }
STAND_IN_EXPORT int RILC_RegisterUnsolicitedHandler(void*, UnsolicitedResponseHandler) { return 1; }
STAND_IN_EXPORT int RILC_Send(void*, unsigned int, void*, unsigned long, ResponseCallback,
                              unsigned int) {
    return 1;
}
STAND_IN_EXPORT int RILC_SetIndicationFilter(void*, int*, unsigned long) { return 1; }

}  // extern "C"
