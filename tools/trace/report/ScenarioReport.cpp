/*
 * Turns the events of one process into the text of a scenario: rules for an emulated modem, and
 * notes on what the rules leave out. ScenarioWriter::Text orders the kept events, settles on one
 * process and hands its events to a Builder. There Place fixes times and the origin first; the
 * steps after it add to three lists: notes, answer rules and indication rules. The header stands
 * first but is made last, because its words depend on what Indications found. Answers and
 * indications share one bound on rules, and answers are built first.
 */
#include "ScenarioReport.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "ByteCount.h"
#include "HexCodec.h"
#include "ScenarioLanguage.h"
#include "StringPrintf.h"
#include "TraceClock.h"
#include "story/EventText.h"
#include "story/Summary.h"

namespace zemril_trace {

using zemril_common::ByteCount;
using zemril_common::StringPrintf;

namespace {

using ProcessKey = std::tuple<int, long, unsigned>;

// Boot and process count as well as the pid, so a pid used again is not taken for the same
// process.
ProcessKey KeyOf(const TraceEvent& e) { return ProcessKey{e.boot, e.pid, e.process}; }

// A comment's text: the language's lines are plain ASCII, so anything else is '?'; cut
// short when long, so that no line comes near the language's bound.
std::string Printable(const std::string& text, size_t max = 400) {
    std::string out;
    for (char c : text) {
        // The cut comes only when a character is left over: 400 characters pass whole, 401 give
        // the first 400 and "...".
        if (out.size() == max) return out + "...";
        const unsigned char u = static_cast<unsigned char>(c);
        // A newline becomes '?' too, so text from the log cannot end the comment and start a line
        // of its own.
        out += u >= 0x20 && u < 0x7f ? c : '?';
    }
    return out;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    // The text has its full size before EncodeHex writes into it, two digits a byte: 3 bytes need
    // 6 characters.
    std::string out(bytes.size() * 2, '0');
    zemril_common::EncodeHex(bytes.data(), bytes.size(), &out[0]);
    return out;
}

std::string Where(const TraceEvent& e) {
    return e.part > 0 ? StringPrintf("part %u line %zu", e.part, e.line)
                      : StringPrintf("line %zu", e.line);
}

std::string ProcessWords(const TraceEvent& e) {
    std::string out = StringPrintf("process %ld", e.pid);
    if (e.process > 1) out += StringPrintf(" #%u", e.process);
    if (e.boot < 0) out += " of the previous boot";
    return out;
}

std::string Times(unsigned long n) { return n == 1 ? "once" : StringPrintf("%lu times", n); }

// What the log shows of one request id's sends and answers.
struct Sends {
    unsigned long accepted = 0;
    unsigned long refused = 0;
    unsigned long undecided = 0;
    unsigned long unanswered = 0;
    unsigned long unpaired = 0;  // responses that answer no request in the log
    // Both pointers are set when their count leaves 0 and are null until then, so a reader has to
    // check the count first. They lead to events the Builder does not own.
    const TraceEvent* first_refused = nullptr;
    const TraceEvent* first_undecided = nullptr;
    std::vector<const TraceEvent*> responses;  // paired with their requests
};

// One answer a response gave: its status and length.
using Answer = std::pair<int, uint64_t>;

// Serves one call of Text, as its lists only grow. `events` and `selected` run side by side, index
// for index. There must be at least one event, since Header reads the origin, which is event 0
// when no open was found. The events and the options are not copied and must outlive the Builder.
class Builder {
  public:
    Builder(const ScenarioOptions& options, std::vector<const TraceEvent*> events,
            std::vector<bool> selected)
        : mOptions(options), mEvents(std::move(events)), mSelected(std::move(selected)) {}

