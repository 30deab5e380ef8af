#pragma once

// The cases both benchmark drivers measure: a request and an indication through
// libzemril-gps, each next to what a caller without the library would do instead, and
// the log lines the library writes for them, written directly.
//
// Everything runs against the emulated libzemril-client.so with its sends unrecorded,
// so that the client library's side of a send costs no more than a real one's accepting
// entry point. Whether the log calls reach liblog or the no-op definitions of
// NoOpLog.cpp is decided by which executable the cases are linked into.

#include <android/log.h>
#include <stddef.h>
#if __has_include(<log/log_id.h>)
#include <log/log_id.h>
#endif

#include <zemril-gps/RilClientApi.h>
#include <zemril-gps/ZEMRilGps.h>

namespace zemril_bench {

// IndLppRequestAssistData's message id.
constexpr unsigned int kRequestId = 210;
constexpr int kLength = 12;
constexpr unsigned int kChannel = 3;
constexpr unsigned int kForwardedId = RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA;
constexpr unsigned int kPositionUpdateId = RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ;
// Between the last GPS row (4027) and 4101: outside the catalogue.
constexpr unsigned int kUnknownId = 4050;

struct Fixture {
    // The client library's RILC_Send, resolved with dlsym: what a caller without this
    // library calls.
    decltype(&::RILC_Send) send;
    // The connection GpsOpen opened.
    void* client;
    // The handler GpsOpen registered: what the client library calls with each indication.
    UnsolicitedResponseHandler relay;
    // The positioning stack's callbacks: they return at once.
    UnsolicitedResponseHandler sink;
    ResponseCallback response;
    // 12 bytes; the first is 1, so that indication 4101 decodes as START.
    unsigned char* payload;
};

// Opens the connection on the emulated client library and turns the recording of its
// sends off. Returns null, with the reason on stderr, when the emulator is not on the
// library search path or does not open.
const Fixture* Prepare();

// Registers fixture.sink as the indication callback. A process can do so only once:
// until it has, every indication takes the path without a callback.
void RegisterSink();
bool SinkRegistered();

// Keeps a result alive without a store, so that the compiler drops none of the calls.
template <typename T>
inline void Keep(T value) {
    asm volatile("" : : "r"(value) : "memory");
}

inline int Request(const Fixture& f) {
    return IndLppRequestAssistData(f.payload, kLength, f.response, kChannel);
}

inline int RequestById(const Fixture& f) {
    return RequestAGPS(kRequestId, f.payload, kLength, f.response, kChannel);
}

inline int DirectSend(const Fixture& f) {
    return f.send(f.client, kRequestId, f.payload, static_cast<unsigned long>(kLength), f.response,
                  kChannel);
}

inline void Relay(const Fixture& f, unsigned int id) {
    f.relay(id, f.payload, static_cast<unsigned long>(kLength), kChannel);
}

inline void DirectDelivery(const Fixture& f, unsigned int id) {
    f.sink(id, f.payload, static_cast<unsigned long>(kLength), kChannel);
}

// The two lines an accepted request writes, with the library's formats and arguments.
inline void RequestLogLines(const Fixture& f) {
    __android_log_print(ANDROID_LOG_INFO, "LibZEMRil-Gps",
                        "%s: msgId=%d data=%p data_len=%d callback=%p", "RequestAGPS",
                        static_cast<int>(kRequestId), static_cast<void*>(f.payload), kLength,
                        reinterpret_cast<void*>(f.response));
    __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_INFO, "libzemril-client", "%s::%s",
                            "RilClientHelperDLImpl", "Send");
}

// The two lines a forwarded indication writes.
inline void IndicationLogLines(const Fixture& f, unsigned int id, const char* name) {
    __android_log_print(ANDROID_LOG_INFO, "LibZEMRil-Gps",
                        "%s() msgId(%d), data(0x%p), length(%zu)",
                        "ZEMRilClient__OnUnsolicitedResponse", static_cast<int>(id),
                        static_cast<void*>(f.payload), static_cast<size_t>(kLength));
    __android_log_print(ANDROID_LOG_INFO, "LibZEMRil-Gps", "%s() %s = %d",
                        "ZEMRilClient__OnUnsolicitedResponse", name, static_cast<int>(id));
}

}  // namespace zemril_bench
