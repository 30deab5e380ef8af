// The demo: a positioning stack's whole life against the emulated modem's built-in
// scenario, told step by step as the stack sees it. The library's own log lines go to
// the Android log, on standard error on a host.

#include <stdarg.h>
#include <stdio.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Commands.h"
#include "Events.h"
#include "Interrupts.h"
#include "Report.h"

namespace zemril_tool {
namespace {

constexpr long kWaitMs = 5000;

const char kDemoHelp[] =
    "usage: zemril-gps demo\n"
    "\n"
    "Runs a positioning stack's whole life against the emulated modem and its built-in\n"
    "scenario (leave ZEMRIL_EMULATOR_SCENARIO unset): register the indication callback,\n"
    "open, named requests and their responses, forwarded indications, the position\n"
    "update request 4101 with START and with STOP, ids outside the catalogue, a refused\n"
    "send, close. Standard output tells what the stack sees; the library's own log goes\n"
    "to standard error.\n"
    "\n"
    "Exit code: 0 when every step went as the scenario says, 1 otherwise, 2 for bad\n"
    "arguments, 130 when interrupted.\n";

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
    explicit Demo(const GpsLibrary& gps) : gps_(gps) {}

    int Run();

  private:
    void Step(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Note(const char* text) { printf("    %s\n", text); }
    int Named(const char* name, std::vector<unsigned char> payload, unsigned int channel);
    int Any(unsigned int id, std::vector<unsigned char> payload, unsigned int channel);
    void Expect(std::initializer_list<Expected> events);
    void ExpectNothingElse();
    void Check(bool as_expected) { ok_ = ok_ && as_expected; }

    const GpsLibrary& gps_;
    int step_ = 0;
    bool ok_ = true;
    bool interrupted_ = false;
};

void Demo::Step(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    printf("%2d. %s\n", ++step_, text);
}

int Demo::Named(const char* name, std::vector<unsigned char> payload, unsigned int channel) {
    const RequestRow* row = FindRequest(name);
    const int status = gps_.Send(*row, payload.empty() ? nullptr : payload.data(),
                                 static_cast<int>(payload.size()), OnResponse, channel);
    Step("%s(%s, channel %u) = %d: %s", name, ByteCount(payload.size()).c_str(), channel, status,
         RequestStatusWords(status));
    return status;
}

int Demo::Any(unsigned int id, std::vector<unsigned char> payload, unsigned int channel) {
    const int status = gps_.SendAny(id, payload.empty() ? nullptr : payload.data(),
                                    static_cast<int>(payload.size()), OnResponse, channel);
    Step("RequestAGPS(%u, %s, channel %u) = %d: %s", id, ByteCount(payload.size()).c_str(), channel,
         status, RequestStatusWords(status));
    return status;
}

// Waits for each event in turn and prints what came.
void Demo::Expect(std::initializer_list<Expected> events) {
    for (const Expected& x : events) {
        if (interrupted_) return;
        Event e;
        if (!AwaitEvent(&e, kWaitMs)) {
            interrupted_ = InterruptSignal() != 0;
            if (interrupted_) return;
            printf("      nothing came within %ld ms (%s was due)\n", kWaitMs,
                   DescribeExpected(x).c_str());
            Check(false);
            return;
        }
        const bool as_expected = e.kind == x.kind && e.msg_id == x.msg_id;
        printf("      %s%s\n", Describe(e).c_str(),
               as_expected ? "" : ("   (" + DescribeExpected(x) + " was due)").c_str());
        Check(as_expected);
    }
}

// What is queued beyond the expected: the stack should have seen nothing more.
void Demo::ExpectNothingElse() {
    for (const Event& e : TakeEvents()) {
        if (e.kind == Event::kInterrupt) {
            interrupted_ = true;
            continue;
        }
        printf("      %s   (not due)\n", Describe(e).c_str());
        Check(false);
    }
}

int Demo::Run() {
    printf(
        "zemril-gps demo: a positioning stack's life against the emulated modem\n"
        "(the library's own log lines go to standard error)\n\n");

    const int registered = gps_.Register(OnIndication);
    Step("RegisterCallback(the stack's indication callback) = %d: %s", registered,
         RegisterStatusWords(registered));
    const int opened = gps_.Open();
    Step("GpsOpen() = %d: %s", opened, OpenStatusWords(opened));
    if (registered != ZEMRIL_GPS_SUCCESS || opened != ZEMRIL_GPS_SUCCESS) {
        printf("\ndemo: stopped: the connection is not open\n");
        return kExitFailed;
    }
    Note("the connection is subscribed to the 30 indications and the relay is registered");

    Step("The modem speaks first; the stack's callback receives:");
    Expect({{Event::kIndication, RILC_UNSOL_GPS_LPP_REQUEST_CAPABILITIES},
            {Event::kIndication, RILC_UNSOL_SIM_OPERATOR_NUMERIC}});
    Note("between them the modem raised 4050, outside the catalogue: the library logs it as");
    Note("unknown and drops it");

    Check(Named("LppProvideCapabilitiesInd", {0x01, 0x02, 0x03}, 1) == ZEMRIL_GPS_SUCCESS);
    Expect({{Event::kResponse, 209}, {Event::kIndication, RILC_UNSOL_GPS_LPP_PROVIDE_ASSIST_DATA}});

    Check(Named("IndLppRequestAssistData", {0x0a}, 1) == ZEMRIL_GPS_SUCCESS);
    Expect({{Event::kResponse, 210}});

    Check(Named("GpsMoLocationReq", {0x01}, 2) == ZEMRIL_GPS_SUCCESS);
    Expect(
        {{Event::kResponse, 203}, {Event::kIndication, RILC_UNSOL_GPS_LPP_REQUEST_LOCATION_INFO}});

    Check(Named("GpsControlPlaneEnable", {0x01}, 1) == ZEMRIL_GPS_SUCCESS);
    Expect({{Event::kResponse, 222}});
    ExpectNothingElse();
    Note("before answering, the modem raised 4101 with state START: the library decodes it");
    Note("and logs the state; the stack's callback is not called");

    Check(Named("IndReleaseGps", {}, 1) == ZEMRIL_GPS_SUCCESS);
    Expect({{Event::kResponse, 207}, {Event::kIndication, RILC_UNSOL_GPS_RELEASE_GPS}});
    Note("before answering, the modem raised 4101 with state STOP: decoded and logged,");
    Note("not forwarded");

    Check(Any(300, {0x00}, 1) == ZEMRIL_GPS_SUCCESS);
    Expect({{Event::kResponse, 300}});
    Note("300 is none of the 26 named requests: RequestAGPS carries any id");

    Check(Named("LppGpsErrorInd", {0x01}, 1) == ZEMRIL_GPS_SEND_REFUSED);
    Note("a refused send gets no response");

    const int closed = gps_.Close();
    Step("GpsClose() = %d: closed", closed);
    Check(closed == ZEMRIL_GPS_SUCCESS);

    Check(Named("GpsSetFreqAiding", {}, ZEMRIL_GPS_DEFAULT_CHANNEL) == ZEMRIL_GPS_NO_CONNECTION);
    Note("after the close nothing reaches the radio client library");
    ExpectNothingElse();

    if (interrupted_) {
        printf("\ndemo: interrupted\n");
        return InterruptExitCode();
    }
    if (!ok_) {
        printf(
            "\ndemo: some steps did not go as the built-in scenario says\n"
            "(is ZEMRIL_EMULATOR_SCENARIO set, or another libzemril-client.so first on the "
            "search path?)\n");
        return kExitFailed;
    }
    printf("\ndemo: every step went as the built-in scenario says\n");
    return kExitOk;
}

}  // namespace

int RunDemo(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        fputs(kDemoHelp, stdout);
        return kExitOk;
    }
    if (argc > 0) return UsageError("demo", "unexpected '%s'", Quote(argv[0]).c_str());

    WatchInterrupts(OnInterrupt);
    GpsLibrary gps;
    if (!LoadOrReport(&gps)) return kExitFailed;
    return Demo(gps).Run();
}

}  // namespace zemril_tool
