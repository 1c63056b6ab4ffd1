#include "Libs/qocore/QoHugePageChunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <string>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The VmFlags line of the mapping that holds `address` in /proc/self/smaps, or "" when none does.
std::string HugeChunkVmFlags(const void* address)
{
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inMapping = false;
    while (std::getline(smaps, line))
    {
        if (line.rfind("VmFlags:", 0) == 0)
        {
            if (inMapping)
                return line;
            continue;
        }
        uintptr_t low = 0, high = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> low >> dash >> high && dash == '-')
            inMapping = low <= wanted && wanted < high;
    }
    return "";
}
} // namespace

TEST(QoHugePageChunks, RangesAreAlignedZeroedAndMarkedBeforeFirstTouch)
{
    constexpr size_t Page = QoHugePageChunks::PageBytes;
    struct Case
    {
        size_t request, mapped;
    };
    const Case cases[] = {{1, Page}, {Page, Page}, {Page + 1, 2 * Page}, {3 * Page, 3 * Page}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(QoHugePageChunks::RoundUp(c.request), c.mapped);
        auto* range = static_cast<unsigned char*>(QoHugePageChunks::Map(c.request));
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(range) % Page, 0u);

        struct stat thp;
        if (stat("/sys/kernel/mm/transparent_hugepage", &thp) == 0)
        {
            // The advice must be on the mapping before anything faults a page in.
            EXPECT_NE(HugeChunkVmFlags(range).find(" hg"), std::string::npos) << HugeChunkVmFlags(range);
        }
        EXPECT_EQ(range[0], 0);
        EXPECT_EQ(range[c.mapped - 1], 0);
        range[0] = 1;
        range[c.mapped - 1] = 2; // the whole rounded range is usable
        QoHugePageChunks::Unmap(range, c.request);
    }
    EXPECT_EQ(QoHugePageChunks::Map(0), nullptr);
    EXPECT_EQ(QoHugePageChunks::Map(SIZE_MAX), nullptr);
    QoHugePageChunks::Unmap(nullptr, Page); // ignored
}

TEST(QoHugePageChunks, AdviceCoversOnlyTheWholePagesInsideARange)
{
    constexpr size_t Page = QoHugePageChunks::PageBytes;
    constexpr size_t Small = 4096;
    // A kernel without transparent huge pages refuses every advice: then no page is marked.
    struct stat thp;
    const bool hugePages = stat("/sys/kernel/mm/transparent_hugepage", &thp) == 0;
    // offset and length of the advised range from a huge-page boundary, and which whole pages of it
    // take the advice ([first, last) in pages; none when equal).
    struct Case
    {
        size_t offset, bytes, first, last;
    };
    const Case cases[] = {
        {3 * Small, 3 * Page, 1, 3}, // unaligned at both ends: the two whole pages inside
        {0, 2 * Page, 0, 2},         // exactly two pages
        {3 * Small, Page, 0, 0},     // a page's length that holds no whole page
        {0, Page - Small, 0, 0},     // shorter than a page
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(c.bytes);
        // Four pages and room to align them, unadvised: the heap's large blocks are such mappings.
        const size_t spanBytes = 5 * Page;
        void* span = mmap(nullptr, spanBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(span, MAP_FAILED);
        auto* base =
            reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(span) + Page - 1) & ~(Page - 1));
        unsigned char* start = base + c.offset;
        QoHugePageChunks::Advise(start, c.bytes);
        auto advised = [](const void* at) { return HugeChunkVmFlags(at).find(" hg") != std::string::npos; };
        EXPECT_EQ(advised(start), hugePages && c.first == 0 && c.last > 0 && c.offset == 0);
        EXPECT_EQ(advised(start + c.bytes - 1),
                  hugePages && c.last > 0 && c.offset + c.bytes == c.last * Page);
        for (size_t page = 0; page < 4; ++page)
        {
            const bool inside = hugePages && page >= c.first && page < c.last;
            EXPECT_EQ(advised(base + page * Page), inside) << page;
            EXPECT_EQ(advised(base + page * Page + Page - 1), inside) << page;
        }
        // Still plain memory.
        start[0] = 1;
        start[c.bytes - 1] = 2;
        EXPECT_EQ(start[0] + start[c.bytes - 1], 3);
        munmap(span, spanBytes);
    }
    QoHugePageChunks::Advise(nullptr, 4 * Page); // ignored
    unsigned char few[64] = {};
    QoHugePageChunks::Advise(few, sizeof few);
    EXPECT_FALSE(HugeChunkVmFlags(few).find(" hg") != std::string::npos);
}

