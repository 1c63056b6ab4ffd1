#include "Libs/xmldata/src/QoXMLDataElement.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataelementlocationpathtest
{
using namespace xmldatatest;

// Element paths whose steps use only the prefixes of the document element, so that they still work
// where the element's own prefixes are unknown.

namespace
{
std::string PathOf(const QoXMLData* node, bool withPositions)
{
    QoString out(u"stale");
    node->GetLocationPath(out, withPositions);
    return out.ToUTF8String();
}

std::string LongStep(const std::string& local, const std::string& uri)
{
    return "child::*[local-name() = '" + local + "' and namespace-uri() = '" + uri + "']";
}

TEST(QoXMLDataElementLocationPath, StepsUseTheDocumentElementsPrefixes)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "root(@xmlns=urn:d,@xmlns:p=urn:p,@xmlns:both=urn:b,@xmlns:also=urn:b,"
                "p:a(b,x:c(@xmlns:x=urn:w,y:deep(@xmlns:y=urn:p)),d(@xmlns=urn:w,e),plain(@xmlns=,f)),"
                "both:g)");
    QoXMLData* root = Child(&doc, 0);
    QoXMLData* a = Child(root, 4);
    QoXMLData* b = Child(a, 0);
    QoXMLData* c = Child(a, 1);
    QoXMLData* deep = Child(c, 1);
    QoXMLData* d = Child(a, 2);
    QoXMLData* e = Child(d, 1);
    QoXMLData* f = Child(Child(a, 3), 1);
    QoXMLData* g = Child(root, 5);
    const std::string pa = "/root/p:a";

    struct Row
    {
        const char* what;
        const QoXMLData* node;
        std::string path;
    };
    const Row rows[] = {
        // The document element's default namespace gives bare local names.
        {"root", root, "/root"},
        {"prefixed", a, pa},
        {"default namespace below", b, pa + "/b"},
        // A namespace that the document element does not declare is named in full, at any depth.
        {"undeclared at the top", c, pa + "/" + LongStep("c", "urn:w")},
        {"default of an inner element", d, pa + "/" + LongStep("d", "urn:w")},
        {"below it", e, pa + "/" + LongStep("d", "urn:w") + "/" + LongStep("e", "urn:w")},
        // The element's own prefix does not matter, only its namespace.
        {"other prefix, known namespace", deep, pa + "/" + LongStep("c", "urn:w") + "/p:deep"},
        // No namespace: the local name, even where a default namespace is declared above.
        {"no namespace", f, pa + "/plain/f"},
        // Two prefixes for one namespace: the first in prefix order.
        {"two prefixes", g, "/root/also:g"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(PathOf(row.node, false), row.path) << row.what;
        EXPECT_EQ(PathOf(row.node, true), row.path) << row.what;
    }
}

TEST(QoXMLDataElementLocationPath, PrefixedDeclarationWinsOverTheDefault)
{
    // The default declaration sorts first; a prefix for the same namespace is still preferred.
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(@xmlns=urn:x,@xmlns:z=urn:x,child)");
    QoXMLData* r = Child(&doc, 0);
    EXPECT_EQ(PathOf(r, false), "/z:r");
    EXPECT_EQ(PathOf(Child(r, 2), false), "/z:r/z:child");
}

TEST(QoXMLDataElementLocationPath, PositionsAmongNamesakes)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(@xmlns:p=urn:p,item,p:item,item(sub),other,p:item)");
    QoXMLData* r = Child(&doc, 0);
    struct Row
    {
        const QoXMLData* node;
        const char* withPositions;
        const char* without;
    };
    const Row rows[] = {
        {r, "/r", "/r"},
        {Child(r, 1), "/r/item[1]", "/r/item"},
        // Namesakes share the qualified name as written.
        {Child(r, 2), "/r/p:item[1]", "/r/p:item"},
        {Child(r, 3), "/r/item[2]", "/r/item"},
        {Child(Child(r, 3), 0), "/r/item[2]/sub", "/r/item/sub"},
        {Child(r, 4), "/r/other", "/r/other"},
        {Child(r, 5), "/r/p:item[2]", "/r/p:item"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(PathOf(row.node, true), row.withPositions);
        EXPECT_EQ(PathOf(row.node, false), row.without);
    }
}

TEST(QoXMLDataElementLocationPath, TreesWithoutADocumentNode)
{
    // The topmost ancestor stands for the document element.
    QoXMLDataElement* top = new QoXMLDataElement(u"top", nullptr, nullptr);
    top->AppendNewAttribute(u"xmlns:t", u"urn:t");
    QoXMLData* inner = top->AppendNewElement(u"t:inner", nullptr);
    QoXMLData* other = inner->AppendNewElement(u"o:other", nullptr);
    other->AppendNewAttribute(u"xmlns:o", u"urn:o");
    EXPECT_EQ(PathOf(inner, true), "/top/t:inner");
    EXPECT_EQ(PathOf(other, true), "/top/t:inner/" + LongStep("other", "urn:o"));
    top->DeleteSelf();

    // A lone element is its own document element.
    QoXMLDataXMLDocStruct doc;
    QoXMLDataElement loose(u"q:e", nullptr, doc.GetStore());
    loose.AppendNewAttribute(u"xmlns:q", u"urn:q");
    EXPECT_EQ(PathOf(&loose, true), "/q:e");
}

TEST(QoXMLDataElementLocationPath, NamespaceWithAnApostropheStaysAValidLiteral)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "r(n:e(@xmlns:n=urn:it's))");
    QoXMLData* e = Child(Child(&doc, 0), 0);
    EXPECT_EQ(PathOf(e, false), "/r/child::*[local-name() = 'e' and namespace-uri() = \"urn:it's\"]");
}

} // namespace

} // namespace qoxmldataelementlocationpathtest
