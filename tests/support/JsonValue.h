/*
 * Reads a text by recursive descent into a tree of JsonValue. Parse skips whitespace and calls
 * Value, which picks a reader by the next character; Object and Array call Value again for what
 * they hold. The readers share one cursor, mAt, which only moves forward, and each returns false
 * on failure so that its callers stop at once. Cursor and message are not reset, so a parser
 * serves a single Parse call, as ParseJson uses it. After a failure the output keeps whatever was
 * built so far.
 */
#pragma once

// A strict JSON reader (RFC 8259), for the tests and fuzz targets that hold what the tools
// write to being JSON: one value and only whitespace around it, strings of valid UTF-8
// with no raw control characters and only the standard escapes, numbers in JSON's own
// grammar. Nesting is bounded, so that no input can exhaust the stack.

#include <stdlib.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemril_test {

// `type` tells which of the other fields carry meaning. The parser fills a value in place without
// clearing it, so it must be given a fresh one: old items would stay ahead of new ones, and
// reading "false" relies on `boolean` already being false.
struct JsonValue {
    enum Type { kNull, kBool, kNumber, kString, kArray, kObject };
    Type type = kNull;
    bool boolean = false;
    // Set for integers too, though above 2^53 a double may round them.
    double number = 0;
    bool integer = false;  // a number written without fraction or exponent
    long long whole = 0;   // its value, when it is one and fits
    std::string text;      // a string's value
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The first member named `key`, or null.
    const JsonValue* Find(const std::string& key) const {
        // Object keeps duplicate keys in text order, so for {"a":1,"a":2} this finds 1. A value
        // that is not an object has no members and gives null. The pointer lasts only until
        // `members` changes.
        for (const auto& m : members) {
            if (m.first == key) return &m.second;
        }
        return nullptr;
    }
};

class JsonParser {
  public:
    // The outermost value has depth 0 and depth 64 is still allowed, so 65 arrays inside one
    // another pass if the innermost is empty, and a 66th is refused.
    static constexpr int kMaxDepth = 64;

    // Keeps a view, not a copy: the characters must outlive the parser.
    explicit JsonParser(std::string_view text) : mText(text) {}

    // The whole text as one value; false with the offset and what is wrong in *error.
    bool Parse(JsonValue* out, std::string* error) {
        Space();
        bool ok = Value(out, 0);
        Space();
        // For "1 2" the value ends after the 1, the space is skipped, and the error is at byte 2.
        if (ok && mAt != mText.size()) ok = Fail("text after the value");
        if (!ok && error != nullptr) *error = "at byte " + std::to_string(mAt) + ": " + mWhat;
        return ok;
    }

