// The information-set factory of a lazily scanned document: pooled nodes of the ordinary classes
// with their strings in the document's arena, deep copies of the information-set kinds, the
// unexpanded-entity node, and blocks given back and reused.

#include "Libs/QoXMLValidator/src/infoset/QoXMLValPullInfoset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLValidator/src/xml1.0/QoXMLValDTDTestSupport.h"

namespace pullinfoset
{
struct DeleteNode
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using Owned = std::unique_ptr<QoXMLData, DeleteNode>;

struct Fixture
{
    explicit Fixture(const std::u16string& source = u"<r/>") : text(source)
    {
        QoXMLScannerDriver driver(false);
        document.reset(driver.CreatePullDocument(
            QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true)), false));
    }
    QoXMLScannerPullXMLDataXMLDocStruct* doc()
    {
        return static_cast<QoXMLScannerPullXMLDataXMLDocStruct*>(document.get());
    }

    std::u16string text;
    Owned document;
};

std::string InfosetUtf8(const char16_t* text)
{
    return QoString(text != nullptr ? text : u"").ToUTF8String();
}

// Kind, name and text of the node and of its children, in document order.
std::string Shape(QoXMLData* node)
{
    std::string out = std::to_string(node->GetKind()) + ":" + InfosetUtf8(node->GetName()) + "=" +
                      InfosetUtf8(node->GetText());
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        out += " (" + Shape(pos->node) + ")";
    return out;
}

bool IsPooled(QoXMLData* node, QoXMLScannerPullXMLDataXMLDocStruct* doc)
{
    if (auto* element = dynamic_cast<QoXMLScannerPullInfosetElement*>(node))
        return element->GetPullDocument() == doc;
    if (auto* attr = dynamic_cast<QoXMLScannerPullInfosetAttr*>(node))
        return attr->GetPullDocument() == doc;
    if (auto* text = dynamic_cast<QoXMLScannerPullInfosetText*>(node))
        return text->GetPullDocument() == doc;
    if (auto* cdata = dynamic_cast<QoXMLScannerPullInfosetCData*>(node))
        return cdata->GetPullDocument() == doc;
    if (auto* comment = dynamic_cast<QoXMLScannerPullInfosetComment*>(node))
        return comment->GetPullDocument() == doc;
    if (auto* pi = dynamic_cast<QoXMLScannerPullInfosetPI*>(node))
        return pi->GetPullDocument() == doc;
    if (auto* xml = dynamic_cast<QoXMLScannerPullInfosetXML*>(node))
        return xml->GetPullDocument() == doc;
    return false;
}
} // namespace pullinfoset

TEST(QoXMLValPullInfosetTest, FactoryMakesPooledNodesWithArenaStrings)
{
    using namespace pullinfoset;
    Fixture f;
    ASSERT_NE(f.document, nullptr);
    QoXMLScannerPullInfosetInitializer factory(f.doc());
    std::u16string name = u"nm";
    std::u16string value = u"val";
    const std::pair<int32_t, Owned> made[] = {
        {QoXMLDataKind::XMLDecl, Owned(factory.CreateXMLDecl(nullptr))},
        {QoXMLDataKind::Element, Owned(factory.CreateElement(nullptr))},
        {QoXMLDataKind::Attribute, Owned(factory.CreateNamedAttr(name.c_str(), value.c_str(), nullptr))},
        {QoXMLDataKind::Attribute, Owned(factory.CreateAttr(nullptr))},
        {QoXMLDataKind::Text, Owned(factory.CreateTextWithText(value.c_str(), nullptr))},
        {QoXMLDataKind::Text, Owned(factory.CreateText(nullptr))},
        {QoXMLDataKind::CData, Owned(factory.CreateCData(nullptr))},
        {QoXMLDataKind::Comment, Owned(factory.CreateComment(nullptr))},
        {QoXMLDataKind::PI, Owned(factory.CreatePI(nullptr))},
    };
    // The strings were copied: changing the caller's storage changes nothing.
    name[0] = u'X';
    value[0] = u'X';
    for (const auto& [kind, node] : made)
    {
        EXPECT_EQ(node->GetKind(), kind);
        EXPECT_TRUE(IsPooled(node.get(), f.doc())) << kind;
    }
    EXPECT_EQ(InfosetUtf8(made[2].second->GetName()), "nm");
    EXPECT_EQ(InfosetUtf8(made[2].second->GetText()), "val");
    EXPECT_EQ(InfosetUtf8(made[4].second->GetText()), "val");

    // Names and texts from a frame buffer go to the arena as well.
    const std::u16string source = u"<target data>";
    QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(source.data(), source.size(), true));
    Owned pi(factory.CreatePI(nullptr));
    factory.SetNameFromBuffer(pi.get(), buffer, 1, 6);
    factory.SetTextFromBuffer(pi.get(), buffer, 8, 4);
    EXPECT_EQ(InfosetUtf8(pi->GetName()), "target");
    EXPECT_EQ(InfosetUtf8(pi->GetText()), "data");

    // Elements are numbered from the document's element counter.
    auto* first = static_cast<QoXMLScannerPullInfosetElement*>(made[1].second.get());
    Owned next(factory.CreateElement(nullptr));
    EXPECT_EQ(static_cast<QoXMLScannerPullInfosetElement*>(next.get())->GetSerial(), first->GetSerial() + 1);
}

