// Positioning messages from the stack to the modem, and the ready-made response logger.

#include <stddef.h>

#include "GpsLog.h"
#include "GpsState.h"

namespace {

// Every request, named or not, goes through here, so the fixed-id operations log and
// answer exactly as RequestAGPS does.
int Request(unsigned int msgId, void* data, int data_len, ResponseCallback callback,
            unsigned int channel) {
    GPS_LOG(REQUEST, static_cast<int>(msgId), data, data_len, reinterpret_cast<void*>(callback));
    void* const client = gZEMRILC_Handle;
    if (client == nullptr) {
        GPS_LOG(NO_HANDLE);
        return ZEMRIL_GPS_NO_CONNECTION;
    }
    // Widened as it stands, a negative length would tell the radio client library to read
    // almost the whole address space.
    if (data_len < 0) {
        GPS_LOG(INVALID_LENGTH, data_len);
        return ZEMRIL_GPS_SEND_REFUSED;
    }
    if (g_RilClientHelper->Send(client, msgId, data, static_cast<unsigned long>(data_len), callback,
                                channel) != 0) {
        GPS_LOG(SEND_FAILED);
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
    GPS_LOG(RESPONSE, static_cast<int>(msgId), status, data, static_cast<size_t>(length),
            static_cast<int>(channel));
    GPS_LOG(RESPONSE_UNKNOWN, static_cast<int>(msgId));
}
