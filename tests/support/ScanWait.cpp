/*
 * Judges a scan by its finished signal and, when that stays out, by where the scanner's worker is
 * at the deadline. Scanners that hung are remembered in one set for the process, which scanEnded
 * fills and ScannerDeleter reads.
 */
#include "ScanWait.h"

#include "platform/scan/Scanner.h"

#include <QSet>

namespace vxtest {

const char *const kScanHungInTheBackEnd = "the scanner library's test back-end hung";

namespace {

QSet<const vx::Scanner *> &hungScanners()
{
    static QSet<const vx::Scanner *> scanners;
    return scanners;
}

const char *nameOf(vx::Scanner::LibraryCall call)
{
    using Call = vx::Scanner::LibraryCall;
    switch (call) {
    case Call::Start: return "sane_start";
    case Call::Parameters: return "sane_get_parameters";
    case Call::Read: return "sane_read";
    case Call::Cancel: return "sane_cancel";
    case Call::StatusText: return "sane_strstatus";
    case Call::None: break;
    }
    return "no call";
}

} // namespace

ScanWait waitForScanEnd(const vx::Scanner &scanner, QSignalSpy &finished, std::chrono::milliseconds deadline)
{
    using namespace std::chrono;
    // The count is checked first because wait() only notices a signal that comes after it starts,
    // so a scan that had already ended would run into the deadline.
    if (finished.count() > 0 || finished.wait(int(deadline.count())))
        return {};
    const vx::Scanner::WorkerPlace place = scanner.workerPlace();
    const auto inCall = duration_cast<milliseconds>(steady_clock::now() - place.since);
    const QString call = QString::fromLatin1(nameOf(place.call));
    // With the two minutes of scanEnded, a worker that has been in one call for 60 s or more
    // counts as hung in the library; one that entered its call 5 s ago is still moving between
    // calls and counts against the program.
    if (place.call != vx::Scanner::LibraryCall::None && inCall >= deadline / 2)
        return {ScanEnd::HungInTheLibrary,
                QStringLiteral("%1 in %2 (for %3 ms): it cancels its reader thread asynchronously, which can leave a "
                               "lock of the C library's allocator taken")
                    .arg(QString::fromLatin1(kScanHungInTheBackEnd), call)
                    .arg(inCall.count())
                    .toStdString()};
    const QString worker = place.call != vx::Scanner::LibraryCall::None
                               ? QStringLiteral("in %1 only since %2 ms").arg(call).arg(inCall.count())
                           : scanner.isBusy() ? QStringLiteral("in the program's own code")
                                              : QStringLiteral("gone: the end was not told");
    return {ScanEnd::HungInTheProgram,
            QStringLiteral("the scan did not end within %1 ms, and its worker is %2").arg(deadline.count()).arg(worker).toStdString()};
}

ScanWait scanEnded(vx::Scanner &scanner, QSignalSpy &finished)
{
    ScanWait wait = waitForScanEnd(scanner, finished, std::chrono::minutes(2));
    if (wait.end != ScanEnd::Ended) {
        // Without a parent, no parent's destructor can delete the scanner, and the entry in the
        // set keeps ScannerDeleter from doing so; it is leaked on purpose.
        scanner.setParent(nullptr);
        hungScanners().insert(&scanner);
    }
    return wait;
}

void ScannerDeleter::operator()(vx::Scanner *scanner) const
{
    if (!hungScanners().contains(scanner))
        delete scanner;
}

} // namespace vxtest
