/*
 * Checks how documents and fragments treat the store that holds their names, texts, source
 * location and grammar. Trees are built from short descriptions and compared through descriptions
 * again. The recurring question is whether emptying a node may reset its store: a document that
 * holds the store alone does so, while a document sharing it, or a fragment in any situation, must
 * leave it as it is. The source location serves as the witness, since a reset clears it. Further
 * tests cover root lookup, derived tables and cloning.
 */
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldataxmldocstructtest
{
using namespace xmldatatest;

namespace
{
TEST(QoXMLDataXMLDocStruct, RootElementIsTheFirstElementChild)
{
    QoXMLDataXMLDocStruct doc;
    EXPECT_EQ(doc.GetRootElement(), nullptr);
    // The description lists children in order, counted from 0: the declaration, a comment, root
    // and another comment. Child 2 is therefore the element.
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
    // The lambdas capture nothing and name the base class as return type, which lets them convert
    // to the plain function pointer of the row.
    const Row rows[] = {
        {"xml document", []() -> QoXMLData* { return new QoXMLDataXMLDocStruct(); }},
        {"entity document", []() -> QoXMLData* { return new QoXMLDataXMLEntityDocStruct(); }},
        {"dtd document", []() -> QoXMLData* { return new QoXMLDataDTDDocStruct(); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        QoXMLData* doc = row.make();
        // Taken before the emptying and used after it: the reset clears the store in place, and
        // the document keeps holding the same object.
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
        // Compares addresses, not characters: the document's name must be the very string that the
        // store's pool finds for these 13 characters.
        EXPECT_EQ(doc->GetName(), store->FindName(u"document name", 13));
        doc->DeleteSelf();
    }
}

TEST(QoXMLDataXMLDocStruct, DeleteAllChildrenLeavesASharedStoreAlone)
{
    QoXMLDataXMLDocStruct first;
    // Built on the store of the first document, so that store now has two holders.
    QoXMLDataXMLDocStruct second(first.GetStore());
    EXPECT_EQ(first.GetStore(), second.GetStore());
    Build(&first, "a");
    Build(&second, "b(\"text of the other document\")");
    first.GetStore()->SetSourceURL(u"/tmp/doc.xml");
    first.DeleteAllChildren();
    EXPECT_NE(first.GetStore()->GetSourceLocation(), nullptr);
    // A reset would have taken away the pooled strings that the second tree still uses.
    EXPECT_EQ(DescribeChildren(&second), "b(\"text of the other document\")");
}

TEST(QoXMLDataXMLDocStruct, ResetDerivedStateEmptiesTheDerivedTables)
{
    QoXMLDataXMLDocStruct doc;
    Build(&doc, "e(@xmlns:p=urn:p,f)");
    QoXMLDataStore* store = doc.GetStore();
    store->SetInfosetBuilt(true);
    // A bare counted object is enough as a grammar, because the test only looks at whether the
    // slot is emptied.
    store->SetGrammar(new QoReferenceCounted());
    store->AddIncludeElement(static_cast<QoXMLDataElement*>(Child(&doc, 0)));
    store->AddIncludedDocument(&doc);
    // Attributes count as children, so child 1 of e is f, after the namespace declaration at 0.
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
    // Child 1 is the attribute p:x, whose prefix is declared by the copied attribute before it.
    EXPECT_EQ(Utf8(Child(copiedElement, 1)->GetNamespaceURI()), "urn:p");
    // The clone has no parent to delete it, so the test has to.
    copy->DeleteSelf();
}
} // namespace

// Fragments: pieces parsed apart on the store of the document they come from. Ending or emptying one
// leaves that store, with the document's grammar and source, as the document has it.
TEST(QoXMLDataFragment, DeletingAFragmentLeavesTheDocumentsStore)
{
    struct Row
    {
        const char* label;
        QoXMLData* (*make)(QoXMLDataStore*);
        int32_t kind;
        const char* content;
    };
    const Row rows[] = {
        {"xml fragment", [](QoXMLDataStore* s) -> QoXMLData* { return new QoXMLDataXMLDocStructFragment(s); },
         QoXMLDataKind::XMLFragment, "piece(\"fragment text\")"},
        {"dtd fragment", [](QoXMLDataStore* s) -> QoXMLData* { return new QoXMLDataDTDDocStructFragment(s); },
         QoXMLDataKind::DTDFragment, "!comment"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        QoXMLDataXMLDocStruct* doc = new QoXMLDataXMLDocStruct();
        Build(doc, "root(\"document text\")");
        QoXMLDataStore* store = doc->GetStore();
        store->SetSourceURL(u"/tmp/doc.xml");
        // A second store serves as the grammar merely for being reference counted; the handle
        // keeps it alive for the comparison at the end.
        QoRefHandle<QoReferenceCounted> grammar(new QoXMLDataStore());
        store->SetGrammar(grammar.GetPointer());
        // Counted before the fragment exists, so any reference the fragment takes must have been
        // given back by the time of the check.
        const uint64_t references = store->refCount;

        QoXMLData* fragment = row.make(store);
        EXPECT_EQ(fragment->GetKind(), row.kind);
        Build(fragment, row.content);
        fragment->DeleteAllChildren();
        EXPECT_FALSE(fragment->HasChildren());
        // Filled again so that the fragment is deleted once with children in place, after having
        // been emptied explicitly before.
        Build(fragment, row.content);
        fragment->DeleteSelf();

        EXPECT_EQ(store->refCount, references);
        EXPECT_TRUE(store->GetGrammarSlot().IsSame(grammar));
        EXPECT_NE(store->GetSourceLocation(), nullptr);
        EXPECT_EQ(DescribeChildren(doc), "root(\"document text\")");
        doc->DeleteSelf();
    }
}

// A fragment that is the last holder of its store empties its children without resetting the store's
// pools: the store's names stay readable for the one who parsed into it.
TEST(QoXMLDataFragment, DeleteAllChildrenNeverResetsTheStore)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    const char16_t* name = store->InternName(u"declared", -1);
    QoXMLData* fragment = new QoXMLDataDTDDocStructFragment(store.GetPointer());
    // Released only after the fragment has been created on the store; earlier, the store would
    // have lost its only holder.
    store.Release();
    Build(fragment, "!comment");
    fragment->GetStore()->SetSourceURL(u"/tmp/a.dtd");
    fragment->DeleteAllChildren();
    EXPECT_NE(fragment->GetStore()->GetSourceLocation(), nullptr);
    // The same address as before shows that the name was never dropped and interned anew.
    EXPECT_EQ(fragment->GetStore()->FindName(u"declared", 8), name);
    fragment->DeleteSelf();
}

} // namespace qoxmldataxmldocstructtest
