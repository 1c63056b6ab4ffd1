// The prefixes that a generated document's names get, and the declarations written for them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorNamespacePrefixMap.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "tests/support/NodeHolder.h"

namespace
{
const char16_t* const XS = u"http://www.w3.org/2001/XMLSchema";
const char16_t* const XSI = u"http://www.w3.org/2001/XMLSchema-instance";
const char16_t* const XML = u"http://www.w3.org/XML/1998/namespace";

// One recorded namespace: its wanted prefix (null: none) and whether the prefix was declared.
struct Add
{
    const char16_t* ns;
    const char16_t* prefix;
    bool declared;
};

struct PrefixCase
{
    const char* name;
    std::vector<Add> adds;
    // Namespace and the prefix GetPrefix gives it (default not allowed).
    std::vector<std::pair<const char16_t*, const char16_t*>> expected;
};

// The attributes of an element as "name=value" lines, in order.
std::u16string Attributes(const QoXMLData* element)
{
    std::u16string out;
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (pos->node->IsAttribute())
            out += std::u16string(pos->node->GetName()) + u"=" + pos->node->GetText() + u"\n";
    return out;
}

QoXMLData* NewElement(QoXMLData* parent, const char16_t* name)
{
    auto* element = new QoXMLDataElement(name, nullptr, parent->GetStore());
    parent->AppendChild(element);
    return element;
}
} // namespace

TEST(NamespacePrefixMap, PrefixesAreKeptOrInvented)
{
    const PrefixCase cases[] = {
        {"a free declared prefix is kept", {{u"urn:a", u"a", true}}, {{u"urn:a", u"a"}}},
        {"a taken prefix gives a numbered one",
         {{u"urn:a", u"p", true}, {u"urn:b", u"p", true}},
         {{u"urn:a", u"p"}, {u"urn:b", u"n1"}}},
        {"a prefix that was not declared is not kept", {{u"urn:a", u"a", false}}, {{u"urn:a", u"n1"}}},
        {"the schema namespace tries xs, then xsd",
         {{u"urn:a", u"xs", true}, {XS, u"q", false}},
         {{XS, u"xsd"}}},
        {"the schema namespace takes xs when free", {{XS, nullptr, false}}, {{XS, u"xs"}}},
        {"the instance namespace tries xsi", {{XSI, nullptr, false}}, {{XSI, u"xsi"}}},
        {"xsi taken: a numbered prefix", {{u"urn:a", u"xsi", true}, {XSI, nullptr, false}}, {{XSI, u"n1"}}},
        // Numbers go in namespace order, not the order of recording, and skip declared ones.
        {"numbers follow namespace order and skip taken ones",
         {{u"urn:c", nullptr, false},
          {u"urn:z", u"n2", true},
          {u"urn:a", nullptr, false},
          {u"urn:b", nullptr, false}},
         {{u"urn:a", u"n1"}, {u"urn:b", u"n3"}, {u"urn:c", u"n4"}, {u"urn:z", u"n2"}}},
        {"the first prefix of a namespace stays",
         {{u"urn:a", u"a", true}, {u"urn:a", u"b", true}},
         {{u"urn:a", u"a"}}},
        // A namespace waiting for a prefix takes a later declared one.
        {"a waiting namespace takes a later declaration",
         {{u"urn:a", nullptr, false}, {u"urn:a", u"late", true}},
         {{u"urn:a", u"late"}}},
    };
    for (const PrefixCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoXMLValidatorNamespacePrefixMap map;
        for (const Add& a : c.adds)
            map.AddNamespace(QoSymbol(a.ns), a.prefix, a.declared);
        // Assigned together first, so that the numbering is the map's, not the asking order.
        map.AssignPrefixes();
        for (const auto& [ns, prefix] : c.expected)
            EXPECT_EQ(map.GetPrefix(QoSymbol(ns), false), std::u16string(prefix));
    }
}

