/*
 * Implements what the nodes of an XML tree have in common: their tie to a store, their side data,
 * and default answers for nodes without name, text or children. A node reaches its store through a
 * link. Nodes without side data use the one link their store shares out, and OwnLink gives a node
 * a link of its own before something is written to it. CompactLink goes back to the shared link
 * once the side data is gone. A node with a link holds one store reference, which must be kept
 * balanced whenever the link changes.
 */
#include "Libs/xmldata/src/QoXMLData.h"

#include <new>
#include <string>
#include <string_view>

#include "Libs/qocore/QoStringPool.h"
#include "Libs/qocore/QoTextStops.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataGridTable.h"
#include "Libs/xmldata/src/QoXMLDataNodeAllocator.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"
#include "Libs/xmldata/src/QoXMLUndoStep.h"

namespace
{
// QoXMLDataNodeLink::IsPrimary where the store's class is known: asked for nearly every node made,
// recorded or freed, so it is not a call.
inline bool HoldsSharedLink(const QoXMLDataNodeLink* link) noexcept
{
    return link != nullptr && link->store != nullptr && link->store->GetSharedLink() == link;
}
} // namespace

void* QoXMLData::operator new(size_t size)
{
    return QoXMLDataNodeAllocator::Allocate(size);
}

void QoXMLData::operator delete(void* p, size_t size) noexcept
{
    QoXMLDataNodeAllocator::Free(p, size);
}

long long QoXMLData::TextLength(const char16_t* text) noexcept
{
    // Null text has length 0, so SetName and SetText can be given null and pass it on with that
    // length.
    return text ? static_cast<long long>(std::char_traits<char16_t>::length(text)) : 0;
}

QoXMLData::QoXMLData(QoXMLDataStore* store)
{
    // Without a store the link stays null, and GetStore looks for one through the parents.
    if (store != nullptr)
    {
        link = store->GetSharedLink();
        store->AddRef();
    }
}

// The copy takes over the parent pointer but is not entered in the parent's child list, so
// GetPositionInParent finds no place for it until it is inserted.
QoXMLData::QoXMLData(const QoXMLData& other)
    : QoEmptyVirtualClass(other), parent(other.parent), sourceStart(other.sourceStart),
      sourceEnd(other.sourceEnd)
{
    QoXMLDataNodeLink* source = other.link;
    if (source == nullptr || source->store == nullptr)
        return;
    if (HoldsSharedLink(source))
    {
        link = source;
    }
    else
    {
        link = QoXMLDataNodeLink::Clone(source);
        if (link == nullptr)
            throw std::bad_alloc();
    }
    // Whether shared or cloned, the link needs a store reference for this node. It is taken after
    // the clone has succeeded, so a failed allocation leaves the count alone.
    link->store->AddRef();
}

QoXMLData::DestroyHook QoXMLData::destroyHook = nullptr;

QoXMLData::~QoXMLData()
{
    // A node made later at this address is another node.
    NoteEdit();
    // The store is reached through the link, so this must come before ReleaseLink.
    if (link != nullptr && link->store != nullptr && link->store->IsScannerChecked(this))
        link->store->ForgetScannerCheck();
    // The hook still finds the link in place, but the derived parts of the node are already
    // destroyed, and virtual calls made from here end in this class.
    if (destroyHook)
        destroyHook(this);
    ReleaseLink();
}

QoXMLData::DestroyHook QoXMLData::SetDestroyHook(DestroyHook hook) noexcept
{
    // The previous hook is returned so that the caller can put it back.
    const DestroyHook old = destroyHook;
    destroyHook = hook;
    return old;
}

void QoXMLData::ReleaseLink() noexcept
{
    QoXMLDataNodeLink* old = link;
    link = nullptr;
    if (old == nullptr)
        return;
    // Most nodes hold their store's shared link: one store reference to drop. An own link is
    // cleared and goes back to the pool, as QoXMLDataNodeLink::Release does.
    if (HoldsSharedLink(old))
    {
        old->store->ReleaseRef();
        return;
    }
    old->ClearSideData();
    QoXMLDataNodeLink::Free(old);
}

