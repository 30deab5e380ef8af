// From log lines to the library's story. Each of the library's texts is matched whole, as
// the library writes it; a line of one of its tags that matches none is counted as not
// understood. The story is told per thread: a request's outcome is the error line that
// follows its entry line on the same thread, or acceptance when the thread goes on to
// something else; an indication's fate is the line after its arrival on the radio client
// library's thread.

#include "Trace.h"

#include <limits.h>
#include <string.h>
#include <zemril-gps/ZEMRilGps.h>

#include <utility>

#include "HexCodec.h"

namespace zemril_tool {

enum class Msg : unsigned char {
    // main buffer, LibZEMRil-Gps
    kRegisterNew,
    kRegisterRefused,
    kArrived,
    kNoCallback,
    kUnknownId,
    kNamed,
    kState,
    kOpenFailed,
    kOpenOk,
    kCloseOk,
    kRequest,
    kNoHandle,
    kBadLength,
    kSendFailed,
    kResponse,
    kResponseUnknown,
    // radio buffer, libzemril-client
    kCreated,
    kDestroyed,
    kInit,
    kDlopenFailed,
    kDlsymFailed,
    kRelease,
    kHelperStep,  // Open, Close, Reconnect, Send, RegisterUnsolicitedResponseHandler, filter
};

struct TraceReader::Record {
    size_t line;
    LogTime time;
    long pid;
    long tid;
    Msg msg;
    unsigned int id;
    long long number;  // data_len, a response's status
    uint64_t length;
    unsigned int channel;
    uint64_t pointer;
    bool pointer_null;
    const char* text;  // a state name or an entry point, from a static table
    unsigned char byte;
};

namespace {

using Record = TraceReader::Record;

constexpr const char* kEntryPoints[] = {
    "RILC_Open",
    "RILC_OpenV2",
    "RILC_Close",
    "RILC_Reconnect",
    "RILC_RegisterUnsolicitedHandler",
    "RILC_Send",
    "RILC_SetIndicationFilter",
};

struct Template {
    Msg msg;
    LogTag tag;
    const char* pattern;  // %d int, %u unsigned, %p pointer, %x hex, %w a word
};

// The texts as the library formats them: GpsLog.h's and RilClientLog.h's callers.
constexpr Template kTemplates[] = {
    {Msg::kArrived, LogTag::kGps,
     "ZEMRilClient__OnUnsolicitedResponse() msgId(%d), data(0x%p), length(%u)"},
    {Msg::kNoCallback, LogTag::kGps,
     "ZEMRilClient__OnUnsolicitedResponse() gZEMRilGpsUnsolCallback == NULL"},
    {Msg::kUnknownId, LogTag::kGps, "ZEMRilClient__OnUnsolicitedResponse() Unknown msgId = %d"},
    {Msg::kNamed, LogTag::kGps, "ZEMRilClient__OnUnsolicitedResponse() %w = %d"},
    {Msg::kState, LogTag::kGps, "UE position update request state=%w(%x)"},
    {Msg::kRequest, LogTag::kGps, "RequestAGPS: msgId=%d data=%p data_len=%d callback=%p"},
    {Msg::kNoHandle, LogTag::kGps, "RequestAGPS() gZEMRILC_Handle == NULL"},
    {Msg::kBadLength, LogTag::kGps, "RequestAGPS() invalid data_len = %d"},
    // Written with a blank at the end, which copies of a log often lose.
    {Msg::kSendFailed, LogTag::kGps, "RequestAGPS() Fail in gZEMRILC_Send()"},
    {Msg::kRegisterNew, LogTag::kGps, "RegisterCallback() new gZEMRilGpsCallback(%p)"},
    {Msg::kRegisterRefused, LogTag::kGps, "RegisterCallback() gZEMRilGpsCallback(%p)"},
    {Msg::kOpenFailed, LogTag::kGps, "GpsOpen() Fail in gZEMRILC_Open()"},
    {Msg::kOpenOk, LogTag::kGps, "GpsOpen() gZEMRILC_Open() ... OK."},
    {Msg::kCloseOk, LogTag::kGps, "GpsClose() gZEMRILC_Close() ... OK."},
    {Msg::kResponse, LogTag::kGps,
     "ZEMRilClient_OnResponse(msgId(%d), status(%d), data(0x%p), length(%u), channel(%d)++"},
    {Msg::kResponseUnknown, LogTag::kGps, "ZEMRilClient_OnResponse() Unkonwn msgId = %d"},
    {Msg::kCreated, LogTag::kClient,
     "RilClientHelperDLImpl::RilClientHelperDLImpl create instance"},
    {Msg::kDestroyed, LogTag::kClient,
     "RilClientHelperDLImpl::~RilClientHelperDLImpl release instance"},
    {Msg::kInit, LogTag::kClient, "RilClientHelperDLImpl::Init"},
    {Msg::kDlopenFailed, LogTag::kClient, "RilClientHelperDLImpl::Init error: dlopen failure"},
    {Msg::kDlsymFailed, LogTag::kClient, "RilClientHelperDLImpl::Init error: dlsym failure(%w)"},
    {Msg::kRelease, LogTag::kClient, "RilClientHelperDLImpl::Release"},
    {Msg::kHelperStep, LogTag::kClient, "RilClientHelperDLImpl::Open"},
    {Msg::kHelperStep, LogTag::kClient, "RilClientHelperDLImpl::Close"},
    {Msg::kHelperStep, LogTag::kClient, "RilClientHelperDLImpl::Reconnect"},
    {Msg::kHelperStep, LogTag::kClient, "RilClientHelperDLImpl::Send"},
    {Msg::kHelperStep, LogTag::kClient,
     "RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler"},
    {Msg::kHelperStep, LogTag::kClient, "RilClientHelperDLImpl::SetIndicationFilter"},
    {Msg::kHelperStep, LogTag::kClient,
     "RilClientHelperDLImpl::SetIndicationFilter filter=%p size=%u"},
};

constexpr size_t kMaxFields = 5;
constexpr size_t kMaxWord = 64;

struct Field {
    long long number = 0;  // %d
    uint64_t value = 0;    // %u, %p, %x
    bool null = false;     // %p
    size_t digits = 0;     // %x: how many were printed
    std::string_view word;
};

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads one field of kind `kind` at text[*i]. Strict: exactly what printf writes.
bool ReadField(std::string_view text, size_t* i, char kind, Field* f) {
    size_t k = *i;
    const size_t n = text.size();
    switch (kind) {
        case 'd': {
            const bool negative = k < n && text[k] == '-';
            if (negative) ++k;
            long long value = 0;
            size_t digits = 0;
            while (k < n && text[k] >= '0' && text[k] <= '9') {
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
        case 'w': {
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

// Whether `text` is `pattern` whole, with its fields read into `fields`.
bool Match(std::string_view text, const char* pattern, Field* fields) {
    size_t i = 0;
    size_t field = 0;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (*p == '%') {
            ++p;
            if (field == kMaxFields || !ReadField(text, &i, *p, &fields[field++])) return false;
        } else {
            if (i >= text.size() || text[i] != *p) return false;
            ++i;
        }
    }
    return i == text.size();
}

unsigned int AsId(long long logged) { return static_cast<unsigned int>(logged); }

const char* Known(std::string_view word, const char* const* table, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (word == table[i]) return table[i];
    }
    return nullptr;
}

// The record for one of the library's messages; false when the message is none of them,
// or is one in form but not in content (a name that does not go with its id).
bool Recognise(const LogLine& line, Record* r) {
    Field f[kMaxFields];
    const Template* found = nullptr;
    for (const Template& t : kTemplates) {
        if (t.tag != line.tag) continue;
        for (Field& x : f) x = Field{};
        if (Match(line.message, t.pattern, f)) {
            found = &t;
            break;
        }
    }
    if (found == nullptr) return false;
    *r = Record{};
    r->time = line.time;
    r->pid = line.pid;
    r->tid = line.tid;
    r->msg = found->msg;
    switch (found->msg) {
        case Msg::kRegisterNew:
        case Msg::kRegisterRefused:
            r->pointer = f[0].value;
            r->pointer_null = f[0].null;
            break;
        case Msg::kArrived:
            r->id = AsId(f[0].number);
            r->length = f[2].value;
            break;
        case Msg::kUnknownId:
        case Msg::kResponseUnknown:
            r->id = AsId(f[0].number);
            break;
        case Msg::kNamed: {
            r->id = AsId(f[1].number);
            const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(r->id);
            if (row == nullptr || f[0].word != row->name) return false;
            break;
        }
        case Msg::kState: {
            static constexpr const char* kStates[] = {"START", "STOP", "UNKNOWN"};
            r->text = Known(f[0].word, kStates, 3);
            // The byte is printed as a signed char widened to int: 0x80 and above show as
            // eight digits.
            const uint64_t v = f[1].value;
            const bool two_digits = f[1].digits == 2 && v <= 0x7f;
            const bool widened = f[1].digits == 8 && v >= 0xffffff80;
            if (r->text == nullptr || !(two_digits || widened)) return false;
            r->byte = static_cast<unsigned char>(v & 0xff);
            const char* expected = r->byte == 1 ? "START" : r->byte == 0 ? "STOP" : "UNKNOWN";
            if (strcmp(expected, r->text) != 0) return false;
            break;
        }
        case Msg::kRequest:
            r->id = AsId(f[0].number);
            r->number = f[2].number;
            break;
        case Msg::kBadLength:
            r->number = f[0].number;
            break;
        case Msg::kResponse:
            r->id = AsId(f[0].number);
            r->number = f[1].number;
            r->length = f[3].value;
            r->channel = AsId(f[4].number);
            break;
        case Msg::kDlsymFailed:
            r->text =
                Known(f[0].word, kEntryPoints, sizeof(kEntryPoints) / sizeof(kEntryPoints[0]));
            if (r->text == nullptr) return false;
            break;
        default:
            break;
    }
    return true;
}

// The story, told from the records in time order.
class Story {
  public:
    void Take(const Record& r);
    std::vector<TraceEvent> Finish();

  private:
    // What a thread (or, without thread ids, a process) has begun and not finished.
    struct Thread {
        long request = -1;         // a request whose outcome is not logged yet
        long open = -1;            // a GpsOpen past its first "OK."
        long failed_open = -1;     // a failed GpsOpen, whose own GpsClose comes next
        long indication = -1;      // an arrival whose fate is not logged yet
        long awaiting_state = -1;  // a decoded 4101 whose state line may follow
    };
    struct Process {
        long load = -1;  // an Init without a failure logged yet
    };

    long Add(const Record& r, TraceEvent::Kind kind);
    TraceEvent& At(long index) { return mEvents[static_cast<size_t>(index)]; }
    void Caller(Thread& t, bool keeps_open);
    void Settle(long* request, TraceEvent::Outcome outcome, int status);
    long Indication(Thread& t, const Record& r, bool id_known);
    void Gps(Thread& t, const Record& r);
    void Client(Process& p, const Record& r);

    std::map<std::pair<long, long>, Thread> mThreads;
    std::map<long, Process> mProcesses;
    std::vector<TraceEvent> mEvents;
};

long Story::Add(const Record& r, TraceEvent::Kind kind) {
    TraceEvent e;
    e.kind = kind;
    e.line = r.line;
    e.time = r.time;
    e.pid = r.pid;
    e.tid = r.tid;
    e.by_order = r.tid < 0;
    mEvents.push_back(e);
    return static_cast<long>(mEvents.size() - 1);
}

// A line the caller's thread writes: what it had begun is over. A request with no error
// line after it was accepted.
void Story::Caller(Thread& t, bool keeps_open) {
    if (t.request >= 0) {
        At(t.request).outcome = TraceEvent::kAccepted;
        At(t.request).status = 0;
        t.request = -1;
    }
    if (!keeps_open) {
        t.open = -1;  // stays unfinished
        t.failed_open = -1;
    }
}

void Story::Settle(long* request, TraceEvent::Outcome outcome, int status) {
    At(*request).outcome = outcome;
    At(*request).status = status;
    *request = -1;
}

// The thread's pending indication when it is `r`'s, or a new one without its arrival.
long Story::Indication(Thread& t, const Record& r, bool id_known) {
    long index = t.indication;
    t.indication = -1;
    if (index >= 0 && (!id_known || At(index).id == r.id)) return index;
    index = Add(r, TraceEvent::kIndication);
    At(index).outcome = TraceEvent::kUnfinished;
    At(index).id_known = id_known;
    At(index).id = r.id;
    return index;
}

void Story::Gps(Thread& t, const Record& r) {
    switch (r.msg) {
        case Msg::kRegisterNew:
        case Msg::kRegisterRefused: {
            Caller(t, false);
            const long e = Add(r, TraceEvent::kRegister);
            const bool refused = r.msg == Msg::kRegisterRefused;
            At(e).outcome = refused ? TraceEvent::kAlreadyRegistered : TraceEvent::kRegistered;
            At(e).status = refused ? 7 : 0;
            At(e).pointer = r.pointer;
            At(e).pointer_null = r.pointer_null;
            break;
        }
        case Msg::kOpenOk:
            Caller(t, true);
            t.failed_open = -1;
            if (t.open >= 0) {
                At(t.open).outcome = TraceEvent::kOpened;
                At(t.open).status = 0;
                t.open = -1;
            } else {
                t.open = Add(r, TraceEvent::kOpen);
                At(t.open).outcome = TraceEvent::kUnfinished;
            }
            break;
        case Msg::kOpenFailed: {
            Caller(t, true);
            long e = t.open;
            t.open = -1;
            if (e >= 0) {
                At(e).outcome = TraceEvent::kRegistrationRefused;
                At(e).status = 6;
            } else {
                e = Add(r, TraceEvent::kOpen);
                At(e).outcome = TraceEvent::kNoHandle;
                At(e).status = 4;
            }
            t.failed_open = e;
            break;
        }
        case Msg::kCloseOk:
            Caller(t, true);
            t.open = -1;
            if (t.failed_open >= 0) {
                At(t.failed_open).closed_again = true;
                t.failed_open = -1;
            } else {
                Add(r, TraceEvent::kClose);
            }
            break;
        case Msg::kRequest:
            Caller(t, false);
            t.request = Add(r, TraceEvent::kRequest);
            At(t.request).outcome = TraceEvent::kAccepted;
            At(t.request).status = 0;
            At(t.request).id_known = true;
            At(t.request).id = r.id;
            At(t.request).length_known = true;
            At(t.request).length = r.number;
            break;
        case Msg::kNoHandle:
        case Msg::kBadLength:
        case Msg::kSendFailed: {
            if (t.request < 0) t.request = Add(r, TraceEvent::kRequest);
            const TraceEvent::Outcome outcome = r.msg == Msg::kNoHandle ? TraceEvent::kNoConnection
                                                : r.msg == Msg::kBadLength
                                                    ? TraceEvent::kInvalidLength
                                                    : TraceEvent::kRefused;
            Settle(&t.request, outcome, r.msg == Msg::kNoHandle ? 2 : 3);
            break;
        }
        case Msg::kArrived: {
            t.awaiting_state = -1;
            t.indication = -1;  // an earlier arrival stays unfinished
            const long e = Add(r, TraceEvent::kIndication);
            At(e).outcome = TraceEvent::kUnfinished;
            At(e).id_known = true;
            At(e).id = r.id;
            At(e).length_known = true;
            At(e).length = static_cast<long long>(r.length > LLONG_MAX ? LLONG_MAX : r.length);
            t.indication = e;
            break;
        }
        case Msg::kNoCallback:
            t.awaiting_state = -1;
            At(Indication(t, r, false)).outcome = TraceEvent::kNoCallback;
            break;
        case Msg::kUnknownId:
            t.awaiting_state = -1;
            At(Indication(t, r, true)).outcome = TraceEvent::kUnknownId;
            break;
        case Msg::kNamed: {
            t.awaiting_state = -1;
            const long e = Indication(t, r, true);
            const zemril_gps::IndicationRow* row = zemril_gps::FindIndication(r.id);
            const bool forwarded = row != nullptr && row->forwarded;
            At(e).outcome = forwarded ? TraceEvent::kForwarded : TraceEvent::kDecoded;
            if (!forwarded) t.awaiting_state = e;
            break;
        }
        case Msg::kState: {
            long e = t.awaiting_state;
            t.awaiting_state = -1;
            if (e < 0) {
                e = Add(r, TraceEvent::kIndication);
                At(e).outcome = TraceEvent::kDecoded;
                At(e).id_known = true;
                At(e).id = RILC_UNSOL_NTN_UE_POSITION_UPDATE_REQ;
            }
            At(e).state = r.text;
            At(e).state_byte = r.byte;
            break;
        }
        case Msg::kResponse: {
            const long e = Add(r, TraceEvent::kResponse);
            At(e).id_known = true;
            At(e).id = r.id;
            At(e).response_status = static_cast<int>(r.number);
            At(e).length_known = true;
            At(e).length = static_cast<long long>(r.length > LLONG_MAX ? LLONG_MAX : r.length);
            At(e).channel = r.channel;
            break;
        }
        default:
            break;
    }
}

// The binding's lines, per process: the instance is process-wide.
void Story::Client(Process& p, const Record& r) {
    const long load = p.load;
    p.load = -1;  // an Init that anything but a failure follows has loaded
    TraceEvent::Step failed = TraceEvent::kNoClientLibrary;
    switch (r.msg) {
        case Msg::kCreated:
        case Msg::kDestroyed:
        case Msg::kRelease: {
            const long e = Add(r, TraceEvent::kBinding);
            At(e).step = r.msg == Msg::kCreated     ? TraceEvent::kCreated
                         : r.msg == Msg::kDestroyed ? TraceEvent::kDestroyed
                                                    : TraceEvent::kReleased;
            break;
        }
        case Msg::kInit:
            p.load = Add(r, TraceEvent::kBinding);
            At(p.load).step = TraceEvent::kLoaded;
            break;
        case Msg::kDlsymFailed:
            failed = TraceEvent::kEntryPointMissing;
            [[fallthrough]];
        case Msg::kDlopenFailed: {
            const long e = load >= 0 ? load : Add(r, TraceEvent::kBinding);
            At(e).step = failed;
            At(e).entry_point = r.text;
            break;
        }
        default:
            break;
    }
}

void Story::Take(const Record& r) {
    if (r.msg >= Msg::kCreated) {
        Client(mProcesses[r.pid], r);
    } else {
        Gps(mThreads[{r.pid, r.tid}], r);
    }
}

std::vector<TraceEvent> Story::Finish() {
    for (auto& entry : mThreads) Caller(entry.second, false);
    return std::move(mEvents);
}

}  // namespace

bool IsAnomaly(const TraceEvent& e) {
    switch (e.kind) {
        case TraceEvent::kBinding:
            return e.step == TraceEvent::kNoClientLibrary ||
                   e.step == TraceEvent::kEntryPointMissing;
        case TraceEvent::kRegister:
            return e.outcome != TraceEvent::kRegistered;
        case TraceEvent::kOpen:
            return e.outcome != TraceEvent::kOpened;
        case TraceEvent::kRequest:
            return e.outcome != TraceEvent::kAccepted;
        case TraceEvent::kIndication:
            return (e.outcome != TraceEvent::kForwarded && e.outcome != TraceEvent::kDecoded) ||
                   (e.id_known && zemril_gps::FindIndication(e.id) == nullptr);
        default:
            return false;
    }
}

TraceReader::TraceReader() = default;
TraceReader::~TraceReader() = default;

void TraceReader::Feed(const char* data, size_t size) {
    while (size > 0) {
        const char* newline = static_cast<const char*>(memchr(data, '\n', size));
        const size_t n = newline != nullptr ? static_cast<size_t>(newline - data) : size;
        const size_t room = kMaxLineLength - mPartial.size();
        mPartial.append(data, n < room ? n : room);
        mCut = mCut || n > room;
        if (newline == nullptr) return;
        Line(mPartial, mCut);
        mPartial.clear();
        mCut = false;
        data += n + 1;
        size -= n + 1;
    }
}

void TraceReader::Line(std::string_view text, bool cut) {
    ++mLineNumber;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    LogLine line;
    const LineKind kind = ReadLogLine(text, &line);
    if (kind == LineKind::kOther) return;
    Record r;
    if (kind == LineKind::kOurs && !cut && Recognise(line, &r)) {
        r.line = static_cast<size_t>(mLineNumber);
        (line.tag == LogTag::kGps ? mMain : mRadio).push_back(r);
        return;
    }
    ++mUnparsed;
    if (mUnparsedLines.size() < TraceSummary::kMaxListed) {
        mUnparsedLines.push_back(static_cast<size_t>(mLineNumber));
    }
}

namespace {

// The records of both buffers in one sequence: in the order read when that is in time
// order (or a line has no time), and otherwise, for buffers written one after the other,
// merged by time, each buffer's own order kept.
std::vector<const Record*> InTimeOrder(const std::vector<Record>& main,
                                       const std::vector<Record>& radio) {
    std::vector<const Record*> out;
    out.reserve(main.size() + radio.size());
    size_t a = 0;
    size_t b = 0;
    while (a < main.size() || b < radio.size()) {
        const bool take_main =
            b == radio.size() || (a < main.size() && main[a].line < radio[b].line);
        out.push_back(take_main ? &main[a++] : &radio[b++]);
    }
    bool all_timed = true;
    bool sorted = true;
    for (size_t i = 0; i < out.size(); ++i) {
        all_timed = all_timed && out[i]->time.known;
        if (i > 0 && out[i]->time.Key() < out[i - 1]->time.Key()) sorted = false;
    }
    if (!all_timed || sorted) return out;

    out.clear();
    a = 0;
    b = 0;
    while (a < main.size() || b < radio.size()) {
        bool take_main = b == radio.size();
        if (a < main.size() && b < radio.size()) {
            const int64_t ka = main[a].time.Key();
            const int64_t kb = radio[b].time.Key();
            take_main = ka < kb || (ka == kb && main[a].line < radio[b].line);
        }
        out.push_back(take_main ? &main[a++] : &radio[b++]);
    }
    return out;
}

}  // namespace

TraceResult TraceReader::Finish() {
    if (!mPartial.empty() || mCut) Line(mPartial, mCut);
    mPartial.clear();
    mCut = false;

    Story story;
    for (const Record* r : InTimeOrder(mMain, mRadio)) story.Take(*r);

    TraceResult result;
    result.events = story.Finish();
    TraceSummary& s = result.summary;
    s.lines = mLineNumber;
    s.ours = mMain.size() + mRadio.size();
    s.unparsed = mUnparsed;
    s.unparsed_lines = mUnparsedLines;
    for (const TraceEvent& e : result.events) {
        s.by_order = s.by_order || e.by_order;
        if (!e.id_known) continue;
        if (e.kind == TraceEvent::kRequest) {
            IdCounts& c = s.ids[e.id];
            if (e.outcome == TraceEvent::kAccepted) ++c.accepted;
            if (e.outcome == TraceEvent::kRefused || e.outcome == TraceEvent::kInvalidLength) {
                ++c.refused;
            }
            if (e.outcome == TraceEvent::kNoConnection) ++c.not_sent;
        } else if (e.kind == TraceEvent::kIndication) {
            IdCounts& c = s.ids[e.id];
            if (e.outcome == TraceEvent::kForwarded) ++c.forwarded;
            if (e.outcome == TraceEvent::kDecoded) ++c.decoded;
            if (e.outcome == TraceEvent::kNoCallback) ++c.dropped;
            if (e.outcome == TraceEvent::kUnknownId) ++c.unknown;
            if (e.outcome == TraceEvent::kUnfinished) ++c.unfinished;
        } else if (e.kind == TraceEvent::kResponse) {
            ++s.ids[e.id].responses;
        }
    }
    mMain.clear();
    mRadio.clear();
    return result;
}

TraceResult ReadTrace(std::string_view text) {
    TraceReader reader;
    reader.Feed(text.data(), text.size());
    return reader.Finish();
}

}  // namespace zemril_tool
