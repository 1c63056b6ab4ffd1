#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatanamespacequeriestest
{
using namespace xmldatatest;

namespace
{
const char16_t XmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";

// prefix -> "text of the declaration" and, for checks of identity, the declarations themselves.
std::map<std::string, std::string> Texts(const QoXMLDataScopeRecord::PrefixMap& map)
{
    std::map<std::string, std::string> out;
    for (const auto& [prefix, declaration] : map)
        out[Utf8(prefix)] = Utf8(declaration->GetText());
    return out;
}

// Every key must point into the name of the declaration it stands for.
void ExpectKeysIntoNames(const QoXMLDataScopeRecord::PrefixMap& map)
{
    for (const auto& [prefix, declaration] : map)
        EXPECT_EQ(prefix, QoXMLDataScopeRecord::DeclaredPrefix(declaration->GetName())) << Utf8(prefix);
}

std::string Prefix(const char16_t* prefix)
{
    return prefix ? "'" + Utf8(prefix) + "'" : "null";
}

// ---- scope-record primitives ----

TEST(QoXMLDataScopeRecordPrimitives, EraseClearAndEmptiness)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@xmlns=urn:d,@xmlns:p=urn:p,@xml:lang=en)");
    QoXMLData* e = Child(&doc, 0);
    QoXMLDataScopeRecord* scope = e->GetScopeRecord();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->ErasePrefix(u"q"), 0u);
    EXPECT_EQ(scope->ErasePrefix(u"p"), 1u);
    EXPECT_EQ(scope->ErasePrefix(u"p"), 0u);
    EXPECT_EQ(scope->FindDeclaration(u"p"), nullptr);
    // Null stands for the default namespace's empty prefix.
    EXPECT_EQ(scope->ErasePrefix(nullptr), 1u);
    EXPECT_TRUE(scope->prefixes.empty());
    // The language attribute alone keeps the record from being empty.
    EXPECT_FALSE(scope->IsEmpty());
    scope->Clear();
    EXPECT_TRUE(scope->IsEmpty());
    EXPECT_EQ(scope->langAttribute, nullptr);
}

TEST(QoXMLDataScopeRecordPrimitives, FindPrefixOfURIWithAndWithoutSeenPrefixes)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@xmlns:b=urn:u,@xmlns:a=urn:u,@xmlns:c=urn:v)");
    const QoXMLDataScopeRecord* scope = Child(&doc, 0)->GetScopeRecord();
    ASSERT_NE(scope, nullptr);
    // Key order decides between two prefixes of one namespace.
    EXPECT_EQ(Prefix(scope->FindPrefixOfURI(u"urn:u", nullptr)), "'a'");
    EXPECT_EQ(Prefix(scope->FindPrefixOfURI(u"urn:none", nullptr)), "null");
    EXPECT_EQ(Prefix(scope->FindPrefixOfURI(nullptr, nullptr)), "null");

    // Prefixes seen further in hide their entries here; the visited prefixes join the set.
    QoXMLDataScopeRecord::PrefixSet seen{u"a"};
    EXPECT_EQ(Prefix(scope->FindPrefixOfURI(u"urn:u", &seen)), "'b'");
    EXPECT_EQ(seen.count(u"b"), 1u);
    QoXMLDataScopeRecord::PrefixSet both{u"a", u"b"};
    EXPECT_EQ(Prefix(scope->FindPrefixOfURI(u"urn:u", &both)), "null");
    EXPECT_EQ(both.count(u"c"), 1u);
}

TEST(QoXMLDataScopeRecordPrimitives, RekeyPrefixesFollowsTheAttributesNames)
{
    // Declarations entered by hand into a free-standing record, then renamed behind its back.
    QoXMLDataStore* store = new QoXMLDataStore();
    store->AddRef();
    {
        QoXMLDataAttr p(u"xmlns:p", u"urn:p", store);
        QoXMLDataAttr q(u"xmlns:q", u"urn:q", store);
        QoXMLDataScopeRecord scope;
        scope.AddDeclaration(&p);
        scope.AddDeclaration(&q);
        std::u16string renamed = u"xmlns:r";
        std::u16string same = u"xmlns:q";
        p.SetNamePointer(renamed.c_str());
        q.SetNamePointer(same.c_str());
        scope.RekeyPrefixes();
        EXPECT_EQ(scope.FindDeclaration(u"p"), nullptr);
        EXPECT_EQ(scope.FindDeclaration(u"r"), &p);
        EXPECT_EQ(scope.FindDeclaration(u"q"), &q);
        ExpectKeysIntoNames(scope.prefixes);
        // A name that no longer declares a namespace leaves the map.
        std::u16string plain = u"plain";
        q.SetNamePointer(plain.c_str());
        scope.RekeyPrefixes();
        EXPECT_EQ(scope.prefixes.size(), 1u);
        p.SetNamePointer(nullptr);
        q.SetNamePointer(nullptr);
    }
    store->ReleaseRef();
}

