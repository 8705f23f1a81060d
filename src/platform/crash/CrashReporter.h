#pragma once
#include <QString>

namespace vx {

// Writes a report when the program dies from a fatal signal (segmentation fault, bus error,
// floating-point error, illegal instruction, abort) or an uncaught exception. The report file is
// opened when the reporter is installed, so the signal handler only writes to an open descriptor
// (the signal, the program's identity and the call stack through backtrace_symbols_fd) and then lets
// the signal end the process as it would have. A run that ends normally removes the empty file; the
// next run finds a report that was written and hands its path to the caller to tell the user.
class CrashReporter {
public:
    // Name of the file the running program writes into, inside the folder.
    static QString pendingFileName() { return QStringLiteral("crash-pending.txt"); }

    // Creates folder when needed, moves a report left there by an earlier run to
    // "crash-report-<yyyyMMdd-hhmmss>.txt" (its path goes to lastReport, empty when there is none),
    // opens the new report file and installs the handlers. False when the file cannot be opened (the
    // handlers are then not installed).
    static bool install(const QString &folder, QString *lastReport = nullptr, const QString &programInfo = QString());
    // Uninstalls the handlers, closes the report file and removes it when nothing was written.
    static void uninstall();
    static bool isInstalled();

    // Moves a report left in folder by an earlier run to a dated name; returns the new path or empty.
    static QString takeReportOfLastRun(const QString &folder);
};

} // namespace vx
