#pragma once

// The fixed-id requests as functions to call, each beside its message id, in the order of
// the public table: for tests and fuzz targets that link the library and call them.

#include <zemril-gps/ZEMRilGps.h>

namespace zemril_test {

struct NamedRequest {
    decltype(&GpsSetFreqAiding) fn;
    unsigned int id;
};

#define ZEMRIL_NAMED_REQUEST(name, id) {&name, id},
inline constexpr NamedRequest kNamedRequests[] = {ZEMRIL_GPS_REQUESTS(ZEMRIL_NAMED_REQUEST)};
#undef ZEMRIL_NAMED_REQUEST

}  // namespace zemril_test
