// The list of known databases (Database.ini in the user folder) and the opening of a file.
#include "VarnexDataBaseManagment.h"

#include "core/AppContext.h"
#include "core/KvxSettings.h"
#include "core/Services.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString MainSection = QStringLiteral("DatabaseMain");
const QString NameKey = QStringLiteral("DatabaseName");

// Numbering starts at 1, so the first entry of the list is in section Database1.
QString numbered(int n) { return QStringLiteral("Database%1").arg(n); }

// Database.ini, or nothing when there is no user folder.
std::unique_ptr<vx::IniFile> databaseList()
{
    vx::AppContext &ctx = vx::AppContext::current();
    // Without a configured path there is no list, and the callers take the null pointer for that
    // case.
    if (ctx.settings().IniDatabaseUserSettings.isEmpty())
        return nullptr;
    return std::make_unique<vx::IniFile>(ctx.settings().IniDatabaseUserSettings);
}

// The numbered entries up to the first section without a value.
QStringList numberedEntries(const vx::IniFile &ini)
{
    QStringList entries;
    // With Database1, Database2 and Database4 in the file this yields two entries. An entry that
    // trims to nothing is kept, so that index i still stands for section i + 1.
    for (int n = 1; ini.valueExists(numbered(n), NameKey); ++n)
        entries << ini.readString(numbered(n), NameKey).trimmed();
    return entries;
}

// 1-based number of the entry naming the same file as path, or nothing.
std::optional<int> entryOf(const QStringList &entries, const QString &path)
{
    for (int i = 0; i < entries.size(); ++i)
        if (!entries.at(i).isEmpty() && SameDatabasePath(entries.at(i), path))
            return i + 1;
    return std::nullopt;
}

} // namespace

// Brings a path to the one form used for comparing and storing. An existing file gives its
// canonical path, a missing file in an existing folder gives that folder resolved plus the file
// name, and anything else gives the cleaned absolute path. A blank path gives an empty key.
QString DatabasePathKey(const QString &Path)
{
    const QString trimmed = Path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QFileInfo info(trimmed);
    // Qt returns an empty canonical path for a file that does not exist, which is what leads to
    // the two fallbacks below.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A file that is not there: its folder resolved when that exists.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

bool SameDatabasePath(const QString &A, const QString &B)
{
    // An empty key matches nothing, not even another empty one, so a blank entry is never taken
    // for a blank argument.
    const QString a = DatabasePathKey(A);
    return !a.isEmpty() && a == DatabasePathKey(B);
}

// For /data/notes.fdb the text is notes.fdb - '/data/notes.fdb'.
QString DatabaseListItemText(const QString &Path)
{
    const QString path = Path.trimmed();
    return (QFileInfo(path).fileName() + QStringLiteral(" - '") + path + QLatin1Char('\'')).trimmed();
}

QString ListedCurrentDatabase()
{
    const std::unique_ptr<vx::IniFile> ini = databaseList();
    return ini ? ini->readString(MainSection, NameKey).trimmed() : QString();
}

// Adds the file at the end of the list unless an entry already names it; an entry that is already
// there is not an error. False means that there is no list, that the path is blank or that the
// list could not be written.
bool RegisterDatabase(const QString &Path, bool MakeMain)
{
    const std::unique_ptr<vx::IniFile> ini = databaseList();
    const QString path = DatabasePathKey(Path);
    if (!ini || path.isEmpty())
        return false;
    // Both possible changes are held back and go to disk together in updateFile, whose result then
    // covers them both.
    ini->setAutoFlush(false);
    const QStringList entries = numberedEntries(*ini);
    // The new entry takes the first free number. With 1, 2 and 4 present it becomes Database3, and
    // Database4 is reachable again.
    if (!entryOf(entries, path))
        ini->writeString(numbered(int(entries.size()) + 1), NameKey, path);
    if (MakeMain)
        ini->writeString(MainSection, NameKey, path);
    if (!ini->updateFile()) {
        qWarning().noquote() << "The database list could not be written:" << ini->fileName();
        return false;
    }
    return true;
}

// Appends to List without clearing it: the current database first, then the numbered ones. Items
// the caller already had count as duplicates too.
void FillDatabaseList(QList<TDatabaseListItem> &List)
{
    const std::unique_ptr<vx::IniFile> ini = databaseList();
    if (!ini)
        return;
    QStringList paths;
    if (ini->valueExists(MainSection, NameKey))
        paths << ini->readString(MainSection, NameKey).trimmed();
    paths << numberedEntries(*ini);
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        // The comparison is by file and not by text, so the current database shows up once
        // although RegisterDatabase also gives it a numbered entry.
        const bool listed = std::any_of(List.cbegin(), List.cend(),
                                        [&](const TDatabaseListItem &item) { return SameDatabasePath(item.Path, path); });
        if (!listed)
            List.append({DatabaseListItemText(path), path});
    }
}

