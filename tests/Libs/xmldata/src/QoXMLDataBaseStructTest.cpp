/*
 * Edits node trees by inserting, erasing, moving, gathering and normalising children, and then
 * destroys them. Many tests build a small tree from a one-line notation, run one operation and
 * compare the notation of the result. Where an undo step is passed along, it collects a part for
 * each recorded change, and TakeBack must lead back to the starting notation. Links between list
 * entries and parent pointers do not show in the notation, so a helper checks them separately. The
 * destruction tests use a static hook and file-level records, which have to be cleared before use,
 * and put the old hook back.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"
#include "tests/Libs/xmldata/src/XMLDataTestSupport.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmldatabasestructtest
{
using namespace xmldatatest;

namespace
{
// Counts the entries of a list by walking it both ways, so that a broken link shows.
void ExpectListConsistent(const QoXMLData* node)
{
    const QoXMLDataChildList* list = node->GetChildListConst();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(list, nullptr);
    uint64_t forward = 0;
    for (QoXMLDataChildPos pos = list->Begin(); pos != list->End(); pos = pos->next)
    {
        // For the last entry, next is the end entry, so the end's link back is checked as well.
        EXPECT_EQ(pos->next->prev, pos);
        EXPECT_EQ(pos->node->GetParent(), node);
        ++forward;
    }
    uint64_t backward = 0;
    for (QoXMLDataChildPos pos = list->Last(); pos != list->End(); pos = pos->prev)
        ++backward;
    EXPECT_EQ(forward, list->Count());
    EXPECT_EQ(backward, list->Count());
}

TEST(QoXMLDataInsert, InsertBeforeAPositionAndAppend)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    Build(root, "a,c");
    QoXMLDataElement* b = new QoXMLDataElement(u"b", nullptr, nullptr);
    QoXMLDataChildPos pos = root->InsertChild(PosOf(root, 1), b);
    EXPECT_EQ(pos->node, b);
    EXPECT_EQ(b->GetParent(), root);
    // Attributes appended after the elements still land in front of them, behind the attributes
    // already there. That is why x and y come first below, in the order of the calls.
    root->AppendNewAttribute(u"x", u"1");
    root->AppendNewAttribute(u"y", u"2");
    root->AppendNewElement(u"d", u"dtext");
    EXPECT_EQ(DescribeChildren(root), "@x=1,@y=2,a,b,c,d=dtext");
    ExpectListConsistent(root);
    // Leaves take nothing.
    QoXMLDataText* loose = new QoXMLDataText(u"t", nullptr);
    QoXMLData* text = AddText(root, u"inside");
    // A refused insert gives null and leaves the node without a parent, so the test still owns it
    // and has to delete it.
    EXPECT_EQ(text->InsertChild(nullptr, loose), nullptr);
    EXPECT_EQ(loose->GetParent(), nullptr);
    loose->DeleteSelf();
}

TEST(QoXMLDataInsert, AppendNewChildLinksANodeOfItsStoreAndMovesAnyOther)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root", u"own");
    auto* parent = static_cast<QoXMLDataBaseStruct*>(root);
    QoXMLDataStore* store = root->GetStore();

    // Made on the store, as a builder makes its nodes: a declaration that comes into the scope, an
    // element that ends the parent's simple content.
    auto* element = static_cast<QoXMLDataElement*>(root);
    // An attribute does not end the simple content, so the root's own text remains its value.
    parent->AppendNewChild(new QoXMLDataAttr(u"xmlns:p", u"urn:p", store));
    EXPECT_EQ(std::u16string(element->GetValue()), u"own");
    QoXMLDataElement* near = new QoXMLDataElement(u"near", nullptr, store);
    QoXMLDataChildPos entry = parent->AppendNewChild(near);
    EXPECT_EQ(entry->node, near);
    // The value was cached by the GetValue call above; an element child makes it invalid.
    EXPECT_EQ(element->GetCachedValue(), nullptr);
    // Being appended has not given the node a link of its own.
    EXPECT_EQ(near->GetLink(), store->GetSharedLink());

    // Made on another store: moved into this one, its name interned here.
    QoXMLDataXMLDocStruct other;
    QoXMLDataElement* far = new QoXMLDataElement(u"far", u"text", other.GetStore());
    parent->AppendNewChild(far);
    EXPECT_EQ(far->GetStore(), store);
    EXPECT_EQ(far->GetName(), store->FindName(u"far", 3));

    // Unattached: takes the parent's store too.
    QoXMLDataText* loose = new QoXMLDataText(u"loose", nullptr);
    parent->AppendNewChild(loose);
    EXPECT_EQ(loose->GetStore(), store);

    EXPECT_EQ(DescribeChildren(root), "@xmlns:p=urn:p,near,far=text,\"loose\"");
    ExpectListConsistent(root);
    EXPECT_EQ(std::u16string(root->LookupNamespaceURI(u"p")), u"urn:p");
    // The child declares nothing itself and finds the prefix through its parent.
    EXPECT_EQ(std::u16string(near->LookupNamespaceURI(u"p")), u"urn:p");
    // Null is accepted: nothing is linked and the end position comes back.
    EXPECT_EQ(parent->AppendNewChild(nullptr), root->EndChildren());
}

TEST(QoXMLDataInsert, UndoRecordsOnlyTheRootOfANewSubtree)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    QoXMLUndoStep undo;
    QoXMLDataElement* a = new QoXMLDataElement(u"a", nullptr, nullptr);
    QoXMLDataChildPos posA = root->AppendChild(a, &undo);
    // Below the subtree inserted last: nothing more to record.
    a->AppendNewElement(u"a1", nullptr, &undo);
    a->AppendNewAttribute(u"x", u"1", &undo);
    // Three inserts but one part. Taking back the insert of a removes a1 and x along with it, so
    // they need no parts of their own.
    ASSERT_EQ(undo.GetPartCount(), 1u);
    EXPECT_EQ(undo.GetPart(0)->changeKind, QoXMLUndoPart::ChangeInsert);
    EXPECT_EQ(undo.GetPart(0)->position, posA);
    EXPECT_EQ(undo.GetPart(0)->parent, root);
    EXPECT_EQ(undo.lastInsertedRoot, a);
    // A sibling is a new subtree.
    QoXMLData* b = root->AppendNewElement(u"b", nullptr, &undo);
    ASSERT_EQ(undo.GetPartCount(), 2u);
    EXPECT_EQ(undo.lastInsertedRoot, b);
    // The earlier subtree is not "last" any more: inserting below it records again.
    a->AppendNewElement(u"a2", nullptr, &undo);
    // The parts are now those of a, b and a2.
    EXPECT_EQ(undo.GetPartCount(), 3u);

    EXPECT_EQ(DescribeChildren(root), "a(@x=1,a1,a2),b");
    TakeBack(undo);
    EXPECT_EQ(DescribeChildren(root), "");
}

TEST(QoXMLDataErase, WithUndoTheChildIsKeptAndCanBeLinkedBack)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    Build(root, "a(x,y),b,c");
    QoXMLData* b = Child(root, 1);
    QoXMLUndoStep undo;
    // The returned position is the one after the erased child. It belongs to c, which has moved up
    // to index 1.
    QoXMLDataChildPos next = root->EraseChild(PosOf(root, 1), &undo);
    EXPECT_EQ(next->node, Child(root, 1));
    EXPECT_EQ(DescribeChildren(root), "a(x,y),c");
    ASSERT_EQ(undo.GetPartCount(), 1u);
    QoXMLUndoPart* part = undo.GetPart(0);
    EXPECT_EQ(part->changeKind, QoXMLUndoPart::ChangeErase);
    // The way back is remembered as an entry of the list, not as an index: b belongs in front of
    // c.
    EXPECT_EQ(part->nextPosition, next);
    EXPECT_EQ(part->parent, root);
    ASSERT_EQ(part->keptEntries.Count(), 1u);
    // While b is unlinked the part holds it, so taking back can link the same node again.
    EXPECT_EQ(part->keptEntries.Begin()->node, b);
    // The erased node still names its old parent.
    EXPECT_EQ(b->GetParent(), root);
    EXPECT_EQ(Utf8(b->GetName()), "b");

    // Erasing a whole subtree and taking everything back.
    root->EraseChild(root->BeginChildren(), &undo);
    EXPECT_EQ(DescribeChildren(root), "c");
    // Both parts name c as their next position, because b was already gone when a was erased. Only
    // the reverse order restores the list: a goes before c, then b before c, which gives a,b,c.
    // Undoing the older part first would give b,a,c.
    TakeBack(undo);
    EXPECT_EQ(DescribeChildren(root), "a(x,y),b,c");
    ExpectListConsistent(root);
}

TEST(QoXMLDataErase, WithoutUndoTheChildIsDeleted)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    Build(root, "a(x,y),b,c");
    QoXMLDataChildPos next = root->EraseChild(root->BeginChildren());
    // With a gone, the position returned is that of b, the new first child.
    EXPECT_EQ(next->node->GetName(), Child(root, 0)->GetName());
    // Now c is at index 1 and is the last child, so the end position comes back.
    next = root->RemoveChild(PosOf(root, 1));
    EXPECT_TRUE(root->IsEnd(next));
    EXPECT_EQ(DescribeChildren(root), "b");
    // Erasing a part kept by undo deletes the kept node with the step (ASan reports a leak otherwise).
    {
        QoXMLUndoStep undo;
        root->EraseChild(root->BeginChildren(), &undo);
    }
    EXPECT_FALSE(root->HasChildren());
}

TEST(QoXMLDataErase, LastChildResetsTheLayoutBytes)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    Build(root, "a");
    root->GetOrCreateScopeRecord();
    QoXMLDataTableLayout* layout = new QoXMLDataTableLayout();
    // Set to values other than 0 so that a reset can be seen.
    layout->expanded = 1;
    layout->tableMode = 1;
    layout->width = 7;
    root->GetLink()->TableLayout() = layout;
    root->DropScopeRecord();
    QoXMLUndoStep undo;
    root->EraseChild(root->BeginChildren(), &undo);
    // The record keeps the state the node had.
    EXPECT_EQ(undo.GetPart(0)->viewFlag, 0);
    // Losing the last child resets these two bytes only; the width survives.
    EXPECT_EQ(layout->expanded, 0);
    EXPECT_EQ(layout->tableMode, 0);
    EXPECT_EQ(layout->width, 7);
}

TEST(QoXMLDataErase, DeleteAllChildrenUndoableErasesEachChild)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLDataElement* root = static_cast<QoXMLDataElement*>(Add(&doc, QoXMLDataKind::Element, u"root"));
    Build(root, "@xmlns:p=urn:p,a,\"t\"");
    QoXMLUndoStep undo;
    root->DeleteAllChildrenUndoable(&undo);
    EXPECT_FALSE(root->HasChildren());
    // The attribute, the element and the text each get a part.
    EXPECT_EQ(undo.GetPartCount(), 3u);
    // The declaration of p was what the scope record was needed for, so the record goes with it.
    EXPECT_EQ(root->GetScopeRecord(), nullptr);
    TakeBack(undo);
    EXPECT_EQ(DescribeChildren(root), "@xmlns:p=urn:p,a,\"t\"");
    root->DeleteAllChildrenUndoable(nullptr);
    EXPECT_FALSE(root->HasChildren());
}

TEST(QoXMLDataMove, MoveChildrenBetweenNodesWithUndo)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* from = Add(&doc, QoXMLDataKind::Element, u"from");
    QoXMLData* to = Add(&doc, QoXMLDataKind::Element, u"to");
    Build(from, "a,b,c,d");
    Build(to, "x,y");
    QoXMLUndoStep undo;
    QoXMLDataChildPos first = PosOf(from, 1);
    // The range is half open: it starts at b and ends before d at index 3, so b and c move. They
    // land in front of y.
    QoXMLDataChildPos moved = to->MoveChildrenFrom(PosOf(to, 1), from, first, PosOf(from, 3), &undo, false);
    // The entry itself changes lists and is not made anew, so a position held by a caller stays
    // good across the move.
    EXPECT_EQ(moved, first);
    EXPECT_EQ(DescribeChildren(from), "a,d");
    EXPECT_EQ(DescribeChildren(to), "x,b,c,y");
    ExpectListConsistent(from);
    ExpectListConsistent(to);
    // Each moved child has its part, and a part's parent is the node the child came from.
    ASSERT_EQ(undo.GetPartCount(), 2u);
    EXPECT_EQ(undo.GetPart(0)->changeKind, QoXMLUndoPart::ChangeMove);
    EXPECT_EQ(undo.GetPart(0)->parent, from);
    TakeBack(undo);
    EXPECT_EQ(DescribeChildren(from), "a,b,c,d");
    EXPECT_EQ(DescribeChildren(to), "x,y");
    ExpectListConsistent(from);
    ExpectListConsistent(to);

    // One child, normalising both: the texts that meet are merged.
    QoXMLData* left = Add(&doc, QoXMLDataKind::Element, u"left");
    QoXMLData* right = Add(&doc, QoXMLDataKind::Element, u"right");
    Build(left, "\"one\",k,\"two\"");
    Build(right, "\"zero\"");
    // The last argument asks for normalising. In right, "zero" and "one" meet, merge to "zeroone"
    // and, being the only content, become the element's own text. In left, k stands beside "two",
    // so that text stays a child.
    right->MoveChildFrom(right->EndChildren(), left, left->BeginChildren(), nullptr, true);
    EXPECT_EQ(Describe(right), "right=zeroone");
    EXPECT_EQ(DescribeChildren(left), "k,\"two\"");
}

TEST(QoXMLDataMove, MovedAttributeChangesScope)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* from = Add(&doc, QoXMLDataKind::Element, u"from");
    QoXMLData* to = Add(&doc, QoXMLDataKind::Element, u"to");
    Build(from, "@xmlns:p=urn:p");
    to->MoveChildFrom(to->EndChildren(), from, from->BeginChildren(), nullptr, false);
    // The declaration still exists but counts only for the element that holds it now, so both
    // scopes have to be brought up to date.
    EXPECT_EQ(Utf8(from->LookupNamespaceURI(u"p")), "");
    EXPECT_EQ(Utf8(to->LookupNamespaceURI(u"p")), "urn:p");
}

TEST(QoXMLDataMove, SwapChildListsExchangesChildrenAndParents)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* a = Add(&doc, QoXMLDataKind::Element, u"a");
    QoXMLData* b = Add(&doc, QoXMLDataKind::Element, u"b");
    Build(a, "a1,a2");
    // The first swap has one empty list and the second has children on both sides, so both ways of
    // relinking the list ends are run through.
    QoXMLData::SwapChildLists(a, b);
    EXPECT_EQ(DescribeChildren(a), "");
    EXPECT_EQ(DescribeChildren(b), "a1,a2");
    // Swapping the lists is not enough: each child must also name its new parent, which only this
    // check shows.
    ExpectListConsistent(a);
    ExpectListConsistent(b);
    Build(a, "n");
    QoXMLData::SwapChildLists(a, b);
    EXPECT_EQ(DescribeChildren(a), "a1,a2");
    EXPECT_EQ(DescribeChildren(b), "n");
    ExpectListConsistent(a);
    ExpectListConsistent(b);
}

TEST(QoXMLDataMove, ClearChildListForgetsWithoutDeleting)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    Build(root, "a");
    QoXMLData* a = Child(root, 0);
    root->ClearChildList();
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(Utf8(a->GetName()), "a");
    // No list holds the node any more, so nothing else would free it.
    a->DeleteSelf();
}

TEST(QoXMLDataGather, GatherChildrenOfKindTable)
{
    struct Row
    {
        // In the notation a bare name is an element, @a=1 an attribute, a quoted string a text, !c
        // a comment, and #10:e a node of kind 10 named e.
        const char* children;
        int32_t kind;
        // Gathered children collect in front of the first child of this kind. With NoKind they
        // collect at the start position.
        int32_t stopKind;
        const char* expected;
        int resultIndex; // index of the child at the returned position; -1 for the end
    };
    // In the first row @a moves in front of the text, then @b goes behind @a, so attributes keep
    // their order. The text now stands at index 2 and is the returned position, the first one
    // after the gathered children.
    const Row rows[] = {
        {"\"t\",@a=1,e,@b=2", QoXMLDataKind::Attribute, QoXMLDataKind::NoKind, "@a=1,@b=2,\"t\",e", 2},
        {"@a=1,@b=2,e", QoXMLDataKind::Attribute, QoXMLDataKind::NoKind, "@a=1,@b=2,e", 2},
        {"@a=1,@b=2", QoXMLDataKind::Attribute, QoXMLDataKind::NoKind, "@a=1,@b=2", -1},
        {"e,f", QoXMLDataKind::Attribute, QoXMLDataKind::NoKind, "e,f", 0},
        {"", QoXMLDataKind::Attribute, QoXMLDataKind::NoKind, "", -1},
        {"!c,e,XML", QoXMLDataKind::XMLDecl, QoXMLDataKind::NoKind, "XML,!c,e", 1},
        {"XML,e,!c,#10:e", QoXMLDataKind::Doctype, QoXMLDataKind::Element, "XML,#10:e,e,!c", 2},
        {"XML,!c,#10:e,e", QoXMLDataKind::Doctype, QoXMLDataKind::Element, "XML,!c,#10:e,e", 3},
        {"e,#10:e", QoXMLDataKind::Doctype, QoXMLDataKind::Element, "#10:e,e", 1},
        // Without a child of the stop kind the moved children end up at the end of the walk.
        {"#10:e,!c", QoXMLDataKind::Doctype, QoXMLDataKind::Element, "#10:e,!c", -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.children);
        QoXMLDataElement root(u"root", nullptr, nullptr);
        Build(&root, row.children);
        QoXMLDataChildPos result =
            root.GatherChildrenOfKind(row.kind, nullptr, root.BeginChildren(), row.stopKind);
        EXPECT_EQ(DescribeChildren(&root), row.expected);
        if (row.resultIndex < 0)
            EXPECT_TRUE(root.IsEnd(result));
        else
            EXPECT_EQ(result, PosOf(&root, row.resultIndex));
        // Repeated moves within one list must leave both directions of links whole.
        ExpectListConsistent(&root);
    }
}

TEST(QoXMLDataGather, MovesAreRecordedAndTakenBack)
{
    QoXMLDataElement root(u"root", nullptr, nullptr);
    Build(&root, "\"t\",@a=1,e,@b=2");
    QoXMLUndoStep undo;
    root.GatherChildrenOfKind(QoXMLDataKind::Attribute, &undo, root.BeginChildren(), QoXMLDataKind::NoKind);
    // One part for each attribute moved; the text and the element are only passed over.
    EXPECT_EQ(undo.GetPartCount(), 2u);
    TakeBack(undo);
    EXPECT_EQ(DescribeChildren(&root), "\"t\",@a=1,e,@b=2");
}

struct NormalizeRow
{
    const char* label;
    // Must fit the tree text, since it decides how a test creates the node.
    int32_t kind;
    const char* tree; // the node and its children, Describe form
    const char* expected;
};

// The form e=abc is text held by the element itself, e("abc") a text child. Children that are
// nothing but text end up as one own text. Beside an attribute, element or comment the text lives
// in children, and own text moves into the first one: A and "B" give "AB".
const NormalizeRow NormalizeRows[] = {
    {"own text, no children", 4, "e=abc", "e=abc"},
    {"single text child into own text", 4, "e(\"abc\")", "e=abc"},
    {"own text and single text child", 4, "e=ab(\"c\")", "e=abc"},
    {"adjacent texts merged, then own", 4, "e(\"ab\",\"cd\")", "e=abcd"},
    {"texts around an element", 4, "e(\"a\",\"b\",x,\"c\")", "e(\"ab\",x,\"c\")"},
    {"marked section kept apart", 4, "e(\"a\",\"<![INCLUDE[\",x)", "e(\"a\",\"<![INCLUDE[\",x)"},
    {"empty text merges with a marked section", 4, "e(\"\",\"<![x\",y)", "e(\"<![x\",y)"},
    {"attributes first, text to a child", 4, "e=own(x,@a=1)", "e(@a=1,\"own\",x)"},
    {"attributes keep text as children", 4, "e(@a=1,\"t\")", "e(@a=1,\"t\")"},
    {"own text prepended to first text child", 4, "e=A(\"B\",x)", "e(\"AB\",x)"},
    {"comment keeps its place", 4, "e(!c,\"t\")", "e(!c,\"t\")"},
    {"doctype merges texts but keeps them", 10, "#10:d(\"a\",\"b\")", "#10:d(\"ab\")"},
    {"doctype external IDs first", 10, "#10:d(#14:ent,#11:SYSTEM)", "#10:d(#11:SYSTEM,#14:ent)"},
    {"document gathers declaration and DOCTYPE", 0, "#0:(!c,e,#10:e,XML)", "#0:(XML,!c,#10:e,e)"},
    {"dtd gathers its text declaration", 2, "#2:(!c,XML)", "#2:(XML,!c)"},
};

TEST(QoXMLDataNormalize, NormalizeTable)
{
    for (const NormalizeRow& row : NormalizeRows)
    {
        SCOPED_TRACE(row.label);
        QoXMLDataXMLDocStruct holder;
        QoXMLData* node;
        if (row.kind == QoXMLDataKind::XMLDocument || row.kind == QoXMLDataKind::DTDDocument)
        {
            node = QoXMLData::CreateNodeOfKind(row.kind, holder.GetStore());
            // Build fills an existing node and wants the child list alone. Cutting 4 characters in
            // front and 1 behind turns "#2:(!c,XML)" into "!c,XML", hence the size minus 5.
            std::string tree = row.tree;
            Build(node, tree.substr(4, tree.size() - 5));
        }
        else
        {
            Build(&holder, row.tree);
            node = Child(&holder, 0);
        }
        node->Normalize(nullptr, nullptr);
        EXPECT_EQ(Describe(node), row.expected);
        // A document node was created on its own and has no parent, so it is deleted here, while
        // the holder whose store it uses is still alive. The other nodes go with the holder.
        if (node->GetParent() == nullptr)
            node->DeleteSelf();
    }
}

TEST(QoXMLDataNormalize, WithUndoEveryChangeIsTakenBack)
{
    for (const NormalizeRow& row : NormalizeRows)
    {
        // Only rows whose tree text builds the node itself below the holder. A document row gives
        // children for a node that has to be created first.
        if (row.kind != QoXMLDataKind::Element && row.kind != QoXMLDataKind::Doctype)
            continue;
        SCOPED_TRACE(row.label);
        QoXMLDataXMLDocStruct holder;
        Build(&holder, row.tree);
        QoXMLData* node = Child(&holder, 0);
        QoXMLUndoStep undo;
        node->Normalize(nullptr, &undo);
        EXPECT_EQ(Describe(node), row.expected);
        TakeBack(undo);
        // The exact starting form has to come back, including whether a text was the element's own
        // or a child, and how it was split.
        EXPECT_EQ(Describe(node), row.tree);
    }
}

TEST(QoXMLDataNormalize, RootReferenceFollowsTheMergedText)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e");
    Build(e, "\"a\",\"b\",x");
    // Points to "b", which disappears when it is merged into "a". Normalize has to redirect the
    // reference to the text that survives.
    QoXMLData* ref = Child(e, 1);
    e->Normalize(&ref, nullptr);
    EXPECT_EQ(ref, Child(e, 0));
    QoXMLData* f = Add(&doc, QoXMLDataKind::Element, u"f");
    Build(f, "\"only\"");
    ref = Child(f, 0);
    f->Normalize(&ref, nullptr);
    // The only text became the element's own text, so its node is gone and the element takes its
    // place.
    EXPECT_EQ(ref, f);
}

TEST(QoXMLDataNormalize, DeepVariantsWalkTheSubtree)
{
    QoXMLDataXMLDocStruct doc;
    QoXMLData* e = Add(&doc, QoXMLDataKind::Element, u"e");
    Build(e, "a(\"x\",\"y\"),b(c(\"z\"))");
    // Works at each depth: "x" and "y" become the own text of a, and "z" that of c.
    e->NormalizeDeep(nullptr, nullptr);
    EXPECT_EQ(Describe(e), "e(a=xy,b(c=z))");
    QoXMLUndoStep undo;
    e->MoveTextIntoChildDeep(&undo);
    // Own text turns back into a single child, so a gets "xy" and not its two former texts.
    EXPECT_EQ(Describe(e), "e(a(\"xy\"),b(c(\"z\")))");
    // Taking back restores the own texts as well.
    TakeBack(undo);
    EXPECT_EQ(Describe(e), "e(a=xy,b(c=z))");
    // Adds an empty text to c, which has the own text z, and then one to e. Both go, and the own
    // text stays.
    Build(Child(Child(e, 1), 0), "\"\"");
    Build(e, "\"\"");
    e->RemoveEmptyTextChildrenDeep(nullptr);
    EXPECT_EQ(Describe(e), "e(a=xy,b(c=z))");
}
} // namespace

namespace
{
// The hook runs in the base destructor, where a node no longer tells its name: nodes are known by
// address, named beforehand.
std::map<const QoXMLData*, std::string> namesByNode;
std::string destroyedNames;
long long destroyedCount = 0;

void RecordDestroyed(QoXMLData* node)
{
    ++destroyedCount;
    // Nodes that were not named beforehand are counted but leave no name.
    const auto it = namesByNode.find(node);
    if (it == namesByNode.end())
        return;
    if (!destroyedNames.empty())
        destroyedNames += ',';
    destroyedNames += it->second;
}

void CountDestroyed(QoXMLData* /*node*/)
{
    // Looks nothing up, as the deep tree is never named.
    ++destroyedCount;
}

