#include "Libs/xmldata/src/QoXMLScannerXMLDataBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/xmldata/src/DataBuilderTestSupport.h"
#include "tests/Libs/xmldata/src/SourceRangeCheck.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerxmldatabuildertest
{
using namespace databuildertest;

namespace
{
using B = QoXMLScannerXMLBuilder;

enum
{
    ProductionDocument = 89,
    ProductionElement = 92,
    ProductionContent = 33,
};

QoTextFrameBuffer MakeSource(const std::u16string& text, uint64_t windowSize)
{
    if (windowSize == 0)
        return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
    return QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, windowSize, false));
}

// A run of the production over the text into root, as the driver makes one: the input wrapped in the
// history-keeping buffer, the data-tree builder over the default initializer, the result taken, the
// root emptied when the run fails.
struct ParseRun
{
    bool matched = false;
    QoXMLScannerError error;
};

ParseRun ParseInto(QoXMLData* root, const std::u16string& text, int32_t production,
                   bool dropBlankText = false, uint64_t windowSize = 0)
{
    QoXMLScannerDriver driver(false);
    QoXMLScannerXMLDataBuilder builder(root, &QoXMLDataInitializer::Instance(), dropBlankText);
    ParseRun run;
    run.matched = driver.ParseWithBuilder(MakeSource(text, windowSize), &builder,
                                          GetProductionFunction(production), false, false);
    EXPECT_EQ(builder.TakeResult(), root);
    if (!run.matched)
    {
        run.error = driver.GetLastError();
        root->DeleteAllChildren();
    }
    return run;
}

std::string Parsed(const std::u16string& text, bool dropBlankText = false, uint64_t windowSize = 0,
                   int32_t production = ProductionElement)
{
    NodeHolder doc = NewDocument();
    const ParseRun run = ParseInto(doc.get(), text, production, dropBlankText, windowSize);
    if (!run.matched)
        return "failed";
    return DescribeChildren(doc.get());
}

// Trees of element content. Every row is parsed at each window size and must give the same tree, and
// every node's range must hold its markup.
TEST(QoXMLScannerXMLDataBuilder, ElementContentTrees)
{
    const struct
    {
        const char16_t* text;
        bool dropBlank;
        const char* tree;
    } rows[] = {
        // Simple content is the element's own text; with an attribute the text is a child.
        {u"<a>text</a>", false, "a=text"},
        {u"<a x='1'>text</a>", false, "a(@x=1,\"text\")"},
        {u"<a></a>", false, "a"},
        {u"<a/>", false, "a"},
        // References stay in the text as written and merge with the character data around them.
        {u"<a>x &amp; y&#33;&lt;</a>", false, "a=x &amp; y&#33;&lt;"},
        {u"<a><b/>x &amp; y<b/></a>", false, "a(b,\"x &amp; y\",b)"},
        {u"<a>&amp;</a>", false, "a=&amp;"},
        // Attribute values as written between the quotes: references and white space untouched.
        {u"<a x=\"&lt;1&#x20;\" y = '\t2 \"' xmlns:p='urn:p' p:z=''/>", false,
         "a(@x=&lt;1&#x20;,@y=\t2 \",@xmlns:p=urn:p,@p:z=)"},
        // Comments, processing instructions and CDATA sections.
        {u"<a><!-- x --><?t data here?><?u?><![CDATA[<&>]]></a>", false, "a(! x ,?t=data here,?u=,[<&>])"},
        {u"<a>t<!--c-->u</a>", false, "a(\"t\",!c,\"u\")"},
        {u"<a><![CDATA[]]></a>", false, "a([])"},
        // Blank text: dropped beside markup, kept when it is an element's only content (beside its
        // attributes, as a text).
        {u"<a>\n  <b> </b>\n  <c>  x </c>\n</a>", true, "a(b= ,c=  x )"},
        {u"<a>\n  <b> </b>\n  <c>  x </c>\n</a>", false, "a(\"\n  \",b= ,\"\n  \",c=  x ,\"\n\")"},
        {u"<a x='1'> </a>", true, "a(@x=1,\" \")"},
        {u"<a> <!--c--> </a>", true, "a(!c)"},
        // A reference is no white space as written, wherever it stands among blank runs.
        {u"<a><b/> &#32;\n<b/></a>", true, "a(b,\" &#32;\n\",b)"},
        {u"<a><b/>&#x9; <b/>\n&amp;<b/></a>", true, "a(b,\"&#x9; \",b,\"\n&amp;\",b)"},
        // Runs longer than the windows: blank to their end, or not at their last character.
        {u"<a>\n                <b/>\n                </a>", true, "a(b)"},
        {u"<a><b/>                x<b/></a>", true, "a(b,\"                x\",b)"},
        // Nesting.
        {u"<a><b><c>deep</c></b><b/></a>", false, "a(b(c=deep),b)"},
    };
    for (const auto& row : rows)
    {
        for (const uint64_t window : ScanWindowSizes)
        {
            SCOPED_TRACE(Utf8(row.text) + " window " + std::to_string(window));
            NodeHolder doc = NewDocument();
            const ParseRun run = ParseInto(doc.get(), row.text, ProductionElement, row.dropBlank, window);
            ASSERT_TRUE(run.matched) << run.error.position;
            EXPECT_EQ(DescribeChildren(doc.get()), row.tree);
            for (const std::string& problem : CheckSourceRanges(row.text, doc.get(), row.dropBlank))
                ADD_FAILURE() << problem;
        }
    }
}

