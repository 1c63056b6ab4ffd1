#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoframebuffercachedimpltest
{
namespace
{
using Cached = QoFrameBufferCachedImpl<char16_t>;
using Stream = WindowedTestBuffer<char16_t>;

const std::u16string Ten = u"0123456789";

// Window sizes every case runs at; 65536 stands for the window of a decoded file.
const uint64_t WindowSizes[] = {1, 2, 3, 7, 65536};

// A cached buffer over a stream that cannot go back, held as the scanner holds it.
QoRefHandle<Cached> OverStream(const std::u16string& text, uint64_t windowSize)
{
    QoRefHandle<QoFrameBufferImpl<char16_t>> source(new Stream(text, windowSize, false));
    source->First();
    return QoRefHandle<Cached>(new Cached(source.GetPointer()));
}

char16_t At(const std::u16string& text, uint64_t position)
{
    return position < text.size() ? text[position] : char16_t(0);
}

TEST(QoFrameBufferCachedImplTest, ABufferThatCanGoBackIsPassedThrough)
{
    const std::u16string text = u"<a b='1'>text</a>";
    for (bool memory : {true, false})
    {
        QoRefHandle<QoFrameBufferImpl<char16_t>> source;
        if (memory)
            source = new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), false);
        else
            source = new Stream(text, 3, true);
        source->First();
        QoRefHandle<Cached> cached(new Cached(source.GetPointer()));
        EXPECT_TRUE(cached->IsPassThrough());
        // Every position, in any order, any number of times.
        for (uint64_t position : {16u, 0u, 9u, 2u, 15u, 1u, 0u, 16u, 17u, 3u})
            ASSERT_EQ(cached->CharAt(position), At(text, position)) << memory << " at " << position;
        EXPECT_EQ(cached->GetHistoryLength(), 0u);
        EXPECT_FALSE(cached->CanSeekBack(0));
    }
}

TEST(QoFrameBufferCachedImplTest, TheConstructorShowsTheSourceWindowAndHoldsTheSource)
{
    QoRefHandle<QoFrameBufferImpl<char16_t>> source(new Stream(Ten, 4, false));
    source->First();
    source->Next(); // window 4 to 8
    {
        QoRefHandle<Cached> cached(new Cached(source.GetPointer()));
        EXPECT_FALSE(cached->IsPassThrough());
        EXPECT_EQ(cached->GetKeepFromMark(), Cached::KeepNothing);
        EXPECT_EQ(cached->windowStart, 4u);
        EXPECT_EQ(cached->windowEnd, 8u);
        EXPECT_EQ(cached->window, source->window);
        EXPECT_EQ(source.GetRefCount(), 2u);
        EXPECT_EQ(cached->GetSourceKind(), QoFrameBufferImpl<char16_t>::SourceLocation);
        EXPECT_EQ(cached->GetByteSize(), -1);
    }
    EXPECT_EQ(source.GetRefCount(), 1u);

    // An empty window shows as a null window pointer.
    QoRefHandle<QoFrameBufferImpl<char16_t>> empty(new Stream(u"", 4, false));
    empty->First();
    QoRefHandle<Cached> cached(new Cached(empty.GetPointer()));
    EXPECT_EQ(cached->window, nullptr);
    EXPECT_EQ(cached->CharAt(0), 0);
    EXPECT_FALSE(cached->Load(0));
}

TEST(QoFrameBufferCachedImplTest, WithTheMarkAtZeroEveryPositionReadSoFarStaysReadable)
{
    const std::u16string text = u"<doc><a x=\"1\">some text &amp; more</a><!-- c --></doc>";
    for (uint64_t windowSize : WindowSizes)
    {
        QoRefHandle<Cached> cached = OverStream(text, windowSize);
        cached->SetKeepFromMark(0);
        for (uint64_t end = 0; end <= text.size(); ++end)
        {
            // Forward to end, then every earlier position backwards across the window edges.
            ASSERT_EQ(cached->CharAt(end), At(text, end)) << windowSize << " at " << end;
            for (uint64_t back = end + 1; back-- > 0;)
                ASSERT_EQ(cached->CharAt(back), At(text, back)) << windowSize << " " << end << " " << back;
        }
        EXPECT_EQ(cached->CharAt(text.size() + 5), 0);
        EXPECT_EQ(cached->CharAt(3), text[3]) << windowSize;
    }
}

