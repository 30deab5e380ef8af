/*
 * Tells ordinary events from those worth a look: a reason set on the event settles it first, and
 * otherwise its kind picks which step or outcome passes.
 */
#include "TraceEvent.h"

#include <zemril-gps/ZEMRilGps.h>

namespace zemril_trace {

bool IsAnomaly(const TraceEvent& e) {
    // Also catches the copies Timeline sends early, which carry kStillOpen, whatever their kind.
    if (e.reason != TraceEvent::kNoReason) return true;
    switch (e.kind) {
        case TraceEvent::kBinding:
            return e.step == TraceEvent::kNoClientLibrary ||
                   e.step == TraceEvent::kEntryPointMissing || e.step == TraceEvent::kLoading;
        case TraceEvent::kRegister:
            return e.outcome != TraceEvent::kRegistered;
        case TraceEvent::kOpen:
            return e.outcome != TraceEvent::kOpened;
        case TraceEvent::kClose:
            return e.outcome != TraceEvent::kClosed;
        case TraceEvent::kRequest:
            return e.outcome != TraceEvent::kAccepted;
        case TraceEvent::kIndication:
            // A forwarded or decoded indication still counts when its known id has no entry in
            // FindIndication; without a known id, the outcome alone decides.
            return (e.outcome != TraceEvent::kForwarded && e.outcome != TraceEvent::kDecoded) ||
                   (e.id_known && zemril_gps::FindIndication(e.id) == nullptr);
        case TraceEvent::kResponse:
        case TraceEvent::kBoot:
            return false;
        case TraceEvent::kUnanswered:
        case TraceEvent::kCrash:
        case TraceEvent::kDropped:
        case TraceEvent::kClockStep:
        case TraceEvent::kIncomplete:
            return true;
    }
    return false;
}

}  // namespace zemril_trace
