/*
 * Checks reading the encoding from the XML declaration node of a document tree, and building a new
 * declaration node. Documents come either from the parser or from nodes put together by hand, and
 * a node inserted into a tree is from then on held by that tree. The test of new declarations
 * closes the loop: the node it creates goes into an empty document and its encoding is read back
 * from there.
 */
#include "app/QoXMLDeclarationNode.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "app/QoApplicationFileTypes.h"
#include "settings/QoSettingsGroups.h"
#include "tests/Libs/xmldata/src/SerializerTestSupport.h"
#include "tests/settings/SettingsTestSupport.h"

namespace
{
using serializertest::ParseDocument;

TEST(QoXMLDeclarationNodeTest, TheEncodingOfTheDeclarationNode)
{
    // The value keeps its own spelling, "utf-8" included, and an encoding attribute on the root
    // element does not count.
    const std::pair<std::u16string, const char16_t*> cases[] = {
        {u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", u"ISO-8859-1"},
        {u"<?xml version='1.0' encoding='utf-8' standalone='yes'?><a/>", u"utf-8"},
        {u"<?xml version=\"1.0\"?><a encoding=\"x\"/>", u""},
        {u"<a encoding=\"x\"/>", u""},
    };
    for (const auto& [text, expected] : cases)
    {
        NodeHolder document = ParseDocument(text);
        ASSERT_NE(nullptr, document);
        EXPECT_EQ(QoString(expected), EncodingFromDeclarationNode(document.get())) << Utf8(text);
    }
    EXPECT_EQ(QoString(), EncodingFromDeclarationNode(nullptr));
}

TEST(QoXMLDeclarationNodeTest, TheAttributeNameIsComparedWithoutCase)
{
    NodeHolder document = NewDocument();
    QoXMLDataInitializer& initializer = QoXMLDataInitializer::Instance();
    QoXMLData* declaration = initializer.CreateXMLDecl(nullptr);
    // Encodings comes first to show that the whole name is compared, not just its start. Two
    // attributes then match without case, and the first of them wins, so the expected value is
    // "UTF-16" and not "later".
    declaration->InsertChild(nullptr, initializer.CreateNamedAttr(u"Encodings", u"no", nullptr));
    declaration->InsertChild(nullptr, initializer.CreateNamedAttr(u"ENCODING", u"UTF-16", nullptr));
    declaration->InsertChild(nullptr, initializer.CreateNamedAttr(u"encoding", u"later", nullptr));
    document->InsertChild(nullptr, declaration);
    EXPECT_EQ(QoString(u"UTF-16"), EncodingFromDeclarationNode(document.get()));
}

TEST(QoXMLDeclarationNodeTest, ANewDeclarationHasVersionAndEncoding)
{
    SettingsSandbox sandbox;
    // Used when no encoding is given: the second row passes an empty name and gets UTF-16 from
    // here.
    GetEncodingSettings()->encodingNew = u"UTF-16";
    const std::pair<const char16_t*, const char16_t*> cases[] = {{u"ISO-8859-1", u"ISO-8859-1"},
                                                                 {u"", u"UTF-16"}};
    for (const auto& [given, expected] : cases)
    {
        NodeHolder declaration(CreateXMLDeclaration(given));
        ASSERT_EQ(QoXMLDataKind::XMLDecl, declaration->GetKind());
        const QoXMLDataChildList* attributes = declaration->GetChildListConst();
        ASSERT_EQ(2u, attributes->Count());
        EXPECT_EQ(QoString(u"version"), attributes->Begin()->node->GetName());
        EXPECT_EQ(QoString(u"1.0"), attributes->Begin()->node->GetValue());
        EXPECT_EQ(QoString(u"encoding"), attributes->Last()->node->GetName());
        EXPECT_EQ(QoString(expected), attributes->Last()->node->GetValue());

        NodeHolder document = NewDocument();
        // The document takes the node over, so the holder must let go of it or it would be freed
        // twice.
        document->InsertChild(nullptr, declaration.release());
        EXPECT_EQ(QoString(expected), EncodingFromDeclarationNode(document.get()));
    }
}
} // namespace
