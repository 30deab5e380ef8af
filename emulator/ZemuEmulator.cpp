// The emulated radio client library: a libzemril-client.so for hosts without a modem.
//
// Built complete and in variants that lack some entry points, so that a test can put a
// library lacking exactly those on the search path: a variant defines ZEMU_WITHOUT_<entry
// point> for each one it leaves out, and ZEMU_OMIT, their mask (bit n for the n-th of enum
// ZemuEntry), which zemu_missing_entries() reports.

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zemril-gps/RilClientApi.h>

#include <atomic>
#include <mutex>
#include <string>

#include "ScenarioLanguage.h"
#include "ZemuControl.h"
#include "ZemuDefaultScenario.h"
#include "ZemuModem.h"
#include "ZemuScenario.h"

#ifndef ZEMU_OMIT
#define ZEMU_OMIT 0
#endif

namespace {

constexpr unsigned long kMaxCalls = 8192;
constexpr int kMaxConnections = 16;
constexpr size_t kMaxScenarioFile = 1 << 20;
constexpr const char kReportPrefix[] = "libzemril-client (emulator)";

using Lock = std::unique_lock<std::mutex>;

struct Connection {
    bool open;
};

struct State {
    State();

    std::mutex lock;
    zemu::Modem modem{lock};
    bool refuse_opens = false;
    bool plays_built_in = false;
    ZemuCall calls[kMaxCalls];
    unsigned long call_count = 0;
    int results[ZEMU_ENTRY_COUNT] = {};
    bool handle_override = false;
    void* override_handle = nullptr;
    Connection connections[kMaxConnections] = {};
    int next_connection = 0;
    UnsolicitedResponseHandler handler = nullptr;
};

// Outside State and constant-initialised, so that an unrecorded send reads one flag and
// returns: a benchmark then measures its caller, not the emulator.
std::atomic<bool> gSendsRecorded{true};

// The state, once made, for the fork handlers.
State* gState = nullptr;

// A process that forks while the modem plays must not leave its child an emulator it can
// never use: the lock held by a thread the child does not have, a delivery the child waits
// for in vain. The fork waits for the lock, and the child gets it free, and a modem of its
// own (ZemuModem.h).
void BeforeFork() { gState->lock.lock(); }
void AfterForkInParent() { gState->lock.unlock(); }
void AfterForkInChild() {
    gState->modem.AfterFork();
    gState->lock.unlock();
}

// Reads the whole scenario file into *text; false, with errno set, when it cannot.
bool ReadScenarioFile(const char* path, std::string* text) {
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0 && text->size() <= kMaxScenarioFile) {
        text->append(buffer, n);
    }
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        errno = EIO;
        return false;
    }
    if (text->size() > kMaxScenarioFile) {
        errno = EFBIG;
        return false;
    }
    return true;
}

// The scenario the environment chooses. A scenario that cannot be had is reported, and
// the emulator then answers every open with null rather than play something else.
State::State() {
    Lock held(lock);
    gState = this;
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    const char* path = getenv(ZEMRIL_SCENARIO_VARIABLE);
    zemu::Scenario scenario;
    zemu::ParseError error;
    if (path == nullptr) {
        if (!zemu::ParseScenario(zemu::kDefaultScenario, sizeof(zemu::kDefaultScenario) - 1,
                                 &scenario, &error)) {
            fprintf(stderr, "%s: built-in scenario:%d: %s\n", kReportPrefix, error.line,
                    error.what);
            refuse_opens = true;
            return;
        }
        modem.Play(held, std::move(scenario));
        plays_built_in = true;
        return;
    }
    if (path[0] == '\0') return;

    std::string text;
    if (!ReadScenarioFile(path, &text)) {
        fprintf(stderr, "%s: %s: cannot read the scenario: %s; every open fails\n", kReportPrefix,
                path, strerror(errno));
        refuse_opens = true;
        return;
    }
    if (!zemu::ParseScenario(text.data(), text.size(), &scenario, &error)) {
        fprintf(stderr, "%s: %s:%d: %s\n", kReportPrefix, path, error.line, error.what);
        fprintf(stderr, "%s: %s is malformed; every open fails\n", kReportPrefix, path);
        refuse_opens = true;
        return;
    }
    modem.Play(held, std::move(scenario));
}

// Leaked on purpose: radio-side threads may still call in while the process exits.
State& S() {
    static State* state = new State;
    return *state;
}

// Records one call; the caller holds the lock.
[[maybe_unused]] ZemuCall& Record(State& s, ZemuEntry entry) {
    // Past the record's end, calls still go through; they are just not kept.
    static ZemuCall overflow;
    if (s.call_count == kMaxCalls) {
        overflow = ZemuCall{};
        return overflow;
    }
    ZemuCall& call = s.calls[s.call_count++];
    call = ZemuCall{};
    call.entry = entry;
    return call;
}

