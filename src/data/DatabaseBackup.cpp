#include "data/DatabaseBackup.h"

#include "core/AppContext.h"
#include "data/DataModuleVarnex.h"
#include "data/DataModuleVarnexList.h"
#include "data/DatabaseSchema.h"
#include "data/VarnexDatabaseUpgrade.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"
#include "platform/db/FbServices.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbTransaction.h"
#include "platform/i18n/ResourceStrings.h"
#include "platform/i18n/Translator.h"
#include "platform/io/FileErrors.h"
#include "platform/io/FileReplacement.h"
#include "platform/io/OutputFile.h"
#include "platform/ui/Dialogs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>

namespace {

bool g_restoreWithoutSwap = false;

QString withDetails(const QString &text, const QString &details)
{
    return details.trimmed().isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + details.trimmed();
}

bool renamePath(const QString &from, const QString &to, QString *error = nullptr)
{
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), code);
    if (code && error)
        *error = vx::fileErrorText(code.value()); // the system's own text is English whatever the language
    return !code;
}

// Swaps the files of two names in one step. False with *error empty when the file system cannot do
// that (the caller then goes another way), with *error set when it failed otherwise.
bool exchangePaths(const QString &a, const QString &b, QString *error = nullptr)
{
    const QByteArray from = QFile::encodeName(a);
    const QByteArray to = QFile::encodeName(b);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    const int code = errno;
    if (error && code != EINVAL && code != ENOSYS && code != ENOTSUP)
        *error = vx::fileErrorText(code);
    return false;
}

// Why a service failed, for the user: the file it was writing (the user's name of it, not the
// temporary one) and, where the file system refused, its reason in the program's language ("The disk
// is full."), then the engine's own text as details.
QString serviceFailure(const vx::FbServices::Result &result, const QString &temporaryPath, const QString &shownPath)
{
    const QString details = vx::withPathShownAs(result.error, temporaryPath, shownPath);
    if (!vx::isFileSystemError(result.systemError))
        return details;
    return QDir::toNativeSeparators(shownPath) + QStringLiteral("\r\n") + vx::fileErrorText(result.systemError)
        + QStringLiteral("\r\n\r\n") + details.trimmed();
}

// The tables a file of the version has; the later ones come with the upgrade steps.
QStringList tablesOfVersion(int version)
{
    QStringList tables;
    for (const DatabaseSchema::Table &t : DatabaseSchema::tables())
        tables << QString::fromLatin1(t.name);
    const auto drop = [&tables](std::initializer_list<const char *> names) {
        for (const char *n : names)
            tables.removeAll(QLatin1String(n));
    };
    if (version < 105)
        drop({"BAN_COUNTRY_LANGUAGE", "BAN_KEYWORDS_LANGUAGE"});
    if (version < 103)
        drop({"BAN_UPDATE_RECORDS_LOG"});
    if (version < 102)
        drop({"BAN_COLLECTION_QUANTITES", "BAN_COLLECTION_PURCHASES", "BAN_COLLECTION_SALES", "BAN_QUANTITES",
              "BAN_PEOPLE", "BAN_DEFAULT_VALUES"});
    return tables;
}

QSet<QString> userTables(vx::FbTransaction &tr)
{
    QSet<QString> names;
    vx::FbStatement st(tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
    st.execute();
    while (st.fetch())
        names.insert(st.value(0).toString());
    return names;
}

// Opens the file on the main data module again and prepares the lookup lists; false when it
// does not open.
bool openOnMainModule(TDMVarnex &dm, const QString &path)
{
    if (!dm.SetConnection(path) || !dm.ADConnection1->Connected())
        return false;
    if (TDMVarnexList *lists = vx::AppContext::current().DMVarnexList)
        lists->SetDataSetApplicationStart();
    return true;
}

// The schema version of the file open on the connection.
int restoredVersion(vx::FbConnection &c)
{
    vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
    return vx::FbStatement::scalar(tr, QStringLiteral("SELECT MAX(DATABASE_VERSION) FROM COM_DATABASE")).toInt();
}

// The restored collection is the backup, made before the backup's date was written into it: it
// takes the date of the backup it came from.
void setLastBackupOfRestored(TDMVarnex &dm, const QString &backupFile)
{
    const QDate made = backupFileDate(backupFile);
    if (made.isValid())
        dm.InsertDatabaseInfoBackup(made.startOfDay());
}

} // namespace