// Run only by the restart below, in a child process: QO_HUGE_PAGE_HEAP_CHILD holds what
// GLIBC_TUNABLES held before the restart ("-" for nothing).
TEST(QoHugePageHeapChild, DISABLED_StartsWithTheTunableAdded)
{
    const char* given = std::getenv("QO_HUGE_PAGE_HEAP_CHILD");
    if (given == nullptr)
        GTEST_SKIP() << "runs only as the restarted child";
    const std::string before = given;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    ASSERT_NE(tunables, nullptr);
    EXPECT_EQ(std::string(tunables),
              before == "-" ? "glibc.malloc.hugetlb=1" : before + ":glibc.malloc.hugetlb=1");
    // Called again, as the restarted program does: the environment is the one it was given.
    char self[] = "qocore_tests";
    char* argv[] = {self, nullptr};
    QoHugePageChunks::UseForHeap(argv);
    tunables = std::getenv("GLIBC_TUNABLES");
    if (before == "-")
        EXPECT_EQ(tunables, nullptr) << tunables;
    else
        EXPECT_STREQ(tunables, before.c_str());
    EXPECT_EQ(std::getenv("QO_GLIBC_TUNABLES_BEFORE"), nullptr);
}

TEST(QoHugePageHeap, RestartsOnceWithTheTunableAndKeepsOthers)
{
    char filter[] = "--gtest_filter=QoHugePageHeapChild.DISABLED_StartsWithTheTunableAdded";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char brief[] = "--gtest_brief=1";
    char self[] = "qocore_tests";
    char* argv[] = {self, filter, disabled, brief, nullptr};

    // Other tunables are kept, an empty environment stays empty.
    for (const char* before : {"glibc.malloc.arena_max=2", "-"})
    {
        SCOPED_TRACE(before);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
        {
            setenv("QO_HUGE_PAGE_HEAP_CHILD", before, 1);
            if (std::string(before) == "-")
                unsetenv("GLIBC_TUNABLES");
            else
                setenv("GLIBC_TUNABLES", before, 1);
            QoHugePageChunks::UseForHeap(argv);
            _exit(99); // the restart did not happen
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "99: no restart; 1: the child saw other tunables";
    }

    // Set already (by the user or by the restart): nothing happens.
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string saved = before != nullptr ? before : "";
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1);
    QoHugePageChunks::UseForHeap(argv);
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.hugetlb=0");
    QoHugePageChunks::UseForHeap(nullptr);
    if (before != nullptr)
        setenv("GLIBC_TUNABLES", saved.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

namespace
{
// A count of /proc/self/status: the number after `key` ("Threads:", "RssAnon:" in KB), or 0.
size_t StatusCount(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stoul(line.substr(key.size()));
    return 0;
}

// The threads of this process.
size_t ThreadCount()
{
    return StatusCount("Threads:");
}

// Anonymous memory resident in this process, in KB.
size_t ResidentAnonymousKB()
{
    return StatusCount("RssAnon:");
}

// Waits (without a deadline of its own: the test's timeout is the limit) until the stock holds
// `pages` ready pages, or its thread has ended.
size_t AwaitStocked(size_t pages)
{
    while (QoHugePageChunks::StockRuns() && QoHugePageChunks::StockedPages() < pages)
        usleep(1000);
    return QoHugePageChunks::StockedPages();
}

// A page from Map at a 2 MB boundary, zero throughout and writable; written afterwards with `mark`.
void ExpectFreshPage(unsigned char* page, unsigned char mark)
{
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(page) % QoHugePageChunks::PageBytes, 0u);
    size_t nonZero = 0;
    for (size_t at = 0; at < QoHugePageChunks::PageBytes; ++at)
        nonZero += page[at] != 0;
    EXPECT_EQ(nonZero, 0u);
    std::memset(page, mark, QoHugePageChunks::PageBytes);
    EXPECT_EQ(page[QoHugePageChunks::PageBytes - 1], mark);
}

// Runs the disabled test `name` of this program in a process of its own, started afresh, and gives
// its exit status (-1 when it did not end normally).
int RunInFreshProcess(const char* name)
{
    std::string filter = std::string("--gtest_filter=") + name;
    char disabled[] = "--gtest_also_run_disabled_tests";
    char brief[] = "--gtest_brief=1";
    char self[] = "qocore_tests";
    char* argv[] = {self, filter.data(), disabled, brief, nullptr};
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("QO_HUGE_PAGE_STOCK_CHILD", "1", 1);
        execv("/proc/self/exe", argv);
        _exit(98);
    }
    int status = 0;
    if (child == -1 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
} // namespace

// Run only in a fresh process, by the test below.
TEST(QoHugePageStockChild, DISABLED_StartsAtTheSecondPageAndIsGivenBackAtItsStop)
{
    // The stock is the process's own: in a process that has mapped pages before, the counts below mean
    // nothing.
    ASSERT_NE(std::getenv("QO_HUGE_PAGE_STOCK_CHILD"), nullptr)
        << "runs only in a fresh process, started by RunInFreshProcess";
    constexpr size_t Page = QoHugePageChunks::PageBytes;
    const size_t threadsBefore = ThreadCount();

    // Larger ranges never come from the stock, and a program holding one single page starts no
    // thread and holds no page more.
    void* large = QoHugePageChunks::Map(3 * Page);
    ASSERT_NE(large, nullptr);
    QoHugePageChunks::Unmap(large, 3 * Page);
    void* first = QoHugePageChunks::Map(Page);
    ExpectFreshPage(static_cast<unsigned char*>(first), 1);
    EXPECT_FALSE(QoHugePageChunks::StockRuns());
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_EQ(QoHugePageChunks::StockedPages(), 0u);

    // The second starts the thread, which keeps one page ready while the program holds a few.
    void* second = QoHugePageChunks::Map(Page);
    ExpectFreshPage(static_cast<unsigned char*>(second), 2);
    EXPECT_TRUE(QoHugePageChunks::StockRuns());
    EXPECT_EQ(QoHugePageChunks::StockThreads(), 1u);
    EXPECT_EQ(ThreadCount(), threadsBefore + 1);
    EXPECT_EQ(QoHugePageChunks::StockTarget(), 1u);
    ASSERT_EQ(AwaitStocked(1), 1u);
    void* few[2] = {};
    for (void*& page : few)
    {
        ASSERT_EQ(AwaitStocked(1), 1u);
        page = QoHugePageChunks::Map(Page);
        ExpectFreshPage(static_cast<unsigned char*>(page), 3);
        EXPECT_EQ(QoHugePageChunks::StockTarget(), 1u);
    }
    // From the fifth on it keeps two; its pages are ready, fresh and in no one else's hands.
    ASSERT_EQ(AwaitStocked(1), 1u);
    void* fifth = QoHugePageChunks::Map(Page);
    ExpectFreshPage(static_cast<unsigned char*>(fifth), 5);
    EXPECT_EQ(QoHugePageChunks::StockTarget(), 2u);
    ASSERT_EQ(AwaitStocked(2), 2u);
    auto* stocked = static_cast<unsigned char*>(QoHugePageChunks::Map(Page));
    ExpectFreshPage(stocked, 6);
    struct stat thp;
    if (stat("/sys/kernel/mm/transparent_hugepage", &thp) == 0)
    {
        EXPECT_NE(HugeChunkVmFlags(stocked).find(" hg"), std::string::npos) << HugeChunkVmFlags(stocked);
    }
    EXPECT_EQ(static_cast<unsigned char*>(first)[0], 1); // each page is its own
    EXPECT_EQ(static_cast<unsigned char*>(second)[0], 2);
    EXPECT_EQ(static_cast<unsigned char*>(fifth)[0], 5);
    for (void* page : {first, second, few[0], few[1], fifth, static_cast<void*>(stocked)})
        QoHugePageChunks::Unmap(page, Page);
    EXPECT_EQ(QoHugePageChunks::StockThreads(), 1u); // it kept up: no second thread

    // A forked child takes pages from its copy of the stock and maps on its own; the parent's stock
    // is untouched by it, and a program the child starts runs as usual.
    ASSERT_EQ(AwaitStocked(2), 2u);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        int faults = 0;
        for (int i = 0; i < 8; ++i)
        {
            auto* page = static_cast<unsigned char*>(QoHugePageChunks::Map(Page));
            if (page == nullptr || reinterpret_cast<uintptr_t>(page) % Page != 0 || page[0] != 0 ||
                page[Page - 1] != 0)
                ++faults;
            else
                page[0] = page[Page - 1] = 7;
            QoHugePageChunks::Unmap(page, Page);
        }
        const pid_t grandchild = fork();
        if (grandchild == 0)
        {
            execl("/bin/sh", "sh", "-c", "exit 7", static_cast<char*>(nullptr));
            _exit(98);
        }
        int status = 0;
        if (grandchild == -1 || waitpid(grandchild, &status, 0) != grandchild || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 7)
            ++faults;
        QoHugePageChunks::StopStock();
        _exit(faults);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(QoHugePageChunks::StockedPages(), 2u);

    // Stopped, it gives its ready pages back (they are resident) and its thread ends; Map goes on
    // mapping every page itself.
    const size_t residentBefore = ResidentAnonymousKB();
    QoHugePageChunks::StopStock();
    EXPECT_FALSE(QoHugePageChunks::StockRuns());
    EXPECT_EQ(QoHugePageChunks::StockThreads(), 0u);
    EXPECT_EQ(QoHugePageChunks::StockedPages(), 0u);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_GE(residentBefore, ResidentAnonymousKB() + 2 * Page / 1024 - 256);
    for (int i = 0; i < 8; ++i)
    {
        auto* page = static_cast<unsigned char*>(QoHugePageChunks::Map(Page));
        ExpectFreshPage(page, 9);
        QoHugePageChunks::Unmap(page, Page);
    }
    EXPECT_FALSE(QoHugePageChunks::StockRuns());
}

// Run only in a fresh process, by the test below.
TEST(QoHugePageStockChild, DISABLED_FollowsTheDemandAndJoinsBothThreadsAtItsStop)
{
    ASSERT_NE(std::getenv("QO_HUGE_PAGE_STOCK_CHILD"), nullptr)
        << "runs only in a fresh process, started by RunInFreshProcess";
    constexpr size_t Page = QoHugePageChunks::PageBytes;
    const size_t threadsBefore = ThreadCount();
    std::vector<void*> held;
    auto take = [&](unsigned char mark)
    {
        auto* page = static_cast<unsigned char*>(QoHugePageChunks::Map(Page));
        ExpectFreshPage(page, mark);
        held.push_back(page);
    };
    // Five pages, each once the stock is ready: one thread keeps two then.
    take(1);
    for (unsigned char mark = 2; mark <= 5; ++mark)
    {
        ASSERT_EQ(AwaitStocked(mark == 2 ? 0 : 1), mark == 2 ? 0u : 1u);
        take(mark);
    }
    ASSERT_EQ(AwaitStocked(2), 2u);
    ASSERT_EQ(QoHugePageChunks::StockThreads(), 1u);

    // With its threads paused, the pools empty the stock and then map their own pages: each page asked
    // for while it is empty grows it by one, up to four, and brings in the second thread, no third.
    QoHugePageChunks::PauseStock(true);
    take(10);
    take(11);
    EXPECT_EQ(QoHugePageChunks::StockedPages(), 0u);
    EXPECT_EQ(QoHugePageChunks::StockTarget(), 2u);
    for (size_t target : {3, 4, 4, 4})
    {
        take(12);
        EXPECT_EQ(QoHugePageChunks::StockTarget(), target);
        EXPECT_EQ(QoHugePageChunks::StockThreads(), 2u);
        EXPECT_EQ(ThreadCount(), threadsBefore + 2);
        EXPECT_EQ(QoHugePageChunks::StockedPages(), 0u);
    }

    // Taken from while full eight times in a row, it keeps one fewer, down to two; a take that finds
    // it short of full starts the count again.
    auto takeFromFull = [&](unsigned char mark)
    {
        QoHugePageChunks::PauseStock(false);
        const size_t target = QoHugePageChunks::StockTarget();
        ASSERT_EQ(AwaitStocked(target), target);
        QoHugePageChunks::PauseStock(true);
        take(mark);
    };
    for (size_t target : {4, 3})
    {
        SCOPED_TRACE(target);
        for (int full = 0; full < 7; ++full)
            takeFromFull(20);
        take(21); // paused: short of full
        EXPECT_EQ(QoHugePageChunks::StockTarget(), target);
        for (int full = 0; full < 8; ++full)
        {
            EXPECT_EQ(QoHugePageChunks::StockTarget(), target) << full;
            takeFromFull(22);
        }
        EXPECT_EQ(QoHugePageChunks::StockTarget(), target - 1);
        EXPECT_EQ(QoHugePageChunks::StockedPages(), target - 1);
    }
    for (int full = 0; full < 16; ++full)
        takeFromFull(23);
    EXPECT_EQ(QoHugePageChunks::StockTarget(), 2u);
    EXPECT_EQ(QoHugePageChunks::StockThreads(), 2u);
    QoHugePageChunks::PauseStock(false);

    // Every page handed out is its own.
    std::vector<void*> sorted = held;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (void* page : held)
        QoHugePageChunks::Unmap(page, Page);

    // Stopped just after a take, maybe while a page is being cleared: both threads are joined and
    // the ready pages given back.
    ASSERT_EQ(AwaitStocked(2), 2u);
    void* last = QoHugePageChunks::Map(Page);
    QoHugePageChunks::StopStock();
    EXPECT_EQ(QoHugePageChunks::StockThreads(), 0u);
    EXPECT_EQ(QoHugePageChunks::StockedPages(), 0u);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    QoHugePageChunks::Unmap(last, Page);
    QoHugePageChunks::StopStock(); // again: nothing to do
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(QoHugePageStock, StartsAtTheSecondPageFollowsTheDemandAndIsGivenBack)
{
    for (const char* name : {"QoHugePageStockChild.DISABLED_StartsAtTheSecondPageAndIsGivenBackAtItsStop",
                             "QoHugePageStockChild.DISABLED_FollowsTheDemandAndJoinsBothThreadsAtItsStop"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(RunInFreshProcess(name), 0);
    }
}

TEST(QoHugePageStock, TwoThreadsMapAndUnmapManyPages)
{
    // Each thread keeps a few pages at a time, marked as its own, and checks every page it gets is
    // fresh: a page handed out twice, or before it was ready, shows as a foreign mark or a non-zero byte.
    constexpr size_t Page = QoHugePageChunks::PageBytes;
    auto work = [](unsigned char mark, int* faults)
    {
        void* held[3] = {};
        for (int round = 0; round < 150; ++round)
        {
            void*& slot = held[round % 3];
            if (slot != nullptr)
            {
                const auto* page = static_cast<const unsigned char*>(slot);
                if (page[0] != mark || page[Page / 2] != mark || page[Page - 1] != mark)
                    ++*faults;
                QoHugePageChunks::Unmap(slot, Page);
            }
            auto* page = static_cast<unsigned char*>(QoHugePageChunks::Map(Page));
            slot = page;
            if (page == nullptr || reinterpret_cast<uintptr_t>(page) % Page != 0)
            {
                ++*faults;
                slot = nullptr;
                continue;
            }
            for (size_t at = 0; at < Page; at += 4096)
                *faults += page[at] != 0;
            page[0] = page[Page / 2] = page[Page - 1] = mark;
        }
        for (void* page : held)
            QoHugePageChunks::Unmap(page, Page);
    };
    int faultsA = 0, faultsB = 0;
    std::thread a(work, 0xA5, &faultsA);
    std::thread b(work, 0x5A, &faultsB);
    a.join();
    b.join();
    EXPECT_EQ(faultsA, 0);
    EXPECT_EQ(faultsB, 0);
}
