#pragma once

// The first look at a line, before it is read: most lines of a device's log are other
// tags', and a glance tells them apart without taking them apart. The glance finds where
// a timed line's tag ends and compares the tag's last four characters with those of the
// tags worth reading (the library's, and kTagsReadInFull); a line it cannot place, or
// whose tag might be one of those, is left to be read in full.

#include <string_view>

#include "LogLine.h"

namespace zemril_trace {

enum class Glance : unsigned char {
    kRead,   // read it in full: it may be of a tag worth reading, or it is not simple
    kOther,  // a line of another tag, in the format given
};

Glance GlanceAt(std::string_view line, LogFormat* format);

}  // namespace zemril_trace
