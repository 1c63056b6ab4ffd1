// Expanded values of texts and attribute values from the entities a document declares: the values
// themselves, the references left as written, and the bounds on size, depth and cycles that stop an
// entity bomb early and in bounded memory. On the real ontologies with entity-declaring DOCTYPEs
// every attribute value and text must equal what libxml2 gives with entity substitution.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <sstream>
#include <string>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataEntityExpansion.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "tests/support/TestPaths.h"
#include "tests/support/NodeHolder.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataentityexpansiontest
{
namespace fs = std::filesystem;

namespace
{
// A document parsed by the driver with the data-tree builder: its DOCTYPE's declarations become
// declaration nodes.
NodeHolder ParseBuffer(const QoTextFrameBuffer& input)
{
    NodeHolder doc(QoXMLDataInitializer::Instance().CreateXMLDocStruct());
    QoXMLScannerDriver driver(false);
    EXPECT_TRUE(driver.ParseBufferIntoXMLData(doc.get(), input, QoXMLScannerDriver::ProductionDocument, false,
                                              false, false))
        << "production " << driver.GetLastError().production << " at " << driver.GetLastError().position;
    return doc;
}

NodeHolder Parse(const std::u16string& text)
{
    return ParseBuffer(
        QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true)));
}

// The file decoded through the buffers of the I/O layer, as the editor opens it.
QoTextFrameBuffer OpenText(const fs::path& file)
{
    const QoString location = QoString::FromUTF8(file.string());
    QoIOEventHandler* handler = &QoIODefaultEventHandler::Instance();
    QoIORecoder decoder;
    CreateIODecoder(decoder, QoResourceIdentifier(location), handler, QoIODecoderOptions());
    QoTextFrameBuffer text;
    CreateRecodingFileBuffer(text, decoder, location, handler, QoIOAccessOptions());
    return text;
}

QoXMLData* FirstOfKind(QoXMLData* node, int32_t kind)
{
    if (node->GetKind() == kind)
        return node;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        if (QoXMLData* found = FirstOfKind(pos->node, kind))
            return found;
    return nullptr;
}

// The expanded content of an element: its own text, or its first text child.
std::string ContentValue(QoXMLData* element)
{
    if (element->GetText()[0] != 0)
        return Utf8(element->GetValue());
    QoXMLData* text = FirstOfKind(element, QoXMLDataKind::Text);
    return text != nullptr ? Utf8(text->GetValue()) : std::string("(no text)");
}

struct ValueCase
{
    const char* what;
    const char16_t* subset; // declarations
    const char16_t* value;  // the attribute value and the element's text as written
    const char* attribute;  // expected values
    const char* text;
};

const ValueCase valueCases[] = {
    {"namespace entity", u"<!ENTITY owl 'http://www.w3.org/2002/07/owl#'>", u"&owl;Thing",
     "http://www.w3.org/2002/07/owl#Thing", "http://www.w3.org/2002/07/owl#Thing"},
    {"entity within an entity", u"<!ENTITY a '&b;-&b;'><!ENTITY b 'x'>", u"[&a;]", "[x-x]", "[x-x]"},
    {"character references of the literal decode first", u"<!ENTITY e '&#38;#38;'>", u"&e;", "&", "&"},
    {"predefined and character references", u"<!ENTITY e 'v'>", u"&lt;&#x41;&#66;&gt;&quot;", "<AB>\"",
     "<AB>\""},
    {"characters above the BMP", u"<!ENTITY e '&#x1F600;'>", u"&e;", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"undeclared entity stays", u"<!ENTITY e 'v'>", u"&nope;&e;", "&nope;v", "&nope;v"},
    {"external entity stays", u"<!ENTITY x SYSTEM 'x.xml'>", u"a&x;", "a&x;", "a&x;"},
    {"parameter entity is no general entity", u"<!ENTITY % p 'v'>", u"&p;", "&p;", "&p;"},
    {"markup in a replacement stays unexpanded", u"<!ENTITY m '&#60;b/>'>", u"&m;", "&m;", "&m;"},
    {"first declaration holds", u"<!ENTITY e 'one'><!ENTITY e 'two'>", u"&e;", "one", "one"},
    {"white space in attributes", u"<!ENTITY e 'a\tb'>", u"x\ty&#9;&e;", "x y\ta b", "x\ty\ta\tb"},
};

TEST(QoXMLDataEntityExpansion, ValuesOfAttributesAndTexts)
{
    for (const ValueCase& c : valueCases)
    {
        SCOPED_TRACE(c.what);
        const std::u16string text =
            std::u16string(u"<!DOCTYPE r [") + c.subset + u"]><r a=\"" + c.value + u"\">" + c.value + u"</r>";
        NodeHolder doc = Parse(text.c_str());
        QoXMLDataEntityError error;
        ASSERT_EQ(QoXMLDataExpandEntities(doc.get(), QoXMLDataEntityLimits(), &error),
                  QoXMLDataEntityResult::Done);
        QoXMLData* attribute = FirstOfKind(doc.get(), QoXMLDataKind::Attribute);
        QoXMLData* textNode = FirstOfKind(doc.get(), QoXMLDataKind::Element);
        ASSERT_NE(attribute, nullptr);
        ASSERT_NE(textNode, nullptr);
        EXPECT_EQ(Utf8(attribute->GetValue()), c.attribute);
        EXPECT_EQ(ContentValue(textNode), c.text);
        // The tree keeps what was written.
        EXPECT_EQ(QoString(attribute->GetText()), QoString(c.value));
    }
}

