// What `zemril-gps listen --record` writes at the bounds of the scenario language, which a
// run against the emulated modem cannot reach, since the modem plays nothing the language
// cannot hold: a payload over 1024 bytes, a length without data, a time past the hour, a
// rule past the 1024th. The tool's recording is fed indications as its callback queues
// them, at arrival times of the test's choosing, and what it writes is read back with the
// emulated modem's own scenario parser.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Recording.h"
#include "TestFile.h"
#include "ZemuScenario.h"

using zemril_test::ReadFile;
using zemril_test::TestFile;
using zemril_tool::Event;
using zemril_tool::ScenarioRecording;

namespace {

// An indication as the tool's callback queues it.
struct Given {
    long long at_ms;  // since the registration
    unsigned int id;
    size_t bytes;          // copied
    unsigned long length;  // as the callback was given it
    unsigned int channel;
};

// A rule the file holds: the given indication it records, at this time.
struct Kept {
    size_t given;
    unsigned long ms;
};

struct Case {
    const char* what;
    std::vector<Given> given;
    std::vector<Kept> kept;
    std::vector<std::string> notes;  // in the file after "# ", on standard error too
};

std::vector<unsigned char> Bytes(size_t n, unsigned int seed) {
    std::vector<unsigned char> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(seed + i * 7);
    return out;
}

// Records the events into a new file at `path`, as listen does from its registration on,
// with what the recording says on standard error in *err; false, with why in *err, when
// the file cannot be made.
bool RecordAll(ScenarioRecording* recording, const std::string& path,
               ScenarioRecording::Clock::time_point registered, const std::vector<Event>& events,
               std::string* err) {
    if (!recording->Create(path.c_str(), err)) return false;
    recording->Start(registered);
    ::testing::internal::CaptureStderr();
    for (const Event& e : events) recording->Record(e);
    *err = ::testing::internal::GetCapturedStderr();
    recording->Finish(nullptr);
    return true;
}

TEST(ScenarioRecording, WritesOnlyWhatTheScenarioLanguageHoldsAndNotesTheRest) {
    std::vector<Given> many;
    for (unsigned int i = 0; i <= 1024; ++i) many.push_back({i, 4007, 1, 1, i});
    std::vector<Kept> first_1024;
    for (size_t i = 0; i < 1024; ++i) first_1024.push_back({i, static_cast<unsigned long>(i)});

    const std::vector<Case> cases = {
        {"in the order received, never before the registration",
         {{-5, 4007, 3, 3, 3}, {40, 4008, 0, 0, 0}, {30, 4003, 2, 2, 1}},
         {{0, 0}, {1, 40}, {2, 40}},
         {}},
        {"payloads a scenario cannot hold are left out, the rest kept",
         {{10, 4007, 1025, 1025, 1}, {20, 4007, 1024, 1024, 2}, {30, 2014, 0, 5, 3}},
         {{1, 20}},
         {"not recorded: 4007 at 10ms on channel 1, 1025 bytes: a scenario's payload holds at "
          "most 1024 bytes",
          "not recorded: 2014 at 30ms on channel 3, 5 bytes but no data, which a scenario "
          "cannot hold"}},
        {"the hour is the last time recorded, in the longest line there is",
         {{3600000, 4294967295u, 1024, 1024, 4294967295u},
          {3600001, 4008, 0, 0, 0},
          {3600002, 4003, 0, 0, 0}},
         {{0, 3600000}},
         {"recording stopped: 4008 at 3600001ms on channel 0, 0 bytes came later than the hour "
          "a scenario can time; it and what follows are not recorded"}},
        {"1024 rules, no more",
         many,
         first_1024,
         {"recording stopped: a scenario holds at most 1024 rules; 4007 at 1024ms on channel "
          "1024, 1 byte and what follows are not recorded"}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        const TestFile file("", "-" + std::to_string(n));
        const std::string& path = file.path();
        std::vector<Event> events;
        const auto registered = ScenarioRecording::Clock::now();
        for (const Given& g : c.given) {
            Event e;
            e.kind = Event::kIndication;
            e.msg_id = g.id;
            e.length = g.length;
            e.channel = g.channel;
            e.payload = Bytes(g.bytes, g.id);
            e.arrived = registered + std::chrono::milliseconds(g.at_ms);
            events.push_back(e);
        }

        ScenarioRecording recording;
        std::string err;
        ASSERT_TRUE(RecordAll(&recording, path, registered, events, &err)) << err;
        EXPECT_EQ(recording.Complete(), c.notes.empty());
        EXPECT_EQ(recording.recorded(), c.kept.size());
        const std::string text = ReadFile(path);

        zemu::Scenario scenario;
        zemu::ParseError parse_error;
        ASSERT_TRUE(zemu::ParseScenario(text.data(), text.size(), &scenario, &parse_error))
            << parse_error.line << ": " << parse_error.what;
        ASSERT_EQ(scenario.timed.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i) {
            const zemu::Action& a = scenario.timed[i];
            const Event& e = events[c.kept[i].given];
            EXPECT_EQ(a.delay_ms, c.kept[i].ms) << i;
            EXPECT_EQ(a.msg_id, e.msg_id) << i;
            EXPECT_EQ(a.channel, e.channel) << i;
            EXPECT_EQ(a.payload, e.payload) << i;
        }
        std::string expected_err;
        for (const std::string& note : c.notes) {
            EXPECT_NE(text.find("\n# " + note + "\n"), std::string::npos) << note << "\n" << text;
            expected_err += "zemril-gps: listen: " + note + "\n";
        }
        EXPECT_EQ(err, expected_err);
        // The last line tells how it ended.
        const std::string counts =
            ": " + std::to_string(c.kept.size()) +
            (c.kept.size() == 1 ? " indication recorded" : " indications recorded") +
            (c.notes.empty() ? ""
                             : ", " + std::to_string(c.given.size() - c.kept.size()) + " not") +
            ".\n";
        const size_t last = text.rfind("\n# Ended after ");
        ASSERT_NE(last, std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - counts.size()), counts) << text.substr(last);
    }
}

// What the tool dropped while it fell behind is noted right after the rule it followed, and
// counted as not recorded.
TEST(ScenarioRecording, NotesWhatWasDroppedRightAfterTheIndicationBeforeIt) {
    const TestFile file("", "-dropped");
    const std::string& path = file.path();
    const auto registered = ScenarioRecording::Clock::now();
    std::vector<Event> events;
    for (unsigned int i = 0; i < 3; ++i) {
        Event e;
        e.kind = Event::kIndication;
        e.msg_id = 4007;
        e.length = 1;
        e.channel = i;
        e.payload = Bytes(1, i);
        e.arrived = registered + std::chrono::milliseconds(10 * i);
        events.push_back(e);
    }
    events[1].dropped_after = 3;

    ScenarioRecording recording;
    std::string err;
    ASSERT_TRUE(RecordAll(&recording, path, registered, events, &err)) << err;
    const std::string text = ReadFile(path);

    const std::string note =
        "not recorded: 3 indications after this one: the tool fell behind and dropped them";
    EXPECT_EQ(err, "zemril-gps: listen: " + note + "\n");
    EXPECT_NE(text.find("channel 1   # RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA, 1 byte\n# " + note +
                        "\nafter 20ms indicate 4007 "),
              std::string::npos)
        << text;
    EXPECT_FALSE(recording.Complete());
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(last.rfind("# Ended after ", 0), 0u) << last;
    EXPECT_NE(last.find(": 3 indications recorded, 3 not.\n"), std::string::npos) << last;
}

}  // namespace
