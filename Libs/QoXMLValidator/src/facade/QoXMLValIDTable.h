#pragma once

// The ID table of one document: each ID value with where it is defined and where it is referred to.
// Documents whose nodes stay in memory keep items; lazily scanned documents, whose nodes may be
// dropped and rebuilt, keep source positions (with the attribute's name for attributes).

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

class QoXMLValIDTable
{
public:
    struct Entry
    {
        const char16_t* id = nullptr;         // pooled
        QoInfoset_InformationItem definition; // null while undefined
        std::vector<QoInfoset_InformationItem> references;
        int64_t definingPosition = -1;
        const char16_t* definingAttribute = nullptr; // pooled, or null
        std::vector<std::pair<int64_t, const char16_t*>> referencePositions;

        bool IsDefined() const { return definition.GetNode() != nullptr || definingPosition != -1; }
    };

    // Records the definition; false when the ID is already defined elsewhere.
    bool DefineID(const char16_t* id, const QoInfoset_InformationItem& item, bool byPosition);
    // Records a reference; always true.
    bool AddIDReference(const char16_t* id, const QoInfoset_InformationItem& item, bool byPosition);
    // The entry stays where it is until the next new ID.
    const Entry* Find(const char16_t* id) const;
    size_t GetCount() const noexcept { return entries.size(); }
    // Every entry, in the order of the ID texts.
    template <class Visit> void ForEachEntry(Visit visit) const
    {
        for (const uint32_t index : TextOrder())
            visit(entries[index]);
    }

private:
    // A slot of the open-addressed index: the entry's number plus one (0 while free) and its hash.
    struct Slot
    {
        uint32_t hash = 0;
        uint32_t number = 0;
    };

    static uint32_t HashOf(std::u16string_view text) noexcept;
    // The slot that holds the text, or the free slot where it would go; null while there are none.
    const Slot* FindSlot(std::u16string_view text, uint32_t hash) const noexcept;
    void GrowSlots();
    // The entries' numbers in the order of their texts, sorted again only after new entries (so a
    // visit writes the table: one thread at a time).
    const std::vector<uint32_t>& TextOrder() const;

    // The entry of the id, made undefined when new; null for an item without node or an empty id.
    Entry* FindOrCreate(const char16_t* id, const QoInfoset_InformationItem& item);

    // In the order they were made; the slots and the text order hold numbers, so copies stay whole.
    std::vector<Entry> entries;
    std::vector<Slot> slots;
    mutable std::vector<uint32_t> textOrder;
};
