// The scenario parser: text in, a Scenario or the first malformed line out. It reads
// nothing but its arguments and never trusts the text: every byte is checked, every
// number bounded, and the result's size is capped whatever the input.

#include "ZemuScenario.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "HexCodec.h"
#include "ZemuControl.h"

namespace zemu {
namespace {

// The longest rules, `on ID after TIME indicate ID HEX` and `after TIME indicate ID HEX
// channel N`, have seven words.
constexpr size_t kMaxWords = 7;
// How much of a word an error message quotes.
constexpr int kQuoteLength = 40;

// A view into the scenario text, neither copied nor null-terminated, so it is valid only while
// that text is and has to be used with its length.
struct Word {
    const char* text;
    size_t length;

    // The lengths are compared first, so memcmp never reads past the shorter side and a prefix
    // does not match: `after` is not `afterwards`.
    bool Is(const char* literal) const {
        return length == strlen(literal) && memcmp(text, literal, length) == 0;
    }
};

// Parses one line per call to Parse and adds what it finds to one Scenario, so rules accumulate
// across lines while the words are replaced by each line's own. Every parsing method returns true
// to go on; false means Fail has already written the message, and callers pass it straight up.
// Positions such as `at` are indexes into mWords, and have to be checked against mCount before the
// word there is read.
class LineParser {
  public:
    LineParser(Scenario* scenario, ParseError* error) : mScenario(scenario), mError(error) {}

    bool Parse(const char* line, size_t length);

  private:
    // The format attribute counts `this` as argument 1, so the format string is 2 and its
    // arguments start at 3.
    bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool Split(const char* line, size_t length);
    bool Timed(size_t at, unsigned long delay_ms);
    bool On();
    bool Refuse();
    bool Block();
    bool IndicateAction(size_t at, bool timed, Action* action);
    bool RespondAction(size_t at, Action* action);
    bool Payload(size_t at, Action* action, size_t* next);
    bool End(size_t at, const char* after);
    bool Id(size_t at, const char* what, unsigned int* out);
    bool Status(size_t at, int* out);
    bool Delay(size_t at, unsigned long* out);
    bool RoomForARule();

    // A word quoted for an error message, shortened when long.
    int QuoteLength(const Word& w) const {
        // The result is the precision for `%.*s`, which has to be an int; it also stops printf at
        // the end of the word, since no terminator follows it.
        return w.length > static_cast<size_t>(kQuoteLength) ? kQuoteLength
                                                            : static_cast<int>(w.length);
    }
    const char* QuoteTail(const Word& w) const {
        return w.length > static_cast<size_t>(kQuoteLength) ? "..." : "";
    }

