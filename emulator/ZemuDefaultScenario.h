#pragma once

// The scenario the emulated modem plays when ZEMRIL_EMULATOR_SCENARIO is not set: the one
// `zemril-gps demo` is written against. Where one send is followed by an indication the
// stack never sees (4101 is decoded by the library, not forwarded), the indication comes
// before the response, so that the response proves it was delivered. The language is
// described in emulator/README.md.

namespace zemu {

inline constexpr char kDefaultScenario[] = R"(# zemril-client emulator: the built-in scenario
# Times count from the registration of the connection's indication handler.

# The modem speaks first: it asks for the LPP capabilities, raises an id outside the
# library's catalogue, and reports the SIM operator ("310260").
after 100ms indicate 4006 01
after 150ms indicate 4050 ff
after 200ms indicate 2014 333130323630

# Capabilities provided: the modem answers, then provides assistance data.
on 209 respond 0
on 209 indicate 4007 0a0b0c0d
# Assistance data requested: the answer carries it.
on 210 respond 0 01ff
# A mobile-originated location request: answered, then the modem asks for location info.
on 203 respond 0 5a
on 203 indicate 4008 0102
# The control plane enabled: the modem starts NTN position updates (4101, state START)...
on 222 indicate 4101 01
on 222 respond 0
# ...and stops them (state STOP) when GPS is released, then releases its side too.
on 207 indicate 4101 00
on 207 respond 0
on 207 indicate 4003
# The radio client library refuses error reports.
refuse 212
# Every other accepted send is answered with status 0 and no payload.
on any respond 0
)";

}  // namespace zemu
