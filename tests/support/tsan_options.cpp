// ThreadSanitizer's options for the test executables of the tsan preset: stop at the first
// report, and the suppressions for Qt's uninstrumented libraries. The sanitizer looks the
// function up by name, so it must stay visible.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" QV_TSAN_SUPPRESSIONS;
}