    std::string Text(const std::vector<std::string>& others) {
        // Place goes first: Indications needs mTimes and mOrigin, and Rest needs mSteps.
        Place();
        for (const std::string& o : others) {
            Note(o +
                 " is left out: a scenario is one process's, the first in the log with this "
                 "pid");
        }
        Answers();
        Opens();
        Indications();
        Rest();
        // Header reads mIndications and mCoarse, so it has to wait until Indications has run.
        std::string out = Header();
        if (!mNotes.empty()) {
            out += "#\n# What the log shows that no rule below says:\n";
            for (const std::string& n : mNotes) out += "#   " + Printable(n) + "\n";
        }
        if (!mAnswers.empty()) out += "\n# What the modem answered\n";
        for (const std::string& r : mAnswers) out += r;
        out += mIndications.empty() ? "\n# No indication to raise\n"
                                    : "\n# What the modem raised, timed from the origin above\n";
        for (const std::string& r : mIndications) out += r;
        return out;
    }

  private:
    void Note(const std::string& text) { mNotes.push_back(text); }
    // Both lists count against one bound: were it 100, then 60 answers would leave room for 40
    // indications.
    bool Room() const { return mAnswers.size() + mIndications.size() < kMaxRules; }
    // The comment shares the rule's line, so it goes through Printable to stay on that line.
    void Rule(std::vector<std::string>* to, const std::string& rule, const std::string& comment) {
        to->push_back(rule + "   # " + Printable(comment) + "\n");
    }
    const TraceEvent& At(size_t i) const { return *mEvents[i]; }

    // Every event's place in time, and the origin the rules count from: the GpsOpen that
    // opened the connection the indications came on, or else the process's first line.
    void Place() {
        TraceClock clock;
        // The list's size stands for "no indication yet". If none turns up, the search for an open
        // below covers the whole list.
        size_t first_indication = mEvents.size();
        for (size_t i = 0; i < mEvents.size(); ++i) {
            mTimes.push_back(clock.Place(At(i)));
            mTimed.push_back(clock.timed());
            if (clock.stepped()) mSteps.push_back(i);
            if (mSelected[i] && At(i).kind == TraceEvent::kIndication &&
                first_indication == mEvents.size()) {
                first_indication = i;
            }
        }
        // Without a suitable open the origin stays event 0, and mFromOpen tells Header to say so.
        mOrigin = 0;
        mFromOpen = false;
        for (size_t i = 0; i < first_indication && i < mEvents.size(); ++i) {
            if (At(i).kind == TraceEvent::kOpen && At(i).outcome == TraceEvent::kOpened) {
                mOrigin = i;
                mFromOpen = true;
                break;
            }
        }
        // Known only after the last event is placed. When false, Indications gives each rule a
        // delay of 0.
        mAnyTime = clock.origin() != TraceClock::kNoTimes;
    }

    // Picks its wording by mFromOpen, mAnyTime, mCoarse and whether there are indication rules.
    // Several branches finish a sentence that an earlier one left open, so a change to one piece
    // has to be read together with its neighbours.
    std::string Header() const {
        const TraceEvent& o = At(mOrigin);
        std::string out = "# A scenario for the emulated modem, made by zemril-gps trace from " +
                          Printable(mOptions.log_name, 200) + ":\n# what the modem did for " +
                          ProcessWords(o) + ", as far as the log shows it.\n";
        out += "# The log holds no payloads, nor the channels of indications: each indication\n";
        if (mOptions.payload_given) {
            out += StringPrintf("# below raises the payload given with --payload (%zu bytes)",
                                mOptions.payload.size());
        } else {
            out += "# below raises as many zero bytes as its logged length";
        }
        out +=
            ", on channel 0 (a 4101\n# whose state the log shows raises that state byte first), "
            "and each response\n# ";
        out += mOptions.payload_given ? "that payload.\n" : "as many zero bytes as it had.\n";
        if (mFromOpen) {
            out += "# Times count from GpsOpen at " + Where(o) + " (" + TraceTime(o.time) +
                   "), in whole milliseconds";
        } else if (mIndications.empty()) {
            // With no rule timed from the origin there is nothing to explain about precision, so
            // the text ends here.
            return out +
                   "# No GpsOpen of this process opened a connection in the log, and no "
                   "indication came.\n";
        } else {
            out +=
                "# No GpsOpen of this process that opened comes before its indications in the "
                "log\n# (the log may begin after it): times count from its first line, " +
                Where(o) + " (" + TraceTime(o.time) + "),\n# in whole milliseconds";
        }
        if (!mAnyTime) {
            out +=
                ";\n# the log gives no times, so every indication is raised at once, in the "
                "log's order.\n";
        } else if (mCoarse) {
            out +=
                ";\n# the log's times are whole seconds, so each may be up to 1 s off either "
                "way.\n";
        } else {
            out += ".\n";
        }
        return out;
    }

