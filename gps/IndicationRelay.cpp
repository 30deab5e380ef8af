// Indications from the radio client library to the positioning stack's callback.

#include <stddef.h>

#include "GpsLog.h"
#include "GpsState.h"

std::atomic<UnsolicitedResponseHandler> gZEMRilGpsUnsolCallback{nullptr};

int RegisterCallback(UnsolicitedResponseHandler callback) {
    // A compare-and-swap, so that of two registrations racing each other exactly one wins.
    UnsolicitedResponseHandler stored = nullptr;
    if (gZEMRilGpsUnsolCallback.compare_exchange_strong(stored, callback,
                                                        std::memory_order_acq_rel)) {
        GPS_LOG(REGISTERED, reinterpret_cast<void*>(callback));
        return ZEMRIL_GPS_SUCCESS;
    }
    GPS_LOG(REGISTER_REFUSED, reinterpret_cast<void*>(stored));
    return ZEMRIL_GPS_CALLBACK_ALREADY_SET;
}

void ZEMRilClient__OnUnsolicitedResponse(unsigned int msgId, void* data, unsigned long length,
                                         unsigned int channel) {
    GPS_LOG(ARRIVED, static_cast<int>(msgId), data, static_cast<size_t>(length));

    const UnsolicitedResponseHandler callback =
        gZEMRilGpsUnsolCallback.load(std::memory_order_acquire);
    if (callback == nullptr) {
        GPS_LOG(NO_CALLBACK);
        return;
    }

    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(msgId);
    if (row == nullptr) {
        GPS_LOG(UNKNOWN_ID, static_cast<int>(msgId));
        return;
    }
    GPS_LOG(NAMED, row->name, static_cast<int>(msgId));
    if (row->forwarded) {
        callback(msgId, data, length, channel);
        return;
    }

    // The position-update request: only its first byte, the state, is ever read.
    if (data != nullptr && length != 0) {
        const int state = static_cast<signed char>(*static_cast<const unsigned char*>(data));
        GPS_LOG(STATE, zemril_gps::PositionUpdateStateName(state),
                static_cast<unsigned int>(state));
    }
}
