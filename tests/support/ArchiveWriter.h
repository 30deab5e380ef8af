#pragma once

// Archives and compressed files written in memory with libarchive, for the tests and the
// fuzz target of trace's input: a zip of named files, and data compressed as a gzip, xz,
// bzip2 or zstd file would hold it.

#include <string>
#include <vector>

namespace zemril_test {

struct ArchiveFile {
    std::string name;
    std::string data;
    bool directory = false;
};

// A zip of `files`, in their order, deflated. Empty when libarchive cannot write it.
std::string ZipOf(const std::vector<ArchiveFile>& files);

// `data` as a file of `filter` holds it: "gzip", "xz", "bzip2" or "zstd". Empty when
// libarchive cannot write it.
std::string Compressed(const std::string& data, const std::string& filter);

}  // namespace zemril_test