    // The payload a rule raises for an event of `size` bytes as logged.
    std::string Payload(uint64_t size, const TraceEvent* decoded) const {
        std::vector<unsigned char> bytes;
        // A decoded state goes before a payload given as an option: 4 bytes with state byte 2 give
        // 02000000. The size must be above 0, as bytes[0] is written; Indications checks that
        // before it passes an event.
        if (decoded != nullptr) {
            bytes.assign(size, 0);
            bytes[0] = decoded->state_byte;
        } else if (mOptions.payload_given) {
            bytes = mOptions.payload;
        } else {
            bytes.assign(size, 0);
        }
        // The space parts the payload from the rule's words; an empty payload adds nothing, not
        // even the space.
        return bytes.empty() ? "" : " " + Hex(bytes);
    }

    // Counts first and decides afterwards, since the rule for an id depends on all its sends and
    // answers together. The map holds the ids in rising order, so their rules come out in that
    // order too.
    void Answers() {
        std::map<unsigned int, Sends> sends;
        bool logs_responses = false;
        unsigned long decided_alone = 0;
        for (size_t i = 0; i < mEvents.size(); ++i) {
            const TraceEvent& e = At(i);
            if (!mSelected[i] || !e.id_known) continue;
            // An id seen only on indications gets an entry whose counts stay 0, and nothing below
            // is written for it.
            Sends& s = sends[e.id];
            if (e.kind == TraceEvent::kRequest) {
                switch (e.outcome) {
                    case TraceEvent::kAccepted:
                        ++s.accepted;
                        break;
                    case TraceEvent::kRefused:
                        // The test is on the count before this send, so the pointer stays on the
                        // first refusal.
                        if (s.refused++ == 0) s.first_refused = &e;
                        break;
                    case TraceEvent::kUndecided:
                        if (s.undecided++ == 0) s.first_undecided = &e;
                        break;
                    default:
                        ++decided_alone;
                        break;
                }
            } else if (e.kind == TraceEvent::kResponse) {
                logs_responses = true;
                // A paired_line of 0 means that the response has no request in the log.
                if (e.paired_line > 0) {
                    s.responses.push_back(&e);
                } else {
                    ++s.unpaired;
                }
            } else if (e.kind == TraceEvent::kUnanswered) {
                ++s.unanswered;
            }
        }
        if (decided_alone > 0) {
            Note(
                StringPrintf("%lu request%s the library decided alone (an invalid length, no "
                             "connection open): no rule is needed, a replay decides them alike",
                             decided_alone, decided_alone == 1 ? "" : "s"));
        }
        for (const auto& entry : sends) {
            const unsigned int id = entry.first;
            const Sends& s = entry.second;
            const std::string request = "request " + RequestLabel(id);
            // A refuse rule needs refusals with no accepted send and no paired response beside
            // them: 3 refused sends alone give the rule, 3 refused and 1 accepted give the note
            // below.
            if (s.refused > 0 && s.accepted == 0 && s.responses.empty()) {
                if (!Room()) {
                    Note(request + ": refused, past the language's " + Bound() + " rules");
                } else {
                    Rule(&mAnswers, StringPrintf("refuse %u", id),
                         request + ": refused by the radio client library " + Times(s.refused) +
                             ", first at " + Where(*s.first_refused));
                }
            } else if (s.refused > 0) {
                Note(request + ": refused " + Times(s.refused) + " and accepted " +
                     Times(s.accepted) +
                     ": a refuse rule refuses every send of an id, so none is written");
            }
            if (s.undecided > 0) {
                Note(request + ": no outcome in the log, " + Times(s.undecided) + " (" +
                     ReasonWords(s.first_undecided->reason) + ", first at " +
                     Where(*s.first_undecided) + "): not mapped");
            }
            if (s.unpaired > 0) {
                Note(StringPrintf("%lu response%s %u answer%s no request in the log: not mapped",
                                  s.unpaired, s.unpaired == 1 ? "" : "s", id,
                                  s.unpaired == 1 ? "s" : ""));
            }
            // Paired responses decide before the accepted count does: an id that has them goes to
            // Respond even when none of its sends was logged as accepted.
            if (!s.responses.empty()) {
                Respond(id, request, s);
            } else if (s.accepted > 0) {
                // Two kinds of silence are told apart. If the process logged some response, a
                // missing one means something; if it logged none at all, the log cannot tell
                // whether an answer came.
                Note(request + ": accepted " + Times(s.accepted) +
                     (logs_responses
                          ? ", answered never in the log: no rule answers it"
                          : "; this process logs no responses (only ZEMRilClient_OnResponse "
                            "does), so what answered it is not known: no rule answers it"));
            }
        }
    }

