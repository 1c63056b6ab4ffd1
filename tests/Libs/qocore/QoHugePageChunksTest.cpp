#include "Libs/qocore/QoHugePageChunks.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        auto* base = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(span) + Page - 1) & ~(Page - 1));
        unsigned char* start = base + c.offset;
        QoHugePageChunks::Advise(start, c.bytes);
        auto advised = [](const void* at) { return HugeChunkVmFlags(at).find(" hg") != std::string::npos; };
        EXPECT_EQ(advised(start), hugePages && c.first == 0 && c.last > 0 && c.offset == 0);
        EXPECT_EQ(advised(start + c.bytes - 1), hugePages && c.last > 0 && c.offset + c.bytes == c.last * Page);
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
