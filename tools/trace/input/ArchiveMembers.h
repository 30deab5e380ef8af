#pragma once

// Which members of an archive are the log to read, and in which order: a bug report's main
// text and the logs logd persisted (FS/data/misc/logd/logcat, logcat.001, ...), the oldest
// first and the main text last; any other archive's files, all of them, in its order.

#include <stddef.h>

#include <string_view>
#include <vector>

#include "ArchiveReader.h"

namespace zemril_trace {

// What a part of the input is to the log.
enum class PartRole : unsigned char {
    kLog,           // a log, or a file of any archive that is not a bug report
    kBugReport,     // a bug report's main text: its sections (BugReportSections.h)
    kPersistedLog,  // a log logd persisted on the device, from a bug report
};

const char* PartRoleName(PartRole role);

// The member of a bug report that names its main text.
inline constexpr std::string_view kMainEntry = "main_entry.txt";

struct ChosenMember {
    size_t index;  // in the archive's order, as ListArchive numbered the members
    PartRole role;
};

// The members to read, in order. `main_entry` is main_entry.txt's text, empty when the
// archive has none.
std::vector<ChosenMember> ChooseLogMembers(const std::vector<ArchiveMember>& members,
                                           std::string_view main_entry);

}  // namespace zemril_trace
