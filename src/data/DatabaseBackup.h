#pragma once
// Backup and restore of the open collection database, the two procedures that both database
// windows run. Neither shows a window of its own beyond the messages that tell the user how it
// went (through vx::Dialogs over the parent given).
//
// A backup is written beside its target under a temporary name and takes the target's name only
// when the service ended cleanly and the file holds every byte the service wrote: a failed backup
// keeps the previous one. Its digest file (below) is written with it: before the backup takes its
// name the digest file takes the earlier backup's digest and the new one's, after it the new one's
// alone, each with one rename, so the backup's name always holds a whole backup, the earlier or the
// new one, that its digest file vouches for. A restore goes into a new file beside the open
// database while that stays open; only a file that the service finished and that opens as a whole
// collection takes the open file's place, and the old file is deleted only once the new one is
// open. When any step fails the old file is put back and opened again.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vx {
class FbConnection;
}

using ServiceLineHandler = std::function<void(const QString &line)>;

// True when the main connection is open; otherwise tells the user that no database is open.
bool checkDatabaseOpen(QWidget *parent);
bool mainDatabaseOpen();

// The backup file of the open database in folder: the folder and the database's file name with the
// extension ".fbk" (a folder given with or without a trailing separator gives the same file).
QString backupFileName(const QString &folder, const QString &databaseFile);

// Beside every backup the program makes stands its digest: the backup's name + ".sha256", one line
// of the SHA-256 sum in hexadecimal, two blanks and the backup's file name (the form of the
// system's sha256sum tool, which checks it). The backup itself stays the engine's own format.
QString backupDigestFileName(const QString &backupFile);
// The digest file's line for a backup.
QByteArray backupDigestLine(const QByteArray &sha256, const QString &backupName);
// The SHA-256 sum of a file; empty, with *error saying why, when it cannot be read.
QByteArray fileSha256(const QString &path, QString *error);

// What the digest file beside a backup says of it, by the content alone. Matches: the backup's sum
// is one of the file's digests. Refused: it is none of them (or the digest file holds none, or the
// backup cannot be read); *message says so and names the file. NoDigest: there is no digest file,
// *message is the warning that the backup cannot be checked.
enum class BackupDigestCheck { Matches, NoDigest, Refused };
BackupDigestCheck checkBackupDigest(const QString &backupFile, QString *message);

// Backs up the open database into folder, which must exist. On success the backup date is written
// into the database and "Backup successfully created." is shown; true. On failure the user is told
// why, the previous backup file stays as it was (the message says so only when there is one) and no
// date is written; false. Nothing happens but a message without an open database or with a blank
// folder. A backup that an earlier version left moved aside while the backup's name is missing is
// put back under the name first; one beside a backup under the name goes once the new one took it.
bool backupOpenDatabase(const QString &folder, QWidget *parent, const ServiceLineHandler &onLine = {});

// Replaces the open database by the content of backupFile, as described above; "Database
// successfully restored." on success. The digest beside the backup is checked first: a backup that
// does not match it is refused before anything is touched, one without a digest is restored after
// a warning. The restored file is opened, brought to the current schema and its lookup lists are
// prepared again; its last backup is the day of the backup restored. False, after a message, when
// the file is missing, is no backup of a collection, is cut off, or any step fails; the open
// collection is then unchanged.
bool restoreOpenDatabase(const QString &backupFile, QWidget *parent, const ServiceLineHandler &onLine = {});

// Where the file system cannot swap two names in one step, a restore keeps the open database aside
// under a name that no sweep removes while the restored file takes its name. When a run was killed
// between the two, the database's name is missing: this puts the file kept aside back under it
// (true when it did). Runs before a database is opened.
bool recoverSetAsideDatabase(const QString &databaseFile);
// A backup that an earlier version moved aside and never put back (its name missing) is the
// earlier backup: it takes its name again, with its digest when that matches it. True when it did.
// Runs before a backup is made into its folder and before a backup is restored.
bool recoverSetAsideBackup(const QString &backupFile);
// Makes restores go the way of a file system that cannot swap two names (for tests).
void setRestoreWithoutSwap(bool on);

// The day a backup was made: the time the engine wrote into the backup's head, else the day the
// file last changed; invalid when there is no such file. A restored collection takes it as its
// last backup.
QDate backupFileDate(const QString &backupFile);

// Why the restored file at path is not a whole collection (empty when it is): it must open, hold
// COM_DATABASE at a version this program knows and every table a file of that version has, and
// as many items as the restore log says it restored. Messages name backupFile, the file restored.
QString restoredFileProblem(const QString &path, const QStringList &log, const QString &backupFile = QString());

// Share done of a backup or restore, read from its log lines against the record counts of the
// tables taken before it started.
class ServiceProgress {
public:
    // The records of every table of the database open on connection.
    static qint64 countRecords(vx::FbConnection &connection);

    explicit ServiceProgress(qint64 totalRecords = 0) : m_total(totalRecords) {}
    // The percentage after the line (0-100), -1 when the line tells nothing new or the total is
    // unknown.
    int feed(const QString &line);

private:
    qint64 m_total;
    qint64 m_doneBefore = 0; // records of the tables finished
    qint64 m_current = 0;    // records of the table under way
    int m_percent = -1;
};
