/*
 * Checks the buffer that reads a text source window by window and replaces each CR LF pair, lone
 * CR and lone LF by one given text. The tests wrap an in-memory source, walk the windows from
 * First through Next or jump with Load, and compare the text or the window bounds. Positions count
 * characters of the converted text, not of the source. Windows of one to three characters cut line
 * ends in two, which needs state carried from one window to the next.
 */
#include "io/resolver/QoFrameBufferEOLImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoframebuffereolimpltest
{
namespace
{
// Callers pass temporaries that are gone before the first window is read, so the returned buffer
// has to hold the characters itself. The size is passed along because a text may contain NULs.
QoTextFrameBuffer Source(const std::u16string& text)
{
    return new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true);
}

// The windows one after the other; an empty window ends the list.
std::vector<std::u16string> Windows(QoFrameBufferEOLImpl& buffer)
{
    std::vector<std::u16string> out;
    for (const char16_t* w = buffer.First(); w != nullptr; w = buffer.Next())
        out.emplace_back(w, buffer.windowEnd - buffer.windowStart);
    return out;
}

std::u16string Joined(QoFrameBufferEOLImpl& buffer)
{
    std::u16string all;
    for (const std::u16string& w : Windows(buffer))
        all += w;
    return all;
}

TEST(QoFrameBufferEOLImplTest, EveryLineEndBecomesTheLineEndText)
{
    struct Case
    {
        std::u16string source;
        std::u16string lineEnd;
        std::u16string result;
    };
    // CR LF counts as one line end but LF CR as two, so "\n\n\r\r\r\n" holds five: LF, LF, CR, CR
    // and CR LF.
    const Case cases[] = {
        {u"a\r\nb\nc\rd", u"\r\n", u"a\r\nb\r\nc\r\nd"},
        {u"a\r\nb\nc\rd", u"\n", u"a\nb\nc\nd"},
        {u"a\r\nb\nc\rd", u"\r", u"a\rb\rc\rd"},
        {u"a\r", u"\r\n", u"a\r\n"},
        {u"\n\n\r\r\r\n", u"\r\n", u"\r\n\r\n\r\n\r\n\r\n"},
        {u"a\n\rb", u"\n", u"a\n\nb"},
        {u"", u"\r\n", u""},
        {u"abc", u"", u"abc"},
        {u"a\r\nb", u"", u"ab"},
    };
    for (const Case& c : cases)
        for (uint64_t capacity : {1, 2, 3, 65536})
        {
            QoFrameBufferEOLImpl buffer(Source(c.source), c.lineEnd.data(), c.lineEnd.size(), capacity);
            EXPECT_EQ(Joined(buffer), c.result) << "capacity " << capacity;
        }
}

TEST(QoFrameBufferEOLImplTest, ALineEndCutByTheWindowContinuesInTheNext)
{
    QoFrameBufferEOLImpl buffer(Source(u"a\nb"), u"\r\n", 2, 1);
    EXPECT_EQ(Windows(buffer), (std::vector<std::u16string>{u"a", u"\r", u"\n", u"b"}));
    QoFrameBufferEOLImpl three(Source(u"ab\ncd\r\n"), u"\r\n", 2, 3);
    EXPECT_EQ(Windows(three), (std::vector<std::u16string>{u"ab\r", u"\ncd", u"\r\n"}));
    // The converted text is "ab\r\ncd\r\n", eight characters, so past the end both bounds stand at
    // 8 although the source has seven.
    EXPECT_EQ(three.windowStart, 8u);
    EXPECT_EQ(three.windowEnd, 8u);
}

TEST(QoFrameBufferEOLImplTest, ANulCharacterEndsItsWindow)
{
    const std::u16string text(u"ab\0cd\0\0ef", 9);
    QoFrameBufferEOLImpl buffer(Source(text), u"\n", 1, 65536);
    EXPECT_EQ(buffer.First(), buffer.window);
    EXPECT_EQ(std::u16string(buffer.window, 2), u"ab");
    ASSERT_NE(buffer.Next(), nullptr);
    EXPECT_EQ(std::u16string(buffer.window, 2), u"cd");
    // The second NUL starts a window: it is empty, which readers take as the end.
    EXPECT_EQ(buffer.Next(), nullptr);
    EXPECT_EQ(buffer.windowEnd, buffer.windowStart);
}

TEST(QoFrameBufferEOLImplTest, ASourceOfManyWindows)
{
    // A CR LF pair cut between two source windows is still one line end.
    std::u16string text(4095, u'x');
    text += u"\r\n";
    text += std::u16string(5000, u'y');
    text += u"\n";
    auto* memory = new QoFrameBufferMemoryImpl<char16_t>();
    QoTextFrameBuffer source = memory;
    for (size_t i = 0; i < text.size(); i += 1000)
        memory->Append(text.data() + i, std::min<size_t>(1000, text.size() - i));
    QoFrameBufferEOLImpl buffer(source, u"\n", 1, 777);
    std::u16string expected(4095, u'x');
    expected += u"\n" + std::u16string(5000, u'y') + u"\n";
    EXPECT_EQ(Joined(buffer), expected);
    // This is the size of the source, 4095 + 2 + 5000 + 1 = 9098 characters or 18196 bytes; the
    // converted text is one character shorter.
    EXPECT_EQ(buffer.GetByteSize(), static_cast<int64_t>(text.size() * 2));
    EXPECT_EQ(buffer.GetSourceKind(), 1);
}

TEST(QoFrameBufferEOLImplTest, LoadMovesForwardAndStartsOverForEarlierPositions)
{
    QoFrameBufferEOLImpl buffer(Source(u"ab\ncd\nef"), u"\r\n", 2, 3);
    // The converted text is "ab\r\ncd\r\nef". Windows of three start at 0, 3, 6 and 9, so position
    // 7 lies in the third.
    ASSERT_TRUE(buffer.Load(7));
    EXPECT_EQ(buffer.windowStart, 6u);
    EXPECT_EQ(buffer.CharAt(6), u'\r');
    EXPECT_EQ(buffer.CharAt(7), u'\n');
    EXPECT_EQ(buffer.CharAt(8), u'e');
    // Position 9 is outside the window 6 to 8, so CharAt has to move to the next window by itself.
    EXPECT_EQ(buffer.CharAt(9), u'f');
    ASSERT_TRUE(buffer.Load(1));
    EXPECT_EQ(buffer.windowStart, 0u);
    EXPECT_EQ(buffer.CharAt(2), u'\r');
    EXPECT_FALSE(buffer.Load(10));
    EXPECT_FALSE(buffer.CanSeekBack(0));
    EXPECT_EQ(buffer.CharBefore(0), 0);
    EXPECT_EQ(buffer.GetSourceObject(), nullptr);
    // Restart gives the first window again.
    ASSERT_NE(buffer.Restart(), nullptr);
    EXPECT_EQ(std::u16string(buffer.window, 3), u"ab\r");
}
} // namespace

} // namespace qoframebuffereolimpltest
