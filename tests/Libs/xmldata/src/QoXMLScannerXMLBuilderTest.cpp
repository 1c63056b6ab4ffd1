#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "tests/Libs/xmldata/src/ScanTestBuffer.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerxmlbuildertest
{
namespace
{
// A builder that keeps every default.
class PlainBuilder : public QoXMLScannerXMLBuilder
{
};

TEST(QoXMLScannerXMLBuilderTest, SkipToMarkupBoundaryStopsAtTheFirstDelimiterOutsideQuotes)
{
    struct Case
    {
        const char16_t* text;
        uint64_t start;
        uint64_t stop;
    } cases[] = {
        {u"<abc", 0, 0},                  // on a delimiter already
        {u"ab>c", 2, 2},                  //
        {u"abc<def>", 0, 3},              // '<' counts as well as '>'
        {u" a=\"x>y\" b='>' >", 0, 15},   // both quoted '>' skipped
        {u"'say \"hi>' >rest", 0, 11},    // a double quote inside apostrophes is text
        {u"\"it's > here\" <", 0, 14},    // an apostrophe inside double quotes is text
        {u"'a' \"b\" > ", 0, 8},          // quotes closed one after the other
        {u"x 'unclosed > at all", 0, 20}, // an open quote runs to the end of the input
        {u"no delimiter here", 0, 17},    // the end of the input
        {u"", 0, 0},                      //
        {u"%pe; 'q'>", 5, 8},             // from the middle of a text
        {u"\"'\">", 0, 3},                //
        {u"abc", 7, 7},                   // past the end: stays
        {u"a\u2029b\U0001F600>", 0, 5},   // any other unit is just text
    };
    for (uint64_t windowSize : ScanWindowSizes)
    {
        for (const Case& c : cases)
        {
            const std::u16string text(c.text);
            QoXMLScannerState state;
            PlainBuilder builder;
            state.Init(QoTextFrameBuffer(MakeScanBuffer(text, windowSize).GetPointer()), &builder);
            uint64_t position = c.start;
            builder.SkipToMarkupBoundary(&state, &position);
            EXPECT_EQ(position, c.stop) << windowSize << " " << QoString(c.text).ToUTF8String();

            uint64_t direct = c.start;
            QoTextFrameBuffer buffer(MakeScanBuffer(text, windowSize).GetPointer());
            QoXMLScannerXMLBuilder::SkipToMarkupBoundaryIn(buffer.GetPointer(), &direct);
            EXPECT_EQ(direct, c.stop) << windowSize << " " << QoString(c.text).ToUTF8String();
        }
    }
}

TEST(QoXMLScannerXMLBuilderTest, SkipToMarkupBoundaryWithoutInputStaysWhereItIs)
{
    PlainBuilder builder;
    QoXMLScannerState state;
    state.Init(QoTextFrameBuffer(), &builder);
    uint64_t position = 4;
    builder.SkipToMarkupBoundary(&state, &position);
    EXPECT_EQ(position, 4u);
    QoXMLScannerXMLBuilder::SkipToMarkupBoundaryIn(nullptr, &position);
    EXPECT_EQ(position, 4u);
}

// A stretch skipped after its start had left the window: the skip reads on from the history where the
// scan had got to before, and the text before the position plays no part.
TEST(QoXMLScannerXMLBuilderTest, SkipToMarkupBoundaryReadsOnFromAPositionBeforeTheWindow)
{
    const std::u16string text = u"<!ENTITY a '>' %b; 'x>y' >tail";
    for (uint64_t windowSize : {1u, 2u, 3u, 7u})
    {
        QoTextFrameBuffer buffer(MakeScanBuffer(text, windowSize).GetPointer());
        ASSERT_EQ(buffer->CharAt(text.size() - 1), u'l'); // read ahead: the window is past the stretch
        PlainBuilder builder;
        QoXMLScannerState state;
        state.Init(buffer, &builder);
        uint64_t position = 15; // the '%'
        builder.SkipToMarkupBoundary(&state, &position);
        EXPECT_EQ(position, 25u) << windowSize;
    }
}

} // namespace

} // namespace qoxmlscannerxmlbuildertest