TEST(QoXMLScannerXMLDataBuilder, CommentKeepsTextAndRange)
{
    NodeHolder doc = NewDocument();
    const std::u16string text = u"<a>t<!-- x --></a>";
    ASSERT_TRUE(ParseInto(doc.get(), text, ProductionElement).matched);
    const QoXMLData* a = doc->GetFirstChildElement();
    const QoXMLData* comment = a->BeginChildren()->next->node;
    EXPECT_EQ(QoString(comment->GetText()), u" x ");
    EXPECT_EQ(SourceOf(text, comment), u"<!-- x -->");
    EXPECT_EQ(SourceOf(text, a), text);
    EXPECT_EQ(SourceOf(text, a->BeginChildren()->node), u"t");
}

TEST(QoXMLScannerXMLDataBuilder, NamespaceDeclarationsAreAttributesInScope)
{
    NodeHolder doc = NewDocument();
    ASSERT_TRUE(ParseInto(doc.get(), u"<p:a xmlns:p='urn:p' xmlns='urn:d'><b xml:lang='en'/></p:a>",
                          ProductionElement)
                    .matched);
    const QoXMLData* a = doc->GetFirstChildElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QoString(a->GetNamespaceURI()), u"urn:p");
    const QoXMLData* b = a->GetFirstChildElement();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(QoString(b->GetNamespaceURI()), u"urn:d");
    EXPECT_EQ(QoString(b->GetLanguage()), u"en");
}

TEST(QoXMLScannerXMLDataBuilder, NamesAndValuesArePooledInTheStore)
{
    NodeHolder doc = NewDocument();
    ASSERT_TRUE(ParseInto(doc.get(), u"<a><b k='v'/><b k='v'/></a>", ProductionElement).matched);
    const QoXMLData* a = doc->GetFirstChildElement();
    const QoXMLData* b1 = a->BeginChildren()->node;
    const QoXMLData* b2 = a->BeginChildren()->next->node;
    EXPECT_EQ(b1->GetName(), b2->GetName());
    EXPECT_EQ(b1->FindAttribute(u"k")->GetText(), b2->FindAttribute(u"k")->GetText());
    EXPECT_EQ(b1->GetStore(), doc->GetStore());
}

