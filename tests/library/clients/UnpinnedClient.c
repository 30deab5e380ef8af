/* A libzemril-client.so with the seven entry points and nothing behind them, linked
 * without nodelete: once the last handle to it is closed, the loader unmaps it. Written
 * in C, so that nothing in it (a unique C++ symbol) keeps it mapped regardless. */

#include <zemril-gps/RilClientApi.h>

#define UNPINNED_EXPORT __attribute__((visibility("default")))

UNPINNED_EXPORT void* RILC_Open(void) { return 0; }

UNPINNED_EXPORT void* RILC_OpenV2(const char* name) {
    (void)name;
    return 0;
}

UNPINNED_EXPORT int RILC_Close(void* client) {
    (void)client;
    return 1;
}

UNPINNED_EXPORT int RILC_Reconnect(void* client) {
    (void)client;
    return 1;
}

UNPINNED_EXPORT int RILC_RegisterUnsolicitedHandler(void* client,
                                                    UnsolicitedResponseHandler handler) {
    (void)client;
    (void)handler;
    return 1;
}

UNPINNED_EXPORT int RILC_Send(void* client, unsigned int msgId, void* data, unsigned long length,
                              ResponseCallback callback, unsigned int channel) {
    (void)client;
    (void)msgId;
    (void)data;
    (void)length;
    (void)callback;
    (void)channel;
    return 1;
}

UNPINNED_EXPORT int RILC_SetIndicationFilter(void* client, int* ids, unsigned long count) {
    (void)client;
    (void)ids;
    (void)count;
    return 1;
}
