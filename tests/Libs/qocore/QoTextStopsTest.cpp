#include "Libs/qocore/QoTextStops.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
// Every start of a text within a 16-byte block, every length up to a few blocks, and a stop unit
// (either of the two, or none) at every place: the found unit is the first stop or the terminator.
TEST(QoTextStops, FindsTheFirstStopAtEveryPlaceAndAlignment)
{
    alignas(16) char16_t buffer[96];
    for (size_t start = 0; start < 8; ++start)
        for (size_t length = 0; length <= 40; ++length)
            for (size_t stop = 0; stop <= length; ++stop)
                for (const char16_t unit : {u'&', u']'})
                {
                    // Units before the start hold stops too: they must not be found.
                    for (char16_t& c : buffer)
                        c = u'&';
                    char16_t* text = buffer + start;
                    for (size_t i = 0; i < length; ++i)
                        text[i] = u'a' + static_cast<char16_t>(i % 26);
                    text[length] = 0;
                    if (stop < length)
                        text[stop] = unit;
                    const char16_t* found = QoTextStops::Find(text, u'&', u']');
                    ASSERT_EQ(found - text, static_cast<ptrdiff_t>(stop))
                        << "start " << start << " length " << length << " stop " << stop;
                    ASSERT_EQ(found, QoTextStops::FindScalar(text, u'&', u']'));
                }
}

// Units that share a byte with a stop are no stops: the comparison is by unit, not by byte.
TEST(QoTextStops, ComparesWholeUnits)
{
    alignas(16) const char16_t text[] = {0x2600, 0x0026 | 0x0100, 0x263A, u'x', 0x3A00, u':', 0};
    EXPECT_EQ(QoTextStops::Find(text, u'&', u'&'), text + 6);
    EXPECT_EQ(QoTextStops::Find(text, u':', u':'), text + 5);
    // An odd address is read unit by unit, with the same answer.
    alignas(16) unsigned char bytes[64] = {};
    auto* odd = reinterpret_cast<char16_t*>(bytes + 1);
    const char16_t units[] = {u'a', u'b', u'\r', u'c', 0};
    std::memcpy(odd, units, sizeof units);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(QoTextStops::Find(odd, u'&', u'\r')), bytes + 1 + 4);
}

// A text whose terminator is the last unit of a page before one that may not be read: no read
// crosses into it, whatever the text's length.
TEST(QoTextStops, ReadsNothingPastTheTerminatorsPage)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* base = static_cast<unsigned char*>(mapped);
    ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
    auto* last = reinterpret_cast<char16_t*>(base + page) - 1;
    *last = 0;
    for (size_t length = 0; length < 40; ++length)
    {
        char16_t* text = last - length;
        for (size_t i = 0; i < length; ++i)
            text[i] = u'n';
        EXPECT_EQ(QoTextStops::Find(text, u'&', u'\r'), last) << "length " << length;
    }
    munmap(mapped, 2 * page);
}
} // namespace
