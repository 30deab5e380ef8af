#pragma once

// The lines that divide a bug report's text (dumpstate's) into sections, and logcat's own
// lines between buffers. A pure function of one line: what the line is, no state. Which
// section holds which buffers, and of which boot, is said by each kind:
//
//   ------ SYSTEM LOG (logcat -v threadtime -v printable -v uid -d *:v) ------   kSystemLog
//   ------ EVENT LOG (logcat -b events ...) ------                               kEventLog
//   ------ RADIO LOG (logcat -b radio ...) ------                                kRadioLog
//   ------ LAST LOGCAT (logcat -L ...) ------                                    kLastLogcat
//   ------ KERNEL LOG (dmesg) ------, any other ------ NAME (...) ------         kOtherSection
//   ------ 0.512s was the duration of 'SYSTEM LOG' ------                       kSectionEnd
//   *** command 'logcat ...' timed out after 10.000s (killing pid 1234)         kTimedOut
//   *** command 'logcat ...' failed: exit code 1                                 kFailed
//   --------- beginning of main, --------- switch to radio                       kBufferStart

#include <string_view>

namespace zemril_trace {

struct SectionLine {
    enum Kind : unsigned char {
        kNone,          // not one of these lines
        kSystemLog,     // this boot's main, system and crash buffers
        kEventLog,      // this boot's events buffer
        kRadioLog,      // this boot's radio buffer
        kLastLogcat,    // the previous boot's buffers, as logd kept them
        kOtherSection,  // a section that holds no log to read
        kSectionEnd,    // a section's end, with how long it took
        kTimedOut,      // dumpstate stopped the section's command: what it wrote is all of it
        kFailed,        // the section's command failed: what it wrote may not be all of it
        kBufferStart,   // logcat's line before the lines of a buffer
    };
    Kind kind = kNone;
    // The section's name ("SYSTEM LOG"), the one a kSectionEnd closes, or the buffer's
    // ("main").
    std::string_view name;
    // kBufferStart: whether it is logcat's "beginning of" a buffer, its dump's first line,
    // rather than its "switch to" another buffer within one dump.
    bool begins = false;
    // What the section ran, or the command that timed out or failed: "logcat -v threadtime
    // ...". Empty when the line gives none.
    std::string_view command;
    // kSectionEnd: how long the section took; kTimedOut: after how long it was stopped; -1
    // when the line gives no number.
    double seconds = -1;
    long pid = -1;             // kTimedOut: the pid dumpstate killed, -1 when not given
    std::string_view failure;  // kFailed: "exit code 1", "killed by signal 9"
};

// What `line` (without its newline) is.
SectionLine ReadSectionLine(std::string_view line);

// The kind's name, as the tests and messages say it: "system log", "last logcat", ...
const char* SectionKindName(SectionLine::Kind kind);

}  // namespace zemril_trace
