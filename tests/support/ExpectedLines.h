#pragma once

// The lines the library writes for the steps tests meet most often. Each text is written
// out as the line must read, not built from the library's own formats: the fixed words
// literally, numbers in decimal as the line shows them, and pointers, which only the run
// knows, as "%p" prints them. A message id goes in as the number the line shows: the
// library prints ids as signed 32-bit values, so an id above 2147483647 is passed as the
// negative number it prints as (-1 for 0xffffffff).

#include <zemril-gps/RilClientTypes.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "LogCapture.h"

namespace zemril_test {

// The binding's entry line of an operation, in the radio buffer.
inline LogLine Radio(const std::string& op) { return RadioInfo("RilClientHelperDLImpl::" + op); }

// The binding's first GetInstance(): the instance created, and Init's entry line.
inline LogLine CreateInstance() {
    return RadioInfo("RilClientHelperDLImpl::RilClientHelperDLImpl create instance");
}
inline std::vector<LogLine> Created() { return {CreateInstance(), Radio("Init")}; }
// Init() finding no library, or a library without the entry point `entry`.
inline LogLine DlopenFailure() {
    return RadioError("RilClientHelperDLImpl::Init error: dlopen failure");
}
inline LogLine DlsymFailure(const std::string& entry) {
    return RadioError("RilClientHelperDLImpl::Init error: dlsym failure(" + entry + ")");
}
// The second line of every SetIndicationFilter call, at error priority.
inline LogLine FilterLine(const void* filter, unsigned long size = 30) {
    return RadioError("RilClientHelperDLImpl::SetIndicationFilter filter=" + Ptr(filter) +
                      " size=" + std::to_string(size));
}

inline LogLine OpenOk() { return MainInfo("GpsOpen() gZEMRILC_Open() ... OK."); }
inline LogLine OpenFail() { return MainError("GpsOpen() Fail in gZEMRILC_Open()"); }
inline LogLine CloseOk() { return MainInfo("GpsClose() gZEMRILC_Close() ... OK."); }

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

// A request's entry line; `id` as the line shows it (see above).
inline LogLine RequestLine(long long id, const void* data, int len, ResponseCallback cb) {
    return MainInfo("RequestAGPS: msgId=" + std::to_string(id) + " data=" + Ptr(data) +
                    " data_len=" + std::to_string(len) +
                    " callback=" + Ptr(reinterpret_cast<void*>(cb)));
}
inline LogLine NoHandle() { return MainError("RequestAGPS() gZEMRILC_Handle == NULL"); }
// The text ends in a blank.
inline LogLine SendFail() { return MainError("RequestAGPS() Fail in gZEMRILC_Send() "); }
inline LogLine InvalidLength(int len) {
    return MainError("RequestAGPS() invalid data_len = " + std::to_string(len));
}

// The relay's lines; `id` as the line shows it (see above). The entry line puts "0x"
// before what "%p" prints.
inline LogLine RelayEntry(long long id, const void* data, unsigned long length) {
    return MainInfo("ZEMRilClient__OnUnsolicitedResponse() msgId(" + std::to_string(id) +
                    "), data(0x" + Ptr(data) + "), length(" + std::to_string(length) + ")");
}
inline LogLine RelayNoCallback() {
    return MainError("ZEMRilClient__OnUnsolicitedResponse() gZEMRilGpsUnsolCallback == NULL");
}
inline LogLine RelayNamed(const std::string& name, long long id) {
    return MainInfo("ZEMRilClient__OnUnsolicitedResponse() " + name + " = " + std::to_string(id));
}
inline LogLine RelayUnknown(long long id) {
    return MainInfo("ZEMRilClient__OnUnsolicitedResponse() Unknown msgId = " + std::to_string(id));
}

// Lines joined in order.
inline std::vector<LogLine> Cat(std::initializer_list<std::vector<LogLine>> parts) {
    std::vector<LogLine> out;
    for (const std::vector<LogLine>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace zemril_test