QoXMLDataStore* QoXMLData::GetStore() const
{
    // The nearest node with a store decides, starting with this one. A detached node without a
    // link ends up with the default store.
    for (const QoXMLData* node = this; node != nullptr; node = node->parent)
    {
        if (node->link != nullptr && node->link->store != nullptr)
            return node->link->store;
    }
    return QoXMLDataStore::GetDefaultStore();
}

QoXMLDataStore* QoXMLData::StoreForInterning()
{
    // A node that has relied on its parents' store gets a link and a store reference of its own
    // here, so the link is not null afterwards.
    if (link == nullptr)
    {
        QoXMLDataStore* store = GetStore();
        link = store->GetSharedLink();
        store->AddRef();
    }
    return link->store;
}

QoXMLDataNodeLink* QoXMLData::OwnLink()
{
    StoreForInterning();
    if (HoldsSharedLink(link))
    {
        if (!link->HasSideData())
        {
            // The shared link holds nothing to copy: the new link takes over the store reference
            // that the node held through the shared one.
            QoXMLDataNodeLink* own = QoXMLDataNodeLink::AllocateFor(link->store);
            if (own == nullptr)
                throw std::bad_alloc();
            // The reference count is untouched on this path; an AddRef here would keep the store
            // alive for good.
            link = own;
            return link;
        }
        QoXMLDataNodeLink* own = QoXMLDataNodeLink::Clone(link);
        if (own == nullptr)
            throw std::bad_alloc();
        // The new link takes its reference before the shared one gives its own back.
        own->store->AddRef();
        QoXMLDataNodeLink* shared = link;
        link = own;
        QoXMLDataNodeLink::Release(shared);
    }
    return link;
}

void QoXMLData::CompactLink()
{
    // An own link that still carries side data has to stay, because the shared link serves many
    // nodes.
    if (link == nullptr || HoldsSharedLink(link) || link->HasSideData() ||
        link->store == nullptr)
        return;
    QoXMLDataStore* store = link->store;
    QoXMLDataNodeLink* own = link;
    link = store->GetSharedLink();
    // The new reference is taken before Release gives back the old one, which might be the last
    // that keeps the store alive.
    store->AddRef();
    QoXMLDataNodeLink::Release(own);
}

QoXMLDataDocumentContext* QoXMLData::GetOrCreateDocumentContext()
{
    // The context hangs on an own link; on the shared one it would show up at every node that uses
    // that link.
    QoXMLDataNodeLink* own = OwnLink();
    if (own->documentContext == nullptr)
        own->documentContext = new QoXMLDataDocumentContext();
    return own->documentContext;
}

void QoXMLData::SetPostValidation(const QoSymbol& record)
{
    if (record.IsNull())
    {
        // Clearing a record that is not there must not create an own link, so OwnLink is called
        // only for a real record.
        if (link == nullptr || HoldsSharedLink(link) || link->postValidation.IsNull())
            return;
        // A recorded node answers as one with a context (HasContextOrRecord); without its record it
        // goes on doing so, with an empty one.
        if (link->documentContext == nullptr)
            link->documentContext = new QoXMLDataDocumentContext();
        link->postValidation = QoSymbol();
        return;
    }
    OwnLink()->postValidation = record;
}

QoXMLDataScopeRecord* QoXMLData::GetOrCreateScopeRecord()
{
    QoXMLDataNodeLink* own = OwnLink();
    if (own->GetScopeRecord() == nullptr)
        own->ScopeRecord() = new QoXMLDataScopeRecord();
    return own->GetScopeRecord();
}

void QoXMLData::SetSourceRange(long long start, long long end) noexcept
{
    // Offsets are kept in 32 bits, and one that does not fit becomes -1: 2147483647 is kept,
    // 2147483648 is not. Start and end are judged separately, so one may be -1 while the other is
    // valid.
    auto fit = [](long long offset)
    { return offset >= 0 && offset <= INT32_MAX ? static_cast<int32_t>(offset) : -1; };
    sourceStart = fit(start);
    sourceEnd = fit(end);
}

// ---- side data ----

void QoXMLData::ReinternText()
{
    // The current text is set again through SetTextN. During a move between stores it may still
    // lie in the old store's pool, which MoveToStore keeps alive for that reason.
    const char16_t* current = GetText();
    SetTextN(current, TextLength(current));
}