    Scenario* mScenario;
    ParseError* mError;
    // Split does not clear these between lines: entries from mCount on may still point at words of
    // an earlier line.
    Word mWords[kMaxWords] = {};
    size_t mCount = 0;
};

// Always returns false, so that a caller can report and give up in one `return Fail(...)`.
// vsnprintf cuts a long message to the size of `what` and still terminates it.
bool LineParser::Fail(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vsnprintf(mError->what, sizeof(mError->what), fmt, args);
    va_end(args);
    return false;
}

bool LineParser::Split(const char* line, size_t length) {
    mCount = 0;
    size_t i = 0;
    while (i < length) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // Only a `#` that begins a word gets here. Inside a word it is an ordinary printable
        // character, so `0a#b` is a single word. The words found before the comment stand as the
        // rule.
        if (c == '#') return true;  // the rest of the line is a comment
        const size_t start = i;
        while (i < length) {
            // Unsigned, so that a byte from 0x80 up compares above 0x7e and prints as two hex
            // digits instead of as a sign-extended negative number.
            const unsigned char d = static_cast<unsigned char>(line[i]);
            if (d == ' ' || d == '\t') break;
            if (d < 0x21 || d > 0x7e) {
                return Fail("unexpected byte 0x%02x: a rule is plain ASCII text", d);
            }
            ++i;
        }
        // Checked before the store: with seven words kept, the eighth fails here instead of being
        // written past the array. Words in a comment do not count.
        if (mCount == kMaxWords) return Fail("too many words: a rule has at most %zu", kMaxWords);
        mWords[mCount++] = Word{line + start, i - start};
    }
    return true;
}

bool LineParser::Parse(const char* line, size_t length) {
    if (length > kMaxLineLength) {
        return Fail("line longer than %zu bytes", kMaxLineLength);
    }
    if (!Split(line, length)) return false;
    // A blank line or one with only a comment is valid and adds nothing.
    if (mCount == 0) return true;

    const Word& first = mWords[0];
    if (first.Is("after")) {
        unsigned long delay_ms = 0;
        // `after` is word 0, its time word 1 and the action starts at word 2. A bare `indicate`
        // goes through the same Timed, with its verb at word 0 and no delay.
        if (!Delay(1, &delay_ms)) return false;
        return Timed(2, delay_ms);
    }
    if (first.Is("indicate")) return Timed(0, 0);
    if (first.Is("on")) return On();
    if (first.Is("refuse")) return Refuse();
    if (first.Is("block")) return Block();
    if (first.Is("respond")) {
        return Fail("'respond' answers a send: write it as 'on ID respond STATUS [HEX]'");
    }
    return Fail("unknown rule '%.*s%s' (expected after, block, indicate, on or refuse)",
                QuoteLength(first), first.text, QuoteTail(first));
}

// Counts only the rules that grow a list. `block open`, `block send any` and `refuse registration`
// set a flag, take no space however often they are repeated, and so do not ask for room.
bool LineParser::RoomForARule() {
    const size_t rules = mScenario->timed.size() + mScenario->reactions.size() +
                         mScenario->refused.size() + mScenario->blocks.sends.size();
    if (rules >= kMaxRules) return Fail("more than %zu rules", kMaxRules);
    return true;
}

// [after TIME] indicate ID [HEX] [channel N], with the words from `at` on.
bool LineParser::Timed(size_t at, unsigned long delay_ms) {
    // Only a line starting with `after` can run out here: for a bare `indicate`, `at` is 0 and the
    // line has at least that word.
    if (at >= mCount) return Fail("'after' needs an action: indicate ID [HEX] [channel N]");
    const Word& verb = mWords[at];
    if (verb.Is("respond")) {
        return Fail("'respond' answers a send: write it as 'on ID respond STATUS [HEX]'");
    }
    if (!verb.Is("indicate")) {
        return Fail("unknown action '%.*s%s' (expected indicate)", QuoteLength(verb), verb.text,
                    QuoteTail(verb));
    }
    Action action;
    action.delay_ms = delay_ms;
    // Room is checked last, so a malformed line is reported for its own mistake even when the
    // scenario is full. Nothing is added until both checks pass.
    if (!IndicateAction(at + 1, true, &action) || !RoomForARule()) return false;
    mScenario->timed.push_back(std::move(action));
    return true;
}

// on ID|any [after TIME] respond STATUS [HEX] | indicate ID [HEX]
bool LineParser::On() {
    Reaction reaction;
    if (mCount < 2) return Fail("'on' needs a message id or any");
    // msg_id stays 0 for `any`, which is also a valid id, so users of a Reaction have to test
    // `any` before comparing ids, as Modem::Accepted does.
    if (mWords[1].Is("any")) {
        reaction.any = true;
    } else if (!Id(1, "message id", &reaction.msg_id)) {
        return false;
    }
    size_t at = 2;
    if (at < mCount && mWords[at].Is("after")) {
        if (!Delay(at + 1, &reaction.action.delay_ms)) return false;
        // Steps over `after` and its time. In `on 5 after 200ms respond 0`, `at` goes from 2 to 4,
        // the index of `respond`.
        at += 2;
    }
    if (at >= mCount) {
        return Fail("'on' needs an action: respond STATUS [HEX] or indicate ID [HEX]");
    }
    const Word& verb = mWords[at];
    bool ok;
    if (verb.Is("respond")) {
        ok = RespondAction(at + 1, &reaction.action);
    } else if (verb.Is("indicate")) {
        ok = IndicateAction(at + 1, false, &reaction.action);
    } else {
        return Fail("unknown action '%.*s%s' (expected respond or indicate)", QuoteLength(verb),
                    verb.text, QuoteTail(verb));
    }
    if (!ok || !RoomForARule()) return false;
    mScenario->reactions.push_back(std::move(reaction));
    return true;
}

// refuse ID | refuse registration
bool LineParser::Refuse() {
    unsigned int id = 0;
    if (mCount < 2) return Fail("'refuse' needs a message id");
    if (mWords[1].Is("registration")) {
        if (!End(2, "'refuse registration'")) return false;
        // Set only once End has found no further words, so a malformed line changes nothing.
        mScenario->refuse_registration = true;
        return true;
    }
    if (!Id(1, "message id", &id) || !End(2, "'refuse ID'") || !RoomForARule()) return false;
    // Duplicates are kept and each counts towards kMaxRules; Modem::Refuses only looks for one
    // match.
    mScenario->refused.push_back(id);
    return true;
}

// block open | block close | block send ID|any
bool LineParser::Block() {
    Blocks& blocks = mScenario->blocks;
    if (mCount < 2) return Fail("'block' needs a call: open, close or send ID|any");
    const Word& call = mWords[1];
    if (call.Is("open") || call.Is("close")) {
        if (!End(2, call.Is("open") ? "'block open'" : "'block close'")) return false;
        (call.Is("open") ? blocks.open : blocks.close) = true;
        return true;
    }
    if (!call.Is("send")) {
        return Fail("unknown call '%.*s%s' (expected open, close or send)", QuoteLength(call),
                    call.text, QuoteTail(call));
    }
    if (mCount < 3) return Fail("'block send' needs a message id or any");
    if (mWords[2].Is("any")) {
        if (!End(3, "'block send any'")) return false;
        blocks.any_send = true;
        return true;
    }
    unsigned int id = 0;
    if (!Id(2, "message id", &id) || !End(3, "'block send ID'") || !RoomForARule()) return false;
    blocks.sends.push_back(id);
    return true;
}

// indicate ID [HEX], and for a timed one [channel N], from the words at `at` on.
bool LineParser::IndicateAction(size_t at, bool timed, Action* action) {
    action->kind = Action::kIndicate;
    if (at >= mCount) return Fail("'indicate' needs a message id");
    size_t next = at + 1;
    // Payload takes its position by value, so `next` can be both its input and its output. In
    // `indicate 7 0a0b channel 3`, `next` is 2 going in and 3 coming out, the index of `channel`;
    // without a payload it stays where it was.
    if (!Id(at, "message id", &action->msg_id) || !Payload(next, action, &next)) return false;
    if (next >= mCount || !mWords[next].Is("channel")) return End(next, "the payload");
    if (!timed) {
        return Fail(
            "'channel' is for timed indications: one an 'on' rule raises goes on the "
            "send's channel");
    }
    if (next + 1 >= mCount) return Fail("'channel' needs a number (0 to 4294967295)");
    return Id(next + 1, "channel", &action->channel) && End(next + 2, "the channel");
}

bool LineParser::RespondAction(size_t at, Action* action) {
    action->kind = Action::kRespond;
    if (at >= mCount) return Fail("'respond' needs a status");
    size_t next = at + 1;
    if (!Status(at, &action->status) || !Payload(next, action, &next)) return false;
    // End would turn this word down as well; the separate test exists to give a message that says
    // why.
    if (next < mCount && mWords[next].Is("channel")) {
        return Fail("'channel' is for timed indications: a response goes on the send's channel");
    }
    return End(next, "the payload");
}

// An optional payload of hex digit pairs at `at`; *next is the word after it. The word
// `channel` is none.
bool LineParser::Payload(size_t at, Action* action, size_t* next) {
    *next = at;
    // Without the test for `channel`, a timed indication with a channel but no payload would have
    // that word read as hex and fail.
    if (at >= mCount || mWords[at].Is("channel")) return true;
    const Word& w = mWords[at];
    if (w.length % 2 != 0) {
        return Fail("payload '%.*s%s' has an odd number of hex digits", QuoteLength(w), w.text,
                    QuoteTail(w));
    }
    if (w.length / 2 > kMaxPayload) return Fail("payload longer than %zu bytes", kMaxPayload);
    if (!zemril_common::IsHex(w.text, w.length)) {
        return Fail("payload '%.*s%s' is not hex", QuoteLength(w), w.text, QuoteTail(w));
    }
    // The buffer has to have its full size before DecodeHex writes through data(): `0a0b` is four
    // digits and makes two bytes. Split yields no empty words, so there is at least one byte here.
    action->payload.resize(w.length / 2);
    zemril_common::DecodeHex(w.text, w.length / 2, action->payload.data());
    *next = at + 1;
    return true;
}

// Succeeds when no word is left at `at`. Each rule ends with this, so trailing words are an error
// rather than ignored.
bool LineParser::End(size_t at, const char* after) {
    if (at >= mCount) return true;
    const Word& w = mWords[at];
    return Fail("unexpected '%.*s%s' after %s", QuoteLength(w), w.text, QuoteTail(w), after);
}

// A decimal number, 0 to 4294967295.
bool LineParser::Id(size_t at, const char* what, unsigned int* out) {
    // The caller has to have checked that word `at` exists.
    const Word& w = mWords[at];
    unsigned long long value = 0;
    bool ok = w.length > 0;
    for (size_t i = 0; ok && i < w.length; ++i) {
        ok = w.text[i] >= '0' && w.text[i] <= '9';
        value = value * 10 + static_cast<unsigned long long>(w.text[i] - '0');
        // Tested after each digit, so the loop stops long before 64 bits could overflow:
        // 4294967296 reaches 429496729, then fails on its last digit. For a character that is no
        // digit, `ok` is already false and the value is never used.
        ok = ok && value <= UINT_MAX;
    }
    if (!ok) {
        return Fail("'%.*s%s' is not a %s (0 to 4294967295)", QuoteLength(w), w.text, QuoteTail(w),
                    what);
    }
    *out = static_cast<unsigned int>(value);
    return true;
}

// A decimal int, with an optional minus sign.
bool LineParser::Status(size_t at, int* out) {
    const Word& w = mWords[at];
    const bool negative = w.text[0] == '-';
    // The negative range reaches one further, so the limit depends on the sign: 2147483648 is
    // accepted after a minus and refused without one. It is widened before negating, since
    // -INT_MIN does not fit an int.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    // A lone `-` has no digits and is refused.
    bool ok = w.length > (negative ? 1u : 0u);
    for (size_t i = negative ? 1 : 0; ok && i < w.length; ++i) {
        ok = w.text[i] >= '0' && w.text[i] <= '9';
        value = value * 10 + (w.text[i] - '0');
        ok = ok && value <= limit;
    }
    if (!ok) {
        return Fail("'%.*s%s' is not a status (-2147483648 to 2147483647)", QuoteLength(w), w.text,
                    QuoteTail(w));
    }
    *out = static_cast<int>(negative ? -value : value);
    return true;
}

// A whole number of milliseconds (200ms) or seconds (2s), at most an hour.
bool LineParser::Delay(size_t at, unsigned long* out) {
    if (at >= mCount) return Fail("'after' needs a time, such as 200ms");
    const Word& w = mWords[at];
    size_t digits = 0;
    while (digits < w.length && w.text[digits] >= '0' && w.text[digits] <= '9') ++digits;
    // Whatever follows the leading digits has to be exactly a unit, so `1.5s` leaves `.5s` and
    // `-2s` has no digits at all; both fail below.
    const Word unit{w.text + digits, w.length - digits};
    unsigned long scale = 0;
    if (unit.Is("ms")) scale = 1;
    if (unit.Is("s")) scale = 1000;
    if (digits == 0 || scale == 0) {
        return Fail("'%.*s%s' is not a time: give a whole number with ms or s, such as 200ms",
                    QuoteLength(w), w.text, QuoteTail(w));
    }
    unsigned long long value = 0;
    // Stops at the first value over the limit, so a very long run of digits cannot overflow.
    for (size_t i = 0; i < digits && value <= kMaxDelayMs; ++i) {
        value = value * 10 + static_cast<unsigned long long>(w.text[i] - '0');
    }
    // Both tests are needed: the first catches a number too large before scaling, the second one
    // that only the unit takes over the limit. `2s` becomes 2000, while `3601s` passes the first
    // test and fails the second at 3601000.
    if (value > kMaxDelayMs || value * scale > kMaxDelayMs) {
        return Fail("time '%.*s%s' is longer than an hour", QuoteLength(w), w.text, QuoteTail(w));
    }
    *out = static_cast<unsigned long>(value * scale);
    return true;
}

}  // namespace

