// list: the catalogue the library's header gives, printed. Loads nothing.

#include <stdio.h>
#include <zemril-gps/ZEMRilGps.h>

#include "CommandLine.h"
#include "Commands.h"
#include "Output.h"

namespace zemril_tool {
namespace {

using zemril_gps::IndicationRow;
using zemril_gps::kIndications;
using zemril_gps::kRequestCount;
using zemril_gps::kRequests;
using zemril_gps::RequestRow;

const char kListHelp[] =
    "usage: zemril-gps list\n"
    "\n"
    "Prints the 26 named requests (name, message id) and the 30 indications the library\n"
    "subscribes to (id, name, and whether it is forwarded to the registered callback or\n"
    "decoded and logged by the library). Loads nothing.\n";

}  // namespace

int RunList(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintText(kListHelp);
        return kExitOk;
    }
    if (argc > 0) return UsageError("list", "unexpected '%s'", Quote(argv[0]).c_str());

    Print("Requests (%zu): name, message id\n", kRequestCount);
    for (const RequestRow& r : kRequests) Print("  %-30s %u\n", r.name, r.id);
    Print("\nIndications (%zu): id, name, what the library does with it\n",
          sizeof(kIndications) / sizeof(kIndications[0]));
    for (const IndicationRow& r : kIndications) {
        Print("  %u  %-46s %s\n", r.id, r.name,
              r.forwarded ? "forwarded" : "decoded (state byte logged, not forwarded)");
    }
    return kExitOk;
}

}  // namespace zemril_tool
