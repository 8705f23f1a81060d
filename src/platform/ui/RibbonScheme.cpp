/*
 * Picks a fixed set of colour strings by comparing the end of the scheme name without regard to
 * case.
 */
#include "platform/ui/RibbonScheme.h"

namespace vx {

RibbonSchemeColours ribbonSchemeColours(const QString &schemeName)
{
    // The lists fill the struct by position, so their order must match its fields; the pointers
    // refer to literals and need no freeing.
    if (schemeName.endsWith(QLatin1String("Black"), Qt::CaseInsensitive))
        return {"#3a3a3a", "#4f4f4f", "#666666", "#4a4a4a", "#262626", "#f2f2f2", "#d6d6d6",
                "#262626", "#ffffff", "#7d6b3a", "#846931", "#2f2f2f"};
    if (schemeName.endsWith(QLatin1String("Silver"), Qt::CaseInsensitive))
        return {"#e3e6ea", "#eff1f4", "#fbfbfc", "#e4e7eb", "#b3b9c3", "#2e3440", "#5c6470",
                "#5c6879", "#ffffff", "#fde9a7", "#f8cf72", "#e9ecf0"};
    return {"#d3e2f4", "#e4edf8", "#f7fafe", "#d9e6f5", "#98b6de", "#15428b", "#3b65a2",
            "#2b579a", "#ffffff", "#fde9a7", "#f8cf72", "#dde8f6"};
}

} // namespace vx
