/*
 * Looks the host up in the current context at every call.
 */
#include "core/ModuleContracts.h"

#include "core/AppContext.h"

namespace vx {

IModuleHost *ModuleHost()
{
    return AppContext::current().moduleHost();
}

} // namespace vx
