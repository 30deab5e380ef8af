/*
 * Decides, from an event's kind and its settled step or outcome, whether the summary lists it as
 * an anomaly.
 */
#include "TraceEvent.h"

#include <zemril-gps/ZEMRilGps.h>

namespace zemril_trace {

bool IsAnomaly(const TraceEvent& e) {
    switch (e.kind) {
        case TraceEvent::kBinding:
            return e.step == TraceEvent::kNoClientLibrary ||
                   e.step == TraceEvent::kEntryPointMissing;
        case TraceEvent::kRegister:
            return e.outcome != TraceEvent::kRegistered;
        case TraceEvent::kOpen:
            return e.outcome != TraceEvent::kOpened;
        case TraceEvent::kRequest:
            return e.outcome != TraceEvent::kAccepted;
        case TraceEvent::kIndication:
            // The second test catches an indication marked decoded although its id is in no table
            // row.
            return (e.outcome != TraceEvent::kForwarded && e.outcome != TraceEvent::kDecoded) ||
                   (e.id_known && zemril_gps::FindIndication(e.id) == nullptr);
        // Closes and responses end here, whatever response_status says.
        default:
            return false;
    }
}

}  // namespace zemril_trace
