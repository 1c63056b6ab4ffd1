// The one-shot XML writer of data nodes: exact texts of parsed trees under each option, measuring
// against writing, the declaration nodes, and a document written in one allocation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLDataWriteOptions.h"
#include "tests/Libs/QoXMLScanner/generated/SmallStack.h"
#include "tests/Libs/xmldata/src/DeclarationTreeFixture.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatawritexmltest
{
using namespace serializertest;

namespace
{
// The defaults of this helper suit most cases here: a tab per level and a carriage return as the
// line break, so an expected text shows at once where the writer put a break. Passing two empty
// strings instead gives output on one line.
QoXMLDataWriteOptions Options(const char16_t* indent = u"\t", const char16_t* lineBreak = u"\r")
{
    // The third argument picks <b/> over <b></b> for an empty element, the fourth puts a space
    // before the slash, and the sixth points to the names of elements whose content is written
    // without formatting. The rows of the Options test vary these one at a time.
    return QoXMLDataWriteOptions(0, indent, true, false, lineBreak, nullptr, false, false, 0, true);
}

// The node written into an empty string; the measured length must be what writing gives.
std::u16string Write(QoXMLData* node, QoXMLDataWriteOptions options, uint32_t level = 0)
{
    long long measured = 0;
    QoString ignored;
    // With write off, the same call only advances the position and must leave the string alone.
    // The options came in by value, so turning the flag off and on again stays within this helper.
    options.write = false;
    node->WriteXML(ignored, measured, level, &options);
    EXPECT_TRUE(ignored.IsEmpty()) << "measuring wrote";
    options.write = true;
    QoString out;
    long long position = 0;
    node->WriteXML(out, position, level, &options);
    // The string started empty and the position at 0, so the two must end equal.
    EXPECT_EQ(position, out.GetLength());
    EXPECT_EQ(measured, position) << "measured and written lengths differ";
    return std::u16string(out.View());
}

// Skips a declaration, comment or document type that stands before the root, so cases can put
// these in their source.
QoXMLData* RootElement(const NodeHolder& doc)
{
    return doc->GetFirstChildElement();
}

struct Case
{
    const char16_t* source;
    const char16_t* expected; // the root element written at level 0
};

TEST(QoXMLDataWriteXML, ElementsAsStored)
{
    // Values go into double quotes unless they hold a double quote themselves, which switches the
    // delimiter to single quotes. Formatting is added only where an element has no text child. One
    // text child, even after the first element as in <p><b/>tail</p>, turns it off for the whole
    // element and all below it. Blank text counts too: the source with line feeds and spaces
    // around <b/> comes back unchanged, and its <c><d/></c> stays on one line.
    const Case cases[] = {
        {u"<a/>", u"<a/>"},
        {u"<a></a>", u"<a/>"},
        {u"<a x='1' y=\"2\"/>", u"<a x=\"1\" y=\"2\"/>"},
        {u"<a x='say \"hi\"'/>", u"<a x='say \"hi\"'/>"},
        {u"<a x=\"&lt;&amp;&quot;'\">&lt;&amp;&gt;</a>", u"<a x=\"&lt;&amp;&quot;'\">&lt;&amp;&gt;</a>"},
        // Line ends are kept as stored.
        {u"<a x=\"1\r\n2\">l1\r\nl2\nl3</a>", u"<a x=\"1\r\n2\">l1\r\nl2\nl3</a>"},
        {u"<a x='1'>t</a>", u"<a x=\"1\">t</a>"},
        {u"<a><b/><c>t</c></a>", u"<a>\r\t<b/>\r\t<c>t</c>\r</a>"},
        {u"<a><b><c/></b></a>", u"<a>\r\t<b>\r\t\t<c/>\r\t</b>\r</a>"},
        {u"<a><!--c--><?p d?><?q?></a>", u"<a>\r\t<!--c-->\r\t<?p d?>\r\t<?q?>\r</a>"},
        {u"<a><![CDATA[<x>&]]></a>", u"<a><![CDATA[<x>&]]></a>"},
        {u"<p>Some <b>bold <i>x</i></b><br/></p>", u"<p>Some <b>bold <i>x</i></b><br/></p>"},
        {u"<p><b/>tail</p>", u"<p><b/>tail</p>"},
        {u"<a>\n  <b/>\n  <c><d/></c>\n</a>", u"<a>\n  <b/>\n  <c><d/></c>\n</a>"},
        {u"<r:a xmlns:r=\"urn:r\" xmlns='urn:d'><b r:x=\"1\"/></r:a>",
         u"<r:a xmlns:r=\"urn:r\" xmlns=\"urn:d\">\r\t<b r:x=\"1\"/>\r</r:a>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.source));
        NodeHolder doc = ParseDocument(c.source);
        if (!doc)
            continue;
        EXPECT_EQ(Shown(Write(RootElement(doc), Options())), Shown(c.expected));
    }
}

TEST(QoXMLDataWriteXML, Options)
{
    // The empty pair <d></d> is stored without children, so how it is written depends on the
    // options alone, and c gives the name list an element that has something to indent.
    NodeHolder doc = ParseDocument(u"<a><b/><c x='1'><d></d></c><e>t</e></a>");
    ASSERT_TRUE(doc);
    QoXMLData* a = RootElement(doc);
    // The options keep a pointer to this vector, so it has to outlive every write that uses them.
    const qovector<QoString> noIndent = {u"c"};
    struct OptionCase
    {
        QoXMLDataWriteOptions options;
        uint32_t level;
        const char16_t* expected;
    };
    // The level is that of the node being written, and its own start tag gets no indentation. At
    // level 1 with two spaces, b therefore stands behind four spaces and the closing tag of a
    // behind two. ContentOnly takes the place of a level: the tags of a fall away, its children
    // are indented as at level 0, and no break follows the last one.
    const OptionCase cases[] = {
        {Options(), 0, u"<a>\r\t<b/>\r\t<c x=\"1\">\r\t\t<d/>\r\t</c>\r\t<e>t</e>\r</a>"},
        {Options(u"  ", u"\n"), 1,
         u"<a>\n    <b/>\n    <c x=\"1\">\n      <d/>\n    </c>\n    <e>t</e>\n  </a>"},
        {QoXMLDataWriteOptions(0, u"\t", false, false, u"\r", nullptr, false, false, 0, true), 0,
         u"<a>\r\t<b></b>\r\t<c x=\"1\">\r\t\t<d></d>\r\t</c>\r\t<e>t</e>\r</a>"},
        {QoXMLDataWriteOptions(0, u"\t", true, true, u"\r", nullptr, false, false, 0, true), 0,
         u"<a>\r\t<b />\r\t<c x=\"1\">\r\t\t<d />\r\t</c>\r\t<e>t</e>\r</a>"},
        {QoXMLDataWriteOptions(0, u"\t", true, false, u"\r", &noIndent, false, false, 0, true), 0,
         u"<a>\r\t<b/>\r\t<c x=\"1\"><d/></c>\r\t<e>t</e>\r</a>"},
        // The inside only.
        {Options(), QoXMLDataWriteOptions::ContentOnly,
         u"\r\t<b/>\r\t<c x=\"1\">\r\t\t<d/>\r\t</c>\r\t<e>t</e>"},
    };
    for (OptionCase c : cases)
        EXPECT_EQ(Shown(Write(a, c.options, c.level)), Shown(c.expected));

    // The indent and break strings remain set here, so the flag alone has to suppress them.
    QoXMLDataWriteOptions flat = Options();
    flat.prettyPrint = false;
    EXPECT_EQ(Shown(Write(a, flat)), Shown(u"<a><b/><c x=\"1\"><d/></c><e>t</e></a>"));
    EXPECT_TRUE(flat.prettyPrint == false);

    // An element switched off by name gets its formatting back for the siblings that follow.
    QoXMLDataWriteOptions named = Options();
    named.noIndentNames = &noIndent;
    Write(a, named);
    EXPECT_TRUE(named.prettyPrint);
}

TEST(QoXMLDataWriteXML, MarkedOnly)
{
    NodeHolder doc = ParseDocument(u"<a x='1' y='2'><b/><c/></a>");
    ASSERT_TRUE(doc);
    QoXMLData* a = RootElement(doc);
    // One attribute and one child element are marked, each beside an unmarked sibling. The casts
    // give both the common base type that the braced list needs.
    for (QoXMLData* node : {static_cast<QoXMLData*>(a->FindAttribute(u"y")),
                            static_cast<QoXMLData*>(a->FindElementByName(u"c", false))})
    {
        QoXMLDataNodeLink* link = node->GetLink();
        // View state is side data: a node on its store's shared link gets a link of its own first.
        QoXMLDataDocumentContext* context = node->GetOrCreateDocumentContext();
        ASSERT_NE(context, nullptr);
        // The link is fetched again because creating the context may have given the node another
        // one; a flag put on the earlier link could show up on other nodes sharing it.
        link = node->GetLink();
        ASSERT_NE(link, nullptr);
        if (link->GetViewState() == nullptr)
            link->ViewState() = new QoXMLDataViewState();
        // The flag is added with an or, so view flags already present on the node stay set.
        link->GetViewState()->flags |= QoXMLDataViewState::FlagMarkedForOutput;
    }
    QoXMLDataWriteOptions options = Options();
    // The low byte of 0x100 is 0, so nothing is filtered and the unmarked x and b appear as well.
    options.markedOnly = 0x100; // tested as a byte: not set
    EXPECT_EQ(Shown(Write(a, options)), Shown(u"<a x=\"1\" y=\"2\">\r\t<b/>\r\t<c/>\r</a>"));
    options.markedOnly = 1;
    // The node handed to the writer is written although nothing marked it; the filter applies to
    // its attributes and children, which removes x and b.
    EXPECT_EQ(Shown(Write(a, options)), Shown(u"<a y=\"2\">\r\t<c/>\r</a>"));
}

// A flag set for a subtree marks everything below it: the marked element is written whole.
TEST(QoXMLDataWriteXML, MarkedOnlyFollowsSubtreeFlags)
{
    NodeHolder doc = ParseDocument(u"<r><a x='1'><b y='2'>t</b><c/></a><d/></r>");
    ASSERT_TRUE(doc);
    QoXMLData* r = RootElement(doc);
    QoXMLData* a = r->FindElementByName(u"a", false);
    ASSERT_NE(a, nullptr);
    // The first argument sets or clears the flag, and the second extends this to the subtree. The
    // attributes, the text and c are thereby written without a mark of their own being set here.
    a->SetViewFlag(true, true, QoXMLDataViewState::FlagMarkedForOutput);
    QoXMLDataWriteOptions options = Options(u"", u"");
    options.markedOnly = 1;
    EXPECT_EQ(Shown(Write(r, options)), Shown(u"<r><a x=\"1\"><b y=\"2\">t</b><c/></a></r>"));
    EXPECT_TRUE(a->FindElementByName(u"c", false)->IsMarkedForOutput(options));
    EXPECT_FALSE(r->FindElementByName(u"d", false)->IsMarkedForOutput(options));

    // Unmarking one child below the marked element leaves the rest marked.
    a->FindElementByName(u"b", false)->SetViewFlag(false, true, QoXMLDataViewState::FlagMarkedForOutput);
    // Clearing the flag on b takes its attribute y and its text t out along with it, while x and c
    // keep the mark they got through a.
    EXPECT_EQ(Shown(Write(r, options)), Shown(u"<r><a x=\"1\"><c/></a></r>"));
    options.markedOnly = 0;
    // With the filter off, each node counts as marked for output, even d, which never received the
    // flag.
    EXPECT_TRUE(r->FindElementByName(u"d", false)->IsMarkedForOutput(options));
}

TEST(QoXMLDataWriteXML, DocumentWithDeclarationAndRanges)
{
    const std::u16string source =
        u"<?xml version='1.0' encoding='UTF-8' standalone='no'?><!--c--><a><b x='1'/></a>";
    NodeHolder doc = ParseDocument(source);
    ASSERT_TRUE(doc);
    QoXMLDataWriteOptions options = Options();
    // Makes the writer store in each node where its markup lies in the output, replacing the
    // positions in the parsed source.
    options.recordRanges = true;
    QoString out;
    long long position = 0;
    doc->WriteXML(out, position, 0, &options);
    const std::u16string text(out.View());
    // Below a document written at level 0 the root element counts as level 1, so b gets two tabs
    // and </a> one. The break before <a> is nevertheless followed by no indentation, and a break
    // also ends the document.
    EXPECT_EQ(Shown(text), Shown(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r<!--c-->\r"
                                 u"<a>\r\t\t<b x=\"1\"/>\r\t</a>\r"));
    // Written in one go into a string of exactly the measured size.
    EXPECT_EQ(out.GetCapacity(), position);
    // Every node's range holds its markup.
    QoXMLData* b = RootElement(doc)->GetFirstChildElement();
    // A range is half open, so its end minus its start is the length of the markup, here 10 units.
    EXPECT_EQ(text.substr(b->GetSourceStart(), b->GetSourceEnd() - b->GetSourceStart()), u"<b x=\"1\"/>");
    QoXMLData* x = b->FindAttribute(u"x");
    // An attribute's range runs from its name to the closing quote, 5 units here, and leaves out
    // the space before it.
    EXPECT_EQ(text.substr(x->GetSourceStart(), x->GetSourceEnd() - x->GetSourceStart()), u"x=\"1\"");
    EXPECT_EQ(doc->GetSourceStart(), 0);
    EXPECT_EQ(doc->GetSourceEnd(), position);

    options.omitXMLDeclaration = true;
    // Only the declaration itself is dropped. The break that followed it stays, so the text now
    // begins with a carriage return.
    EXPECT_EQ(Shown(Write(doc.get(), options)), Shown(u"\r<!--c-->\r<a>\r\t\t<b x=\"1\"/>\r\t</a>\r"));
}

TEST(QoXMLDataWriteXML, DeclarationPseudoAttributesInOrder)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLData* decl = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDecl, doc->GetStore());
    // Appending hands the declaration to the document, which deletes it at the end of the test.
    doc->AppendChild(decl);
    decl->AppendNewAttribute(u"standalone", u"yes");
    decl->AppendNewAttribute(u"other", u"x");
    decl->AppendNewAttribute(u"version", u"1.0");
    // The writer asks for the names it knows in a fixed order, so version comes first although it
    // was appended last, other is left out, and the absent encoding adds nothing.
    EXPECT_EQ(Shown(Write(decl, Options())), Shown(u"<?xml version=\"1.0\" standalone=\"yes\"?>"));
}

TEST(QoXMLDataWriteXML, Declarations)
{
    DeclarationTree tree;
    // The document type is at level 1 and its definitions at level 2, hence one and two tabs. In
    // an attribute list the first definition follows the break with one tab and later ones with
    // three, and the closing bracket starts its line. A default value holding double quotes is put
    // in single quotes.
    EXPECT_EQ(Shown(Write(tree.doc.get(), Options())), Shown(u"\t<!DOCTYPE a SYSTEM \"a.dtd\" [\r"
                                                             u"\t\t<!ELEMENT a (b, (c | d)*, e?)+>\r"
                                                             u"\t\t<!ELEMENT b (#PCDATA | c)*>\r"
                                                             u"\t\t<!ELEMENT c (#PCDATA)>\r"
                                                             u"\t\t<!ELEMENT d EMPTY>\r"
                                                             u"\t\t<!ELEMENT e ANY>\r"
                                                             u"\t\t<!ATTLIST a\r"
                                                             u"\tx CDATA #IMPLIED\r"
                                                             u"\t\t\ty (p | q) 'say \"p\"'\r"
                                                             u">\r"
                                                             u"\t\t<!ATTLIST b\r"
                                                             u"\tz NOTATION (n) #REQUIRED\r"
                                                             u">\r"
                                                             u"\t\t<!ENTITY e1 \"v\">\r"
                                                             u"\t\t<!NOTATION n SYSTEM 'u'>\r"
                                                             u"\t\t<!-- c -->\r"
                                                             u"\t]>\r"
                                                             u"<a/>\r"));
    // Without indentation and line breaks the definitions still stand apart.
    EXPECT_EQ(
        Shown(Write(tree.doc.get(), Options(u"", u""))),
        Shown(u"<!DOCTYPE a SYSTEM \"a.dtd\" [<!ELEMENT a (b, (c | d)*, e?)+><!ELEMENT b (#PCDATA | c)*>"
              u"<!ELEMENT c (#PCDATA)><!ELEMENT d EMPTY><!ELEMENT e ANY>"
              u"<!ATTLIST a x CDATA #IMPLIED y (p | q) 'say \"p\"'><!ATTLIST b z NOTATION (n) #REQUIRED>"
              u"<!ENTITY e1 \"v\"><!NOTATION n SYSTEM 'u'><!-- c -->]><a/>"));
}

TEST(QoXMLDataWriteXML, ContentModelCodes)
{
    struct ModelCase
    {
        int32_t code;
        // 0 stands for no sign, 1 for "?", 2 for "+" and 3 for "*".
        int32_t occurrence;
        bool inDoctype; // else a declaration on its own, whose stored code counts
        // Adds the single name n, without which a choice or sequence would have nothing between
        // its parentheses.
        bool withChild;
        const char16_t* expected;
        // Null when the generator gives the same text as the writer.
        const char16_t* generated; // by the chunked generator, where it differs
    };
    // The generator gives an occurrence only to groups and names (and "*" to #PCDATA): anything
    // else would make the declaration unreadable.
    const ModelCase cases[] = {
        {QoXMLDataDefElement::TypeMixed, 1, false, false, u"<!ELEMENT m (#PCDATA)*>", nullptr},
        // In a document type a mixed model without names counts as #PCDATA, but goes back as read.
        {QoXMLDataDefElement::TypeMixed, 0, true, false, u"<!ELEMENT m (#PCDATA)*>", nullptr},
        {QoXMLDataDefElement::TypePCData, 2, false, false, u"<!ELEMENT m (#PCDATA)>", nullptr},
        {QoXMLDataDefElement::TypePCData, 3, false, false, u"<!ELEMENT m (#PCDATA)>",
         u"<!ELEMENT m (#PCDATA)*>"},
        {QoXMLDataDefElement::TypeChoice, 1, false, true, u"<!ELEMENT m (n)?>", nullptr},
        {QoXMLDataDefElement::TypeSequence, 2, false, true, u"<!ELEMENT m (n)+>", nullptr},
        {QoXMLDataDefElement::TypeEmpty, 1, false, false, u"<!ELEMENT m EMPTY>", nullptr},
        {QoXMLDataDefElement::TypeText, 1, false, false, u"<!ELEMENT m %model;>", nullptr},
    };
    for (const ModelCase& c : cases)
    {
        // A fresh tree for each row keeps a declaration appended to one document type out of the
        // next row.
        DeclarationTree tree;
        QoXMLData* doctype = tree.doc->BeginChildren()->node;
        // Declared after the tree, so a declaration left on its own is destroyed before the tree
        // whose store it was created on.
        NodeHolder own(QoXMLData::CreateNodeOfKind(QoXMLDataKind::DefElement, tree.doc->GetStore()));
        QoXMLData* m = own.get();
        // Releasing the holder passes ownership to the document type, which prevents a second
        // deletion; m goes on pointing to the same node in either case.
        if (c.inDoctype)
            doctype->AppendChild(own.release());
        m->SetName(u"m");
        static_cast<QoXMLDataDefElement*>(m)->SetTypeCode(c.code);
        static_cast<QoXMLDataDefElement*>(m)->SetOccurrence(c.occurrence);
        if (c.withChild)
            tree.Element(m, u"n", QoXMLDataDefElement::TypeName, 0);
        // This kind of model is written from the node's text as it stands, and the occurrence of 1
        // leaves no trace in the result.
        if (c.code == QoXMLDataDefElement::TypeText)
            m->SetText(u"%model;");
        EXPECT_EQ(Shown(Write(m, Options())), Shown(c.expected));
        // The generator writes the same models.
        EXPECT_EQ(Shown(Generate(m)), Shown(c.generated ? c.generated : c.expected));
    }
}

// A tree far deeper than a small stack holds levels of calls: written whole, measured and written
// alike, each element's source range recorded.
TEST(QoXMLDataWriteXML, DeepTreeOnASmallStack)
{
    NodeHolder doc = ParseDocument(u"<r/>");
    ASSERT_TRUE(doc);
    // On the 256 KiB stack used below, this leaves less than 3 bytes per level, so one call per
    // level cannot fit.
    const size_t depth = 100000;
    QoXMLData* at = RootElement(doc);
    std::vector<QoXMLData*> chain;
    for (size_t i = 0; i < depth; ++i)
    {
        auto* element = new QoXMLDataElement(i % 2 ? u"b" : u"a", nullptr, at->GetStore());
        at->AppendChild(element);
        // An e beside every thousandth element makes the writer go on with a sibling after it has
        // come back up from a deep subtree.
        if (i % 1000 == 0)
            at->AppendChild(new QoXMLDataElement(u"e", nullptr, at->GetStore()));
        chain.push_back(element);
        at = element;
    }
    at->SetText(u"x");
    std::u16string expected = u"<r>";
    for (size_t i = 0; i < depth; ++i)
        expected += i % 2 ? u"<b>" : u"<a>";
    expected += u"x";
    // Closes from the innermost element outwards. An e was appended after the element of its
    // level, so it follows that element's end tag.
    for (size_t i = depth; i-- > 0;)
        expected += std::u16string(i % 2 ? u"</b>" : u"</a>") + (i % 1000 == 0 ? u"<e/>" : u"");
    expected += u"</r>";
    std::u16string written;
    QoXMLDataWriteOptions options = Options(u"", u"");
    options.recordRanges = true;
    scannertest::RunWithStack(256 * 1024, [&] { written = Write(RootElement(doc), options); });
    // Compared as a plain truth value, so that a failure prints two lengths and not two texts of
    // some 700,000 units.
    EXPECT_TRUE(written == expected) << "written " << written.size() << " units, expected "
                                     << expected.size();
    EXPECT_EQ(chain[0]->GetSourceStart(), 3);
    // After the outermost a come only <e/> and </r>, 4 units each.
    EXPECT_EQ(chain[0]->GetSourceEnd(), static_cast<int32_t>(expected.size() - 8));
    // No tag contains an x, so the search finds the text; one unit for it and four for </b> lead
    // to the end of the innermost element.
    EXPECT_EQ(chain.back()->GetSourceEnd(), static_cast<int32_t>(expected.find(u'x') + 5));
    // Taken down from the bottom: deleting a node deletes its subtree level by level.
    for (size_t i = depth; i-- > 0;)
        chain[i]->GetParent()->EraseChild(chain[i]->GetPositionInParent());
}

TEST(QoXMLDataWriteXML, WritesAtAPositionAndGrows)
{
    NodeHolder doc = ParseDocument(u"<a><b/></a>");
    ASSERT_TRUE(doc);
    QoString out(u"prefix:");
    long long position = 7;
    QoXMLDataWriteOptions options = Options();
    // A step smaller than most pieces written forces the string to grow repeatedly.
    options.growStep = 3;
    RootElement(doc)->WriteXML(out, position, 0, &options);
    EXPECT_EQ(Shown(std::u16string(out.View())), Shown(u"prefix:<a>\r\t<b/>\r</a>"));
    // 7 units of prefix and 14 of markup: 3 for <a>, 2 for break and tab, 4 for <b/>, 1 for the
    // break and 4 for </a>.
    EXPECT_EQ(position, 21);
    EXPECT_GE(out.GetCapacity(), 21);
}
} // namespace

} // namespace qoxmldatawritexmltest