std::u16string Number(int n)
{
    return QoString::FromUTF8(std::to_string(n)).c_str();
}

// "billion laughs": each level ten references to the one below.
std::u16string EntityBomb(int levels)
{
    std::u16string text = u"<!DOCTYPE r [<!ENTITY lol0 'lol'>";
    for (int i = 1; i < levels; ++i)
    {
        std::u16string value;
        for (int k = 0; k < 10; ++k)
            value += u"&lol" + Number(i - 1) + u";";
        text += u"<!ENTITY lol" + Number(i) + u" '" + value + u"'>";
    }
    const std::u16string top = u"&lol" + Number(levels - 1) + u";";
    return text + u"]><r a='" + top + u"'>" + top + u"</r>";
}

long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(QoXMLDataEntityExpansion, EntityBombStopsWithAnErrorInBoundedMemory)
{
    NodeHolder doc = Parse(EntityBomb(10).c_str());
    const long before = PeakResidentKilobytes();
    QoXMLDataEntityError error;
    EXPECT_EQ(QoXMLDataExpandEntities(doc.get(), QoXMLDataEntityLimits(), &error),
              QoXMLDataEntityResult::TooLarge);
    EXPECT_EQ(error.result, QoXMLDataEntityResult::TooLarge);
    EXPECT_EQ(Utf8(error.entityName.c_str()), "lol9");
    ASSERT_NE(error.node, nullptr);
    EXPECT_EQ(error.node->GetKind(), QoXMLDataKind::Attribute);
    EXPECT_EQ(QoString(error.node->GetValue()), QoString(u"&lol9;")); // no value was set
    // A billion units would be two gigabytes; the default bound allows a few million.
    EXPECT_LT(PeakResidentKilobytes() - before, 256L * 1024);

    // A small bomb within the bound expands completely.
    NodeHolder small = Parse(EntityBomb(4).c_str());
    ASSERT_EQ(QoXMLDataExpandEntities(small.get(), QoXMLDataEntityLimits(), nullptr),
              QoXMLDataEntityResult::Done);
    EXPECT_EQ(ContentValue(FirstOfKind(small.get(), QoXMLDataKind::Element)).size(), 3000u);
    // And fails under a bound just below its size.
    QoXMLDataEntityLimits tight;
    tight.floorUnits = 2999;
    tight.amplification = 0;
    EXPECT_EQ(QoXMLDataExpandEntities(small.get(), tight, nullptr), QoXMLDataEntityResult::TooLarge);
    tight.floorUnits = 6000; // the attribute and the text
    EXPECT_EQ(QoXMLDataExpandEntities(small.get(), tight, nullptr), QoXMLDataEntityResult::Done);
}

TEST(QoXMLDataEntityExpansion, DepthAndCycles)
{
    // e0 refers to e1, ... e49 is "x".
    std::u16string chain = u"<!DOCTYPE r [";
    for (int i = 0; i < 50; ++i)
    {
        const std::u16string n = Number(i);
        const std::u16string next = Number(i + 1);
        chain += u"<!ENTITY e" + n + u" '" + (i == 49 ? std::u16string(u"x") : u"&e" + next + u";") + u"'>";
    }
    chain += u"]><r>&e0;</r>";
    NodeHolder doc = Parse(chain.c_str());
    QoXMLDataEntityError error;
    EXPECT_EQ(QoXMLDataExpandEntities(doc.get(), QoXMLDataEntityLimits(), &error),
              QoXMLDataEntityResult::TooDeep);
    EXPECT_EQ(Utf8(error.entityName.c_str()), "e0");
    QoXMLDataEntityLimits deep;
    deep.maxDepth = 50;
    EXPECT_EQ(QoXMLDataExpandEntities(doc.get(), deep, nullptr), QoXMLDataEntityResult::Done);
    EXPECT_EQ(ContentValue(FirstOfKind(doc.get(), QoXMLDataKind::Element)), "x");

    // An entity expanded once near the top is still too deep under a long chain.
    std::u16string reused = chain;
    reused.replace(reused.find(u"<r>&e0;</r>"), 11, u"<r><a>&e20;</a><b>&e0;</b></r>");
    NodeHolder again = Parse(reused.c_str());
    QoXMLDataEntityError late;
    EXPECT_EQ(QoXMLDataExpandEntities(again.get(), QoXMLDataEntityLimits(), &late),
              QoXMLDataEntityResult::TooDeep);
    EXPECT_EQ(Utf8(late.entityName.c_str()), "e0");

    const struct
    {
        const char16_t* subset;
        const char* name;
    } cycles[] = {{u"<!ENTITY a '&a;'>", "a"},
                  {u"<!ENTITY a 'x&b;'><!ENTITY b '&c;'><!ENTITY c '&a;'>", "a"}};
    for (const auto& c : cycles)
    {
        NodeHolder cyclic = Parse((std::u16string(u"<!DOCTYPE r [") + c.subset + u"]><r a='&a;'/>").c_str());
        QoXMLDataEntityError cycle;
        EXPECT_EQ(QoXMLDataExpandEntities(cyclic.get(), deep, &cycle), QoXMLDataEntityResult::Recursive);
        EXPECT_EQ(Utf8(cycle.entityName.c_str()), c.name);
    }
}