    // One `on ID respond` rule for the answers an id's responses gave: the language answers
    // every send of an id alike, so the most common one, after the median latency.
    void Respond(unsigned int id, const std::string& request, const Sends& s) {
        // `answers` counts each pair of status and length. `order` keeps the pairs as they first
        // came, which the map, sorted by value, does not.
        std::map<Answer, unsigned long> answers;
        std::vector<Answer> order;
        for (const TraceEvent* r : s.responses) {
            const Answer a{r->response_status, r->size};
            if (answers[a]++ == 0) order.push_back(a);
        }
        Answer chosen = order[0];
        for (const Answer& a : order) {
            // Only a larger count takes over, so a tie goes to the answer seen first: with (0, 8)
            // twice and then (1, 0) twice, (0, 8) stays.
            if (answers[a] > answers[chosen]) chosen = a;
        }
        std::vector<double> latencies;
        for (const TraceEvent* r : s.responses) {
            // The delay is taken from responses that gave the chosen answer, so a slow failure
            // does not shift the time of a success. A latency below 0 means the log gives none, so
            // the list may end up empty; that case is dealt with before Median is called.
            if (Answer{r->response_status, r->size} == chosen && r->latency >= 0) {
                latencies.push_back(r->latency);
            }
        }
        const unsigned long n = answers[chosen];
        if (order.size() > 1) {
            std::string others;
            for (const Answer& a : order) {
                if (a == chosen) continue;
                others += StringPrintf("%sstatus %d and %llu bytes %s", others.empty() ? "" : ", ",
                                       a.first, static_cast<unsigned long long>(a.second),
                                       Times(answers[a]).c_str());
            }
            Note(request + ": answered also with " + others +
                 ": a rule answers every send alike, and the most common answer is written");
        }
        if (s.unanswered > 0) {
            Note(request + ": " + Times(s.unanswered) +
                 " with no response in the log; the rule answers every send");
        }
        // A payload given as an option takes the place of the logged length, so this bound on the
        // length matters only without one.
        if (chosen.second > kMaxPayload && !mOptions.payload_given) {
            Note(request + StringPrintf(": its responses of %llu bytes are past the language's "
                                        "%zu: no rule answers it",
                                        static_cast<unsigned long long>(chosen.second),
                                        kMaxPayload));
            return;
        }
        std::string after;
        std::string comment = StringPrintf("%s: answered %s with status %d and ", request.c_str(),
                                           Times(n).c_str(), chosen.first) +
                              ByteCount(chosen.second) + ", first at " + Where(*s.responses[0]);
        if (latencies.empty()) {
            Note(request +
                 ": the log gives no latency of its responses (the clock went back "
                 "between): the rule answers at once");
        } else {
            // Latencies are in seconds: a median of 0.0126 becomes 12.6 and is rounded to 13 ms.
            const long long ms = llround(Median(latencies) * 1000);
            if (ms > static_cast<long long>(zemril_common::kScenarioMaxDelayMs)) {
                Note(request +
                     ": its responses came after more than the language's hour: no "
                     "rule answers it");
                return;
            }
            after = StringPrintf(" after %lldms", ms);
            comment += ", after the median latency";
        }
        // Tested after the other reasons to write no rule, so the note blames the bound only when
        // nothing else stood in the way.
        if (!Room()) {
            Note(request + ": answered, past the language's " + Bound() + " rules");
            return;
        }
        Rule(&mAnswers,
             StringPrintf("on %u%s respond %d", id, after.c_str(), chosen.first) +
                 Payload(chosen.second, nullptr),
             comment);
    }

