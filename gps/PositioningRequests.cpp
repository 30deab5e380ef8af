// Positioning messages from the stack to the modem, and the ready-made response logger.

#include <stddef.h>

#include "GpsLog.h"
#include "GpsState.h"

namespace {

// Every request, named or not, goes through here, so the fixed-id operations log and
// answer exactly as RequestAGPS does.
int Request(unsigned int msgId, void* data, int data_len, ResponseCallback callback,
            unsigned int channel) {
    static constexpr const char kFn[] = "RequestAGPS";
    GPS_LOGI("%s: msgId=%d data=%p data_len=%d callback=%p", kFn, static_cast<int>(msgId), data,
             data_len, reinterpret_cast<void*>(callback));
    void* const client = gZEMRILC_Handle;
    if (client == nullptr) {
        GPS_LOGE("%s() gZEMRILC_Handle == NULL", kFn);
        return ZEMRIL_GPS_NO_CONNECTION;
    }
    // Widened as it stands, a negative length would tell the radio client library to read
    // almost the whole address space.
    if (data_len < 0) {
        GPS_LOGE("%s() invalid data_len = %d", kFn, data_len);
        return ZEMRIL_GPS_SEND_REFUSED;
    }
    if (g_RilClientHelper->Send(client, msgId, data, static_cast<unsigned long>(data_len), callback,
                                channel) != 0) {
        GPS_LOGE("%s() Fail in gZEMRILC_Send() ", kFn);
        return ZEMRIL_GPS_SEND_REFUSED;
    }
    return ZEMRIL_GPS_SUCCESS;
}

}  // namespace

int RequestAGPS(unsigned int msgId, void* data, int data_len, ResponseCallback callback,
                unsigned int channel) {
    return Request(msgId, data, data_len, callback, channel);
}

#define ZEMRIL_DEFINE_REQUEST(name, id)                                                   \
    int name(void* data, int data_len, ResponseCallback callback, unsigned int channel) { \
        return Request(id, data, data_len, callback, channel);                            \
    }
ZEMRIL_GPS_REQUESTS(ZEMRIL_DEFINE_REQUEST)
#undef ZEMRIL_DEFINE_REQUEST

void ZEMRilClient_OnResponse(unsigned int msgId, int status, void* data, unsigned long length,
                             unsigned int channel) {
    static constexpr const char kFn[] = "ZEMRilClient_OnResponse";
    GPS_LOGI("%s(msgId(%d), status(%d), data(0x%p), length(%zu), channel(%d)++", kFn,
             static_cast<int>(msgId), status, data, static_cast<size_t>(length),
             static_cast<int>(channel));
    GPS_LOGI("%s() Unkonwn msgId = %d", kFn, static_cast<int>(msgId));
}
