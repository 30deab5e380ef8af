#include "GpsLibrary.h"

#include <dlfcn.h>

#include "Interrupts.h"

namespace zemril_tool {

namespace {

template <typename Fn>
bool Resolve(void* library, const char* name, Fn* slot, std::string* error) {
    *slot = reinterpret_cast<Fn>(dlsym(library, name));
    if (*slot != nullptr) return true;
    *error = std::string("libzemril-gps.so has no ") + name;
    return false;
}

}  // namespace

int GpsLibrary::Open() const { return InLibrary("GpsOpen", gps_open); }

int GpsLibrary::Close() const { return InLibrary("GpsClose", gps_close); }

int GpsLibrary::Register(UnsolicitedResponseHandler callback) const {
    return InLibrary("RegisterCallback", [&] { return register_callback(callback); });
}

int GpsLibrary::Send(const zemril_gps::RequestRow& row, void* data, int length,
                     ResponseCallback callback, unsigned int channel) const {
    const RequestFunction request = requests[&row - zemril_gps::kRequests];
    return InLibrary(row.name, [&] { return request(data, length, callback, channel); });
}

int GpsLibrary::SendAny(unsigned int id, void* data, int length, ResponseCallback callback,
                        unsigned int channel) const {
    return InLibrary("RequestAGPS",
                     [&] { return request_agps(id, data, length, callback, channel); });
}

bool LoadGpsLibrary(GpsLibrary* out, std::string* error) {
    void* library = InLibrary("dlopen of libzemril-gps.so",
                              [] { return dlopen("libzemril-gps.so", RTLD_NOW); });
    if (library == nullptr) {
        const char* reason = dlerror();
        *error = std::string("cannot load libzemril-gps.so: ") + (reason ? reason : "unknown");
        return false;
    }
    GpsLibrary gps{};
    if (!Resolve(library, "GpsOpen", &gps.gps_open, error) ||
        !Resolve(library, "GpsClose", &gps.gps_close, error) ||
        !Resolve(library, "RegisterCallback", &gps.register_callback, error) ||
        !Resolve(library, "RequestAGPS", &gps.request_agps, error)) {
        return false;
    }
    for (size_t i = 0; i < zemril_gps::kRequestCount; ++i) {
        if (!Resolve(library, zemril_gps::kRequests[i].name, &gps.requests[i], error)) return false;
    }
    *out = gps;
    return true;
}

}  // namespace zemril_tool
