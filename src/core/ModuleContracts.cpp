#include "core/ModuleContracts.h"

#include "core/AppContext.h"
#include "core/Services.h"

namespace vx {

IModuleHost *ModuleHost()
{
    AppContext *ctx = AppContext::currentOrNull();
    if (!ctx || !ctx->hasMainWindow())
        return nullptr;
    return dynamic_cast<IModuleHost *>(&ctx->mainWindow());
}

} // namespace vx
