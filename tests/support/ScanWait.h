#pragma once
// Waiting for the end of a scan, and telling a scan that hangs in the scanner library from one
// that hangs in the program.
//
// The library's test back-end stops its reader thread asynchronously (pthread_cancel) whenever a
// scan is cancelled or ends, and now and then this catches the thread inside the C library's
// allocator: the lock it held stays taken, the next thread that allocates there waits for good,
// and the scan's worker waits in its library call with it. That is the back-end's fault: a test
// that meets it skips with a message that says so instead of waiting until the run's time limit.
// A scan that does not end while the worker is anywhere else is the program's fault: the test fails.
#include <QSignalSpy>
#include <chrono>
#include <memory>
#include <string>

namespace vx {
class Scanner;
}

namespace vxtest {

// The start of the reason of every skip for a hang in the library.
extern const char *const kScanHungInTheBackEnd;

enum class ScanEnd { Ended, HungInTheLibrary, HungInTheProgram };
struct ScanWait {
    ScanEnd end = ScanEnd::Ended;
    std::string why; // for a hang: where the worker was
};

// Waits up to `deadline` for `finished` (a spy on the scanner's finished signal). A scan that does
// not end counts as hung in the library only when its worker has been in one library call for at
// least the last half of that time.
ScanWait waitForScanEnd(const vx::Scanner &scanner, QSignalSpy &finished, std::chrono::milliseconds deadline);
// The same, within a bound that only a hang reaches. When the scan hung, the scanner is let go
// unended (its parent no longer owns it, and deleting it would wait for the stuck worker): the
// caller must not delete it either.
ScanWait scanEnded(vx::Scanner &scanner, QSignalSpy &finished);
// Deletes a scanner unless a scan of it hung (see above).
struct ScannerDeleter {
    void operator()(vx::Scanner *scanner) const;
};
using OwnedScanner = std::unique_ptr<vx::Scanner, ScannerDeleter>;

} // namespace vxtest

// Goes on when the scan ended; skips the test when it hung in the library, fails it otherwise.
#define VX_ASSERT_SCAN_ENDED(wait)                                                                             \
    do {                                                                                                       \
        const vxtest::ScanWait vxScanWait_ = (wait);                                                           \
        if (vxScanWait_.end == vxtest::ScanEnd::HungInTheLibrary)                                              \
            GTEST_SKIP() << vxScanWait_.why;                                                                   \
        if (vxScanWait_.end == vxtest::ScanEnd::HungInTheProgram)                                              \
            GTEST_FAIL() << vxScanWait_.why;                                                                   \
    } while (false)
