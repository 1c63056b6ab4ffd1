#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"

#include "Libs/xmldata/src/QoXMLData.h"

namespace qovalidator_detail
{
// The position that identifies an item in a lazily scanned document: an attribute is found by its
// element's position and its own name.
std::pair<int64_t, const char16_t*> PositionOf(const QoXMLData* node)
{
    if (node->IsAttribute() && node->GetParent() != nullptr)
        return {node->GetParent()->GetSourceStart(), node->GetStore()->InternName(node->GetName(), -1)};
    return {node->GetSourceStart(), nullptr};
}
} // namespace qovalidator_detail

QoXMLValIDTable::Entry* QoXMLValIDTable::FindOrCreate(const char16_t* id,
                                                      const QoInfoset_InformationItem& item)
{
    QoXMLData* node = item.GetNode();
    if (node == nullptr || id == nullptr || id[0] == 0)
        return nullptr;
    const std::u16string_view text(id);
    auto found = byText.find(text);
    if (found != byText.end())
        return found->second;
    const char16_t* key = node->GetStore()->InternName(id, -1);
    Entry& entry = entries[key];
    entry.id = key;
    byText.emplace(std::u16string_view(key, text.size()), &entry);
    return &entry;
}

void QoXMLValIDTable::IndexEntries()
{
    byText.clear();
    for (auto& item : entries)
        byText.emplace(std::u16string_view(item.first), &item.second);
}

bool QoXMLValIDTable::DefineID(const char16_t* id, const QoInfoset_InformationItem& item, bool byPosition)
{
    Entry* entry = FindOrCreate(id, item);
    if (entry == nullptr)
        return false;
    if (!entry->IsDefined())
    {
        if (byPosition)
            std::tie(entry->definingPosition, entry->definingAttribute) =
                qovalidator_detail::PositionOf(item.GetNode());
        else
            entry->definition = item;
        return true;
    }
    if (!byPosition)
        return entry->definition.GetNode() == item.GetNode();
    const auto position = qovalidator_detail::PositionOf(item.GetNode());
    return entry->definingPosition == position.first && entry->definingAttribute == position.second;
}

bool QoXMLValIDTable::AddIDReference(const char16_t* id, const QoInfoset_InformationItem& item,
                                     bool byPosition)
{
    if (Entry* entry = FindOrCreate(id, item))
    {
        if (byPosition)
            entry->referencePositions.push_back(qovalidator_detail::PositionOf(item.GetNode()));
        else
            entry->references.push_back(item);
    }
    return true;
}

const QoXMLValIDTable::Entry* QoXMLValIDTable::Find(const char16_t* id) const
{
    if (id == nullptr)
        return nullptr;
    auto found = byText.find(std::u16string_view(id));
    return found == byText.end() ? nullptr : found->second;
}
