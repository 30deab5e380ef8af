#pragma once

// A process's indications, as a log tells them, written as a scenario the emulated modem
// plays (its language is in emulator/README.md): each indication that reached the library
// a timed rule, at its time since the process's GpsOpen, with its id and a payload of its
// logged length; the answers the log shows (responses with their status, refused sends, a
// refused registration) as the rules that give them. What the language cannot say, or the
// log does not decide, is a note at the file's top, never a rule.
//
// The log holds neither payloads nor channels: the notes say so, and the payloads are
// zeros (or what the user gives), on channel 0; a 4101's first byte is the state byte its
// state line shows. Every line is within the language's bounds, and the whole parses.

#include <string>
#include <utility>
#include <vector>

#include "story/TraceEvent.h"

namespace zemril_trace {

struct ScenarioOptions {
    std::string log_name;  // the log, as the notes name it
    // The payload of every indication and response (but a 4101's state byte), in place of
    // zeros: --payload.
    bool payload_given = false;
    std::vector<unsigned char> payload;
};

class ScenarioWriter {
  public:
    // Takes the final word on one event, in any order; `selected`: whether the selection
    // shows it. A process's GpsOpen counts for its times even when not selected.
    void Add(const TraceEvent& e, bool selected);
    // The scenario of the one process among the events selected; false, with why in one
    // line in *error, when they hold none of the library's or several (named by pid).
    bool Text(const ScenarioOptions& options, std::string* out, std::string* error) const;

  private:
    struct Kept {
        TraceEvent event;
        bool selected;
    };
    std::vector<Kept> mEvents;
};

}  // namespace zemril_trace
