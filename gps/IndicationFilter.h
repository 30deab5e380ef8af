#pragma once

// The filter list the connection subscribes with: the ids of the catalogue in
// ZEMRilGps.h, in the order the modem side expects them.

#include <zemril-gps/ZEMRilGps.h>

namespace zemril {

// The ids the connection asks the radio client library to deliver; the same set as the
// catalogue, which is checked below.
inline constexpr int kIndicationFilter[] = {
    RILC_UNSOL_GPS_MEASURE_POS_REQ,
    RILC_UNSOL_GPS_ASSIST_DATA,
    RILC_UNSOL_GPS_RELEASE_GPS,
    RILC_UNSOL_GPS_MT_LOCATION_REQUEST,
    RILC_UNSOL_GPS_RESET_GPS_ASSIST_DATA,
    RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES,
    RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA,
    RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO,
    RILC_UNSOL_GPS_LPP_GPS_ERROR_IND,
    RILC_UNSOL_GPS_SUPL_LPP_DATA_INFO,
    RILC_UNSOL_GPS_SUPL_NI_MESSAGE,
    RILC_UNSOL_GPS_3GPP_SEND_GANSS_ASSIT_DATA,
    RILC_UNSOL_GPS_GANSS_MEAS_POS_MSG,
    RILC_UNSOL_GPS_CDMA_GPS_POWER_ON,
    RILC_UNSOL_GPS_CDMA_SEND_ACQUSITION_ASSIT_DATA,
    RILC_UNSOL_GPS_CDMA_SESSION_CANCELLATION,
    RILC_UNSOL_GPS_GANSS_AP_POS_CAP_REQ,
    RILC_UNSOL_GPS_SUPL_NI_READY,
    RILC_UNSOL_GPS_START_MDT_LOC,
    RILC_UNSOL_GPS_LPP_UPDATE_UE_LOC_INFO,
    RILC_UNSOL_GPS_LOCK_MODE,
    RILC_UNSOL_GPS_CAMPING_ON_LTE,
    RILC_UNSOL_SIM_OPERATOR_NUMERIC,
    RILC_UNSOL_GPS_DEVICE_INFO_CHANGED,
    RILC_UNSOL_GPS_LTE_BAND_INFO,
    RILC_UNSOL_GPS_NFW_DATA,
    RILC_UNSOL_GPS_AP_EMC_STATE,
    RILC_UNSOL_GPS_NFW_MODE,
    RILC_UNSOL_IMS_STATE_CHANGED,
    RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ,
};

inline constexpr unsigned long kIndicationFilterCount =
    sizeof(kIndicationFilter) / sizeof(kIndicationFilter[0]);

constexpr bool FilterMatchesCatalogue() {
    if (kIndicationFilterCount != zemril_gps::kIndicationCount) return false;
    for (int id : kIndicationFilter) {
        int seen = 0;
        for (int other : kIndicationFilter) seen += (other == id);
        if (seen != 1 || zemril_gps::FindIndication(static_cast<unsigned int>(id)) == nullptr)
            return false;
    }
    return true;
}
static_assert(FilterMatchesCatalogue(), "the filter list must name each catalogued id once");

}  // namespace zemril
