/*
 * Manages the lifetime of a node's side record: the list of member nodes it owns and a separately
 * allocated part that few records need. Copying clones the members, destruction deletes them and
 * AddMember takes a node over. GetRare makes the separate part on first use, while GetIDTable does
 * without it and answers with a shared empty table.
 */
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"

#include "Libs/xmldata/src/QoXMLData.h"

static_assert(sizeof(QoXMLDataDocumentContext) == 56, "a context is seven words: what few have is kept apart");

QoXMLDataDocumentContext::QoXMLDataDocumentContext(const QoXMLDataDocumentContext& other)
    : propertyCode(other.propertyCode), flags(other.flags & (FlagDefaulted | FlagExpanded))
{
    SetOrigin(other.GetOrigin());
    if (other.rare != nullptr && !other.rare->idTable.empty())
        GetRare().idTable = other.rare->idTable;
    const QoXMLDataChildList& source = other.members;
    for (QoXMLDataChildPos pos = source.Begin(); pos != source.End(); pos = pos->next)
    {
        if (pos->node == nullptr)
            continue;
        QoXMLData* copy = pos->node->Clone(true);
        QoXMLDataChildPos entry;
        // Until the entry exists the list does not own the clone, so a failure here has to delete
        // it.
        try
        {
            entry = QoXMLDataChildList::NewEntry(copy);
        }
        catch (...)
        {
            copy->DeleteSelf();
            throw;
        }
        // Linking at the end keeps the source order; AddMember would reverse the attributes.
        members.LinkBefore(members.End(), entry);
    }
}

QoXMLDataDocumentContext::~QoXMLDataDocumentContext()
{
    for (QoXMLDataChildPos pos = members.Begin(); pos != members.End(); pos = pos->next)
    {
        QoXMLData* node = pos->node;
        // Cleared first, so the list does not point to a node that is being deleted.
        pos->node = nullptr;
        if (node != nullptr)
            node->DeleteSelf();
    }
    members.FreeEntries();
}

const QoXMLDataIDTable& QoXMLDataDocumentContext::GetIDTable() const noexcept
{
    static const QoXMLDataIDTable empty;
    return rare != nullptr ? rare->idTable : empty;
}

void QoXMLDataDocumentContext::AssignIDTable(const QoXMLDataIDTable& table)
{
    // An empty table needs no allocation, but it still has to replace one that is already there.
    if (rare == nullptr && table.empty())
        return;
    Rare& own = GetRare();
    if (&table != &own.idTable)
        own.idTable = table;
}

QoXMLDataDocumentContext::Rare& QoXMLDataDocumentContext::GetRare()
{
    if (rare == nullptr)
        rare = std::make_unique<Rare>();
    return *rare;
}

void QoXMLDataDocumentContext::AddMember(QoXMLData* node)
{
    if (node == nullptr)
        return;
    QoXMLDataChildPos entry = QoXMLDataChildList::NewEntry(node);
    members.LinkBefore(node->IsAttribute() ? members.Begin() : members.End(), entry);
}