    // Goes through the opens of the process whether selected or not, as a registration rule would
    // act on each of them alike. An open without a handle or without an outcome leaves a note and
    // counts on neither side.
    void Opens() {
        unsigned long opened = 0;
        unsigned long refused = 0;
        const TraceEvent* first_refused = nullptr;
        for (size_t i = 0; i < mEvents.size(); ++i) {
            const TraceEvent& e = At(i);
            if (e.kind != TraceEvent::kOpen) continue;
            if (e.outcome == TraceEvent::kOpened) ++opened;
            // The outcome is tested first, so the count rises only for a refusal, and the pointer
            // is set on the first one.
            if (e.outcome == TraceEvent::kRegistrationRefused && refused++ == 0) {
                first_refused = &e;
            }
            if (e.outcome == TraceEvent::kNoHandle) {
                Note("GpsOpen = 4 at " + Where(e) +
                     ", no client handle: no rule of the language fails an open");
            }
            if (e.outcome == TraceEvent::kUndecided) {
                Note("GpsOpen at " + Where(e) + " " + NotReturnedWords(e) +
                     ": not mapped (a block rule would hold every open)");
            }
        }
        // The rule would contradict any open that succeeded: 2 refused and none opened give the
        // rule, 2 refused and 1 opened give the note.
        if (refused > 0 && opened == 0) {
            Rule(&mAnswers, "refuse registration",
                 "GpsOpen = 6 " + Times(refused) +
                     ", the radio client library refused to register the relay, first at " +
                     Where(*first_refused));
        } else if (refused > 0) {
            Note("GpsOpen = 6 " + Times(refused) + " and = 0 " + Times(opened) +
                 ": a refuse registration rule refuses every open, so none is written");
        }
    }

