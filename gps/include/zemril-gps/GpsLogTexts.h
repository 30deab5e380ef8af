#pragma once

/*
 * Every line the GPS service interface writes to the Android log, written once. The
 * library's log calls expand these macros, so each format is a string literal at its call
 * and the compiler checks its arguments; tools that read a device's log (zemril-gps
 * trace) match lines against the same rows. Macros only, for C and C++.
 *
 * ZEMRIL_GPS_TEXT_<NAME> expands to the line's priority, its printf format and, for every
 * text but STATE, the name of the function that the format's first %s prints; the
 * conversions after it take the call's own arguments. Every line goes to the main buffer
 * under ZEMRIL_GPS_LOG_TAG.
 *
 * The texts are fixed: positioning stacks and tools on the device parse them. The odd
 * ones are meant: "Unkonwn msgId" in RESPONSE_UNKNOWN; "0x%p" in ARRIVED and RESPONSE,
 * which print "0x0x..."; the trailing blank of SEND_FAILED; OPEN_FAILED written for a
 * failed registration of the relay as for a failed open, and OPENED after both steps; ids
 * and channels printed with %d; RESPONSE's unbalanced "channel(%d)++"; STATE's byte
 * sign-extended under "%02x"; "gZEMRilGpsCallback" in the RegisterCallback lines.
 */

#include <zemril-gps/RilClientLogTexts.h>

#define ZEMRIL_GPS_LOG_TAG "LibZEMRil-Gps"
#define ZEMRIL_GPS_LOG_BUFFER ZEMRIL_LOG_BUFFER_MAIN

/* RegisterCallback; then the callback stored, or the one already registered. */
#define ZEMRIL_GPS_TEXT_REGISTERED \
    ZEMRIL_LOG_PRIORITY_INFO, "%s() new gZEMRilGpsCallback(%p)", "RegisterCallback"
#define ZEMRIL_GPS_TEXT_REGISTER_REFUSED \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s() gZEMRilGpsCallback(%p)", "RegisterCallback"

/* The relay: an indication's arrival (id, data, length), then one of what follows. */
#define ZEMRIL_GPS_TEXT_ARRIVED                                          \
    ZEMRIL_LOG_PRIORITY_INFO, "%s() msgId(%d), data(0x%p), length(%zu)", \
        "ZEMRilClient__OnUnsolicitedResponse"
#define ZEMRIL_GPS_TEXT_NO_CALLBACK                                    \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s() gZEMRilGpsUnsolCallback == NULL", \
        "ZEMRilClient__OnUnsolicitedResponse"
#define ZEMRIL_GPS_TEXT_UNKNOWN_ID \
    ZEMRIL_LOG_PRIORITY_INFO, "%s() Unknown msgId = %d", "ZEMRilClient__OnUnsolicitedResponse"
/* Then the indication's name and its id. */
#define ZEMRIL_GPS_TEXT_NAMED \
    ZEMRIL_LOG_PRIORITY_INFO, "%s() %s = %d", "ZEMRilClient__OnUnsolicitedResponse"
/* 4101's state: its name and the byte. */
#define ZEMRIL_GPS_TEXT_STATE ZEMRIL_LOG_PRIORITY_INFO, "UE position update request state=%s(%02x)"

/* GpsOpen and GpsClose. */
#define ZEMRIL_GPS_TEXT_OPEN_FAILED \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s() Fail in gZEMRILC_Open()", "GpsOpen"
#define ZEMRIL_GPS_TEXT_OPENED ZEMRIL_LOG_PRIORITY_INFO, "%s() gZEMRILC_Open() ... OK.", "GpsOpen"
#define ZEMRIL_GPS_TEXT_CLOSED ZEMRIL_LOG_PRIORITY_INFO, "%s() gZEMRILC_Close() ... OK.", "GpsClose"

/* A request's entry line (id, data, length, callback), then at most one of what follows. */
#define ZEMRIL_GPS_TEXT_REQUEST \
    ZEMRIL_LOG_PRIORITY_INFO, "%s: msgId=%d data=%p data_len=%d callback=%p", "RequestAGPS"
#define ZEMRIL_GPS_TEXT_NO_HANDLE \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s() gZEMRILC_Handle == NULL", "RequestAGPS"
#define ZEMRIL_GPS_TEXT_INVALID_LENGTH \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s() invalid data_len = %d", "RequestAGPS"
#define ZEMRIL_GPS_TEXT_SEND_FAILED \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s() Fail in gZEMRILC_Send() ", "RequestAGPS"

/* The response logger: id, status, data, length and channel, then the id again. */
#define ZEMRIL_GPS_TEXT_RESPONSE                                                                  \
    ZEMRIL_LOG_PRIORITY_INFO, "%s(msgId(%d), status(%d), data(0x%p), length(%zu), channel(%d)++", \
        "ZEMRilClient_OnResponse"
#define ZEMRIL_GPS_TEXT_RESPONSE_UNKNOWN \
    ZEMRIL_LOG_PRIORITY_INFO, "%s() Unkonwn msgId = %d", "ZEMRilClient_OnResponse"

/* Every text above, X(NAME) for ZEMRIL_GPS_TEXT_<NAME>. */
#define ZEMRIL_GPS_LOG_TEXTS(X) \
    X(REGISTERED)               \
    X(REGISTER_REFUSED)         \
    X(ARRIVED)                  \
    X(NO_CALLBACK)              \
    X(UNKNOWN_ID)               \
    X(NAMED)                    \
    X(STATE)                    \
    X(OPEN_FAILED)              \
    X(OPENED)                   \
    X(CLOSED)                   \
    X(REQUEST)                  \
    X(NO_HANDLE)                \
    X(INVALID_LENGTH)           \
    X(SEND_FAILED)              \
    X(RESPONSE)                 \
    X(RESPONSE_UNKNOWN)
