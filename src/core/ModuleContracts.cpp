#include "core/ModuleContracts.h"

#include "core/AppContext.h"

namespace vx {

IModuleHost *ModuleHost()
{
    AppContext *ctx = AppContext::currentOrNull();
    return ctx ? ctx->moduleHost() : nullptr;
}

} // namespace vx
