#include <zemril-gps/RilClientHelper.h>
#include <zemril-gps/RilClientHelperDLImpl.h>

// Out of line so that the vtable and type info are emitted here, once, and exported.
RilClientHelper::~RilClientHelper() = default;

RilClientHelper* RilClientHelper::GetInstance() { return RilClientHelperDLImpl::GetInstance(); }
