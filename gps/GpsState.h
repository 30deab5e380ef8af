#pragma once

// The module variables of the GPS service interface. They are visible symbols of the
// library, so that code in the process can look at them, but only this library writes
// them.

#include <zemril-gps/RilClientHelper.h>
#include <zemril-gps/ZEMRilGps.h>

#include <atomic>

// The open connection's client handle; null when none is open. Written by GpsOpen and
// GpsClose only.
extern ZEMRIL_GPS_EXPORT void* gZEMRILC_Handle;

// The helper GpsOpen obtained; null until the first GpsOpen, never cleared.
extern ZEMRIL_GPS_EXPORT RilClientHelper* g_RilClientHelper;

// The positioning stack's indication callback. Read on the radio client library's
// thread while a caller's thread may register, hence atomic; it stays one pointer wide so
// that the symbol keeps the shape of a plain UnsolicitedResponseHandler.
extern ZEMRIL_GPS_EXPORT std::atomic<UnsolicitedResponseHandler> gZEMRilGpsUnsolCallback;

static_assert(sizeof(std::atomic<UnsolicitedResponseHandler>) == sizeof(void*),
              "the callback slot must stay one pointer wide");
static_assert(alignof(std::atomic<UnsolicitedResponseHandler>) == alignof(void*),
              "the callback slot must keep a pointer's alignment");
static_assert(std::atomic<UnsolicitedResponseHandler>::is_always_lock_free,
              "the relay must never take a lock");
