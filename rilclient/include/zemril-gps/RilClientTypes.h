#pragma once

// The two callback shapes that cross the radio client library's interface. Plain C, so
// that the same header serves C and C++ callers on both sides of that interface.

// Called by the radio client library with the answer to one send.
typedef void (*ResponseCallback)(unsigned int msgId, int status, void* data, unsigned long length,
                                 unsigned int channel);

// Called by the radio client library with one unsolicited indication.
typedef void (*UnsolicitedResponseHandler)(unsigned int msgId, void* data, unsigned long length,
                                           unsigned int channel);

// The channel a send carries when its caller names none.
#define ZEMRIL_RILC_DEFAULT_CHANNEL 255u
