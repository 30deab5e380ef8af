// The lines that divide a bug report's text, read one at a time: the sections that hold
// this boot's buffers and the previous boot's, the others, their ends, a command that
// timed out or failed, logcat's lines between buffers; and lines that only look like them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lines/BugReportSections.h"

using namespace zemril_trace;

namespace {

// The kind, and each field the line gave.
std::string Describe(const SectionLine& s) {
    std::ostringstream out;
    out << SectionKindName(s.kind);
    if (!s.name.empty()) out << " [" << s.name << "]";
    if (!s.command.empty()) out << " command [" << s.command << "]";
    if (s.seconds >= 0) out << " " << s.seconds << " s";
    if (s.pid >= 0) out << " pid " << s.pid;
    if (!s.failure.empty()) out << " failure [" << s.failure << "]";
    return out.str();
}

TEST(BugReportSections, EachLineIsWhatItSays) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"------ SYSTEM LOG (logcat -v threadtime -v printable -v uid -d *:v) ------",
         "system log [SYSTEM LOG] command [logcat -v threadtime -v printable -v uid -d *:v]"},
        {"------ EVENT LOG (logcat -b events -v threadtime -v printable -v uid -d *:v) ------",
         "event log [EVENT LOG] command [logcat -b events -v threadtime -v printable -v uid -d "
         "*:v]"},
        {"------ RADIO LOG (logcat -b radio -v threadtime -v printable -v uid -d *:v) ------\r",
         "radio log [RADIO LOG] command [logcat -b radio -v threadtime -v printable -v uid -d "
         "*:v]"},
        {"------ LAST LOGCAT (logcat -L -b all -v threadtime -v printable -v uid -d *:v) ------",
         "last logcat [LAST LOGCAT] command [logcat -L -b all -v threadtime -v printable -v uid "
         "-d *:v]"},
        {"------ KERNEL LOG (dmesg) ------", "other section [KERNEL LOG] command [dmesg]"},
        {"------ DUMPSYS CRITICAL ------", "other section [DUMPSYS CRITICAL]"},
        {"------ 0.512s was the duration of 'SYSTEM LOG' ------", "end [SYSTEM LOG] 0.512 s"},
        {"------ 12s was the duration of 'DUMPSYS' ------", "end [DUMPSYS] 12 s"},
        {"*** command 'logcat -v threadtime -v printable -v uid -d *:v' timed out after 10.000s "
         "(killing pid 1234)",
         "timed out command [logcat -v threadtime -v printable -v uid -d *:v] 10 s pid 1234"},
        {"*** command 'logcat -b radio -d' timed out after 2.5s",
         "timed out command [logcat -b radio -d] 2.5 s"},
        {"*** command 'logcat -L -d' failed: exit code 1",
         "failed command [logcat -L -d] failure [exit code 1]"},
        {"--------- beginning of main", "buffer start [main]"},
        {"--------- switch to radio", "buffer start [radio]"},
        // Lines that only look like them.
        {"------------------------------------------------------------", "none"},
        {"------  ------", "none"},
        {"--------- beginning of ", "none"},
        {"*** something else", "none"},
        {"12-30 06:28:47.123  1303  1306 I LibZEMRil-Gps: ------ SYSTEM LOG (x) ------", "none"},
        {"", "none"},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Describe(ReadSectionLine(line)), expected);
    }
}

}  // namespace
