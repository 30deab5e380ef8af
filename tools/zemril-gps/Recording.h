#pragma once

// `zemril-gps listen --record FILE`: the indications the tool's callback receives, written
// as a scenario of the emulated modem (its language is in emulator/README.md), so that
// `ZEMRIL_EMULATOR_SCENARIO=FILE zemril-gps listen` on a host shows them again: the same
// ids, payloads and channels, in the same order, at the same times since the handler's
// registration.
//
// Each line goes to the file with one write as it comes, so that the file is a scenario
// however the listen ends. What the language cannot hold is never written cut short: an
// indication it cannot hold is left out with a note, and past its hour or its rule count
// the recording stops with a note; the note also goes to standard error.

#include <chrono>
#include <string>

#include "Events.h"

namespace zemril_tool {

class ScenarioRecording {
  public:
    using Clock = std::chrono::steady_clock;

    ScenarioRecording() = default;
    ~ScenarioRecording();
    ScenarioRecording(const ScenarioRecording&) = delete;
    ScenarioRecording& operator=(const ScenarioRecording&) = delete;

    // Creates `path`, or empties it, and writes the header. False, with what is wrong with
    // the file in *error ("cannot be written: ..."), when it cannot; it refuses the file the
    // emulated modem reads its scenario from, which the recording would overwrite before
    // the modem reads it.
    bool Create(const char* path, std::string* error);
    // Times count from `registered`, the moment the handler was registered.
    void Start(Clock::time_point registered);
    // Writes indication `e` as a rule, or the note that says why it is not one. Nothing
    // when no file was created.
    void Record(const Event& e);
    // Writes the closing note, with the time recorded and the counts, and closes the file.
    void Finish(bool interrupted);

    // Whether every indication so far is in the file.
    bool Complete() const { return mMissed == 0; }
    size_t recorded() const { return mRecorded; }

  private:
    // Writes `line` and a newline to the file at once, so that a listen ended at any
    // moment leaves whole lines. False when that failed: then it says so on standard
    // error and closes the file.
    bool WriteLine(const std::string& line);
    // A note in the file and on standard error.
    void Note(const std::string& what);

    int mFd = -1;
    bool mCreated = false;  // recording at all
    bool mStarted = false;
    bool mStopped = false;  // past the language's hour or rule count: nothing more is written
    Clock::time_point mRegistered;
    unsigned long long mLastMs = 0;
    size_t mRecorded = 0;
    size_t mMissed = 0;
};

}  // namespace zemril_tool
