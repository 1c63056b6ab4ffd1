/*
 * Records which item defines each ID and which items refer to it, keeping items either directly or
 * as source positions. Entries are appended in order of first mention, and an open-addressing
 * table of hashes and entry numbers finds them by text. Definitions and references both go through
 * FindOrCreate, so a reference may come before its definition and share the same entry. A separate
 * index in text order is built on demand.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValIDTable.h"

#include <algorithm>

#include "Libs/xmldata/src/QoXMLData.h"

namespace qovalidator_detail
{
// The position that identifies an item in a lazily scanned document: an attribute is found by its
// element's position and its own name.
std::pair<int64_t, const char16_t*> PositionOf(const QoXMLData* node)
{
    // Attributes of one element share its position, so the name tells them apart; it is interned
    // so that DefineID can compare names by pointer.
    if (node->IsAttribute() && node->GetParent() != nullptr)
        return {node->GetParent()->GetSourceStart(), node->GetStore()->InternName(node->GetName(), -1)};
    return {node->GetSourceStart(), nullptr};
}
} // namespace qovalidator_detail

uint32_t QoXMLValIDTable::HashOf(std::u16string_view text) noexcept
{
    // FNV-1a over the units.
    uint32_t hash = 2166136261u;
    for (const char16_t c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Returns null when there is no table yet, the matching slot, or else the free slot where the text
// would go. The probe ends because FindOrCreate keeps at least half the slots free.
const QoXMLValIDTable::Slot* QoXMLValIDTable::FindSlot(std::u16string_view text, uint32_t hash) const noexcept
{
    if (slots.empty())
        return nullptr;
    // Works as a remainder because the size starts at 64 and doubles, so it is a power of two.
    const size_t mask = slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask)
    {
        const Slot& slot = slots[at];
        if (slot.number == 0)
            return &slot;
        if (slot.hash != hash)
            continue;
        // Slots hold the entry index plus one, which leaves 0 to mark a free slot.
        const char16_t* id = entries[slot.number - 1].id;
        if (text.compare(0, text.size(), id, text.size()) == 0 && id[text.size()] == 0)
            return &slot;
    }
}

void QoXMLValIDTable::GrowSlots()
{
    std::vector<Slot> grown(slots.empty() ? 64 : slots.size() * 2);
    const size_t mask = grown.size() - 1;
    for (const Slot& slot : slots)
    {
        if (slot.number == 0)
            continue;
        // The stored hash is enough to place a slot again: hash 70 sits at 6 among 64 slots and at
        // 70 among 128.
        size_t at = slot.hash & mask;
        while (grown[at].number != 0)
            at = (at + 1) & mask;
        grown[at] = slot;
    }
    slots.swap(grown);
}

const std::vector<uint32_t>& QoXMLValIDTable::TextOrder() const
{
    if (textOrder.size() == entries.size())
        return textOrder;
    // Sorted by the first four units packed into one number (a text that ends sooner has zeros
    // there, as its terminator orders it first), the rest of the texts compared only on a tie.
    struct Key
    {
        uint64_t head;
        const char16_t* id;
        uint32_t number;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        const char16_t* id = entries[i].id;
        uint64_t head = 0;
        size_t n = 0;
        for (; n < 4 && id[n] != 0; ++n)
            head = (head << 16) | id[n];
        // Moves a short text to the top: "ab" becomes 0x0061006200000000. FindOrCreate refuses
        // empty texts, so n is at least 1 and the shift stays below 64 bits.
        head <<= 16 * (4 - n);
        keys.push_back({head, n == 4 ? id + 4 : nullptr, i});
    }
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b)
              {
                  if (a.head != b.head)
                      return a.head < b.head;
                  // Equal heads of texts shorter than four units are equal texts.
                  return a.id != nullptr && QoXMLDataStore::TextLess()(a.id, b.id);
              });
    textOrder.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        textOrder[i] = keys[i].number;
    return textOrder;
}

QoXMLValIDTable::Entry* QoXMLValIDTable::FindOrCreate(const char16_t* id,
                                                      const QoInfoset_InformationItem& item)
{
    QoXMLData* node = item.GetNode();
    if (node == nullptr || id == nullptr || id[0] == 0)
        return nullptr;
    const std::u16string_view text(id);
    const uint32_t hash = HashOf(text);
    const Slot* slot = FindSlot(text, hash);
    if (slot != nullptr && slot->number != 0)
        return &entries[slot->number - 1];
    // At most half the slots in use.
    if ((entries.size() + 1) * 2 > slots.size())
    {
        // With 32 entries in 64 slots, the next one gives 66 > 64 and doubles the table. The slot
        // must then be found again, as the old pointer refers to the replaced array.
        GrowSlots();
        slot = FindSlot(text, hash);
    }
    Entry& entry = entries.emplace_back();
    entry.id = node->GetStore()->InternName(id, static_cast<long long>(text.size()));
    Slot& free = slots[static_cast<size_t>(slot - slots.data())];
    free.hash = hash;
    free.number = static_cast<uint32_t>(entries.size());
    return &entry;
}

// True for the first definition and for the same item defined again; false for a different item
// with the same ID, or when no entry can be made. The first definition is kept.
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
    // True even when a null or empty ID, or an item without a node, left nothing recorded.
    return true;
}

const QoXMLValIDTable::Entry* QoXMLValIDTable::Find(const char16_t* id) const
{
    if (id == nullptr)
        return nullptr;
    const std::u16string_view text(id);
    const Slot* slot = FindSlot(text, HashOf(text));
    // The entry may hold references only, so finding one does not prove that the ID is defined.
    return slot == nullptr || slot->number == 0 ? nullptr : &entries[slot->number - 1];
}
