// A positioning stack written in C++17: it includes the public header and the radio client
// interface, and calls through both with no radio client library on the search path. Exits
// 0 when every answer is the documented one.

#include <zemril-gps/RilClientHelperDLImpl.h>
#include <zemril-gps/ZEMRilGps.h>

#include <cstdio>
#include <cstring>

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "C++ caller: %s\n", what);
    ++failures;
}

}  // namespace

int main() {
    // The helper exists without a client library, but has none loaded.
    RilClientHelper* helper = RilClientHelper::GetInstance();
    Expect(helper != nullptr, "RilClientHelper::GetInstance() gave null");
    if (helper != nullptr) {
        Expect(helper == RilClientHelperDLImpl::GetInstance(), "two helper instances");
        Expect(!helper->Init(), "Init() succeeded with no client library");
        Expect(helper->Close(nullptr) == 1, "Close(nullptr) is not 1");
    }
    Expect(std::strcmp(RilClientHelperDLImpl::TAG, "RilClientHelperDLImpl") == 0,
           "RilClientHelperDLImpl::TAG is not the class name");
    Expect(GpsOpen() == ZEMRIL_GPS_OPEN_FAILED, "GpsOpen() is not 4");
    Expect(IndLppRequestAssistData(nullptr, 0, ZEMRilClient_OnResponse,
                                   ZEMRIL_GPS_DEFAULT_CHANNEL) == ZEMRIL_GPS_NO_CONNECTION,
           "IndLppRequestAssistData() is not 2");

    if (failures != 0) {
        std::fprintf(stderr, "%d failure(s)\n", failures);
        return 1;
    }
    std::printf("C++ caller: all calls answered as documented\n");
    return 0;
}
