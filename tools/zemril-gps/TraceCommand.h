#pragma once

// zemril-gps trace: the library's story in a log taken anywhere. Loads no library.

namespace zemril_tool {

int RunTrace(int argc, char** argv);

}  // namespace zemril_tool