TEST(QoXMLScannerXMLDataBuilder, MismatchedEndTagFailsWithBothNames)
{
    const std::u16string text = u"<a><bb>x</bc></a>";
    for (const uint64_t window : ScanWindowSizes)
    {
        SCOPED_TRACE(window);
        NodeHolder doc = NewDocument();
        const ParseRun run = ParseInto(doc.get(), text, ProductionElement, false, window);
        ASSERT_FALSE(run.matched);
        EXPECT_EQ(run.error.kind, QoXMLScannerError::KindTagMismatch);
        EXPECT_EQ(QoString(run.error.firstText), u"bc");
        EXPECT_EQ(QoString(run.error.secondText), u"bb");
        EXPECT_EQ(run.error.position, text.find(u"bc"));
        EXPECT_EQ(run.error.length, 2u);
        EXPECT_FALSE(doc->HasChildren());
    }
    // A name that only starts like the element's is no match either way round.
    EXPECT_EQ(Parsed(u"<ab></a>"), "failed");
    EXPECT_EQ(Parsed(u"<a></ab>"), "failed");
    EXPECT_EQ(Parsed(u"<a></a >"), "a");
}

// Each end tag against the element it closes, in every window size: a long name goes through the
// buffer unit by unit where the window cannot hold it. A mismatch names the end tag's units and the
// element's name, at the first end tag that differs.
TEST(QoXMLScannerXMLDataBuilder, EndTagsAgainstTheirElements)
{
    const std::u16string longName(300, u'n');
    struct Case
    {
        std::u16string text;
        std::u16string endName; // empty: the text parses
        std::u16string openName;
    };
    const Case cases[] = {
        {u"<a></a>", u"", u""},
        {u"<a></a \t\r\n >", u"", u""},
        {u"<para>x<emphasis>y</emphasis>z</para>", u"", u""},
        {u"<" + longName + u"></" + longName + u">", u"", u""},
        {u"<a></b>", u"b", u"a"},
        {u"<ab></a>", u"a", u"ab"},
        {u"<a></ab >", u"ab", u"a"},
        {u"<a><b></a></b>", u"a", u"b"},
        {u"<" + longName + u"></" + longName + u"x>", longName + u"x", longName},
        {u"<" + longName + u"x></" + longName + u">", longName, longName + u"x"},
    };
    for (const Case& c : cases)
    {
        for (const uint64_t window : ScanWindowSizes)
        {
            SCOPED_TRACE(std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 40)) +
                         " window " + std::to_string(window));
            NodeHolder doc = NewDocument();
            const ParseRun run = ParseInto(doc.get(), c.text, ProductionElement, false, window);
            if (c.endName.empty())
            {
                EXPECT_TRUE(run.matched);
                continue;
            }
            ASSERT_FALSE(run.matched);
            EXPECT_EQ(run.error.kind, QoXMLScannerError::KindTagMismatch);
            EXPECT_EQ(std::u16string(QoString(run.error.firstText)), c.endName);
            EXPECT_EQ(std::u16string(QoString(run.error.secondText)), c.openName);
            EXPECT_EQ(run.error.position, c.text.find(u"</") + 2);
            EXPECT_EQ(run.error.length, c.endName.size());
        }
    }
}

// A malformed end tag after a name that does not match fails on its syntax, not on the name: the
// name is compared only once the tag is whole.
TEST(QoXMLScannerXMLDataBuilder, MalformedEndTagFailsBeforeItsNameIsCompared)
{
    NodeHolder doc = NewDocument();
    const ParseRun run = ParseInto(doc.get(), u"<a></b c>", ProductionElement, false, 0);
    ASSERT_FALSE(run.matched);
    EXPECT_NE(run.error.kind, QoXMLScannerError::KindTagMismatch);
}

TEST(QoXMLScannerXMLDataBuilder, ContentProductionBuildsUnderAnyNode)
{
    // Content parsed into an element that the caller has.
    NodeHolder doc = NewDocument();
    QoXMLDataElement* host = doc->AppendNewElement(u"host", nullptr);
    const std::u16string text = u"one<b>two</b>three";
    ASSERT_TRUE(ParseInto(host, text, ProductionContent).matched);
    EXPECT_EQ(DescribeTree(host), "host(\"one\",b=two,\"three\")");
    // Content made only of text becomes the element's own text.
    QoXMLDataElement* other = doc->AppendNewElement(u"other", nullptr);
    ASSERT_TRUE(ParseInto(other, u"just &amp; text", ProductionContent).matched);
    EXPECT_EQ(DescribeTree(other), "other=just &amp; text");
}

