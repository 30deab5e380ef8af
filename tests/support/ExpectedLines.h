#pragma once

// The lines the library writes for the steps tests meet most often, formatted from the
// library's formats and the given arguments.

#include <stddef.h>
#include <zemril-gps/RilClientTypes.h>

#include <vector>

#include "LogCapture.h"

namespace zemril_test {

inline const char* const kHelperTag = "RilClientHelperDLImpl";
inline const char* const kRelayFn = "ZEMRilClient__OnUnsolicitedResponse";

// The binding's entry line of an operation, in the radio buffer.
inline LogLine Radio(const char* op) { return RadioInfo("%s::%s", kHelperTag, op); }

inline LogLine OpenOk() { return MainInfo("%s() gZEMRILC_Open() ... OK.", "GpsOpen"); }
inline LogLine OpenFail() { return MainError("%s() Fail in gZEMRILC_Open()", "GpsOpen"); }
inline LogLine CloseOk() { return MainInfo("%s() gZEMRILC_Close() ... OK.", "GpsClose"); }
inline LogLine FilterLine(const void* filter) {
    return RadioError("%s::%s filter=%p size=%zu", kHelperTag, "SetIndicationFilter", filter,
                      static_cast<size_t>(30));
}

// GpsOpen on a loaded helper, in both buffers: opened, the filter sent (at `filter`) and
// the relay registered; the registration refused; the open giving no handle. GpsClose.
inline std::vector<LogLine> Opened(const void* filter) {
    return {Radio("Open"),
            OpenOk(),
            Radio("SetIndicationFilter"),
            FilterLine(filter),
            Radio("RegisterUnsolicitedResponseHandler"),
            OpenOk()};
}
inline std::vector<LogLine> RegisterFailed(const void* filter) {
    return {Radio("Open"),
            OpenOk(),
            Radio("SetIndicationFilter"),
            FilterLine(filter),
            Radio("RegisterUnsolicitedResponseHandler"),
            OpenFail(),
            Radio("Close"),
            CloseOk()};
}
inline std::vector<LogLine> OpenGaveNull() {
    return {Radio("Open"), OpenFail(), Radio("Close"), CloseOk()};
}
inline std::vector<LogLine> Closed() { return {Radio("Close"), CloseOk()}; }

inline LogLine RequestLine(unsigned int id, const void* data, int len, ResponseCallback cb) {
    return MainInfo("%s: msgId=%d data=%p data_len=%d callback=%p", "RequestAGPS",
                    static_cast<int>(id), data, len, reinterpret_cast<void*>(cb));
}
inline LogLine NoHandle() { return MainError("%s() gZEMRILC_Handle == NULL", "RequestAGPS"); }
inline LogLine SendFail() { return MainError("%s() Fail in gZEMRILC_Send() ", "RequestAGPS"); }
inline LogLine InvalidLength(int len) {
    return MainError("%s() invalid data_len = %d", "RequestAGPS", len);
}

inline LogLine RelayEntry(unsigned int id, const void* data, unsigned long length) {
    return MainInfo("%s() msgId(%d), data(0x%p), length(%zu)", kRelayFn, static_cast<int>(id), data,
                    static_cast<size_t>(length));
}
inline LogLine RelayNoCallback() {
    return MainError("%s() gZEMRilGpsUnsolCallback == NULL", kRelayFn);
}

// Lines joined in order.
inline std::vector<LogLine> Cat(std::initializer_list<std::vector<LogLine>> parts) {
    std::vector<LogLine> out;
    for (const std::vector<LogLine>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace zemril_test
