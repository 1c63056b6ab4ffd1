#include "Libs/qocore/QoHugePageChunks.h"

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
using QoHugePageChunks::PageBytes;

// `length` whole huge pages at a 2 MB boundary, advised and untouched, or null.
void* MapFresh(size_t length) noexcept
{
    void* range = QoHugePageChunks::MapAligned(length, PageBytes);
    if (range == nullptr)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // Refused on kernels without transparent huge pages: small pages serve as well, only slower.
    madvise(range, length, MADV_HUGEPAGE);
#endif
    return range;
}

// Has the kernel back a fresh page and zero it now, by a write to each of its small pages (with the
// huge page granted the first write faults in all of it). A fault takes only the lock of the page's own
// mapping, so the pool's thread meanwhile grows its heap and maps what it needs; asking the kernel to
// populate the range instead holds the process's map lock for the whole clearing, and every brk, mmap
// and munmap of the pool's thread waits behind it.
void FaultIn(void* page) noexcept
{
    auto* bytes = static_cast<volatile unsigned char*>(page);
    for (size_t at = 0; at < PageBytes; at += 4096)
        bytes[at] = 0;
}

// The stock's thread starts at a program's second single page (one holding no more starts none) and
// keeps one page ready while the program has asked for a few; from then on it keeps two, and up to
// four while the pools want pages faster than it clears them. Taken from while full eight times in a
// row, it keeps one fewer again, so that a calmer stretch gives the extra pages back.
constexpr size_t StockStartsAfter = 1;
constexpr size_t FewPages = 4;
constexpr size_t StockPages = 2;
constexpr size_t MostStockPages = 4;
constexpr size_t ShrinksAfter = 8;
// Clearing a huge page can take milliseconds where the host backs the memory on its first touch, and
// one thread then falls behind the pools of a large tree: a second one joins in once a page is asked
// for while the stock is empty.
constexpr size_t MostStockThreads = 2;

struct Stock
{
    std::mutex lock;
    std::condition_variable taken; // a page was taken from the stock, or the thread is to stop
    void* pages[MostStockPages] = {};
    size_t stocked = 0;
    size_t clearing = 0; // pages the threads have mapped and not yet stocked
    size_t target = 1;   // stocked and clearing together
    size_t fullTakes = 0;
    size_t asked = 0;
    size_t threads = 0;   // started and not yet joined
    bool stopped = false; // for good: at exit, or the thread could not start or keep up
    bool paused = false;  // by a test: the threads clear no page
    pthread_t thread[MostStockThreads]{};
};

// Never destroyed: a page may be asked for while static objects are being destroyed, and a thread
// waiting on the condition variable must not meet its destruction.
Stock& TheStock() noexcept
{
    static Stock* stock = new Stock();
    return *stock;
}

void* KeepStocked(void*) noexcept
{
    Stock& stock = TheStock();
    auto due = [&]
    { return stock.stopped || (!stock.paused && stock.stocked + stock.clearing < stock.target); };
    std::unique_lock held(stock.lock);
    for (;;)
    {
        stock.taken.wait(held, due);
        if (stock.stopped)
            return nullptr;
        ++stock.clearing;
        held.unlock();
        void* page = MapFresh(PageBytes);
        if (page != nullptr)
            FaultIn(page);
        held.lock();
        --stock.clearing;
        if (page == nullptr || stock.stopped)
        {
            // Short of memory: the pools map their pages themselves, as without a stock.
            if (page != nullptr)
                munmap(page, PageBytes);
            stock.stopped = true;
            stock.taken.notify_all();
            return nullptr;
        }
        stock.pages[stock.stocked++] = page;
    }
}

// A forked child has only the thread that forked: the lock is taken around the fork so that the
// stock's state is whole in the child, which starts with no stock thread (its ready pages, copies,
// stay usable) and may start one of its own.
void BeforeFork() noexcept
{
    TheStock().lock.lock();
}

void AfterForkInParent() noexcept
{
    TheStock().lock.unlock();
}

void AfterForkInChild() noexcept
{
    Stock& stock = TheStock();
    // The thread's state in them is gone with it: both start over (neither is ever destroyed).
    new (&stock.lock) std::mutex();
    new (&stock.taken) std::condition_variable();
    stock.asked = 0;
    stock.threads = 0;
    stock.clearing = 0; // the parent's threads stock nothing here
}

void StopAtExit() noexcept
{
    QoHugePageChunks::StopStock();
}

// Under the lock: one more thread, once enough pages were asked for or the stock ran empty.
void StartStockThread(Stock& stock) noexcept
{
    static bool hooked = false;
    if (!hooked)
    {
        if (pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) != 0 || std::atexit(StopAtExit) != 0)
        {
            stock.stopped = true;
            return;
        }
        hooked = true;
    }
    // Signals go to the program's own threads, never to this one.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const bool started = pthread_create(&stock.thread[stock.threads], nullptr, KeepStocked, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (started)
        ++stock.threads;
    else if (stock.threads == 0)
        stock.stopped = true; // a second thread that fails to start leaves the first one working alone
}