TEST(QoXMLDataScopeRecordPrimitives, DeclarationsAreFoundAfterMovingToAnotherStore)
{
    // Built in one store, then inserted into a document of another: the names are interned again there
    // and the old store goes away with its pool.
    QoXMLDataStore* first = new QoXMLDataStore();
    first->AddRef();
    QoXMLDataElement* e = new QoXMLDataElement(u"e", nullptr, first);
    first->ReleaseRef();
    e->AppendNewAttribute(u"xmlns:p", u"urn:p");
    e->AppendNewAttribute(u"xmlns", u"urn:d");
    QoXMLDataXMLDocStruct doc;
    doc.AppendChild(e);
    ASSERT_NE(e->GetStore(), first);
    const QoXMLDataScopeRecord* scope = e->GetScopeRecord();
    ASSERT_NE(scope, nullptr);
    ASSERT_NE(scope->FindDeclaration(u"p"), nullptr);
    EXPECT_EQ(Utf8(scope->FindDeclaration(u"p")->GetText()), "urn:p");
    ASSERT_NE(scope->FindDeclaration(u""), nullptr);
    ExpectKeysIntoNames(scope->prefixes);
    EXPECT_EQ(Prefix(FindPrefixOfNamespace(e, u"urn:p")), "'p'");
}

// ---- in-scope namespaces ----

TEST(QoXMLDataNamespaceQueries, CollectInnermostFirstAndNoDefaultForAttributes)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "outer(@xmlns=urn:u,@xmlns:p=urn:p1,@xmlns:keep=urn:k,"
                "mid(@xmlns:p=urn:p2,@plain=1,@p:q=2,inner(\"t\")))");
    QoXMLData* outer = Child(&doc, 0);
    QoXMLData* mid = Child(outer, 3);
    QoXMLData* plain = Child(mid, 1);
    QoXMLData* prefixed = Child(mid, 2);
    QoXMLData* inner = Child(mid, 3);
    QoXMLData* text = Child(inner, 0);
    const std::string xml = Utf8(XmlNamespace);

    struct Row
    {
        const char* what;
        QoXMLData* node;
        bool includeXmlns;
        std::map<std::string, std::string> expected;
    };
    const Row rows[] = {
        {"outer", outer, false, {{"", "urn:u"}, {"keep", "urn:k"}, {"p", "urn:p1"}, {"xml", xml}}},
        {"inner", inner, false, {{"", "urn:u"}, {"keep", "urn:k"}, {"p", "urn:p2"}, {"xml", xml}}},
        {"text", text, false, {{"", "urn:u"}, {"keep", "urn:k"}, {"p", "urn:p2"}, {"xml", xml}}},
        {"unprefixed attribute", plain, false, {{"keep", "urn:k"}, {"p", "urn:p2"}, {"xml", xml}}},
        {"prefixed attribute", prefixed, false, {{"keep", "urn:k"}, {"p", "urn:p2"}, {"xml", xml}}},
        {"with xmlns",
         inner,
         true,
         {{"", "urn:u"},
          {"keep", "urn:k"},
          {"p", "urn:p2"},
          {"xml", xml},
          {"xmlns", "http://www.w3.org/2000/xmlns/"}}},
        {"document", &doc, false, {{"xml", xml}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        QoXMLDataScopeRecord::PrefixMap map;
        map.emplace(u"stale", nullptr);
        CollectInScopeNamespaces(row.node, map, row.includeXmlns);
        EXPECT_EQ(Texts(map), row.expected);
        ExpectKeysIntoNames(map);
    }
    QoXMLDataScopeRecord::PrefixMap map;
    CollectInScopeNamespaces(inner, map, true);
    EXPECT_EQ(map.at(u"p"), Child(mid, 0));
    EXPECT_EQ(map.at(u"xml"), QoXMLDataStore::GetPredefinedXmlAttribute());
    EXPECT_EQ(map.at(u"xmlns"), QoXMLDataStore::GetPredefinedXmlnsAttribute());
    CollectInScopeNamespaces(nullptr, map, true);
    EXPECT_TRUE(map.empty());
}

TEST(QoXMLDataNamespaceQueries, TheXmlPrefixIsAlwaysThePredefinedOne)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@xmlns:xml=http://www.w3.org/XML/1998/namespace)");
    QoXMLData* e = Child(&doc, 0);
    QoXMLDataScopeRecord::PrefixMap map;
    CollectInScopeNamespaces(e, map, false);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(u"xml"), QoXMLDataStore::GetPredefinedXmlAttribute());
    EXPECT_NE(map.at(u"xml"), Child(e, 0));
    ExpectKeysIntoNames(map);
}

