#pragma once
// The conditions of the machine a test may skip for, with the reasons it gives. A test run accepts
// a skip only for a reason that starts with a line of tests/allowed-skips.txt (test.sh checks
// every skip's reason after the run); any other skip fails it.

namespace vxtest {

inline constexpr char kNoWriteProtection[] = "this machine cannot make a file or folder read-only for a test";
inline constexpr char kNoMountNamespace[] = "this machine mounts no file system for a test";
inline constexpr char kPrinterInstalled[] = "a printer is installed";

// What a test program returns when its test skipped and nothing failed; ctest takes a test as
// skipped by this exit code alone, whatever the test printed.
inline constexpr int kSkippedExitCode = 77;

} // namespace vxtest