TEST(NamespacePrefixMap, DefaultDeclarationBecomesDefaultAndStillGetsAPrefix)
{
    QoXMLValidatorNamespacePrefixMap map;
    map.AddNamespace(QoSymbol(u"urn:d"), u"", true);
    map.AddNamespace(QoSymbol(u"urn:e"), u"", true); // the empty prefix is taken: waits for a number
    map.AssignPrefixes();
    EXPECT_EQ(std::u16string(map.GetDefaultNamespace().c_str()), u"urn:d");
    // Elements may use the default; attributes need the namespace's own prefix.
    EXPECT_EQ(map.GetPrefix(QoSymbol(u"urn:d"), true), u"");
    EXPECT_TRUE(map.IsDefaultUsed());
    EXPECT_EQ(map.GetPrefix(QoSymbol(u"urn:d"), false), u"n1");
    EXPECT_EQ(map.GetPrefix(QoSymbol(u"urn:e"), true), u"n2");
    // No namespace has no prefix and is not recorded.
    EXPECT_EQ(map.GetPrefix(QoSymbol(), true), u"");
    EXPECT_EQ(map.GetEntries().size(), 2u);

    NodeHolder document = NewDocument();
    QoXMLData* root = NewElement(document.get(), u"r");
    EXPECT_EQ(map.DeclareNamespaces(root, nullptr), 3u);
    EXPECT_EQ(Attributes(root), u"xmlns=urn:d\nxmlns:n1=urn:d\nxmlns:n2=urn:e\n");
}

TEST(NamespacePrefixMap, DeclarationsFromAnElement)
{
    NodeHolder document = NewDocument();
    QoXMLData* schema = NewElement(document.get(), u"xs:schema");
    schema->AppendNewAttribute(u"xmlns", u"urn:first");
    schema->AppendNewAttribute(u"xmlns:a", u"urn:a");
    schema->AppendNewAttribute(u"xmlns", u"urn:second");
    schema->AppendNewAttribute(u"other", u"urn:not");
    schema->AppendNewAttribute(u"xmlns:xs", XS);

    QoXMLValidatorNamespacePrefixMap map;
    map.AddNamespaceDeclarations(schema, false);
    map.AssignPrefixes();
    // Only the first default declaration counts; the second namespace waits for a number.
    EXPECT_EQ(std::u16string(map.GetDefaultNamespace().c_str()), u"urn:first");
    EXPECT_EQ(map.GetPrefix(QoSymbol(u"urn:a"), false), u"a");
    EXPECT_EQ(map.GetPrefix(QoSymbol(XS), false), u"xs");
    EXPECT_EQ(map.Find(QoSymbol(u"urn:not")), nullptr);
    const std::u16string second = map.GetPrefix(QoSymbol(u"urn:second"), false);
    const std::u16string first = map.GetPrefix(QoSymbol(u"urn:first"), false);
    EXPECT_EQ(first, u"n1");
    EXPECT_EQ(second, u"n2");

    // With the default chosen elsewhere, no default declaration is taken as declared.
    QoXMLValidatorNamespacePrefixMap other;
    other.AddNamespaceDeclarations(schema, true);
    other.AssignPrefixes();
    EXPECT_EQ(other.GetDefaultNamespace().GetPointer(), nullptr);
    EXPECT_FALSE(other.IsPrefixTaken(u""));
    // The order of recording is kept beside the namespace order.
    std::vector<std::u16string> order;
    for (const auto* e : other.GetEntriesInRecordOrder())
        order.emplace_back(e->ns.c_str());
    EXPECT_EQ(order, (std::vector<std::u16string>{u"urn:first", u"urn:a", u"urn:second", XS}));
}

