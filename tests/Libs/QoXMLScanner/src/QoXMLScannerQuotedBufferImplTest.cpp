#include "Libs/QoXMLScanner/src/QoXMLScannerQuotedBufferImpl.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/src/QoXMLScannerAdditionalScanners.h"
#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "tests/Libs/QoXMLScanner/generated/ScannerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerquotedbufferimpltest
{
namespace
{
// The whole text read window by window from a rewind.
std::u16string ReadWindows(QoFrameBufferImpl<char16_t>& buffer, int* windows = nullptr)
{
    std::u16string out;
    int count = 0;
    for (const char16_t* data = buffer.First(); data != nullptr; data = buffer.Next())
    {
        EXPECT_EQ(GetFrameBufferWindowData(QoTextFrameBuffer(&buffer)), data);
        out.append(data, buffer.windowEnd - buffer.windowStart);
        EXPECT_EQ(buffer.windowStart + 0, out.size() - (buffer.windowEnd - buffer.windowStart));
        ++count;
    }
    if (windows)
        *windows = count;
    return out;
}

TEST(QoXMLScannerQuotedBufferImpl, ShowsPrefixTextAndSuffixWindowByWindow)
{
    struct Case
    {
        const char16_t* prefix;
        std::u16string text;
        const char16_t* suffix;
        std::u16string whole;
    } const cases[] = {
        {u"\"", u"abc", u"\"", u"\"abc\""}, {u"'", u"", u"'", u"''"},     {nullptr, u"abc", u"]", u"abc]"},
        {u"<<", u"x", nullptr, u"<<x"},     {nullptr, u"", nullptr, u""},
    };
    for (const Case& c : cases)
        for (const scannertest::InputKind& kind : scannertest::AllInputKinds())
        {
            SCOPED_TRACE(scannertest::Describe(kind));
            QoTextFrameBuffer underlying = scannertest::MakeInput(c.text, kind);
            QoTextFrameBuffer quoted(new QoXMLScannerQuotedBufferImpl(underlying, c.prefix, c.suffix));
            // A stream cannot be read a second time: positions read before are kept by a cache in
            // front, as the attribute-value checks keep them.
            EXPECT_EQ(quoted->CanSeekBack(0), !kind.stream);
            QoFrameBufferCachedImpl<char16_t>* cache =
                new QoFrameBufferCachedImpl<char16_t>(quoted.GetPointer());
            cache->SetKeepFromMark(0);
            QoTextFrameBuffer cached(cache);
            for (uint64_t p = 0; p <= c.whole.size(); ++p)
                EXPECT_EQ(cached->CharAt(p), p < c.whole.size() ? c.whole[p] : 0) << p;
            for (uint64_t p = c.whole.size(); p-- > 0;)
                EXPECT_EQ(cached->CharAt(p), c.whole[p]) << p;
            if (kind.stream)
                continue;
            // Over memory it reads any position in any order, and whole passes again and again.
            EXPECT_EQ(ReadWindows(*quoted), c.whole);
            EXPECT_EQ(ReadWindows(*quoted), c.whole);
            for (uint64_t p = c.whole.size(); p-- > 0;)
                EXPECT_EQ(quoted->CharAt(p), c.whole[p]) << p;
            EXPECT_EQ(quoted->CharAt(c.whole.size()), 0);
        }
}

TEST(QoXMLScannerQuotedBufferImpl, NeverCopiesTheUnderlyingText)
{
    const std::u16string text = u"abcdefghij";
    QoTextFrameBuffer underlying(new scannertest::WindowedBuffer(text, 3, false));
    QoTextFrameBuffer handle(new QoXMLScannerQuotedBufferImpl(underlying, u"\"", u"\""));
    auto& quoted = static_cast<QoXMLScannerQuotedBufferImpl&>(*handle);
    int windows = 0;
    EXPECT_EQ(ReadWindows(quoted, &windows), u"\"abcdefghij\"");
    EXPECT_EQ(windows, 6); // prefix, four windows of the text, suffix
    quoted.Load(5);
    EXPECT_EQ(quoted.GetPhase(), QoXMLScannerQuotedBufferImpl::PhaseUnderlying);
    EXPECT_EQ(quoted.window, underlying->window);
    EXPECT_EQ(quoted.windowStart, underlying->windowStart + 1);
    EXPECT_EQ(underlying.GetRefCount(), 2u);
}

TEST(QoXMLScannerQuotedBufferImpl, WindowDataOfAHandle)
{
    EXPECT_EQ(GetFrameBufferWindowData(QoTextFrameBuffer()), nullptr);
    QoTextFrameBuffer empty = scannertest::MakeInput(u"", {0, false});
    EXPECT_EQ(GetFrameBufferWindowData(empty), nullptr);
    QoTextFrameBuffer text = scannertest::MakeInput(u"abc", {2, false});
    ASSERT_NE(GetFrameBufferWindowData(text), nullptr);
    EXPECT_EQ(GetFrameBufferWindowData(text)[1], u'b');
}
} // namespace

} // namespace qoxmlscannerquotedbufferimpltest
