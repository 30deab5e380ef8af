// The emulated modem's scenario parser, through the emulator's exported
// zemu_parse_scenario: which texts are scenarios, and for those that are not, the line
// and the reason given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Emulator.h"

using namespace zemril_test;

namespace {

struct Parsed {
    int line;
    std::string what;
};

class ScenarioParser : public ::testing::Test {
  protected:
    void SetUp() override {
        emu = LoadEmulator();
        ASSERT_NE(emu, nullptr) << "this scenario needs the emulator on the search path";
    }
    Parsed Parse(const std::string& text) const {
        char what[256] = "untouched";
        const int line = emu->parse_scenario(text.data(), text.size(), what, sizeof(what));
        return {line, what};
    }

    const EmulatorApi* emu = nullptr;
};

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(ScenarioParser, AcceptsEveryFormWithinItsBounds) {
    const std::vector<std::string> scenarios = {
        "",
        "\n\n   \t\n",
        "# only a comment\n   # and an indented one",
        "after 200ms indicate 4007 0a0b0c\n",
        "after 2s indicate 4101 01   # a comment after a rule",
        "after 0ms indicate 0\nafter 3600s indicate 4294967295\nafter 3600000ms indicate 1",
        "indicate 4003\nindicate 00000000004003",
        "after 200ms indicate 4007 0a0b0c channel 3\nindicate 4003 channel 4294967295",
        "after 3600000ms indicate 4294967295 " + std::string(2048, 'f') + " channel 0",
        "on 210 respond 0 01FF\non 210 after 50ms indicate 4008 0102\non any respond 0",
        "on 210 respond -2147483648\non 211 respond 2147483647\non 0 respond 0 00",
        "refuse 203\nrefuse 4294967295",
        "block open\nblock close\nblock send 210\nblock send any\nblock send 4294967295",
        "block open\nblock open   # twice is once",
        "refuse registration\nrefuse registration",
        "\ton\t210\trespond\t0\t",
        "on 210 respond 0\r\nrefuse 203\r\n",
        "on 210 respond 0",  // no newline at the end
        "indicate 4007 " + std::string(2048, 'a'),
        Repeat("refuse 1\n", 1024),
        Repeat("refuse 1\n", 512) + Repeat("block send 1\n", 512) + "block open\nblock send any",
        Repeat("# comment\n", 5000),
    };
    for (const std::string& text : scenarios) {
        SCOPED_TRACE(text.substr(0, 80));
        const Parsed p = Parse(text);
        EXPECT_EQ(p.line, 0) << p.what;
        EXPECT_EQ(p.what, "");
    }
}

TEST_F(ScenarioParser, TheBuiltInScenarioIsOne) {
    const std::string text = emu->default_scenario();
    const Parsed p = Parse(text);
    EXPECT_EQ(p.line, 0) << p.what;
}

TEST_F(ScenarioParser, MalformedLinesGiveTheirNumberAndWhatIsWrong) {
    struct Case {
        std::string text;
        int line;
        std::string what;
    };
    const std::string long_line(4097, ' ');
    const std::vector<Case> cases = {
        {"indicat 4007", 1,
         "unknown rule 'indicat' (expected after, block, indicate, on or refuse)"},
        {"# fine\n\nrespond 0 01", 3,
         "'respond' answers a send: write it as 'on ID respond STATUS [HEX]'"},
        {"on 210 respond 0\r\nrefuse\r\n", 2, "'refuse' needs a message id"},
        {"after", 1, "'after' needs a time, such as 200ms"},
        {"after 200 indicate 4007", 1,
         "'200' is not a time: give a whole number with ms or s, such as 200ms"},
        {"after 2min indicate 4007", 1,
         "'2min' is not a time: give a whole number with ms or s, such as 200ms"},
        {"after ms indicate 4007", 1,
         "'ms' is not a time: give a whole number with ms or s, such as 200ms"},
        {"after -5ms indicate 4007", 1,
         "'-5ms' is not a time: give a whole number with ms or s, such as 200ms"},
        {"after 3601s indicate 4007", 1, "time '3601s' is longer than an hour"},
        {"after 3600001ms indicate 4007", 1, "time '3600001ms' is longer than an hour"},
        {"after 99999999999999999999999ms indicate 4007", 1,
         "time '99999999999999999999999ms' is longer than an hour"},
        {"after 200ms", 1, "'after' needs an action: indicate ID [HEX] [channel N]"},
        {"after 200ms respond 0", 1,
         "'respond' answers a send: write it as 'on ID respond STATUS [HEX]'"},
        {"after 200ms refuse 203", 1, "unknown action 'refuse' (expected indicate)"},
        {"indicate", 1, "'indicate' needs a message id"},
        {"indicate 4x", 1, "'4x' is not a message id (0 to 4294967295)"},
        {"indicate -1", 1, "'-1' is not a message id (0 to 4294967295)"},
        {"indicate 4294967296", 1, "'4294967296' is not a message id (0 to 4294967295)"},
        {"indicate 4007 0a0", 1, "payload '0a0' has an odd number of hex digits"},
        {"indicate 4007 0g", 1, "payload '0g' is not hex"},
        {"indicate 4007 0x01", 1, "payload '0x01' is not hex"},
        {"indicate 4007 0a 0b", 1, "unexpected '0b' after the payload"},
        {"indicate 4007 " + std::string(2050, 'a'), 1, "payload longer than 1024 bytes"},
        {"indicate 4007 channel", 1, "'channel' needs a number (0 to 4294967295)"},
        {"indicate 4007 0a channel", 1, "'channel' needs a number (0 to 4294967295)"},
        {"indicate 4007 channel 4294967296", 1, "'4294967296' is not a channel (0 to 4294967295)"},
        {"after 5ms indicate 4007 0a channel -1", 1, "'-1' is not a channel (0 to 4294967295)"},
        {"indicate 4007 channel 3 0a", 1, "unexpected '0a' after the channel"},
        {"indicate 4007 channel 3 channel 4", 1, "unexpected 'channel' after the channel"},
        {"indicate 4007 0a 0b channel 3", 1, "unexpected '0b' after the payload"},
        {"indicate 4007 channels 3", 1, "payload 'channels' is not hex"},
        {"on 210 indicate 4008 channel 3", 1,
         "'channel' is for timed indications: one an 'on' rule raises goes on the send's "
         "channel"},
        {"on 210 respond 0 01 channel 3", 1,
         "'channel' is for timed indications: a response goes on the send's channel"},
        {"on", 1, "'on' needs a message id or any"},
        {"on all respond 0", 1, "'all' is not a message id (0 to 4294967295)"},
        {"on 210", 1, "'on' needs an action: respond STATUS [HEX] or indicate ID [HEX]"},
        {"on 210 after 5ms", 1, "'on' needs an action: respond STATUS [HEX] or indicate ID [HEX]"},
        {"on 210 after respond 0", 1,
         "'respond' is not a time: give a whole number with ms or s, such as 200ms"},
        {"on 210 reply 0", 1, "unknown action 'reply' (expected respond or indicate)"},
        {"on 210 respond", 1, "'respond' needs a status"},
        {"on 210 respond ok", 1, "'ok' is not a status (-2147483648 to 2147483647)"},
        {"on 210 respond -", 1, "'-' is not a status (-2147483648 to 2147483647)"},
        {"on 210 respond 2147483648", 1,
         "'2147483648' is not a status (-2147483648 to 2147483647)"},
        {"on 210 respond -2147483649", 1,
         "'-2147483649' is not a status (-2147483648 to 2147483647)"},
        {"on 210 respond 0 01 02", 1, "unexpected '02' after the payload"},
        {"on 210 indicate", 1, "'indicate' needs a message id"},
        {"refuse 203 1", 1, "unexpected '1' after 'refuse ID'"},
        {"block", 1, "'block' needs a call: open, close or send ID|any"},
        {"block reconnect", 1, "unknown call 'reconnect' (expected open, close or send)"},
        {"block 210", 1, "unknown call '210' (expected open, close or send)"},
        {"block open 210", 1, "unexpected '210' after 'block open'"},
        {"block close now", 1, "unexpected 'now' after 'block close'"},
        {"block send", 1, "'block send' needs a message id or any"},
        {"block send all", 1, "'all' is not a message id (0 to 4294967295)"},
        {"block send 4294967296", 1, "'4294967296' is not a message id (0 to 4294967295)"},
        {"block send 210 211", 1, "unexpected '211' after 'block send ID'"},
        {"block send any 0", 1, "unexpected '0' after 'block send any'"},
        {Repeat("refuse 1\n", 1000) + Repeat("block send 1\n", 25), 1025, "more than 1024 rules"},
        {"refuse registration 1", 1, "unexpected '1' after 'refuse registration'"},
        {"refuse registrations", 1, "'registrations' is not a message id (0 to 4294967295)"},
        {"on 1 after 1ms indicate 2 00 extra", 1, "too many words: a rule has at most 7"},
        {"indicate 4007\x01", 1, "unexpected byte 0x01: a rule is plain ASCII text"},
        {std::string("indicate 4007 0a\0", 17), 1,
         "unexpected byte 0x00: a rule is plain ASCII text"},
        {"indicate 4007 \xc3\xa9", 1, "unexpected byte 0xc3: a rule is plain ASCII text"},
        {"on 210\rrespond 0", 1, "unexpected byte 0x0d: a rule is plain ASCII text"},
        {"refuse 1\n" + long_line + "\n", 2, "line longer than 4096 bytes"},
        {Repeat("refuse 1\n", 1025), 1025, "more than 1024 rules"},
        {"indicate " + std::string(200, '7'), 1,
         "'7777777777777777777777777777777777777777...' is not a message id (0 to "
         "4294967295)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        const Parsed p = Parse(c.text);
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(p.what, c.what);
    }
}

TEST_F(ScenarioParser, AnyByteAnywhereGivesAnAnswerAndAShortMessage) {
    // Every byte value in every position of a rule; then the reason must fit the buffer
    // it is given, however small, and a null buffer must be fine.
    const std::string rule = "on 210 after 5ms indicate 4007 0a";
    for (size_t at = 0; at <= rule.size(); ++at) {
        for (int b = 0; b < 256; ++b) {
            std::string text = rule;
            text.insert(at, 1, static_cast<char>(b));
            const Parsed p = Parse(text);
            ASSERT_TRUE(p.line == 0 || p.line == 1 || (b == '\n' && p.line == 2))
                << "byte " << b << " at " << at << ": line " << p.line;
            ASSERT_EQ(p.line == 0, p.what.empty()) << "byte " << b << " at " << at;
        }
    }
    char tiny[4] = "xyz";
    EXPECT_EQ(emu->parse_scenario("refuse", 6, tiny, sizeof(tiny)), 1);
    EXPECT_STREQ(tiny, "'re");
    EXPECT_EQ(emu->parse_scenario("refuse", 6, nullptr, 0), 1);
    EXPECT_EQ(emu->parse_scenario(nullptr, 100, tiny, sizeof(tiny)), 0);
    EXPECT_STREQ(tiny, "");
}

}  // namespace
