/*
 * Reads a log line back into the values that were printed into it, by running the library's own
 * format strings in reverse. Recognise goes through kTextRows, built from the library headers'
 * macros, and takes the first row of the line's tag whose format fits. Match compares the literal
 * characters and lets ReadField parse each free conversion into a Field; Read then moves the
 * fields into the Record and checks some of them against the library's tables. A line that fails
 * any of these steps is not recognised.
 */
#include "LibraryTexts.h"

#include <limits.h>
#include <string.h>
#include <zemril-gps/RilClientApi.h>
#include <zemril-gps/ZEMRilGps.h>

#include <string_view>

#include "HexCodec.h"

namespace zemril_trace {
namespace {

constexpr TextRow GpsRow(Text text, const char* name, int priority, const char* format,
                         const char* function = nullptr) {
    return {text, name, LogTag::kGps, priority, format, {function, nullptr}};
}

// The binding's first %s is always its class's TAG.
constexpr TextRow ClientRow(Text text, const char* name, int priority, const char* format,
                            const char* method) {
    // Match compares the tag and the method as literal text, so they use up no Field and do not
    // shift the numbering that Read relies on.
    return {text, name, LogTag::kClient, priority, format, {ZEMRIL_RILC_CLASS_TAG, method}};
}

// The entry points' names, as the binding prints a missing one.
constexpr const char* kEntryPoints[] = {
#define ZEMRIL_TRACE_ENTRY_POINT(Name, NAME) "RILC_" #Name,
    ZEMRIL_RILC_ENTRY_POINTS(ZEMRIL_TRACE_ENTRY_POINT)
#undef ZEMRIL_TRACE_ENTRY_POINT
};

// 4101's state names.
constexpr const char* kStates[] = {
#define ZEMRIL_TRACE_STATE(value, name) #name,
    ZEMRIL_GPS_POSITION_UPDATE_STATES(ZEMRIL_TRACE_STATE)
#undef ZEMRIL_TRACE_STATE
        ZEMRIL_GPS_POSITION_UPDATE_OTHER,
};

constexpr size_t kMaxFields = 5;
constexpr size_t kMaxWord = 64;

// A conversion's value, as printf wrote it.
struct Field {
    long long number = 0;   // %d
    uint64_t value = 0;     // %zu, %p, %x
    bool null = false;      // %p
    size_t digits = 0;      // %x: how many were printed
    std::string_view word;  // %s
};

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads one value of conversion `kind` ('d', 'u', 'p', 'x' or 's') at text[*i]. Strict:
// exactly what printf writes.
bool ReadField(std::string_view text, size_t* i, char kind, Field* f) {
    // Works on a copy of the position, so *i moves only when a whole value was read.
    size_t k = *i;
    const size_t n = text.size();
    switch (kind) {
        case 'd': {
            const bool negative = k < n && text[k] == '-';
            if (negative) ++k;
            long long value = 0;
            size_t digits = 0;
            while (k < n && text[k] >= '0' && text[k] <= '9') {
                // Ten digits are enough for any int and cannot overflow value; the range is tested
                // below, where 2147483648 is refused and -2147483648 is taken.
                if (++digits > 10) return false;
                value = value * 10 + (text[k++] - '0');
            }
            if (digits == 0) return false;
            if (negative) value = -value;
            if (value < INT_MIN || value > INT_MAX) return false;
            f->number = value;
            break;
        }
        case 'u': {
            uint64_t value = 0;
            size_t digits = 0;
            while (k < n && text[k] >= '0' && text[k] <= '9') {
                const uint64_t d = static_cast<uint64_t>(text[k++] - '0');
                // Tests before multiplying: for the last digit of 18446744073709551615, d is 5 and
                // the limit 1844674407370955161 equals value, so it is taken; with a last 6 the
                // limit is one lower and the number is refused.
                if (++digits > 20 || value > (UINT64_MAX - d) / 10) return false;
                value = value * 10 + d;
            }
            if (digits == 0) return false;
            f->value = value;
            break;
        }
        case 'p': {
            static constexpr std::string_view kNil = "(nil)";
            if (text.substr(k, kNil.size()) == kNil) {
                f->value = 0;
                f->null = true;
                k += kNil.size();
                break;
            }
            if (k + 1 >= n || text[k] != '0' || text[k + 1] != 'x') return false;
            k += 2;
            [[fallthrough]];
        }
        case 'x': {
            // An unsigned int has at most 8 hex digits and a 64-bit pointer 16, so neither can
            // overflow value. 'p' arrives here with its 0x already passed.
            const size_t max_digits = kind == 'x' ? 8 : 16;
            uint64_t value = 0;
            size_t digits = 0;
            while (k < n && zemril_common::HexDigitValue(text[k]) >= 0) {
                if (++digits > max_digits) return false;
                value = value * 16 + static_cast<uint64_t>(zemril_common::HexDigitValue(text[k++]));
            }
            if (digits == 0) return false;
            f->value = value;
            f->null = value == 0;
            f->digits = digits;
            break;
        }
        case 's': {
            const size_t start = k;
            while (k < n && IsWordChar(text[k])) {
                if (k - start == kMaxWord) return false;
                ++k;
            }
            if (k == start) return false;
            f->word = text.substr(start, k - start);
            break;
        }
        default:
            return false;
    }
    *i = k;
    return true;
}

// The conversion at format[*p] (just past its '%'), as one of ReadField's kinds; moves *p
// to its last character. 0 for one the library's texts do not use.
char Conversion(const char* format, size_t* p) {
    size_t k = *p;
    while (format[k] >= '0' && format[k] <= '9') ++k;  // width and zero padding: "%02x"
    if (format[k] == 'z') ++k;                         // "%zu"
    const char c = format[k];
    *p = k;
    switch (c) {
        case 'd':
        case 'p':
        case 'x':
        case 's':
            return c;
        case 'u':
            return 'u';
        // Flags, precisions and a length such as the l of "%ld" end here, and Match then refuses
        // the row.
        default:
            return 0;
    }
}

// The format without the blanks it ends in: a line's message is read without them.
size_t TrimmedLength(const char* format) {
    size_t n = strlen(format);
    while (n > 0 && format[n - 1] == ' ') --n;
    return n;
}

// Whether `text` is what `row`'s format prints, whole, with the values of its free
// conversions read into `fields`.
bool Match(std::string_view text, const TextRow& row, Field* fields) {
    const char* format = row.format;
    const size_t length = TrimmedLength(format);
    size_t i = 0;
    // How many of row.fixed were used up; 2 means that every later %s is read as a free word.
    size_t fixed = 0;
    size_t field = 0;
    for (size_t p = 0; p < length; ++p) {
        if (format[p] != '%') {
            if (i >= text.size() || text[i] != format[p]) return false;
            ++i;
            continue;
        }
        ++p;
        const char kind = Conversion(format, &p);
        if (kind == 0) return false;
        if (kind == 's' && fixed < 2 && row.fixed[fixed] != nullptr) {
            const std::string_view name = row.fixed[fixed++];
            if (text.substr(i, name.size()) != name) return false;
            i += name.size();
            continue;
        }
        fixed = 2;  // the fixed names come first
        if (field == kMaxFields || !ReadField(text, &i, kind, &fields[field++])) return false;
    }
    // Text left over refuses the row, so a line that merely begins like a format is not taken for
    // it.
    return i == text.size();
}

// %d shows an unsigned id above INT_MAX as negative; the cast brings it back, -1 becoming
// 4294967295.
unsigned int AsId(long long logged) { return static_cast<unsigned int>(logged); }

// Hands back the table's own string, not the line's, so the Record can keep it after the line is
// gone.
template <size_t N>
const char* Known(std::string_view word, const char* const (&table)[N]) {
    for (const char* name : table) {
        if (word == name) return name;
    }
    return nullptr;
}

// The values of `r`'s text taken from its fields; false when they do not go together.
bool Read(const Field* f, Record* r) {
    // The indexes count free conversions in the order the format prints them; a change to a
    // format's conversions must be followed here.
    switch (r->text) {
        case Text::REGISTERED:
        case Text::REGISTER_REFUSED:
            r->pointer = f[0].value;
            r->pointer_null = f[0].null;
            break;
        case Text::ARRIVED:
            r->id = AsId(f[0].number);
            r->pointer = f[1].value;
            r->pointer_null = f[1].null;
            r->length = f[2].value;
            break;
        case Text::UNKNOWN_ID:
        case Text::RESPONSE_UNKNOWN:
            r->id = AsId(f[0].number);
            break;
        case Text::NAMED: {
            r->id = AsId(f[1].number);
            const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(r->id);
            // Name and id are both in the line and must be a pair from the library's table; an
            // unknown id fails too.
            if (row == nullptr || f[0].word != row->name) return false;
            break;
        }
        case Text::STATE: {
            r->word = Known(f[0].word, kStates);
            // The byte is printed as a signed char widened to int: 0x80 and above show as
            // eight digits.
            const uint64_t v = f[1].value;
            const bool two_digits = f[1].digits == 2 && v <= 0x7f;
            // "ffffff85" gives the byte 0x85 and the state -123; "05" gives 5. A bare "85" fits
            // neither shape and is refused.
            const bool widened = f[1].digits == 8 && v >= 0xffffff80;
            if (r->word == nullptr || !(two_digits || widened)) return false;
            r->byte = static_cast<unsigned char>(v & 0xff);
            const int state = static_cast<signed char>(r->byte);
            if (strcmp(zemril_gps::PositionUpdateStateName(state), r->word) != 0) return false;
            break;
        }
        case Text::REQUEST:
            r->id = AsId(f[0].number);
            r->number = f[2].number;
            r->pointer = f[3].value;
            r->pointer_null = f[3].null;
            break;
        case Text::INVALID_LENGTH:
            r->number = f[0].number;
            break;
        case Text::RESPONSE:
            r->id = AsId(f[0].number);
            r->number = f[1].number;
            r->length = f[3].value;
            r->channel = AsId(f[4].number);
            break;
        case Text::DLSYM_FAILED:
            r->word = Known(f[0].word, kEntryPoints);
            if (r->word == nullptr) return false;
            break;
        // The other texts have no value kept: the Record holds just their text and tag.
        default:
            break;
    }
    return true;
}

}  // namespace

// RowOf indexes this table by the Text value, so the enum must list the GPS texts first, then the
// binding's, each in its macro's order. The text macros stand for several arguments, the priority
// and the format among them.
const TextRow kTextRows[] = {
#define ZEMRIL_TRACE_GPS_ROW(NAME) GpsRow(Text::NAME, #NAME, ZEMRIL_GPS_TEXT_##NAME),
    ZEMRIL_GPS_LOG_TEXTS(ZEMRIL_TRACE_GPS_ROW)
#undef ZEMRIL_TRACE_GPS_ROW
#define ZEMRIL_TRACE_CLIENT_ROW(NAME) ClientRow(Text::NAME, #NAME, ZEMRIL_RILC_TEXT_##NAME),
        ZEMRIL_RILC_LOG_TEXTS(ZEMRIL_TRACE_CLIENT_ROW)
#undef ZEMRIL_TRACE_CLIENT_ROW
};
const size_t kTextRowCount = sizeof(kTextRows) / sizeof(kTextRows[0]);

const TextRow& RowOf(Text text) { return kTextRows[static_cast<size_t>(text)]; }

bool Recognise(const LogLine& line, Record* r) {
    Field f[kMaxFields];
    for (size_t k = 0; k < kTextRowCount; ++k) {
        const TextRow& row = kTextRows[k];
        if (row.tag != line.tag) continue;
        // A row that failed halfway leaves values behind, and a leftover would mix with the next
        // row's.
        for (Field& x : f) x = Field{};
        if (!Match(line.message, row, f)) continue;
        *r = Record{};
        r->text = row.text;
        r->tag = row.tag;
        // The first fitting row is final: when Read refuses its values no later row is tried, and
        // *r is left partly filled. When no row fits, *r is untouched.
        return Read(f, r);
    }
    return false;
}

}  // namespace zemril_trace
