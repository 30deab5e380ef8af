#pragma once

/*
 * Every line the radio client binding (RilClientHelperDLImpl) writes to the Android log,
 * written once. The binding's log calls expand these macros, so each format is a string
 * literal at its call and the compiler checks its arguments; tools that read a device's
 * log (zemril-gps trace) match lines against the same rows. Macros only, for C and C++.
 *
 * ZEMRIL_RILC_TEXT_<NAME> expands to the line's priority, its printf format and the
 * method name that the format's second %s prints; the first %s prints
 * RilClientHelperDLImpl::TAG, whose value is ZEMRIL_RILC_CLASS_TAG, and any conversion
 * after those two takes the call's own arguments. Every line goes to the radio buffer
 * under ZEMRIL_RILC_LOG_TAG.
 *
 * The texts are fixed: callers and tools on the device parse them. The odd ones are
 * meant: FILTER_ARGUMENTS at error priority on every filter call, failed or not; OPEN and
 * SEND written alike by both overloads of each.
 */

/* The two priorities and the two buffers the library writes, numbered as liblog numbers
 * them (android_LogPriority, log_id_t). */
#define ZEMRIL_LOG_PRIORITY_INFO 4
#define ZEMRIL_LOG_PRIORITY_ERROR 6
#define ZEMRIL_LOG_BUFFER_MAIN 0
#define ZEMRIL_LOG_BUFFER_RADIO 1

#define ZEMRIL_RILC_LOG_TAG "libzemril-client"
#define ZEMRIL_RILC_LOG_BUFFER ZEMRIL_LOG_BUFFER_RADIO
#define ZEMRIL_RILC_CLASS_TAG "RilClientHelperDLImpl"

/* A method's entry line. */
#define ZEMRIL_RILC_STEP_FORMAT "%s::%s"

#define ZEMRIL_RILC_TEXT_CREATED \
    ZEMRIL_LOG_PRIORITY_INFO, "%s::%s create instance", "RilClientHelperDLImpl"
#define ZEMRIL_RILC_TEXT_DESTROYED \
    ZEMRIL_LOG_PRIORITY_INFO, "%s::%s release instance", "~RilClientHelperDLImpl"
#define ZEMRIL_RILC_TEXT_INIT ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "Init"
#define ZEMRIL_RILC_TEXT_DLOPEN_FAILED \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s::%s error: dlopen failure", "Init"
/* Then the entry point's name, such as RILC_Send. */
#define ZEMRIL_RILC_TEXT_DLSYM_FAILED \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s::%s error: dlsym failure(%s)", "Init"
#define ZEMRIL_RILC_TEXT_RELEASE ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "Release"
#define ZEMRIL_RILC_TEXT_OPEN ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "Open"
#define ZEMRIL_RILC_TEXT_CLOSE ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "Close"
#define ZEMRIL_RILC_TEXT_RECONNECT ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "Reconnect"
#define ZEMRIL_RILC_TEXT_SEND ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "Send"
#define ZEMRIL_RILC_TEXT_REGISTER_HANDLER \
    ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "RegisterUnsolicitedResponseHandler"
#define ZEMRIL_RILC_TEXT_SET_FILTER \
    ZEMRIL_LOG_PRIORITY_INFO, ZEMRIL_RILC_STEP_FORMAT, "SetIndicationFilter"
/* Then the filter's address and its count of ids. */
#define ZEMRIL_RILC_TEXT_FILTER_ARGUMENTS \
    ZEMRIL_LOG_PRIORITY_ERROR, "%s::%s filter=%p size=%zu", "SetIndicationFilter"

/* Every text above, X(NAME) for ZEMRIL_RILC_TEXT_<NAME>. */
#define ZEMRIL_RILC_LOG_TEXTS(X) \
    X(CREATED)                   \
    X(DESTROYED)                 \
    X(INIT)                      \
    X(DLOPEN_FAILED)             \
    X(DLSYM_FAILED)              \
    X(RELEASE)                   \
    X(OPEN)                      \
    X(CLOSE)                     \
    X(RECONNECT)                 \
    X(SEND)                      \
    X(REGISTER_HANDLER)          \
    X(SET_FILTER)                \
    X(FILTER_ARGUMENTS)
