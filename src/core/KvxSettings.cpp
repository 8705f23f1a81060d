/*
 * Gives access to the current context's settings object and fills in the user folder path when it
 * is first needed.
 */
#include "core/KvxSettings.h"

#include "core/AppContext.h"
#include "core/KvxFunctions.h"

#include <QDir>
#include <QFileInfo>

TSettings &Settings() { return vx::AppContext::current().settings(); }

QString UserDocumentsFolder()
{
    QString folder = GetMyDocumentsFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool PrepareUserStuffPath(TSettings &settings)
{
    // A path already set is accepted without checking the disk. Clearing it after a failed
    // creation lets a later call try again.
    if (settings.UserStuffPath.isEmpty()) {
        settings.UserStuffPath = UserDocumentsFolder() + QStringLiteral("Varnex/");
        if (!QFileInfo(settings.UserStuffPath).isDir() && !QDir().mkpath(settings.UserStuffPath))
            settings.UserStuffPath.clear();
    }
    return !settings.UserStuffPath.isEmpty();
}