    // Writes a rule for each selected indication that the language can hold, in the log's order.
    // The checks go from what the event lacks to what is past a bound, and the first one that
    // fails ends the work on that event. Late, surplus and empty ones are only counted and share
    // one note for each group, so a long log does not bring a note per line.
    void Indications() {
        unsigned long late = 0;
        unsigned long full = 0;
        unsigned long empty_data = 0;
        for (size_t i = 0; i < mEvents.size(); ++i) {
            const TraceEvent& e = At(i);
            if (!mSelected[i] || e.kind != TraceEvent::kIndication) continue;
            if (!e.id_known || !e.length_known) {
                Note("an indication at " + Where(e) + " whose arrival line is missing: not mapped");
                continue;
            }
            // The size limits belong to this test: Payload writes byte 0 of a decoded event and
            // fills it up to its size, so neither 0 nor more than kMaxPayload may pass as decoded.
            const bool decoded = e.outcome == TraceEvent::kDecoded && e.state != nullptr &&
                                 e.size > 0 && e.size <= kMaxPayload;
            // Null data with a length of 0 is not stopped here and goes on to get a rule.
            if (e.data_null && e.size > 0) {
                Note(StringPrintf("indication %u at ", e.id) + Where(e) +
                     StringPrintf(": no data with a length of %llu: a rule's payload has its "
                                  "bytes, so it is left out",
                                  static_cast<unsigned long long>(e.size)));
                continue;
            }
            // Reached with a size over the bound, an event still gets its rule if a payload was
            // given, as that one is raised instead of zero bytes.
            if (!decoded && !mOptions.payload_given && e.size > kMaxPayload) {
                Note(StringPrintf("indication %u at ", e.id) + Where(e) + ": " + ByteCount(e.size) +
                     StringPrintf(", past the language's %zu: left out", kMaxPayload));
                continue;
            }
            // In microseconds, and rounded below to the nearest millisecond: 1499 gives 1 and 1500
            // gives 2. An indication placed before the origin gets a delay of 0, since a rule
            // cannot count backwards.
            const int64_t since = mTimes[i] - mTimes[mOrigin];
            // A log without times places its events 1 us apart, for their order alone.
            const long long ms = !mAnyTime || since <= 0 ? 0 : (since + 500) / 1000;
            if (ms > static_cast<long long>(zemril_common::kScenarioMaxDelayMs)) {
                ++late;
                continue;
            }
            if (!Room()) {
                ++full;
                continue;
            }
            // Counted only once the indication is sure to get a rule, because the note speaks of
            // what that rule raises.
            if (!e.data_null && e.size == 0) ++empty_data;
            // A time without decimals was logged in whole seconds. One such rule is enough for the
            // header to warn about them all.
            if (mTimed[i] && e.time.digits == 0) mCoarse = true;
            Rule(&mIndications,
                 StringPrintf("after %lldms indicate %u", ms, e.id) +
                     Payload(e.size, decoded ? &e : nullptr),
                 Where(e) + ": " + DescribeTraceEvent(e));
        }
        // The origin's precision matters as well: an indication logged to the millisecond is still
        // off when it is measured from an origin in whole seconds. With no indication rules
        // nothing is measured from it.
        if (mTimed[mOrigin] && At(mOrigin).time.digits == 0 && !mIndications.empty()) {
            mCoarse = true;
        }
        if (late > 0) {
            Note(
                StringPrintf("%lu indication%s later than the language's hour after the origin: "
                             "left out",
                             late, late == 1 ? "" : "s"));
        }
        if (full > 0) {
            Note(StringPrintf("%lu more indication%s past the language's ", full,
                              full == 1 ? "" : "s") +
                 Bound() + " rules: left out");
        }
        if (empty_data > 0) {
            Note(
                StringPrintf("%lu indication%s came with data and a length of 0: a rule without "
                             "a payload raises none, with no data",
                             empty_data, empty_data == 1 ? "" : "s"));
        }
    }

    // What else the log shows of the process that bears on its modem.
    void Rest() {
        // mSteps holds the index of each event at which the clock stepped, so the note names the
        // first event after the step.
        for (size_t step : mSteps) {
            Note("the clock went back before " + Where(At(step)) +
                 ": the times after it count no time across the step");
        }
        for (size_t i = 0; i < mEvents.size(); ++i) {
            const TraceEvent& e = At(i);
            // Opens kept from outside the selection are passed over here; they serve the origin
            // and the registration rule.
            if (!mSelected[i]) continue;
            if (e.kind == TraceEvent::kCrash) {
                Note(DescribeTraceEvent(e) + " at " + Where(e) + ": a scenario cannot crash it");
            } else if (e.kind == TraceEvent::kDropped) {
                Note(DescribeTraceEvent(e) + ", at " + Where(e) +
                     ": what those lines told is not here");
            } else if (e.kind == TraceEvent::kClose && e.outcome == TraceEvent::kUndecided) {
                Note("GpsClose at " + Where(e) + " " + NotReturnedWords(e) +
                     ": not mapped (a block rule would hold every close)");
            } else if (e.kind == TraceEvent::kBinding &&
                       (e.step == TraceEvent::kNoClientLibrary ||
                        e.step == TraceEvent::kEntryPointMissing)) {
                Note(DescribeTraceEvent(e) + " at " + Where(e) +
                     ": a matter of the library search path, not of a scenario");
            }
        }
    }