// A ready page from the stock, or null (then the caller maps one).
void* TakeStocked() noexcept
{
    Stock& stock = TheStock();
    void* page = nullptr;
    {
        std::lock_guard held(stock.lock);
        if (stock.stopped)
            return nullptr;
        ++stock.asked;
        const size_t least = stock.asked > FewPages ? StockPages : 1;
        if (stock.target < least)
            stock.target = least;
        if (stock.stocked > 0)
        {
            if (stock.stocked < stock.target || stock.target == least)
                stock.fullTakes = 0;
            else if (++stock.fullTakes == ShrinksAfter)
            {
                --stock.target;
                stock.fullTakes = 0;
            }
            page = stock.pages[--stock.stocked];
        }
        else if (stock.threads > 0)
        {
            // Empty: the pools want pages faster than the stock clears them.
            stock.fullTakes = 0;
            if (stock.target < MostStockPages)
                ++stock.target;
            if (stock.threads < MostStockThreads)
                StartStockThread(stock);
        }
        else if (stock.asked > StockStartsAfter)
            StartStockThread(stock);
    }
    stock.taken.notify_one();
    return page;
}
} // namespace

void* QoHugePageChunks::Map(size_t bytes) noexcept
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * PageBytes)
        return nullptr;
    const size_t length = RoundUp(bytes);
    if (length == PageBytes)
        if (void* page = TakeStocked())
            return page;
    return MapFresh(length);
}

void QoHugePageChunks::StopStock() noexcept
{
    Stock& stock = TheStock();
    std::unique_lock held(stock.lock);
    stock.stopped = true;
    const size_t joins = stock.threads;
    stock.threads = 0;
    held.unlock();
    stock.taken.notify_all();
    for (size_t thread = 0; thread < joins; ++thread)
        pthread_join(stock.thread[thread], nullptr);
    held.lock();
    while (stock.stocked > 0)
        munmap(stock.pages[--stock.stocked], PageBytes);
}

bool QoHugePageChunks::StockRuns() noexcept
{
    Stock& stock = TheStock();
    std::lock_guard held(stock.lock);
    return stock.threads > 0 && !stock.stopped;
}

size_t QoHugePageChunks::StockedPages() noexcept
{
    Stock& stock = TheStock();
    std::lock_guard held(stock.lock);
    return stock.stocked;
}

size_t QoHugePageChunks::StockThreads() noexcept
{
    Stock& stock = TheStock();
    std::lock_guard held(stock.lock);
    return stock.stopped ? 0 : stock.threads;
}

size_t QoHugePageChunks::StockTarget() noexcept
{
    Stock& stock = TheStock();
    std::lock_guard held(stock.lock);
    return stock.target;
}

void QoHugePageChunks::PauseStock(bool pauses) noexcept
{
    Stock& stock = TheStock();
    std::unique_lock held(stock.lock);
    stock.paused = pauses;
    // Paused, the stock stays as it is once the pages being cleared are in.
    while (pauses && stock.clearing > 0)
    {
        held.unlock();
        usleep(100);
        held.lock();
    }
    held.unlock();
    stock.taken.notify_all();
}

void* QoHugePageChunks::MapAligned(size_t bytes, size_t alignment) noexcept
{
    // mmap only promises small-page alignment: map one alignment more and cut the ends off.
    const size_t spanBytes = bytes + alignment;
    void* span = mmap(nullptr, spanBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (span == MAP_FAILED)
        return nullptr;
    const auto spanStart = reinterpret_cast<uintptr_t>(span);
    const uintptr_t start = (spanStart + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    if (start > spanStart)
        munmap(span, start - spanStart);
    const uintptr_t tail = start + bytes;
    const uintptr_t spanEnd = spanStart + spanBytes;
    if (spanEnd > tail)
        munmap(reinterpret_cast<void*>(tail), spanEnd - tail);
    return reinterpret_cast<void*>(start);
}

void QoHugePageChunks::Unmap(void* range, size_t bytes) noexcept
{
    if (range != nullptr)
        munmap(range, RoundUp(bytes));
}

void QoHugePageChunks::Advise(void* range, size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<uintptr_t>(range);
    if (range == nullptr || bytes < PageBytes || start > UINTPTR_MAX - bytes)
        return;
    const uintptr_t first = (start + PageBytes - 1) & ~static_cast<uintptr_t>(PageBytes - 1);
    const uintptr_t last = (start + bytes) & ~static_cast<uintptr_t>(PageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)range;
    (void)bytes;
#endif
}

namespace
{
constexpr const char* qoHugePageTunable = "glibc.malloc.hugetlb=1";
// Carried across the restart: what GLIBC_TUNABLES held before it, "-" for nothing, else "=" and the
// value. The restarted program gives that back, so that the programs it starts get the environment
// they would have had.
constexpr const char* qoTunablesBefore = "QO_GLIBC_TUNABLES_BEFORE";

void GiveBackTunables(const char* before) noexcept
{
    if (before[0] == '=')
        setenv("GLIBC_TUNABLES", before + 1, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv(qoTunablesBefore);
}
} // namespace

void QoHugePageChunks::UseForHeap(char** argv) noexcept
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (const char* before = std::getenv(qoTunablesBefore);
        before != nullptr && tunables != nullptr && std::strstr(tunables, qoHugePageTunable) != nullptr)
    {
        // Restarted: the C library has read its tunables by now.
        GiveBackTunables(before);
        return;
    }
    if (argv == nullptr || argv[0] == nullptr ||
        (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr))
        return;
    const std::string previous = tunables != nullptr ? std::string("=") + tunables : std::string("-");
    std::string value = tunables != nullptr && *tunables != 0 ? std::string(tunables) + ":" : std::string();
    value += qoHugePageTunable;
    if (setenv(qoTunablesBefore, previous.c_str(), 1) != 0)
        return;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
    {
        unsetenv(qoTunablesBefore);
        return;
    }
    // The C library reads its tunables only while a program starts: start this one again with it
    // set. Where that fails, the program goes on with small pages and the environment it had.
    execv("/proc/self/exe", argv);
    GiveBackTunables(previous.c_str());
}
