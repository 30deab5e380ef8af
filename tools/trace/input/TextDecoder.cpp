/*
 * Turns the bytes of one part, arriving in pieces cut anywhere, into UTF-8. Decode settles the
 * encoding once from the first bytes, holding them in mHead while they could still become a mark;
 * from then on Decided hands UTF-8 through untouched and sends UTF-16 through Utf16, Unit and
 * Append into mText. mOddByte and mHigh carry a unit or a surrogate pair across two pieces, so one
 * decoder serves one part, and Finish must come after its last Decode.
 */
#include "TextDecoder.h"

namespace zemril_trace {
namespace {

constexpr uint32_t kReplacement = 0xfffd;

struct Mark {
    std::string_view bytes;
    TextEncoding encoding;
};
constexpr Mark kMarks[] = {
    {"\xef\xbb\xbf", TextEncoding::kUtf8Bom},
    {"\xff\xfe", TextEncoding::kUtf16Le},
    {"\xfe\xff", TextEncoding::kUtf16Be},
};
constexpr size_t kLongestMark = 3;

constexpr const char* kEncodingNames[] = {"UTF-8", "UTF-8 with a byte order mark", "UTF-16LE",
                                          "UTF-16BE"};

// Whether `head` is the beginning of a byte order mark.
bool MayBeMark(std::string_view head) {
    // Only a proper prefix counts: FF alone may still become FF FE, while FF FE itself is complete
    // and is decided at once. An empty head is a prefix too, so an empty first piece decides
    // nothing.
    for (const Mark& m : kMarks) {
        if (head.size() < m.bytes.size() && m.bytes.substr(0, head.size()) == head) return true;
    }
    return false;
}

bool IsHigh(uint32_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool IsLow(uint32_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

const char* TextEncodingName(TextEncoding encoding) {
    return kEncodingNames[static_cast<size_t>(encoding)];
}

std::string_view TextDecoder::Decode(std::string_view bytes) {
    if (mDecided) return Decided(bytes);
    // The part's first bytes: a byte order mark, or text. A piece too short to tell waits
    // for the next.
    std::string_view first = bytes;
    if (!mHead.empty() || bytes.size() < kLongestMark) {
        mHead.append(bytes);
        if (mHead.size() < kLongestMark && MayBeMark(mHead)) return {};
        first = mHead;
    }
    mDecided = true;
    size_t mark = 0;
    for (const Mark& m : kMarks) {
        if (first.substr(0, m.bytes.size()) == m.bytes) {
            mEncoding = m.encoding;
            mark = m.bytes.size();
            break;
        }
    }
    if (first.data() == bytes.data()) return Decided(bytes.substr(mark));
    std::string head;
    head.swap(mHead);
    const std::string_view text = Decided(std::string_view(head).substr(mark));
    // For UTF-8 the view points into the local head, which dies on return, so it is copied; UTF-16
    // text is already in mText.
    if (text.data() != mText.data()) mText.assign(text);
    return mText;
}

std::string_view TextDecoder::Decided(std::string_view bytes) {
    if (mEncoding == TextEncoding::kUtf8 || mEncoding == TextEncoding::kUtf8Bom) return bytes;
    mText.clear();
    Utf16(bytes);
    return mText;
}

std::string_view TextDecoder::Finish() {
    mText.clear();
    if (!mDecided) {
        mDecided = true;
        mText.swap(mHead);
        return mText;
    }
    if (mOddByte >= 0 || mHigh != 0) Append(kReplacement);
    mOddByte = -1;
    mHigh = 0;
    return mText;
}

void TextDecoder::Utf16(std::string_view bytes) {
    // Two bytes of UTF-16 give at most three of UTF-8; the 4 leaves room for what an earlier piece
    // left over.
    mText.reserve(mText.size() + bytes.size() * 3 / 2 + 4);
    const bool little = mEncoding == TextEncoding::kUtf16Le;
    for (const char c : bytes) {
        const uint32_t b = static_cast<unsigned char>(c);
        if (mOddByte < 0) {
            mOddByte = static_cast<int>(b);
            continue;
        }
        const uint32_t first = static_cast<uint32_t>(mOddByte);
        mOddByte = -1;
        Unit(little ? first | b << 8 : first << 8 | b);
    }
}

void TextDecoder::Unit(uint32_t unit) {
    if (mHigh != 0) {
        const uint32_t high = mHigh;
        mHigh = 0;
        if (IsLow(unit)) {
            // D83D then DE00: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
            Append(0x10000 + ((high - 0xd800) << 10) + (unit - 0xdc00));
            return;
        }
        // The waiting surrogate got no partner; the unit that came instead is still handled below,
        // not lost.
        Append(kReplacement);
    }
    if (IsHigh(unit)) {
        mHigh = unit;
    } else {
        Append(IsLow(unit) ? kReplacement : unit);
    }
}

void TextDecoder::Append(uint32_t cp) {
    if (cp < 0x80) {
        mText += static_cast<char>(cp);
    } else if (cp < 0x800) {
        mText += static_cast<char>(0xc0 | cp >> 6);
        mText += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        mText += static_cast<char>(0xe0 | cp >> 12);
        mText += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        mText += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        mText += static_cast<char>(0xf0 | cp >> 18);
        mText += static_cast<char>(0x80 | (cp >> 12 & 0x3f));
        mText += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        mText += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

}  // namespace zemril_trace