TEST(NamespacePrefixMap, DeclareNamespacesWritesOnlyWhatIsNeeded)
{
    NodeHolder document = NewDocument();
    QoXMLData* outer = NewElement(document.get(), u"outer");
    outer->AppendNewAttribute(u"xmlns:a", u"urn:a");
    outer->AppendNewAttribute(u"xmlns:b", u"urn:elsewhere");
    outer->AppendNewAttribute(u"xmlns", u"urn:d");
    QoXMLData* root = NewElement(outer, u"root");
    root->AppendChild(new QoXMLDataElement(u"child", nullptr, root->GetStore()));

    QoXMLValidatorNamespacePrefixMap map;
    map.AddNamespace(QoSymbol(XML), u"xml", true);
    map.AddNamespace(QoSymbol(u"urn:a"), u"a", true);
    map.AddNamespace(QoSymbol(u"urn:b"), u"b", true);
    map.AddNamespace(QoSymbol(u"urn:d"), u"", true);
    map.AddNamespace(QoSymbol(u"urn:unused"), u"u", true);
    map.AddNamespace(QoSymbol(u"urn:q&\"<"), u"q", true);
    for (const char16_t* ns : {XML, u"urn:a", u"urn:b", u"urn:q&\"<"})
        map.GetPrefix(QoSymbol(ns), false);
    map.GetPrefix(QoSymbol(u"urn:d"), true);

    EXPECT_EQ(map.DeclareNamespaces(root, nullptr), 2u);
    // The XML namespace never; a, bound the same way above, not again; the default in scope is the
    // same; b, bound above to another namespace, is declared again here; unused ones are not;
    // values are escaped as the data tree keeps them. Declarations go before the child.
    EXPECT_EQ(Attributes(root), u"xmlns:b=urn:b\nxmlns:q=urn:q&amp;&quot;&lt;\n");
    EXPECT_TRUE(root->BeginChildren()->node->IsAttribute());

    // A default in scope that names another namespace is overridden.
    QoXMLData* other = NewElement(document.get(), u"other");
    other->AppendNewAttribute(u"xmlns", u"urn:not-d");
    QoXMLData* inner = NewElement(other, u"inner");
    QoXMLValidatorNamespacePrefixMap defaults;
    defaults.AddNamespace(QoSymbol(u"urn:d"), u"", true);
    defaults.AssignPrefixes();
    defaults.GetPrefix(QoSymbol(u"urn:d"), true);
    EXPECT_EQ(defaults.DeclareNamespaces(inner, nullptr), 1u);
    EXPECT_EQ(Attributes(inner), u"xmlns=urn:d\n");
}

TEST(NamespacePrefixMap, PrefixAtNodeUsesTheScopeFirst)
{
    NodeHolder document = NewDocument();
    QoXMLData* outer = NewElement(document.get(), u"outer");
    outer->AppendNewAttribute(u"xmlns:a", u"urn:a");
    outer->AppendNewAttribute(u"xmlns:c", u"urn:c");
    outer->AppendNewAttribute(u"xmlns", u"urn:d");
    QoXMLData* inner = NewElement(outer, u"inner");
    inner->AppendNewAttribute(u"xmlns:a", u"urn:other"); // rebinds a below outer

    QoXMLValidatorNamespacePrefixMap map;
    bool hasDefault = false;
    EXPECT_EQ(map.GetPrefixAtNode(inner, QoSymbol(u"urn:c"), hasDefault, false), u"c");
    EXPECT_EQ(map.GetPrefixAtNode(inner, QoSymbol(u"urn:d"), hasDefault, true), u"");
    EXPECT_EQ(map.GetPrefixAtNode(inner, QoSymbol(XML), hasDefault, false), u"xml");
    // a is rebound at inner, so urn:a has no prefix there: the map makes one.
    EXPECT_EQ(map.GetPrefixAtNode(inner, QoSymbol(u"urn:a"), hasDefault, false), u"n1");
    // The default in scope may not serve when the default is not allowed.
    EXPECT_EQ(map.GetPrefixAtNode(inner, QoSymbol(u"urn:d"), hasDefault, false), u"n2");
    // No namespace: the flag tells that a default must be undeclared.
    EXPECT_EQ(map.GetPrefixAtNode(inner, QoSymbol(), hasDefault, true), u"");
    EXPECT_TRUE(hasDefault);
    QoXMLData* plain = NewElement(document.get(), u"plain");
    EXPECT_EQ(map.GetPrefixAtNode(plain, QoSymbol(), hasDefault, true), u"");
    EXPECT_FALSE(hasDefault);
    // Without a node: the map alone.
    EXPECT_EQ(map.GetPrefixAtNode(nullptr, QoSymbol(u"urn:c"), hasDefault, false), u"n3");
}
