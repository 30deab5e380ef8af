// The demo: a positioning stack's whole life against the emulated modem's built-in
// scenario, told step by step as the stack sees it. The library's own log lines go to
// the Android log, on standard error on a host.
//
// What the demo tells is what that scenario does, so it first makes sure that scenario
// plays, and it tells each event only once it came, or once the one that the scenario
// sends after it came. At the first step that does not go so, it stops.

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <zemril-gps/ZEMRilGps.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ByteCount.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Events.h"
#include "GpsLibrary.h"
#include "Interrupts.h"
#include "Output.h"
#include "Report.h"
#include "ScenarioLanguage.h"
#include "Session.h"

namespace zemril_tool {
namespace {

using zemril_common::ByteCount;

constexpr long kWaitMs = 5000;

const char kDemoHelp[] =
    "usage: zemril-gps demo\n"
    "\n"
    "Runs a positioning stack's whole life against the emulated modem and its built-in\n"
    "scenario (leave " ZEMRIL_SCENARIO_VARIABLE
    " unset): register the indication callback,\n"
    "open, named requests and their responses, forwarded indications, the position\n"
    "update request 4101 with START and with STOP, ids outside the catalogue, a refused\n"
    "send, close. Standard output tells what the stack sees; the library's own log goes\n"
    "to standard error. Against anything else (another scenario, a device's radio\n"
    "client library) it says so and does nothing.\n"
    "\n"
    "Exit code: 0 when every step went as the scenario says; 1 when it cannot run or a\n"
    "step went otherwise (it stops there); 2 for bad arguments; 130 or 143 when Ctrl-C\n"
    "or SIGTERM interrupted it.\n";

// Why the radio client library the library under test will load is not the emulated one
// playing its built-in scenario; empty when it is. The emulator tells through control
// functions of its own, which a device's library does not have. The library loads
// libzemril-client.so by this same name, so it gets the one asked here, already loaded.
std::string WhyNotTheBuiltInScenario() {
    void* client = InLibrary("dlopen of libzemril-client.so",
                             [] { return dlopen("libzemril-client.so", RTLD_NOW); });
    if (client == nullptr) {
        const char* reason = dlerror();
        return reason != nullptr ? reason : "cannot load libzemril-client.so";
    }
    using Query = int (*)();
    const Query plays = reinterpret_cast<Query>(dlsym(client, "zemu_plays_default_scenario"));
    const Query missing = reinterpret_cast<Query>(dlsym(client, "zemu_missing_entries"));
    if (plays == nullptr || missing == nullptr) {
        return "the libzemril-client.so on the library search path is not the emulated one";
    }
    if (InLibrary("zemu_missing_entries", missing) != 0) {
        return "the emulated libzemril-client.so on the library search path lacks entry points";
    }
    if (InLibrary("zemu_plays_default_scenario", plays) == 0) {
        return "the emulated modem plays another scenario (" ZEMRIL_SCENARIO_VARIABLE " is set)";
    }
    return "";
}

struct Expected {
    Event::Kind kind;
    unsigned int msg_id;
};

std::string Describe(const Event& e) {
    return e.kind == Event::kResponse ? DescribeResponse(e) : DescribeIndication(e);
}

std::string DescribeExpected(const Expected& x) {
    return (x.kind == Event::kResponse ? "response " : "indication ") + std::to_string(x.msg_id);
}

class Demo {
  public:
    explicit Demo(const GpsLibrary& gps) : mGps(gps) {}

    int Run();

