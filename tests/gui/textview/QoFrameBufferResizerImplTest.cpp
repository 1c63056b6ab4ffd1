/*
 * Checks that a source buffer's content can be served again in windows of another size, optionally
 * from an offset up to an end position. A test buffer cuts a known text into its own windows, the
 * resizer wraps it, and the helper walks from First through Next until null, joining what it gets.
 * The joined text and the window sizes are then compared with the expected ones. Direct loads by
 * position are checked last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/textview/QoFrameBufferResizerImpl.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

namespace
{
using Resizer = QoFrameBufferResizerImpl<char16_t>;

// All windows of a buffer from the first, with their sizes.
std::u16string ReadAllWindows(QoFrameBufferImpl<char16_t>& buffer, std::vector<uint64_t>* sizes = nullptr)
{
    std::u16string all;
    for (const char16_t* w = buffer.First(); w != nullptr; w = buffer.Next())
    {
        // The length comes from the window's bounds, since a zero unit is content and not an end.
        all.append(w, buffer.windowEnd - buffer.windowStart);
        if (sizes)
            sizes->push_back(buffer.windowEnd - buffer.windowStart);
    }
    return all;
}

// Mixes in zeros and unpaired surrogates, which must pass through unchanged: the first eight units
// are a, D83D, c, 0, e, f, D83D, h.
std::u16string MixedText(size_t length)
{
    std::u16string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char16_t>(i % 7 == 3 ? 0 : (i % 5 == 1 ? 0xD83D : u'a' + i % 26));
    return text;
}

TEST(QoFrameBufferResizerImplTest, ServesTheWholeSourceInWindowsOfItsSizeZeroUnitsIncluded)
{
    struct Case
    {
        size_t length;
        uint64_t sourceWindow;
        uint64_t window;
        std::vector<uint64_t> sizes;
    };
    // Windows of 4 over a source cut by 3 must join pieces of two source windows. Only the last
    // may be short: 1000 is three times 256 plus 232.
    const Case cases[] = {
        {10, 3, 4, {4, 4, 2}}, {10, 4, 3, {3, 3, 3, 1}},
        {9, 9, 3, {3, 3, 3}},  {1, 5, 100, {1}},
        {0, 5, 4, {}},         {1000, 7, 256, {256, 256, 256, 232}},
    };
    for (const Case& c : cases)
    {
        const std::u16string text = MixedText(c.length);
        QoRefHandle<QoFrameBufferImpl<char16_t>> source(
            new WindowedTestBuffer<char16_t>(text, c.sourceWindow, false));
        Resizer resizer(source, c.window, 0, -1);
        std::vector<uint64_t> sizes;
        EXPECT_EQ(text, ReadAllWindows(resizer, &sizes)) << c.length << "/" << c.window;
        EXPECT_EQ(c.sizes, sizes) << c.length << "/" << c.window;
    }
}

TEST(QoFrameBufferResizerImplTest, OffsetAndLimit)
{
    // The literal is split so that the 5 isn't read as part of the octal escape, and the length is
    // given because the text contains a zero.
    const std::u16string text(u"0123\0"
                              u"56789abcdef",
                              16);
    QoRefHandle<QoFrameBufferImpl<char16_t>> source(new WindowedTestBuffer<char16_t>(text, 4, true));
    // The last argument is an end position, not a count: 2 to 9 gives seven units.
    Resizer middle(source, 3, 2, 9);
    EXPECT_EQ(std::u16string(u"23\0"
                             u"5678",
                             7),
              ReadAllWindows(middle));
    Resizer tail(source, 5, 12, -1);
    EXPECT_EQ(u"cdef", ReadAllWindows(tail));
    Resizer empty(source, 5, 9, 9);
    EXPECT_EQ(u"", ReadAllWindows(empty));
    Resizer past(source, 5, 40, -1);
    EXPECT_EQ(nullptr, past.First());
    // Any position again on a source that can seek back.
    Resizer again(source, 4, 0, -1);
    ASSERT_TRUE(again.Load(8));
    EXPECT_EQ(u'8', again.window[0]);
    ASSERT_TRUE(again.Load(4));
    EXPECT_EQ(u'\0', again.window[0]);
    EXPECT_EQ(8u, again.windowEnd);
    // Loading at the very end fails and leaves an empty window there.
    EXPECT_FALSE(again.Load(16));
    EXPECT_EQ(16u, again.windowStart);
    EXPECT_EQ(16u, again.windowEnd);
}
} // namespace
