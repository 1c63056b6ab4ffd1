#include "io/resolver/QoIORawWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "io/resolver/QoTextWriter.h"
#include "tests/io/resolver/IOTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiorawwritertest
{
namespace
{
TEST(QoIORawWriterTest, OpensPassesThroughAndClosesOnce)
{
    FakeOutput output;
    {
        QoIORawWriter writer(&output);
        EXPECT_EQ(output.calls, "open ");
        EXPECT_TRUE(writer.IsOpen());
        EXPECT_EQ(writer.WriteBytes("abc", 3), 3u);
        writer.Flush();
        writer.Close();
        EXPECT_FALSE(writer.IsOpen());
        writer.Close();
    }
    EXPECT_EQ(output.calls, "open write flush close ");
    EXPECT_EQ(output.bytes, "abc");
}

TEST(QoIORawWriterTest, DestroyingAnOpenWriterFlushesAndClosesTheOutput)
{
    FakeOutput output;
    {
        QoIORawWriter writer(&output);
        writer.WriteBytes("x", 1);
    }
    EXPECT_EQ(output.calls, "open write flush close ");
}

TEST(QoIORawWriterTest, AFailureToCloseReachesTheCallerAlsoFromTheDestructor)
{
    FakeOutput output;
    output.failClose = true;
    {
        QoIORawWriter writer(&output);
        EXPECT_THROW(writer.Close(), QoIOError);
        EXPECT_FALSE(writer.IsOpen());
    }
    output.calls.clear();
    EXPECT_THROW(
        {
            QoIORawWriter writer(&output);
            writer.WriteBytes("x", 1);
        },
        QoIOError);
    EXPECT_EQ(output.calls, "open write flush close ");
}

TEST(QoIORawWriterTest, AWriterLeftByAnExceptionClosesWithoutDelivering)
{
    FakeOutput output;
    output.failClose = true; // and that failure does not replace the exception on its way
    try
    {
        QoIORawWriter writer(&output);
        writer.WriteBytes("partial", 7);
        throw std::runtime_error("stopped");
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "stopped");
    }
    EXPECT_EQ(output.calls, "open write close ");
}

TEST(QoIORawWriterTest, OpenFailuresPassThrough)
{
    struct RefusingOutput : FakeOutput
    {
        void Open() override { throw QoIOError(QoIOError::KindOpenOutput, location, 4, nullptr); }
    } output;
    const QoIOError error = CatchIOError([&] { QoIORawWriter writer(&output); });
    EXPECT_EQ(error.GetCode(), 4);
    EXPECT_EQ(output.calls, "");
}

// The base text writer hands WriteText a terminated copy of exactly the units given.
TEST(QoIORawWriterTest, TheBaseTextWriterPassesATerminatedCopy)
{
    struct Collecting : QoTextWriter
    {
        void WriteText(const char16_t* text) override { written += text; }
        void Flush() override {}
        void Close() override {}
        std::u16string written;
    } writer;
    const char16_t units[] = {u'a', u'b', u'c', u'd'}; // no terminator after them
    writer.WriteChars(units, 3);
    writer.WriteChars(nullptr, 5);
    writer.WriteChars(units, 0);
    EXPECT_EQ(writer.written, u"abc");
}
} // namespace

} // namespace qoiorawwritertest
