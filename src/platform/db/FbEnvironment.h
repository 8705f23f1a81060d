#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

// Process-wide set-up of the embedded engine. initialise() must run before the first call into
// the client library: it fixes the C character type to UTF-8 (non-ASCII paths) and gives this user
// a private lock directory. Later calls are no-ops.
//
// The engine maps its lock tables from files in that directory into memory; on a full or
// unwritable file system it dies of a bus error at its first attachment. So the directory is
// checked first (room, and a file of the tables' size can be written) and, when it fails, the
// next private directory is taken: the one given, the user's runtime folder, the temporary
// folder, the user's cache folder. When none serves, the engine is never called: initialise()
// returns false and problem() says why, naming the folders.
class FbEnvironment {
public:
    static bool initialise(const QString &lockDirectory = QString());
    static bool isInitialised();
    // Why no lock directory could be used; empty when initialise() succeeded or has not run.
    static QString problem();
    // Initialises, and raises FbError with problem() when the engine must not be called.
    static void ensureReady();
    // Configuration text passed with every attachment (isc_dpb_config / isc_spb_config); with a
    // database file, the page cache sized for it.
    static QByteArray attachmentConfig(const QString &database = QString());
    // The pages of the engine's page cache for a database file of fileBytes on a machine with
    // memoryBytes of memory: a small file whole, of a larger one 24 MiB (the pages read most),
    // never above a thirty-second of the memory, at least 256 pages.
    static int cachePages(qint64 fileBytes, qint64 memoryBytes);
    // Lets a running backup or restore end, then the engine finish its threads; called once before
    // the process ends.
    static void shutdown();
    static QString lockDirectory();

    // The directories tried, in order, when none is given.
    static QStringList lockDirectoryCandidates();
    // Empty when the engine can keep its lock tables in dir (made when missing); else why not.
    static QString lockDirectoryProblem(const QString &dir);
};

} // namespace vx
