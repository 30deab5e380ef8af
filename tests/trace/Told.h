#pragma once

// One event of a story as a test states it: its process, its thread and its words.

#include <ostream>
#include <string>

namespace zemril_test {

struct Told {
    long pid;
    long tid;
    std::string what;

    bool operator==(const Told& o) const { return pid == o.pid && tid == o.tid && what == o.what; }
};

inline void PrintTo(const Told& t, std::ostream* os) {
    *os << t.pid << "/" << t.tid << " " << t.what;
}

}  // namespace zemril_test
