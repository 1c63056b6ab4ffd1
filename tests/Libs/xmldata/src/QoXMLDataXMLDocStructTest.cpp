#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

using namespace xmldatatest;

namespace
{
TEST(QoXMLDataXMLDocStruct, RootElementIsTheFirstElementChild)
{
    QoXMLDataXMLDocStruct doc;
    EXPECT_EQ(doc.GetRootElement(), nullptr);
    Build(&doc, "XML(@version=1.0),!c,root,!d");
    EXPECT_EQ(doc.GetRootElement(), Child(&doc, 2));
    EXPECT_FALSE(doc.IsNameEditable());
}

TEST(QoXMLDataXMLDocStruct, DeleteAllChildrenResetsAStoreHeldByTheDocumentAlone)
{
    struct Row
    {
        const char* label;
        QoXMLData* (*make)();
    };
    const Row rows[] = {
        {"xml document", []() -> QoXMLData* { return new QoXMLDataXMLDocStruct(); }},
        {"entity document", []() -> QoXMLData* { return new QoXMLDataXMLEntityDocStruct(); }},
        {"dtd document", []() -> QoXMLData* { return new QoXMLDataDTDDocStruct(); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        QoXMLData* doc = row.make();
        QoXMLDataStore* store = doc->GetStore();
        doc->SetName(u"document name");
        doc->SetText(u"document text");
        Build(doc, "!comment");
        store->SetSourceURL(u"/tmp/doc.xml");
        doc->DeleteAllChildren();
        EXPECT_FALSE(doc->HasChildren());
        EXPECT_EQ(store->GetSourceLocation(), nullptr);
        // Name and text survive, interned in the emptied store.
        EXPECT_EQ(Utf8(doc->GetName()), "document name");
        EXPECT_EQ(Utf8(doc->GetText()), "document text");
        EXPECT_EQ(doc->GetName(), store->FindName(u"document name", 13));
        doc->DeleteSelf();
    }
}

TEST(QoXMLDataXMLDocStruct, DeleteAllChildrenLeavesASharedStoreAlone)
{
    QoXMLDataXMLDocStruct first;
    QoXMLDataXMLDocStruct second(first.GetStore());
    EXPECT_EQ(first.GetStore(), second.GetStore());
    Build(&first, "a");
    Build(&second, "b(\"text of the other document\")");
    first.GetStore()->SetSourceURL(u"/tmp/doc.xml");
    first.DeleteAllChildren();
    EXPECT_NE(first.GetStore()->GetSourceLocation(), nullptr);
    EXPECT_EQ(DescribeChildren(&second), "b(\"text of the other document\")");
}

TEST(QoXMLDataXMLDocStruct, ResetDerivedStateEmptiesTheDerivedTables)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@xmlns:p=urn:p,f)");
    QoXMLDataStore* store = doc.GetStore();
    store->SetInfosetBuilt(true);
    store->SetGrammar(new QoReferenceCounted());
    store->AddIncludeElement(static_cast<QoXMLDataElement*>(Child(&doc, 0)));
    store->AddIncludedDocument(&doc);
    Child(Child(&doc, 0), 1)->GetOrCreateDocumentContext();
    doc.ResetDerivedState();
    EXPECT_FALSE(store->IsInfosetBuilt());
    EXPECT_TRUE(store->GetGrammarSlot().IsNull());
    EXPECT_TRUE(store->GetIncludeElements().empty());
    EXPECT_TRUE(store->GetIncludedDocuments().empty());
    EXPECT_EQ(Child(Child(&doc, 0), 1)->GetDocumentContext(), nullptr);
    // The scope of the element is registered again.
    EXPECT_EQ(Utf8(Child(Child(&doc, 0), 1)->LookupNamespaceURI(u"p")), "urn:p");
}

TEST(QoXMLDataXMLDocStruct, CloneCopiesTheTreeAndSharesTheStore)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "XML(@version=1.0),e(@xmlns:p=urn:p,p:x=1,\"t\")");
    QoXMLData* copy = doc.Clone(true);
    EXPECT_EQ(copy->GetKind(), QoXMLDataKind::XMLDocument);
    EXPECT_EQ(Describe(copy), Describe(&doc));
    EXPECT_EQ(copy->GetStore(), doc.GetStore());
    QoXMLData* copiedElement = Child(copy, 1);
    EXPECT_NE(copiedElement, Child(&doc, 1));
    EXPECT_EQ(copiedElement->GetParent(), copy);
    // The copy resolves through its own attribute, even after the source subtree is gone.
    doc.DeleteAllChildren();
    EXPECT_EQ(Utf8(Child(copiedElement, 1)->GetNamespaceURI()), "urn:p");
    copy->DeleteSelf();
}
} // namespace
