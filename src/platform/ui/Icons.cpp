/*
 * Turns command names, icon names and country codes into Qt pictures read from fixed system
 * folders. useIconTheme sets the search path and the theme names in QIcon's application-wide
 * state, and themeIcon looks names up against that state, so a lookup made earlier uses whatever
 * theme Qt has by then. commandIcon goes through a table and then themeIcon, while countryFlag
 * loads a file directly and does not depend on the theme.
 */
#include "platform/ui/Icons.h"

#include <QHash>
#include <QStringList>

namespace vx {

namespace {

// No slash at the end, since it is matched as a whole against Qt's search paths; the flag folder
// needs its slash because the file name is appended directly.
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
    // A repeated call, say to switch from light to dark, does not add the folder again.
    if (!paths.contains(folder)) {
        paths.prepend(folder);
        QIcon::setThemeSearchPaths(paths);
    }
    // An icon the dark theme lacks is then taken from the light one.
    QIcon::setFallbackThemeName(iconThemeName(false));
    QIcon::setThemeName(iconThemeName(dark));
}

QIcon themeIcon(const QString &name)
{
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QIcon commandIcon(const QString &actionName)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("acnSave"), QStringLiteral("document-save")},
        {QStringLiteral("acnSaveClose"), QStringLiteral("document-save")},
        {QStringLiteral("acnSaveNew"), QStringLiteral("document-new")},
        {QStringLiteral("acnSaveNewClone"), QStringLiteral("edit-copy")},
        {QStringLiteral("acnDelete"), QStringLiteral("edit-delete")},
        {QStringLiteral("acnCancel"), QStringLiteral("edit-undo")},
        {QStringLiteral("acnCancelChanges"), QStringLiteral("edit-undo")},
        {QStringLiteral("acnCancelClose"), QStringLiteral("dialog-cancel")},
        {QStringLiteral("acnClose"), QStringLiteral("window-close")},
        {QStringLiteral("acnClearAll"), QStringLiteral("edit-clear-all")},
        {QStringLiteral("acnFirst"), QStringLiteral("go-first")},
        {QStringLiteral("acnPrevious"), QStringLiteral("go-previous")},
        {QStringLiteral("acnNext"), QStringLiteral("go-next")},
        {QStringLiteral("acnLast"), QStringLiteral("go-last")},
        {QStringLiteral("acnAdd"), QStringLiteral("list-add")},
        {QStringLiteral("acnInsert"), QStringLiteral("list-add")},
        {QStringLiteral("acnEdit"), QStringLiteral("document-edit")},
        {QStringLiteral("acnMoveRecordUp"), QStringLiteral("go-up")},
        {QStringLiteral("acnMoveRecordDown"), QStringLiteral("go-down")},
        {QStringLiteral("acnExport"), QStringLiteral("document-export")},
        {QStringLiteral("acnSaveExportSettings"), QStringLiteral("document-save-as")},
        {QStringLiteral("acnLoadExportSettings"), QStringLiteral("document-open")},
        {QStringLiteral("acnShowImages"), QStringLiteral("view-preview")},
        {QStringLiteral("acnColumnCustomization"), QStringLiteral("view-list-details")},
        {QStringLiteral("acnShowDetail"), QStringLiteral("view-list-text")},
        {QStringLiteral("acnGridRestoreDefaults"), QStringLiteral("edit-reset")},
        {QStringLiteral("acnAddPictureFile"), QStringLiteral("insert-image")},
        {QStringLiteral("acnAddPictureDevice"), QStringLiteral("scanner")},
        {QStringLiteral("acnRemovePicture"), QStringLiteral("edit-delete")},
    };
    // An unlisted command gives an empty name, which themeIcon turns into a null icon.
    return themeIcon(icons.value(actionName));
}

QPixmap countryFlag(const QString &code)
{
    // The code enters the path unchanged: "de" loads /usr/share/flags/countries/16x11/de.png.
    return QPixmap(QLatin1String(kFlagFolder) + code + QStringLiteral(".png"));
}

} // namespace vx
