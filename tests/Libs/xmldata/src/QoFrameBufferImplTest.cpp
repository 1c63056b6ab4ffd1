/*
 * Reads a 20-unit text and a byte string through buffers that show only part of their content at a
 * time. The window size varies, so the same positions fall inside, before or after the current
 * window. Single reads, range copies and ReadAll must give the same content at each size, and a
 * position that cannot be shown reads as 0.
 */
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoframebufferimpltest
{
namespace
{
const std::u16string Text = u"0123456789abcdefghij"; // 20 units

TEST(QoFrameBufferImplTest, CharAtReadsEveryPositionThroughWindowsOfAnySize)
{
    for (uint64_t windowSize : {1u, 2u, 3u, 7u, 20u, 64u})
    {
        WindowedTestBuffer<char16_t> buffer(Text, windowSize, false);
        buffer.First();
        for (uint64_t i = 0; i < Text.size(); ++i)
            ASSERT_EQ(buffer.CharAt(i), Text[i]) << windowSize << " at " << i;
        // Past the end no window can be loaded, so the read gives 0 and leaves window null.
        EXPECT_EQ(buffer.CharAt(Text.size()), 0) << windowSize;
        EXPECT_EQ(buffer.CharAt(1000), 0) << windowSize;
        EXPECT_EQ(buffer.window, nullptr);
    }
}

TEST(QoFrameBufferImplTest, PositionsBeforeTheWindowComeFromHistoryUnlessTheBufferCanSeekBack)
{
    WindowedTestBuffer<char16_t> stream(Text, 4, false);
    stream.Load(10); // window 8 to 12
    // Position 7 is one unit before the window and still in history, while 2 is too far back. Both
    // lookups count in historyReads, and neither moves the window.
    EXPECT_EQ(stream.CharAt(7), u'7');
    EXPECT_EQ(stream.CharAt(2), 0); // gone
    EXPECT_EQ(stream.historyReads, 2);
    EXPECT_EQ(stream.windowStart, 8u);

    WindowedTestBuffer<char16_t> seekable(Text, 4, true);
    seekable.Load(10);
    EXPECT_EQ(seekable.CharAt(2), u'2');
    EXPECT_EQ(seekable.historyReads, 0);
    EXPECT_EQ(seekable.windowStart, 0u);
}

// A buffer whose Load claims success for a position it does not show: the read must not leave
// the window.
class StubbornBuffer : public WindowedTestBuffer<char16_t>
{
public:
    StubbornBuffer() : WindowedTestBuffer<char16_t>(Text, 4, true) {}
    bool Load(uint64_t) override { return true; }
};

TEST(QoFrameBufferImplTest, ALoadThatDoesNotCoverThePositionReadsNothing)
{
    StubbornBuffer buffer;
    buffer.First();
    EXPECT_EQ(buffer.CharAt(3), u'3');
    // First has shown 0 to 4, so 3 needs no load. For 12, Load answers true with the window
    // unmoved, so CharAt has to test the bounds again or it would index outside the four units.
    EXPECT_EQ(buffer.CharAt(12), 0);
}

TEST(QoFrameBufferImplTest, CopyRangeRefillsTheWindowAsNeeded)
{
    struct Case
    {
        uint64_t start;
        uint64_t end;
    };
    const Case cases[] = {{0, 20}, {0, 0}, {5, 6}, {3, 17}, {19, 20}, {8, 12}};
    for (uint64_t windowSize : {1u, 3u, 4u, 20u})
        for (const Case& c : cases)
        {
            WindowedTestBuffer<char16_t> buffer(Text, windowSize, false);
            buffer.First();
            // The end is exclusive, and the extra '#' reveals a write past it: {5, 6} must give
            // "5#" and {0, 0} just "#".
            std::u16string out(c.end - c.start + 1, u'#');
            buffer.CopyRange(out.data(), c.start, c.end);
            EXPECT_EQ(out, Text.substr(c.start, c.end - c.start) + u"#") << windowSize << ": " << c.start;
        }
}

TEST(QoFrameBufferImplTest, ReadAllJoinsEveryWindowIntoOneBlock)
{
    for (uint64_t windowSize : {1u, 3u, 20u})
    {
        const std::string bytes = "frame buffers hold bytes too";
        WindowedTestBuffer<unsigned char> buffer(std::basic_string<unsigned char>(bytes.begin(), bytes.end()),
                                                 windowSize, false);
        QoMemoryRefCounted block;
        buffer.ReadAll(block);
        ASSERT_TRUE(block) << windowSize;
        ASSERT_EQ(block->size, bytes.size());
        EXPECT_EQ(std::memcmp(block->data, bytes.data(), bytes.size()), 0);
    }
    WindowedTestBuffer<char16_t> text(Text, 7, false);
    QoMemoryRefCounted block;
    text.ReadAll(block);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size, Text.size() * 2);
    EXPECT_EQ(std::memcmp(block->data, Text.data(), block->size), 0);

    WindowedTestBuffer<char16_t> empty(u"", 4, false);
    // The handle still holds the 40 bytes read before, so size 0 shows that an empty read leaves
    // neither the old content nor a null block.
    empty.ReadAll(block);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size, 0u);
}

TEST(QoFrameBufferImplTest, GetFrameBufferCharOfANullHandleIsZero)
{
    QoTextFrameBuffer none;
    EXPECT_EQ(GetFrameBufferChar(none, 0), 0);
    QoTextFrameBuffer buffer(new WindowedTestBuffer<char16_t>(Text, 3, false));
    EXPECT_EQ(GetFrameBufferChar(buffer, 13), u'd');
}
} // namespace

} // namespace qoframebufferimpltest