void NameTree(const QoXMLData* node)
{
    // Names the descendants only; the starting node is left out of the map.
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        namesByNode[pos->node] = Utf8(pos->node->GetName());
        NameTree(pos->node);
    }
}
} // namespace

TEST(QoXMLDataDestroy, ChildrenGoBeforeTheirParentInDocumentOrder)
{
    destroyedNames.clear();
    namesByNode.clear();
    QoXMLDataXMLDocStruct doc;
    QoXMLData* root = Add(&doc, QoXMLDataKind::Element, u"root");
    Build(root, "a(b(c,d),e),f(g(h))");
    NameTree(root);
    // Set after building and put back straight after deleting, so only the deletions in between
    // are recorded.
    const QoXMLData::DestroyHook old = QoXMLData::SetDestroyHook(&RecordDestroyed);
    root->DeleteAllChildren();
    QoXMLData::SetDestroyHook(old);
    // The addresses may be given to new nodes from here on, so old entries would name the wrong
    // ones.
    namesByNode.clear();
    // Each subtree is finished before its root: c and d, then b, then e, then a. In the second
    // tree h goes first, then g and f.
    EXPECT_EQ(destroyedNames, "c,d,b,e,a,h,g,f");
    EXPECT_TRUE(root->GetChildListConst()->IsEmpty());
    // The emptied node takes children again.
    Build(root, "x(y)");
    EXPECT_EQ(DescribeChildren(root), "x(y)");
}

TEST(QoXMLDataDestroy, AVeryDeepTreeIsFreedWithoutRecursion)
{
    // Freeing that took a stack frame for each level would be likely to exhaust the stack at this
    // depth.
    constexpr long long depth = 100000;
    destroyedCount = 0;
    // On the heap, so that the test decides when it is deleted and can have the hook in place by
    // then.
    auto* doc = new QoXMLDataXMLDocStruct();
    QoXMLData* node = doc;
    for (long long i = 0; i < depth; ++i)
    {
        QoXMLData* child = node->AppendNewElement(u"e", nullptr);
        // Stops here on failure, since the next pass would append to a null node.
        ASSERT_NE(child, nullptr);
        node = child;
    }
    node->AppendNewElement(u"leaf", u"text");
    const QoXMLData::DestroyHook old = QoXMLData::SetDestroyHook(&CountDestroyed);
    doc->DeleteSelf();
    QoXMLData::SetDestroyHook(old);
    // Every element, the leaf's text child if it has one, and the document.
    EXPECT_GE(destroyedCount, depth + 2);
}

} // namespace qoxmldatabasestructtest
