#include "Recording.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zemril-gps/ZEMRilGps.h>

#include <atomic>
#include <limits>

#include "ByteCount.h"
#include "Interrupts.h"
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

// The longest rule the recording writes, with its comment, fits a scenario's line.
static_assert(sizeof("after 3600000ms indicate 4294967295 ") - 1 + 2 * kScenarioMaxPayload +
                      sizeof(" channel 4294967295   # ") - 1 + kLongestIndicationName +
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

// Whether `path` is the file the modem's scenario variable names.
bool IsThePlayedScenario(const char* path) {
    const char* scenario = getenv(ZEMRIL_SCENARIO_VARIABLE);
    if (scenario == nullptr || scenario[0] == '\0') return false;
    struct stat a;
    struct stat b;
    return stat(path, &a) == 0 && stat(scenario, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

std::string NotRegular(mode_t mode) {
    return std::string("is ") + KindOf(mode) +
           ", not a regular file: a recording is written to a regular file only";
}

// Room kept after every line but the last for the note that ends the file, the longest
// of which is well short of it.
constexpr off_t kNoteRoom = 1024;
// Room reserved past the end: the longest line there is and the note after it.
constexpr off_t kReserve = 8192;
static_assert(static_cast<off_t>(kScenarioMaxLineLength) + 1 + kNoteRoom <= kReserve,
              "the reserve must hold the longest line and the note after it");

// The recording the interrupt watcher ends, if the process leaves without the main thread.
std::atomic<ScenarioRecording*> gActive{nullptr};

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ScenarioRecording::~ScenarioRecording() {
    ScenarioRecording* self = this;
    if (gActive.compare_exchange_strong(self, nullptr)) SetLastWords(nullptr);
    Close();
}

bool ScenarioRecording::Create(const char* path, std::string* error) {
    if (IsThePlayedScenario(path)) {
        *error = std::string("is the scenario the emulated modem plays (") +
                 ZEMRIL_SCENARIO_VARIABLE + "): recording would overwrite it";
        return false;
    }
    // Never opened when it is not a regular file, and opened without blocking, should it
    // have become one since: a FIFO would hold the open until a reader came.
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        *error = NotRegular(st.st_mode);
        return false;
    }
    constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path, kFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) fd = open(path, kFlags | O_TRUNC);
    if (fd < 0) {
        *error = std::string("cannot be written: ") + strerror(errno);
        return false;
    }
    const bool examined = fstat(fd, &st) == 0;
    if (!examined || !S_ISREG(st.st_mode)) {
        *error = examined ? NotRegular(st.st_mode)
                          : std::string("cannot be written: ") + strerror(errno);
        close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    std::lock_guard<std::mutex> guard(mLock);
    const LibraryCall marked("writing the recording");
    mFd = fd;
    mEnd = 0;
    mSizeLimit = std::numeric_limits<off_t>::max();
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < static_cast<rlim_t>(mSizeLimit)) {
        mSizeLimit = static_cast<off_t>(limit.rlim_cur);
    }
    mReserving = true;

    const time_t now = time(nullptr);
    struct tm local = {};
    char when[64] = "at an unknown time";
    if (localtime_r(&now, &local) != nullptr) {
        strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S %z", &local);
    }
    int failed = 0;
    const Written header = Append(
        std::string("# Recorded by zemril-gps listen --record, begun ") + when + ".\n" + kHeader,
        false, &failed);
    if (header != Written::kWhole) {
        *error = std::string("cannot be written: ") +
                 (failed == EFBIG && mSizeLimit != std::numeric_limits<off_t>::max()
                      ? "the file size limit of " + ByteCount(static_cast<uint64_t>(mSizeLimit)) +
                            " leaves no room for a recording"
                      : strerror(failed));
        Close();
        // An empty file would replay as a modem that raises nothing.
        unlink(path);
        return false;
    }
    mCreated = true;
    gActive.store(this);
    SetLastWords(LastWords);
    return true;
}

void ScenarioRecording::Start(Clock::time_point registered) {
    mRegistered = registered;
    mStarted = true;
}

void ScenarioRecording::Record(const Event& e) {
    if (!mCreated) return;
    std::lock_guard<std::mutex> guard(mLock);
    const LibraryCall marked("writing the recording");
    if (!mStarted) Start(e.arrived);
    RecordOne(e);
    if (e.dropped_after == 0) return;
    mMissed += e.dropped_after;
    if (mFd >= 0 && !mStopped) {
        Note("not recorded: " + Plural(e.dropped_after, "indication", "indications") +
             " after this one: the tool fell behind and dropped " +
             (e.dropped_after == 1 ? "it" : "them"));
    }
}

void ScenarioRecording::RecordOne(const Event& e) {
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
    if (!WriteLine(line, Described(e, ms))) {
        ++mMissed;
        return;
    }
    mLastMs = ms;
    ++mRecorded;
}

void ScenarioRecording::Finish(const char* how, size_t left, size_t left_dropped) {
    if (!mCreated) return;
    std::lock_guard<std::mutex> guard(mLock);
    const LibraryCall marked("writing the recording");
    mMissed += left + left_dropped;
    // Stopped on a write that failed: its note is the last line.
    if (mFd < 0) return;
    End(how, left, left_dropped);
}

void ScenarioRecording::End(const char* how, size_t left, size_t left_dropped) {
    std::string line;
    if (!mStarted) {
        line = "# Ended before the handler was registered";
        if (how != nullptr) line += std::string(", ") + how;
        line += ": nothing recorded.";
    } else {
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mRegistered)
                .count();
        line = "# Ended after " + std::to_string(ms) + " ms" +
               (how != nullptr ? std::string(", ") + how : std::string()) +
               Counts(left, left_dropped) + ".";
    }
    int failed = 0;
    // When even this fails, the file ends on its last whole line.
    Append(line, true, &failed);
    Close();
}

