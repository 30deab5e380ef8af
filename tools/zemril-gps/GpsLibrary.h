#pragma once

// libzemril-gps.so as the tool reaches it: loaded by name, each function resolved by its
// exported name and typed from its declaration in the public header.

#include <zemril-gps/ZEMRilGps.h>

#include <string>

namespace zemril_tool {

using RequestFunction = decltype(&GpsSetFreqAiding);

struct GpsLibrary {
    decltype(&GpsOpen) gps_open;
    decltype(&GpsClose) gps_close;
    decltype(&RegisterCallback) register_callback;
    decltype(&RequestAGPS) request_agps;
    RequestFunction requests[zemril_gps::kRequestCount];  // in the order of kRequests

    // The tool calls the library through these: each is marked as a library call
    // (Interrupts.h), so that an interrupt knows when the main thread waits inside one.
    int Open() const;
    int Close() const;
    int Register(UnsolicitedResponseHandler callback) const;
    // The request of `row`, with its own function.
    int Send(const zemril_gps::RequestRow& row, void* data, int length, ResponseCallback callback,
             unsigned int channel) const;
    // Any id, with RequestAGPS.
    int SendAny(unsigned int id, void* data, int length, ResponseCallback callback,
                unsigned int channel) const;
};

// Loads "libzemril-gps.so" from the library search path and resolves every function the
// tool uses. Returns false with a one-line reason in *error when it cannot. The library
// stays loaded for the life of the process.
bool LoadGpsLibrary(GpsLibrary* out, std::string* error);

}  // namespace zemril_tool
