// Default options of the sanitizers for every program of a VX_SANITIZE build, so a test run from
// ctest, from test.sh or by hand reads the same suppressions. ASAN_OPTIONS, UBSAN_OPTIONS,
// LSAN_OPTIONS and TSAN_OPTIONS given in the environment still override each setting.
// Each suppression file holds findings in libraries that are not ours, one reason per entry.

#ifndef VX_SANITIZER_DIR
#error "VX_SANITIZER_DIR names the folder of the suppression files"
#endif

#include <dlfcn.h>
#include <initializer_list>

namespace {

// The scanner library unloads its back-ends when a program lets go of it; what a back-end keeps for
// the life of the process is then reported as a leak from a module without a name, which no
// suppression can name. The back-end the tests scan with is held loaded from the start (the
// library's own loading of it then finds it there), so lsan.supp names it.
[[gnu::constructor]] void holdScannerBackEnd()
{
    for (const char *path : {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1"})
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
            return;
}

} // namespace

extern "C" {

const char *__asan_default_options()
{
    return "suppressions=" VX_SANITIZER_DIR "/asan.supp"
           // the list of suppressions used would bury the findings in a test's output
           ":print_suppressions=0";
}

const char *__lsan_default_options()
{
    return "suppressions=" VX_SANITIZER_DIR "/lsan.supp"
           ":print_suppressions=0"
           // The runtime's record of each thread's dynamic thread-local blocks guesses a block's
           // bounds from a header that this C library does not write: a block that happens to lie
           // 16 bytes past a page boundary gets bounds read from whatever precedes it, and the
           // leak check's tracer then dies reading them ("Tracer caught signal 11", after a test
           // that made the database engine refuse a file had passed). This C library allocates those
           // blocks on the heap and keeps them in each thread's block table, itself on the heap and
           // found from the thread's static block, so the check reaches them without that record.
           ":intercept_tls_get_addr=0";
}

const char *__ubsan_default_options()
{
    return "suppressions=" VX_SANITIZER_DIR "/ubsan.supp"
           ":print_stacktrace=1"
           ":halt_on_error=1";
}

const char *__tsan_default_options()
{
    return "suppressions=" VX_SANITIZER_DIR "/tsan.supp"
           // Qt, the engine's client library and SANE are not built with the sanitizer: their locks
           // and atomics are invisible to it, so what they do is not looked at; our code still is
           ":ignore_noninstrumented_modules=1"
           // the engine holds more than 64 read locks at once while it creates a database, and the
           // runtime's lock-order detector stops the program on a failed check at its limit of 64
           ":detect_deadlocks=0"
           // Qt starts a child process with a clone that shares the parent's memory until the child
           // executes; the runtime's clone hook then takes the parent for a forked child and stops
           // it at its next thread
           ":die_after_fork=0"
           ":print_suppressions=0";
}

} // extern "C"
