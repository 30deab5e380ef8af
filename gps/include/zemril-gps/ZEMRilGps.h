#pragma once

/*
 * libzemril-gps: assisted-positioning messages between a positioning stack and the
 * modem, carried over the device's radio client library (libzemril-client.so).
 *
 * Ownership: payloads and callbacks stay the caller's. A payload is passed on
 * unchanged and never read (but for the one state byte of indication 4101), copied or
 * kept; callbacks are called, never freed.
 *
 * Threads: GpsOpen and GpsClose must not run concurrently with each other or with a
 * request; the caller serialises them. Requests may run on several threads at once.
 * The indication callback and response callbacks run on the radio client library's
 * threads. No call takes a lock.
 *
 * Unloading: once loaded, the library stays mapped until the process ends; dlclose does
 * not unmap it, since the radio client library keeps the relay registered and may call
 * it at any time, and the helper GpsOpen creates serves the whole process. Loaded again,
 * it is as it was left: the callback stays registered, a connection left open stays open.
 */

#define ZEMRIL_GPS_EXPORT __attribute__((visibility("default")))

/* ResponseCallback, with the answer to one request, and UnsolicitedResponseHandler, the
 * shape of the indication callback registered with RegisterCallback. */
#include <zemril-gps/RilClientTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The status values every int-returning function below answers with. */
enum ZemrilGpsStatus {
    ZEMRIL_GPS_SUCCESS = 0,
    ZEMRIL_GPS_NO_CONNECTION = 2,       /* no helper instance, or no connection open */
    ZEMRIL_GPS_SEND_REFUSED = 3,        /* the radio client library refused the send */
    ZEMRIL_GPS_OPEN_FAILED = 4,         /* opening the connection gave no handle */
    ZEMRIL_GPS_REGISTER_FAILED = 6,     /* the indication handler could not be registered */
    ZEMRIL_GPS_CALLBACK_ALREADY_SET = 7 /* an indication callback is registered already */
};

/* The channel a send uses when it names none. */
#define ZEMRIL_GPS_DEFAULT_CHANNEL ZEMRIL_RILC_DEFAULT_CHANNEL

/*
 * The requests with a fixed message id: X(function name, message id).
 */
#define ZEMRIL_GPS_REQUESTS(X)           \
    X(GpsSetFreqAiding, 200)             \
    X(GpsGetLppSuplEcidInfo, 201)        \
    X(GpsGetRrlpSuplEcidInfo, 202)       \
    X(GpsMoLocationReq, 203)             \
    X(GpsGetLppReqServingCellInfo, 204)  \
    X(SetGpsSuplNiReady, 205)            \
    X(IndGpsMeasurePositionRsp, 206)     \
    X(IndReleaseGps, 207)                \
    X(IndGpsMTLocationReq, 208)          \
    X(LppProvideCapabilitiesInd, 209)    \
    X(IndLppRequestAssistData, 210)      \
    X(LppProvideLocationInfoInd, 211)    \
    X(LppGpsErrorInd, 212)               \
    X(IndSuplLppDataInfo, 213)           \
    X(IndSuplNiMessage, 214)             \
    X(SetGanssMeasPosRsp, 215)           \
    X(SetGpsLockMode, 216)               \
    X(GetRefLocation, 217)               \
    X(SetPseudoRangeMeas, 218)           \
    X(GetCdmaPreciseTimeAidingInfo, 219) \
    X(IndGanssApPosCapRsp, 220)          \
    X(GetGsmExtInfoMsg, 221)             \
    X(GpsControlPlaneEnable, 222)        \
    X(GnssLppProfileSet, 223)            \
    X(GpsRetrieveLocInfo, 224)           \
    X(GetGpsCdmaFreqAiding, 225)

/*
 * The indications the connection subscribes to: X(id, name, forwarded). Forwarded ones
 * reach the registered callback unchanged; the one that is not (4101) has its state
 * byte decoded and logged instead. Any other id is logged as unknown and dropped.
 */
