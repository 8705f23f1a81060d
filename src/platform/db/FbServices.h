#pragma once
// Backup and restore of database files through the engine's service manager, run inside this
// process (no server) on a worker thread of its own. The calling thread waits for the service
// while it serves its events, so windows keep painting and the log lines reach the caller as they
// come.
//
// The engine reports most failures through the service's status, but not all of them: a restore
// of a cut-off backup file ends without an error and only the missing closing line of the log
// tells. So a result counts as good only when the status is clean, no line reports an error and
// the log holds the service's closing line; callers check the file the service made as well.

#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

class FbServices {
public:
    using LineHandler = std::function<void(const QString &line)>;

    struct Result {
        bool ok = false;   // the service ended cleanly and its log is complete
        QString error;     // why not, when not ok
        int systemError = 0; // the system's error code (errno) the engine gave with it, 0 for none
        QStringList lines; // every line of the log, in order
    };

    // Writes a backup of the database file into backupFile (made, or overwritten when it is there).
    // onLine gets each log line on the calling thread while the service runs.
    static Result backup(const QString &database, const QString &backupFile, const LineHandler &onLine = {});
    // Restores backupFile into database, with the program's page size: a new file, or an empty file
    // the caller made for it (and which the service then fills in place).
    static Result restore(const QString &backupFile, const QString &database, const LineHandler &onLine = {});

    // Services of this process that are running now.
    static int running();
    // Blocks until no service of this process runs (called before the engine is shut down).
    static void waitUntilIdle();

    // What the logs say (the service's verbose output).
    // The line that ends every complete backup and restore log.
    static bool hasClosingLine(const QStringList &lines);
    // The byte count of the backup log's last line ("... 123456 bytes written"), -1 without one.
    static qint64 bytesWritten(const QStringList &lines);
    // The last "N records restored" (or written) count logged for table, -1 when the log names
    // no such count for it.
    static qint64 recordsOfTable(const QStringList &lines, const QString &table);
    // The record count a "N records written" / "N records restored" line gives, -1 for other lines.
    static qint64 recordsInLine(const QString &line);
    // The table a "writing data for table T" / "restoring data for table T" line names, else empty.
    static QString tableInLine(const QString &line);
};

} // namespace vx
