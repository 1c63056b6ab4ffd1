#pragma once

// Chunks for the long-lived pools of large documents: whole 2 MB pages mapped at a 2 MB boundary and
// marked for transparent huge pages before anything touches them, so that the kernel can back each one
// with a single huge page. A tree of hundreds of megabytes otherwise takes one page fault and one TLB
// entry per 4 KB on its first touch.

#include <cstddef>

namespace QoHugePageChunks
{
inline constexpr size_t PageBytes = size_t{2} << 20;

// A zero-filled range of `bytes` (rounded up to whole huge pages) starting at a 2 MB boundary, or null
// where the kernel refuses the mapping; the caller then takes its chunk from the heap. Where the kernel
// declines the huge-page advice the range is still valid, backed by small pages.
void* Map(size_t bytes) noexcept;
// Gives back a range from Map with the same byte count; null is ignored.
void Unmap(void* range, size_t bytes) noexcept;
// A fresh private mapping of `bytes` starting at a multiple of `alignment` (a power of two, a multiple
// of the small page), untouched and without advice, or null; munmap gives it back, whole or in pieces.
void* MapAligned(size_t bytes, size_t alignment) noexcept;
// Marks the whole huge pages inside [range, range + bytes) for transparent huge pages, for a large
// buffer of the heap that nothing has written yet (the advice only takes effect at a page's first
// touch). Ranges that hold no whole huge page are left as they are; a refusal changes nothing.
void Advise(void* range, size_t bytes) noexcept;
// Has the C library's heap marked for transparent huge pages as well, for programs that hold a large
// model (millions of small objects): glibc does so only when its malloc.hugetlb tunable is set at
// start, so a program that calls this first thing in main starts itself again once with the tunable
// added to GLIBC_TUNABLES (other tunables are kept). The restarted program, calling it again, sets
// GLIBC_TUNABLES back to what it was, so that the programs it starts see the environment it was given.
// A tunable the caller set, or a failed restart, leaves the program as it is.
void UseForHeap(char** argv) noexcept;
// Single pages for the pools come from a stock that a thread of its own keeps mapped and faulted in
// ahead, so that the kernel zeroes them away from the pool's thread. The thread starts at a program's
// second single page and keeps one page ready, two once the program has asked for several; where a
// page is asked for while the stock is empty, a second thread joins in and the stock grows by a page,
// up to four, and it shrinks back while it is taken from full. The threads are stopped at exit.
// Stops those threads, if any, and gives the stock back; Map maps every page itself from then on.
void StopStock() noexcept;
// Whether the stock's threads run (they end where the kernel is short of memory), how many there are,
// how many ready pages the stock holds and how many it keeps at most for now: for tests.
bool StockRuns() noexcept;
size_t StockThreads() noexcept;
size_t StockedPages() noexcept;
size_t StockTarget() noexcept;
// For tests: while paused, the stock's threads clear no further page (pausing waits for the pages being
// cleared, so that the stock stays as it is).
void PauseStock(bool pauses) noexcept;
// The byte count Map takes for a request: whole huge pages.
constexpr size_t RoundUp(size_t bytes) noexcept
{
    return (bytes + PageBytes - 1) & ~(PageBytes - 1);
}
} // namespace QoHugePageChunks