void QoXMLData::DropScopeRecord()
{
    if (link == nullptr || HoldsSharedLink(link) || link->GetScopeRecord() == nullptr)
        return;
    delete link->GetScopeRecord();
    // The pointer is cleared before CompactLink, which looks at the side data to decide whether
    // the own link can go.
    link->ScopeRecord() = nullptr;
    CompactLink();
}

void QoXMLData::ResetDerivedState()
{
    if (link == nullptr || HoldsSharedLink(link))
        return;
    // Unlike SetPostValidation with a null record, this leaves no context behind, so the node no
    // longer counts as recorded through it.
    delete link->documentContext;
    link->documentContext = nullptr;
    link->postValidation = QoSymbol();
    link->SetEntityReference(QoXMLDataEntityReference());
    if (link->GetScopeRecord() != nullptr)
    {
        delete link->GetScopeRecord();
        link->ScopeRecord() = nullptr;
    }
    CompactLink();
}

void QoXMLData::ClearEntityReference()
{
    if (link == nullptr || HoldsSharedLink(link))
        return;
    link->SetEntityReference(QoXMLDataEntityReference());
    CompactLink();
}

void QoXMLData::DropViewState()
{
    if (link == nullptr || HoldsSharedLink(link) || link->GetViewState() == nullptr)
        return;
    // A row leaves its table, and the table goes with it.
    QoXMLDataGridTableConf::ReleaseRowState(link->GetViewState());
    delete link->GetViewState();
    // The row state is released first, then deleted, then cleared from the link; CompactLink may
    // replace the link, so it comes last.
    link->ViewState() = nullptr;
    CompactLink();
}

uint8_t QoXMLData::GetUndoViewFlag() const
{
    return IsExpanded() ? 1 : 0;
}

void QoXMLData::ResetLayoutBytes()
{
    if (link != nullptr && !HoldsSharedLink(link) && link->GetTableLayout() != nullptr)
        link->GetTableLayout()->ResetBytes();
}

// ---- the common virtual operations ----

bool QoXMLData::ReleaseAfterVisit(QoXMLData** /*slot*/)
{
    // True tells StepAfterVisit to go on to the next position; an override that answers false
    // makes it stay where it is.
    return true;
}

void QoXMLData::DeleteSelf()
{
    delete this;
}

const char16_t* QoXMLData::GetName() const
{
    return EmptyText();
}

const char16_t* QoXMLData::GetText() const
{
    return EmptyText();
}

const char16_t* QoXMLData::GetValue()
{
    return GetText();
}

void QoXMLData::GetPrefix(QoString& out) const
{
    const char16_t* name = GetName();
    const char16_t* p = name;
    // Only the first colon counts: xs:element gives xs, while a name without a colon, or one that
    // starts with it, gives the empty prefix.
    while (*p != 0 && *p != u':')
        ++p;
    if (*p == u':')
        out.Assign(name, p - name);
    else
        out.Clear();
}

const char16_t* QoXMLData::GetLocalName() const
{
    const char16_t* name = GetName();
    const char16_t* colon = QoTextStops::Find(name, u':', u':');
    // The result points into the name itself, so it is valid only as long as that text. For
    // xs:element it is element, and without a colon it is the whole name.
    return *colon != 0 ? colon + 1 : name;
}

void QoXMLData::SetName(const char16_t* name)
{
    SetNameN(name, TextLength(name));
}

bool QoXMLData::HasPrefix() const
{
    return *QoTextStops::Find(GetName(), u':', u':') != 0;
}

void QoXMLData::SetText(const char16_t* text)
{
    SetTextN(text, TextLength(text));
}

void QoXMLData::SetTextUndoable(const char16_t* text, QoXMLUndoStep* undo)
{
    if (undo != nullptr)
    {
        // The old text has to be recorded before SetText replaces it. If no part is handed out,
        // the text is still changed, but without a record.
        if (QoXMLUndoPart* part = undo->AddPart())
        {
            part->changeKind = QoXMLUndoPart::ChangeText;
            part->position = GetPositionInParent();
            // A root has no position: the part names the node itself.
            if (part->position == nullptr)
                part->parent = this;
            part->viewFlag = GetUndoViewFlag();
            part->oldText = GetText();
        }
    }
    SetText(text);
}

