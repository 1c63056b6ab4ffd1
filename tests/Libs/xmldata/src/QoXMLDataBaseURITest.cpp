/*
 * Checks the base URI and the language that a node takes from its ancestors. The base tests build
 * small trees in memory with AddElement, give the store a base URI or source URL where the case
 * needs one, and compare what BaseOf returns with URIs written out in full. Expected values come
 * mostly from tables, so a new case is usually a new row. The language test builds its tree from a
 * compact description and reads GetLanguage at chosen nodes.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatabaseuritest
{
using namespace xmldatatest;

// Base URIs (xml:base chains over the document's base) and the inherited language (xml:lang).

namespace
{
// With useBaseOverride false, the base set through SetBaseURI is passed over and the source URL
// counts instead; xml:base values on the way up apply in both modes.
std::string BaseOf(const QoXMLData* node, bool useBaseOverride = true)
{
    // Starts with text in it, so that a call which leaves the output untouched or appends to it
    // fails the comparison.
    QoString out(u"stale");
    QoXMLData::ComputeBaseURI(node, out, useBaseOverride);
    return out.ToUTF8String();
}

// A null base adds no xml:base at all, while an empty string adds the attribute with an empty
// value. The tests need both, because the two give different bases below a parent whose base has a
// fragment.
QoXMLData* AddElement(QoXMLData* parent, const char16_t* name, const char16_t* base = nullptr)
{
    QoXMLData* element = parent->AppendNewElement(name, nullptr);
    if (base != nullptr)
        element->AppendNewAttribute(u"xml:base", base);
    return element;
}

// RFC 3986 section 5.4 (normal and abnormal examples) against the base "http://a/b/c/d;p?q".
struct Rfc3986Example
{
    const char16_t* reference;
    const char* target;
};
const Rfc3986Example Rfc3986Examples[] = {
    {u"g:h", "g:h"},
    {u"g", "http://a/b/c/g"},
    {u"./g", "http://a/b/c/g"},
    {u"g/", "http://a/b/c/g/"},
    {u"/g", "http://a/g"},
    {u"//g", "http://g"},
    {u"?y", "http://a/b/c/d;p?y"},
    {u"g?y", "http://a/b/c/g?y"},
    {u"#s", "http://a/b/c/d;p?q#s"},
    {u"g#s", "http://a/b/c/g#s"},
    {u"g?y#s", "http://a/b/c/g?y#s"},
    {u";x", "http://a/b/c/;x"},
    {u"g;x", "http://a/b/c/g;x"},
    {u"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {u"", "http://a/b/c/d;p?q"},
    {u".", "http://a/b/c/"},
    {u"./", "http://a/b/c/"},
    {u"..", "http://a/b/"},
    {u"../", "http://a/b/"},
    {u"../g", "http://a/b/g"},
    {u"../..", "http://a/"},
    {u"../../", "http://a/"},
    {u"../../g", "http://a/g"},
    {u"../../../g", "http://a/g"},
    {u"../../../../g", "http://a/g"},
    {u"/./g", "http://a/g"},
    {u"/../g", "http://a/g"},
    {u"g.", "http://a/b/c/g."},
    {u".g", "http://a/b/c/.g"},
    {u"g..", "http://a/b/c/g.."},
    {u"..g", "http://a/b/c/..g"},
    {u"./../g", "http://a/b/g"},
    {u"./g/.", "http://a/b/c/g/"},
    {u"g/./h", "http://a/b/c/g/h"},
    {u"g/../h", "http://a/b/c/h"},
    {u"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {u"g;x=1/../y", "http://a/b/c/y"},
    {u"g?y/./x", "http://a/b/c/g?y/./x"},
    {u"g?y/../x", "http://a/b/c/g?y/../x"},
    {u"g#s/./x", "http://a/b/c/g#s/./x"},
    {u"g#s/../x", "http://a/b/c/g#s/../x"},
    {u"http:g", "http:g"},
};

TEST(QoXMLDataBaseURI, Rfc3986ExamplesAsXmlBaseOfAChild)
{
    for (const Rfc3986Example& example : Rfc3986Examples)
    {
        // All rows share the same two expectations, so the trace is what names the failing
        // reference.
        SCOPED_TRACE(Utf8(example.reference));
        // The base given by the parent's xml:base ...
        {
            // This document has no base of its own, so the parent's value alone must supply
            // scheme, host and path.
            QoXMLDataXMLDocStruct doc;
            QoXMLData* parent = AddElement(&doc, u"parent", u"http://a/b/c/d;p?q");
            QoXMLData* child = AddElement(parent, u"child", example.reference);
            EXPECT_EQ(BaseOf(child), example.target);
        }
        // ... and by the document.
        {
            QoXMLDataXMLDocStruct doc;
            // Here the parent has no xml:base, so the lookup has to pass through it to reach the
            // document's base.
            doc.GetStore()->SetBaseURI(u"http://a/b/c/d;p?q");
            QoXMLData* parent = AddElement(&doc, u"parent");
            QoXMLData* child = AddElement(parent, u"child", example.reference);
            EXPECT_EQ(BaseOf(child), example.target);
        }
    }
}

TEST(QoXMLDataBaseURI, NestedChainsResolveFromTheOutermostInwards)
{
    QoXMLDataXMLDocStruct doc;
    doc.GetStore()->SetBaseURI(u"http://a/b/c/d;p?q");
    QoXMLData* r = AddElement(&doc, u"r", u"x/");
    QoXMLData* s = AddElement(r, u"s", u"../y/z");
    QoXMLData* t = AddElement(s, u"t", u"w?k#f");
    QoXMLData* plain = AddElement(t, u"plain");
    QoXMLData* text = AddText(plain, u"text");
    // The attribute node itself is asked for its base, and the answer already includes its own
    // value, the same as for the element that carries it.
    QoXMLData* attribute = s->FindAttribute(u"xml:base");
    QoXMLData* absolute = AddElement(t, u"absolute", u"https://other.example/p/");
    QoXMLData* belowAbsolute = AddElement(absolute, u"below", u"q/../r");
    QoXMLData* network = AddElement(t, u"network", u"//host/n");
    QoXMLData* empty = AddElement(t, u"empty", u"");
    // The last segment of the enclosing base, w, is replaced by e and the query goes with it.
    QoXMLData* belowEmpty = AddElement(empty, u"below", u"e");
    QoXMLData* fragmentOnly = AddElement(t, u"fragment", u"#g");

    struct Row
    {
        const char* what;
        const QoXMLData* node;
        const char* base;
    };
    const Row rows[] = {
        {"document", &doc, "http://a/b/c/d;p?q"},
        {"r", r, "http://a/b/c/x/"},
        {"s", s, "http://a/b/c/y/z"},
        {"the xml:base attribute of s", attribute, "http://a/b/c/y/z"},
        {"t", t, "http://a/b/c/y/w?k#f"},
        {"element without xml:base", plain, "http://a/b/c/y/w?k#f"},
        {"text", text, "http://a/b/c/y/w?k#f"},
        // An absolute value stops the walk: nothing above it counts.
        {"absolute", absolute, "https://other.example/p/"},
        {"below absolute", belowAbsolute, "https://other.example/p/r"},
        {"network-path reference", network, "http://host/n"},
        // An empty value is a same-document reference: the enclosing base without its fragment.
        {"empty", empty, "http://a/b/c/y/w?k"},
        {"below empty", belowEmpty, "http://a/b/c/y/e"},
        {"fragment only", fragmentOnly, "http://a/b/c/y/w?k#g"},
    };
    // The label is printed on failure, as the nodes cannot be told apart by the compared strings.
    for (const Row& row : rows)
        EXPECT_EQ(BaseOf(row.node), row.base) << row.what;
}

TEST(QoXMLDataBaseURI, EmptyXmlBaseTakesTheParentsBaseNotTheDocuments)
{
    // RDF/XML resolves relative URIs against this base: an empty xml:base must not jump back to the
    // document.
    QoXMLDataXMLDocStruct doc;
    // Lies in another directory than the xml:base below, so a jump back to the document would show
    // up as /dir/doc.rdf.
    doc.GetStore()->SetSourceURL(u"http://example.org/dir/doc.rdf");
    QoXMLData* rdf = AddElement(&doc, u"rdf:RDF", u"http://example.org/other/base.rdf");
    QoXMLData* description = AddElement(rdf, u"rdf:Description", u"");
    EXPECT_EQ(BaseOf(description), "http://example.org/other/base.rdf");
    EXPECT_EQ(BaseOf(description, false), "http://example.org/other/base.rdf");
    QoXMLData* inner = AddElement(description, u"inner", u"");
    EXPECT_EQ(BaseOf(inner), "http://example.org/other/base.rdf");
}

// The steps build on each other: first no base, then a source URL, then a base URI that overrides
// it. The tree stays the same, so each change in the results comes from the store and must be
// picked up by the next call.
TEST(QoXMLDataBaseURI, OverrideSourceURLAndMissingBase)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLDataStore* store = doc.GetStore();
    QoXMLData* r = AddElement(&doc, u"r", u"sub/");
    QoXMLData* leaf = AddElement(r, u"leaf", u"x.owl");

    // Without any base the references still combine as paths.
    EXPECT_EQ(BaseOf(&doc), "");
    EXPECT_EQ(BaseOf(leaf), "sub/x.owl");

    // The plain path comes back as a file URI. Its last segment, main.owl, is dropped before sub/
    // and then x.owl are applied.
    store->SetSourceURL(u"/home/user/onto/main.owl");
    EXPECT_EQ(BaseOf(leaf), "file:///home/user/onto/sub/x.owl");
    store->SetBaseURI(u"http://example.org/ns/main");
    EXPECT_EQ(BaseOf(leaf, true), "http://example.org/ns/sub/x.owl");
    // Setting the base URI has not replaced the source URL; both remain available, and the flag
    // picks one.
    EXPECT_EQ(BaseOf(leaf, false), "file:///home/user/onto/sub/x.owl");
    EXPECT_EQ(BaseOf(&doc, true), "http://example.org/ns/main");
    EXPECT_EQ(BaseOf(&doc, false), "file:///home/user/onto/main.owl");

    // A null node is accepted and must still clear the earlier content of the output.
    QoString out(u"stale");
    QoXMLData::ComputeBaseURI(nullptr, out, true);
    EXPECT_EQ(out.ToUTF8String(), "");
}

TEST(QoXMLDataBaseURI, ValuesThatNameACompleteLocationAreTakenAsWritten)
{
    QoXMLDataXMLDocStruct doc;
    doc.GetStore()->SetBaseURI(u"http://a/b/c/d;p?q");
    // Shows whether the parent was consulted: "ignored/" must appear in the results of the
    // relative values and be missing from those of the complete ones.
    QoXMLData* r = AddElement(&doc, u"r", u"ignored/");
    struct Row
    {
        const char16_t* value;
        const char* base;
    };
    const Row rows[] = {
        {u"urn:isbn:0451450523", "urn:isbn:0451450523"},
        {u"file:///etc/onto/", "file:///etc/onto/"},
        {u"C:\\onto\\a.owl", "C:\\onto\\a.owl"},
        {u"\\\\server\\share\\a.owl", "\\\\server\\share\\a.owl"},
        // A colon after the first segment's first '/' does not make a scheme.
        {u"./g:h", "http://a/b/c/ignored/g:h"},
        // Characters that a URI cannot hold are escaped before resolving.
        {u"a b", "http://a/b/c/ignored/a%20b"},
    };
    for (const Row& row : rows)
    {
        // The children can pile up under one parent, since siblings do not affect each other's
        // base.
        QoXMLData* child = AddElement(r, u"child", row.value);
        EXPECT_EQ(BaseOf(child), row.base) << Utf8(row.value);
    }
}

TEST(QoXMLDataBaseURI, ExpandedValueOfXmlBaseCounts)
{
    QoXMLDataXMLDocStruct doc;
    doc.GetStore()->SetBaseURI(u"http://a/b/");
    QoXMLData* r = AddElement(&doc, u"r", u"&dir;");
    // Replaces the value "&dir;" given at creation. The result must be built from the new value,
    // so a lookup that still used the reference text would not end in expanded/.
    r->FindAttribute(u"xml:base")->SetValuePointer(doc.GetStore()->InternName(u"expanded/", -1));
    EXPECT_EQ(BaseOf(r), "http://a/b/expanded/");
}

TEST(QoXMLDataLanguage, InheritedFromTheNearestXmlLang)
{
    QoXMLDataXMLDocStruct doc;
    // Child counts attributes before content, so in r the attribute is 0, a is 1 and u is 2.
    // Inserting an attribute here shifts the indexes used below.
    Build(&doc, "r(@xml:lang=en,a(@note=1,\"t\",b(@xml:lang=de-CH,c(@x=1))),u(@xml:lang=,v))");
    QoXMLData* r = Child(&doc, 0);
    QoXMLData* a = Child(r, 1);
    QoXMLData* b = Child(a, 2);
    QoXMLData* c = Child(b, 1);
    QoXMLData* u = Child(r, 2);
    struct Row
    {
        const char* what;
        const QoXMLData* node;
        const char* language;
    };
    // Covers attributes and text as well as elements: they have no xml:lang of their own and
    // answer with the language in force at their parent element.
    const Row rows[] = {
        {"document", &doc, ""},
        {"declaring element", r, "en"},
        {"child", a, "en"},
        {"attribute of the child", Child(a, 0), "en"},
        {"text", Child(a, 1), "en"},
        {"redeclaring element", b, "de-CH"},
        {"attribute below it", Child(c, 0), "de-CH"},
        // xml:lang="" says that the language is unknown here.
        {"emptied", u, ""},
        {"below emptied", Child(u, 1), ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf8(row.node->GetLanguage()), row.language) << row.what;
}
} // namespace

} // namespace qoxmldatabaseuritest
