// zemril-gps: talks to the modem through libzemril-gps.so, as a positioning stack does.
// On a device it reaches the device's radio client library; on a host, the emulated one.

#include <stdio.h>
#include <string.h>

#include "CommandLine.h"
#include "Commands.h"

namespace {

const char kHelp[] =
    "usage: zemril-gps COMMAND [ARGS]\n"
    "\n"
    "Talks to the modem through libzemril-gps.so, as a positioning stack does.\n"
    "\n"
    "commands:\n"
    "  list     the named requests and the indications the library knows\n"
    "  send     sends one request and prints its response\n"
    "  listen   prints the indications the library forwards, as they arrive\n"
    "  demo     a positioning stack's whole life against the emulated modem\n"
    "  trace    the library's story in a log taken anywhere; loads no library\n"
    "\n"
    "`zemril-gps COMMAND --help` tells more. libzemril-gps.so and the radio client\n"
    "library libzemril-client.so are found on the library search path; the library's\n"
    "log goes to the Android log (standard error on a host).\n"
    "\n"
    "Ctrl-C (SIGINT) or SIGTERM stops a command at the first one: it closes the\n"
    "connection and exits with 130 or 143. A call into the library that has not\n"
    "returned 0.3 s after the signal is not waited for; a second signal leaves at once.\n"
    "\n"
    "Exit code 2 means bad arguments; each command's help gives the others.\n";

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};

const Command kCommands[] = {
    {"list", zemril_tool::RunList},     {"send", zemril_tool::RunSend},
    {"listen", zemril_tool::RunListen}, {"demo", zemril_tool::RunDemo},
    {"trace", zemril_tool::RunTrace},
};

}  // namespace

int main(int argc, char** argv) {
    // Line by line, also into a pipe, so that output shows as it happens and in order
    // with the library's log lines.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    if (argc < 2) {
        return zemril_tool::UsageError(nullptr, "missing command (see zemril-gps --help)");
    }
    const char* name = argv[1];
    if (strcmp(name, "--help") == 0 || strcmp(name, "-h") == 0 || strcmp(name, "help") == 0) {
        fputs(kHelp, stdout);
        return zemril_tool::kExitOk;
    }
    for (const Command& c : kCommands) {
        if (strcmp(c.name, name) == 0) return c.run(argc - 2, argv + 2);
    }
    return zemril_tool::UsageError(nullptr, "unknown command '%s' (see zemril-gps --help)",
                                   zemril_tool::Quote(name).c_str());
}
