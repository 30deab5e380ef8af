#pragma once

// A file trace writes beside its standard output (a page, a trace-event file, a
// scenario): written whole or not at all. The text goes into a temporary file in the same
// folder, is synced, and is renamed over the name given, so that a reader never sees it
// cut short and a failure (a full disk, a file size limit, a folder that cannot be
// written) leaves any earlier file of that name as it was, and no temporary file behind.

#include <string>
#include <string_view>

namespace zemril_trace {

// Writes `text` to `path`, created with mode 0666 less the umask as any new file. False
// with the reason in one line in *error: "cannot write 'out.html': No space left on
// device".
bool WriteReportFile(const std::string& path, std::string_view text, std::string* error);

}  // namespace zemril_trace
