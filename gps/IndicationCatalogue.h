#pragma once

// The indications the relay knows, walked from the one table in ZEMRilGps.h, and the
// filter list the connection subscribes with.

#include <zemril-gps/ZEMRilGps.h>

namespace zemril {

struct IndicationRow {
    unsigned int id;
    const char* name;
    bool forwarded;
};

#define ZEMRIL_ROW(id, name, forwarded) {id, #name, forwarded != 0},
inline constexpr IndicationRow kIndications[] = {ZEMRIL_GPS_INDICATIONS(ZEMRIL_ROW)};
#undef ZEMRIL_ROW

inline constexpr unsigned long kIndicationCount = sizeof(kIndications) / sizeof(kIndications[0]);

// The row for `id`, or null when the id is outside the catalogue. A switch, so that the
// compiler turns the dense 4001..4027 run into a jump table: the cost does not grow with
// the row's position.
constexpr const IndicationRow* FindIndication(unsigned int id) {
    enum RowIndex : unsigned char {
#define ZEMRIL_INDEX(id, name, forwarded) kRow_##name,
        ZEMRIL_GPS_INDICATIONS(ZEMRIL_INDEX)
#undef ZEMRIL_INDEX
    };
    switch (id) {
#define ZEMRIL_CASE(id, name, forwarded) \
    case id:                             \
        return &kIndications[kRow_##name];
        ZEMRIL_GPS_INDICATIONS(ZEMRIL_CASE)
#undef ZEMRIL_CASE
        default:
            return nullptr;
    }
}

// The ids the connection asks the radio client library to deliver, in the order the
// modem side expects them; the same set as the catalogue, which is checked below.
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
    if (kIndicationFilterCount != kIndicationCount) return false;
    for (int id : kIndicationFilter) {
        int seen = 0;
        for (int other : kIndicationFilter) seen += (other == id);
        if (seen != 1 || FindIndication(static_cast<unsigned int>(id)) == nullptr) return false;
    }
    return true;
}
static_assert(FilterMatchesCatalogue(), "the filter list must name each catalogued id once");

}  // namespace zemril
