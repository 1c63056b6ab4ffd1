#include "Libs/qocore/QoHugePageChunks.h"
#include "app/shell/OntoforgeApp.h"

int main(int argc, char** argv)
{
#ifndef __SANITIZE_ADDRESS__
    // An open ontology is millions of small objects: on huge pages its first touch costs a fault per
    // 2 MB instead of per 4 KB, and walking it misses the TLB far less. (The sanitizer's allocator
    // keeps its own heap: a restart would gain nothing there.)
    QoHugePageChunks::UseForHeap(argv);
#endif
    return OntoforgeMain(argc, argv);
}