  private:
    // The life from the open on; false at the first step that did not go as the scenario
    // says, or at an interrupt.
    bool Life();
    void Step(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Note(const char* text) { Print("    %s\n", text); }
    // Sends with the request's function (or RequestAGPS); true when it returned `expected`.
    bool Named(const char* name, std::vector<unsigned char> payload, unsigned int channel,
               int expected);
    bool Any(unsigned int id, std::vector<unsigned char> payload, unsigned int channel,
             int expected);
    // Waits for each event in turn and prints what came; true when all came as expected.
    bool Expect(std::initializer_list<Expected> events);
    // What is queued beyond the expected: the stack should have seen nothing more.
    bool ExpectNothingElse();

    const GpsLibrary& mGps;
    int mStep = 0;
    bool mOpen = false;
};

void Demo::Step(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    Print("%2d. %s\n", ++mStep, text);
}

bool Demo::Named(const char* name, std::vector<unsigned char> payload, unsigned int channel,
                 int expected) {
    const zemril_gps::RequestRow* row = zemril_gps::FindRequest(name);
    const int status = mGps.Send(*row, payload.empty() ? nullptr : payload.data(),
                                 static_cast<int>(payload.size()), OnResponse, channel);
    Step("%s(%s, channel %u) = %d: %s", name, ByteCount(payload.size()).c_str(), channel, status,
         RequestStatusWords(status));
    return status == expected && InterruptSignal() == 0;
}

bool Demo::Any(unsigned int id, std::vector<unsigned char> payload, unsigned int channel,
               int expected) {
    const int status = mGps.SendAny(id, payload.empty() ? nullptr : payload.data(),
                                    static_cast<int>(payload.size()), OnResponse, channel);
    Step("RequestAGPS(%u, %s, channel %u) = %d: %s", id, ByteCount(payload.size()).c_str(), channel,
         status, RequestStatusWords(status));
    return status == expected && InterruptSignal() == 0;
}

bool Demo::Expect(std::initializer_list<Expected> events) {
    for (const Expected& x : events) {
        Event e;
        if (!AwaitEvent(&e, kWaitMs)) {
            if (InterruptSignal() == 0) {
                Print("      nothing came within %ld ms (%s was due)\n", kWaitMs,
                      DescribeExpected(x).c_str());
            }
            return false;
        }
        const bool as_expected = e.kind == x.kind && e.msg_id == x.msg_id;
        Print("      %s%s\n", Describe(e).c_str(),
              as_expected ? "" : ("   (" + DescribeExpected(x) + " was due)").c_str());
        if (!as_expected) return false;
    }
    return true;
}

bool Demo::ExpectNothingElse() {
    bool nothing = true;
    for (const Event& e : TakeEvents()) {
        if (e.kind == Event::kInterrupt) continue;
        Print("      %s   (not due)\n", Describe(e).c_str());
        nothing = false;
    }
    return nothing && InterruptSignal() == 0;
}

bool Demo::Life() {
    Note("the connection is subscribed to the 30 indications and the relay is registered");

    Step("The modem speaks first; the stack's callback receives:");
    if (!Expect({{Event::kIndication, RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES},
                 {Event::kIndication, RILC_UNSOL_SIM_OPERATOR_NUMERIC}})) {
        return false;
    }
    // Raised between the two, and not forwarded, or it would have come before 2014.
    Note("between them the modem raised 4050, outside the catalogue: the library logs it as");
    Note("unknown and drops it");

    if (!Named("LppProvideCapabilitiesInd", {0x01, 0x02, 0x03}, 1, ZEMRIL_GPS_SUCCESS) ||
        !Expect({{Event::kResponse, 209},
                 {Event::kIndication, RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA}})) {
        return false;
    }
    if (!Named("IndLppRequestAssistData", {0x0a}, 1, ZEMRIL_GPS_SUCCESS) ||
        !Expect({{Event::kResponse, 210}})) {
        return false;
    }
    if (!Named("GpsMoLocationReq", {0x01}, 2, ZEMRIL_GPS_SUCCESS) ||
        !Expect({{Event::kResponse, 203},
                 {Event::kIndication, RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO}})) {
        return false;
    }
    // 4101 comes before the response, which proves it was delivered, and not forwarded.
    if (!Named("GpsControlPlaneEnable", {0x01}, 1, ZEMRIL_GPS_SUCCESS) ||
        !Expect({{Event::kResponse, 222}}) || !ExpectNothingElse()) {
        return false;
    }
    Note("before answering, the modem raised 4101 with state START: the library decodes it");
    Note("and logs the state; the stack's callback is not called");

    if (!Named("IndReleaseGps", {}, 1, ZEMRIL_GPS_SUCCESS) ||
        !Expect({{Event::kResponse, 207}, {Event::kIndication, RILC_UNSOL_GPS_RELEASE_GPS}})) {
        return false;
    }
    Note("before answering, the modem raised 4101 with state STOP: decoded and logged,");
    Note("not forwarded");

    if (!Any(300, {0x00}, 1, ZEMRIL_GPS_SUCCESS) || !Expect({{Event::kResponse, 300}})) {
        return false;
    }
    Note("300 is none of the 26 named requests: RequestAGPS carries any id");

    if (!Named("LppGpsErrorInd", {0x01}, 1, ZEMRIL_GPS_SEND_REFUSED)) return false;
    Note("a refused send gets no response");

    const int closed = mGps.Close();
    mOpen = false;
    Step("GpsClose() = %d: closed", closed);
    if (closed != ZEMRIL_GPS_SUCCESS) return false;

    if (!Named("GpsSetFreqAiding", {}, ZEMRIL_GPS_DEFAULT_CHANNEL, ZEMRIL_GPS_NO_CONNECTION)) {
        return false;
    }
    Note("after the close nothing reaches the radio client library");
    return ExpectNothingElse();
}

int Demo::Run() {
    Print(
        "zemril-gps demo: a positioning stack's life against the emulated modem\n"
        "(the library's own log lines go to standard error)\n\n");

    const int registered = mGps.Register(OnIndication);
    Step("RegisterCallback(the stack's indication callback) = %d: %s", registered,
         RegisterStatusWords(registered));
    bool went = registered == ZEMRIL_GPS_SUCCESS && InterruptSignal() == 0;
    if (went) {
        const int opened = mGps.Open();
        mOpen = opened == ZEMRIL_GPS_SUCCESS;
        Step("GpsOpen() = %d: %s", opened, OpenStatusWords(opened));
        went = mOpen && InterruptSignal() == 0 && Life();
    }
    if (mOpen) {
        const int closed = mGps.Close();
        Print("    GpsClose() = %d: closed, since the demo stops here\n", closed);
    }

    if (InterruptSignal() != 0) {
        Print("\ndemo: interrupted\n");
    } else if (went) {
        Print("\ndemo: every step went as the built-in scenario says\n");
    } else {
        Print("\ndemo: stopped: that step did not go as the built-in scenario says\n");
    }
    return went ? kExitOk : kExitFailed;
}

}  // namespace

int RunDemo(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        PrintText(kDemoHelp);
        return kExitOk;
    }
    if (argc > 0) return UsageError("demo", "unexpected '%s'", Quote(argv[0]).c_str());

    const std::string why_not = WhyNotTheBuiltInScenario();
    if (!why_not.empty()) {
        fprintf(stderr,
                "zemril-gps: demo: needs the emulated modem playing its built-in scenario: "
                "%s\n",
                why_not.c_str());
        return kExitFailed;
    }
    // From the open on, an interrupt closes the connection.
    DeferInterrupts();
    GpsLibrary gps;
    if (!LoadOrReport(&gps)) return kExitFailed;
    if (InterruptSignal() != 0) return InterruptExitCode();
    return Demo(gps).Run();
}

}  // namespace zemril_tool
