#pragma once

// The binding writes every line to the radio buffer under one tag.
//
// The texts, given at each call in RilClientHelperDLImpl.cpp, are fixed: callers and
// tools on the device parse them. Keep them byte for byte, the odd ones included: the
// "SetIndicationFilter filter=%p size=%zu" line at error priority on every filter call,
// failed or not, and "Open" and "Send" logged alike by both overloads of each.

#include <android/log.h>
#if __has_include(<log/log_id.h>)
// Older platform headers declare __android_log_buf_print here rather than in android/log.h.
#include <log/log_id.h>
#endif

#define RILCLIENT_LOG_TAG "libzemril-client"

#define RILCLIENT_LOGI(...) \
    __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_INFO, RILCLIENT_LOG_TAG, __VA_ARGS__)
#define RILCLIENT_LOGE(...) \
    __android_log_buf_print(LOG_ID_RADIO, ANDROID_LOG_ERROR, RILCLIENT_LOG_TAG, __VA_ARGS__)
