#include "platform/ui/Icons.h"

#include <QStringList>

namespace vx {

namespace {

const char *const kIconFolder = "/usr/share/icons";
const char *const kFlagFolder = "/usr/share/flags/countries/16x11/";

} // namespace

QString iconThemeName(bool dark)
{
    return dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
}

void useIconTheme(bool dark)
{
    const QString folder = QLatin1String(kIconFolder);
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(folder)) {
        paths.prepend(folder);
        QIcon::setThemeSearchPaths(paths);
    }
    QIcon::setFallbackThemeName(iconThemeName(false));
    QIcon::setThemeName(iconThemeName(dark));
}

QIcon themeIcon(const QString &name)
{
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QPixmap countryFlag(const QString &code)
{
    return QPixmap(QLatin1String(kFlagFolder) + code + QStringLiteral(".png"));
}

} // namespace vx
