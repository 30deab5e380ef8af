// Indications from the radio client library to the positioning stack's callback.

#include <stddef.h>

#include "GpsLog.h"
#include "GpsState.h"

std::atomic<UnsolicitedResponseHandler> gZEMRilGpsUnsolCallback{nullptr};

int RegisterCallback(UnsolicitedResponseHandler callback) {
    static constexpr const char kFn[] = "RegisterCallback";
    // A compare-and-swap, so that of two registrations racing each other exactly one wins.
    UnsolicitedResponseHandler stored = nullptr;
    if (gZEMRilGpsUnsolCallback.compare_exchange_strong(stored, callback,
                                                        std::memory_order_acq_rel)) {
        GPS_LOGI("%s() new gZEMRilGpsCallback(%p)", kFn, reinterpret_cast<void*>(callback));
        return ZEMRIL_GPS_SUCCESS;
    }
    GPS_LOGE("%s() gZEMRilGpsCallback(%p)", kFn, reinterpret_cast<void*>(stored));
    return ZEMRIL_GPS_CALLBACK_ALREADY_SET;
}

namespace {

const char* PositionUpdateStateName(int state) {
    switch (state) {
        case 1:
            return "START";
        case 0:
            return "STOP";
        default:
            return "UNKNOWN";
    }
}

}  // namespace

void ZEMRilClient__OnUnsolicitedResponse(unsigned int msgId, void* data, unsigned long length,
                                         unsigned int channel) {
    static constexpr const char kFn[] = "ZEMRilClient__OnUnsolicitedResponse";
    GPS_LOGI("%s() msgId(%d), data(0x%p), length(%zu)", kFn, static_cast<int>(msgId), data,
             static_cast<size_t>(length));

    const UnsolicitedResponseHandler callback =
        gZEMRilGpsUnsolCallback.load(std::memory_order_acquire);
    if (callback == nullptr) {
        GPS_LOGE("%s() gZEMRilGpsUnsolCallback == NULL", kFn);
        return;
    }

    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(msgId);
    if (row == nullptr) {
        GPS_LOGI("%s() Unknown msgId = %d", kFn, static_cast<int>(msgId));
        return;
    }
    GPS_LOGI("%s() %s = %d", kFn, row->name, static_cast<int>(msgId));
    if (row->forwarded) {
        callback(msgId, data, length, channel);
        return;
    }

    // The position-update request: only its first byte, the state, is ever read.
    if (data != nullptr && length != 0) {
        const int state = static_cast<signed char>(*static_cast<const unsigned char*>(data));
        GPS_LOGI("UE position update request state=%s(%02x)", PositionUpdateStateName(state),
                 static_cast<unsigned int>(state));
    }
}
