#pragma once

// The binding's log lines: RILCLIENT_LOG(TEXT, args...) writes the line
// ZEMRIL_RILC_TEXT_<TEXT> of <zemril-gps/RilClientLogTexts.h> to the radio buffer under
// the binding's tag: its priority, its format as a string literal, the class's TAG, the
// method name, then the call's own arguments.

#include <android/log.h>
#if __has_include(<log/log_id.h>)
// Older platform headers declare __android_log_buf_print here rather than in android/log.h.
#include <log/log_id.h>
#endif
#include <zemril-gps/RilClientHelperDLImpl.h>
#include <zemril-gps/RilClientLogTexts.h>

static_assert(ZEMRIL_LOG_PRIORITY_INFO == ANDROID_LOG_INFO &&
                  ZEMRIL_LOG_PRIORITY_ERROR == ANDROID_LOG_ERROR,
              "the texts' priorities are liblog's");
static_assert(ZEMRIL_RILC_LOG_BUFFER == LOG_ID_RADIO, "the binding writes to the radio buffer");

#define RILCLIENT_LOG(TEXT, ...) RILCLIENT_LOG_EXPANDED(ZEMRIL_RILC_TEXT_##TEXT, ##__VA_ARGS__)
// Twice, so that the text's macro is expanded into its parts before they are taken apart.
#define RILCLIENT_LOG_EXPANDED(...) RILCLIENT_LOG_WRITE(__VA_ARGS__)
#define RILCLIENT_LOG_WRITE(priority, format, ...)                               \
    __android_log_buf_print(LOG_ID_RADIO, priority, ZEMRIL_RILC_LOG_TAG, format, \
                            RilClientHelperDLImpl::TAG, __VA_ARGS__)