void setRestoreWithoutSwap(bool on)
{
    g_restoreWithoutSwap = on;
}

bool recoverSetAsideDatabase(const QString &databaseFile)
{
    return vx::putBackAside(QFileInfo(databaseFile.trimmed()).absoluteFilePath());
}

QDate backupFileDate(const QString &backupFile)
{
    // The engine's backup begins with a record of attributes (code, length, value) up to a code 0;
    // attribute 1 is the time of the backup as the C library's ctime writes it, in local time.
    QFile file(backupFile);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(512) : QByteArray();
    if (!head.isEmpty() && head.at(0) == 0) {
        for (qsizetype at = 1; at + 1 < head.size() && head.at(at) != 0;) {
            const int code = quint8(head.at(at));
            const int length = quint8(head.at(at + 1));
            if (at + 2 + length > head.size())
                break;
            if (code == 1) {
                const QString text = QString::fromLatin1(head.mid(at + 2, length)).simplified();
                const QDate date = QLocale::c().toDateTime(text, QStringLiteral("ddd MMM d HH:mm:ss yyyy")).date();
                if (date.isValid())
                    return date;
                break;
            }
            at += 2 + length;
        }
    }
    const QFileInfo info(backupFile);
    return info.exists() ? info.lastModified().date() : QDate();
}

bool mainDatabaseOpen()
{
    const TDMVarnex *dm = vx::AppContext::current().DMVarnex;
    return dm && dm->ADConnection1->Connected();
}

bool checkDatabaseOpen(QWidget *parent)
{
    if (mainDatabaseOpen())
        return true;
    vx::Dialogs::warning(parent, RS(SiLang::rsBackupNoDatabaseOpen));
    return false;
}

QString backupFileName(const QString &folder, const QString &databaseFile)
{
    const QString name = QFileInfo(databaseFile).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return QDir(QDir::cleanPath(folder.trimmed())).filePath(base + QStringLiteral(".fbk"));
}

QString backupDigestFileName(const QString &backupFile)
{
    return backupFile + QStringLiteral(".sha256");
}

QByteArray fileSha256(const QString &path, QString *error)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) || file.error() != QFileDevice::NoError) {
        *error = QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + file.errorString();
        return QByteArray();
    }
    return hash.result();
}

QByteArray backupDigestLine(const QByteArray &sha256, const QString &backupName)
{
    return sha256.toHex() + "  " + backupName.toUtf8() + '\n';
}

namespace {

// The digests in a digest file, one a line in the first word; none when the file cannot be read.
QList<QByteArray> digestsIn(const QString &digestFile)
{
    QFile file(digestFile);
    QList<QByteArray> digests;
    if (!file.open(QIODevice::ReadOnly))
        return digests;
    for (const QByteArray &text : file.read(64 * 1024).split('\n')) {
        const QByteArray word = text.trimmed().split(' ').value(0);
        const QByteArray digest = QByteArray::fromHex(word);
        if (digest.size() == 32 && digest.toHex() == word.toLower())
            digests << digest;
    }
    return digests;
}

// Whether the file begins as the engine's backups do.
bool looksLikeBackup(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() > 64 && file.read(3) == QByteArray("\x00\x02\x04", 3);
}

} // namespace

bool recoverSetAsideBackup(const QString &backupFile)
{
    const QString file = QFileInfo(backupFile.trimmed()).absoluteFilePath();
    if (!vx::putBackAside(file, looksLikeBackup))
        return false;
    vx::putBackAside(backupDigestFileName(file), [&](const QString &aside) {
        QString ignored;
        return digestsIn(aside).contains(fileSha256(file, &ignored));
    });
    return true;
}

