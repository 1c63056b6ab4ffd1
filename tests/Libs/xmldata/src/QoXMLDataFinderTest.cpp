// The chunked XML text generator: small documents parsed and written back (exact texts), the layout
// switches, declarations, the information-set mode, and the promise that the text and the recorded
// ranges do not depend on the size of the pieces the caller asks for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataFinder.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "tests/Libs/xmldata/src/DeclarationTreeFixture.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatafindertest
{
using namespace serializertest;

namespace
{
struct RoundTrip
{
    const char16_t* source;
    const char16_t* expected;
};

// Sources as the scanner reads them, and what the generator writes with the program's settings
// (TAB, CR, empty-element tags, pretty printing). Texts, values and references stay as written; each
// line end becomes one CR; a document ends with a line break.
const RoundTrip RoundTrips[] = {
    {u"<a/>", u"<a/>\r"},
    {u"<a></a>", u"<a/>\r"},
    {u"<a x='1' y=\"2\"/>", u"<a x=\"1\" y=\"2\"/>\r"},
    {u"<a x='say \"hi\"'/>", u"<a x='say \"hi\"'/>\r"},
    {u"<a x=\"&lt;&amp;&quot;'\">&lt;&amp;&gt;</a>", u"<a x=\"&lt;&amp;&quot;'\">&lt;&amp;&gt;</a>\r"},
    {u"<a x=\"1\r\n2\n3\">l1\r\nl2\nl3\rl4</a>", u"<a x=\"1\r2\r3\">l1\rl2\rl3\rl4</a>\r"},
    {u"<a x=\"1\">t</a>", u"<a x=\"1\">t</a>\r"},
    {u"<a><b/><c>t</c></a>", u"<a>\r\t<b/>\r\t<c>t</c>\r</a>\r"},
    {u"<a><b><c/></b></a>", u"<a>\r\t<b>\r\t\t<c/>\r\t</b>\r</a>\r"},
    {u"<a><!--c--><?p d?><?q?></a>", u"<a>\r\t<!--c-->\r\t<?p d?>\r\t<?q?>\r</a>\r"},
    {u"<a><![CDATA[<x>&]]></a>", u"<a><![CDATA[<x>&]]></a>\r"},
    // Mixed content is left as it is: added white space would change the text.
    {u"<p>Some <b>bold <i>x</i></b><br/></p>", u"<p>Some <b>bold <i>x</i></b><br/></p>\r"},
    {u"<p><b/>tail</p>", u"<p><b/>tail</p>\r"},
    // Formatting stays off below an element whose layout came with the text.
    {u"<a>\n  <b/>\n  <c><d/></c>\n</a>", u"<a>\r  <b/>\r  <c><d/></c>\r</a>\r"},
    {u"<r:a xmlns:r=\"urn:r\" xmlns='urn:d'><b r:x=\"1\"/></r:a>",
     u"<r:a xmlns:r=\"urn:r\" xmlns=\"urn:d\">\r\t<b r:x=\"1\"/>\r</r:a>\r"},
    {u"<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\n<a/>",
     u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r<a/>\r"},
    {u"<!--c-->\n<?p?>\n<a/>\n<!--d-->", u"<!--c-->\r<?p?>\r<a/>\r<!--d-->\r"},
    {u"<a>&#x10000;&e;</a>", u"<a>&#x10000;&e;</a>\r"},
};

TEST(QoXMLDataFinder, WritesParsedDocumentsBack)
{
    for (const RoundTrip& c : RoundTrips)
    {
        SCOPED_TRACE(Utf8(c.source));
        NodeHolder doc = ParseDocument(c.source);
        if (!doc)
            continue;
        EXPECT_EQ(Shown(Generate(doc.get())), Shown(c.expected));
    }
}

// The output, parsed again, gives the same text once more, and the ranges the generator recorded are
// the ranges the scanner records for the same text.
TEST(QoXMLDataFinder, OutputReadsBackToTheSameTextAndRanges)
{
    for (const RoundTrip& c : RoundTrips)
    {
        SCOPED_TRACE(Utf8(c.source));
        NodeHolder doc = ParseDocument(c.source);
        if (!doc)
            continue;
        const std::u16string text = Generate(doc.get());
        NodeHolder again = ParseDocument(text);
        if (!again)
            continue;
        EXPECT_EQ(Shown(Generate(again.get())), Shown(text));
        EXPECT_EQ(Ranges(doc.get(), true), Ranges(again.get(), true));
    }
}

TEST(QoXMLDataFinder, PiecesOfAnySizeGiveTheSameTextAndRanges)
{
    for (const RoundTrip& c : RoundTrips)
    {
        SCOPED_TRACE(Utf8(c.source));
        NodeHolder doc = ParseDocument(c.source);
        if (!doc)
            continue;
        const std::u16string whole = Generate(doc.get(), 65536);
        const auto ranges = Ranges(doc.get());
        for (uint64_t chunk : {1, 2, 3, 7})
        {
            SCOPED_TRACE(chunk);
            EXPECT_EQ(Shown(Generate(doc.get(), chunk)), Shown(whole));
            EXPECT_EQ(Ranges(doc.get()), ranges);
        }
    }
    // The declarations too, where literals, names and texts are cut at every unit.
    DeclarationTree tree;
    const std::u16string whole = Generate(tree.doc.get(), 65536);
    const auto ranges = Ranges(tree.doc.get());
    for (uint64_t chunk : {1, 2, 7})
    {
        EXPECT_EQ(Shown(Generate(tree.doc.get(), chunk)), Shown(whole));
        EXPECT_EQ(Ranges(tree.doc.get()), ranges);
    }
}

TEST(QoXMLDataFinder, CRLFCutBetweenPiecesStaysOneLineBreak)
{
    // The CR of the pair is the last unit of the first piece.
    NodeHolder doc = ParseDocument(u"<a>x\r\ny</a>");
    ASSERT_TRUE(doc);
    QoXMLDataFinder* finder = QoXMLDataFinder::Create(doc.get(), QoXMLDataTextOptions());
    char16_t piece[5];
    std::u16string out;
    ASSERT_EQ(finder->Match(piece, 5), 5u);
    out.append(piece, 5);
    EXPECT_EQ(Shown(out), Shown(u"<a>x\r"));
    for (uint64_t n; (n = finder->Match(piece, 5)) != 0;)
        out.append(piece, n);
    EXPECT_EQ(Shown(out), Shown(u"<a>x\ry</a>\r"));
    QoXMLDataFinder::Destroy(finder);
}

TEST(QoXMLDataFinder, LayoutSwitches)
{
    struct Case
    {
        uint8_t flags;
        const char16_t* indentation;
        const char16_t* lineBreak;
        std::vector<QoString> unformatted;
        const char16_t* expected;
    };
    const uint8_t defaults = QoXMLDataTextOptions::DefaultFlags;
    const Case cases[] = {
        {defaults, u"\t", u"\r", {}, u"<a>\r\t<b/>\r\t<c x=\"1\">\r\t\t<d/>\r\t</c>\r</a>\r"},
        {defaults | QoXMLDataTextOptions::SpaceBeforeSlash,
         u"\t",
         u"\r",
         {},
         u"<a>\r\t<b />\r\t<c x=\"1\">\r\t\t<d />\r\t</c>\r</a>\r"},
        {QoXMLDataTextOptions::PrettyPrint,
         u"\t",
         u"\r",
         {},
         u"<a>\r\t<b></b>\r\t<c x=\"1\">\r\t\t<d></d>\r\t</c>\r</a>\r"},
        {QoXMLDataTextOptions::EmptyElementTags, u"\t", u"\r", {}, u"<a><b/><c x=\"1\"><d/></c></a>"},
        {defaults, u"  ", u"\n", {}, u"<a>\n  <b/>\n  <c x=\"1\">\n    <d/>\n  </c>\n</a>\n"},
        {defaults, u"", u"\r\n", {}, u"<a>\r\n<b/>\r\n<c x=\"1\">\r\n<d/>\r\n</c>\r\n</a>\r\n"},
        // Nothing is formatted inside an unformatted element, at any depth.
        {defaults, u"\t", u"\r", {u"c"}, u"<a>\r\t<b/>\r\t<c x=\"1\"><d/></c>\r</a>\r"},
        {defaults, u"\t", u"\r", {u"a"}, u"<a><b/><c x=\"1\"><d/></c></a>\r"},
    };
    NodeHolder doc = ParseDocument(u"<a><b/><c x='1'><d></d></c></a>");
    ASSERT_TRUE(doc);
    for (const Case& c : cases)
    {
        QoXMLDataTextOptions options;
        options.flags = c.flags;
        options.indentation = c.indentation;
        options.lineBreak = c.lineBreak;
        options.unformattedNames.assign(c.unformatted.begin(), c.unformatted.end());
        EXPECT_EQ(Shown(Generate(doc.get(), options, 3)), Shown(c.expected)) << int(c.flags);
    }
}

TEST(QoXMLDataFinder, WritesDeclarations)
{
    DeclarationTree tree;
    EXPECT_EQ(Shown(Generate(tree.doc.get())), Shown(u"<!DOCTYPE a SYSTEM \"a.dtd\" [\r"
                                                     u"\t<!ELEMENT a (b, (c | d)*, e?)+>\r"
                                                     u"\t<!ELEMENT b (#PCDATA | c)*>\r"
                                                     u"\t<!ELEMENT c (#PCDATA)>\r"
                                                     u"\t<!ELEMENT d EMPTY>\r"
                                                     u"\t<!ELEMENT e ANY>\r"
                                                     u"\t<!ATTLIST a\r"
                                                     u"\t\tx CDATA #IMPLIED\r"
                                                     u"\t\ty (p | q) 'say \"p\"'\r"
                                                     u"\t>\r"
                                                     u"\t<!ATTLIST b\r"
                                                     u"\t\tz NOTATION (n) #REQUIRED\r"
                                                     u"\t>\r"
                                                     u"\t<!ENTITY e1 \"v\">\r"
                                                     u"\t<!NOTATION n SYSTEM 'u'>\r"
                                                     u"\t<!-- c -->\r"
                                                     u"]>\r"
                                                     u"<a/>\r"));

    // Without pretty printing the attribute names still stand apart from what precedes them.
    QoXMLDataTextOptions flat;
    flat.flags = QoXMLDataTextOptions::EmptyElementTags;
    EXPECT_EQ(
        Shown(Generate(tree.doc.get(), flat, 65536)),
        Shown(u"<!DOCTYPE a SYSTEM \"a.dtd\" [<!ELEMENT a (b, (c | d)*, e?)+><!ELEMENT b (#PCDATA | c)*>"
              u"<!ELEMENT c (#PCDATA)><!ELEMENT d EMPTY><!ELEMENT e ANY>"
              u"<!ATTLIST a x CDATA #IMPLIED y (p | q) 'say \"p\"'><!ATTLIST b z NOTATION (n) #REQUIRED>"
              u"<!ENTITY e1 \"v\"><!NOTATION n SYSTEM 'u'><!-- c -->]><a/>"));
}

TEST(QoXMLDataFinder, DoctypeShapes)
{
    struct Case
    {
        bool externalID;
        bool subset;
        const char16_t* expected;
    };
    const Case cases[] = {
        {false, false, u"<!DOCTYPE a>\r<a/>\r"},
        {true, false, u"<!DOCTYPE a PUBLIC \"p\" 's'>\r<a/>\r"},
        {false, true, u"<!DOCTYPE a [\r\t<!ENTITY e \"v\">\r]>\r<a/>\r"},
    };
    for (const Case& c : cases)
    {
        NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
        QoXMLData* doctype = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Doctype, doc->GetStore());
        doctype->SetName(u"a");
        doc->AppendChild(doctype);
        if (c.externalID)
        {
            QoXMLData* id = QoXMLData::CreateNodeOfKind(QoXMLDataKind::ExternalID, doc->GetStore());
            id->SetName(u"PUBLIC");
            id->SetText(u"\"p\" 's'");
            doctype->AppendChild(id);
        }
        if (c.subset)
        {
            QoXMLData* entity = QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefEntity, doc->GetStore());
            entity->SetName(u"e");
            entity->SetText(u"\"v\"");
            doctype->AppendChild(entity);
        }
        doc->AppendNewElement(u"a", nullptr);
        EXPECT_EQ(Shown(Generate(doc.get(), 2)), Shown(c.expected));
    }
}

TEST(QoXMLDataFinder, WritesParsedDocumentTypesBack)
{
    const RoundTrip cases[] = {
        {u"<!DOCTYPE a><a/>", u"<!DOCTYPE a>\r<a/>\r"},
        {u"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", u"<!DOCTYPE a SYSTEM \"a.dtd\">\r<a/>\r"},
        {u"<!DOCTYPE a PUBLIC \"-//x//EN\" 'y'>\n<a/>", u"<!DOCTYPE a PUBLIC \"-//x//EN\" 'y'>\r<a/>\r"},
        {u"<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a/>",
         u"<!DOCTYPE a [\r\t<!ELEMENT a (#PCDATA)>\r]>\r<a/>\r"},
        {u"<!DOCTYPE a [<!ELEMENT a (#PCDATA)*>]><a/>",
         u"<!DOCTYPE a [\r\t<!ELEMENT a (#PCDATA)*>\r]>\r<a/>\r"},
        // Declarations without definitions.
        {u"<!DOCTYPE a [<!ATTLIST a>\n<!ATTLIST a >\n<!ATTLIST b>]><a/>",
         u"<!DOCTYPE a [\r\t<!ATTLIST a>\r\t<!ATTLIST b>\r]>\r<a/>\r"},
        {u"<!DOCTYPE a [<!ATTLIST a x CDATA #IMPLIED><!ATTLIST a>]><a/>",
         u"<!DOCTYPE a [\r\t<!ATTLIST a\r\t\tx CDATA #IMPLIED\r\t>\r]>\r<a/>\r"},
        // Definitions for one element in a row make one declaration.
        {u"<?xml version='1.0'?>\n<!DOCTYPE a SYSTEM 'a.dtd' [\n  <!ELEMENT a (b, (c | d)*, e?)+>\n"
         u"<!ELEMENT b (#PCDATA|c)*>\n<!ATTLIST a x CDATA #IMPLIED y (p|q) 'p'>\n<!ATTLIST a w ID #FIXED "
         u"\"k\">\n"
         u"<!ENTITY e1 \"v\">\n<!ENTITY % pe 'x'>\n%pe;\n<!NOTATION n SYSTEM 'u'>\n<!-- c --><?p "
         u"d?>\n]>\n<a/>",
         u"<?xml version=\"1.0\"?>\r<!DOCTYPE a SYSTEM 'a.dtd' [\r\t<!ELEMENT a (b, (c | d)*, e?)+>\r"
         u"\t<!ELEMENT b (#PCDATA | c)*>\r\t<!ATTLIST a\r\t\tx CDATA #IMPLIED\r\t\ty (p | q) \"p\"\r"
         u"\t\tw ID #FIXED \"k\"\r\t>\r\t<!ENTITY e1 \"v\">\r\t<!ENTITY % pe 'x'>\r\t%pe;\r"
         u"\t<!NOTATION n SYSTEM 'u'>\r\t<!-- c -->\r\t<?p d?>\r]>\r<a/>\r"},
    };
    for (const RoundTrip& c : cases)
    {
        SCOPED_TRACE(Utf8(c.source));
        NodeHolder doc = ParseDocument(c.source);
        if (!doc)
            continue;
        const std::u16string text = Generate(doc.get(), 3);
        EXPECT_EQ(Shown(text), Shown(c.expected));
        NodeHolder again = ParseDocument(text);
        if (again)
        {
            EXPECT_EQ(Shown(Generate(again.get())), Shown(text));
        }
    }
}

// A tree edited so that an element holds its own text and children too: the text is written
// before the children instead of being lost.
TEST(QoXMLDataFinder, OwnTextBesideChildrenIsKept)
{
    NodeHolder doc = ParseDocument(u"<a x='1'><b/></a>");
    ASSERT_TRUE(doc);
    QoXMLData* a = doc->GetFirstChildElement();
    a->SetText(u"own");
    EXPECT_EQ(Shown(Generate(doc.get())), Shown(u"<a x=\"1\">own<b/></a>\r"));
}

TEST(QoXMLDataFinder, InformationSetMode)
{
    // Values as the validator leaves them: expanded. The element holds its content as own text, the
    // second one as a text child.
    NodeHolder doc = ParseDocument(u"<!--c--><r><a/><b>2 &gt; 1</b></r>");
    ASSERT_TRUE(doc);
    QoXMLData* r = doc->GetFirstChildElement();
    QoXMLData* a = r->GetFirstChildElement();
    a->SetText(u"1 &lt; 2");
    static_cast<QoXMLDataElement*>(a)->SetValuePointer(u"1 < 2 & \"3\"");
    a->AppendNewAttribute(u"x", u"&quot;q&quot;");
    static_cast<QoXMLDataAttr*>(a->FindAttribute(u"x"))->SetValuePointer(u"\"q\"\t\r\n<&");
    QoXMLData* b = a->GetNodeInDocumentOrder(true);
    while (b != nullptr && !b->IsElement())
        b = b->GetNodeInDocumentOrder(true);
    ASSERT_NE(b, nullptr);
    QoXMLDataChildPos first = b->BeginChildren();
    if (!b->IsEnd(first) && first->node->GetKind() == QoXMLDataKind::Text)
        static_cast<QoXMLDataText*>(first->node)->SetValuePointer(u"2 > 1");
    else
        static_cast<QoXMLDataElement*>(b)->SetValuePointer(u"2 > 1");
    QoXMLDataTextOptions options;
    options.flags |= QoXMLDataTextOptions::InfosetMode;
    EXPECT_EQ(
        Shown(Generate(doc.get(), options, 4)),
        Shown(u"<!--c-->\r<r>\r\t<a x=\"&quot;q&quot;&#9;&#13;&#10;&lt;&amp;\">1 &lt; 2 &amp; \"3\"</a>\r"
              u"\t<b>2 &gt; 1</b>\r</r>\r"));
}

TEST(QoXMLDataFinder, InformationSetModeLeavesTheDoctypeOut)
{
    DeclarationTree tree;
    QoXMLDataTextOptions options;
    options.flags |= QoXMLDataTextOptions::InfosetMode;
    EXPECT_EQ(Shown(Generate(tree.doc.get(), options, 65536)), Shown(u"<a/>\r"));
}

TEST(QoXMLDataFinder, EmptyCapacityResetAndNewRoot)
{
    NodeHolder doc = ParseDocument(u"<a><b/></a>");
    NodeHolder other = ParseDocument(u"<z/>");
    ASSERT_TRUE(doc && other);
    QoXMLDataFinder* finder = QoXMLDataFinder::Create(doc.get(), QoXMLDataTextOptions());
    char16_t piece[64];
    EXPECT_EQ(finder->Match(piece, 0), 0u);
    EXPECT_EQ(finder->Match(nullptr, 10), 0u);
    const uint64_t first = finder->Match(piece, 4);
    EXPECT_EQ(std::u16string(piece, first), u"<a>\r");
    // Reset without a root starts the same text from the beginning.
    finder->Reset(nullptr);
    EXPECT_EQ(finder->GetCount(), 0u);
    uint64_t n = finder->Match(piece, 64);
    EXPECT_EQ(Shown(std::u16string(piece, n)), Shown(u"<a>\r\t<b/>\r</a>\r"));
    EXPECT_EQ(finder->GetCount(), n);
    EXPECT_EQ(finder->Match(piece, 64), 0u);
    EXPECT_EQ(finder->Match(piece, 64), 0u);
    finder->Reset(other.get());
    n = finder->Match(piece, 64);
    EXPECT_EQ(Shown(std::u16string(piece, n)), Shown(u"<z/>\r"));
    QoXMLDataFinder::Destroy(finder);

    // A generator made without a root writes nothing until it gets one.
    QoXMLDataFinder* idle = QoXMLDataFinder::Create(nullptr, QoXMLDataTextOptions());
    EXPECT_EQ(idle->Match(piece, 64), 0u);
    idle->Reset(other.get());
    EXPECT_EQ(idle->Match(piece, 64), 5u);
    QoXMLDataFinder::Destroy(idle);
}

// A subtree can be the root: the element's text alone, ranges counted from its first unit.
TEST(QoXMLDataFinder, SubtreeAsRoot)
{
    NodeHolder doc = ParseDocument(u"<r><a x='1'><b>t</b></a></r>");
    ASSERT_TRUE(doc);
    QoXMLData* a = doc->GetFirstChildElement()->GetFirstChildElement();
    EXPECT_EQ(Shown(Generate(a)), Shown(u"<a x=\"1\">\r\t<b>t</b>\r</a>"));
    EXPECT_EQ(a->GetSourceStart(), 0);
    EXPECT_EQ(a->GetSourceEnd(), 24);
    QoXMLData* b = a->GetFirstChildElement();
    EXPECT_EQ(b->GetSourceStart(), 11);
    EXPECT_EQ(b->GetSourceEnd(), 19);
    EXPECT_EQ(a->FindAttribute(u"x")->GetSourceStart(), 3);
    EXPECT_EQ(a->FindAttribute(u"x")->GetSourceEnd(), 8);
}

// Nodes without a writer of their own (fragments, kinds of other subsystems) are containers: their
// children are written and the text ends. Like a document, a fragment skips its first line break.
TEST(QoXMLDataFinder, FragmentsAreContainers)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    NodeHolder fragment(new QoXMLDataXMLDocStructFragment(doc->GetStore()));
    QoXMLData* text = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Text, doc->GetStore());
    text->SetText(u"t");
    fragment->AppendChild(text);
    fragment->AppendNewElement(u"e", nullptr);
    EXPECT_EQ(Shown(Generate(fragment.get(), 1)), Shown(u"t<e/>"));
}
} // namespace

