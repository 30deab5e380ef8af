#include "LineGlance.h"

#include <stdint.h>
#include <string.h>

#include "LineCursor.h"

namespace zemril_trace {
namespace {

constexpr size_t kKeyLength = 4;

// Four characters as one number, the same on every host.
constexpr uint32_t Key(const char* p) {
    return static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

constexpr uint32_t FirstKey(std::string_view tag) { return Key(tag.data()); }
constexpr uint32_t LastKey(std::string_view tag) {
    return Key(tag.data() + tag.size() - kKeyLength);
}

constexpr size_t kKeyCount = 2 + sizeof(kTagsReadInFull) / sizeof(kTagsReadInFull[0]);

// The first and the last four characters of each tag worth reading.
struct Keys {
    uint32_t key[kKeyCount];
};

template <typename KeyOf>
constexpr Keys MakeKeys(KeyOf key_of) {
    Keys keys{};
    keys.key[0] = key_of(kGpsTag);
    keys.key[1] = key_of(kClientTag);
    for (size_t i = 0; i < kKeyCount - 2; ++i) keys.key[i + 2] = key_of(kTagsReadInFull[i]);
    return keys;
}

constexpr bool AllLongEnough() {
    if (kGpsTag.size() < kKeyLength || kClientTag.size() < kKeyLength) return false;
    for (std::string_view t : kTagsReadInFull) {
        if (t.size() < kKeyLength) return false;
    }
    return true;
}
static_assert(AllLongEnough(), "the glance tells tags apart by their last four characters");

constexpr Keys kFirstKeys = MakeKeys(FirstKey);
constexpr Keys kLastKeys = MakeKeys(LastKey);

// The characters the keys start with, for a first look that settles most tags.
struct Starts {
    bool start[256];
};
constexpr Starts MakeStarts(const Keys& keys) {
    Starts s{};
    for (uint32_t k : keys.key) s.start[k & 0xff] = true;
    return s;
}
constexpr Starts kFirstStarts = MakeStarts(kFirstKeys);
constexpr Starts kLastStarts = MakeStarts(kLastKeys);

bool AnyIs(const Keys& keys, const Starts& starts, const char* p) {
    if (!starts.start[static_cast<unsigned char>(p[0])]) return false;
    const uint32_t key = Key(p);
    for (uint32_t k : keys.key) {
        if (k == key) return true;
    }
    return false;
}

// Whether a tag that ends before `end` may be one worth reading.
bool MayEndOneWorthReading(const char* begin, const char* end) {
    return end - begin < static_cast<ptrdiff_t>(kKeyLength) ||
           AnyIs(kLastKeys, kLastStarts, end - kKeyLength);
}

// After the time: " %5d %5d P ", and with -v uid one more five wide.
constexpr ptrdiff_t kPidTid = 13;
constexpr ptrdiff_t kUidPidTid = 19;

// Whether threadtime's priority stands `at` characters after the time, as logcat pads the
// ids before it: " P " after a digit, and the blank before the id five wide.
bool PriorityAt(const char* p, const char* end, ptrdiff_t at) {
    return end - p > at + 2 + static_cast<ptrdiff_t>(kKeyLength) && p[at - 1] == ' ' &&
           IsPriority(p[at]) && p[at + 1] == ' ' && IsDigit(p[at - 2]) && p[at - 7] == ' ';
}

// Whether "MM-DD hh:mm:ss" stands at `c`, by its separators and digits.
bool IsCalendarAt(const char* c, const char* end) {
    return end - c >= 14 && c[2] == '-' && c[5] == ' ' && c[8] == ':' && c[11] == ':' &&
           IsDigit(c[0]) && IsDigit(c[1]) && IsDigit(c[3]) && IsDigit(c[4]) && IsDigit(c[6]) &&
           IsDigit(c[7]) && IsDigit(c[9]) && IsDigit(c[10]) && IsDigit(c[12]) && IsDigit(c[13]);
}

}  // namespace

Glance GlanceAt(std::string_view line, LogFormat* format) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    // The time: a calendar's (-v year puts five more characters first), or seconds.
    const char* p = begin;
    if (line.size() > 5 && begin[4] == '-') p += 5;
    if (IsCalendarAt(p, end)) {
        p += 14;
    } else {
        p = begin;
        while (p < end && *p == ' ') ++p;
        if (p == end || !IsDigit(*p)) return Glance::kRead;
        while (p < end && IsDigit(*p)) ++p;
    }
    if (p == end || *p != '.') return Glance::kRead;
    while (++p < end && *p != ' ') {
    }
    // threadtime, as logcat pads it: pid and tid (and a uid) five wide, for the ids of most
    // devices. Then the tag starts at a known place, and its first four characters tell.
    const ptrdiff_t at = PriorityAt(p, end, kPidTid)      ? kPidTid
                         : PriorityAt(p, end, kUidPidTid) ? kUidPidTid
                                                          : 0;
    if (at != 0) {
        if (AnyIs(kFirstKeys, kFirstStarts, p + at + 2)) return Glance::kRead;
        *format = LogFormat::kThreadtime;
        return Glance::kOther;
    }
    while (p < end && *p == ' ') ++p;
    if (end - p < 3) return Glance::kRead;
    // time: P/TAG( pid): the tag ends at the parenthesis. threadtime: pid tid P TAG: the
    // first colon ends the tag, unless it ends a uid ("1000: 1303", "radio: 1303"): a digit
    // before it or after it makes the line one to read.
    const bool time = IsPriority(p[0]) && p[1] == '/';
    const char* const stop =
        static_cast<const char*>(memchr(p, time ? '(' : ':', static_cast<size_t>(end - p)));
    if (stop == nullptr || stop == p || IsDigit(stop[-1])) return Glance::kRead;
    if (!time) {
        const char* after = stop + 1;
        while (after < end && *after == ' ') ++after;
        if (after < end && IsDigit(*after)) return Glance::kRead;
    }
    const char* tag_end = stop;
    while (tag_end > p && tag_end[-1] == ' ') --tag_end;
    if (MayEndOneWorthReading(p, tag_end)) return Glance::kRead;
    *format = time ? LogFormat::kTime : LogFormat::kThreadtime;
    return Glance::kOther;
}

}  // namespace zemril_trace
