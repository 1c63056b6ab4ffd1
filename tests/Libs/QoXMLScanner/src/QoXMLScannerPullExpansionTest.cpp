// Expanded values of pulled texts, attribute values and simple content: they come from the internal
// entities that the prolog declares, equal what the data tree's expansion gives the fully scanned
// tree, and an entity bomb or a cycle is an error thrown at the reference by the value that meets it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/EntityBomb.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerpullexpansiontest
{
namespace pullexpansion
{
struct DeleteDocument
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using Document = std::unique_ptr<QoXMLScannerPullXMLDataXMLDocStruct, DeleteDocument>;

Document Open(const std::u16string& text, uint64_t window, bool placeholder = false)
{
    QoXMLScannerDriver driver(false);
    QoTextFrameBuffer buffer =
        window == 0 ? QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true))
                    : QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, window, false));
    return Document(driver.CreatePullDocument(buffer, placeholder));
}

bool Blank(const char16_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        if (*text != u' ' && *text != u'\t' && *text != u'\r' && *text != u'\n')
            return false;
    return true;
}

// The values of the texts, attribute values and simple contents under node in document order, one
// a line, walked by the stepping rule so that a pull document holds one child per level.
void Values(QoXMLData* node, std::u16string& out)
{
    if (node->IsElement())
    {
        // The children first: asking for them decides whether the content is the element's text.
        QoXMLDataChildPos pos = node->BeginChildren();
        if (!Blank(node->GetText()))
            out += u"s:" + std::u16string(node->GetValue()) + u"\n";
        for (; !node->IsEnd(pos); QoXMLData::StepAfterVisit(pos))
            Values(pos->node, out);
        return;
    }
    switch (node->GetKind())
    {
    case QoXMLDataKind::Attribute:
        out += u"@" + std::u16string(node->GetName()) + u"=" + node->GetValue() + u"\n";
        return;
    case QoXMLDataKind::Text:
        if (!Blank(node->GetText()))
            out += u"t:" + std::u16string(node->GetValue()) + u"\n";
        return;
    case QoXMLDataKind::Doctype:
    case QoXMLDataKind::XMLDecl:
        return;
    default:
        break;
    }
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); QoXMLData::StepAfterVisit(pos))
        Values(pos->node, out);
}

// The same values from the fully scanned tree after the data tree's expansion.
std::u16string ExpandedTreeValues(const std::u16string& text)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    EXPECT_TRUE(driver.ParseBufferIntoXMLData(
        doc.get(), QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true)),
        QoXMLScannerDriver::ProductionDocument, false, false, false));
    EXPECT_EQ(QoXMLDataExpandEntities(doc.get(), QoXMLDataEntityLimits(), nullptr),
              QoXMLDataEntityResult::Done);
    std::u16string out;
    Values(doc.get(), out);
    return out;
}

std::string ExpansionUtf8(const std::u16string& text)
{
    return QoString(text.c_str()).ToUTF8String();
}

const char16_t* const ExpansionDTD = u"<!DOCTYPE r [\n"
                                     u"<!ENTITY e 'E'>\n"
                                     u"<!ENTITY nest '[&e;&#65;&amp;]'>\n"
                                     u"<!ENTITY empty ''>\n"
                                     u"<!ENTITY ext SYSTEM 'ext.xml'>\n"
                                     u"<!ENTITY mark '<b/>'>\n"
                                     u"<!ENTITY e 'second declaration'>\n"
                                     u"]>\n";
} // namespace pullexpansion

TEST(QoXMLScannerPullExpansionTest, ValuesEqualTheDataTreesExpansionInMemoryAndInWindowsOfSeven)
{
    using namespace pullexpansion;
    struct Case
    {
        const char16_t* body;
        const char* expected;
    };
    const Case cases[] = {
        // simple content, a text run among elements, the first declaration holding
        {u"<r>a&e;b</r>", "s:aEb\n"},
        {u"<r><x/>1&nest;2<y/>&lt;&#x263A;&gt;</r>", "t:1[EA&]2\nt:<\xE2\x98\xBA>\n"},
        // undeclared, external and markup-holding entities stay as written; an empty one vanishes
        {u"<r>[&undeclared;|&ext;|&mark;|&empty;]</r>", "s:[&undeclared;|&ext;|&mark;|]\n"},
        // attribute values: references replaced, white space normalised
        {u"<r a='x&e;\ty' b=\"&nest;\"><c d='&#10;&amp;'/></r>", "@a=xE y\n@b=[EA&]\n@d=\n&\n"},
        // attributes beside simple content make it a text child
        {u"<r a='1'>&e;&e;</r>", "@a=1\nt:EE\n"},
        // no reference: the value is the text as written
        {u"<r>plain <i>text</i></r>", "t:plain \ns:text\n"},
    };
    for (const Case& c : cases)
    {
        const std::u16string text = std::u16string(ExpansionDTD) + c.body;
        SCOPED_TRACE(ExpansionUtf8(text));
        const std::u16string tree = ExpandedTreeValues(text);
        EXPECT_EQ(ExpansionUtf8(tree), c.expected);
        for (uint64_t window : {0, 7})
        {
            Document doc = Open(text, window);
            ASSERT_NE(doc, nullptr);
            std::u16string pulled;
            Values(doc.get(), pulled);
            EXPECT_EQ(ExpansionUtf8(pulled), ExpansionUtf8(tree)) << "window " << window;
        }
    }
}

