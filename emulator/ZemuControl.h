#pragma once

/*
 * Control interface of the emulated radio client library. The emulator exports the
 * seven RILC_ entry points of a real libzemril-client.so and, beside them, these zemu_
 * functions, through which a test sets what each entry point answers, reads back every
 * call it received and raises indications through the registered handler.
 *
 * A test reaches them by dlopen of "libzemril-client.so" (the same object the library
 * under test loads) and dlsym; nothing in libzemril-gps knows they exist.
 *
 * The emulator also plays a modem: on a worker thread of its own it answers accepted
 * sends through their ResponseCallback and raises indications through the registered
 * handler, as a scenario says. emulator/README.md describes the scenario language, how
 * ZEMRIL_EMULATOR_SCENARIO chooses the scenario and what a malformed one does (every
 * open answers null). zemu_reset() silences the modem, so a test that resets hears
 * nothing it did not load with zemu_load_scenario(). A scenario can also make an entry
 * point block (block open, block send, block close): the call then returns only once
 * another scenario plays, and a process may exit while one is held.
 *
 * Payloads the modem hands to a callback are valid during that call only.
 */

#include <stddef.h>
#include <zemril-gps/RilClientApi.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZEMU_EXPORT __attribute__((visibility("default")))

/* The entry points, in the order of their list in RilClientApi.h: ZEMU_RILC_OPEN (0) to
 * ZEMU_RILC_SET_INDICATION_FILTER, then their count. */
#define ZEMU_ENTRY_ENUMERATOR(Name, NAME) ZEMU_RILC_##NAME,
enum ZemuEntry { ZEMRIL_RILC_ENTRY_POINTS(ZEMU_ENTRY_ENUMERATOR) ZEMU_ENTRY_COUNT };
#undef ZEMU_ENTRY_ENUMERATOR

#define ZEMU_MAX_NAME 64
#define ZEMU_MAX_FILTER 64

/* One call of an entry point, with its arguments as received. The client name and the
 * filter list are copied during the call, since they are valid only then. */
typedef struct ZemuCall {
    enum ZemuEntry entry;
    void* client;
    char name[ZEMU_MAX_NAME];
    int name_is_null;
    unsigned int msg_id;
    void* data;
    unsigned long length;
    ResponseCallback callback;
    unsigned int channel;
    UnsolicitedResponseHandler handler;
    const int* filter; /* the pointer as passed: only compared, never read later */
    int filter_copy[ZEMU_MAX_FILTER];
    unsigned long filter_count;
    int result; /* what the entry point returned (0 for the opens) */
} ZemuCall;

/* Forgets every recorded call, every open connection and the handler, and restores the
 * defaults: every entry point answers 0 and the opens hand out a fresh connection. The
 * modem drops what it had queued, lets the calls its scenario held return, and plays
 * nothing from then on. When it returns, no call from the modem's worker is in progress
 * (unless it runs on the worker, inside one). */
ZEMU_EXPORT void zemu_reset(void);

/* Sets what `entry` returns from now on (ignored for the two opens). */
ZEMU_EXPORT void zemu_set_result(enum ZemuEntry entry, int result);

/* Makes both opens return `handle` (null included) from now on, in place of a fresh
 * connection of their own. */
ZEMU_EXPORT void zemu_set_open_handle(void* handle);

/* With `on` 0, RILC_Send accepts every message from now on (returns 0) without recording
 * it or taking a lock, so that a benchmark measures its caller rather than the emulator;
 * the other entry points record as before. 1 (and zemu_reset) turns recording back on. */
ZEMU_EXPORT void zemu_set_recording(int on);

/* Number of recorded calls, of all entry points or of one. */
ZEMU_EXPORT unsigned long zemu_call_count(void);
ZEMU_EXPORT unsigned long zemu_entry_call_count(enum ZemuEntry entry);

/* Copies the index-th recorded call (0 first) into *out. Returns 0, or -1 past the end. */
ZEMU_EXPORT int zemu_get_call(unsigned long index, ZemuCall* out);

/* The handler last registered, null if none. */
ZEMU_EXPORT UnsolicitedResponseHandler zemu_handler(void);

/* Calls the registered handler on the calling thread with these arguments. Returns 0,
 * or -1 when no handler is registered. */
ZEMU_EXPORT int zemu_raise_indication(unsigned int msg_id, void* data, unsigned long length,
                                      unsigned int channel);

/* Connections the emulator handed out and that are not closed yet. */
ZEMU_EXPORT int zemu_open_connections(void);

/* Actions the modem has queued or is delivering right now. Once it is 0, everything
 * the modem was to deliver so far has been delivered. */
ZEMU_EXPORT unsigned long zemu_modem_pending(void);

/* The scenario the modem plays when ZEMRIL_EMULATOR_SCENARIO is not set. */
ZEMU_EXPORT const char* zemu_default_scenario(void);

/* 1 while the modem plays that scenario: chosen at the first call with the variable unset,
 * or loaded as its very text with zemu_load_scenario(); 0 once a reset or another scenario
 * came, and for any other choice. A caller written against the built-in scenario asks
 * this before it relies on what the scenario says. */
ZEMU_EXPORT int zemu_plays_default_scenario(void);

/* Checks `length` bytes at `text` (null is read as empty) as a scenario, and changes
 * nothing. Returns 0 when they are one; otherwise the number of the first malformed line
 * (1 for the first), with what is wrong written to `error` as a NUL-terminated text of at
 * most `error_length` bytes (`error` may be null). Safe on any bytes. */
ZEMU_EXPORT int zemu_parse_scenario(const char* text, size_t length, char* error,
                                    size_t error_length);

/* Plays the NUL-terminated scenario `text` from now on, in place of the current one (whose
 * held calls return), and returns 0. Timed indications start at the next handler
 * registration. A malformed text returns what zemu_parse_scenario returns, and the
 * emulator then plays nothing and answers every open with null, until a scenario loads or
 * zemu_reset(). */
ZEMU_EXPORT int zemu_load_scenario(const char* text, char* error, size_t error_length);

/* The entry points this build of the emulator lacks, as a mask with bit n for entry n
 * of enum ZemuEntry; 0 for the complete one. */
ZEMU_EXPORT int zemu_missing_entries(void);

#ifdef __cplusplus
}
#endif
