// Default options of the sanitizers for every program of a VX_SANITIZE build, so a test run from
// ctest, from test.sh or by hand reads the same suppressions. ASAN_OPTIONS, UBSAN_OPTIONS,
// LSAN_OPTIONS and TSAN_OPTIONS given in the environment still override each setting.
// Each suppression file holds findings in libraries that are not ours, one reason per entry.

#ifndef VX_SANITIZER_DIR
#error "VX_SANITIZER_DIR names the folder of the suppression files"
#endif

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
           ":print_suppressions=0";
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
           ":second_deadlock_stack=1"
           ":print_suppressions=0";
}

} // extern "C"