// Hands out the next free connection after the last one handed out, so that a closed
// handle is not given out again at once and a stale one shows.
[[maybe_unused]] void* OpenConnection(State& s) {
    if (s.refuse_opens) return nullptr;
    if (s.handle_override) return s.override_handle;
    for (int i = 0; i < kMaxConnections; ++i) {
        Connection& c = s.connections[(s.next_connection + i) % kMaxConnections];
        if (!c.open) {
            c.open = true;
            s.next_connection = static_cast<int>(&c - s.connections + 1) % kMaxConnections;
            return &c;
        }
    }
    return nullptr;
}

[[maybe_unused]] Connection* FindConnection(State& s, void* client) {
    for (Connection& c : s.connections) {
        if (&c == client) return &c;
    }
    return nullptr;
}

// Holds an entry point the scenario blocks until another scenario plays, and says so, so
// that a caller which hangs shows why. The call's record must not be touched after this:
// a reset may have reused it.
[[maybe_unused]] void HoldBlocked(State& s, Lock& held, const char* call) {
    fprintf(stderr, "%s: %s blocks until another scenario plays\n", kReportPrefix, call);
    s.modem.Hold(held);
}

// Whether `client` is a connection this emulator handed out and that is still open: the
// modem speaks only to those.
[[maybe_unused]] bool IsOpenConnection(State& s, void* client) {
    const Connection* c = FindConnection(s, client);
    return c != nullptr && c->open;
}

}  // namespace

extern "C" {

#ifndef ZEMU_WITHOUT_RILC_Open
ZEMU_EXPORT void* RILC_Open(void) {
    State& s = S();
    Lock held(s.lock);
    ZemuCall& call = Record(s, ZEMU_RILC_OPEN);
    if (s.modem.BlocksOpen()) {
        HoldBlocked(s, held, "RILC_Open");
        return nullptr;
    }
    call.client = OpenConnection(s);
    return call.client;
}
#endif

#ifndef ZEMU_WITHOUT_RILC_OpenV2
ZEMU_EXPORT void* RILC_OpenV2(const char* name) {
    State& s = S();
    Lock held(s.lock);
    ZemuCall& call = Record(s, ZEMU_RILC_OPEN_V2);
    call.name_is_null = name == nullptr;
    if (name != nullptr) {
        strncpy(call.name, name, sizeof(call.name) - 1);
    }
    if (s.modem.BlocksOpen()) {
        HoldBlocked(s, held, "RILC_OpenV2");
        return nullptr;
    }
    call.client = OpenConnection(s);
    return call.client;
}
#endif

#ifndef ZEMU_WITHOUT_RILC_Close
ZEMU_EXPORT int RILC_Close(void* client) {
    State& s = S();
    Lock held(s.lock);
    ZemuCall& call = Record(s, ZEMU_RILC_CLOSE);
    call.client = client;
    if (s.modem.BlocksClose()) {
        call.result = 1;
        HoldBlocked(s, held, "RILC_Close");
        return 1;
    }
    call.result = s.results[ZEMU_RILC_CLOSE];
    const int result = call.result;
    Connection* c = FindConnection(s, client);
    if (c != nullptr) c->open = false;
    // A close returns only once no callback for the connection is running, so that the
    // caller may then let go of what its callbacks use.
    s.modem.Closed(held, client);
    return result;
}
#endif

#ifndef ZEMU_WITHOUT_RILC_Reconnect
ZEMU_EXPORT int RILC_Reconnect(void* client) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    ZemuCall& call = Record(s, ZEMU_RILC_RECONNECT);
    call.client = client;
    call.result = s.results[ZEMU_RILC_RECONNECT];
    return call.result;
}
#endif

#ifndef ZEMU_WITHOUT_RILC_RegisterUnsolicitedHandler
ZEMU_EXPORT int RILC_RegisterUnsolicitedHandler(void* client, UnsolicitedResponseHandler handler) {
    State& s = S();
    Lock held(s.lock);
    ZemuCall& call = Record(s, ZEMU_RILC_REGISTER_UNSOLICITED_HANDLER);
    call.client = client;
    call.handler = handler;
    call.result = s.results[ZEMU_RILC_REGISTER_UNSOLICITED_HANDLER];
    if (call.result == 0 && s.modem.RefusesRegistration()) call.result = 1;
    if (call.result == 0) {
        s.handler = handler;
        if (IsOpenConnection(s, client)) s.modem.HandlerRegistered(held, client, handler);
    }
    return call.result;
}
#endif

