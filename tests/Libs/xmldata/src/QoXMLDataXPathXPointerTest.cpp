// The XPath and element() XPointer of the start tag under a text position: root and nested elements,
// indexes only where a namesake sibling exists, the attribute under the caret, ranges that hold no
// element name, identifiers from the document type, and texts that are not well-formed.

#include <gtest/gtest.h>

#include <string>

#include "Libs/xmldata/src/QoXMLDataXPathXPointer.h"
#include "Libs/xmldata/src/QoXMLSAX2EntityResolver.h"
#include "tests/support/StringText.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataxpathxpointertest
{
namespace xpathxpointertest
{
struct PositionCase
{
    const char* what;
    std::u16string text;
    std::u16string marker; // the range is this text's first occurrence after a '<'; the caret its start
    size_t caretOffset;    // from the range start
    const char16_t* xpath;
    const char16_t* xpointer;
};

const std::u16string Doc = u"<r><a/><b><c/><a/><c x='1' y=\"2\"/></b><a/></r>";

const PositionCase positionCases[] = {
    {"the root", Doc, u"r", 0, u"/r", u"element(/1)"},
    {"first of namesakes", Doc, u"a/><b", 0, u"/r/a[1]", u"element(/1/1)"},
    {"lone element", Doc, u"b>", 0, u"/r/b", u"element(/1/2)"},
    {"namesakes under an inner parent", Doc, u"c x", 0, u"/r/b/c[2]", u"element(/1/2/3)"},
    {"element named like its parent's namesake", Doc, u"a/><c x", 0, u"/r/b/a", u"element(/1/2/2)"},
    {"last of namesakes", Doc, u"a/></r", 0, u"/r/a[2]", u"element(/1/3)"},
    {"attribute under the caret", Doc, u"c x='1' y=\"2\"", 9, u"/r/b/c[2]/@y", u"element(/1/2/3)"},
    {"caret on an attribute name", Doc, u"c x='1' y=\"2\"", 2, u"/r/b/c[2]/@x", u"element(/1/2/3)"},
    // The root's own record is no sibling of its children, whatever their names.
    {"child named like the root", u"<a><b/><a/><a/></a>", u"a/><a/></", 0, u"/a/a[1]", u"element(/1/2)"},
    {"second child of the root", u"<r><x/><y/></r>", u"y", 0, u"/r/y", u"element(/1/2)"},
    // Namesakes are judged by namespace and local name, as XPath selects them.
    {"namesakes written with other prefixes", u"<r><p:a xmlns:p='urn:x'/><q:a xmlns:q='urn:x'/><a/></r>",
     u"q:a", 0, u"/r/q:a[2]", u"element(/1/2)"},
    {"same prefix, other namespaces", u"<r><p:a xmlns:p='urn:x'/><p:a xmlns:p='urn:y'/></r>",
     u"p:a xmlns:p='urn:y'", 0, u"/r/p:a", u"element(/1/2)"},
    {"prefixed names", u"<p:r xmlns:p='urn:p'><p:a/><p:a/></p:r>", u"p:a/></", 0, u"/p:r/p:a[2]",
     u"element(/1/2)"},
};

TEST(QoXMLDataXPathXPointer, AddressesOfTheStartTagUnderTheCaret)
{
    for (const PositionCase& c : positionCases)
    {
        SCOPED_TRACE(c.what);
        const size_t at = c.text.find(u"<" + c.marker) + 1;
        ASSERT_NE(at, std::u16string::npos + 1);
        const size_t tagEnd = c.text.find(u'>', at);
        QoString xpath, xpointer;
        EXPECT_TRUE(ComputeXPathAndXPointer(c.text.c_str(), nullptr, nullptr, at, tagEnd, at + c.caretOffset,
                                            &xpath, &xpointer));
        EXPECT_EQ(Text(xpath), c.xpath);
        EXPECT_EQ(Text(xpointer), c.xpointer);
    }
}

TEST(QoXMLDataXPathXPointer, NothingFoundLeavesTheTextsAlone)
{
    QoString xpath(u"before"), xpointer(u"kept");
    // The range holds text only; the scan stops at the first start tag after it and succeeds.
    EXPECT_TRUE(ComputeXPathAndXPointer(u"<r>text<a/>", nullptr, nullptr, 3, 6, 3, &xpath, &xpointer));
    EXPECT_EQ(Text(xpath), u"before");
    EXPECT_EQ(Text(xpointer), u"kept");
    // A text that is not well-formed before the end fails; nothing is built.
    EXPECT_FALSE(ComputeXPathAndXPointer(u"<r><a></r>", nullptr, nullptr, 4, 5, 4, &xpath, &xpointer));
    EXPECT_EQ(Text(xpath), u"before");
}

TEST(QoXMLDataXPathXPointer, AReusedTextIsReplaced)
{
    QoString xpath(u"/old/path"), xpointer(u"element(/9)");
    ASSERT_TRUE(ComputeXPathAndXPointer(u"<r><a/></r>", nullptr, nullptr, 4, 5, 4, &xpath, &xpointer));
    EXPECT_EQ(Text(xpath), u"/r/a");
    EXPECT_EQ(Text(xpointer), u"element(/1/1)");
}
// A document type as the validator answers for it: attributes named "id" (first code) or "ref" (second
// code) are of type ID, and so are elements named "key".
class IdentifierTypes : public QoXMLSAX2EntityResolver
{
public:
    intptr_t Prepare(QoXMLSAX2ResolverContext*, QoXMLData*) override { return 0; }
    bool ResolveGeneralEntity(std::u16string_view, int32_t, std::u16string&) override { return false; }
    bool ResolveCharRef(std::u16string_view, int32_t, std::u16string&) override { return false; }
    bool ExpandAttributeValue(std::u16string_view, int32_t, std::u16string&) override { return false; }
    void LoadExternalSubset(QoXMLData*, uint32_t) override {}
    void SchemaLocationHint(QoXMLData*, QoXMLSAX2ResolverContext*) override {}
    void NoNamespaceSchemaLocationHint(QoXMLData*, QoXMLSAX2ResolverContext*) override {}
    int32_t GetElementTypeCode(std::u16string_view name) override { return name == u"key" ? 29 : 0; }
    void GetAttributeCodes(std::u16string_view, std::u16string_view attribute, int32_t& first,
                           int32_t& second) override
    {
        first = attribute == u"id" ? 29 : 0;
        second = attribute == u"ref" ? 29 : 0;
    }
    void GetDefaultedAttributes(std::u16string_view, std::vector<std::u16string>&,
                                std::vector<std::u16string>&, const std::vector<std::u16string>&) override
    {
    }
};

struct IdentifierCase
{
    const char* what;
    std::u16string text;
    const char16_t* xpointer;
};

// The element addressed is always the one named "t".
const IdentifierCase identifierCases[] = {
    {"identifier on the parent", u"<r><s id='intro'><x/><t/></s></r>", u"element(intro/2)"},
    {"identifier on the element itself", u"<r><s><t id='me'/></s></r>", u"element(me)"},
    {"second code wins over the first", u"<r><s id='a' ref='b'><t/></s></r>", u"element(b/1)"},
    {"nearest identified ancestor", u"<r id='top'><s id='mid'><t/></s></r>", u"element(mid/1)"},
    {"an element of type ID names its parent", u"<r><s><key> k1 </key><t/></s></r>", u"element(k1/2)"},
    {"an empty one does not", u"<r><s><key> </key><t/></s></r>", u"element(/1/1/2)"},
    {"no identifiers", u"<r><s/><s><t/></s></r>", u"element(/1/2/1)"},
};

TEST(QoXMLDataXPathXPointer, IdentifiersFromTheDocumentTypeStartThePointer)
{
    IdentifierTypes types;
    for (const IdentifierCase& c : identifierCases)
    {
        SCOPED_TRACE(c.what);
        const size_t at = c.text.find(u"<t") + 1;
        QoString xpath, xpointer;
        ASSERT_TRUE(
            ComputeXPathAndXPointer(c.text.c_str(), &types, nullptr, at, at + 1, at, &xpath, &xpointer));
        EXPECT_EQ(Text(xpointer), c.xpointer);
    }
}
} // namespace xpathxpointertest

} // namespace qoxmldataxpathxpointertest
