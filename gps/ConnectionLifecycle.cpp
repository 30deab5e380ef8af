// Opening and closing the one "GpsApi" connection.

#include <string.h>

#include "GpsLog.h"
#include "GpsState.h"
#include "IndicationFilter.h"

void* gZEMRILC_Handle = nullptr;
RilClientHelper* g_RilClientHelper = nullptr;

namespace {

constexpr const char kClientName[] = "GpsApi";

}  // namespace

int SetIndicationFilter() {
    if (g_RilClientHelper == nullptr) return ZEMRIL_GPS_SUCCESS;
    // The callee may only read the list during the call, and takes a mutable pointer:
    // hand it a copy of our own.
    int filter[zemril::kIndicationFilterCount];
    memcpy(filter, zemril::kIndicationFilter, sizeof(filter));
    return g_RilClientHelper->SetIndicationFilter(gZEMRILC_Handle, filter,
                                                  zemril::kIndicationFilterCount);
}

int GpsOpen() {
    // Reopening must not leave the earlier connection open with the relay registered on it.
    if (gZEMRILC_Handle != nullptr) GpsClose();

    g_RilClientHelper = RilClientHelper::GetInstance();
    if (g_RilClientHelper == nullptr) return ZEMRIL_GPS_NO_CONNECTION;

    gZEMRILC_Handle = g_RilClientHelper->Open(kClientName);
    if (gZEMRILC_Handle == nullptr) {
        GPS_LOG(OPEN_FAILED);
        GpsClose();
        return ZEMRIL_GPS_OPEN_FAILED;
    }
    GPS_LOG(OPENED);

    SetIndicationFilter();

    if (g_RilClientHelper->RegisterUnsolicitedResponseHandler(
            gZEMRILC_Handle, ZEMRilClient__OnUnsolicitedResponse) != 0) {
        GPS_LOG(OPEN_FAILED);
        GpsClose();
        return ZEMRIL_GPS_REGISTER_FAILED;
    }
    GPS_LOG(OPENED);
    return ZEMRIL_GPS_SUCCESS;
}

int GpsClose() {
    if (g_RilClientHelper == nullptr) return ZEMRIL_GPS_SUCCESS;
    g_RilClientHelper->Close(gZEMRILC_Handle);
    gZEMRILC_Handle = nullptr;
    GPS_LOG(CLOSED);
    return ZEMRIL_GPS_SUCCESS;
}
