// zemril-gps: talks to the modem through libzemril-gps.so, as a positioning stack does.
// On a device it reaches the device's radio client library; on a host, the emulated one.

#include <stdio.h>
#include <string.h>

#include "CommandLine.h"
#include "Commands.h"
#include "Events.h"
#include "Interrupts.h"
#include "Output.h"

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
    "Ctrl-C (SIGINT) or SIGTERM stops a command at the first one, from the tool's first\n"
    "instruction on: it closes the connection, if one is open, and exits with 130 or 143.\n"
    "A call into the library (or a write nobody reads) that has not returned 0.3 s after\n"
    "the signal is not waited for; a second signal leaves at once.\n"
    "\n"
    "When the reader of standard output leaves (a pipe, a FIFO), a command stops at its\n"
    "next line, closes, and ends by SIGPIPE, as tools in a pipe do (a shell shows 141).\n"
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

const Command* FindCommand(const char* name) {
    for (const Command& c : kCommands) {
        if (strcmp(c.name, name) == 0) return &c;
    }
    return nullptr;
}

int UnknownCommand(const char* name) {
    return zemril_tool::UsageError(nullptr, "unknown command '%s' (see zemril-gps --help)",
                                   zemril_tool::Quote(name).c_str());
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        return zemril_tool::UsageError(nullptr, "missing command (see zemril-gps --help)");
    }
    const char* name = argv[1];
    if (strcmp(name, "help") == 0 && argc > 2) {
        // `help COMMAND` is `COMMAND --help`.
        if (argc > 3) {
            return zemril_tool::UsageError(nullptr, "help: unexpected '%s'",
                                           zemril_tool::Quote(argv[3]).c_str());
        }
        const Command* c = FindCommand(argv[2]);
        if (c == nullptr) return UnknownCommand(argv[2]);
        char help_word[] = "--help";
        char* help_argv[] = {help_word, nullptr};
        return c->run(1, help_argv);
    }
    if (strcmp(name, "--help") == 0 || strcmp(name, "-h") == 0 || strcmp(name, "help") == 0) {
        zemril_tool::PrintText(kHelp);
        return zemril_tool::kExitOk;
    }
    const Command* c = FindCommand(name);
    if (c == nullptr) return UnknownCommand(name);
    return c->run(argc - 2, argv + 2);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a signal from here on ends the tool with its exit code, and a write
    // that fails is an error rather than a death.
    zemril_tool::WatchInterrupts(zemril_tool::OnInterrupt);
    zemril_tool::IgnoreWriteSignals();
    // Line by line, also into a pipe, so that output shows as it happens and in order
    // with the library's log lines.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return zemril_tool::EndOutput(Run(argc, argv));
}
