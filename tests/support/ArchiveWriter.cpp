/*
 * Builds archives in memory by running libarchive's writer over a caller-sized string. ZipOf and
 * Compressed each pass Write a lambda choosing format and filter; Write then opens the buffer,
 * adds the entries and trims the result. A failing step turns the whole result into an empty
 * string, so partial output is not returned.
 */
#include "ArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <string.h>

namespace zemril_test {
namespace {

using AddFilter = int (*)(struct archive*);

struct Filter {
    const char* name;
    AddFilter add;
};
constexpr Filter kFilters[] = {
    {"gzip", archive_write_add_filter_gzip},
    {"xz", archive_write_add_filter_xz},
    {"bzip2", archive_write_add_filter_bzip2},
    {"zstd", archive_write_add_filter_zstd},
};

// Writes `files` into an archive set up by `setup`, in memory.
template <typename Setup>
std::string Write(const std::vector<ArchiveFile>& files, Setup setup) {
    size_t total = 0;
    for (const ArchiveFile& f : files) total += f.name.size() + f.data.size();
    // The buffer cannot grow, so output that outgrows it fails the write. One file named "a" with
    // 10 bytes gives 11 * 2 + 65536 = 65558 bytes.
    std::string out(total * 2 + (1 << 16), '\0');
    size_t used = 0;
    struct archive* a = archive_write_new();
    bool ok = a != nullptr && setup(a) &&
              archive_write_open_memory(a, out.data(), out.size(), &used) == ARCHIVE_OK;
    for (const ArchiveFile& f : files) {
        if (!ok) break;
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, f.name.c_str());
        archive_entry_set_filetype(e, f.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, f.directory ? 0755 : 0644);
        archive_entry_set_size(e, f.directory ? 0 : static_cast<la_int64_t>(f.data.size()));
        ok = archive_write_header(a, e) == ARCHIVE_OK &&
             (f.directory || f.data.empty() ||
              archive_write_data(a, f.data.data(), f.data.size()) ==
                  static_cast<la_ssize_t>(f.data.size()));
        archive_entry_free(e);
    }
    // Closing flushes what the filter and format still hold, so `used` is final only afterwards.
    ok = ok && archive_write_close(a) == ARCHIVE_OK;
    archive_write_free(a);
    if (!ok) return "";
    out.resize(used);
    return out;
}

}  // namespace

std::string ZipOf(const std::vector<ArchiveFile>& files) {
    return Write(files,
                 [](struct archive* a) { return archive_write_set_format_zip(a) == ARCHIVE_OK; });
}

std::string Compressed(const std::string& data, const std::string& filter) {
    AddFilter add = nullptr;
    for (const Filter& f : kFilters) {
        if (filter == f.name) add = f.add;
    }
    if (add == nullptr) return "";
    // The raw format stores only the entry's bytes, so the name "data" does not reach the output.
    return Write({{"data", data}}, [add](struct archive* a) {
        return archive_write_set_format_raw(a) == ARCHIVE_OK && add(a) == ARCHIVE_OK;
    });
}

}  // namespace zemril_test
