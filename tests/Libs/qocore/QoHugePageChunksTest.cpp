#include "Libs/qocore/QoHugePageChunks.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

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
