#pragma once

// The ID table of one document: each ID value with where it is defined and where it is referred to.
// Documents whose nodes stay in memory keep items; lazily scanned documents, whose nodes may be
// dropped and rebuilt, keep source positions (with the attribute's name for attributes).

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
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

    QoXMLValIDTable() = default;
    QoXMLValIDTable(const QoXMLValIDTable& other) : entries(other.entries) { IndexEntries(); }
    QoXMLValIDTable& operator=(const QoXMLValIDTable& other)
    {
        if (this != &other)
        {
            entries = other.entries;
            IndexEntries();
        }
        return *this;
    }
    // A moved map keeps its nodes, so the index's entries stay where they were.
    QoXMLValIDTable(QoXMLValIDTable&&) noexcept = default;
    QoXMLValIDTable& operator=(QoXMLValIDTable&&) noexcept = default;

    // Records the definition; false when the ID is already defined elsewhere.
    bool DefineID(const char16_t* id, const QoInfoset_InformationItem& item, bool byPosition);
    // Records a reference; always true.
    bool AddIDReference(const char16_t* id, const QoInfoset_InformationItem& item, bool byPosition);
    const Entry* Find(const char16_t* id) const;
    size_t GetCount() const noexcept { return entries.size(); }
    // Every entry, in the order of the ID texts.
    template <class Visit> void ForEachEntry(Visit visit) const
    {
        for (const auto& item : entries)
            visit(item.second);
    }

private:
    // The entry of the id, made undefined when new; null for an item without node or an empty id.
    Entry* FindOrCreate(const char16_t* id, const QoInfoset_InformationItem& item);

    void IndexEntries();

    std::map<const char16_t*, Entry, QoXMLDataStore::TextLess> entries;
    // The same entries by their text, for the look-ups (the map keeps the order).
    std::unordered_map<std::u16string_view, Entry*> byText;
};
