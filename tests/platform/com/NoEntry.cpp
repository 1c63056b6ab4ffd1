// A shared library registered as a server that exports no "DllGetClassObject".

extern "C" __attribute__((visibility("default"))) int TestNoEntry()
{
    return 1;
}