TEST(QoXMLScannerPullExpansionTest, ARestartedElementExpandsItsContentAgain)
{
    using namespace pullexpansion;
    const std::u16string text = std::u16string(ExpansionDTD) + u"<r>&nest;</r>";
    Document doc = Open(text, 7);
    ASSERT_NE(doc, nullptr);
    QoXMLData* root = doc->GetRootElement();
    EXPECT_EQ(ExpansionUtf8(root->GetValue()), "[EA&]");
    root->AttachScanContext(nullptr);
    EXPECT_EQ(ExpansionUtf8(root->GetText()), "&nest;");
    EXPECT_EQ(ExpansionUtf8(root->GetValue()), "[EA&]");
}

TEST(QoXMLScannerPullExpansionTest, PlaceholderTextIsNotExpanded)
{
    using namespace pullexpansion;
    const std::u16string text = std::u16string(ExpansionDTD) + u"<r><x/>a&e;b</r>";
    Document doc = Open(text, 0, true);
    ASSERT_NE(doc, nullptr);
    std::u16string pulled;
    Values(doc.get(), pulled);
    EXPECT_EQ(ExpansionUtf8(pulled), "t:.&e;.\n");
}

// An entity bomb, a cycle and a nesting too deep end the expansion of the value that meets them: the
// walk gets a kind-4 error placed at the reference in the document, and the values before it were
// fine. The fully scanned tree's expansion fails on the same entity.
TEST(QoXMLScannerPullExpansionTest, CrossingABoundIsAnErrorAtTheReference)
{
    using namespace pullexpansion;
    const std::u16string laughs = u"<!DOCTYPE r [" + QoEntityBombDeclarations(u"l", u"lol") + u"]>";
    std::u16string deep = u"<!DOCTYPE r [<!ENTITY d0 'x'>";
    for (int i = 1; i <= 45; ++i)
    {
        const std::string decl = "<!ENTITY d" + std::to_string(i) + " '&d" + std::to_string(i - 1) + ";'>";
        deep += QoString::FromUTF8(decl).c_str();
    }
    deep += u"]>";
    struct Case
    {
        std::u16string text;
        const char16_t* reference;
        const char* entity;
        const char* before; // what the walk met first
        bool rootAttribute;
    };
    const Case cases[] = {
        {laughs + u"<r><ok/>fine<x>&l9;</x></r>", u"&l9;", "l9", "t:fine\n", false},
        {laughs + u"<r a='&l9;'/>", u"&l9;", "l9", "", true},
        {laughs + u"<r><x a='y&l9;'/></r>", u"&l9;", "l9", "", false},
        {u"<!DOCTYPE r [<!ENTITY a '&b;'><!ENTITY b '-&a;'>]><r><y/>x&a;</r>", u"&a;", "a", "", false},
        {deep + u"<r>&d45;</r>", u"&d45;", "d45", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entity);
        NodeHolder tree(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
        QoXMLScannerDriver driver(false);
        ASSERT_TRUE(driver.ParseBufferIntoXMLData(
            tree.get(),
            QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(c.text.data(), c.text.size(), true)),
            QoXMLScannerDriver::ProductionDocument, false, false, false));
        QoXMLDataEntityError treeError;
        EXPECT_NE(QoXMLDataExpandEntities(tree.get(), QoXMLDataEntityLimits(), &treeError),
                  QoXMLDataEntityResult::Done);
        EXPECT_EQ(treeError.entityName.ToUTF8String(), c.entity);

        for (uint64_t window : {0, 7})
        {
            QoXMLScannerDriver pullDriver(false);
            Document doc(
                pullDriver.CreatePullDocument(QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(
                                                  c.text, window == 0 ? c.text.size() : window, false)),
                                              false));
            std::u16string pulled;
            auto check = [&](const QoXMLScannerError& error)
            {
                EXPECT_EQ(error.kind, QoXMLScannerError::KindRecursionLimit);
                EXPECT_EQ(error.firstText.ToUTF8String(), c.entity);
                EXPECT_EQ(error.position, c.text.rfind(c.reference));
                EXPECT_EQ(error.length, std::u16string(c.reference).size());
            };
            if (doc == nullptr)
            {
                // The root's own attributes are expanded as the document opens.
                EXPECT_TRUE(c.rootAttribute);
                check(pullDriver.GetLastError());
                continue;
            }
            EXPECT_FALSE(c.rootAttribute);
            try
            {
                Values(doc.get(), pulled);
                ADD_FAILURE() << "no error: " << ExpansionUtf8(pulled).substr(0, 200);
            }
            catch (const QoXMLScannerError& error)
            {
                check(error);
            }
            EXPECT_EQ(ExpansionUtf8(pulled).rfind(c.before, 0), 0u) << ExpansionUtf8(pulled);
        }
    }
}

} // namespace qoxmlscannerpullexpansiontest
