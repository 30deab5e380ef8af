/*
 * Generates reproducible logcat text of a requested size for timing the trace tool. WriteTraceLog
 * drives it: each round takes either the next line of OurStory, expanded from the library's own
 * text macros, or a randomly picked line of another tag, to which PlatformLines now and then adds
 * crash or dropped-line messages. All of them go through one LogWriter, which stamps the
 * timestamped lines from a single clock, buffers them and counts the bytes that end the loop. No
 * real time, address or random source is used, so the same arguments give the same bytes.
 */
#include "TraceLogs.h"

#include <stdarg.h>
#include <stdint.h>
#include <zemril-gps/GpsLogTexts.h>
#include <zemril-gps/RilClientApi.h>
#include <zemril-gps/RilClientLogTexts.h>
#include <zemril-gps/ZEMRilGps.h>

#include <string>

namespace zemril_bench {
namespace {

// The library's texts, each as its log call expands it: the GPS interface's format and its
// function's name; the binding's format, its class's TAG and its method's name.
#define ZEMRIL_BENCH_GPS(out, tid, TEXT, ...) \
    ZEMRIL_BENCH_EXPANDED(ZEMRIL_BENCH_GPS_WRITE, out, tid, ZEMRIL_GPS_TEXT_##TEXT, ##__VA_ARGS__)
#define ZEMRIL_BENCH_CLIENT(out, tid, TEXT, ...)                                        \
    ZEMRIL_BENCH_EXPANDED(ZEMRIL_BENCH_CLIENT_WRITE, out, tid, ZEMRIL_RILC_TEXT_##TEXT, \
                          ##__VA_ARGS__)
// The extra level is what splits a text macro into arguments: it expands to a priority, a format
// and perhaps more, and its commas separate arguments only when the result is scanned again as the
// call to WRITE.
#define ZEMRIL_BENCH_EXPANDED(WRITE, ...) WRITE(__VA_ARGS__)
#define ZEMRIL_BENCH_GPS_WRITE(out, tid, priority, ...) \
    (out).Ours(tid, priority, ZEMRIL_GPS_LOG_TAG, __VA_ARGS__)
// The class tag is put in right after the format, ahead of the method's name that the text itself
// brings.
#define ZEMRIL_BENCH_CLIENT_WRITE(out, tid, priority, format, ...) \
    (out).Ours(tid, priority, ZEMRIL_RILC_LOG_TAG, format, ZEMRIL_RILC_CLASS_TAG, __VA_ARGS__)

constexpr long kPid = 1303;
constexpr long kSender = 1310;
constexpr long kOtherSender = 1311;
constexpr long kModemThread = 1320;
// The positioning stack runs as this uid in the bug report.
constexpr long kUid = 1000;

// Turns a fixed number into a pointer for the formats to print. It is never dereferenced, and a
// real address could differ from run to run.
void* Address(uint64_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }

// Other tags' lines, as a device's log holds them.
struct OtherLine {
    const char* tag;
    char priority;
    long uid;
    long pid;
    const char* message;
};

// Rows are picked by a random number modulo the table's size, so adding, removing or reordering
// rows changes the generated bug report.
constexpr OtherLine kOtherLines[] = {
    {"ActivityManager", 'I', 1000, 640, "Start proc 4821:com.example.maps/u0a187 for service"},
    {"ActivityManager", 'W', 1000, 640,
     "Slow operation: 152ms so far, now at startProcess: done updating pids map"},
    {"WindowManager", 'D', 1000, 640,
     "relayoutVisibleWindow: Window{5e1c2f u0 com.android.systemui.ImageWallpaper}"},
    {"RILJ", 'D', 1001, 1190, "[UNSL]< UNSOL_RESPONSE_NETWORK_STATE_CHANGED [PHONE0]"},
    {"RILJ", 'D', 1001, 1190, "[4372]> RIL_REQUEST_SIGNAL_STRENGTH [PHONE0]"},
    {"RILJ", 'D', 1001, 1190, "[4372]< RIL_REQUEST_SIGNAL_STRENGTH {RSSI=-71 BER=99} [PHONE0]"},
    {"SurfaceFlinger", 'I', 1000, 598, "Display 0 HWC layers: 4, client composition: 0"},
    {"AudioFlinger", 'W', 1041, 912, "write blocked for 61 msecs, 5 delayed writes, thread 0xe6"},
    {"PackageManager", 'I', 1000, 640,
     "Package com.example.maps codePath changed from /data/app/~~q1 to /data/app/~~q2"},
    {"wpa_supplicant", 'D', 1010, 1077, "wlan0: CTRL-EVENT-SIGNAL-CHANGE above=1 signal=-58"},
    {"NetworkController", 'D', 10096, 1452, "onSignalStrengthsChanged level=3 rssi=-71"},
    {"BatteryService", 'I', 1000, 640, "level:78, scale:100, status:3, health:2, temp:291"},
    {"Zygote", 'I', 0, 470, "Process 4821 exited cleanly (0)"},
    {"chre", 'I', 1000, 702, "Nanoapp 0x476f6f676c00100b sent 2 events in 1000 ms"},
    {"GnssHAL", 'D', 1000, 1270, "gnssSvStatusCb: numSvs=24 usedInFix=11 cn0Max=43.2"},
    {"LocationManagerService", 'D', 1000, 640,
     "request 3a7f21 gps Request[@+1s0ms HIGH_ACCURACY] from com.example.maps(10187)"},
    {"ConnectivityService", 'D', 1000, 640,
     "NetworkAgentInfo [WIFI () - 104] validation passed, score 60"},
    {"bt_stack", 'I', 1002, 1112, "[INFO:btm_sec.cc(4351)] btm_sec_disconnected reason:19"},
    {"vold", 'D', 0, 389, "Sync: /data took 3ms"},
    {"healthd", 'I', 0, 412, "battery l=78 v=4012 t=29.1 h=2 st=3 c=-412000 fc=3987000 chg="},
    {"InputDispatcher", 'I', 1000, 640,
     "Delivering touch to (4821): action: 0x0, toolType: 1, pointers: 1"},
    {"Choreographer", 'I', 10187, 4821,
     "Skipped 31 frames!  The application may be doing too much work on its main thread."},
    {"OpenGLRenderer", 'D', 10187, 4821, "endAllActiveAnimators on 0x7b7f4a7c00 (RippleDrawable)"},
    {"keystore2", 'I', 1017, 551, "system/security/keystore2/src/maintenance.rs:191 - on_user"},
};

// Formats log lines into a memory buffer that reaches the file in large pieces. It does not own
// the FILE: the caller opens and closes it.
class LogWriter {
  public:
    LogWriter(FILE* out, bool uids) : mOut(out), mUids(uids) {}

    // The attribute's 5 and 6 count the implicit this as argument 1. A message is cut at 511
    // characters, and every priority other than error is written as I.
    void Ours(long tid, int priority, const char* tag, const char* format, ...)
        __attribute__((format(printf, 5, 6))) {
        char message[512];
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        Line(kUid, kPid, tid, priority == ZEMRIL_LOG_PRIORITY_ERROR ? 'E' : 'I', tag, message);
    }

    void Other(const OtherLine& o, long tid) {
        Line(o.uid, o.pid, tid, o.priority, o.tag, o.message);
    }

    // Writes a bare line without a timestamp: it counts towards the size but does not advance the
    // clock.
    void Text(const char* text) {
        mBuffer += text;
        mBuffer += '\n';
    }

    // Counts flushed and still buffered bytes together, so the size at which the log ends does not
    // depend on when flushes happen.
    unsigned long long written() const { return mWritten + mBuffer.size(); }
    // The buffer is emptied and counted even after a short write, so a false result means that the
    // log is incomplete and the call cannot be repeated to mend it.
    bool Flush() {
        const bool ok = fwrite(mBuffer.data(), 1, mBuffer.size(), mOut) == mBuffer.size();
        mWritten += mBuffer.size();
        mBuffer.clear();
        return ok;
    }
    // True also when there was nothing to do: below 1 MiB the write is put off, and false means
    // only that a write failed.
    bool FlushWhenFull() { return mBuffer.size() < (1u << 20) || Flush(); }

  private:
    // threadtime, and with -v uid a bug report's; a millisecond between lines.
    void Line(long uid, long pid, long tid, char priority, const char* tag, const char* message) {
        const unsigned long long ms = mMillis++;
        const unsigned long long s = ms / 1000;
        char line[768];
        const int n =
            mUids ? snprintf(line, sizeof(line),
                             "12-30 %02llu:%02llu:%02llu.%03llu %5ld %5ld %5ld %c %-8s: %s\n",
                             6 + s / 3600 % 18, s / 60 % 60, s % 60, ms % 1000, uid, pid, tid,
                             priority, tag, message)
                  : snprintf(line, sizeof(line),
                             "12-30 %02llu:%02llu:%02llu.%03llu %5ld %5ld %c %-8s: %s\n",
                             6 + s / 3600 % 18, s / 60 % 60, s % 60, ms % 1000, pid, tid, priority,
                             tag, message);
        // snprintf returns the length the whole line needs, not what it stored, so the count is
        // limited to the 767 characters the array can hold.
        if (n > 0)
            mBuffer.append(line, static_cast<size_t>(n) < sizeof(line) ? n : sizeof(line) - 1);
    }

    FILE* mOut;
    bool mUids;
    std::string mBuffer;
    unsigned long long mWritten = 0;
    unsigned long long mMillis = 0;
};

// The positioning stack's life in the library's lines, one at a time, round and round: two
// senders (one accepted and answered, one refused), the modem's thread with a forwarded
// indication, a decoded 4101 and an id outside the catalogue.
class OurStory {
  public:
    void Next(LogWriter& out) {
        // Both ids must have a row in the library's catalogue, since the result is dereferenced at
        // once.
        const char* assist =
            zemril_gps::FindIndication(RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA)->name;
        const char* position =
            zemril_gps::FindIndication(RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ)->name;
        // The address moves 16 bytes a step and comes round after 256 steps. Step 16 gives
        // 0x7b4c001120 and, as 16 % 13 is 3, an arrival line. Since 13 does not divide 256, the
        // same case gets different addresses from one round to the next.
        void* data = Address(0x7b4c001020 + (mStep & 0xff) * 16);
        void* callback = Address(0x5d2a40c0);
        switch (mStep++ % 13) {
            case 0:
                ZEMRIL_BENCH_GPS(out, kSender, REQUEST, 210, data, 12, callback);
                break;
            case 1:
                ZEMRIL_BENCH_CLIENT(out, kSender, SEND);
                break;
            case 2:
                // Lengths are written as size_t because a variadic call does not convert an
                // argument to the type its format expects.
                ZEMRIL_BENCH_GPS(out, kModemThread, RESPONSE, 210, 0, data, size_t{2}, 3);
                break;
            case 3:
                ZEMRIL_BENCH_GPS(out, kModemThread, ARRIVED, RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA,
                                 data, size_t{4});
                break;
            case 4:
                ZEMRIL_BENCH_GPS(out, kModemThread, NAMED, assist,
                                 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA);
                break;
            case 5:
                ZEMRIL_BENCH_GPS(out, kOtherSender, REQUEST, 212, data, 1, callback);
                break;
            case 6:
                ZEMRIL_BENCH_CLIENT(out, kOtherSender, SEND);
                break;
            case 7:
                // The refusal comes on the sender's own thread and ends this request; the accepted
                // one was answered on the modem's thread.
                ZEMRIL_BENCH_GPS(out, kOtherSender, SEND_FAILED);
                break;
            case 8:
                ZEMRIL_BENCH_GPS(out, kModemThread, ARRIVED, RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ,
                                 data, size_t{1});
                break;
            case 9:
                ZEMRIL_BENCH_GPS(out, kModemThread, NAMED, position,
                                 RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ);
                break;
            case 10:
                ZEMRIL_BENCH_GPS(out, kModemThread, STATE, "START", 1);
                break;
            case 11:
                ZEMRIL_BENCH_GPS(out, kModemThread, ARRIVED, 4050, data, size_t{0});
                break;
            default:
                ZEMRIL_BENCH_GPS(out, kModemThread, UNKNOWN_ID, 4050);
                break;
        }
    }

  private:
    unsigned long long mStep = 0;
};

// A small generator of the same numbers every run.
class Random {
  public:
    // A xorshift step: each line folds a shifted copy of the state into itself. A state of zero
    // would stay zero for ever, but a nonzero one never becomes zero.
    uint64_t Next() {
        mState ^= mState << 13;
        mState ^= mState >> 7;
        mState ^= mState << 17;
        return mState;
    }

  private:
    // The fixed seed makes every run draw the same sequence; it has to be nonzero.
    uint64_t mState = 0x9e3779b97f4a7c15ull;
};

constexpr const char* kBugReportHeader[] = {
    "========================================================",
    "== dumpstate: 2026-12-30 06:00:00",
    "========================================================",
    "",
    "Build: AP3A.241005.015",
    "Bootloader: slider-1.3-11235813",
    "Radio: g5300q-241205-241218-B-12834531",
    "Uptime: up 0 weeks, 0 days, 1 hour, 2 minutes",
    "",
    "------ SYSTEM LOG (logcat -v threadtime -v printable -v uid -d *:v) ------",
    "--------- beginning of main",
};

// The platform's lines of another process's crash, and of logd's dropped lines, now and
// then among the rest.
constexpr unsigned long kChattyEvery = 20011;
// Neither interval shares a factor with 50, so their multiples seldom fall on the rounds given to
// the library's lines, where PlatformLines is not called. The first dropped-line message comes at
// round 20011; the one due at round 1,000,550 is left out.
constexpr unsigned long kCrashEvery = 100003;

void PlatformLines(unsigned long long i, LogWriter& out) {
    if (i % kChattyEvery == 0) {
        out.Other({"chatty", 'I', 1000, 640, "uid=1000(system) Binder:640_1 expire 12 lines"}, 655);
    }
    if (i % kCrashEvery == 0) {
        // The crash is told by two processes: libc in the dying process 4821 on its thread 4840,
        // then DEBUG from process 4901. The ids inside the messages repeat those numbers and have
        // to be changed together with them.
        out.Other({"libc", 'F', 10187, 4821,
                   "Fatal signal 11 (SIGSEGV), code 1 (SEGV_MAPERR), fault addr 0x0 in tid 4840 "
                   "(RenderThread), pid 4821 (example.maps)"},
                  4840);
        out.Other({"DEBUG", 'F', 1000, 4901,
                   "pid: 4821, tid: 4840, name: RenderThread  >>> com.example.maps <<<"},
                  4901);
        out.Other({"DEBUG", 'F', 1000, 4901,
                   "      #00 pc 000000000004e7c8  /system/lib64/libhwui.so (RenderThread+40)"},
                  4901);
    }
}

}  // namespace

// The size is checked before each round, so the log runs past `bytes` by up to one round and the
// closing line. With 0 bytes a bug report still has its header and closing line, while the other
// log is empty.
bool WriteTraceLog(TraceLog log, unsigned long long bytes, FILE* out) {
    const bool bug_report = log == TraceLog::kBugReport;
    LogWriter writer(out, bug_report);
    OurStory story;
    Random random;
    if (bug_report) {
        for (const char* line : kBugReportHeader) writer.Text(line);
    }
    constexpr size_t kOthers = sizeof(kOtherLines) / sizeof(kOtherLines[0]);
    // Counting starts at 1 because 0 is a multiple of every interval and would set them all off in
    // the first round.
    for (unsigned long long i = 1; writer.written() < bytes; ++i) {
        // In a bug report rounds 50, 100, 150 and so on belong to the library; in the other log
        // every round does.
        if (!bug_report || i % 50 == 0) {
            story.Next(writer);
        } else {
            const OtherLine& o = kOtherLines[random.Next() % kOthers];
            // The thread id is the process id plus 0 to 39, so RILJ's lines come from 1190 to
            // 1229. The row and the thread are drawn in separate statements, which fixes the order
            // of the two draws.
            writer.Other(o, o.pid + static_cast<long>(random.Next() % 40));
            PlatformLines(i, writer);
        }
        if (!writer.FlushWhenFull()) return false;
    }
    if (bug_report) writer.Text("------ 12.345s was the duration of 'SYSTEM LOG' ------");
    // fwrite may leave data in stdio's own buffer, so a full disk may show only at fflush; both
    // must succeed.
    return writer.Flush() && fflush(out) == 0;
}

}  // namespace zemril_bench