TEST(QoFrameBufferCachedImplTest, ThePositionsOfTheExampleReadAsTheMarkAllows)
{
    // Windows of 4 over 10 units.
    QoRefHandle<Cached> kept = OverStream(Ten, 4);
    kept->SetKeepFromMark(0);
    EXPECT_EQ(kept->CharAt(9), u'9');
    EXPECT_EQ(kept->windowStart, 8u);
    EXPECT_EQ(kept->CharAt(1), u'1');
    EXPECT_EQ(kept->GetHistoryLength(), 8u);

    // The mark moved to 6 before the windows change: what lies before it is gone.
    QoRefHandle<Cached> moved = OverStream(Ten, 4);
    moved->SetKeepFromMark(6);
    EXPECT_EQ(moved->CharAt(9), u'9');
    EXPECT_EQ(moved->CharAt(1), 0);
    EXPECT_EQ(moved->CharAt(5), 0);
    EXPECT_EQ(moved->CharAt(6), u'6');
    EXPECT_EQ(moved->CharAt(7), u'7');

    // No mark: nothing before the window.
    QoRefHandle<Cached> none = OverStream(Ten, 4);
    EXPECT_EQ(none->CharAt(9), u'9');
    EXPECT_EQ(none->CharAt(7), 0);
    EXPECT_EQ(none->GetHistoryLength(), 0u);
}

TEST(QoFrameBufferCachedImplTest, LoadMovesOnlyForward)
{
    QoRefHandle<Cached> cached = OverStream(Ten, 4);
    cached->SetKeepFromMark(0);
    EXPECT_TRUE(cached->Load(5));
    EXPECT_EQ(cached->windowStart, 4u);
    EXPECT_FALSE(cached->Load(1)); // before the window: read from the history, not loaded
    EXPECT_EQ(cached->windowStart, 4u);
    EXPECT_TRUE(cached->Load(9));
    EXPECT_FALSE(cached->Load(10));
    EXPECT_EQ(cached->window, nullptr);
    EXPECT_EQ(cached->CharAt(2), u'2');
}

TEST(QoFrameBufferCachedImplTest, RewindKeepsTheHistoryOnlyWithTheMarkAtZero)
{
    struct Case
    {
        uint64_t mark;
        bool kept;
    } cases[] = {{0, true}, {5, false}, {Cached::KeepNothing, false}};
    for (const Case& c : cases)
    {
        QoRefHandle<Cached> cached = OverStream(Ten, 4);
        cached->SetKeepFromMark(c.mark);
        ASSERT_EQ(cached->CharAt(9), u'9');
        const uint64_t before = cached->GetHistoryLength();
        EXPECT_EQ(cached->First(), cached->window);
        EXPECT_EQ(cached->windowStart, 0u);
        if (c.kept)
        {
            EXPECT_EQ(cached->GetKeepFromMark(), 0u);
            EXPECT_EQ(cached->GetHistoryLength(), before);
            EXPECT_GT(before, 0u);
        }
        else
        {
            EXPECT_EQ(cached->GetKeepFromMark(), Cached::KeepNothing);
            EXPECT_EQ(cached->GetHistoryLength(), 0u);
        }
        // The input reads again from the start; with the mark back at 0 all of it stays readable.
        cached->SetKeepFromMark(0);
        for (uint64_t position = 0; position <= Ten.size(); ++position)
            ASSERT_EQ(cached->CharAt(position), At(Ten, position)) << c.mark << " at " << position;
        for (uint64_t position = Ten.size(); position-- > 0;)
            ASSERT_EQ(cached->CharAt(position), Ten[position]) << c.mark << " back at " << position;
    }
}

TEST(QoFrameBufferCachedImplTest, AMarkSetAfterUnitsWereDroppedKeepsOnlyWhatIsStillHeld)
{
    const std::u16string text = u"0123456789abcdefghij";
    QoRefHandle<Cached> cached = OverStream(text, 4);
    ASSERT_EQ(cached->CharAt(9), u'9'); // window 8 to 12, nothing kept
    cached->SetKeepFromMark(2);
    ASSERT_EQ(cached->CharAt(13), u'd'); // window 12 to 16
    EXPECT_EQ(cached->CharAt(2), 0);
    EXPECT_EQ(cached->CharAt(7), 0);
    EXPECT_EQ(cached->CharAt(8), u'8');
    EXPECT_EQ(cached->CharAt(11), u'b');
    EXPECT_EQ(cached->GetHistoryLength(), 4u);
}

