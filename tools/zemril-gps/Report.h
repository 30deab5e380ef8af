#pragma once

// How the tool writes what it sees: statuses in words, payloads in hex.

#include <stddef.h>
#include <zemril-gps/ZEMRilGps.h>

#include <string>
#include <vector>

#include "Events.h"

namespace zemril_tool {

constexpr size_t LongestIndicationName() {
    size_t longest = 0;
    for (const zemril_gps::IndicationRow& r : zemril_gps::kIndications) {
        size_t n = 0;
        while (r.name[n] != '\0') ++n;
        if (n > longest) longest = n;
    }
    return longest;
}
// The longest name in the catalogue.
inline constexpr size_t kLongestIndicationName = LongestIndicationName();

// What each of the library's status values means for the call that returned it.
const char* OpenStatusWords(int status);
const char* RequestStatusWords(int status);
const char* RegisterStatusWords(int status);

// Lower-case hex digit pairs; empty for no bytes.
std::string Hex(const std::vector<unsigned char>& bytes);

// "response 210, status 0, 2 bytes: 01ff"
std::string DescribeResponse(const Event& e);
// "indication 4007 RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 3 bytes: 0a0b0c"
std::string DescribeIndication(const Event& e);
// An indication as listen prints it, in columns: time, id, name, channel, length and the
// payload, if any ("..." after it when cut short).
std::string ListenLine(const Event& e);
// "12:34:56.789", local time.
std::string ClockTime(const timespec& when);

}  // namespace zemril_tool
