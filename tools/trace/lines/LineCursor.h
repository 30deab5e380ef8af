#pragma once

// A position in one line of text and the small steps the readers of log lines take from
// it. Every step either matches and moves on, or fails and leaves the position where it
// was (but for the multi-step readers, whose callers go back with Seek).

#include <stddef.h>
#include <stdint.h>

#include <string_view>

namespace zemril_trace {

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// logcat's priority letters: verbose to fatal, silent, and assert as older versions wrote it.
inline bool IsPriority(char c) {
    switch (c) {
        case 'V':
        case 'D':
        case 'I':
        case 'W':
        case 'E':
        case 'F':
        case 'S':
        case 'A':
            return true;
        default:
            return false;
    }
}

class LineCursor {
  public:
    explicit LineCursor(std::string_view s) : mText(s) {}

    size_t pos() const { return mPos; }
    void Seek(size_t pos) { mPos = pos; }
    bool AtEnd() const { return mPos >= mText.size(); }
    char Peek(size_t ahead = 0) const {
        return mPos + ahead < mText.size() ? mText[mPos + ahead] : '\0';
    }
    std::string_view Rest() const {
        return mText.substr(mPos < mText.size() ? mPos : mText.size());
    }
    std::string_view Text() const { return mText; }

    bool Char(char c) {
        if (AtEnd() || mText[mPos] != c) return false;
        ++mPos;
        return true;
    }
    bool Literal(std::string_view t) {
        if (mText.size() - mPos < t.size() || mText.compare(mPos, t.size(), t) != 0) return false;
        mPos += t.size();
        return true;
    }
    size_t Spaces() {
        const size_t start = mPos;
        while (mPos < mText.size() && mText[mPos] == ' ') ++mPos;
        return mPos - start;
    }
    // Exactly `n` digits.
    bool Digits(int n, int* out) {
        if (mText.size() - mPos < static_cast<size_t>(n)) return false;
        int value = 0;
        for (int k = 0; k < n; ++k) {
            const char c = mText[mPos + static_cast<size_t>(k)];
            if (!IsDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        mPos += static_cast<size_t>(n);
        *out = value;
        return true;
    }
    // One to `max_digits` digits (at most 18), and no digit after them.
    bool Number(size_t max_digits, int64_t* out, size_t* digits = nullptr) {
        int64_t value = 0;
        size_t n = 0;
        while (mPos + n < mText.size() && IsDigit(mText[mPos + n])) {
            if (++n > max_digits) return false;
            value = value * 10 + (mText[mPos + n - 1] - '0');
        }
        if (n == 0) return false;
        mPos += n;
        *out = value;
        if (digits != nullptr) *digits = n;
        return true;
    }
    // A pid or a tid: one to ten digits, at most 2147483647.
    bool Id(long* out) {
        const size_t start = mPos;
        int64_t value = 0;
        if (!Number(10, &value) || value > 2147483647) {
            mPos = start;
            return false;
        }
        *out = static_cast<long>(value);
        return true;
    }
    bool Priority(char* out) {
        if (!IsPriority(Peek())) return false;
        *out = mText[mPos++];
        return true;
    }

  private:
    std::string_view mText;
    size_t mPos = 0;
};

}  // namespace zemril_trace