TEST(QoXMLValPullInfosetTest, UnexpandedEntityReferenceIsTheValidatorsKindWithAnArenaName)
{
    using namespace pullinfoset;
    Fixture f;
    QoXMLScannerPullInfosetInitializer factory(f.doc());
    const std::u16string names = u"entityAndMore";
    QoXMLData* declaration = f.doc()->GetRootElement();
    Owned reference(factory.CreateUnexpandedEntityReference(names.c_str(), 6, declaration));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetKind(), QoXMLValInfosetXMLData_UnexpandedEntityReference::Kind);
    EXPECT_EQ(InfosetUtf8(reference->GetKindName()), "UnexpandedEntityReference");
    EXPECT_EQ(InfosetUtf8(reference->GetName()), "entity");
    auto* pooled = dynamic_cast<QoXMLScannerPullInfosetUnexpandedEntity*>(reference.get());
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->GetDeclaration(), declaration);
    EXPECT_EQ(pooled->GetPullDocument(), f.doc());
    // The ordinary factory has no class for it: the information-set builder makes its own.
    EXPECT_EQ(QoXMLDataInitializer::Instance().CreateUnexpandedEntityReference(u"e", 1, nullptr), nullptr);
}

// A deep copy keeps kinds, names, texts and order; every node of an information-set kind is pooled,
// declarations are ordinary clones; deleting the copy frees it all (the sanitizers check).
TEST(QoXMLValPullInfosetTest, CopiesAreDeepAndPooled)
{
    using namespace pullinfoset;
    Fixture f;
    QoXMLScannerPullInfosetInitializer factory(f.doc());
    NodeHolder tree =
        QoDTDParseDocument(u"<?xml version='1.0'?><!DOCTYPE r [<!ELEMENT r ANY>]>"
                           u"<r a='1' b='&amp;'>t<e x='y'>in</e><![CDATA[c]]><!--k--><?p d?></r>");
    for (QoXMLDataChildPos pos = tree->BeginChildren(); !tree->IsEnd(pos); pos = pos->next)
    {
        SCOPED_TRACE(pos->node->GetKind());
        Owned copy(factory.CloneNode(pos->node, false));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Shape(copy.get()), Shape(pos->node));
        EXPECT_EQ(IsPooled(copy.get(), f.doc()), pos->node->GetKind() != QoXMLDataKind::Doctype);
        if (pos->node->IsElement())
        {
            // Every node below is pooled as well.
            for (QoXMLDataChildPos child = copy->BeginChildren(); !copy->IsEnd(child); child = child->next)
                EXPECT_TRUE(IsPooled(child->node, f.doc())) << child->node->GetKind();
        }
    }
    EXPECT_EQ(factory.CloneNode(nullptr, false), nullptr);
}

#if !defined(__SANITIZE_ADDRESS__)
// Without the sanitizer the blocks come from the document's pools: a deleted node's block is the
// next node's of its class.
TEST(QoXMLValPullInfosetTest, ADeletedNodesBlockIsReused)
{
    using namespace pullinfoset;
    Fixture f;
    QoXMLScannerPullInfosetInitializer factory(f.doc());
    QoXMLData* text = factory.CreateText(nullptr);
    const void* block = text;
    text->DeleteSelf();
    Owned again(factory.CreateText(nullptr));
    EXPECT_EQ(static_cast<const void*>(again.get()), block);
}
#endif
