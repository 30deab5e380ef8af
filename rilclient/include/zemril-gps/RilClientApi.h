#pragma once

// The C interface of the device's radio client library, libzemril-client.so, as this
// library consumes it. The binding never links against these functions: it resolves
// them by name at run time and types each pointer from the declaration here, so that
// a signature is written exactly once.

#include <zemril-gps/RilClientTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens a connection without a client name. Returns the client handle, null on failure.
void* RILC_Open(void);
// Opens a connection under `name`. Returns the client handle, null on failure.
void* RILC_OpenV2(const char* name);
// Closes `client`. Returns 0 on success.
int RILC_Close(void* client);
// Re-establishes `client`'s link to the modem. Returns 0 on success.
int RILC_Reconnect(void* client);
// Makes `handler` receive `client`'s indications. Returns 0 once registered.
int RILC_RegisterUnsolicitedHandler(void* client, UnsolicitedResponseHandler handler);
// Queues one message. Returns 0 when accepted; the answer arrives later through
// `callback`. `data` stays the caller's.
int RILC_Send(void* client, unsigned int msgId, void* data, unsigned long length,
              ResponseCallback callback, unsigned int channel);
// Limits `client`'s indications to the `count` ids at `ids` (a number of ids, not
// bytes). The list is valid during the call only. Returns 0 on success.
int RILC_SetIndicationFilter(void* client, int* ids, unsigned long count);

#ifdef __cplusplus
}
#endif

// The entry points above, in the order a binding resolves them: X(Name, NAME) for
// RILC_Name, with NAME its spelling in upper case, for enumerators. Whatever lists, counts
// or masks the entry points derives it from here, the build included.
#define ZEMRIL_RILC_ENTRY_POINTS(X)                             \
    X(Open, OPEN)                                               \
    X(OpenV2, OPEN_V2)                                          \
    X(Close, CLOSE)                                             \
    X(Reconnect, RECONNECT)                                     \
    X(RegisterUnsolicitedHandler, REGISTER_UNSOLICITED_HANDLER) \
    X(Send, SEND)                                               \
    X(SetIndicationFilter, SET_INDICATION_FILTER)
