/* A positioning stack written in C11: it includes the public header, takes the address
 * of every function it declares, and calls the ones that need no connection. Exits 0
 * when every answer is the documented one. */

#include <stdio.h>
#include <zemril-gps/ZEMRilGps.h>

static int failures = 0;

#define EXPECT_STATUS(call, want)                                               \
    do {                                                                        \
        int got_ = (call);                                                      \
        if (got_ != (want)) {                                                   \
            fprintf(stderr, "%s: got %d, want %d\n", #call, got_, (int)(want)); \
            ++failures;                                                         \
        }                                                                       \
    } while (0)

static void on_indication(unsigned int msgId, void* data, unsigned long length,
                          unsigned int channel) {
    (void)msgId;
    (void)data;
    (void)length;
    (void)channel;
}

typedef int (*request_fn)(void*, int, ResponseCallback, unsigned int);

#define REQUEST_ROW(name, id) {#name, name, id},
static const struct {
    const char* name;
    request_fn fn;
    unsigned int id;
} requests[] = {ZEMRIL_GPS_REQUESTS(REQUEST_ROW)};

int main(void) {
    unsigned char payload[2] = {1, 2};
    size_t i;

    EXPECT_STATUS(GpsClose(), ZEMRIL_GPS_SUCCESS);
    EXPECT_STATUS(RegisterCallback(on_indication), ZEMRIL_GPS_SUCCESS);
    EXPECT_STATUS(RegisterCallback(on_indication), ZEMRIL_GPS_CALLBACK_ALREADY_SET);
    EXPECT_STATUS(RequestAGPS(210, payload, 2, NULL, ZEMRIL_GPS_DEFAULT_CHANNEL),
                  ZEMRIL_GPS_NO_CONNECTION);
    for (i = 0; i < sizeof(requests) / sizeof(requests[0]); ++i) {
        EXPECT_STATUS(requests[i].fn(payload, 2, NULL, 1), ZEMRIL_GPS_NO_CONNECTION);
    }
    if (sizeof(requests) / sizeof(requests[0]) != 26) ++failures;
    if (RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ != 4101) ++failures;
    /* No client library on the search path. */
    EXPECT_STATUS(GpsOpen(), ZEMRIL_GPS_OPEN_FAILED);

    if (failures != 0) {
        fprintf(stderr, "%d failure(s)\n", failures);
        return 1;
    }
    printf("C caller: all calls answered as documented\n");
    return 0;
}
