/*
 * Replaces a file in one step: the text goes to a temporary neighbour, which takes the name by
 * rename only after the steps before it have succeeded. The first errno is kept in `why` and
 * becomes the message.
 */
#include "ReportFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "story/EventText.h"

namespace zemril_trace {
namespace {

// The name as it is shown: quoted, what is not printable ASCII as \xNN.
std::string Shown(const std::string& name) { return "'" + Escaped(name) + "'"; }

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller to report.
            if (n == 0) errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool WriteReportFile(const std::string& path, std::string_view text, std::string* error) {
    const auto fail = [&](const char* what) {
        *error = std::string("cannot write ") + Shown(path) + ": " + what;
        return false;
    };
    if (path.empty()) return fail("no file name");
    std::vector<char> temp(path.begin(), path.end());
    static constexpr char kSuffix[] = ".tmp-XXXXXX";
    // sizeof counts the closing NUL, which mkostemp and rename need at the end of the name.
    temp.insert(temp.end(), kSuffix, kSuffix + sizeof(kSuffix));
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(strerror(errno));
    // mkstemp makes the file 0600: as any new file instead.
    const mode_t mask = umask(0);
    // umask tells the mask only by setting it, so it is put back at once; a mask of 022 gives a
    // file of 0644.
    umask(mask);
    int why = 0;
    if (fchmod(fd, 0666 & ~mask) != 0 || !WriteAll(fd, text) || fsync(fd) != 0) why = errno;
    if (close(fd) != 0 && why == 0) why = errno;
    if (why == 0 && rename(temp.data(), path.c_str()) != 0) why = errno;
    if (why == 0) return true;
    unlink(temp.data());
    return fail(strerror(why));
}

}  // namespace zemril_trace