  private:
    // Returns false so that a reader can record the reason and stop in one statement.
    bool Fail(const char* what) {
        if (mWhat.empty()) mWhat = what;
        return false;
    }
    bool More() const { return mAt < mText.size(); }
    // At the end this gives NUL, which none of the readers' comparisons match, so they need no end
    // check of their own. A NUL byte in the text looks the same, which is why String asks More()
    // first.
    char Peek() const { return More() ? mText[mAt] : '\0'; }
    void Space() {
        while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++mAt;
        }
    }
    bool Word(std::string_view word) {
        // substr stops at the end of the text, so a cut-off "tru" simply compares unequal. What
        // follows the word is left to the caller: "nullx" fails there, on the x.
        if (mText.substr(mAt, word.size()) != word) return Fail("not a JSON value");
        mAt += word.size();
        return true;
    }

    bool Value(JsonValue* out, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deep");
        switch (Peek()) {
            case '{':
                return Object(out, depth);
            case '[':
                return Array(out, depth);
            case '"':
                out->type = JsonValue::kString;
                return String(&out->text);
            case 't':
                out->type = JsonValue::kBool;
                out->boolean = true;
                return Word("true");
            case 'f':
                out->type = JsonValue::kBool;
                return Word("false");
            case 'n':
                out->type = JsonValue::kNull;
                return Word("null");
            default:
                // An empty text and a stray character both land here, and Number refuses them.
                return Number(out);
        }
    }

    bool Object(JsonValue* out, int depth) {
        out->type = JsonValue::kObject;
        ++mAt;
        Space();
        // Only here may '}' come without a member before it. After a comma the loop insists on a
        // key, so {"a":1,} is refused.
        if (Peek() == '}') {
            ++mAt;
            return true;
        }
        for (;;) {
            Space();
            std::string key;
            if (Peek() != '"') return Fail("an object's key is not a string");
            if (!String(&key)) return false;
            Space();
            if (Peek() != ':') return Fail("no ':' after an object's key");
            ++mAt;
            Space();
            // The member is added first and its value read straight into it. The pointer stays
            // good because the recursion grows only the new value's own vectors, never this one.
            out->members.emplace_back(std::move(key), JsonValue{});
            if (!Value(&out->members.back().second, depth + 1)) return false;
            Space();
            if (Peek() == ',') {
                ++mAt;
                continue;
            }
            if (Peek() == '}') {
                ++mAt;
                return true;
            }
            return Fail("no ',' or '}' after an object's member");
        }
    }

    bool Array(JsonValue* out, int depth) {
        out->type = JsonValue::kArray;
        ++mAt;
        Space();
        // In [1,] the ']' after the comma goes to Value, which refuses it, so an array closes
        // without an item only here.
        if (Peek() == ']') {
            ++mAt;
            return true;
        }
        for (;;) {
            Space();
            out->items.emplace_back();
            if (!Value(&out->items.back(), depth + 1)) return false;
            Space();
            if (Peek() == ',') {
                ++mAt;
                continue;
            }
            if (Peek() == ']') {
                ++mAt;
                return true;
            }
            return Fail("no ',' or ']' after an array's item");
        }
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Hex4(unsigned* out) {
        if (mAt + 4 > mText.size()) return Fail("a \\u escape cut short");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = HexValue(mText[mAt++]);
            if (d < 0) return Fail("a \\u escape with a digit that is not hex");
            v = v * 16 + static_cast<unsigned>(d);
        }
        *out = v;
        return true;
    }

    // Each trailing byte carries six bits: 0xe9 becomes 0xc3 0xa9, from 0xe9 >> 6 = 3 and 0xe9 &
    // 0x3f = 0x29. It checks nothing itself; String passes no surrogates and nothing above
    // 0x10ffff.
    static void Utf8(unsigned c, std::string* out) {
        if (c < 0x80) {
            *out += static_cast<char>(c);
        } else if (c < 0x800) {
            *out += static_cast<char>(0xc0 | (c >> 6));
            *out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            *out += static_cast<char>(0xe0 | (c >> 12));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            *out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            *out += static_cast<char>(0xf0 | (c >> 18));
            *out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            *out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }

    // One UTF-8 character of the text, whole and shortest, into *out.
    bool Character(std::string* out) {
        // The first byte gives the number of bytes to follow (n), the top bits of the character
        // (c) and the smallest character that needs this length (least).
        const unsigned char first = static_cast<unsigned char>(mText[mAt]);
        size_t n = 0;
        unsigned c = 0;
        unsigned least = 0;
        if (first < 0x80) {
            *out += static_cast<char>(first);
            ++mAt;
            return true;
        } else if ((first & 0xe0) == 0xc0) {
            n = 1;
            c = first & 0x1f;
            least = 0x80;
        } else if ((first & 0xf0) == 0xe0) {
            n = 2;
            c = first & 0x0f;
            least = 0x800;
        } else if ((first & 0xf8) == 0xf0) {
            n = 3;
            c = first & 0x07;
            least = 0x10000;
        } else {
            return Fail("a string that is not UTF-8");
        }
        // mAt + n is the character's last byte, so it has to lie inside the text.
        if (mAt + n >= mText.size()) return Fail("a string that is not UTF-8");
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char b = static_cast<unsigned char>(mText[mAt + k]);
            if ((b & 0xc0) != 0x80) return Fail("a string that is not UTF-8");
            c = (c << 6) | (b & 0x3f);
        }
        // Refuses forms longer than needed (0xc0 0x80 decodes to 0, below 0x80), values past the
        // end of Unicode, and surrogates, which UTF-8 may not encode.
        if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
            return Fail("a string that is not UTF-8");
        }
        out->append(mText.data() + mAt, n + 1);
        mAt += n + 1;
        return true;
    }

    // Starts on the opening quote and ends past the closing one. It appends to *out, so that must
    // be empty on entry.
    bool String(std::string* out) {
        ++mAt;
        for (;;) {
            if (!More()) return Fail("a string without its closing quote");
            const char c = Peek();
            if (c == '"') {
                ++mAt;
                return true;
            }
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and be
            // taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("a raw control character");
            if (c != '\\') {
                if (!Character(out)) return false;
                continue;
            }
            ++mAt;
            if (!More()) return Fail("an escape cut short");
            const char e = mText[mAt++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    *out += e;
                    break;
                case 'b':
                    *out += '\b';
                    break;
                case 'f':
                    *out += '\f';
                    break;
                case 'n':
                    *out += '\n';
                    break;
                case 'r':
                    *out += '\r';
                    break;
                case 't':
                    *out += '\t';
                    break;
                case 'u': {
                    unsigned v = 0;
                    if (!Hex4(&v)) return false;
                    // A low surrogate is valid only as the second half of a pair, which the branch
                    // below consumes whole.
                    if (v >= 0xdc00 && v <= 0xdfff) return Fail("a lone low surrogate");
                    if (v >= 0xd800 && v <= 0xdbff) {
                        unsigned low = 0;
                        if (mText.substr(mAt, 2) != "\\u") return Fail("a lone high surrogate");
                        mAt += 2;
                        if (!Hex4(&low)) return false;
                        if (low < 0xdc00 || low > 0xdfff) return Fail("a lone high surrogate");
                        v = 0x10000 + ((v - 0xd800) << 10) + (low - 0xdc00);
                    }
                    Utf8(v, out);
                    break;
                }
                default:
                    return Fail("an escape JSON does not have");
            }
        }
    }

    // Does not call Fail, so that each caller can give its own message when there is no digit.
    bool Digits() {
        const size_t start = mAt;
        while (More() && Peek() >= '0' && Peek() <= '9') ++mAt;
        return mAt > start;
    }

    bool Number(JsonValue* out) {
        const size_t start = mAt;
        if (Peek() == '-') ++mAt;
        // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
        // refuses the 1.
        if (Peek() == '0') {
            ++mAt;
        } else if (!Digits()) {
            return Fail("not a JSON value");
        }
        bool whole = true;
        if (Peek() == '.') {
            ++mAt;
            whole = false;
            if (!Digits()) return Fail("a number without digits after its point");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++mAt;
            whole = false;
            if (Peek() == '+' || Peek() == '-') ++mAt;
            if (!Digits()) return Fail("a number without digits in its exponent");
        }
        // Copied because strtod and strtoll need a terminating NUL, which a view does not promise.
        const std::string digits(mText.substr(start, mAt - start));
        out->type = JsonValue::kNumber;
        out->number = strtod(digits.c_str(), nullptr);
        // 18 characters, sign included, always fit a long long. A longer integer keeps only
        // `number`, with `integer` left false.
        if (whole && digits.size() <= 18) {
            out->integer = true;
            out->whole = strtoll(digits.c_str(), nullptr, 10);
        }
        return true;
    }

    std::string_view mText;
    // Never passes mText.size(), so substr(mAt, ...) cannot throw.
    size_t mAt = 0;
    std::string mWhat;
};

// The whole of `text` as one JSON value; false with where and why in *error.
inline bool ParseJson(std::string_view text, JsonValue* out, std::string* error = nullptr) {
    return JsonParser(text).Parse(out, error);
}

}  // namespace zemril_test
