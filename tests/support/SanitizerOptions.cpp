// Defaults for the sanitizers of every test program: allocation failures are part of what the
// tests check, so an impossible request must return null instead of aborting.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
