#include "Libs/xmldata/src/QoXMLDataInitializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Libs/qocore/QoStringPool.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataCData.h"
#include "Libs/xmldata/src/QoXMLDataComment.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDef.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataPI.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataXML.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "tests/Libs/xmldata/src/ScanTestBuffer.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatainitializertest
{
namespace
{
using Init = QoXMLDataInitializer;

TEST(QoXMLDataInitializerTest, TheDefaultInstanceIsOneObject)
{
    EXPECT_EQ(&Init::Instance(), &Init::Instance());
}

TEST(QoXMLDataInitializerTest, NodesOfEveryKindAreMadeUnattachedInTheGivenStore)
{
    struct Case
    {
        const char* what;
        std::function<QoXMLData*(Init&, QoXMLDataStore*)> make;
        int32_t kind;
        bool withText = false;
    } cases[] = {
        {"XML declaration", [](Init& i, QoXMLDataStore* s) { return i.CreateXMLDecl(s); },
         QoXMLDataKind::XMLDecl},
        {"element", [](Init& i, QoXMLDataStore* s) { return i.CreateElement(s); }, QoXMLDataKind::Element},
        {"attribute", [](Init& i, QoXMLDataStore* s) { return i.CreateAttr(s); }, QoXMLDataKind::Attribute},
        {"named attribute", [](Init& i, QoXMLDataStore* s) { return i.CreateNamedAttr(u"a", u"v", s); },
         QoXMLDataKind::Attribute, true},
        {"text", [](Init& i, QoXMLDataStore* s) { return i.CreateText(s); }, QoXMLDataKind::Text},
        {"text with text", [](Init& i, QoXMLDataStore* s) { return i.CreateTextWithText(u"t", s); },
         QoXMLDataKind::Text, true},
        {"CDATA", [](Init& i, QoXMLDataStore* s) { return i.CreateCData(s); }, QoXMLDataKind::CData},
        {"comment", [](Init& i, QoXMLDataStore* s) { return i.CreateComment(s); }, QoXMLDataKind::Comment},
        {"PI", [](Init& i, QoXMLDataStore* s) { return i.CreatePI(s); }, QoXMLDataKind::PI},
        {"doctype", [](Init& i, QoXMLDataStore* s) { return i.CreateDoctype(s); }, QoXMLDataKind::Doctype},
        {"external ID", [](Init& i, QoXMLDataStore* s) { return i.CreateExternalID(s); },
         QoXMLDataKind::ExternalID},
        {"element declaration", [](Init& i, QoXMLDataStore* s) { return i.CreateElementDecl(s); },
         QoXMLDataKind::DefElement},
        {"attribute-list declaration", [](Init& i, QoXMLDataStore* s) { return i.CreateAttlistDecl(s); },
         QoXMLDataKind::DefAttlist},
        {"entity declaration", [](Init& i, QoXMLDataStore* s) { return i.CreateEntityDecl(s); },
         QoXMLDataKind::DefEntity},
        {"notation declaration", [](Init& i, QoXMLDataStore* s) { return i.CreateNotationDecl(s); },
         QoXMLDataKind::DefNotation},
    };
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    for (const Case& c : cases)
    {
        NodeHolder node(c.make(Init::Instance(), store.GetPointer()));
        ASSERT_NE(node, nullptr) << c.what;
        EXPECT_EQ(node->GetKind(), c.kind) << c.what;
        EXPECT_EQ(node->GetParent(), nullptr) << c.what;
        EXPECT_EQ(node->GetSourceStart(), -1) << c.what;
        EXPECT_EQ(node->GetSourceEnd(), -1) << c.what;
        EXPECT_EQ(node->GetStore(), store.GetPointer()) << c.what;
        // The node holds the store: the handle's reference and the node's.
        EXPECT_EQ(store.GetRefCount(), 2u) << c.what;
        EXPECT_FALSE(node->HasChildren()) << c.what;
        node.reset();
        EXPECT_EQ(store.GetRefCount(), 1u) << c.what;

        // Without a store the node borrows one later; a node made with a text holds the store the
        // text went to, the default one.
        NodeHolder loose(c.make(Init::Instance(), nullptr));
        if (c.withText)
        {
            ASSERT_NE(loose->GetLink(), nullptr) << c.what;
            EXPECT_TRUE(QoXMLDataStore::IsDefaultStore(loose->GetStore())) << c.what;
        }
        else
        {
            EXPECT_EQ(loose->GetLink(), nullptr) << c.what;
        }
    }
}

TEST(QoXMLDataInitializerTest, DocumentsComeWithStoresOfTheirOwn)
{
    Init& init = Init::Instance();
    NodeHolder xml(init.CreateXMLDocStruct());
    NodeHolder entity(init.CreateXMLEntityDocStruct());
    NodeHolder dtd(init.CreateDTDDocStruct());
    EXPECT_EQ(xml->GetKind(), QoXMLDataKind::XMLDocument);
    EXPECT_EQ(entity->GetKind(), QoXMLDataKind::XMLEntity);
    EXPECT_EQ(dtd->GetKind(), QoXMLDataKind::DTDDocument);
    for (const NodeHolder* doc : {&xml, &entity, &dtd})
    {
        EXPECT_EQ((*doc)->GetParent(), nullptr);
        EXPECT_FALSE(QoXMLDataStore::IsDefaultStore((*doc)->GetStore()));
    }
    EXPECT_NE(xml->GetStore(), entity->GetStore());
    EXPECT_NE(xml->GetStore(), dtd->GetStore());
    EXPECT_NE(entity->GetStore(), dtd->GetStore());
}

TEST(QoXMLDataInitializerTest, InitialContentsOfTheNodesThatCarryOne)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    Init& init = Init::Instance();

    NodeHolder named(init.CreateNamedAttr(u"xml:lang", u"en", store.GetPointer()));
    EXPECT_EQ(named->GetName(), store->FindName(u"xml:lang", 8));
    EXPECT_EQ(named->GetText(), store->FindName(u"en", 2));

    NodeHolder half(init.CreateNamedAttr(u"a", nullptr, store.GetPointer()));
    EXPECT_EQ(std::u16string(half->GetName()), u"a");
    EXPECT_EQ(half->GetText(), QoStringPool::EmptyText);

    NodeHolder empty(init.CreateAttr(store.GetPointer()));
    EXPECT_EQ(empty->GetName(), QoStringPool::EmptyText);
    EXPECT_EQ(empty->GetText(), QoStringPool::EmptyText);
    EXPECT_EQ(static_cast<QoXMLDataAttr*>(empty.get())->GetExpandedValue(), nullptr);

    NodeHolder text(init.CreateTextWithText(u"some text", store.GetPointer()));
    EXPECT_EQ(std::u16string(text->GetText()), u"some text");
    NodeHolder emptyText(init.CreateText(store.GetPointer()));
    EXPECT_EQ(emptyText->GetText(), QoStringPool::EmptyText);

    NodeHolder element(init.CreateElement(store.GetPointer()));
    EXPECT_EQ(static_cast<QoXMLDataElement*>(element.get())->GetCachedValue(), nullptr);

    std::unique_ptr<QoXMLDataDefElement, DeleteNode> decl(init.CreateElementDecl(store.GetPointer()));
    EXPECT_EQ(decl->GetTypeCode(), 0);
    EXPECT_EQ(decl->GetOccurrence(), 0);
    std::unique_ptr<QoXMLDataDefAttlist, DeleteNode> attlist(init.CreateAttlistDecl(store.GetPointer()));
    EXPECT_EQ(attlist->GetTypeCode(), 0);
}

// The scanned text reaches the initializer through the scan's buffer: names and texts that cross window
// edges, or lie before the window, must come out whole.
TEST(QoXMLDataInitializerTest, NamesAndTextsFromTheBufferArePooledInTheNodesStore)
{
    const std::u16string longText = u"a text of more than thirty-two units in all";
    // "item" at 1 and 7, the values "1" at 15 and 21, the long texts from 24 on.
    const std::u16string input = u"<item><item>v=\"1\" v=\"1\">" + longText + u"|" + longText;
    const uint64_t firstLong = 24;
    const uint64_t secondLong = firstLong + longText.size() + 1;
    for (uint64_t windowSize : ScanWindowSizes)
    {
        SCOPED_TRACE(windowSize);
        QoRefHandle<QoFrameBufferCachedImpl<char16_t>> buffer = MakeScanBuffer(input, windowSize);
        // Read through to the end first, as the scanner does before it reports a match.
        ASSERT_EQ(buffer->CharAt(input.size() - 1), input.back());
        QoTextFrameBuffer handle(buffer.GetPointer());

        QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
        Init& init = Init::Instance();
        NodeHolder first(init.CreateElement(store.GetPointer()));
        NodeHolder second(init.CreateElement(store.GetPointer()));
        init.SetNameFromBuffer(first.get(), handle, 1, 4);
        init.SetNameFromBuffer(second.get(), handle, 7, 4);
        EXPECT_EQ(std::u16string(first->GetName()), u"item");
        EXPECT_EQ(first->GetName(), second->GetName());
        EXPECT_EQ(first->GetName(), store->FindName(u"item", 4));

        // Attribute values repeat like names: pooled once whatever their length.
        NodeHolder a(init.CreateAttr(store.GetPointer()));
        NodeHolder b(init.CreateAttr(store.GetPointer()));
        init.SetTextFromBuffer(a.get(), handle, firstLong, longText.size());
        init.SetTextFromBuffer(b.get(), handle, secondLong, longText.size());
        EXPECT_EQ(std::u16string(a->GetText()), longText);
        EXPECT_EQ(a->GetText(), b->GetText());

        // Other texts: shared when short, a copy each when long.
        NodeHolder shortOne(init.CreateText(store.GetPointer()));
        NodeHolder shortTwo(init.CreateText(store.GetPointer()));
        init.SetTextFromBuffer(shortOne.get(), handle, 15, 1);
        init.SetTextFromBuffer(shortTwo.get(), handle, 21, 1);
        EXPECT_EQ(std::u16string(shortOne->GetText()), u"1");
        EXPECT_EQ(shortOne->GetText(), shortTwo->GetText());
        NodeHolder longOne(init.CreateText(store.GetPointer()));
        NodeHolder longTwo(init.CreateComment(store.GetPointer()));
        init.SetTextFromBuffer(longOne.get(), handle, firstLong, longText.size());
        init.SetTextFromBuffer(longTwo.get(), handle, secondLong, longText.size());
        EXPECT_EQ(std::u16string(longOne->GetText()), longText);
        EXPECT_EQ(std::u16string(longTwo->GetText()), longText);
        EXPECT_NE(longOne->GetText(), longTwo->GetText());

        // Nothing, or a range at the end of the input: the shared empty string.
        init.SetNameFromBuffer(first.get(), handle, 3, 0);
        EXPECT_EQ(first->GetName(), QoStringPool::EmptyText);
        init.SetTextFromBuffer(longOne.get(), handle, input.size(), 3);
        EXPECT_EQ(longOne->GetText(), QoStringPool::EmptyText);
    }
}

TEST(QoXMLDataInitializerTest, ANodeThatBorrowsItsStoreHoldsItOnceAStringIsPooledForIt)
{
    const std::u16string input = u"name and a value";
    QoRefHandle<QoFrameBufferCachedImpl<char16_t>> buffer = MakeScanBuffer(input, 3);
    QoTextFrameBuffer handle(buffer.GetPointer());
    Init& init = Init::Instance();

    NodeHolder doc(init.CreateXMLDocStruct());
    QoXMLDataStore* store = doc->GetStore();
    const uint64_t before = store->refCount;
    NodeHolder element(init.CreateElement(nullptr));
    element->SetParent(doc.get()); // borrows the document's store through its parent
    ASSERT_EQ(element->GetLink(), nullptr);
    ASSERT_EQ(element->GetStore(), store);

    init.SetNameFromBuffer(element.get(), handle, 0, 4);
    EXPECT_EQ(std::u16string(element->GetName()), u"name");
    EXPECT_EQ(element->GetName(), store->FindName(u"name", 4));
    EXPECT_NE(element->GetLink(), nullptr);
    EXPECT_EQ(store->refCount, before + 1);

    NodeHolder attr(init.CreateAttr(nullptr));
    attr->SetParent(doc.get());
    init.SetTextFromBuffer(attr.get(), handle, 11, 5);
    EXPECT_EQ(attr->GetText(), store->FindName(u"value", 5));
    EXPECT_EQ(store->refCount, before + 2);

    element->SetParent(nullptr);
    attr->SetParent(nullptr);
    element.reset();
    attr.reset();
    EXPECT_EQ(store->refCount, before);
}

TEST(QoXMLDataInitializerTest, CloneNodeCopiesDeeply)
{
    Init& init = Init::Instance();
    NodeHolder doc(init.CreateXMLDocStruct());
    QoXMLDataElement* element = init.CreateElement(doc->GetStore());
    element->SetName(u"root");
    doc->AppendChild(element);
    element->AppendChild(init.CreateNamedAttr(u"id", u"x1", doc->GetStore()));
    element->AppendChild(init.CreateTextWithText(u"content", doc->GetStore()));

    NodeHolder copy(init.CloneNode(element, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), element);
    EXPECT_EQ(copy->GetKind(), QoXMLDataKind::Element);
    EXPECT_EQ(std::u16string(copy->GetName()), u"root");
    EXPECT_EQ(copy->CountChildrenOfKind(QoXMLDataKind::Attribute), 1);
    EXPECT_EQ(copy->CountChildrenOfKind(QoXMLDataKind::Text), 1);
    EXPECT_EQ(std::u16string(copy->GetAttributeValue(u"id", u"")), u"x1");
    EXPECT_NE(copy->BeginChildren()->node, element->BeginChildren()->node);

    EXPECT_EQ(init.CloneNode(nullptr, false), nullptr);
}

} // namespace

} // namespace qoxmldatainitializertest
