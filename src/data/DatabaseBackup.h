#pragma once
// Backup and restore of the open collection database, the two procedures that both database
// windows run. Neither shows a window of its own beyond the messages that tell the user how it
// went (through vx::Dialogs over the parent given).
//
// A backup is written beside its target under a temporary name and takes the target's name only
// when the service ended cleanly and the file holds every byte the service wrote: a failed backup
// keeps the previous one. Its digest file (below) is written with it and takes its name right after
// it, each with one rename, so the backup's name always holds a whole backup, the earlier or the
// new one. A restore goes into a new file beside the open database while that stays open; only a
// file that the service finished and that opens as a whole collection takes the open file's place,
// and the old file is deleted only once the new one is open. When any step fails the old file is
// put back and opened again.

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

// What the digest beside a backup says of it. Refused: the backup does not match (or the digest
// file cannot be read, or the backup not either); *message says so and names the file. NoDigest:
// there is none, *message is the warning that the backup cannot be checked. Older: the backup does
// not match a digest older than itself, as when a backup run ended after the backup took its name
// and before its digest did; *message asks whether to restore the backup unchecked.
enum class BackupDigestCheck { Matches, NoDigest, Older, Refused };
BackupDigestCheck checkBackupDigest(const QString &backupFile, QString *message);

// Backs up the open database into folder, which must exist. On success the backup date is written
// into the database and "Backup successfully created." is shown; true. On failure the user is told
// why, the previous backup file stays as it was and no date is written; false. Nothing happens but
// a message without an open database or with a blank folder.
bool backupOpenDatabase(const QString &folder, QWidget *parent, const ServiceLineHandler &onLine = {});

// Replaces the open database by the content of backupFile, as described above; "Database
// successfully restored." on success. The digest beside the backup is checked first: a backup that
// does not match it is refused before anything is touched, one without a digest is restored after
// a warning. One that does not match an older digest is restored into a new file first: when the
// engine cannot restore it whole it is refused as damaged, else the user is asked whether to go on.
// The restored file is opened, brought to the current schema and its lookup lists are prepared
// again; its last backup is the day of the backup restored. False, after a message, when the file is missing, is no
// backup of a collection, is cut off, or any step fails; the open collection is then unchanged.
bool restoreOpenDatabase(const QString &backupFile, QWidget *parent, const ServiceLineHandler &onLine = {});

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