TEST(QoXMLDataNamespaceQueries, UndeclaredDefaultNamespace)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "outer(@xmlns=urn:u,inner(@xmlns=,leaf))");
    QoXMLData* outer = Child(&doc, 0);
    QoXMLData* inner = Child(outer, 1);
    QoXMLData* leaf = Child(inner, 1);
    QoXMLDataScopeRecord::PrefixMap map;
    CollectInScopeNamespaces(leaf, map, false);
    EXPECT_EQ(map.at(u""), Child(inner, 0));
    EXPECT_EQ(Utf8(leaf->GetNamespaceURI()), "");
    EXPECT_EQ(Prefix(FindPrefixOfNamespace(outer, u"urn:u")), "''");
    // The inner undeclaration hides the outer default declaration.
    EXPECT_EQ(Prefix(FindPrefixOfNamespace(inner, u"urn:u")), "null");
    EXPECT_EQ(Prefix(FindPrefixOfNamespace(leaf, u"urn:u")), "null");
}

// ---- prefix of a namespace ----

TEST(QoXMLDataNamespaceQueries, FindPrefixOfNamespaceWithHiding)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "a(@xmlns:p=urn:u,@xmlns=urn:d,@xmlns:s=urn:s,"
                "b(@xmlns:p=urn:v,@xmlns:q=urn:u,c(@xmlns:s=urn:s2,@attr=1,\"t\")))");
    QoXMLData* a = Child(&doc, 0);
    QoXMLData* b = Child(a, 3);
    QoXMLData* c = Child(b, 2);
    QoXMLData* attr = Child(c, 1);
    QoXMLData* text = Child(c, 2);
    struct Row
    {
        QoXMLData* node;
        const char16_t* uri;
        const char* expected;
    };
    const Row rows[] = {
        {a, u"urn:u", "'p'"},
        // p is bound again further in: the nearer q answers for urn:u, and p answers for urn:v.
        {b, u"urn:u", "'q'"},
        {b, u"urn:v", "'p'"},
        {c, u"urn:v", "'p'"},
        {c, u"urn:d", "''"},
        // s is hidden at c, so its outer namespace has no prefix there.
        {c, u"urn:s", "null"},
        {a, u"urn:s", "'s'"},
        {c, u"urn:s2", "'s'"},
        // Texts and attributes answer through their element.
        {text, u"urn:v", "'p'"},
        {attr, u"urn:d", "''"},
        {c, u"urn:unbound", "null"},
        {c, XmlNamespace, "'xml'"},
        {&doc, XmlNamespace, "'xml'"},
        {&doc, u"urn:u", "null"},
        {c, nullptr, "null"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Prefix(FindPrefixOfNamespace(row.node, row.uri)), row.expected)
            << Utf8(row.node->GetName()) << " " << Utf8(row.uri);
}

TEST(QoXMLDataNamespaceQueries, XmlNamespaceOnNodesWithoutDeclarations)
{
    QoXMLDataElement loose(u"e", nullptr, nullptr);
    EXPECT_EQ(Prefix(FindPrefixOfNamespace(&loose, XmlNamespace)), "'xml'");
    EXPECT_EQ(Prefix(FindPrefixOfNamespace(nullptr, XmlNamespace)), "'xml'");
    EXPECT_EQ(Prefix(FindPrefixOfNamespace(&loose, u"http://www.w3.org/2000/xmlns/")), "null");
}
} // namespace

} // namespace qoxmldatanamespacequeriestest
