/*
 * Keeps the ordered child list of a tree node in step with what hangs on it: parent pointers,
 * scope entries of attributes, undo parts and layout bytes. InsertChild and EraseChild are the
 * single-node edits on which the text-shaping methods build, while ranges are moved by splicing,
 * so entries and nodes survive a move. With an undo step, an edit records a part, and an erased
 * entry is handed to that part instead of being freed. Normalize and MoveTextIntoChild work in
 * opposite directions between a node's own text and a text child. The methods ending in Deep treat
 * the node first and then its remaining children.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataDefDoctype.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataText.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"

namespace
{
// Null counts as no text, so an entry's node can be passed unchecked.
bool IsText(const QoXMLData* node)
{
    return node != nullptr && node->GetKind() == QoXMLDataKind::Text;
}

// The test stops at the first mismatch, so the terminating zero of a shorter string ends it before
// anything beyond is read.
bool StartsWithMarkedSection(const char16_t* text)
{
    return text[0] == u'<' && text[1] == u'!' && text[2] == u'[';
}

// Two adjacent texts are merged unless one is a marked section kept as text and the other holds
// something: the section must stay a text of its own.
bool CanMergeTexts(const char16_t* first, const char16_t* second)
{
    // An empty side does not block a merge: "" and "<![x" may be joined, but "a" followed by
    // "<![x" stays two texts.
    if (first[0] != 0 && StartsWithMarkedSection(second))
        return false;
    if (second[0] != 0 && StartsWithMarkedSection(first))
        return false;
    return true;
}

// Has to run before the splice: entry->next is kept as the place to return to, and after the move
// it would name a neighbour at the new place. If AddPart gives no part, the move simply goes
// unrecorded.
void AddMoveRecord(QoXMLUndoStep* undo, QoXMLDataChildPos entry, QoXMLData* parent, uint8_t viewFlag)
{
    if (QoXMLUndoPart* part = undo->AddPart())
    {
        part->changeKind = QoXMLUndoPart::ChangeMove;
        part->position = entry;
        part->nextPosition = entry->next;
        part->viewFlag = viewFlag;
        part->parent = parent;
    }
}
} // namespace

QoXMLDataBaseStruct::~QoXMLDataBaseStruct()
{
    // A tree's teardown empties every list below the one it walks before that node goes.
    if (!children.IsEmpty())
        DestroyChildren();
}

void QoXMLDataBaseStruct::DestroyChildren() noexcept
{
    // Every node goes after its children, in document order, without recursion: the grandchildren of a
    // child are taken into this list ahead of it, so a tree of any depth is freed in one loop and a
    // child's own destructor finds its list empty.
    QoXMLDataChildPos pos = children.Begin();
    while (pos != children.End())
    {
        QoXMLData* node = pos->node;
        if (node != nullptr)
        {
            QoXMLDataChildList* below = node->GetChildList();
            if (below != nullptr && !below->IsEmpty())
            {
                // One edit noted, as freeing that list would have.
                QoXMLDataChildPos first = below->Begin();
                // For a list A, B where A holds x and y, the list becomes x, y, A, B and the walk
                // resumes at x. When A comes up again its own list is empty, so it can be deleted.
                children.SpliceBefore(pos, *below, first, below->End(), below->Count());
                pos = first;
                continue;
            }
            // The entry lets go first, so the list holds no pointer to a node that is being
            // destroyed.
            pos->node = nullptr;
            node->DeleteSelf();
        }
        pos = pos->next;
    }
    // The entries, including those taken over from deeper lists, go together at the end because
    // the loop still needs pos->next after each deletion.
    children.FreeEntries();
}

// Copies are appended to what this list already holds. Entries without a node are passed over, so
// the result can have fewer entries than the source. Copied attributes are only linked here, not
// registered in a scope.
void QoXMLDataBaseStruct::CloneChildrenFrom(const QoXMLDataBaseStruct& source)
{
    for (QoXMLDataChildPos pos = source.children.Begin(); pos != source.children.End(); pos = pos->next)
    {
        if (pos->node == nullptr)
            continue;
        QoXMLData* copy = pos->node->Clone(true);
        QoXMLDataChildPos entry;
        try
        {
            entry = QoXMLDataChildList::NewEntry(copy);
        }
        catch (...)
        {
            // The copy is in no list yet, so it would be lost if it were not freed before the
            // exception goes on.
            copy->DeleteSelf();
            throw;
        }
        children.LinkBefore(children.End(), entry);
        copy->SetParent(this);
    }
}

// ---- side data ----

void QoXMLDataBaseStruct::DropScopeRecord()
{
    QoXMLData::DropScopeRecord();
}

void QoXMLDataBaseStruct::ResetDerivedState()
{
    QoXMLData::ResetDerivedState();
    // One walk: a second one would not meet children that replaced themselves.
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); StepAfterVisit(pos))
    {
        if (pos->node == nullptr)
            continue;
        pos->node->ResetDerivedState();
        // The node is read from the entry again, since the reset may have put another one there.
        // Registration follows the attribute's own reset.
        if (pos->node->IsAttribute())
            RegisterScopeAttribute(static_cast<QoXMLDataAttr*>(pos->node));
    }
}

void QoXMLDataBaseStruct::ClearEntityReference()
{
    QoXMLData::ClearEntityReference();
    for (QoXMLDataChildPos pos = children.Begin(); pos != children.End(); pos = pos->next)
    {
        if (pos->node != nullptr)
            pos->node->ClearEntityReference();
    }
}

void QoXMLDataBaseStruct::DropViewState()
{
    if (link == nullptr || QoXMLDataNodeLink::IsPrimary(link))
        return;
    if (link->GetViewState() != nullptr)
    {
        // The row state is released while the view state still exists. The slot is cleared after
        // the deletion, so CompactLink and later calls do not meet a freed object.
        QoXMLDataGridTableConf::ReleaseRowState(link->GetViewState());
        delete link->GetViewState();
        link->ViewState() = nullptr;
    }
    if (link->GetTableLayout() != nullptr)
    {
        delete link->GetTableLayout();
        link->TableLayout() = nullptr;
    }
    CompactLink();
}

// A node without children still has content when its document context has members. The node's own
// text is not considered.
bool QoXMLDataBaseStruct::HasContent() const
{
    if (!children.IsEmpty())
        return true;
    QoXMLDataDocumentContext* context = GetDocumentContext();
    return context != nullptr && context->HasMembers();
}

void QoXMLDataBaseStruct::SetTextN(const char16_t* value, long long length)
{
    NoteTreeEdit();
    text = InternAsText(value, length);
}

// ---- changing the list ----

QoXMLDataChildPos QoXMLDataBaseStruct::InsertChild(QoXMLDataChildPos before, QoXMLData* node,
                                                   QoXMLUndoStep* undo)
{
    // A null node adds nothing and yields the end position; a null position means append.
    if (node == nullptr)
        return children.End();
    if (before == nullptr)
        before = children.End();
    // The entry first: when it cannot be had, the node is left as it was.
    QoXMLDataChildPos entry = QoXMLDataChildList::NewEntry(node);
    try
    {
        AdoptChild(node);
    }
    catch (...)
    {
        // Only the entry is freed: on failure the node stays with the caller, which is why
        // Normalize and MoveTextIntoChild delete theirs in their own catch blocks.
        QoXMLDataChildList::FreeEntry(entry);
        throw;
    }
    NoteTreeEdit();
    children.LinkBefore(before, entry);
    if (IsElement() && node->IsAttribute())
        RegisterScopeAttribute(static_cast<QoXMLDataAttr*>(node));

    if (undo != nullptr)
    {
        // A node placed below the last recorded insertion needs no part of its own, as taking that
        // insertion back removes the whole subtree. After E was inserted, adding T under E finds E
        // on the way up and returns early.
        for (const QoXMLData* n = this; n != nullptr; n = n->GetParent())
        {
            if (n == undo->lastInsertedRoot)
                return entry;
        }
        undo->lastInsertedRoot = node;
        if (QoXMLUndoPart* part = undo->AddPart())
        {
            part->changeKind = QoXMLUndoPart::ChangeInsert;
            part->position = entry;
            part->parent = this;
            part->viewFlag = node->GetUndoViewFlag();
        }
    }
    return entry;
}

QoXMLDataChildPos QoXMLDataBaseStruct::AppendNewChild(QoXMLData* node)
{
    const QoXMLDataNodeLink* own = node != nullptr ? node->GetLink() : nullptr;
    // The short path is for a parentless node of the same store that still uses the store's shared
    // link; setting the parent is then enough. Everything else, null included, goes through
    // InsertChild and its adoption step.
    if (own == nullptr || link == nullptr || own->store == nullptr || own->store != link->store ||
        own->store->GetSharedLink() != own || node->GetParent() != nullptr)
        return InsertChild(children.End(), node, nullptr);
    // The entry first: when it cannot be had, the node is left as it was.
    QoXMLDataChildPos entry = QoXMLDataChildList::NewEntry(node);
    node->SetParent(this);
    const bool element = IsElement();
    const bool attribute = node->IsAttribute();
    // A new child other than an attribute changes the element's content, so its value pointer is
    // cleared; an attribute leaves it alone. The cast relies on elements deriving from
    // QoXMLDataVarText.
    if (element && !attribute)
        static_cast<QoXMLDataVarText*>(this)->SetValuePointer(nullptr);
    NoteTreeEdit();
    children.LinkBefore(children.End(), entry);
    if (element && attribute)
        RegisterScopeAttribute(static_cast<QoXMLDataAttr*>(node));
    return entry;
}

QoXMLDataChildPos QoXMLDataBaseStruct::EraseChild(QoXMLDataChildPos pos, QoXMLUndoStep* undo)
{
    if (IsEnd(pos))
        return children.End();
    NoteTreeEdit();
    // The follower is found before the entry is unlinked or freed, because pos cannot be stepped
    // afterwards.
    QoXMLDataChildPos next = pos;
    StepAfterVisit(next);
    QoXMLData* child = pos->node;
    if (child == nullptr)
    {
        // A walk may have unloaded the node: only the entry is left to go.
        children.Unlink(pos);
        QoXMLDataChildList::FreeEntry(pos);
        return next;
    }
    if (IsElement() && child->IsAttribute())
        UnregisterScopeAttribute(static_cast<QoXMLDataAttr*>(child));
    // Runs while the entry is still linked and the child alive. The result decides which kind of
    // erasure is recorded.
    const bool droppedTable = QoXMLDataGridTableConf::LeaveTable(this, pos);

    QoXMLUndoPart* part = undo ? undo->AddPart() : nullptr;
    if (part != nullptr)
    {
        part->changeKind = droppedTable ? QoXMLUndoPart::ChangeEraseTable : QoXMLUndoPart::ChangeErase;
        part->nextPosition = next;
        part->viewFlag = child->GetUndoViewFlag();
        part->parent = child->GetParent();
        // The part takes over the entry with its node still attached, so nothing is deleted, and
        // nextPosition tells where it stood.
        children.Unlink(pos);
        part->KeepEntry(pos);
    }
    else
    {
        // Without a part, even when a step was given but AddPart returned none, the erasure is
        // final and the child is deleted.
        children.Unlink(pos);
        pos->node = nullptr;
        QoXMLDataChildList::FreeEntry(pos);
        child->DeleteSelf();
    }
    if (children.IsEmpty())
        ResetLayoutBytes();
    return next;
}

QoXMLDataChildPos QoXMLDataBaseStruct::RemoveChild(QoXMLDataChildPos pos)
{
    return EraseChild(pos, nullptr);
}

// The scope record is dropped as a whole because DestroyChildren bypasses EraseChild, where
// attributes are unregistered one by one.
void QoXMLDataBaseStruct::DeleteAllChildren()
{
    NoteTreeEdit();
    DestroyChildren();
    DropScopeRecord();
    ResetLayoutBytes();
}

void QoXMLDataBaseStruct::ResetStoreIfUnshared()
{
    QoXMLDataStore* store = link ? link->store : nullptr;
    // With further references the store is left alone, since other holders may still point to its
    // strings.
    if (store == nullptr || store->refCount != 1)
        return;
    // Reset frees every pooled string, this node's own among them.
    QoString savedName(name);
    QoString savedText(text);
    // Both fields are parked on the empty text so that they do not point into the pool while it is
    // freed; the saved copies are interned anew afterwards.
    name = EmptyText();
    text = EmptyText();
    store->Reset();
    SetNameN(savedName, savedName.GetLength());
    SetTextN(savedText, savedText.GetLength());
}

// Empties the list without deleting the nodes or touching their parent pointers, so something else
// must hold them by now.
void QoXMLDataBaseStruct::ClearChildList()
{
    NoteTreeEdit();
    for (QoXMLDataChildPos pos = children.Begin(); pos != children.End(); pos = pos->next)
        pos->node = nullptr;
    children.FreeEntries();
}

void QoXMLDataBaseStruct::DeleteAllChildrenUndoable(QoXMLUndoStep* undo)
{
    if (undo == nullptr)
    {
        DeleteAllChildren();
        return;
    }
    // Erasing from the front records each follower as nextPosition. Taking the parts back in
    // reverse order finds that follower in place again.
    while (!children.IsEmpty())
        EraseChild(children.Begin(), undo);
}

QoXMLDataKindIterator QoXMLDataBaseStruct::BeginChildrenOfKind(int32_t kind) const
{
    QoXMLDataKindIterator it{children.Begin(), children.End(), kind};
    // Kind 16 is no node kind: it finds nothing.
    if (kind == QoXMLDataKind::NoKind)
        it.pos = children.End();
    it.Settle();
    return it;
}

QoXMLDataKindIterator QoXMLDataBaseStruct::EndChildrenOfKind() const
{
    return QoXMLDataKindIterator{children.End(), children.End(), 0};
}

// Only leading attributes are passed: for a1, a2, text, a3 the result is text, and a list of
// attributes alone gives the end. An entry without a node also stops the search.
QoXMLDataChildPos QoXMLDataBaseStruct::FirstNonAttributeChild() const
{
    QoXMLDataChildPos pos = children.Begin();
    while (pos != children.End() && pos->node != nullptr && pos->node->IsAttribute())
        pos = pos->next;
    return pos;
}

long long QoXMLDataBaseStruct::CountChildrenOfKind(int32_t kind) const
{
    long long n = 0;
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); StepAfterVisit(pos))
    {
        if (pos->node != nullptr && pos->node->GetKind() == kind)
            ++n;
    }
    return n;
}

// Moves the range from first up to, but not including, end; a null end means the rest of the
// source. The position before must lie outside that range. When there is nothing to move, before
// comes back unchanged.
QoXMLDataChildPos QoXMLDataBaseStruct::MoveChildrenFrom(QoXMLDataChildPos before, QoXMLData* source,
                                                        QoXMLDataChildPos first, QoXMLDataChildPos end,
                                                        QoXMLUndoStep* undo, bool normalise)
{
    QoXMLDataChildList* sourceList = source ? source->GetChildList() : nullptr;
    if (sourceList == nullptr || sourceList->IsEmpty() || first == nullptr || first == end)
        return before;
    if (before == nullptr)
        before = children.End();
    if (end == nullptr)
        end = sourceList->End();

    // The splice is told how many entries move, so they are counted during the walk.
    uint64_t n = 0;
    for (QoXMLDataChildPos pos = first; pos != end; pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (undo != nullptr)
            AddMoveRecord(undo, pos, source, child ? child->GetUndoViewFlag() : 0);
        if (child != nullptr)
        {
            // An attribute that leaves an element leaves its scope as well.
            if (source != this && source->IsElement() && child->IsAttribute())
                source->UnregisterScopeAttribute(static_cast<QoXMLDataAttr*>(child));
            // Adoption stands between the two scope steps: the attribute leaves the old scope
            // while the source is still its parent and enters the new one under its new parent.
            AdoptChild(child);
            if (source != this && IsElement() && child->IsAttribute())
                RegisterScopeAttribute(static_cast<QoXMLDataAttr*>(child));
        }
        ++n;
    }
    NoteTreeEdit();
    source->NoteTreeEdit();
    children.SpliceBefore(before, *sourceList, first, end, n);

    if (normalise)
        Normalize(nullptr, undo);
    if (children.IsEmpty())
        ResetLayoutBytes();
    // The source is normalised too, as texts that the range kept apart may now be neighbours.
    if (normalise && source != this)
    {
        source->Normalize(nullptr, undo);
        if (!source->HasChildren())
            source->ResetLayoutBytes();
    }
    return first;
}

// Brings nodes of one kind together, keeping their order. For t1, a1, t2, a2 with kind a and no
// stop kind, insertAt rests on t1 and the result is a1, a2, t1, t2. The returned position is the
// entry after the gathered group, here t1.
QoXMLDataChildPos QoXMLDataBaseStruct::GatherChildrenOfKind(int32_t kind, QoXMLUndoStep* undo,
                                                            QoXMLDataChildPos start, int32_t stopKind)
{
    if (start == nullptr)
        start = children.Begin();
    QoXMLDataChildPos insertAt = start;
    QoXMLDataChildPos walk = start;
    while (!IsEnd(walk))
    {
        QoXMLData* node = walk->node;
        if (node->GetKind() == kind)
        {
            // A match already in place is not moved or recorded; both positions just advance.
            if (walk == insertAt)
            {
                StepAfterVisit(walk);
                insertAt = walk;
                continue;
            }
            QoXMLDataChildPos entry = walk;
            // Stepping comes before the splice, since afterwards the entry's next pointer leads to
            // its new neighbour.
            StepAfterVisit(walk);
            if (undo != nullptr)
                AddMoveRecord(undo, entry, this, node->GetUndoViewFlag());
            NoteTreeEdit();
            children.SpliceBefore(insertAt, children, entry, entry->next, 1);
            continue;
        }
        // With a stop kind, insertAt follows the walk until it rests on a node of that kind. For
        // x, S, k it steps from x to S and stays, so k lands between them.
        bool stay =
            stopKind == QoXMLDataKind::NoKind || (insertAt != children.End() && insertAt->node != nullptr &&
                                                  insertAt->node->GetKind() == stopKind);
        StepAfterVisit(walk);
        if (!stay)
            insertAt = insertAt->next;
    }
    return insertAt;
}

// ---- content shape ----

void QoXMLDataBaseStruct::Normalize(QoXMLData** rootRef, QoXMLUndoStep* undo)
{
    QoXMLDataChildPos insertAt = children.Begin();
    if (GroupsAttributesFirst())
        insertAt =
            GatherChildrenOfKind(QoXMLDataKind::Attribute, undo, children.Begin(), QoXMLDataKind::NoKind);

    if (MergesTextChildren())
    {
        QoXMLDataChildPos previousText = nullptr;
        QoXMLDataChildPos pos = children.Begin();
        while (!IsEnd(pos))
        {
            QoXMLData* node = pos->node;
            if (!IsText(node))
            {
                previousText = nullptr;
                StepAfterVisit(pos);
                continue;
            }
            // previousText stays put after a merge, so a run collapses into its first node: "a",
            // "b", "c" becomes "ab", "c" and then "abc".
            if (previousText != nullptr && CanMergeTexts(previousText->node->GetText(), node->GetText()))
            {
                QoXMLData* first = previousText->node;
                QoString merged(first->GetText());
                merged.Append(node->GetText());
                // The first text's change is recorded too, so that taking the erasure back does not
                // leave the second text twice in the document.
                first->SetTextUndoable(merged, undo);
                if (rootRef != nullptr && *rootRef == node)
                    *rootRef = first;
                // insertAt must not stay on an entry that is about to go.
                if (insertAt == pos)
                    insertAt = pos->next;
                pos = EraseChild(pos, undo);
                continue;
            }
            previousText = pos;
            StepAfterVisit(pos);
        }
    }

    // A DTD and a DOCTYPE keep their texts as children.
    if (dynamic_cast<QoXMLDataDefDoctype*>(this) != nullptr)
        return;

    // A single text child is folded into the node's own text: "a" with child "b" becomes "ab" and
    // no children. Attributes count as children, so an element with one attribute and one text
    // keeps the text as a child.
    if (children.Count() == 1 && IsText(children.Begin()->node))
    {
        QoXMLData* child = children.Begin()->node;
        QoString merged(text);
        merged.Append(child->GetText());
        SetTextUndoable(merged, undo);
        EraseChild(children.Begin(), undo);
        // The child may be deleted by now; its address is only compared, not followed.
        if (rootRef != nullptr && *rootRef == child)
            *rootRef = this;
    }
    else if (text[0] != 0 && !children.IsEmpty())
    {
        // The node's own text stands before its children, so it is put in front of a leading text
        // or becomes a new text at insertAt, behind the gathered attributes.
        QoXMLData* first = children.Begin()->node;
        if (IsText(first))
        {
            QoString merged(text);
            merged.Append(first->GetText());
            first->SetTextUndoable(merged, undo);
        }
        else
        {
            QoXMLDataText* moved = new QoXMLDataText(GetStore());
            moved->SetTextPointer(text);
            if (insertAt == nullptr)
                insertAt = children.End();
            try
            {
                InsertChild(insertAt, moved, undo);
            }
            catch (...)
            {
                moved->DeleteSelf();
                throw;
            }
        }
        // Cleared only after the text has reached the child, so a failed insertion leaves it here.
        SetTextUndoable(EmptyText(), undo);
    }
}

void QoXMLDataBaseStruct::NormalizeDeep(QoXMLData** rootRef, QoXMLUndoStep* undo)
{
    Normalize(rootRef, undo);
    for (QoXMLDataChildPos pos = children.Begin(); !IsEnd(pos); StepAfterVisit(pos))
        pos->node->NormalizeDeep(rootRef, undo);
}

void QoXMLDataBaseStruct::MoveTextIntoChild(QoXMLUndoStep* undo)
{
    // A single child, even an attribute, is enough to leave the text where it is.
    if (text[0] == 0 || !children.IsEmpty())
        return;
    QoXMLDataText* child = new QoXMLDataText(GetStore());
    child->SetTextPointer(text);
    try
    {
        InsertChild(children.End(), child, undo);
    }
    catch (...)
    {
        child->DeleteSelf();
        throw;
    }
    // Recorded, so that taking the insertion back does not lose the text.
    SetTextUndoable(EmptyText(), undo);
}

void QoXMLDataBaseStruct::MoveTextIntoChildDeep(QoXMLUndoStep* undo)
{
    MoveTextIntoChild(undo);
    for (QoXMLDataChildPos pos = children.Begin(); !IsEnd(pos); StepAfterVisit(pos))
        pos->node->MoveTextIntoChildDeep(undo);
}

void QoXMLDataBaseStruct::RemoveEmptyTextChildren(QoXMLUndoStep* undo)
{
    QoXMLDataChildPos pos = children.Begin();
    while (!IsEnd(pos))
    {
        // EraseChild already returns the following position; stepping after it as well would skip
        // an entry.
        if (IsText(pos->node) && pos->node->GetText()[0] == 0)
            pos = EraseChild(pos, undo);
        else
            StepAfterVisit(pos);
    }
}

void QoXMLDataBaseStruct::RemoveEmptyTextChildrenDeep(QoXMLUndoStep* undo)
{
    // Empty texts go first, so the walk below does not descend into them.
    RemoveEmptyTextChildren(undo);
    for (QoXMLDataChildPos pos = children.Begin(); !IsEnd(pos); StepAfterVisit(pos))
        pos->node->RemoveEmptyTextChildrenDeep(undo);
}