    static std::string Bound() { return std::to_string(kMaxRules); }

    static constexpr size_t kMaxRules = zemril_common::kScenarioMaxRules;
    static constexpr size_t kMaxPayload = zemril_common::kScenarioMaxPayload;

    const ScenarioOptions& mOptions;
    std::vector<const TraceEvent*> mEvents;
    std::vector<bool> mSelected;
    std::vector<int64_t> mTimes;
    std::vector<bool> mTimed;
    std::vector<size_t> mSteps;
    size_t mOrigin = 0;
    bool mFromOpen = false;
    bool mAnyTime = false;
    bool mCoarse = false;
    std::vector<std::string> mNotes;
    std::vector<std::string> mAnswers;
    std::vector<std::string> mIndications;
};

}  // namespace

// An open is kept even when it is not selected, with the flag to tell, because the indications
// selected may be timed from it. An event without a pid belongs to no process and is dropped.
void ScenarioWriter::Add(const TraceEvent& e, bool selected) {
    if (e.pid < 0) return;
    if (selected || e.kind == TraceEvent::kOpen) mEvents.push_back({e, selected});
}

bool ScenarioWriter::Text(const ScenarioOptions& options, std::string* out,
                          std::string* error) const {
    // Pointers are sorted in place of the events, so mEvents keeps its order and must not change
    // while they are in use. Events of equal sequence stay in the order they were added.
    std::vector<const Kept*> order;
    for (const Kept& k : mEvents) order.push_back(&k);
    std::stable_sort(order.begin(), order.end(), [](const Kept* a, const Kept* b) {
        return a->event.sequence < b->event.sequence;
    });
    // The processes of the library's events selected, in the order of their first.
    std::vector<ProcessKey> processes;
    std::vector<long> pids;
    std::vector<std::string> others;
    for (const Kept* k : order) {
        // An open kept from outside the selection cannot bring in a process, nor can an event that
        // IsLibraryEvent turns down.
        if (!k->selected || !IsLibraryEvent(k->event)) continue;
        const ProcessKey key = KeyOf(k->event);
        if (std::find(processes.begin(), processes.end(), key) != processes.end()) continue;
        // Names the processes after the first. They reach the text only if they share its pid, as
        // several pids end in the error below.
        if (!processes.empty()) others.push_back(ProcessWords(k->event));
        processes.push_back(key);
        if (std::find(pids.begin(), pids.end(), k->event.pid) == pids.end()) {
            pids.push_back(k->event.pid);
        }
    }
    if (processes.empty()) {
        *error = "--scenario: the events selected hold no process of the library's";
        return false;
    }
    // Pid 812 as process 1 and process 2 is one pid, and the first process is taken; pids 812 and
    // 900 are an error, as the user can choose between them.
    if (pids.size() > 1) {
        std::string list;
        for (long pid : pids) list += (list.empty() ? "" : ", ") + std::to_string(pid);
        *error = StringPrintf("--scenario: the log holds %zu processes of the library's (pids ",
                              pids.size()) +
                 list + "): a scenario is one process's, chosen with --pid PID";
        return false;
    }
    std::vector<const TraceEvent*> events;
    std::vector<bool> selected;
    for (const Kept* k : order) {
        // IsLibraryEvent is not asked again, so whatever else was kept of the chosen process comes
        // along. The event that made it the first process is among them, so the Builder has at
        // least one.
        if (KeyOf(k->event) != processes[0]) continue;
        events.push_back(&k->event);
        selected.push_back(k->selected);
    }
    *out = Builder(options, std::move(events), std::move(selected)).Text(others);
    return true;
}

}  // namespace zemril_trace
