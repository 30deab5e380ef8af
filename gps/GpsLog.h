#pragma once

// The GPS service interface writes every line to the main buffer under one tag.

#include <android/log.h>

#define GPS_LOG_TAG "LibZEMRil-Gps"

#define GPS_LOGI(...) __android_log_print(ANDROID_LOG_INFO, GPS_LOG_TAG, __VA_ARGS__)
#define GPS_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, GPS_LOG_TAG, __VA_ARGS__)