#define ZEMRIL_GPS_INDICATIONS(X)                              \
    X(2014, RILC_UNSOL_SIM_OPERATOR_NUMERIC, 1)                \
    X(2017, RILC_UNSOL_IMS_STATE_CHANGED, 1)                   \
    X(4001, RILC_UNSOL_GPS_MEASURE_POS_REQ, 1)                 \
    X(4002, RILC_UNSOL_GPS_ASSIST_DATA, 1)                     \
    X(4003, RILC_UNSOL_GPS_RELEASE_GPS, 1)                     \
    X(4004, RILC_UNSOL_GPS_MT_LOCATION_REQUEST, 1)             \
    X(4005, RILC_UNSOL_GPS_RESET_GPS_ASSIST_DATA, 1)           \
    X(4006, RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES, 1)        \
    X(4007, RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 1)         \
    X(4008, RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO, 1)       \
    X(4009, RILC_UNSOL_GPS_LPP_GPS_ERROR_IND, 1)               \
    X(4010, RILC_UNSOL_GPS_SUPL_LPP_DATA_INFO, 1)              \
    X(4011, RILC_UNSOL_GPS_SUPL_NI_MESSAGE, 1)                 \
    X(4012, RILC_UNSOL_GPS_3GPP_SEND_GANSS_ASSIT_DATA, 1)      \
    X(4013, RILC_UNSOL_GPS_GANSS_MEAS_POS_MSG, 1)              \
    X(4014, RILC_UNSOL_GPS_CDMA_GPS_POWER_ON, 1)               \
    X(4015, RILC_UNSOL_GPS_CDMA_SEND_ACQUSITION_ASSIT_DATA, 1) \
    X(4016, RILC_UNSOL_GPS_CDMA_SESSION_CANCELLATION, 1)       \
    X(4017, RILC_UNSOL_GPS_GANSS_AP_POS_CAP_REQ, 1)            \
    X(4018, RILC_UNSOL_GPS_SUPL_NI_READY, 1)                   \
    X(4019, RILC_UNSOL_GPS_START_MDT_LOC, 1)                   \
    X(4020, RILC_UNSOL_GPS_LPP_UPDATE_UE_LOC_INFO, 1)          \
    X(4021, RILC_UNSOL_GPS_LOCK_MODE, 1)                       \
    X(4022, RILC_UNSOL_GPS_CAMPING_ON_LTE, 1)                  \
    X(4023, RILC_UNSOL_GPS_DEVICE_INFO_CHANGED, 1)             \
    X(4024, RILC_UNSOL_GPS_LTE_BAND_INFO, 1)                   \
    X(4025, RILC_UNSOL_GPS_NFW_DATA, 1)                        \
    X(4026, RILC_UNSOL_GPS_AP_EMC_STATE, 1)                    \
    X(4027, RILC_UNSOL_GPS_NFW_MODE, 1)                        \
    X(4101, RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ, 0)

/*
 * The state byte of indication 4101, as the library logs it: X(value, name). Any other
 * value is logged as ZEMRIL_GPS_POSITION_UPDATE_OTHER.
 */
#define ZEMRIL_GPS_POSITION_UPDATE_STATES(X) \
    X(1, START)                              \
    X(0, STOP)
#define ZEMRIL_GPS_POSITION_UPDATE_OTHER "UNKNOWN"

/* Each indication's id under its name, e.g. RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA. */
#define ZEMRIL_GPS_INDICATION_ID(id, name, forwarded) name = id,
enum ZemrilGpsIndicationId { ZEMRIL_GPS_INDICATIONS(ZEMRIL_GPS_INDICATION_ID) };
#undef ZEMRIL_GPS_INDICATION_ID

/* Opens the "GpsApi" connection (closing one still open first), subscribes it to the
 * indications above and relays them to the registered callback. Returns 0 when open,
 * 2 when no helper could be created, 4 when the open gave no handle (no usable radio
 * client library included), 6 when the relay could not be registered. A failed indication
 * filter is not reported: GpsOpen returns 0 all the same, and the connection delivers
 * whatever the radio client library then sends. */
ZEMRIL_GPS_EXPORT int GpsOpen(void);

/* Closes the connection, if any. Returns 0 always. Once it returns, indications reach the
 * callback only if the radio client library still delivers them after its close: the
 * relay stays registered (that library has no call to remove it) and forwards whatever
 * reaches it. */
ZEMRIL_GPS_EXPORT int GpsClose(void);

/* Sets the one indication callback. Returns 0 when stored (a null callback leaves the
 * slot empty), 7 when one is registered already, which stays in force. Until one is
 * stored, an indication writes only its entry line and an error line to the log and is
 * dropped, whatever its id; none is kept for later. */
ZEMRIL_GPS_EXPORT int RegisterCallback(UnsolicitedResponseHandler callback);

/* Sends message `msgId` with `data_len` bytes at `data` on `channel`; the answer comes
 * later through `callback`. Returns 0 when the radio client library accepted it, 2 when
 * no connection is open, 3 when it was refused or `data_len` is negative. */
ZEMRIL_GPS_EXPORT int RequestAGPS(unsigned int msgId, void* data, int data_len,
                                  ResponseCallback callback, unsigned int channel);