std::string ScenarioRecording::Counts(size_t left, size_t left_dropped) const {
    std::string counts = ": " + Plural(mRecorded, "indication recorded", "indications recorded");
    if (mMissed > 0) counts += ", " + std::to_string(mMissed) + " not";
    if (left > 0 || left_dropped > 0) {
        counts += " (" + std::to_string(left) + " still queued when it stopped";
        if (left_dropped > 0) {
            counts += ", " + std::to_string(left_dropped) + " dropped as the tool fell behind";
        }
        counts += ")";
    }
    return counts;
}

ScenarioRecording::Written ScenarioRecording::Append(const std::string& text, bool last,
                                                     int* error) {
    const std::string line = text + "\n";
    const off_t length = static_cast<off_t>(line.size());
    if (length + (last ? 0 : kNoteRoom) > mSizeLimit - mEnd) {
        *error = EFBIG;
        return Written::kNot;
    }
    for (off_t done = 0; done < length;) {
        const ssize_t n =
            pwrite(mFd, line.data() + done, static_cast<size_t>(length - done), mEnd + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            // Back to the last whole line; should even that fail, nothing more can be done.
            if (done > 0 && ftruncate(mFd, mEnd) != 0) *error = errno;
            return Written::kNot;
        }
        done += n;
    }
    mEnd += length;
    if (last || !mReserving) return Written::kWhole;
    int reserved;
    do {
        reserved = fallocate(mFd, FALLOC_FL_KEEP_SIZE, mEnd, kReserve);
    } while (reserved != 0 && errno == EINTR);
    if (reserved == 0) return Written::kWhole;
    if (errno == ENOSPC || errno == EDQUOT) {
        *error = errno;
        return Written::kWholeButFull;
    }
    // The file system keeps no room for a file: from now on each line is just written.
    mReserving = false;
    return Written::kWhole;
}

bool ScenarioRecording::WriteLine(const std::string& line, const std::string& what) {
    int failed = 0;
    switch (Append(line, false, &failed)) {
        case Written::kWhole:
            return true;
        case Written::kWholeButFull:
            Stop("the device has no room left after " + what + " (" + strerror(failed) +
                 "); what follows is not recorded");
            return true;
        case Written::kNot:
            break;
    }
    if (failed == EFBIG && mSizeLimit != std::numeric_limits<off_t>::max()) {
        Stop("the file size limit of " + ByteCount(static_cast<uint64_t>(mSizeLimit)) +
             " leaves no room for " + what + "; it and what follows are not recorded");
    } else {
        Stop("writing " + what + " failed (" + strerror(failed) +
             "); it and what follows are not recorded");
    }
    return false;
}

void ScenarioRecording::Note(const std::string& what) {
    fprintf(stderr, "zemril-gps: listen: %s\n", what.c_str());
    WriteLine("# " + what, "a note");
}

void ScenarioRecording::Stop(const std::string& why) {
    fprintf(stderr, "zemril-gps: listen: recording stopped: %s\n", why.c_str());
    int failed = 0;
    Append("# recording stopped: " + why, true, &failed);
    mStopped = true;
    Close();
}

void ScenarioRecording::Close() {
    if (mFd < 0) return;
    // Drops the room reserved past the end.
    if (ftruncate(mFd, mEnd) != 0) {
    }
    close(mFd);
    mFd = -1;
}

void ScenarioRecording::LastWords(const char* why) {
    ScenarioRecording* r = gActive.load();
    if (r == nullptr) return;
    // The main thread may be the one that does not return, in the middle of a line: then
    // the file ends on the line before.
    std::unique_lock<std::mutex> held(r->mLock, std::try_to_lock);
    if (!held.owns_lock() || r->mFd < 0) return;
    r->End(why, 0, 0);
}

}  // namespace zemril_tool
