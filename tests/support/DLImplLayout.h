#pragma once

// RilClientHelperDLImpl as code built against the interface sees it in memory: the
// vtable pointer, then the fields in their fixed order. Tests read the instance through
// this view, so a reordered or retyped field shows up as a wrong value.

#include <zemril-gps/RilClientHelperDLImpl.h>

#include <cstddef>

#include "ZemuControl.h"

namespace zemril_test {

struct DLImplLayout {
    void* const* vptr;
    void* library;
    void* client;
    void* entry[ZEMU_ENTRY_COUNT];  // in the order of enum ZemuEntry, RILC_Open first
};

static_assert(sizeof(RilClientHelperDLImpl) == sizeof(DLImplLayout),
              "RilClientHelperDLImpl has fields beyond the fixed ones");

inline const DLImplLayout& LayoutOf(const RilClientHelper* helper) {
    return *reinterpret_cast<const DLImplLayout*>(helper);
}

}  // namespace zemril_test
