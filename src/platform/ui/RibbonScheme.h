#pragma once
// Colours of the ribbon and navigation bar for a colour scheme name such as "Office2010Blue": its
// ending (Blue, Silver, Black) picks them; any other name gets the blue ones.
#include <QString>

namespace vx {

struct RibbonSchemeColours
{
    const char *tabRow;
    const char *page;
    const char *groupTop;
    const char *groupBottom;
    const char *border;
    const char *text;
    const char *caption;
    const char *accent;
    const char *accentText;
    const char *hover;
    const char *down;
    const char *backstageLeft;
};

RibbonSchemeColours ribbonSchemeColours(const QString &schemeName);

} // namespace vx