QoXMLDataChildPos QoXMLData::InsertChild(QoXMLDataChildPos /*before*/, QoXMLData* /*node*/,
                                         QoXMLUndoStep* /*undo*/)
{
    // A node without children has no place to insert at; the null position tells the caller that
    // nothing was inserted or taken over.
    return nullptr;
}

QoXMLDataChildPos QoXMLData::EraseChild(QoXMLDataChildPos /*pos*/, QoXMLUndoStep* /*undo*/)
{
    return nullptr;
}

QoXMLDataChildPos QoXMLData::RemoveChild(QoXMLDataChildPos /*pos*/)
{
    return nullptr;
}

QoXMLDataKindIterator QoXMLData::BeginChildrenOfKind(int32_t kind) const
{
    // Equals what EndChildrenOfKind returns in its two positions; only the kind differs.
    return QoXMLDataKindIterator{nullptr, nullptr, kind};
}

QoXMLDataKindIterator QoXMLData::EndChildrenOfKind() const
{
    return QoXMLDataKindIterator{nullptr, nullptr, 0};
}

bool QoXMLData::IsEnd(QoXMLDataChildPos pos) const
{
    // The sentinel, the end of every list, holds no node: a position with a node is the end only of a
    // node without children.
    if (pos == nullptr || pos->node == nullptr)
        return true;
    return GetChildListConst() == nullptr;
}

QoXMLData::ChildRange QoXMLData::GetEndRange() const
{
    return {EndChildren(), EndChildren()};
}

bool QoXMLData::HasSameKindAndName(const QoXMLData* node) const
{
    if (node == nullptr || node->GetKind() != GetKind())
        return false;
    // The names are compared by content and with their prefixes, so a:x and b:x differ even if
    // both prefixes mean the same namespace.
    return std::u16string_view(GetName()) == std::u16string_view(node->GetName());
}

void QoXMLData::GetTypeCodeText(QoString& out) const
{
    out.Clear();
}

void QoXMLData::NormalizeDeep(QoXMLData** rootRef, QoXMLUndoStep* undo)
{
    // The base version handles this node alone and does not descend.
    Normalize(rootRef, undo);
}

void QoXMLData::MoveTextIntoChildDeep(QoXMLUndoStep* undo)
{
    MoveTextIntoChild(undo);
}

void QoXMLData::RemoveEmptyTextChildrenDeep(QoXMLUndoStep* undo)
{
    RemoveEmptyTextChildren(undo);
}

QoXMLDataChildPos QoXMLData::GetPositionInParent() const
{
    if (parent == nullptr)
        return nullptr;
    // The list is searched from its start, so the cost grows with the number of siblings before
    // this node.
    for (QoXMLDataChildPos pos = parent->BeginChildren(); !parent->IsEnd(pos); pos = pos->next)
    {
        if (pos->node == this)
            return pos;
    }
    return nullptr;
}

QoXMLDataChildPos QoXMLData::MoveChildrenFrom(QoXMLDataChildPos before, QoXMLData* /*source*/,
                                              QoXMLDataChildPos /*first*/, QoXMLDataChildPos /*end*/,
                                              QoXMLUndoStep* /*undo*/, bool /*normalise*/)
{
    return before;
}

// ---- walking and moving ----

void QoXMLData::StepAfterVisit(QoXMLDataChildPos& pos)
{
    QoXMLData* node = pos->node;
    // The node gets the address of its slot, not just a call, so that it can act on the position
    // that holds it. An empty slot is simply stepped over.
    if (node == nullptr || node->ReleaseAfterVisit(&pos->node))
        pos = pos->next;
}

QoXMLDataChildPos QoXMLData::AppendChild(QoXMLData* node, QoXMLUndoStep* undo)
{
    return InsertChild(EndChildren(), node, undo);
}

QoXMLDataChildPos QoXMLData::MoveChildFrom(QoXMLDataChildPos before, QoXMLData* source, QoXMLDataChildPos pos,
                                           QoXMLUndoStep* undo, bool normalise)
{
    // The end position holds no node and must not be used as the start of a range.
    if (source == nullptr || source->IsEnd(pos))
        return before;
    // One child is the range from pos up to, but not including, its successor.
    return MoveChildrenFrom(before, source, pos, pos->next, undo, normalise);
}

