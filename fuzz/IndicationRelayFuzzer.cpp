// Indications from the radio side, any id, payload, length and channel, raised by the
// emulated client library through the handler GpsOpen registered. Built twice: with a
// callback registered before the first input, and with none (a callback, once set, stays
// for the life of the process).
//
// Input: flags (1 byte), id (4), channel (4), length (8), then the payload.
//   flags bit 0: no payload (null data)
//   flags bit 1: the length is the payload's own size rather than the 8-byte field
//   flags bit 2: the id is the (id % 30)-th of the catalogue rather than the raw value
// The payload is a heap block of exactly its size, so that any read past it shows. A
// non-empty payload may claim any length; an empty one claims 0, since the relay may
// read the first byte of whatever a non-zero length announces.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zemril-gps/ZEMRilGps.h>

#include "FuzzSupport.h"

#ifndef ZEMRIL_FUZZ_WITH_CALLBACK
#error "build with ZEMRIL_FUZZ_WITH_CALLBACK set to 0 or 1"
#endif

using namespace zemril_fuzz;

namespace {

struct Delivery {
    unsigned calls;
    unsigned int id;
    void* data;
    unsigned long length;
    unsigned int channel;
};
Delivery gDelivery;

void OnIndication(unsigned int id, void* data, unsigned long length, unsigned int channel) {
    // The payload is the radio side's and may be shorter than it claims: not read here.
    gDelivery = {gDelivery.calls + 1, id, data, length, channel};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const zemril_test::EmulatorApi& emu = Emulator();
    emu.reset();
    if (ZEMRIL_FUZZ_WITH_CALLBACK) ZEMRIL_FUZZ_CHECK(RegisterCallback(&OnIndication) == 0);
    ZEMRIL_FUZZ_CHECK(GpsOpen() == ZEMRIL_GPS_SUCCESS);
    ZEMRIL_FUZZ_CHECK(emu.handler() == &ZEMRilClient__OnUnsolicitedResponse);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    Reader in(input, size);
    const uint8_t flags = in.Take<uint8_t>();
    unsigned int id = in.Take<uint32_t>();
    const unsigned int channel = in.Take<uint32_t>();
    unsigned long length = in.Take<uint64_t>();
    if (flags & 4) id = zemril_gps::kIndications[id % zemril_gps::kIndicationCount].id;

    const size_t payload_size = in.RestSize();
    unsigned char* payload = nullptr;
    if (!(flags & 1)) {
        payload = static_cast<unsigned char*>(malloc(payload_size));
        if (payload_size != 0) memcpy(payload, in.Rest(), payload_size);
        if ((flags & 2) || payload_size == 0) length = payload_size;
    }

    gDelivery = Delivery{};
    ResetLines();
    ZEMRIL_FUZZ_CHECK(Emulator().raise_indication(id, payload, length, channel) == 0);

    // What the relay must have done with it.
    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(id);
    const bool forwarded = ZEMRIL_FUZZ_WITH_CALLBACK && row != nullptr && row->forwarded;
    ZEMRIL_FUZZ_CHECK(gDelivery.calls == (forwarded ? 1u : 0u));
    if (forwarded) {
        ZEMRIL_FUZZ_CHECK(gDelivery.id == id && gDelivery.data == payload &&
                          gDelivery.length == length && gDelivery.channel == channel);
    }
    const bool state_line =
        ZEMRIL_FUZZ_WITH_CALLBACK && id == 4101 && payload != nullptr && length != 0;
    ZEMRIL_FUZZ_CHECK(MainLines() == (state_line ? 3u : 2u));
    ZEMRIL_FUZZ_CHECK(RadioLines() == 0);
    if (state_line) {
        const int state = static_cast<signed char>(payload[0]);
        char want[64];
        snprintf(want, sizeof(want), "UE position update request state=%s(%02x)",
                 state == 1   ? "START"
                 : state == 0 ? "STOP"
                              : "UNKNOWN",
                 static_cast<unsigned int>(state));
        ZEMRIL_FUZZ_CHECK(strcmp(LastMainLine(), want) == 0);
    }
    free(payload);
    return 0;
}