#ifndef ZEMU_WITHOUT_RILC_Send
// Out of line, so that an unrecorded send does not pay for this one's frame.
[[gnu::noinline]] static int RecordSend(void* client, unsigned int msgId, void* data,
                                        unsigned long length, ResponseCallback callback,
                                        unsigned int channel) {
    State& s = S();
    Lock held(s.lock);
    ZemuCall& call = Record(s, ZEMU_RILC_SEND);
    call.client = client;
    call.msg_id = msgId;
    call.data = data;
    call.length = length;
    call.callback = callback;
    call.channel = channel;
    if (s.modem.BlocksSend(msgId)) {
        call.result = 1;
        char what[40];
        snprintf(what, sizeof(what), "RILC_Send of %u", msgId);
        HoldBlocked(s, held, what);
        return 1;
    }
    call.result = s.results[ZEMU_RILC_SEND];
    if (call.result == 0 && s.modem.Refuses(msgId)) call.result = 1;
    // The payload is never read: only what the scenario says goes back.
    if (call.result == 0 && IsOpenConnection(s, client)) {
        s.modem.Accepted(held, client, msgId, callback, channel);
    }
    return call.result;
}

ZEMU_EXPORT int RILC_Send(void* client, unsigned int msgId, void* data, unsigned long length,
                          ResponseCallback callback, unsigned int channel) {
    if (!gSendsRecorded.load(std::memory_order_relaxed)) return 0;
    return RecordSend(client, msgId, data, length, callback, channel);
}
#endif

#ifndef ZEMU_WITHOUT_RILC_SetIndicationFilter
ZEMU_EXPORT int RILC_SetIndicationFilter(void* client, int* ids, unsigned long count) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    ZemuCall& call = Record(s, ZEMU_RILC_SET_INDICATION_FILTER);
    call.client = client;
    call.filter = ids;
    call.filter_count = count;
    if (ids != nullptr) {
        const unsigned long n = count < ZEMU_MAX_FILTER ? count : ZEMU_MAX_FILTER;
        memcpy(call.filter_copy, ids, n * sizeof(int));
    }
    call.result = s.results[ZEMU_RILC_SET_INDICATION_FILTER];
    return call.result;
}
#endif

void zemu_reset(void) {
    State& s = S();
    Lock held(s.lock);
    s.modem.Reset(held);
    s.refuse_opens = false;
    s.plays_built_in = false;
    s.call_count = 0;
    for (int& r : s.results) r = 0;
    s.handle_override = false;
    s.override_handle = nullptr;
    for (Connection& c : s.connections) c.open = false;
    s.next_connection = 0;
    s.handler = nullptr;
    gSendsRecorded.store(true, std::memory_order_relaxed);
}

void zemu_set_result(enum ZemuEntry entry, int result) {
    if (entry < 0 || entry >= ZEMU_ENTRY_COUNT) return;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    s.results[entry] = result;
}

void zemu_set_open_handle(void* handle) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    s.handle_override = true;
    s.override_handle = handle;
}

void zemu_set_recording(int on) { gSendsRecorded.store(on != 0, std::memory_order_relaxed); }

unsigned long zemu_call_count(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.call_count;
}

unsigned long zemu_entry_call_count(enum ZemuEntry entry) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    unsigned long n = 0;
    for (unsigned long i = 0; i < s.call_count; ++i) n += s.calls[i].entry == entry;
    return n;
}

int zemu_get_call(unsigned long index, ZemuCall* out) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (out == nullptr || index >= s.call_count) return -1;
    *out = s.calls[index];
    return 0;
}

UnsolicitedResponseHandler zemu_handler(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.handler;
}

int zemu_raise_indication(unsigned int msg_id, void* data, unsigned long length,
                          unsigned int channel) {
    UnsolicitedResponseHandler handler = zemu_handler();
    if (handler == nullptr) return -1;
    // Called without the lock: the handler may well send a request from inside.
    handler(msg_id, data, length, channel);
    return 0;
}

int zemu_open_connections(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    int n = 0;
    for (const Connection& c : s.connections) n += c.open;
    return n;
}

int zemu_missing_entries(void) { return ZEMU_OMIT; }

unsigned long zemu_modem_pending(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.modem.PendingCount();
}

const char* zemu_default_scenario(void) { return zemu::kDefaultScenario; }

int zemu_plays_default_scenario(void) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.plays_built_in ? 1 : 0;
}

int zemu_load_scenario(const char* text, char* error, size_t error_length) {
    zemu::Scenario scenario;
    zemu::ParseError parse_error;
    const bool parsed =
        zemu::ParseScenario(text, text != nullptr ? strlen(text) : 0, &scenario, &parse_error);
    State& s = S();
    Lock held(s.lock);
    s.refuse_opens = !parsed;
    s.plays_built_in = parsed && text != nullptr && strcmp(text, zemu::kDefaultScenario) == 0;
    s.modem.Play(held, std::move(scenario));
    if (error != nullptr && error_length > 0) {
        snprintf(error, error_length, "%s", parsed ? "" : parse_error.what);
    }
    return parsed ? 0 : parse_error.line;
}

}  // extern "C"
