// Empty copies of a node and the conversion of a node into another kind in its place (the editor's
// "change into" commands), with the table of empty nodes that tells what each kind can hold.

#include "Libs/xmldata/src/QoXMLData.h"

#include <new>

#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataViewState.h"

namespace qoxmldata_convert
{
constexpr int32_t PrototypeCount = 16;

// One empty node per kind 0 to 15, in no store; they live until the program ends.
class PrototypeTable
{
public:
    PrototypeTable()
    {
        try
        {
            for (int32_t kind = 0; kind < PrototypeCount; ++kind)
                nodes[kind] = QoXMLData::CreateNodeOfKind(kind, nullptr);
        }
        catch (...)
        {
            Clear();
            throw;
        }
    }
    ~PrototypeTable() { Clear(); }
    PrototypeTable(const PrototypeTable&) = delete;
    PrototypeTable& operator=(const PrototypeTable&) = delete;

    QoXMLData* nodes[PrototypeCount] = {};

private:
    void Clear() noexcept
    {
        for (QoXMLData*& node : nodes)
        {
            if (node != nullptr)
                node->DeleteSelf();
            node = nullptr;
        }
    }
};

bool IsDocumentKind(int32_t kind)
{
    return kind == QoXMLDataKind::XMLDocument || kind == QoXMLDataKind::XMLEntity ||
           kind == QoXMLDataKind::DTDDocument || kind == QoXMLDataKind::DTDFragment ||
           kind == QoXMLDataKind::XMLFragment;
}

// Grid tables and conversions. The new node's link is a copy of the old node's, so its view state
// still names the grid table of which the old node is a row; the new node is no row of it. The
// reference goes here, without destroying the table: that stays with the old node (erased with it,
// or kept in the undo record with it).
void ConvertedNodeLeavesGridTable(QoXMLData* /*oldNode*/, QoXMLData* newNode)
{
    QoXMLDataNodeLink* link = newNode->GetLink();
    if (link != nullptr && !QoXMLDataNodeLink::IsPrimary(link) && link->GetViewState() != nullptr)
        link->GetViewState()->gridTable = nullptr;
}
} // namespace qoxmldata_convert

namespace qoconvert = qoxmldata_convert;

const QoXMLData* QoXMLData::GetPrototype(int32_t kind)
{
    if (kind < 0 || kind >= qoconvert::PrototypeCount)
        return nullptr;
    static qoconvert::PrototypeTable table;
    return table.nodes[kind];
}

QoXMLData* QoXMLData::CreateEmptyOfSameKind() const
{
    QoXMLData* node = CreateEmptyOfSameKindNoText();
    if (node != nullptr && HasText())
    {
        try
        {
            node->SetText(GetText());
        }
        catch (...)
        {
            node->DeleteSelf();
            throw;
        }
    }
    return node;
}

QoXMLData* QoXMLData::CreateEmptyOfSameKindNoText() const
{
    QoXMLData* node = CreateNodeOfKind(GetKind(), nullptr);
    if (node == nullptr)
        return nullptr;
    try
    {
        // A document made a store of its own: the empty copy goes over to this node's store.
        node->ReleaseLink();
        QoXMLDataStore* store = GetStore();
        node->link = store->GetSharedLink();
        store->AddRef();
        if (IsNameEditable())
            node->SetName(GetName());
    }
    catch (...)
    {
        node->DeleteSelf();
        throw;
    }
    return node;
}

bool QoXMLData::CanConvertTo(int32_t kind) const
{
    const int32_t own = GetKind();
    if (qoconvert::IsDocumentKind(own) || kind == own || kind == QoXMLDataKind::DefElement ||
        kind == QoXMLDataKind::DefAttlist)
        return false;
    const QoXMLData* prototype = GetPrototype(kind);
    if (prototype == nullptr)
        return false;
    if (parent != nullptr && !parent->CanContainKind(kind))
        return false;
    if (!HasChildren())
        return true;
    if (!prototype->CanHaveChildren())
        return false;
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
    {
        if (!prototype->CanContainKind(pos->node->GetKind()))
            return false;
    }
    return true;
}

QoXMLData* QoXMLData::ConvertTo(int32_t kind, QoXMLUndoStep* undo)
{
    // A refused kind would lose the children that the new node cannot hold.
    if (!CanConvertTo(kind))
        return nullptr;
    QoXMLData* node = CreateNodeOfKind(kind, nullptr);
    if (node == nullptr)
        return nullptr;

    // Moving the children out resets this node's layout bytes: they are taken first.
    const QoXMLDataTableLayout* layout =
        (link != nullptr && !QoXMLDataNodeLink::IsPrimary(link) && GetChildListConst() != nullptr)
            ? link->GetTableLayout()
            : nullptr;
    const bool hadLayout = layout != nullptr;
    const uint8_t expanded = hadLayout ? layout->expanded : 0;
    const uint8_t tableMode = hadLayout ? layout->tableMode : 0;

    try
    {
        // The new node stands where this one stands: same parent, range, store and side records. A
        // document made a store of its own, which it gives up.
        node->ReleaseLink();
        node->parent = parent;
        node->sourceStart = sourceStart;
        node->sourceEnd = sourceEnd;
        if (link != nullptr && link->store != nullptr)
        {
            QoXMLDataNodeLink* copy =
                QoXMLDataNodeLink::IsPrimary(link) ? link : QoXMLDataNodeLink::Clone(link);
            if (copy == nullptr)
                throw std::bad_alloc();
            copy->store->AddRef();
            node->link = copy;
        }
        qoconvert::ConvertedNodeLeavesGridTable(this, node);

        if (IsNameEditable() && node->IsNameEditable())
            node->SetName(GetName());
        if (HasText() && node->HasText())
            node->SetText(GetText());
    }
    catch (...)
    {
        node->DeleteSelf();
        throw;
    }

    // A root has no place to record a change in: its moves would name a node deleted below.
    QoXMLUndoStep* placeUndo = parent != nullptr ? undo : nullptr;
    if (node->CanHaveChildren() && HasChildren())
        node->MoveChildrenFrom(node->EndChildren(), this, BeginChildren(), EndChildren(), placeUndo, true);
    // The copied scope record named this node's attributes.
    if (node->IsElement())
        node->RebuildScopeRecord();
    else
        node->DropScopeRecord();
    if (hadLayout && node->CanHaveChildren())
    {
        QoXMLDataNodeLink* own = node->OwnLink();
        if (own->GetTableLayout() == nullptr)
            own->TableLayout() = new QoXMLDataTableLayout();
        own->GetTableLayout()->expanded = expanded;
        own->GetTableLayout()->tableMode = tableMode;
    }

    if (parent != nullptr)
    {
        QoXMLData* oldParent = parent;
        QoXMLDataChildPos place = GetPositionInParent();
        oldParent->InsertChild(place, node, undo);
        // Kept by the undo record, else deleted: this node must not be touched after this line.
        oldParent->EraseChild(place, undo);
    }
    else
    {
        node->parent = nullptr;
        DeleteSelf();
    }
    return node;
}
