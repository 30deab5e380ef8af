#include <dlfcn.h>
#include <zemril-gps/RilClientHelperDLImpl.h>

#include <new>

#include "RilClientLog.h"

namespace {

constexpr const char kClientLibrary[] = "libzemril-client.so";

}  // namespace

const char* RilClientHelperDLImpl::TAG = ZEMRIL_RILC_CLASS_TAG;
RilClientHelperDLImpl* RilClientHelperDLImpl::instance = nullptr;

RilClientHelper* RilClientHelperDLImpl::GetInstance() {
    if (instance != nullptr) return instance;
    // Leaked on purpose: radio threads may call into the instance until the process ends.
    instance = new (std::nothrow) RilClientHelperDLImpl();
    if (instance == nullptr) return nullptr;
    static_cast<RilClientHelper*>(instance)->Init();
    return instance;
}

RilClientHelperDLImpl::RilClientHelperDLImpl() : mLibHandle(nullptr), mClient(nullptr) {
    RILCLIENT_LOG(CREATED);
}

RilClientHelperDLImpl::~RilClientHelperDLImpl() {
    RILCLIENT_LOG(DESTROYED);
    Release();
    // Whoever destroys the singleton must not leave GetInstance() handing out its address.
    if (instance == this) instance = nullptr;
}

namespace {

// Resolves one entry point into its field; the field holds the result, null included.
template <typename Fn>
bool Resolve(void* lib, Fn*& slot, const char* symbol) {
    slot = reinterpret_cast<Fn*>(dlsym(lib, symbol));
    if (slot != nullptr) return true;
    RILCLIENT_LOG(DLSYM_FAILED, symbol);
    return false;
}

}  // namespace

bool RilClientHelperDLImpl::Init() {
    RILCLIENT_LOG(INIT);
    mLibHandle = dlopen(kClientLibrary, RTLD_NOW);
    if (mLibHandle == nullptr) {
        RILCLIENT_LOG(DLOPEN_FAILED);
        return false;
    }
    // All or nothing, in the listed order: the first missing entry point makes the library
    // count as absent.
    bool resolved = true;
#define RILCLIENT_RESOLVE(Name, NAME) \
    resolved = resolved && Resolve(mLibHandle, m##Name, "RILC_" #Name);
    ZEMRIL_RILC_ENTRY_POINTS(RILCLIENT_RESOLVE)
#undef RILCLIENT_RESOLVE
    if (!resolved) {
        static_cast<RilClientHelper*>(this)->Release();
        return false;
    }
    return true;
}

void RilClientHelperDLImpl::Release() {
    RILCLIENT_LOG(RELEASE);
    // The library stays mapped: a radio thread may still be running its code.
    mLibHandle = nullptr;
#define RILCLIENT_RELEASE_FIELD(Name, NAME) m##Name = nullptr;
    ZEMRIL_RILC_ENTRY_POINTS(RILCLIENT_RELEASE_FIELD)
#undef RILCLIENT_RELEASE_FIELD
}

void* RilClientHelperDLImpl::Open() {
    RILCLIENT_LOG(OPEN);
    if (mLibHandle != nullptr && mOpen != nullptr) mClient = mOpen();
    return mClient;
}

void* RilClientHelperDLImpl::Open(const char* name) {
    RILCLIENT_LOG(OPEN);
    if (mLibHandle != nullptr && mOpenV2 != nullptr) mClient = mOpenV2(name);
    return mClient;
}

int RilClientHelperDLImpl::Close(void* client) {
    RILCLIENT_LOG(CLOSE);
    if (mLibHandle == nullptr || client == nullptr || mClose == nullptr) return 1;
    return mClose(client);
}

int RilClientHelperDLImpl::Reconnect(void* client) {
    RILCLIENT_LOG(RECONNECT);
    if (mLibHandle == nullptr || mReconnect == nullptr) return 1;
    return mReconnect(client);
}

int RilClientHelperDLImpl::Send(void* client, unsigned int msgId, void* data, unsigned long length,
                                ResponseCallback callback) {
    RILCLIENT_LOG(SEND);
    if (mLibHandle == nullptr || mSend == nullptr) return 1;
    return mSend(client, msgId, data, length, callback, ZEMRIL_RILC_DEFAULT_CHANNEL);
}

int RilClientHelperDLImpl::Send(void* client, unsigned int msgId, void* data, unsigned long length,
                                ResponseCallback callback, unsigned int channel) {
    RILCLIENT_LOG(SEND);
    if (mLibHandle == nullptr || mSend == nullptr) return 1;
    return mSend(client, msgId, data, length, callback, channel);
}

int RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler(void* client,
                                                              UnsolicitedResponseHandler handler) {
    RILCLIENT_LOG(REGISTER_HANDLER);
    if (mLibHandle == nullptr || mRegisterUnsolicitedHandler == nullptr) return 1;
    return mRegisterUnsolicitedHandler(client, handler);
}

int RilClientHelperDLImpl::SetIndicationFilter(void* client, int* filter, unsigned long size) {
    RILCLIENT_LOG(SET_FILTER);
    RILCLIENT_LOG(FILTER_ARGUMENTS, static_cast<void*>(filter), static_cast<size_t>(size));
    if (mLibHandle == nullptr || mSetIndicationFilter == nullptr) return 1;
    return mSetIndicationFilter(client, filter, size);
}
