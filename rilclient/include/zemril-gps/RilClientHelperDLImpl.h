#pragma once

// RilClientHelper over libzemril-client.so, loaded with dlopen and resolved with dlsym.
// The field order below is part of the interface: keep it.

#include <zemril-gps/RilClientApi.h>
#include <zemril-gps/RilClientHelper.h>

class RILCLIENT_EXPORT RilClientHelperDLImpl : public RilClientHelper {
  public:
    // "RilClientHelperDLImpl": the class name that starts every line this class logs.
    static const char* TAG;
    // The process-wide instance; null until the first GetInstance().
    static RilClientHelperDLImpl* instance;

    // Same as RilClientHelper::GetInstance(), sharing `instance`.
    static RilClientHelper* GetInstance();

    RilClientHelperDLImpl();
    ~RilClientHelperDLImpl() override;

    bool Init() override;
    void Release() override;
    void* Open() override;
    void* Open(const char* name) override;
    int Close(void* client) override;
    int Reconnect(void* client) override;
    int Send(void* client, unsigned int msgId, void* data, unsigned long length,
             ResponseCallback callback) override;
    int Send(void* client, unsigned int msgId, void* data, unsigned long length,
             ResponseCallback callback, unsigned int channel) override;
    int RegisterUnsolicitedResponseHandler(void* client,
                                           UnsolicitedResponseHandler handler) override;
    int SetIndicationFilter(void* client, int* filter, unsigned long size) override;

    RilClientHelperDLImpl(const RilClientHelperDLImpl&) = delete;
    RilClientHelperDLImpl& operator=(const RilClientHelperDLImpl&) = delete;

  private:
    void* mLibHandle;
    void* mClient;
    // Then one field per entry point, in their listed order: mOpen for RILC_Open, mOpenV2,
    // and so on to mSetIndicationFilter, each typed from the entry point's declaration and
    // null until Init resolves it.
#define RILCLIENT_ENTRY_FIELD(Name, NAME) decltype(&::RILC_##Name) m##Name = nullptr;
    ZEMRIL_RILC_ENTRY_POINTS(RILCLIENT_ENTRY_FIELD)
#undef RILCLIENT_ENTRY_FIELD
};
