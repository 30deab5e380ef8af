#pragma once

// The GPS service interface writes every line to the main buffer under one tag.
//
// The texts, given at each call in the .cpp files, are fixed: positioning stacks and
// tools on the device parse them. Keep them byte for byte, the odd ones included:
// "Unkonwn msgId" in ZEMRilClient_OnResponse; "0x%p" in the relay's entry line and the
// response logger, which prints "0x0x..."; the trailing blank of the refused-send line
// "Fail in gZEMRILC_Send() "; "Fail in gZEMRILC_Open()" logged for a failed registration
// of the relay as for a failed open, and "gZEMRILC_Open() ... OK." after both steps; ids
// and channels printed with %d; the response logger's unbalanced "channel(%d)++"; the
// state byte of 4101 sign-extended under "%02x"; "gZEMRilGpsCallback" in
// RegisterCallback's lines.

#include <android/log.h>

#define GPS_LOG_TAG "LibZEMRil-Gps"

#define GPS_LOGI(...) __android_log_print(ANDROID_LOG_INFO, GPS_LOG_TAG, __VA_ARGS__)
#define GPS_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, GPS_LOG_TAG, __VA_ARGS__)