BackupDigestCheck checkBackupDigest(const QString &backupFile, QString *message)
{
    const QString digestFile = backupDigestFileName(backupFile);
    const QString shownBackup = QDir::toNativeSeparators(backupFile);
    const QString shownDigest = QDir::toNativeSeparators(digestFile);
    if (!QFileInfo::exists(digestFile)) {
        *message = RS(SiLang::rsBackupNotChecked).arg(shownBackup);
        return BackupDigestCheck::NoDigest;
    }
    // While a backup takes its name, its digest file holds the earlier backup's digest and its own.
    const QList<QByteArray> expected = digestsIn(digestFile);
    if (expected.isEmpty()) {
        *message = RS(SiLang::rsBackupChecksumUnreadable).arg(shownDigest);
        return BackupDigestCheck::Refused;
    }
    QString readError;
    const QByteArray actual = fileSha256(backupFile, &readError);
    if (actual.isEmpty()) {
        *message = withDetails(RS(SiLang::rsRestoreFailed), readError);
        return BackupDigestCheck::Refused;
    }
    if (!expected.contains(actual)) {
        *message = RS(SiLang::rsBackupDamaged).arg(shownBackup, shownDigest);
        return BackupDigestCheck::Refused;
    }
    message->clear();
    return BackupDigestCheck::Matches;
}

bool backupOpenDatabase(const QString &folder, QWidget *parent, const ServiceLineHandler &onLine)
{
    if (!checkDatabaseOpen(parent))
        return false;
    TDMVarnex &dm = DMVarnex();
    if (folder.trimmed().isEmpty()) {
        vx::Dialogs::warning(parent, RS(SiLang::rsBackupNoTargetFolder));
        return false;
    }
    const QString database = dm.ADConnection1->database();
    const QString backupFile = backupFileName(folder, database);
    const QString digestFile = backupDigestFileName(backupFile);
    recoverSetAsideBackup(backupFile);
    // what killed backups of any collection left in the folder, earlier versions' names included
    vx::HeldTemporaryFile::removeLeftovers(QFileInfo(backupFile).absolutePath(), QStringLiteral(".+\\.fbk(?:\\.sha256)?"));
    const auto failed = [&](const QString &details) {
        // only a backup that stands under the name stays as it was
        const SiLang::Id text = QFileInfo(backupFile).isFile() ? SiLang::rsBackupFailed : SiLang::rsBackupNotCreated;
        vx::Dialogs::error(parent, withDetails(RS(text), details));
        return false;
    };
    // The digest file takes the new backup's digest beside the earlier one's (interim) before the
    // backup takes its name, and the new one alone (digest) after it: at every moment the backup
    // under the name matches its digest file.
    vx::FileReplacement target(backupFile);
    vx::FileReplacement interim(digestFile);
    vx::FileReplacement digest(digestFile);
    for (const vx::FileReplacement *file : {&target, &interim, &digest}) {
        if (!file->isValid())
            return failed(QDir::toNativeSeparators(file->targetPath()) + QStringLiteral("\r\n") + file->errorString());
    }
    const vx::FbServices::Result result = vx::FbServices::backup(database, target.temporaryPath(), onLine);
    QString problem = result.ok ? QString() : serviceFailure(result, target.temporaryPath(), backupFile);
    if (problem.isEmpty()) {
        // Every byte the service says it wrote must be in the file.
        const qint64 written = vx::FbServices::bytesWritten(result.lines);
        if (written < 0 || written != QFileInfo(target.temporaryPath()).size())
            problem = RS(SiLang::rsBackupIncomplete);
    }
    const bool hadDigest = QFileInfo::exists(digestFile);
    QByteArray earlierLine;
    if (problem.isEmpty()) {
        const QByteArray sum = fileSha256(target.temporaryPath(), &problem);
        const QByteArray line = backupDigestLine(sum, QFileInfo(backupFile).fileName());
        QString ignored;
        const QByteArray earlier = QFileInfo(backupFile).isFile() ? fileSha256(backupFile, &ignored) : QByteArray();
        if (!earlier.isEmpty() && digestsIn(digestFile).contains(earlier))
            earlierLine = backupDigestLine(earlier, QFileInfo(backupFile).fileName());
        if (!sum.isEmpty()) {
            interim.device()->write(earlierLine + line);
            digest.device()->write(line);
        }
    }
    // Without a digest file the earlier backup matches none: the backup goes first then.
    // a file that cannot take its name is named with the reason (a folder under the name, say)
    if (problem.isEmpty() && hadDigest && !interim.commit())
        problem = QDir::toNativeSeparators(digestFile) + QStringLiteral("\r\n") + interim.errorString();
    if (problem.isEmpty() && !target.commit()) {
        problem = QDir::toNativeSeparators(backupFile) + QStringLiteral("\r\n") + target.errorString();
        if (hadDigest && !earlierLine.isEmpty()) {
            // the earlier backup stays, with its digest alone again
            vx::FileReplacement again(digestFile);
            if (again.isValid() && again.device()->write(earlierLine) == earlierLine.size())
                again.commit();
        }
    }
    // The new backup stands under its name now, and its digest file vouches for it: should the
    // last rename fail, the file keeps the earlier digest beside the new one.
    if (problem.isEmpty())
        digest.commit();
    if (!problem.isEmpty()) {
        target.discard();
        interim.discard();
        digest.discard();
        return failed(problem);
    }
    dm.InsertDatabaseInfoBackup(QDateTime::currentDateTime());
    vx::Dialogs::information(parent, RS(SiLang::rsBackupCreated));
    return true;
}

