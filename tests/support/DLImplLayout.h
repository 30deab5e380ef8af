#pragma once

// RilClientHelperDLImpl as code built against the interface sees it in memory: the
// vtable pointer, then the fields in their fixed order. Tests read the instance through
// this view, so a reordered or retyped field shows up as a wrong value.

#include <zemril-gps/RilClientHelperDLImpl.h>

#include <cstddef>

namespace zemril_test {

struct DLImplLayout {
    void* const* vptr;
    void* library;
    void* client;
    void* entry[7];  // RILC_Open, RILC_OpenV2, RILC_Close, RILC_Reconnect,
                     // RILC_RegisterUnsolicitedHandler, RILC_Send, RILC_SetIndicationFilter
};

static_assert(sizeof(RilClientHelperDLImpl) == sizeof(DLImplLayout),
              "RilClientHelperDLImpl has fields beyond the fixed ones");

inline const DLImplLayout& LayoutOf(const RilClientHelper* helper) {
    return *reinterpret_cast<const DLImplLayout*>(helper);
}

}  // namespace zemril_test