bool ParseScenario(const char* text, size_t length, Scenario* out, ParseError* error) {
    // Built aside and moved to *out only after the last line, so a failed parse leaves the
    // caller's scenario as it was.
    Scenario scenario;
    ParseError local_error;
    ParseError* err = error != nullptr ? error : &local_error;
    if (text == nullptr) length = 0;

    LineParser parser(&scenario, err);
    size_t line_number = 0;
    size_t start = 0;
    while (start < length) {
        ++line_number;
        const void* newline = memchr(text + start, '\n', length - start);
        const size_t end = newline != nullptr
                               ? static_cast<size_t>(static_cast<const char*>(newline) - text)
                               : length;
        // Drops one carriage return, so text with CRLF line ends parses the same. Any other one
        // outside a comment is refused by Split as an unexpected byte.
        size_t line_length = end - start;
        if (line_length > 0 && text[start + line_length - 1] == '\r') --line_length;
        if (!parser.Parse(text + start, line_length)) {
            // Fail writes only the message; the line number is known here and is added before
            // returning. It is clamped to fit the int field.
            err->line = line_number > INT_MAX ? INT_MAX : static_cast<int>(line_number);
            return false;
        }
        // On a last line without a newline, `end` is `length`, so this goes one past it and ends
        // the loop. After a final newline `start` equals `length`, and no empty extra line is
        // parsed.
        start = end + 1;
    }
    if (out != nullptr) *out = std::move(scenario);
    return true;
}

}  // namespace zemu

extern "C" int zemu_parse_scenario(const char* text, size_t length, char* error,
                                   size_t error_length) {
    zemu::ParseError parse_error;
    // With no scenario to fill, this only checks the text. The result is 0 when it is well formed,
    // otherwise the number of the bad line, which starts at 1 and so is never mistaken for
    // success.
    if (zemu::ParseScenario(text, length, nullptr, &parse_error)) {
        if (error != nullptr && error_length > 0) error[0] = '\0';
        return 0;
    }
    if (error != nullptr && error_length > 0) {
        // Cut to the caller's buffer and terminated. The message goes in as an argument because it
        // can quote the scenario, whose `%` characters must not act as a format.
        snprintf(error, error_length, "%s", parse_error.what);
    }
    return parse_error.line;
}
