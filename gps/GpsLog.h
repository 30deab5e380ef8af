#pragma once

// The GPS service interface's log lines: GPS_LOG(TEXT, args...) writes the line
// ZEMRIL_GPS_TEXT_<TEXT> of <zemril-gps/GpsLogTexts.h> (its priority, its format as a
// string literal and the function name it starts with) to the main buffer under the
// interface's tag, with the call's own arguments after those.

#include <android/log.h>
#include <zemril-gps/GpsLogTexts.h>

static_assert(ZEMRIL_LOG_PRIORITY_INFO == ANDROID_LOG_INFO &&
                  ZEMRIL_LOG_PRIORITY_ERROR == ANDROID_LOG_ERROR,
              "the texts' priorities are liblog's");

#define GPS_LOG(TEXT, ...) GPS_LOG_EXPANDED(ZEMRIL_GPS_TEXT_##TEXT, ##__VA_ARGS__)
// Twice, so that the text's macro is expanded into its parts before they are taken apart.
#define GPS_LOG_EXPANDED(...) GPS_LOG_WRITE(__VA_ARGS__)
#define GPS_LOG_WRITE(priority, ...) __android_log_print(priority, ZEMRIL_GPS_LOG_TAG, __VA_ARGS__)
