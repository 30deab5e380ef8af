#include "Report.h"

#include <stdio.h>
#include <zemril-gps/ZEMRilGps.h>

#include "ByteCount.h"
#include "HexCodec.h"

namespace zemril_tool {

using zemril_common::ByteCount;

const char* OpenStatusWords(int status) {
    switch (status) {
        case ZEMRIL_GPS_SUCCESS:
            return "open";
        case ZEMRIL_GPS_NO_CONNECTION:
            return "no radio client helper";
        case ZEMRIL_GPS_OPEN_FAILED:
            return "the open gave no connection: no usable libzemril-client.so, or it refused";
        case ZEMRIL_GPS_REGISTER_FAILED:
            return "the indication handler could not be registered";
        default:
            return "unknown status";
    }
}

const char* RequestStatusWords(int status) {
    switch (status) {
        case ZEMRIL_GPS_SUCCESS:
            return "accepted";
        case ZEMRIL_GPS_NO_CONNECTION:
            return "no connection open";
        case ZEMRIL_GPS_SEND_REFUSED:
            return "refused by the radio client library";
        default:
            return "unknown status";
    }
}

const char* RegisterStatusWords(int status) {
    switch (status) {
        case ZEMRIL_GPS_SUCCESS:
            return "registered";
        case ZEMRIL_GPS_CALLBACK_ALREADY_SET:
            return "another callback is registered already";
        default:
            return "unknown status";
    }
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    std::string out(bytes.size() * 2, '\0');
    zemril_common::EncodeHex(bytes.data(), bytes.size(), &out[0]);
    return out;
}

namespace {

std::string PayloadTail(const Event& e) {
    if (e.payload.empty()) return "";
    std::string tail = ": " + Hex(e.payload);
    if (e.payload.size() < e.length) tail += "...";
    return tail;
}

}  // namespace

std::string DescribeResponse(const Event& e) {
    return "response " + std::to_string(e.msg_id) + ", status " + std::to_string(e.status) + ", " +
           ByteCount(e.length) + PayloadTail(e);
}

std::string DescribeIndication(const Event& e) {
    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(e.msg_id);
    return "indication " + std::to_string(e.msg_id) + " " +
           (row != nullptr ? row->name : "(outside the catalogue)") + ", " + ByteCount(e.length) +
           PayloadTail(e);
}

std::string ListenLine(const Event& e) {
    // Wide enough for any channel, and any length up to the largest payload copied.
    constexpr int kChannelWidth = sizeof("4294967295") - 1;
    constexpr int kLengthWidth = sizeof("1048576 bytes") - 1;
    const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(e.msg_id);
    char columns[256];
    snprintf(columns, sizeof(columns), "%s  %u  %-*s  channel %-*u  %-*s",
             ClockTime(e.when).c_str(), e.msg_id, static_cast<int>(kLongestIndicationName),
             row != nullptr ? row->name : "(outside the catalogue)", kChannelWidth, e.channel,
             kLengthWidth, ByteCount(e.length).c_str());
    std::string line = columns;
    if (e.payload.empty()) {
        // No blanks at the end of a line.
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    }
    line += "  " + Hex(e.payload);
    if (e.payload.size() < e.length) line += "...";
    return line;
}

std::string ClockTime(const timespec& when) {
    struct tm local = {};
    localtime_r(&when.tv_sec, &local);
    char text[32];
    snprintf(text, sizeof(text), "%02d:%02d:%02d.%03ld", local.tm_hour, local.tm_min, local.tm_sec,
             static_cast<long>(when.tv_nsec / 1000000));
    return text;
}

}  // namespace zemril_tool