// ---- real ontologies against libxml2 with entity substitution ----

std::string Flatten(QoXMLData* node)
{
    std::string out;
    const int32_t kind = node->GetKind();
    if (kind == QoXMLDataKind::Element)
    {
        out += "<" + Utf8(node->GetName());
        // Namespace declarations first, as libxml2 keeps them apart from the other attributes.
        for (bool declarations : {true, false})
            for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
            {
                if (pos->node->GetKind() != QoXMLDataKind::Attribute)
                    continue;
                const std::string name = Utf8(pos->node->GetName());
                if ((name == "xmlns" || name.rfind("xmlns:", 0) == 0) == declarations)
                    out += " " + name + "=" + Utf8(pos->node->GetValue());
            }
        out += ">";
        // An element whose content is one text holds it itself.
        if (node->GetText()[0] != 0)
            out += Utf8(node->GetValue());
    }
    if (kind == QoXMLDataKind::Text || kind == QoXMLDataKind::CData)
        return Utf8(node->GetValue());
    if (kind == QoXMLDataKind::Attribute || kind == QoXMLDataKind::Comment || kind == QoXMLDataKind::PI ||
        kind == QoXMLDataKind::Doctype || kind == QoXMLDataKind::XMLDecl)
        return "";
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        out += Flatten(pos->node);
    if (kind == QoXMLDataKind::Element)
        out += "</>";
    return out;
}

std::string QualifiedName(xmlNode* n)
{
    std::string name = reinterpret_cast<const char*>(n->name);
    if (n->ns != nullptr && n->ns->prefix != nullptr)
        name = reinterpret_cast<const char*>(n->ns->prefix) + (":" + name);
    return name;
}

std::string Flatten(xmlNode* node)
{
    std::string out;
    for (xmlNode* n = node; n != nullptr; n = n->next)
    {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            out += reinterpret_cast<const char*>(n->content);
        if (n->type != XML_ELEMENT_NODE)
            continue;
        out += "<" + QualifiedName(n);
        for (xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next)
            out += std::string(" xmlns") +
                   (ns->prefix ? ":" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "") + "=" +
                   reinterpret_cast<const char*>(ns->href);
        for (xmlAttr* a = n->properties; a != nullptr; a = a->next)
        {
            xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
            out += " " + QualifiedName(reinterpret_cast<xmlNode*>(a)) + "=" +
                   reinterpret_cast<const char*>(value);
            xmlFree(value);
        }
        out += ">" + Flatten(n->children) + "</>";
    }
    return out;
}

TEST(QoXMLDataEntityExpansion, RealOntologiesAgreeWithLibxml2)
{
#ifndef QO_TESTDATA_DIR
    GTEST_SKIP() << "QO_TESTDATA_DIR is not set: the ontologies are not available";
#else
    const fs::path folder = fs::path(QO_TESTDATA_DIR) / "ontologies";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no ontologies at " << folder;
    for (const char* name : {"dc.rdfs", "eor.rdfs", "owl.owl", "rdfs.rdfs"})
    {
        SCOPED_TRACE(name);
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        NodeHolder doc = ParseBuffer(OpenText(folder / name));
        ASSERT_NE(FirstOfKind(doc.get(), QoXMLDataKind::DefEntity), nullptr)
            << "no entity declaration was built";
        ASSERT_EQ(QoXMLDataExpandEntities(doc.get(), QoXMLDataEntityLimits(), nullptr),
                  QoXMLDataEntityResult::Done);
        // Namespace declarations are attributes in our tree and xmlns in libxml2's: compare in one form.
        std::string ours = Flatten(doc.get());
        xmlDoc* peer = xmlReadMemory(bytes.str().data(), static_cast<int>(bytes.str().size()), name, nullptr,
                                     XML_PARSE_NOENT | XML_PARSE_NONET);
        ASSERT_NE(peer, nullptr);
        const std::string theirs = Flatten(xmlDocGetRootElement(peer));
        xmlFreeDoc(peer);
        EXPECT_EQ(ours, theirs);
    }
#endif
}
} // namespace

} // namespace qoxmldataentityexpansiontest
