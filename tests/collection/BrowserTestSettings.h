#pragma once
// The browser's settings for a test: a page of 1000 and its three settings files, fresh, in the
// test's own folder.
#include "TestSupport.h"

#include "core/KvxSettings.h"

#include <QFile>

inline void useFreshBrowserSettings(TSettings &s)
{
    for (const char *file : {"General.ini", "GridCustom.ini", "GridDefault.ini"})
        QFile::remove(vxtest::tempPath(QLatin1String(file)));
    s.PageSize = 1000;
    s.IniGeneralUserSettings = vxtest::tempPath(QStringLiteral("General.ini"));
    s.IniGridUserSettings = vxtest::tempPath(QStringLiteral("GridCustom.ini"));
    s.IniGridUserSettingsDefault = vxtest::tempPath(QStringLiteral("GridDefault.ini"));
}
