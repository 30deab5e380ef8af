/*
 * Reads zips and compressed files through libarchive, or, in a build without it, answers the same
 * calls with a fixed error. Reader holds one opening of an archive, and both ListArchive and
 * ArchiveStream work through it. ListArchive walks all headers of a zip and numbers the members by
 * position; OpenMember walks a new opening in the same order up to that number, so the two must
 * agree on what counts as a member. An ArchiveStream is opened first and then read until Read
 * gives 0 or -1.
 */
#include "ArchiveReader.h"

#include <errno.h>
#include <unistd.h>

#if defined(ZEMRIL_TRACE_WITH_LIBARCHIVE)
#include <archive.h>
#include <archive_entry.h>
#endif

namespace zemril_trace {

#if defined(ZEMRIL_TRACE_WITH_LIBARCHIVE)

namespace {

// 65,536 bytes. StreamSource contains a buffer of this size, which is why Open puts it on the
// heap.
constexpr size_t kBlock = 1 << 16;
// More members than a bug report has by far: a list longer than this is no archive to read.
constexpr size_t kMaxMembers = 1 << 17;

// The filters of the compressed files read, each only where libarchive has it built in
// (it would otherwise run an outside program).
using SupportFilter = int (*)(struct archive*);
constexpr SupportFilter kFilters[] = {
    archive_read_support_filter_gzip,
    archive_read_support_filter_xz,
    archive_read_support_filter_bzip2,
    archive_read_support_filter_zstd,
};

// Asks a throwaway archive, because a filter once enabled on the real one stays enabled.
// libarchive answers ARCHIVE_WARN instead of ARCHIVE_OK when it would need an outside program.
bool BuiltIn(SupportFilter filter) {
    struct archive* probe = archive_read_new();
    const bool built_in = probe != nullptr && filter(probe) == ARCHIVE_OK;
    archive_read_free(probe);
    return built_in;
}

// libarchive may have no text for an error, and a null pointer must not reach std::string.
std::string ErrorOf(struct archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr && *text != '\0' ? text : "not an archive libarchive reads";
}

// A stream's first bytes, then the rest of its descriptor.
struct StreamSource {
    std::string_view head;
    int fd = -1;
    bool head_given = false;
    char buffer[kBlock];
};

// libarchive's read callback: it returns the number of bytes, 0 for the end and -1 for an error.
// The bytes behind *out have to stay valid until the next call, so they lie in the caller's head
// or in the StreamSource, not on this stack.
la_ssize_t ReadStream(struct archive* a, void* data, const void** out) {
    StreamSource* s = static_cast<StreamSource*>(data);
    if (!s->head_given) {
        s->head_given = true;
        // An empty head must not be handed over: its size of 0 would mean the end of the stream.
        if (!s->head.empty()) {
            *out = s->head.data();
            return static_cast<la_ssize_t>(s->head.size());
        }
    }
    for (;;) {
        const ssize_t n = read(s->fd, s->buffer, sizeof(s->buffer));
        if (n >= 0) {
            *out = s->buffer;
            return n;
        }
        // A read interrupted by a signal is tried again; any other error is stored in the archive,
        // where ErrorOf finds it.
        if (errno != EINTR) {
            archive_set_error(a, errno, "read failed");
            return -1;
        }
    }
}

// One opening of an archive, read from its start.
class Reader {
  public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    // This body runs before the members are destroyed, so `stream` is still there while libarchive
    // lets go of it. libarchive accepts a null archive here, as when Open was not called.
    ~Reader() { archive_read_free(archive); }

    // Meant for one call per Reader, since a second would overwrite `archive` without freeing it.
    // After a failure the destructor still frees what was made.
    bool Open(const ArchiveOrigin& origin, bool zip, std::string* error) {
        archive = archive_read_new();
        if (archive == nullptr) {
            *error = "out of memory";
            return false;
        }
        if (zip) {
            archive_read_support_format_zip(archive);
        } else {
            for (SupportFilter filter : kFilters) {
                if (BuiltIn(filter)) filter(archive);
            }
            // A compressed file's text, or nothing: a file that holds no text is empty.
            archive_read_support_format_raw(archive);
            archive_read_support_format_empty(archive);
        }
        int rc;
        // Memory wins over a descriptor. With neither, the empty memory is opened, so that
        // libarchive reports on it and no invalid descriptor is used.
        if (!origin.memory.empty() || origin.fd < 0) {
            rc = archive_read_open_memory(archive, origin.memory.data(), origin.memory.size());
        } else if (origin.head.empty()) {
            // A file that seeks, read from its start, as often as it is opened.
            if (lseek(origin.fd, 0, SEEK_SET) != 0) {
                *error = "cannot seek";
                return false;
            }
            rc = archive_read_open_fd(archive, origin.fd, kBlock);
        } else {
            // The head was already taken from the descriptor, so libarchive must get it before the
            // rest. No close callback is given: the descriptor remains its owner's to close.
            stream = std::make_unique<StreamSource>();
            stream->head = origin.head;
            stream->fd = origin.fd;
            rc = archive_read_open(archive, stream.get(), nullptr, ReadStream, nullptr);
        }
        if (rc != ARCHIVE_OK) {
            *error = ErrorOf(archive);
            return false;
        }
        // First bytes that looked compressed but that no filter took: too short, or not
        // what they looked like.
        if (!zip && archive_filter_code(archive, 0) == ARCHIVE_FILTER_NONE) {
            *error = "cut short, or not compressed data that libarchive reads";
            return false;
        }
        return true;
    }

