/*
 * Exercises the node classes one property at a time: kind codes and names, prefix splitting,
 * string interning, links to a store, document contexts, post-validation records and moves between
 * stores. Nodes are built on the stack, in a holder or inside a document, and the checks then read
 * state back through the node, its link or the store's reference count. The store is what ties the
 * tests together: a node reaches it through a shared link, through a link of its own once it
 * carries side data, or through its parent. Ownership is checked by counts and by the address
 * sanitizer, so the order of detaching and deleting matters in most of the longer tests.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDef.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"
#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"
#include "Libs/xmldata/src/QoXMLDataDefElement.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"
#include "tests/support/NodeHolder.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatatest
{
using namespace xmldatatest;

namespace
{
// Expected answers for one node class. A row describes a freshly made node, apart from fixedName,
// which is read after a rename.
struct KindRow
{
    const char* label;
    // Makes the node on the heap without a store; the caller takes it over.
    QoXMLData* (*make)();
    int32_t kind;
    const char16_t* kindName;
    const char16_t* fixedName; // what GetName reads whatever the name was set to, or null
    // Kept apart from fixedName because a document has a fixed name although the table gives no
    // text for it; such rows check the flag only.
    bool hasFixedName;
    // Stands for two answers that must agree: whether the node may have children and whether it
    // has a child list at all.
    bool hasChildList;
    // Complete list of accepted child kinds. A kind left out is expected to be refused, so an
    // empty list means that nothing is accepted.
    std::vector<int32_t> contains;
};

// Gives every class the same function signature, so that a plain function pointer in the table can
// stand for its default constructor.
template <class T> QoXMLData* Make()
{
    return new T();
}

// Code 16 has no row. The two fragment classes, 17 and 18, answer with the same kind name and the
// same accepted kinds as the DTD document (2) and the XML document (0), so a change to one row of
// such a pair usually concerns the other.
const KindRow KindRows[] = {
    {"document", Make<QoXMLDataXMLDocStruct>, 0, u"XML-Document", nullptr, true, true, {3, 4, 8, 9, 10}},
    {"entity",
     Make<QoXMLDataXMLEntityDocStruct>,
     1,
     u"XML-Entity",
     nullptr,
     true,
     true,
     {3, 4, 5, 6, 7, 8, 9}},
    {"dtd",
     Make<QoXMLDataDTDDocStruct>,
     2,
     u"DTD-Document",
     nullptr,
     true,
     true,
     {3, 6, 8, 9, 12, 13, 14, 15}},
    {"xmldecl", Make<QoXMLDataXML>, 3, u"XML-Tag", u"XML", true, true, {5}},
    {"element", Make<QoXMLDataElement>, 4, u"Element", nullptr, false, true, {4, 5, 6, 7, 8, 9}},
    {"attribute", Make<QoXMLDataAttr>, 5, u"Attribute", nullptr, false, false, {}},
    {"text", Make<QoXMLDataText>, 6, u"Text", u"Text", true, false, {}},
    {"cdata", Make<QoXMLDataCData>, 7, u"CData", u"CData", true, false, {}},
    {"comment", Make<QoXMLDataComment>, 8, u"Comment", u"Comment", true, false, {}},
    {"pi", Make<QoXMLDataPI>, 9, u"Processing instruction", nullptr, false, false, {}},
    {"doctype",
     Make<QoXMLDataDefDoctype>,
     10,
     u"DOCTYPE",
     nullptr,
     false,
     true,
     {6, 8, 9, 11, 12, 13, 14, 15}},
    {"externalid", Make<QoXMLDataDefExternalID>, 11, u"DOCTYPE-ExternalID", nullptr, false, true, {}},
    {"defelement", Make<QoXMLDataDefElement>, 12, u"DOCTYPE-ELEMENT", nullptr, false, true, {12}},
    {"defattlist", Make<QoXMLDataDefAttlist>, 13, u"DOCTYPE-ATTLIST", nullptr, false, true, {}},
    {"defentity", Make<QoXMLDataDefEntity>, 14, u"DOCTYPE-ENTITY", nullptr, false, true, {}},
    {"defnotation", Make<QoXMLDataDefNotation>, 15, u"DOCTYPE-NOTATION", nullptr, false, true, {}},
    {"dtdfragment",
     Make<QoXMLDataDTDDocStructFragment>,
     17,
     u"DTD-Document",
     nullptr,
     true,
     true,
     {3, 6, 8, 9, 12, 13, 14, 15}},
    {"xmlfragment",
     Make<QoXMLDataXMLDocStructFragment>,
     18,
     u"XML-Document",
     nullptr,
     true,
     true,
     {3, 4, 8, 9, 10}},
};

bool Contains(const std::vector<int32_t>& kinds, int32_t kind)
{
    for (int32_t k : kinds)
    {
        if (k == kind)
            return true;
    }
    return false;
}

TEST(QoXMLDataKinds, EveryKindAnswersItsCodesNamesAndContainment)
{
    for (const KindRow& row : KindRows)
    {
        SCOPED_TRACE(row.label);
        NodeHolder node(row.make());
        EXPECT_EQ(node->GetKind(), row.kind);
        EXPECT_EQ(Utf8(node->GetKindName()), Utf8(row.kindName));
        EXPECT_EQ(node->HasFixedName(), row.hasFixedName);
        EXPECT_EQ(node->CanHaveChildren(), row.hasChildList);
        EXPECT_EQ(node->GetChildList() != nullptr, row.hasChildList);
        // Asks for every code from 0 to 18, so a kind wrongly accepted fails just like one wrongly
        // refused. For the XML declaration only kind 5 may answer true.
        for (int32_t kind = 0; kind <= 18; ++kind)
            EXPECT_EQ(node->CanContainKind(kind), Contains(row.contains, kind)) << "kind " << kind;
        // The rename is made on every row, but its effect is checked only where the table knows
        // the fixed text. A text node, for example, must still read "Text".
        node->SetName(u"renamed");
        if (row.fixedName != nullptr)
        {
            EXPECT_EQ(Utf8(node->GetName()), Utf8(row.fixedName));
        }
    }
}

TEST(QoXMLDataKinds, FactoryMakesKindsZeroToFifteenOnly)
{
    // The range runs past both ends on purpose: -1 is below the first kind, and 17 and 18 are real
    // classes that the factory nevertheless does not make.
    for (int32_t kind = -1; kind <= 20; ++kind)
    {
        NodeHolder node(QoXMLData::CreateNodeOfKind(kind, nullptr));
        if (kind >= 0 && kind <= 15)
        {
            // Has to be an assertion that ends the test, since the next line reads through the
            // pointer.
            ASSERT_NE(node, nullptr) << kind;
            EXPECT_EQ(node->GetKind(), kind);
        }
        else
        {
            EXPECT_EQ(node, nullptr) << kind;
        }
    }
}

TEST(QoXMLDataKinds, DefaultConstructedNodeIsUnattachedAndEmpty)
{
    // Starts at 3 because document nodes bring a store of their own and would fail the checks for
    // a missing link and for the default store.
    for (int32_t kind = 3; kind <= 15; ++kind)
    {
        SCOPED_TRACE(kind);
        NodeHolder node(QoXMLData::CreateNodeOfKind(kind, nullptr));
        EXPECT_EQ(node->GetLink(), nullptr);
        EXPECT_EQ(node->GetParent(), nullptr);
        // -1 stands for a range that was not set; 0 would be a valid offset.
        EXPECT_EQ(node->GetSourceStart(), -1);
        EXPECT_EQ(node->GetSourceEnd(), -1);
        // Declarations of element content and attribute lists describe their type code instead.
        if (kind != QoXMLDataKind::DefElement && kind != QoXMLDataKind::DefAttlist)
        {
            // Reading the first character also requires that an empty text is a terminated string
            // and not null.
            EXPECT_EQ(node->GetText()[0], 0);
        }
        // Without link and parent there is nothing to borrow a store from, so the node falls back
        // to the default store.
        EXPECT_EQ(node->GetStore(), QoXMLDataStore::GetDefaultStore());
        EXPECT_EQ(node->GetDocumentContext(), nullptr);
    }
}

TEST(QoXMLDataKinds, StoreConstructorAttachesToTheSharedLink)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    // Taken after the handle is made, so the checks below measure only what the nodes add,
    // whatever the store itself starts with.
    uint64_t before = store->refCount;
    {
        QoXMLDataElement element(store.GetPointer());
        EXPECT_EQ(element.GetLink(), store->GetSharedLink());
        // Using the shared link still counts as one reference per node; the link being shared does
        // not make the node free of charge.
        EXPECT_EQ(store->refCount, before + 1);
        // The cast selects the constructor that takes a store. A null store is accepted and leaves
        // the node without a link.
        QoXMLDataText text(static_cast<QoXMLDataStore*>(nullptr));
        EXPECT_EQ(text.GetLink(), nullptr);
    }
    // Leaving the block destroyed both nodes. The element gave back its one reference and the
    // unlinked text had none to give.
    EXPECT_EQ(store->refCount, before);
}

TEST(QoXMLDataKinds, DocumentsWithoutStoreOwnANewStoreThatDiesWithThem)
{
    // A store counts its references; the document's is its only one.
    QoXMLDataXMLDocStruct* doc = new QoXMLDataXMLDocStruct();
    // A plain pointer without a reference, so that the count below shows the document's share
    // alone. It must not be read once the document is deleted.
    QoXMLDataStore* store = doc->GetStore();
    EXPECT_NE(store, QoXMLDataStore::GetDefaultStore());
    EXPECT_EQ(store->refCount, 1u);
    QoXMLDataDTDDocStruct dtd;
    // Comparing the addresses proves something only while the first document is alive; after its
    // deletion the same address could be handed out again.
    EXPECT_NE(dtd.GetStore(), store);
    EXPECT_NE(dtd.GetStore(), QoXMLDataStore::GetDefaultStore());
    // Under ASan a store left behind would be reported as a leak.
    doc->DeleteSelf();
}

TEST(QoXMLDataKinds, SourceRangeKeepsOffsetsThatFitIn31Bits)
{
    QoXMLDataText text;
    // 2147483647 is 2 to the power of 31 minus 1, the largest offset that is kept.
    text.SetSourceRange(5, 2147483647LL);
    EXPECT_EQ(text.GetSourceStart(), 5);
    EXPECT_EQ(text.GetSourceEnd(), 2147483647);
    // One past the limit and a negative offset both read back as -1, the same value as on a node
    // whose range was never set.
    text.SetSourceRange(2147483648LL, -3);
    EXPECT_EQ(text.GetSourceStart(), -1);
    EXPECT_EQ(text.GetSourceEnd(), -1);
}

TEST(QoXMLDataNames, PrefixAndLocalNameSplitAtTheFirstColon)
{
    struct Row
    {
        const char16_t* name;
        const char16_t* prefix;
        const char16_t* local;
        bool hasPrefix;
    };
    // Having a prefix means having a colon, not having text before it: ":a" has an empty prefix
    // and still answers true, while "a" answers false. In "p:q:a" the second colon stays in the
    // local name, which gives "p" and "q:a".
    const Row rows[] = {
        {u"a", u"", u"a", false}, {u"p:a", u"p", u"a", true}, {u"p:q:a", u"p", u"q:a", true},
        {u":a", u"", u"a", true}, {u"a:", u"a", u"", true},   {u"", u"", u"", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Utf8(row.name));
        QoXMLDataElement element(row.name, nullptr, nullptr);
        // Starts with old content because GetPrefix must overwrite its argument even for a name
        // without prefix; otherwise "a" would report "stale".
        QoString prefix(u"stale");
        element.GetPrefix(prefix);
        EXPECT_EQ(Utf8(prefix), Utf8(row.prefix));
        EXPECT_EQ(Utf8(element.GetLocalName()), Utf8(row.local));
        EXPECT_EQ(element.HasPrefix(), row.hasPrefix);
    }
}

TEST(QoXMLDataNames, ChildrenOfAGridTableRowAreNamedByTheTable)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* row = Add(&doc, QoXMLDataKind::Element, u"row");
    QoXMLData* cell = Add(row, QoXMLDataKind::Element, u"cell");
    QoXMLData* attr = Add(row, QoXMLDataKind::Attribute, u"a", u"1");
    EXPECT_TRUE(cell->IsNameEditable());
    EXPECT_TRUE(attr->IsNameEditable());
    // The table spans from the row's position to the end of the document's children, here a single
    // row. Both the element and the attribute in that row lose their editable names.
    QoXMLDataGridTableConf::CreateGridTable(row->GetPositionInParent(), doc.EndChildren());
    EXPECT_FALSE(cell->IsNameEditable());
    EXPECT_FALSE(attr->IsNameEditable());
    // Dropping the row's view state takes the table away, and with it the only thing that blocked
    // renaming its children.
    row->DropViewState();
    EXPECT_TRUE(cell->IsNameEditable());
    // Fixed names stay fixed.
    EXPECT_FALSE(AddText(row, u"t")->IsNameEditable());
}

TEST(QoXMLDataNames, NamesAreInternedAndTextsFollowTheTextRule)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* a = Add(&doc, QoXMLDataKind::Element, u"same");
    QoXMLData* b = Add(a, QoXMLDataKind::Element, u"same");
    // Compares addresses, not characters: within one store equal names must be the same string.
    EXPECT_EQ(a->GetName(), b->GetName());
    // Attribute values intern like names: equal long values are one string.
    std::u16string longValue(40, u'v');
    QoXMLData* x = Add(a, QoXMLDataKind::Attribute, u"x", longValue.c_str());
    QoXMLData* y = Add(b, QoXMLDataKind::Attribute, u"y", longValue.c_str());
    EXPECT_EQ(x->GetText(), y->GetText());
    // Long texts are copied, short texts shared.
    QoXMLData* t1 = AddText(a, longValue.c_str());
    QoXMLData* t2 = AddText(b, longValue.c_str());
    EXPECT_NE(t1->GetText(), t2->GetText());
    EXPECT_EQ(Utf8(t1->GetText()), Utf8(t2->GetText()));
    QoXMLData* c1 = Add(a, QoXMLDataKind::Comment, nullptr, u"short");
    QoXMLData* c2 = Add(b, QoXMLDataKind::Comment, nullptr, u"short");
    EXPECT_EQ(c1->GetText(), c2->GetText());
    // The empty text is the shared empty string.
    c1->SetText(u"");
    EXPECT_EQ(c1->GetText(), QoXMLData::EmptyText());
}

// ---- links ----

TEST(QoXMLDataLinks, SideDataGivesAnOwnLinkAndLosingItGoesBackToTheSharedLink)
{
    struct Row
    {
        const char* label;
        void (*add)(QoXMLData&);
        // Must remove the same side data that add left behind, as the link goes back to the shared
        // one only when nothing is left on it.
        void (*drop)(QoXMLData&);
    };
    const Row rows[] = {
        {"document context", [](QoXMLData& n) { n.GetOrCreateDocumentContext(); },
         [](QoXMLData& n) { n.ResetDerivedState(); }},
        {"scope record", [](QoXMLData& n) { n.GetOrCreateScopeRecord(); },
         [](QoXMLData& n) { n.DropScopeRecord(); }},
        {"entity reference",
         [](QoXMLData& n)
         {
             // The scope record serves only to give the node its own link first. Without it
             // GetLink would return the link that other nodes of the store share, and the entity
             // reference would be written there.
             n.GetOrCreateScopeRecord();
             n.GetLink()->SetEntityReference(QoXMLDataEntityReference(new QoReferenceCounted()));
             // Dropped only after the reference is in place. Now the reference alone keeps the own
             // link alive, which is the case this row is meant to test; dropping it earlier would
             // send the node back to the shared link.
             n.DropScopeRecord();
         },
         [](QoXMLData& n) { n.ClearEntityReference(); }},
        {"view state",
         [](QoXMLData& n)
         {
             n.GetOrCreateScopeRecord();
             n.GetLink()->ViewState() = new QoXMLDataViewState();
             n.DropScopeRecord();
         },
         [](QoXMLData& n) { n.DropViewState(); }},
        {"table layout",
         [](QoXMLData& n)
         {
             n.GetOrCreateScopeRecord();
             n.GetLink()->TableLayout() = new QoXMLDataTableLayout();
             n.DropScopeRecord();
         },
         [](QoXMLData& n) { n.DropViewState(); }},
    };
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        QoXMLDataElement element(store.GetPointer());
        // Already includes the reference that the element holds through the shared link.
        uint64_t count = store->refCount;
        row.add(element);
        // Ends the test on failure, because the drop step and the checks on the link make sense
        // only for a link of the node's own.
        ASSERT_NE(element.GetLink(), store->GetSharedLink());
        EXPECT_TRUE(element.GetLink()->HasSideData());
        EXPECT_EQ(element.GetLink()->store, store.GetPointer());
        // The own link takes over the node's one reference to the store, so changing links neither
        // adds nor loses any.
        EXPECT_EQ(store->refCount, count);
        row.drop(element);
        EXPECT_EQ(element.GetLink(), store->GetSharedLink());
        EXPECT_EQ(store->refCount, count);
    }
}

TEST(QoXMLDataLinks, TwoSideRecordsStayUntilBothAreGone)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e");
    e->GetOrCreateDocumentContext();
    e->GetOrCreateScopeRecord();
    e->DropScopeRecord();
    // The scope record is gone but the document context still needs the link, so removing one
    // record must not discard the other.
    EXPECT_NE(e->GetLink(), doc.GetStore()->GetSharedLink());
    EXPECT_NE(e->GetDocumentContext(), nullptr);
    e->ResetDerivedState();
    EXPECT_EQ(e->GetLink(), doc.GetStore()->GetSharedLink());
    EXPECT_EQ(e->GetDocumentContext(), nullptr);
}

TEST(QoXMLDataLinks, BorrowingNodeFindsTheStoreOfItsNearestLinkedAncestor)
{
    QoXMLDataXMLDocStruct doc;
    // Built without a store, so that any store they report afterwards comes from being inserted.
    QoXMLDataElement* outer = new QoXMLDataElement();
    QoXMLDataElement* inner = new QoXMLDataElement();
    doc.AppendChild(outer);
    outer->AppendChild(inner);
    // Attached as they were inserted: the document's store.
    EXPECT_EQ(outer->GetStore(), doc.GetStore());
    EXPECT_EQ(inner->GetStore(), doc.GetStore());
    // A detached node without link borrows through its parent pointer.
    QoXMLDataText loose;
    // Sets only the upward pointer. The child list of inner does not know this node, so nothing
    // but the stack owns it.
    loose.SetParent(inner);
    EXPECT_EQ(loose.GetLink(), nullptr);
    EXPECT_EQ(loose.GetStore(), doc.GetStore());
    // Side data gives it a link of its own to that store.
    loose.GetOrCreateDocumentContext();
    ASSERT_NE(loose.GetLink(), nullptr);
    EXPECT_EQ(loose.GetLink()->store, doc.GetStore());
    // Cut the upward pointer before the stack node is destroyed, as it was never a real child of
    // inner.
    loose.SetParent(nullptr);
}

TEST(QoXMLDataLinks, NodeThatInternsIntoABorrowedStoreHoldsAReferenceOnIt)
{
    QoRefHandle<QoXMLDataStore> store(new QoXMLDataStore());
    QoXMLDataElement parent(store.GetPointer());
    QoXMLDataText loose;
    loose.SetParent(&parent);
    // The loose node has no link yet and borrows the store through its parent without being
    // counted.
    uint64_t count = store->refCount;
    // The text now lives in the store's pool, so the node has to keep that store alive itself. It
    // takes the shared link for this, which adds the one reference checked below.
    loose.SetText(u"held by the store's pool");
    EXPECT_EQ(loose.GetLink(), store->GetSharedLink());
    EXPECT_EQ(store->refCount, count + 1);
    loose.SetParent(nullptr);
}

TEST(QoXMLDataLinks, CopyConstructorSharesParentRangeStringsAndCopiesTheOwnLink)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e", u"text");
    e->SetSourceRange(3, 9);
    e->GetOrCreateDocumentContext()->SetPropertyCode(30);
    // The cast is needed to reach the element's copy constructor, since the helper returns the
    // base type.
    QoXMLDataElement copy(*static_cast<QoXMLDataElement*>(e));
    EXPECT_EQ(copy.GetParent(), &doc);
    EXPECT_EQ(copy.GetSourceStart(), 3);
    EXPECT_EQ(copy.GetSourceEnd(), 9);
    EXPECT_EQ(copy.GetName(), e->GetName());
    EXPECT_EQ(copy.GetText(), e->GetText());
    // The original has its own link because of its context. The copy must get a second one, or a
    // change to the context of one node would show in the other.
    ASSERT_NE(copy.GetLink(), e->GetLink());
    ASSERT_NE(copy.GetDocumentContext(), nullptr);
    EXPECT_NE(copy.GetDocumentContext(), e->GetDocumentContext());
    EXPECT_EQ(copy.GetDocumentContext()->GetPropertyCode(), 30);
    // The copy names the document as its parent but is not in its child list, so the pointer is
    // cleared before the copy goes out of scope.
    copy.SetParent(nullptr);
}

// ---- document context ----

TEST(QoXMLDataDocumentContext, OwnerNodeIsNotDeletedWithTheContext)
{
    // The owner is a node of the tree (its parent owns it); the context only names it. Deleting both
    // must delete it once, which ASan checks.
    QoXMLDataXMLDocStruct* doc = new QoXMLDataXMLDocStruct();
    QoXMLData* owner = Add(doc, QoXMLDataKind::Element, u"owner");
    QoXMLData* item = Add(owner, QoXMLDataKind::Element, u"item");
    item->GetOrCreateDocumentContext()->SetOwnerNode(owner);
    doc->DeleteSelf();

    // Context dropped first, owner still alive and usable afterwards.
    QoXMLDataXMLDocStruct doc2;
    QoXMLData* owner2 = Add(&doc2, QoXMLDataKind::Element, u"owner");
    QoXMLData* item2 = Add(owner2, QoXMLDataKind::Element, u"item");
    item2->GetOrCreateDocumentContext()->SetOwnerNode(owner2);
    item2->ResetDerivedState();
    EXPECT_EQ(item2->GetDocumentContext(), nullptr);
    EXPECT_EQ(Utf8(owner2->GetName()), "owner");
}

TEST(QoXMLDataDocumentContext, MembersBelongToTheContextAndAreCopiedWithIt)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e");
    QoXMLDataDocumentContext* context = e->GetOrCreateDocumentContext();
    EXPECT_EQ(context->GetPropertyCode(), 47);
    EXPECT_FALSE(context->IsDefaulted());
    // The text is added before the attribute on purpose, so that the order found below can come
    // only from the sorting done by AddMember.
    context->AddMember(new QoXMLDataText(u"member text", doc.GetStore()));
    context->AddMember(new QoXMLDataAttr(u"defaulted", u"v", doc.GetStore()));
    context->SetExpanded(true);
    context->SetIncluded(true);
    context->SetDefaulted(true);
    context->SetOwnerNode(&doc);
    QoXMLDataIDTable ids;
    ids[QoString(u"id1")] = QoSymbol(u"first");
    context->AssignIDTable(ids);
    // Assigns the table to itself. An assignment that cleared the target first would lose the
    // entry, and the copy below would then find no identifier.
    context->AssignIDTable(context->GetIDTable());
    // Attributes go first.
    ASSERT_EQ(context->GetMembers().Count(), 2u);
    EXPECT_EQ(context->GetMembers().Begin()->node->GetKind(), QoXMLDataKind::Attribute);
    // Members count as content but not as children, so the two questions get different answers
    // here.
    EXPECT_TRUE(e->HasContent());
    EXPECT_FALSE(e->HasChildren());

    // The copy gets its own clones of the members, the expanded and defaulted flags and the table.
    // The included flag and the owner node were set above too, yet must come out as false and
    // null.
    QoXMLDataDocumentContext copy(*context);
    EXPECT_EQ(copy.GetMembers().Count(), 2u);
    EXPECT_NE(copy.GetMembers().Begin()->node, context->GetMembers().Begin()->node);
    EXPECT_EQ(Utf8(copy.GetMembers().Begin()->next->node->GetText()), "member text");
    EXPECT_TRUE(copy.IsExpanded());
    EXPECT_TRUE(copy.IsDefaulted());
    EXPECT_FALSE(copy.IsIncluded());
    EXPECT_EQ(copy.GetOwnerNode(), nullptr);
    ASSERT_EQ(copy.GetIDTable().size(), 1u);
    EXPECT_TRUE(copy.GetIDTable().begin()->second.EqualsText(u"first"));
    // Both contexts delete their own members when they go (ASan reports a double delete or a leak).
}

TEST(QoXMLDataDocumentContext, ContextCodeWithoutContextDependsOnTheName)
{
    QoXMLDataAttr decl(u"xmlns:p", u"urn:p", nullptr);
    QoXMLDataAttr plain(u"a", u"v", nullptr);
    // Neither node has a context yet, so the name decides: the namespace declaration answers 19,
    // the ordinary attribute 47. Once a context exists, its own code is the answer.
    EXPECT_EQ(decl.GetContextCode(), 19);
    EXPECT_EQ(plain.GetContextCode(), 47);
    plain.GetOrCreateDocumentContext()->SetPropertyCode(29);
    EXPECT_EQ(plain.GetContextCode(), 29);
}

// A post-validation record lives on the node's own link, without a document context; the node answers
// the context questions as one with an empty context, and so does its copy, which carries no record.
TEST(QoXMLDataPostValidation, ARecordedNodeAnswersAsOneWithAContext)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e");
    QoXMLData* decl = Add(e, QoXMLDataKind::Attribute, u"xmlns:p", u"urn:p");
    const QoSymbol record(u"record");
    EXPECT_TRUE(e->GetPostValidation().IsNull());
    EXPECT_FALSE(e->HasContextOrRecord());
    EXPECT_EQ(decl->GetContextCode(), 19);

    e->SetPostValidation(record);
    decl->SetPostValidation(record);
    EXPECT_EQ(e->GetPostValidation().GetPointer(), record.GetPointer());
    EXPECT_EQ(e->GetDocumentContext(), nullptr);
    EXPECT_TRUE(e->HasContextOrRecord());
    EXPECT_EQ(decl->GetContextCode(), QoXMLDataDocumentContext::InitialPropertyCode);
    // Three holders: the local symbol and the two nodes.
    EXPECT_EQ(record.GetRefCount(), 3u);

    // The clone gets an empty context in place of the record, so the count stays at 3 while it
    // still answers like a node with a context.
    QoXMLData* copy = e->Clone(false);
    EXPECT_TRUE(copy->GetPostValidation().IsNull());
    ASSERT_NE(copy->GetDocumentContext(), nullptr);
    EXPECT_EQ(copy->GetDocumentContext()->GetPropertyCode(), QoXMLDataDocumentContext::InitialPropertyCode);
    EXPECT_EQ(record.GetRefCount(), 3u);
    copy->DeleteSelf();

    // Detached, the record leaves an empty context behind; derived state goes with the record.
    e->SetPostValidation(QoSymbol());
    EXPECT_TRUE(e->GetPostValidation().IsNull());
    EXPECT_NE(e->GetDocumentContext(), nullptr);
    EXPECT_TRUE(e->HasContextOrRecord());
    // Removes everything derived, so no empty context remains and the name decides again: the code
    // returns to 19, and only the local symbol still holds the record.
    decl->ResetDerivedState();
    EXPECT_TRUE(decl->GetPostValidation().IsNull());
    EXPECT_FALSE(decl->HasContextOrRecord());
    EXPECT_EQ(decl->GetContextCode(), 19);
    EXPECT_EQ(record.GetRefCount(), 1u);

    // A node that goes releases its record.
    QoXMLData* gone = Add(e, QoXMLDataKind::Element, u"gone");
    gone->SetPostValidation(record);
    EXPECT_EQ(record.GetRefCount(), 2u);
    // With no undo step to keep it, the erased node is destroyed at once and its reference goes
    // with it, from 2 back to 1.
    e->EraseChild(gone->GetPositionInParent(), nullptr);
    EXPECT_EQ(record.GetRefCount(), 1u);
}

// ---- moving between stores ----

TEST(QoXMLDataMoveToStore, InsertingASubtreeOfAnotherStoreReinternsItAndMovesOwnLinks)
{
    QoXMLDataXMLDocStruct source;
    QoXMLData* e = Add(&source, QoXMLDataKind::Element, u"moved");
    Add(e, QoXMLDataKind::Attribute, u"xmlns:p", u"urn:p");
    QoXMLData* inner = Add(e, QoXMLDataKind::Element, u"p:inner", u"some text");
    std::u16string longText(50, u'L');
    AddText(e, longText.c_str());
    inner->GetOrCreateDocumentContext()->SetPropertyCode(31);
    QoXMLDataChildPos pos = source.BeginChildren();
    // Takes the node out of the source by hand: unlink the entry, free the entry, clear the
    // parent. Unlinking has to come before freeing, and the node itself survives because only its
    // list entry is freed.
    source.GetChildList()->Unlink(pos);
    QoXMLDataChildList::FreeEntry(pos);
    e->SetParent(nullptr);

    QoXMLDataXMLDocStruct target;
    QoXMLDataStore* targetStore = target.GetStore();
    target.AppendChild(e);
    // Nodes with side data keep their own links; the others take the target's shared link.
    EXPECT_EQ(e->GetLink()->store, targetStore);
    // Child 2 is the long text, after the attribute at 0 and the inner element at 1. It has no
    // side data, so it takes the shared link.
    EXPECT_EQ(Child(e, 2)->GetLink(), targetStore->GetSharedLink());
    // The lookup returns the string held in the target's pool. Equal addresses show that the name
    // was interned again and no longer points into the source's pool.
    EXPECT_EQ(e->GetName(), targetStore->FindName(u"moved", 5));
    ASSERT_NE(inner->GetLink(), nullptr);
    EXPECT_EQ(inner->GetLink()->store, targetStore);
    EXPECT_EQ(inner->GetDocumentContext()->GetPropertyCode(), 31);
    EXPECT_EQ(inner->GetName(), targetStore->FindName(u"p:inner", 7));
    // The scope record's keys follow the re-interned names.
    EXPECT_EQ(Utf8(inner->GetNamespaceURI()), "urn:p");
    EXPECT_EQ(Utf8(Child(e, 2)->GetText()), Utf8(longText.c_str()));
    // The source's store no longer holds any of the moved nodes.
    EXPECT_EQ(source.GetStore()->refCount, 1u);
}

TEST(QoXMLDataMoveToStore, DefaultStorePoolOutlivesDetachedNodesThatUseIt)
{
    // Nodes built without a store live in the default store. Moving the first of them into a document
    // must not empty the default store's pool while other nodes still read from it.
    // A long text first, so that the strings below lie beyond the pool's first block, which a trim
    // would keep.
    QoXMLDataElement* other = new QoXMLDataElement();
    other->SetName(u"elsewhere-name-in-the-default-pool");
    std::u16string filler(5000, u'f');
    other->SetText(filler.c_str());
    QoXMLDataElement* built = new QoXMLDataElement();
    built->SetName(u"built-without-store");
    QoXMLDataElement* child = new QoXMLDataElement();
    child->SetName(u"child-name-in-the-default-pool");
    child->SetText(u"child text in the default pool, long enough to be copied");
    built->AppendChild(child);
    // An erased child kept for undo is detached but alive.
    QoXMLUndoStep undo;
    QoXMLDataComment* kept = new QoXMLDataComment();
    kept->SetText(u"kept by the undo step");
    built->AppendChild(kept);
    // Position 1 is the comment, after the child element at 0. Because an undo step is passed, the
    // node leaves the tree without being destroyed, and its text still points into the default
    // pool.
    built->EraseChild(PosOf(built, 1), &undo);

    QoXMLDataXMLDocStruct doc;
    doc.AppendChild(built);
    EXPECT_EQ(Utf8(built->GetName()), "built-without-store");
    EXPECT_EQ(Utf8(child->GetName()), "child-name-in-the-default-pool");
    EXPECT_EQ(Utf8(child->GetText()), "child text in the default pool, long enough to be copied");
    EXPECT_EQ(Utf8(other->GetName()), "elsewhere-name-in-the-default-pool");
    EXPECT_EQ(Utf8(kept->GetText()), "kept by the undo step");
    // This element never joined a tree, so nothing else would delete it.
    other->DeleteSelf();
}

TEST(QoXMLDataMoveToStore, EntityProtectorHearsOfTheMove)
{
    // Writes down protector calls in order, 'P' for protecting and 'U' for unprotecting, each with
    // the store concerned.
    struct Recorder : QoXMLDataStore::TEntityProtector
    {
        std::vector<std::pair<char, QoXMLDataStore*>> calls;
        void Protect(const QoXMLDataEntityReference* h, QoXMLDataStore* s) override
        {
            // Calls without an actual reference are skipped, so that only the one node carrying an
            // entity reference shows up in the list.
            if (h && !h->IsNull())
                calls.push_back({'P', s});
        }
        void Unprotect(const QoXMLDataEntityReference* h, QoXMLDataStore* s) override
        {
            if (h && !h->IsNull())
                calls.push_back({'U', s});
        }
    } recorder;
    QoXMLDataXMLDocStruct source;
    QoXMLDataXMLDocStruct target;
    QoXMLDataElement* e = new QoXMLDataElement(source.GetStore());
    e->GetOrCreateScopeRecord();
    e->GetLink()->SetEntityReference(QoXMLDataEntityReference(new QoReferenceCounted()));
    e->DropScopeRecord();
    // The protector is global to all stores. It is installed only after the reference is set up,
    // so that the list holds nothing but the calls made by the move.
    QoXMLDataStore::SetEntityProtector(&recorder);
    target.AppendChild(e);
    // Removed before the assertions, since a failing one leaves the test at once and the store
    // class would keep a pointer to a destroyed local object.
    QoXMLDataStore::SetEntityProtector(nullptr);
    ASSERT_EQ(recorder.calls.size(), 2u);
    // The order matters: the new store protects the reference before the old one lets go, so there
    // is no moment in the move without protection.
    EXPECT_EQ(recorder.calls[0], std::make_pair('P', target.GetStore()));
    EXPECT_EQ(recorder.calls[1], std::make_pair('U', source.GetStore()));
    EXPECT_EQ(e->GetLink()->store, target.GetStore());
}
} // namespace

} // namespace qoxmldatatest
