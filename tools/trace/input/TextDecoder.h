#pragma once

// One part of the input's bytes to UTF-8 text, piece by piece: UTF-8 as it is (without a
// byte order mark), UTF-16 little- or big-endian when a byte order mark says so. Without
// one, the bytes are taken as UTF-8, whatever they are: what they looked like is for the
// census to say (InputCensus.h), not for the decoder to guess.

#include <stdint.h>

#include <string>
#include <string_view>

namespace zemril_trace {

enum class TextEncoding : unsigned char {
    kUtf8,     // no byte order mark
    kUtf8Bom,  // EF BB BF
    kUtf16Le,  // FF FE
    kUtf16Be,  // FE FF
};

const char* TextEncodingName(TextEncoding encoding);

class TextDecoder {
  public:
    // The text of the part's next bytes, valid until the next call: `bytes` itself for
    // UTF-8 (but for the first pieces, while a byte order mark may still be coming), or
    // the decoder's own buffer. UTF-16 that does not decode (a lone surrogate) gives
    // U+FFFD.
    std::string_view Decode(std::string_view bytes);
    // The part ends: the text of what the decoder still holds (the first bytes of a part
    // too short to tell, an odd byte of UTF-16, a surrogate waiting for its pair).
    std::string_view Finish();
    TextEncoding encoding() const { return mEncoding; }

  private:
    std::string_view Decided(std::string_view bytes);
    void Utf16(std::string_view bytes);
    void Unit(uint32_t unit);
    void Append(uint32_t code_point);

    bool mDecided = false;
    TextEncoding mEncoding = TextEncoding::kUtf8;
    std::string mHead;  // the part's first bytes, while they may be a byte order mark
    std::string mText;
    int mOddByte = -1;   // UTF-16: a byte waiting for the other of its unit
    uint32_t mHigh = 0;  // UTF-16: a high surrogate waiting for its low one
};

}  // namespace zemril_trace
