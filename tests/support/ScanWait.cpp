#include "ScanWait.h"

#include "platform/scan/Scanner.h"

#include <QSet>

namespace vxtest {

const char *const kScanHungInTheBackEnd =
    "the scanner library's test back-end hung: it cancels its reader thread asynchronously, which can "
    "leave a lock of the C library's allocator taken";

namespace {

QSet<const vx::Scanner *> &hungScanners()
{
    static QSet<const vx::Scanner *> scanners;
    return scanners;
}

} // namespace

bool scanEnded(vx::Scanner &scanner, QSignalSpy &finished)
{
    if (finished.count() > 0 || finished.wait(120000))
        return true;
    scanner.setParent(nullptr);
    hungScanners().insert(&scanner);
    return false;
}

void ScannerDeleter::operator()(vx::Scanner *scanner) const
{
    if (!hungScanners().contains(scanner))
        delete scanner;
}

} // namespace vxtest
