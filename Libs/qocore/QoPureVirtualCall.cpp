// The handler a call of a pure virtual function lands in, defined in the program itself. Every
// vtable of an abstract class holds its address (about 2,100 slots in a schema tool), and when it
// comes from the C++ runtime each slot is a symbol relocation that the loader looks up and writes at
// every start; defined here, the link fills the slots with addresses relative to the program, which
// the packed relative relocations cover. It does what the runtime's does: says so and terminates.

#include <cstdio>
#include <exception>

extern "C" [[noreturn]] void __cxa_pure_virtual()
{
    std::fputs("pure virtual method called\n", stderr);
    std::terminate();
}