/* Each fixed-id request returns exactly what RequestAGPS returns for its id. */
#define ZEMRIL_GPS_DECLARE_REQUEST(name, id)                                        \
    ZEMRIL_GPS_EXPORT int name(void* data, int data_len, ResponseCallback callback, \
                               unsigned int channel);
ZEMRIL_GPS_REQUESTS(ZEMRIL_GPS_DECLARE_REQUEST)
#undef ZEMRIL_GPS_DECLARE_REQUEST

#ifdef __cplusplus
}

/* The handler the connection's indications arrive at; logs and relays each. Returns
 * nothing. */
ZEMRIL_GPS_EXPORT void ZEMRilClient__OnUnsolicitedResponse(unsigned int msgId, void* data,
                                                           unsigned long length,
                                                           unsigned int channel);

/* A ResponseCallback that only logs the response. Returns nothing. */
ZEMRIL_GPS_EXPORT void ZEMRilClient_OnResponse(unsigned int msgId, int status, void* data,
                                               unsigned long length, unsigned int channel);

/* Sends the indication filter again on the open connection (or on a null handle when
 * none is open). Returns the helper's status, 0 when GpsOpen never ran. */
ZEMRIL_GPS_EXPORT int SetIndicationFilter();

#if __cplusplus >= 201703L
/* The two tables above as C++ data, with their lookups: what the library itself relays
 * by, and what a C++ caller may list or name messages by. All inline and constexpr:
 * nothing here is a symbol of the library. */
namespace zemril_gps {

struct IndicationRow {
    unsigned int id;
    const char* name;
    bool forwarded;
};

#define ZEMRIL_GPS_INDICATION_ROW(id, name, forwarded) {id, #name, forwarded != 0},
inline constexpr IndicationRow kIndications[] = {ZEMRIL_GPS_INDICATIONS(ZEMRIL_GPS_INDICATION_ROW)};
#undef ZEMRIL_GPS_INDICATION_ROW

inline constexpr unsigned long kIndicationCount = sizeof(kIndications) / sizeof(kIndications[0]);

/* The row of indication `id`, or null when the id is outside the catalogue. A switch, so
 * that the compiler turns the dense 4001..4027 run into a jump table: the cost does not
 * grow with the row's position. */
constexpr const IndicationRow* FindIndication(unsigned int id) {
    enum RowIndex : unsigned char {
#define ZEMRIL_GPS_ROW_INDEX(id, name, forwarded) kRow_##name,
        ZEMRIL_GPS_INDICATIONS(ZEMRIL_GPS_ROW_INDEX)
#undef ZEMRIL_GPS_ROW_INDEX
    };
    switch (id) {
#define ZEMRIL_GPS_ROW_CASE(id, name, forwarded) \
    case id:                                     \
        return &kIndications[kRow_##name];
        ZEMRIL_GPS_INDICATIONS(ZEMRIL_GPS_ROW_CASE)
#undef ZEMRIL_GPS_ROW_CASE
        default:
            return nullptr;
    }
}

/* The name 4101's state byte is logged under, the byte read as a signed char. */
constexpr const char* PositionUpdateStateName(int state) {
    switch (state) {
#define ZEMRIL_GPS_STATE_CASE(value, name) \
    case value:                            \
        return #name;
        ZEMRIL_GPS_POSITION_UPDATE_STATES(ZEMRIL_GPS_STATE_CASE)
#undef ZEMRIL_GPS_STATE_CASE
        default:
            return ZEMRIL_GPS_POSITION_UPDATE_OTHER;
    }
}

struct RequestRow {
    const char* name;
    unsigned int id;
};

#define ZEMRIL_GPS_REQUEST_ROW(name, id) {#name, id},
inline constexpr RequestRow kRequests[] = {ZEMRIL_GPS_REQUESTS(ZEMRIL_GPS_REQUEST_ROW)};
#undef ZEMRIL_GPS_REQUEST_ROW

inline constexpr unsigned long kRequestCount = sizeof(kRequests) / sizeof(kRequests[0]);

/* The row of the fixed-id request called `name`, or null. */
constexpr const RequestRow* FindRequest(const char* name) {
    for (const RequestRow& row : kRequests) {
        unsigned long i = 0;
        while (row.name[i] != '\0' && row.name[i] == name[i]) ++i;
        if (row.name[i] == name[i]) return &row;
    }
    return nullptr;
}

/* The row of the fixed-id request with message id `id`, or null. */
constexpr const RequestRow* FindRequestById(unsigned int id) {
    for (const RequestRow& row : kRequests) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace zemril_gps
#endif /* C++17 */
#endif
