#include "Recording.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zemril-gps/ZEMRilGps.h>

#include "ByteCount.h"
#include "Report.h"
#include "ScenarioLanguage.h"

namespace zemril_tool {
namespace {

using zemril_common::ByteCount;
using zemril_common::kScenarioMaxDelayMs;
using zemril_common::kScenarioMaxLineLength;
using zemril_common::kScenarioMaxPayload;
using zemril_common::kScenarioMaxRules;

// What the file's header says after its first line.
constexpr const char kHeader[] =
    "# Each rule is an indication the library forwarded to the tool's callback, at its time\n"
    "# since GpsOpen registered the handler, with its payload and channel. The library never\n"
    "# forwards 4101 or an id outside its catalogue (it decodes or drops them, and logs them),\n"
    "# so those are not here. Replay it on a host with\n"
    "#   " ZEMRIL_SCENARIO_VARIABLE "=<this file> zemril-gps listen";

constexpr size_t LongestIndicationName() {
    size_t longest = 0;
    for (const zemril_gps::IndicationRow& r : zemril_gps::kIndications) {
        size_t n = 0;
        while (r.name[n] != '\0') ++n;
        if (n > longest) longest = n;
    }
    return longest;
}

// The longest rule the recording writes, with its comment, fits a scenario's line.
static_assert(sizeof("after 3600000ms indicate 4294967295 ") - 1 + 2 * kScenarioMaxPayload +
                      sizeof(" channel 4294967295   # ") - 1 + LongestIndicationName() +
                      sizeof(", 1024 bytes") - 1 <=
                  kScenarioMaxLineLength,
              "a recorded rule must fit a scenario's line");

const char* NameOf(unsigned int msg_id) {
    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(msg_id);
    return row != nullptr ? row->name : "outside the catalogue";
}

// "4007 at 120ms on channel 3, 2 bytes", for the notes.
std::string Described(const Event& e, unsigned long long ms) {
    return std::to_string(e.msg_id) + " at " + std::to_string(ms) + "ms on channel " +
           std::to_string(e.channel) + ", " + ByteCount(e.length);
}

// Writes all of `text` to `fd`: 0, or the errno of the write that failed.
int WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Whether `path` is the file the modem's scenario variable names.
bool IsThePlayedScenario(const char* path) {
    const char* scenario = getenv(ZEMRIL_SCENARIO_VARIABLE);
    if (scenario == nullptr || scenario[0] == '\0') return false;
    struct stat a;
    struct stat b;
    return stat(path, &a) == 0 && stat(scenario, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

ScenarioRecording::~ScenarioRecording() {
    if (mFd >= 0) close(mFd);
}

bool ScenarioRecording::Create(const char* path, std::string* error) {
    if (IsThePlayedScenario(path)) {
        *error = std::string("is the scenario the emulated modem plays (") +
                 ZEMRIL_SCENARIO_VARIABLE + "): recording would overwrite it";
        return false;
    }
    mFd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (mFd < 0) {
        *error = std::string("cannot be written: ") + strerror(errno);
        return false;
    }
    mCreated = true;

    const time_t now = time(nullptr);
    struct tm local = {};
    char when[64] = "at an unknown time";
    if (localtime_r(&now, &local) != nullptr) {
        strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S %z", &local);
    }
    const int failed =
        WriteAll(mFd, std::string("# Recorded by zemril-gps listen --record, begun ") + when +
                          ".\n" + kHeader + "\n");
    if (failed != 0) {
        *error = std::string("cannot be written: ") + strerror(failed);
        close(mFd);
        mFd = -1;
        mCreated = false;
        return false;
    }
    return true;
}

void ScenarioRecording::Start(Clock::time_point registered) {
    mRegistered = registered;
    mStarted = true;
}

void ScenarioRecording::Record(const Event& e) {
    if (!mCreated) return;
    if (!mStarted) Start(e.arrived);
    if (mFd < 0 || mStopped) {
        ++mMissed;
        return;
    }
    const long long since =
        std::chrono::duration_cast<std::chrono::milliseconds>(e.arrived - mRegistered).count();
    // What came before GpsOpen returned came after the registration, its last step: at 0 ms.
    // Two radio threads may queue out of the order they stamped in: the file keeps the
    // order the tool received them in, which a replay keeps for equal times.
    unsigned long long ms = since > 0 ? static_cast<unsigned long long>(since) : 0;
    if (ms < mLastMs) ms = mLastMs;

    if (ms > kScenarioMaxDelayMs) {
        ++mMissed;
        Note("recording stopped: " + Described(e, ms) +
             " came later than the hour a scenario can time; it and what follows are not "
             "recorded");
        mStopped = true;
        return;
    }
    if (mRecorded == kScenarioMaxRules) {
        ++mMissed;
        Note("recording stopped: a scenario holds at most " + std::to_string(kScenarioMaxRules) +
             " rules; " + Described(e, ms) + " and what follows are not recorded");
        mStopped = true;
        return;
    }
    if (e.length > kScenarioMaxPayload) {
        ++mMissed;
        Note("not recorded: " + Described(e, ms) + ": a scenario's payload holds at most " +
             std::to_string(kScenarioMaxPayload) + " bytes");
        return;
    }
    if (e.payload.size() != e.length) {
        ++mMissed;
        Note("not recorded: " + Described(e, ms) + " but no data, which a scenario cannot hold");
        return;
    }

    std::string line = "after " + std::to_string(ms) + "ms indicate " + std::to_string(e.msg_id);
    if (!e.payload.empty()) line += " " + Hex(e.payload);
    line += " channel " + std::to_string(e.channel) + "   # " + NameOf(e.msg_id) + ", " +
            ByteCount(e.length);
    if (!WriteLine(line)) {
        ++mMissed;
        return;
    }
    mLastMs = ms;
    ++mRecorded;
}

void ScenarioRecording::Finish(bool interrupted) {
    if (mFd < 0) return;
    std::string line;
    if (!mStarted) {
        line = "# Ended before the handler was registered: nothing recorded.";
    } else {
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mRegistered)
                .count();
        line = "# Ended after " + std::to_string(ms) + " ms" +
               (interrupted ? ", interrupted" : "") + ": " + std::to_string(mRecorded) +
               (mRecorded == 1 ? " indication recorded" : " indications recorded");
        if (mMissed > 0) line += ", " + std::to_string(mMissed) + " not";
        line += ".";
    }
    WriteLine(line);
    if (mFd >= 0) close(mFd);
    mFd = -1;
}

bool ScenarioRecording::WriteLine(const std::string& line) {
    if (mFd < 0) return false;
    const int failed = WriteAll(mFd, line + "\n");
    if (failed == 0) return true;
    fprintf(stderr, "zemril-gps: listen: writing the recording failed: %s; recording stopped\n",
            strerror(failed));
    close(mFd);
    mFd = -1;
    return false;
}

void ScenarioRecording::Note(const std::string& what) {
    fprintf(stderr, "zemril-gps: listen: %s\n", what.c_str());
    WriteLine("# " + what);
}

}  // namespace zemril_tool