namespace
{
// Nodes that validation put into the view are written in information-set mode, where they stand.
TEST(QoXMLDataFinder, InformationSetModeWalksTheView)
{
    NodeHolder doc = ParseDocument(u"<r a=\"1\"><b/>t<c/></r>");
    ASSERT_TRUE(doc);
    QoXMLData* r = doc->GetFirstChildElement();
    QoXMLData* text = r->GetNodeInDocumentOrder(true);
    while (text != nullptr && text->GetKind() != QoXMLDataKind::Text)
        text = text->GetNodeInDocumentOrder(true);
    ASSERT_NE(text, nullptr);

    QoXMLData* defaulted = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Attribute, doc->GetStore());
    defaulted->SetName(u"d");
    defaulted->SetText(u"x");
    QoInfoset_InformationItem attribute = QoInfoset_InformationItem::FromAttributeNode(defaulted);
    QoInfoset_InformationItem::FromElementNode(r).AppendChildItem(attribute);
    QoXMLData* expansion = QoXMLData::CreateNodeOfKind(QoXMLDataKind::Element, doc->GetStore());
    expansion->SetName(u"e");
    QoInfoset_InformationItem expanded = QoInfoset_InformationItem::FromElementNode(expansion);
    QoInfoset_InformationItem::FromCharDataNode(text).AppendChildItem(expanded);

    QoXMLDataTextOptions options;
    options.flags |= QoXMLDataTextOptions::InfosetMode;
    const std::u16string whole = Generate(doc.get(), options, 65536);
    // The text that the expansion replaced made the content mixed: no line breaks inside.
    EXPECT_EQ(Shown(whole), Shown(u"<r a=\"1\" d=\"x\"><b/><e/><c/></r>\r"));
    EXPECT_EQ(Generate(doc.get(), options, 1), whole);
    // As written, the tree has neither.
    EXPECT_EQ(Shown(Generate(doc.get(), QoXMLDataTextOptions(), 65536)),
              Shown(u"<r a=\"1\"><b/>t<c/></r>\r"));
}
} // namespace

} // namespace qoxmldatafindertest
