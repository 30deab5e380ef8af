#pragma once

// `zemril-gps listen --record FILE`: the indications the tool's callback receives, written
// as a scenario of the emulated modem (its language is in emulator/README.md), so that
// `ZEMRIL_EMULATOR_SCENARIO=FILE zemril-gps listen` on a host shows them again: the same
// ids, payloads and channels, in the same order, at the same times since the handler's
// registration.
//
// Each line goes to the file as it comes, so that the file is a scenario however the listen
// ends. What the language cannot hold is never written cut short: an indication it cannot
// hold is left out with a note, and past its hour or its rule count the recording stops
// with a note; the note also goes to standard error.
//
// Nor does a write that fails leave a line cut short: the file always ends on its last
// whole line, and room is kept for one more, the note that tells why the recording
// stopped, or how it ended. Room against the file size limit (RLIMIT_FSIZE) is counted
// before each line; room on the device is reserved past the file's end where the file
// system allows it (fallocate), so that a device that fills stops the recording on a note
// rather than on a failed write.

#include <stddef.h>
#include <sys/types.h>

#include <chrono>
#include <mutex>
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
    // the file in *error, when it cannot: it refuses what is not a regular file (a FIFO
    // would hold the open until a reader came) and the file the emulated modem reads its
    // scenario from, which the recording would overwrite before the modem reads it; a file
    // whose header cannot be written is removed again. Only one recording is made at a
    // time: the last one created is the one the interrupt watcher ends (Interrupts.h).
    bool Create(const char* path, std::string* error);
    // Times count from `registered`, the moment the handler was registered.
    void Start(Clock::time_point registered);
    // Writes indication `e` as a rule, or the note that says why it is not one, then the
    // note of what was dropped after it. Nothing when no file was created.
    void Record(const Event& e);
    // Writes the closing note, with the time recorded, `how` it ended unless it ran out its
    // time (null), and the counts: `left` of them indications received and never taken in
    // turn, with `left_dropped` dropped after those; and closes the file.
    void Finish(const char* how, size_t left = 0, size_t left_dropped = 0);

    // Whether every indication so far is in the file.
    bool Complete() const { return mMissed == 0; }
    size_t recorded() const { return mRecorded; }

  private:
    enum class Written { kWhole, kWholeButFull, kNot };

    // Record() but for the note of what was dropped after `e`.
    void RecordOne(const Event& e);

    // Writes `text` and a newline after the last whole line, keeping room for one more
    // note unless `last`; *error is the reason when it returns otherwise than kWhole.
    // kNot leaves the file as it was, kWholeButFull says that no room is left after it.
    Written Append(const std::string& text, bool last, int* error);
    // Writes a rule or a note that is not the last line, `what` in words ("4007 at 120ms
    // on channel 3, 2 bytes"); when that fails or fills the device, the recording stops
    // with a note that names it. False when the line is not in the file.
    bool WriteLine(const std::string& line, const std::string& what);
    // A note in the file and on standard error.
    void Note(const std::string& what);
    // The last line: "recording stopped: `why`", in the file and on standard error; then
    // nothing more is written.
    void Stop(const std::string& why);
    // Writes the closing note (Finish()) and closes the file, with mLock held: from the main
    // thread or from the interrupt watcher's last words.
    void End(const char* how, size_t left, size_t left_dropped);
    // The closing note's counts: ": 2 indications recorded, 1 not".
    std::string Counts(size_t left, size_t left_dropped) const;
    // Lets go of the room reserved past the end, and of the file.
    void Close();
    static void LastWords(const char* why);

    std::mutex mLock;  // between the main thread and the interrupt watcher's last words
    int mFd = -1;
    bool mCreated = false;  // recording at all
    bool mStarted = false;
    bool mStopped = false;    // no more rules: past the language's bounds, or a write failed
    off_t mEnd = 0;           // the end of the last whole line
    off_t mSizeLimit = 0;     // RLIMIT_FSIZE, or the largest offset
    bool mReserving = false;  // whether the file system reserves room past the end
    Clock::time_point mRegistered;
    unsigned long long mLastMs = 0;
    size_t mRecorded = 0;
    size_t mMissed = 0;
};

}  // namespace zemril_tool