// A builder that records, at every element end, how much history the scan's buffer keeps.
class HistoryWatchingBuilder : public QoXMLScannerXMLDataBuilder
{
public:
    using QoXMLScannerXMLDataBuilder::QoXMLScannerXMLDataBuilder;
    void OnElementEnd(QoXMLScannerState* state, uint64_t* position) override
    {
        QoXMLScannerXMLDataBuilder::OnElementEnd(state, position);
        auto* cached = static_cast<QoFrameBufferCachedImpl<char16_t>*>(state->buffer.GetPointer());
        if (cached->GetHistoryLength() > maxHistory)
            maxHistory = cached->GetHistoryLength();
        lastMark = cached->GetKeepFromMark();
        lastEnd = state->lastMatch.end;
    }
    uint64_t maxHistory = 0;
    uint64_t lastMark = 0;
    uint64_t lastEnd = 0;
};

TEST(QoXMLScannerXMLDataBuilder, CompletedNodesReleaseTheHistoryOfAStream)
{
    std::u16string text = u"<root>";
    for (int i = 0; i < 2000; ++i)
        text += u"<item n='" + std::u16string(1, u'0' + i % 10) + u"'>some text<!--c--></item>";
    text += u"</root>";
    NodeHolder doc = NewDocument();
    HistoryWatchingBuilder builder(doc.get(), &QoXMLDataInitializer::Instance(), false);
    QoXMLScannerDriver driver(false);
    QoTextFrameBufferCached cached(new QoFrameBufferCachedImpl<char16_t>(MakeSource(text, 64).GetPointer()));
    cached->First();
    cached->SetKeepFromMark(0);
    ASSERT_TRUE(
        driver.RunProduction(cached, &builder, GetProductionFunction(ProductionElement), false, false));
    builder.TakeResult();
    EXPECT_EQ(doc->GetFirstChildElement()->GetChildListConst()->Count(), 2000u);
    // The mark follows every completed element, so the history holds about one item and a window,
    // not the whole text read so far.
    EXPECT_EQ(builder.lastMark, builder.lastEnd + 1);
    EXPECT_LT(builder.maxHistory, 200u);
    EXPECT_GT(text.size(), 50000u);
}

// The standalone value as written between the quotes, however much white space comes before the
// keyword or around the "=".
TEST(QoXMLScannerXMLDataBuilder, StandaloneValueBetweenTheQuotes)
{
    const struct
    {
        const char16_t* text; // the SDDecl match: white space, keyword, Eq, quoted value
        const char* value;
    } rows[] = {
        {u" standalone='yes'", "yes"},
        {u"  standalone='yes'", "yes"},
        {u"   standalone=\"yes\"", "yes"},
        {u"    standalone='yes'", "yes"},
        {u"\t\n \r\n standalone='yes'", "yes"},
        {u"      standalone = \"yes\"", "yes"},
        {u" standalone='no'", "no"},
        {u"\n\n\n\n\nstandalone  =  'no'", "no"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(Utf8(row.text));
        NodeHolder doc = NewDocument();
        EventFeeder f(std::u16string(u"<?xml version='1.0'") + row.text + u"?>", doc.get());
        f.At(&B::OnXMLDeclStart, 2);
        f.Span(&B::OnVersionNum, 13, u"1.0");
        f.Match(&B::OnVersionInfo, 48, 5, f.Pos(u"'1.0'") + 4);
        f.Match(&B::OnStandalone, 51, f.Pos(u"'1.0'") + 5, f.source.size() - 3);
        f.Whole(&B::OnXMLDeclEnd, 12);
        EXPECT_EQ(DescribeTree(doc.get()),
                  std::string("#0:(XML(@version=1.0,@standalone=") + row.value + "))");
        for (const std::string& problem : CheckSourceRanges(f.source, doc.get(), false))
            ADD_FAILURE() << problem;
    }
}
} // namespace

} // namespace qoxmlscannerxmldatabuildertest
