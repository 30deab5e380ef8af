#pragma once

// Archives and compressed files, through libarchive: a zip's list of members and each
// member's bytes, and the one stream of a gzip, xz, bzip2 or zstd file. A build without
// libarchive (the Android.bp one) has these too, and each says it cannot read archives.
//
// An archive is read from memory or from a file descriptor that can seek (a zip is read
// once for its list and once for each member). A compressed stream may come from a pipe:
// its first bytes, already read to tell what it is, then the rest of the descriptor.

#include <stddef.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemril_trace {

// Whether this build reads archives and compressed files.
bool ArchivesReadable();

struct ArchiveOrigin {
    std::string_view memory;  // the whole archive, when in memory
    int fd = -1;              // else its descriptor, read from its start or after `head`
    std::string_view head;    // a stream's first bytes, already read from `fd`
};

struct ArchiveMember {
    std::string name;  // its path in the archive
    bool regular = false;
};

// A zip's members, in the archive's order; and the text of `wanted` (a small member, such
// as a bug report's main_entry.txt) when the archive has it. False, with the reason, when
// the archive does not read.
bool ListArchive(const ArchiveOrigin& origin, std::string_view wanted, size_t wanted_limit,
                 std::vector<ArchiveMember>* members, std::string* wanted_text, std::string* error);

class ArchiveStream {
  public:
    ArchiveStream();
    ~ArchiveStream();
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // The one stream of a compressed file.
    bool OpenCompressed(const ArchiveOrigin& origin, std::string* error);
    // Member `index` of a zip, as ListArchive numbered them.
    bool OpenMember(const ArchiveOrigin& origin, size_t index, std::string* error);
    // Up to `size` next bytes: how many, 0 at the end, -1 with the reason on failure.
    long Read(char* buffer, size_t size, std::string* error);

  private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace zemril_trace