// True only when the entry was found and the shortened list was written. An unlisted path gives
// false, yet a gap in the numbering is still closed on the way.
bool RemoveDatabaseFromList(const QString &Path)
{
    const std::unique_ptr<vx::IniFile> ini = databaseList();
    if (!ini)
        return false;
    if (SameDatabasePath(ini->readString(MainSection, NameKey), Path)) {
        vx::Dialogs::information(vx::dialogParent(), RS(SiLang::rsCannotRemoveOpened));
        return false;
    }
    ini->setAutoFlush(false);
    const QStringList entries = numberedEntries(*ini);
    const std::optional<int> found = entryOf(entries, Path);
    // Not found: the first missing number, so an entry after a single gap moves up into it.
    const int gap = found ? *found : int(entries.size()) + 1;
    // The shift below never touches a last entry, so this erase is what removes it.
    if (found)
        ini->eraseSection(numbered(gap));
    // Moves the following entries down by one, because reading stops at the first missing number.
    // Removing 2 of 4 puts the value of 3 into 2 and that of 4 into 3, and section 4 is gone.
    for (int m = gap + 1; ini->valueExists(numbered(m), NameKey); ++m) {
        const QString value = ini->readString(numbered(m), NameKey).trimmed();
        ini->eraseSection(numbered(m));
        ini->writeString(numbered(m - 1), NameKey, value);
    }
    if (!ini->updateFile()) {
        qWarning().noquote() << "The database list could not be written:" << ini->fileName();
        return false;
    }
    return found.has_value();
}

// Points the entry of OldPath to NewPath and keeps its place in the list. When OldPath is not
// listed nothing is written.
void ReplaceDatabaseInList(const QString &OldPath, const QString &NewPath)
{
    const std::unique_ptr<vx::IniFile> ini = databaseList();
    if (!ini)
        return;
    const QStringList entries = numberedEntries(*ini);
    // The new file has an entry of its own, so the old one is removed instead of being turned into
    // a duplicate. This ini has written nothing yet and cannot disturb the removal, which opens
    // the list for itself.
    if (entryOf(entries, NewPath)) {
        RemoveDatabaseFromList(OldPath);
        return;
    }
    if (const std::optional<int> old = entryOf(entries, OldPath))
        ini->writeString(numbered(*old), NameKey, DatabasePathKey(NewPath));
}

// ---------------------------------------------------------------------------------------------

TDatabaseDialogs &DatabaseDialogs()
{
    return vx::AppContext::current().databaseDialogs();
}

bool OpenDatabaseFile(const QString &Path)
{
    TDMVarnex &dm = DMVarnex();
    QWidget *parent = vx::dialogParent();
    const QString startFolder = dm.ADConnection1->Connected() && !dm.FDatabasePath.isEmpty() ? dm.FDatabasePath
                                                                                               : DefaultDatabaseFolder();
    auto chooseFile = [&] {
        return vx::Dialogs::openFile(parent, RS(SiLang::rsOpenDatabase), startFolder, DatabaseFileFilter(), true).trimmed();
    };

    QString path = Path.trimmed();
    if (!path.isEmpty() && !QFileInfo(path).isFile()) {
        const TDatabaseDialogs &dialogs = DatabaseDialogs();
        // This answer stands when no dialog is installed: the warning is shown and the default
        // branch ends the opening.
        int answer = dneCancel;
        if (dialogs.DatabaseNotExists)
            answer = dialogs.DatabaseNotExists(QFileInfo(path).fileName(), path);
        else
            vx::Dialogs::warning(parent, RS(SiLang::rsDatabaseNotExists) + QStringLiteral("\r\n") + QDir::toNativeSeparators(path));
        switch (answer) {
        case dneSearch: {
            const QString chosen = chooseFile();
            if (chosen.isEmpty())
                return false;
            // The list is corrected before the opening is tried, whatever its outcome.
            ReplaceDatabaseInList(path, chosen);
            path = chosen;
            break;
        }
        case dneRemove:
            // False also comes back for a file that was not listed, and the opening is then tried
            // in the same way.
            if (RemoveDatabaseFromList(path)) {
                vx::Dialogs::information(parent, RS(SiLang::rsDatabaseRemoved));
                return false;
            }
            // The current database cannot be removed; opening it finds no file below.
            break;
        default:
            return false;
        }
    }
    if (path.isEmpty()) {
        path = chooseFile();
        if (path.isEmpty())
            return false;
    }

    std::unique_ptr<vx::IBusyWindow> busy = vx::AppContext::current().busy().show(vx::IBusyService::Kind::Message,
                                                                                   RS(SiLang::rsOpeningDatabase));
    busy->refresh();
    // Success means this very file is open, not merely some database.
    const bool opened = dm.SetConnection(path) && dm.ADConnection1->Connected()
                        && SameDatabasePath(dm.ADConnection1->database(), path);
    if (opened) {
        // Without the list module the file is still opened and registered; only the preparation of
        // the lookups falls away.
        if (vx::AppContext &ctx = vx::AppContext::current(); ctx.DMVarnexList) {
            busy->refresh();
            ctx.DMVarnexList->SetDataSetApplicationStart();
            busy->refresh();
            // A refresh that fails is tried again at the next opening; the file opens all the same.
            try {
                ctx.DMVarnexList->CAPIUpdateLookupData(false);
            } catch (const std::exception &e) {
                qWarning().noquote() << "The catalogue lookups could not be refreshed:" << e.what();
            }
        }
        busy->refresh();
        // The result is not looked at: a list that cannot be written does not undo the opening.
        RegisterDatabase(path, true);
    }
    // The opening above has brought the file to the current schema already; running the upgrade
    // again would only repeat what a step that stopped has told the user.
    busy.reset();
    return opened;
}
