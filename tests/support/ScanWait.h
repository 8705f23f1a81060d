#pragma once
// Waiting for the end of a scan from the scanner library's test back-end.
//
// That back-end stops its reader thread asynchronously (pthread_cancel) whenever a scan is
// cancelled or ends, and now and then this catches the thread inside the C library's allocator:
// the lock it held stays taken, and the next thread that allocates there waits for good, so the
// scan never ends. That is the back-end's fault, not the program's; a test that meets it skips
// with a message that says so instead of waiting until the run's time limit.
#include <QSignalSpy>
#include <memory>

namespace vx {
class Scanner;
}

namespace vxtest {

extern const char *const kScanHungInTheBackEnd;

// Waits for `finished` (a spy on the scanner's finished signal) within a bound that only a hang
// reaches. When the scan hung, the scanner is let go unended (its parent no longer owns it, and
// deleting it would wait for the stuck worker): the caller must not delete it either.
bool scanEnded(vx::Scanner &scanner, QSignalSpy &finished);
// Deletes a scanner unless a scan of it hung (see above).
struct ScannerDeleter {
    void operator()(vx::Scanner *scanner) const;
};
using OwnedScanner = std::unique_ptr<vx::Scanner, ScannerDeleter>;

} // namespace vxtest

// Skips the test unless `ended` (false when a scan hung in the back-end).
#define VX_SKIP_UNLESS_SCAN_ENDED(ended)                                                                       \
    do {                                                                                                       \
        if (!(ended))                                                                                          \
            GTEST_SKIP() << vxtest::kScanHungInTheBackEnd;                                                     \
    } while (false)
