#include <dlfcn.h>
#include <zemril-gps/RilClientHelperDLImpl.h>

#include <new>

#include "RilClientLog.h"

namespace {

constexpr const char kClientLibrary[] = "libzemril-client.so";
constexpr unsigned int kDefaultChannel = 255;

}  // namespace

const char* RilClientHelperDLImpl::TAG = "RilClientHelperDLImpl";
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
    RILCLIENT_LOGI("%s::%s create instance", TAG, "RilClientHelperDLImpl");
}

RilClientHelperDLImpl::~RilClientHelperDLImpl() {
    RILCLIENT_LOGI("%s::%s release instance", TAG, "~RilClientHelperDLImpl");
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
    RILCLIENT_LOGE("%s::%s error: dlsym failure(%s)", RilClientHelperDLImpl::TAG, "Init", symbol);
    return false;
}

}  // namespace

bool RilClientHelperDLImpl::Init() {
    RILCLIENT_LOGI("%s::%s", TAG, "Init");
    mLibHandle = dlopen(kClientLibrary, RTLD_NOW);
    if (mLibHandle == nullptr) {
        RILCLIENT_LOGE("%s::%s error: dlopen failure", TAG, "Init");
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
    RILCLIENT_LOGI("%s::%s", TAG, "Release");
    // The library stays mapped: a radio thread may still be running its code.
    mLibHandle = nullptr;
#define RILCLIENT_RELEASE_FIELD(Name, NAME) m##Name = nullptr;
    ZEMRIL_RILC_ENTRY_POINTS(RILCLIENT_RELEASE_FIELD)
#undef RILCLIENT_RELEASE_FIELD
}

void* RilClientHelperDLImpl::Open() {
    RILCLIENT_LOGI("%s::%s", TAG, "Open");
    if (mLibHandle != nullptr && mOpen != nullptr) mClient = mOpen();
    return mClient;
}

void* RilClientHelperDLImpl::Open(const char* name) {
    RILCLIENT_LOGI("%s::%s", TAG, "Open");
    if (mLibHandle != nullptr && mOpenV2 != nullptr) mClient = mOpenV2(name);
    return mClient;
}

int RilClientHelperDLImpl::Close(void* client) {
    RILCLIENT_LOGI("%s::%s", TAG, "Close");
    if (mLibHandle == nullptr || client == nullptr || mClose == nullptr) return 1;
    return mClose(client);
}

int RilClientHelperDLImpl::Reconnect(void* client) {
    RILCLIENT_LOGI("%s::%s", TAG, "Reconnect");
    if (mLibHandle == nullptr || mReconnect == nullptr) return 1;
    return mReconnect(client);
}

int RilClientHelperDLImpl::Send(void* client, unsigned int msgId, void* data, unsigned long length,
                                ResponseCallback callback) {
    RILCLIENT_LOGI("%s::%s", TAG, "Send");
    if (mLibHandle == nullptr || mSend == nullptr) return 1;
    return mSend(client, msgId, data, length, callback, kDefaultChannel);
}

int RilClientHelperDLImpl::Send(void* client, unsigned int msgId, void* data, unsigned long length,
                                ResponseCallback callback, unsigned int channel) {
    RILCLIENT_LOGI("%s::%s", TAG, "Send");
    if (mLibHandle == nullptr || mSend == nullptr) return 1;
    return mSend(client, msgId, data, length, callback, channel);
}

int RilClientHelperDLImpl::RegisterUnsolicitedResponseHandler(void* client,
                                                              UnsolicitedResponseHandler handler) {
    RILCLIENT_LOGI("%s::%s", TAG, "RegisterUnsolicitedResponseHandler");
    if (mLibHandle == nullptr || mRegisterUnsolicitedHandler == nullptr) return 1;
    return mRegisterUnsolicitedHandler(client, handler);
}

int RilClientHelperDLImpl::SetIndicationFilter(void* client, int* filter, unsigned long size) {
    RILCLIENT_LOGI("%s::%s", TAG, "SetIndicationFilter");
    RILCLIENT_LOGE("%s::%s filter=%p size=%zu", TAG, "SetIndicationFilter",
                   static_cast<void*>(filter), static_cast<size_t>(size));
    if (mLibHandle == nullptr || mSetIndicationFilter == nullptr) return 1;
    return mSetIndicationFilter(client, filter, size);
}