void QoXMLData::SwapChildLists(QoXMLData* node, QoXMLData* other)
{
    QoXMLDataChildList* a = node ? node->GetChildList() : nullptr;
    QoXMLDataChildList* b = other ? other->GetChildList() : nullptr;
    // Both nodes need a list, and swapping a list with itself would change nothing.
    if (a == nullptr || b == nullptr || a == b)
        return;
    node->NoteTreeEdit();
    other->NoteTreeEdit();
    a->Swap(*b);
    // After the swap this list holds the children that belonged to other, so their parent pointers
    // have to be set anew; the second loop does the same the other way round.
    for (QoXMLDataChildPos pos = a->Begin(); pos != a->End(); pos = pos->next)
    {
        if (pos->node != nullptr)
            pos->node->parent = node;
    }
    for (QoXMLDataChildPos pos = b->Begin(); pos != b->End(); pos = pos->next)
    {
        if (pos->node != nullptr)
            pos->node->parent = other;
    }
}

void QoXMLData::AdoptChild(QoXMLData* node)
{
    // The move comes before the parent is set. A node without a link finds its store through its
    // parent, so with the new parent in place it would seem to be in the target already, and its
    // strings would not be interned there.
    node->MoveToStore(GetStore());
    node->parent = this;
    if (QoXMLDataGridTableConf* conf = QoXMLDataGridTableConf::TableOf(node))
    {
        // The table that goes with a row is not reached through the child list, so its parent is
        // set here as well.
        conf->parent = this;
        // A table with view flags of its own holds its link to the store of its rows.
        if (conf->link != nullptr)
            conf->MoveToStore(node->GetStore());
    }
    // An element that gains a child other than an attribute gives up its value pointer; attributes
    // leave it as it is.
    if (IsElement() && !node->IsAttribute())
        static_cast<QoXMLDataVarText*>(this)->SetValuePointer(nullptr);
}

void QoXMLData::MoveToStore(QoXMLDataStore* target)
{
    QoXMLDataStore* old = (link != nullptr && link->store != nullptr) ? link->store : GetStore();
    // A match ends the move for the whole subtree: the children are not looked at, on the
    // understanding that they share this node's store.
    if (old == target || target == nullptr)
        return;
    // The old store, and the strings of this subtree in its pool, stay alive until the whole subtree
    // has been interned in the target.
    QoRefHandle<QoXMLDataStore> hold(old);

    // With no side data to carry over, any link is exchanged for the target's shared one, even an
    // own link.
    if (link == nullptr || HoldsSharedLink(link) || !link->HasSideData())
    {
        QoXMLDataNodeLink* previous = link;
        link = target->GetSharedLink();
        target->AddRef();
        QoXMLDataNodeLink::Release(previous);
    }
    else
    {
        if (QoXMLDataStore::TEntityProtector* protector = QoXMLDataStore::GetEntityProtector())
        {
            if (!link->GetEntityReference().IsNull())
            {
                // The entity reference is protected for the new store before the old store gives
                // up its protection, so it is covered throughout.
                protector->Protect(&link->GetEntityReference(), target);
                protector->Unprotect(&link->GetEntityReference(), old);
            }
        }
        target->AddRef();
        // The own link stays with its side data and only changes store, so the two counts are
        // adjusted by hand: one up for the target, one down for the old store.
        link->store = target;
        old->ReleaseRef();
    }

    // Name and text are interned only now, when the link already names the target.
    ReinternName();
    ReinternText();

    if (GetChildList() != nullptr)
    {
        for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); StepAfterVisit(pos))
        {
            if (pos->node != nullptr)
                pos->node->MoveToStore(target);
        }
    }
    if (QoXMLDataScopeRecord* scope = GetScopeRecord())
        scope->RekeyPrefixes();

    hold.Release();
    // After the release the old store may be gone if nothing else held it, so only the default
    // store is used again here.
    if (QoXMLDataStore::IsDefaultStore(old))
        old->TrimUnsharedNamePool();
}
