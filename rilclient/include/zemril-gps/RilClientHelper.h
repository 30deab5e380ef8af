#pragma once

// The process's view of the device's radio client library: an abstract interface with
// one process-wide instance. Code already built against this class calls through its
// vtable, so the order of the virtual operations below is fixed.

#include <zemril-gps/RilClientTypes.h>

#define RILCLIENT_EXPORT __attribute__((visibility("default")))

class RILCLIENT_EXPORT RilClientHelper {
  public:
    // Returns the process-wide instance, creating and initialising it on the first call.
    // The first call must not race another; the instance is never destroyed.
    static RilClientHelper* GetInstance();

    virtual ~RilClientHelper();
    // Loads the radio client library and resolves its entry points; true on success.
    virtual bool Init() = 0;
    // Forgets the library and its entry points; the library stays mapped.
    virtual void Release() = 0;
    // Opens an unnamed connection. Returns the last handle an open produced (null if none).
    virtual void* Open() = 0;
    // Opens a connection under `name`. Returns the last handle an open produced.
    virtual void* Open(const char* name) = 0;
    // Returns 1 when not loaded or `client` is null, else the library's result.
    virtual int Close(void* client) = 0;
    // Returns 1 when not loaded, else the library's result.
    virtual int Reconnect(void* client) = 0;
    // Sends on channel 255. Returns 1 when not loaded, else the library's result.
    virtual int Send(void* client, unsigned int msgId, void* data, unsigned long length,
                     ResponseCallback callback) = 0;
    // Sends on `channel`. Returns 1 when not loaded, else the library's result.
    virtual int Send(void* client, unsigned int msgId, void* data, unsigned long length,
                     ResponseCallback callback, unsigned int channel) = 0;
    // Returns 1 when not loaded, else the library's result (0 means registered).
    virtual int RegisterUnsolicitedResponseHandler(void* client,
                                                   UnsolicitedResponseHandler handler) = 0;
    // `filter` holds `size` ids and is read during the call only. Returns 1 when not
    // loaded, else the library's result.
    virtual int SetIndicationFilter(void* client, int* filter, unsigned long size) = 0;
};
