#pragma once

// The library's own log texts, as its public headers write them (GpsLogTexts.h and
// RilClientLogTexts.h), and the matcher that recognises a line's message as one of them.
// A format is read by its printf conversions: a %s the library fills with a fixed name
// (a function, the class's TAG, a method) must show that name, and every other conversion
// is read back as the value printf wrote.

#include <stddef.h>
#include <stdint.h>

#include "LogLine.h"

namespace zemril_trace {

// One per text of the two tables, under the table's own name for it.
enum class Text : unsigned char {
#define ZEMRIL_TRACE_TEXT_ENUMERATOR(NAME) NAME,
    ZEMRIL_GPS_LOG_TEXTS(ZEMRIL_TRACE_TEXT_ENUMERATOR)
        ZEMRIL_RILC_LOG_TEXTS(ZEMRIL_TRACE_TEXT_ENUMERATOR)
#undef ZEMRIL_TRACE_TEXT_ENUMERATOR
};

struct TextRow {
    Text text;
    const char* name;  // the table's name for it, such as "SEND_FAILED"
    LogTag tag;
    int priority;        // ZEMRIL_LOG_PRIORITY_INFO or _ERROR
    const char* format;  // the printf format, as the library passes it
    // What the library prints for the format's first %s conversions, in order; null past
    // the last of them.
    const char* fixed[2];
};

// Every text the library logs, the GPS service interface's first.
extern const TextRow kTextRows[];
extern const size_t kTextRowCount;

// The row of `text`.
const TextRow& RowOf(Text text);

// One of the library's lines, with what it says.
struct Record {
    Text text;
    LogTag tag;
    unsigned int id;
    long long number;  // data_len, a response's status
    uint64_t length;
    unsigned int channel;
    uint64_t pointer;  // RegisterCallback's callback, a request's callback, an arrival's data
    bool pointer_null;
    const char* word;  // a 4101 state's name or an entry point's, from a static table
    unsigned char byte;
};

// The record of `line`'s message, when it is one of the library's texts whole: false when
// it is none of them, or one in form but not in content (a name that does not go with its
// id, a state that does not go with its byte, an entry point the binding does not have).
bool Recognise(const LogLine& line, Record* r);

}  // namespace zemril_trace
