// The statistics form's user settings (General.ini, section "Statistics") and the layout of its
// table in the grid-layout files.
#include "statistics/frmVarnexStatistics.h"

#include "core/BusyWindows.h"
#include "core/KvxSettings.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridView.h"
#include "statistics/StatisticsChart.h"

#include <QComboBox>
#include <QFile>
#include <QSignalBlocker>

namespace {

const QString kSection = QStringLiteral("Statistics");

// A stored item index; a value that is no number or lies outside first..last counts as missing.
int ReadIndex(const vx::IniFile &ini, const QString &key, int first, int last, int defaultValue)
{
    bool ok = false;
    const int value = ini.readString(kSection, key).trimmed().toInt(&ok);
    return ok && value >= first && value <= last ? value : defaultValue;
}

QString ReadText(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The layout file is replaced whole or not at all; a failure is told with the other settings.
void WriteText(const QString &fileName, const QString &text)
{
    vx::writeTextFile(fileName, text);
}

} // namespace

void TfrmVarnexStatistics::ManageUserSettings(bool ARead)
{
    const QString file = Settings().IniGeneralUserSettings;
    if (file.isEmpty())
        return;
    vx::IniFile ini(file);
    if (ARead) {
        {
            const QSignalBlocker sort(parSortBy);
            const QSignalBlocker items(parItemsPerPage);
            parSortBy->setCurrentIndex(ReadIndex(ini, QStringLiteral("SORT"), 0, 1, 0));
            parItemsPerPage->setCurrentIndex(ReadIndex(ini, QStringLiteral("ITEMS"), 0, 5, 2));
        }
        ApplyDiagram(ReadIndex(ini, QStringLiteral("VIEW"), 0, 3, StatisticsChart::Bar));
        return;
    }
    ini.writeInteger(kSection, QStringLiteral("SORT"), qMax(0, parSortBy->currentIndex()));
    ini.writeInteger(kSection, QStringLiteral("ITEMS"), qMax(0, parItemsPerPage->currentIndex()));
    ini.writeInteger(kSection, QStringLiteral("VIEW"), ActiveDiagram());
    ini.updateFile();
}

void TfrmVarnexStatistics::ManageGridLayouts(bool ARestore)
{
    const QString user = Settings().IniGridUserSettings;
    const QString factory = Settings().IniGridUserSettingsDefault;
    KvxWaitCursor hourglass;
    try {
        if (ARestore) {
            // the layout as built is the factory layout; the user's own follows when it reads
            if (!factory.isEmpty()) {
                QString text = ReadText(factory);
                tvStatisticsTable->storeLayout(text);
                WriteText(factory, text);
            }
            if (!user.isEmpty())
                tvStatisticsTable->restoreLayout(ReadText(user));
        } else if (!user.isEmpty()) {
            QString text = ReadText(user);
            tvStatisticsTable->storeLayout(text);
            WriteText(user, text);
        }
    } catch (...) {
        // a layout that cannot be stored or read leaves the table as it is
    }
}