    // The next member's header: 1, 0 at the end, -1 with the reason.
    int Next(struct archive_entry** entry, std::string* error) {
        // ARCHIVE_WARN still delivers a usable header, so it counts as a member and does not end
        // the walk.
        const int rc = archive_read_next_header(archive, entry);
        if (rc == ARCHIVE_EOF) return 0;
        if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN) return 1;
        *error = ErrorOf(archive);
        return -1;
    }

    struct archive* archive = nullptr;

  private:
    std::unique_ptr<StreamSource> stream;
};

}  // namespace

bool ArchivesReadable() { return true; }

struct ArchiveStream::State {
    Reader reader;
    bool ended = false;  // a compressed file that holds nothing
};

ArchiveStream::ArchiveStream() = default;
ArchiveStream::~ArchiveStream() = default;

bool ListArchive(const ArchiveOrigin& origin, std::string_view wanted, size_t wanted_limit,
                 std::vector<ArchiveMember>* members, std::string* wanted_text,
                 std::string* error) {
    Reader s;
    if (!s.Open(origin, true, error)) return false;
    struct archive_entry* entry = nullptr;
    for (int rc; (rc = s.Next(&entry, error)) != 0;) {
        if (rc < 0) return false;
        // Checked before the append, so the list holds at most kMaxMembers entries and one more
        // member is an error.
        if (members->size() == kMaxMembers) {
            *error = "more members than any bug report has";
            return false;
        }
        ArchiveMember m;
        const char* name = archive_entry_pathname(entry);
        // A member without a readable name is kept under an empty one: leaving it out would shift
        // the numbers of all that follow against OpenMember's count.
        m.name = name != nullptr ? name : "";
        m.regular = archive_entry_filetype(entry) == AE_IFREG;
        if (m.regular && !wanted.empty() && m.name == wanted) {
            char buffer[512];
            la_ssize_t n;
            wanted_text->clear();
            // Bytes come in pieces of up to 512, so the text can pass the limit: with a limit of
            // 1000 it may reach 1024 and is then cut back to 1000.
            while (wanted_text->size() < wanted_limit &&
                   (n = archive_read_data(s.archive, buffer, sizeof(buffer))) > 0) {
                wanted_text->append(buffer, static_cast<size_t>(n));
            }
            if (wanted_text->size() > wanted_limit) wanted_text->resize(wanted_limit);
        }
        members->push_back(std::move(m));
    }
    return true;
}

// A new State drops any earlier opening. The raw format shows the whole stream as a single entry,
// whose header must be taken before data can be read. A result of 0 means there is no entry: that
// is a success, and `ended` makes Read report the end at once.
bool ArchiveStream::OpenCompressed(const ArchiveOrigin& origin, std::string* error) {
    mState = std::make_unique<State>();
    struct archive_entry* entry = nullptr;
    if (!mState->reader.Open(origin, false, error)) return false;
    const int rc = mState->reader.Next(&entry, error);
    mState->ended = rc == 0;
    return rc >= 0;
}

bool ArchiveStream::OpenMember(const ArchiveOrigin& origin, size_t index, std::string* error) {
    mState = std::make_unique<State>();
    if (!mState->reader.Open(origin, true, error)) return false;
    struct archive_entry* entry = nullptr;
    // A zip is walked from its start, so index 2 takes three headers; after the last one,
    // libarchive stands at that member's data.
    for (size_t i = 0; i <= index; ++i) {
        const int rc = mState->reader.Next(&entry, error);
        if (rc <= 0) {
            // For -1, Next has already written the reason; only an end that comes too early needs
            // one here.
            if (rc == 0) *error = "the member is gone";
            return false;
        }
    }
    return true;
}

long ArchiveStream::Read(char* buffer, size_t size, std::string* error) {
    // Before any opening, and for an empty compressed file, this reads as an end and not as an
    // error.
    if (mState == nullptr || mState->reader.archive == nullptr || mState->ended) return 0;
    const la_ssize_t n = archive_read_data(mState->reader.archive, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    *error = ErrorOf(mState->reader.archive);
    return -1;
}

#else  // without libarchive

namespace {
constexpr const char* kNoArchives = "this zemril-gps was built without libarchive";
}

bool ArchivesReadable() { return false; }

// Empty but needed: the unique_ptr in ArchiveStream can only be destroyed where State is a
// complete type.
struct ArchiveStream::State {};

ArchiveStream::ArchiveStream() = default;
ArchiveStream::~ArchiveStream() = default;

bool ListArchive(const ArchiveOrigin&, std::string_view, size_t, std::vector<ArchiveMember>*,
                 std::string*, std::string* error) {
    *error = kNoArchives;
    return false;
}

bool ArchiveStream::OpenCompressed(const ArchiveOrigin&, std::string* error) {
    *error = kNoArchives;
    return false;
}

bool ArchiveStream::OpenMember(const ArchiveOrigin&, size_t, std::string* error) {
    *error = kNoArchives;
    return false;
}

long ArchiveStream::Read(char*, size_t, std::string* error) {
    *error = kNoArchives;
    return -1;
}

#endif

}  // namespace zemril_trace
