// Requests from the positioning stack, any id, data, length (negative ones included) and
// channel, through RequestAGPS or one of the named requests, on an open connection or
// with none. Each input starts from a closed connection and ends closed again.
//
// Input: flags (1 byte), request (1), id (4), data_len (4), channel (4), what RILC_Send
// answers (4), then the payload.
//   flags bit 0: open the connection first
//   flags bit 1: no payload (null data)
//   flags bit 2: no response callback
//   request: below 26, the (request)-th named request with its own id; else RequestAGPS
//   with the id field
// The payload is a heap block of exactly its size; the library must never read it.

#include <stdlib.h>
#include <string.h>
#include <zemril-gps/ZEMRilGps.h>

#include "FuzzSupport.h"
#include "GpsState.h"
#include "NamedRequests.h"

using namespace zemril_fuzz;

namespace {

void OnResponse(unsigned int, int, void*, unsigned long, unsigned int) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Creates the helper outside any input, so that its one allocation is not counted
    // against the first one.
    Emulator().reset();
    ZEMRIL_FUZZ_CHECK(GpsOpen() == ZEMRIL_GPS_SUCCESS);
    GpsClose();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    const zemril_test::EmulatorApi& emu = Emulator();
    Reader in(input, size);
    const uint8_t flags = in.Take<uint8_t>();
    const uint8_t request = in.Take<uint8_t>();
    const unsigned int raw_id = in.Take<uint32_t>();
    const int data_len = in.Take<int32_t>();
    const unsigned int channel = in.Take<uint32_t>();
    const int send_result = in.Take<int32_t>();

    const size_t payload_size = in.RestSize();
    void* payload = nullptr;
    if (!(flags & 2)) {
        payload = malloc(payload_size);
        if (payload_size != 0) memcpy(payload, in.Rest(), payload_size);
    }
    const ResponseCallback callback = (flags & 4) ? nullptr : &OnResponse;
    const bool open = flags & 1;

    emu.reset();
    emu.set_result(ZEMU_RILC_SEND, send_result);
    if (open) {
        ZEMRIL_FUZZ_CHECK(GpsOpen() == ZEMRIL_GPS_SUCCESS);
        ZEMRIL_FUZZ_CHECK(emu.open_connections() == 1);
    }
    void* const client = gZEMRILC_Handle;
    const unsigned long first_call = emu.call_count();
    ResetLines();

    unsigned int id = raw_id;
    int status;
    if (request < zemril_gps::kRequestCount) {
        id = zemril_test::kNamedRequests[request].id;
        status = zemril_test::kNamedRequests[request].fn(payload, data_len, callback, channel);
    } else {
        status = RequestAGPS(id, payload, data_len, callback, channel);
    }

    // Sent only on an open connection and with a length that is one; then exactly once,
    // with the caller's arguments unchanged.
    const bool sent = open && data_len >= 0;
    ZEMRIL_FUZZ_CHECK(emu.call_count() - first_call == (sent ? 1u : 0u));
    if (!open) {
        ZEMRIL_FUZZ_CHECK(status == ZEMRIL_GPS_NO_CONNECTION);
    } else if (!sent) {
        ZEMRIL_FUZZ_CHECK(status == ZEMRIL_GPS_SEND_REFUSED);
    } else {
        const ZemuCall call = emu.LastCall();
        ZEMRIL_FUZZ_CHECK(call.entry == ZEMU_RILC_SEND && call.client == client);
        ZEMRIL_FUZZ_CHECK(call.msg_id == id && call.data == payload &&
                          call.length == static_cast<unsigned long>(data_len) &&
                          call.callback == callback && call.channel == channel);
        ZEMRIL_FUZZ_CHECK(status ==
                          (send_result == 0 ? ZEMRIL_GPS_SUCCESS : ZEMRIL_GPS_SEND_REFUSED));
    }
    // The entry line, then one line for whatever went wrong.
    ZEMRIL_FUZZ_CHECK(MainLines() == (status == ZEMRIL_GPS_SUCCESS ? 1u : 2u));
    ZEMRIL_FUZZ_CHECK(RadioLines() == (sent ? 1u : 0u));

    GpsClose();
    ZEMRIL_FUZZ_CHECK(gZEMRILC_Handle == nullptr && emu.open_connections() == 0);
    free(payload);
    return 0;
}
