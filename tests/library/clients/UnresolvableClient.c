/* A libzemril-client.so with the seven entry points, each of which calls a function that no
 * library defines. Linked for lazy binding, it loads when the loader may leave that call
 * unbound until it is made, and fails to load when every symbol must be bound at once. */

#include <zemril-gps/RilClientApi.h>

#define UNRESOLVABLE_EXPORT __attribute__((visibility("default")))

/* Declared, never defined: the reference stays undefined in the library. */
void zemril_client_defined_nowhere(void);

UNRESOLVABLE_EXPORT void* RILC_Open(void) {
    zemril_client_defined_nowhere();
    return 0;
}

UNRESOLVABLE_EXPORT void* RILC_OpenV2(const char* name) {
    (void)name;
    zemril_client_defined_nowhere();
    return 0;
}

UNRESOLVABLE_EXPORT int RILC_Close(void* client) {
    (void)client;
    zemril_client_defined_nowhere();
    return 1;
}

UNRESOLVABLE_EXPORT int RILC_Reconnect(void* client) {
    (void)client;
    zemril_client_defined_nowhere();
    return 1;
}

UNRESOLVABLE_EXPORT int RILC_RegisterUnsolicitedHandler(void* client,
                                                        UnsolicitedResponseHandler handler) {
    (void)client;
    (void)handler;
    zemril_client_defined_nowhere();
    return 1;
}

UNRESOLVABLE_EXPORT int RILC_Send(void* client, unsigned int msgId, void* data,
                                  unsigned long length, ResponseCallback callback,
                                  unsigned int channel) {
    (void)client;
    (void)msgId;
    (void)data;
    (void)length;
    (void)callback;
    (void)channel;
    zemril_client_defined_nowhere();
    return 1;
}

UNRESOLVABLE_EXPORT int RILC_SetIndicationFilter(void* client, int* ids, unsigned long count) {
    (void)client;
    (void)ids;
    (void)count;
    zemril_client_defined_nowhere();
    return 1;
}
