// A decoy libzemril-client.so: it has none of the radio client library's entry points and
// only says, on standard error, that it was loaded. The search-path test puts it where no
// client library should ever be looked for.

#include "DecoyClient.h"

#include <unistd.h>

__attribute__((constructor)) static void AnnounceTheDecoy(void) {
    static const char kLine[] = ZEMRIL_DECOY_MARKER "\n";
    const ssize_t written = write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
    (void)written;
}