TEST(QoFrameBufferCachedImplTest, AMarkInsideTheWindowKeepsTheWindowFromTheMarkOn)
{
    const std::u16string text = u"0123456789abcdefghij";
    QoRefHandle<Cached> cached = OverStream(text, 8);
    cached->SetKeepFromMark(5);
    ASSERT_EQ(cached->CharAt(9), u'9'); // window 8 to 16, positions 5 to 8 kept
    EXPECT_EQ(cached->GetHistoryLength(), 3u);
    EXPECT_EQ(cached->CharAt(4), 0);
    EXPECT_EQ(cached->CharAt(5), u'5');
    EXPECT_EQ(cached->CharAt(7), u'7');
    cached->SetKeepFromMark(14);
    ASSERT_EQ(cached->CharAt(17), u'h'); // window 16 to 20, positions 14 and 15 kept
    EXPECT_EQ(cached->GetHistoryLength(), 2u);
    EXPECT_EQ(cached->CharAt(13), 0);
    EXPECT_EQ(cached->CharAt(14), u'e');
    EXPECT_EQ(cached->CharAt(15), u'f');
}

TEST(QoFrameBufferCachedImplTest, AMarkMovedAtTheEndOfTheInputKeepsTheRightUnits)
{
    QoRefHandle<Cached> cached = OverStream(Ten, 4);
    cached->SetKeepFromMark(0);
    ASSERT_EQ(cached->CharAt(10), 0); // the window is empty at the end
    EXPECT_EQ(cached->window, nullptr);
    EXPECT_EQ(cached->GetHistoryLength(), 10u);
    cached->SetKeepFromMark(6);
    EXPECT_EQ(cached->CharAt(12), 0); // asks for another window at the end
    EXPECT_EQ(cached->GetHistoryLength(), 4u);
    EXPECT_EQ(cached->CharAt(5), 0);
    for (uint64_t position = 6; position < 10; ++position)
        EXPECT_EQ(cached->CharAt(position), Ten[position]) << position;
}

// A scan as the scanner and the builders drive it: reads forward, backtracks a little (never before
// the mark), and moves the mark past every completed node. Every read must give the text's unit, and
// the history must stay bounded by the longest node.
TEST(QoFrameBufferCachedImplTest, BacktrackingBehindAnAdvancingMarkReadsTheSameAtEveryWindowSize)
{
    std::u16string text;
    for (int i = 0; i < 300; ++i)
        text += u"<item n=\"" + std::u16string(1, char16_t(u'a' + i % 26)) + u"\">v</item>";
    for (uint64_t windowSize : WindowSizes)
    {
        QoRefHandle<Cached> cached = OverStream(text, windowSize);
        cached->SetKeepFromMark(0);
        uint64_t mark = 0;
        uint32_t seed = 12345;
        uint64_t maxHistory = 0;
        for (uint64_t position = 0; position < text.size(); ++position)
        {
            ASSERT_EQ(cached->CharAt(position), text[position]) << windowSize << " at " << position;
            seed = seed * 1103515245u + 12345u;
            // Backtrack up to 20 units, but never before the mark.
            const uint64_t reach = (seed >> 16) % 21;
            const uint64_t back = position - mark < reach ? mark : position - reach;
            for (uint64_t p = back; p <= position; ++p)
                ASSERT_EQ(cached->CharAt(p), text[p]) << windowSize << " back " << p << " from " << position;
            // A node ends at every '>': the mark moves past it.
            if (text[position] == u'>')
            {
                mark = position + 1;
                cached->SetKeepFromMark(mark);
            }
            if (cached->GetHistoryLength() > maxHistory)
                maxHistory = cached->GetHistoryLength();
        }
        EXPECT_EQ(cached->CharAt(text.size()), 0);
        // A node is at most 12 units ("<item n=\"a\">"): the history never holds more, whatever
        // the window size.
        EXPECT_LE(maxHistory, 12u) << windowSize;
        if (windowSize < text.size())
        {
            EXPECT_GT(maxHistory, 0u) << windowSize;
        }
    }
}

} // namespace

} // namespace qoframebuffercachedimpltest