QString restoredFileProblem(const QString &path, const QStringList &log, const QString &backupFile)
{
    const QString shown = QDir::toNativeSeparators(backupFile.isEmpty() ? path : backupFile);
    try {
        vx::FbConnection c(path);
        c.open();
        vx::FbTransaction tr(c, vx::FbTransaction::Mode::ReadOnly);
        const QSet<QString> present = userTables(tr);
        if (!present.contains(QStringLiteral("COM_DATABASE")))
            return RS(SiLang::rsNotACollectionBackup).arg(shown);
        const int version = vx::FbStatement::scalar(tr, QStringLiteral("SELECT MAX(DATABASE_VERSION) FROM COM_DATABASE")).toInt();
        if (version > DatabaseSchema::CurrentVersion)
            return DatabaseTooNewText(shown, version);
        for (const QString &table : tablesOfVersion(version))
            if (!present.contains(table))
                return RS(SiLang::rsNotACollectionBackup).arg(shown);
        const qint64 restored = vx::FbServices::recordsOfTable(log, QStringLiteral("BAN_COLLECTION"));
        const qint64 items = vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM BAN_COLLECTION")).toLongLong();
        if (items != qMax<qint64>(restored, 0))
            return RS(SiLang::rsBackupIncomplete);
        return QString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

bool restoreOpenDatabase(const QString &backupFile, QWidget *parent, const ServiceLineHandler &onLine)
{
    if (!checkDatabaseOpen(parent))
        return false;
    TDMVarnex &dm = DMVarnex();
    recoverSetAsideBackup(backupFile);
    if (!QFileInfo(backupFile.trimmed()).isFile()) {
        vx::Dialogs::warning(parent, RS(SiLang::rsBackupFileNotExists));
        return false;
    }
    const QString database = QFileInfo(dm.ADConnection1->database()).absoluteFilePath();
    const auto fail = [&](const QString &details) {
        vx::Dialogs::error(parent, withDetails(RS(SiLang::rsRestoreFailed), details));
        return false;
    };
    const QString source = backupFile.trimmed();

    // 0. A backup that does not match its digest replaces nothing; one without a digest is restored
    // after a word that it cannot be checked.
    QString digestMessage;
    const BackupDigestCheck checked = checkBackupDigest(source, &digestMessage);
    switch (checked) {
    case BackupDigestCheck::Refused:
        vx::Dialogs::error(parent, digestMessage);
        return false;
    case BackupDigestCheck::NoDigest:
        vx::Dialogs::warning(parent, digestMessage);
        break;
    case BackupDigestCheck::Matches:
        break;
    }

    // 1. Into a new file beside the open one, which stays open meanwhile. The file carries this
    // process's mark while this restore runs; one that a killed restore left goes here.
    vx::HeldTemporaryFile restored(database, QStringLiteral("restore"));
    if (!restored.isValid())
        return fail(QDir::toNativeSeparators(QFileInfo(database).absolutePath()) + QStringLiteral("\r\n") + restored.errorString());
    const vx::FbServices::Result result = vx::FbServices::restore(source, restored.path(), onLine);
    const QString problem = result.ok ? restoredFileProblem(restored.path(), result.lines, source)
                                      : serviceFailure(result, restored.path(), database);
    if (!problem.isEmpty())
        return fail(vx::withPathShownAs(problem, restored.path(), database));

    // 2. Every attachment to the open file ends.
    dm.ADConnection2->Close();
    dm.ADConnection1->Close();
    const auto reopenOld = [&] { openOnMainModule(dm, database); };
    if (vx::FbConnection::isAttached(database)) {
        reopenOld();
        return fail(RS(SiLang::rsRestoreDatabaseInUse));
    }
    const auto openNew = [&](QString *error) {
        try {
            if (openOnMainModule(dm, database)) {
                // an upgrade that could not run (it told the user why) leaves the restored file
                // behind the program: the restore has failed and the old file is kept
                if (restoredVersion(*dm.ADConnection1) >= DatabaseSchema::CurrentVersion)
                    return true;
                *error = RS(SiLang::rsStepFailed).arg(DatabaseSchema::CurrentVersion);
            }
        } catch (const std::exception &e) {
            *error = QString::fromUtf8(e.what());
        }
        dm.ADConnection2->Close();
        dm.ADConnection1->Close();
        return false;
    };

    // 3. The new file and the old one change places in one step, so that the collection's name
    // never stands empty; the old file, under the temporary name, goes once the new one is open.
    QString error;
    if (!g_restoreWithoutSwap && exchangePaths(restored.path(), database, &error)) {
        if (!openNew(&error)) {
            exchangePaths(restored.path(), database);
            reopenOld();
            return fail(error);
        }
        restored.remove();
        vx::removeAside(database);
        setLastBackupOfRestored(dm, source);
        vx::Dialogs::information(parent, RS(SiLang::rsDatabaseRestored));
        return true;
    }
    if (!error.isEmpty()) {
        reopenOld();
        return fail(error);
    }

    // A file system that cannot swap two names: the old file goes aside, the new one takes its name.
    // Aside, under a name that no sweep removes, the old file is the collection until the new one
    // holds the name; a run killed meanwhile leaves it to be put back (recoverSetAsideDatabase()).
    const QString aside = vx::keptAsideName(database);
    if (aside.isEmpty() || !renamePath(database, aside, &error)) {
        reopenOld();
        return fail(error);
    }
    if (!renamePath(restored.path(), database, &error)) {
        renamePath(aside, database);
        reopenOld();
        return fail(error);
    }
    restored.release();

    // 4. Opened, upgraded and its lists prepared; else the old file comes back.
    if (!openNew(&error)) {
        renamePath(aside, database);
        reopenOld();
        return fail(error);
    }
    QFile::remove(aside);
    vx::removeAside(database);
    setLastBackupOfRestored(dm, source);
    vx::Dialogs::information(parent, RS(SiLang::rsDatabaseRestored));
    return true;
}

qint64 ServiceProgress::countRecords(vx::FbConnection &connection)
{
    vx::FbTransaction tr(connection, vx::FbTransaction::Mode::ReadOnly);
    qint64 total = 0;
    for (const QString &table : userTables(tr))
        total += vx::FbStatement::scalar(tr, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
    return total;
}

int ServiceProgress::feed(const QString &line)
{
    if (m_total <= 0)
        return -1;
    if (!vx::FbServices::tableInLine(line).isEmpty()) {
        m_doneBefore += m_current;
        m_current = 0;
    } else if (const qint64 n = vx::FbServices::recordsInLine(line); n >= 0) {
        m_current = n;
    } else {
        return -1;
    }
    const int percent = int(qMin<qint64>(100, (m_doneBefore + m_current) * 100 / m_total));
    if (percent == m_percent)
        return -1;
    m_percent = percent;
    return percent;
}
