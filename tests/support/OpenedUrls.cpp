/*
 * Registers the slot by its name "open" for each scheme of one table, which the destructor walks
 * again, so both sides cover the same schemes.
 */
#include "OpenedUrls.h"

#include <QDesktopServices>

namespace vxtest {

namespace {
const char *const kSchemes[] = {"http", "https", "ftp", "mailto", "file"};
}

OpenedUrls::OpenedUrls()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void OpenedUrls::open(const QUrl &url)
{
    urls << url;
}

} // namespace vxtest
