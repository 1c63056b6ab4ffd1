#pragma once

// The document context of a node: a side record of its link that the information-set view and the
// validator keep: nodes that validation added (members), the node the node was copied from, flags and
// a property code, and the document's ID table.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataIDTable.h"
#include "Libs/xmldata/src/QoXMLDataNodeAllocator.h"

class QoXMLData;

class QoXMLDataDocumentContext
{
public:
    // Made for many nodes of a tree: kept in the nodes' fixed-block pools, without a heap header each.
    static void* operator new(size_t size) { return QoXMLDataNodeAllocator::Allocate(size); }
    static void operator delete(void* p, size_t size) noexcept { QoXMLDataNodeAllocator::Free(p, size); }

    enum : uint8_t
    {
        FlagDefaulted = 1, // added by validation, not specified in the source
        FlagExpanded = 2,  // the node's information-set content is its member list
        FlagIncluded = 4,  // the node came from an inclusion
    };
    static constexpr int32_t InitialPropertyCode = 47;

    QoXMLDataDocumentContext() = default;
    // The copy clones every member, keeps the origin, the defaulted and expanded flags, the property
    // code and the ID table; it has no owner node.
    QoXMLDataDocumentContext(const QoXMLDataDocumentContext& other);
    QoXMLDataDocumentContext& operator=(const QoXMLDataDocumentContext&) = delete;
    // Deletes the members. The owner node belongs to its own tree and is not deleted here.
    ~QoXMLDataDocumentContext();

    bool IsDefaulted() const noexcept { return (flags & FlagDefaulted) != 0; }
    void SetDefaulted(bool on) noexcept { SetFlag(FlagDefaulted, on); }
    bool IsExpanded() const noexcept { return (flags & FlagExpanded) != 0; }
    void SetExpanded(bool on) noexcept { SetFlag(FlagExpanded, on); }
    bool IsIncluded() const noexcept { return (flags & FlagIncluded) != 0; }
    void SetIncluded(bool on) noexcept { SetFlag(FlagIncluded, on); }
    int32_t GetPropertyCode() const noexcept { return propertyCode; }
    void SetPropertyCode(int32_t code) noexcept { propertyCode = code; }
    // Callers that see the property code as the attribute type code of the node.
    int32_t GetAttributeType() const noexcept { return propertyCode; }
    void SetAttributeType(int32_t code) noexcept { propertyCode = code; }
    QoXMLData* GetOrigin() const noexcept { return rare != nullptr ? rare->origin : nullptr; }
    void SetOrigin(QoXMLData* node)
    {
        if (node != nullptr || rare != nullptr)
            GetRare().origin = node;
    }
    QoXMLData* GetOwnerNode() const noexcept { return ownerNode; }
    void SetOwnerNode(QoXMLData* node) noexcept { ownerNode = node; }

    // An empty table for a context that has none.
    const QoXMLDataIDTable& GetIDTable() const noexcept;
    // The table becomes a copy of the given one (nothing when it is this context's own).
    void AssignIDTable(const QoXMLDataIDTable& table);

    // Texts to wrapped items, kept for the information-set view; a copied context starts empty.
    std::map<std::u16string, QoSymbol>& GetViewMap() { return GetRare().viewMap; }

    // Takes the node over: an attribute goes before the first member, any other node after the last.
    void AddMember(QoXMLData* node);
    const QoXMLDataChildList& GetMembers() const noexcept { return members; }
    bool HasMembers() const noexcept { return !members.IsEmpty(); }

private:
    // What few nodes have (the document node's ID table, the view's wrapped items, the origin of a
    // copy): the information set gives a context to every element whose text it keeps as a member, so
    // the common record stays small.
    struct Rare
    {
        QoXMLData* origin = nullptr;
        QoXMLDataIDTable idTable;
        std::map<std::u16string, QoSymbol> viewMap;
    };

    void SetFlag(uint8_t mask, bool on) noexcept { flags = on ? (flags | mask) : (flags & ~mask); }
    Rare& GetRare();

    QoXMLDataChildList members;
    QoXMLData* ownerNode = nullptr; // not owned
    std::unique_ptr<Rare> rare;
    int32_t propertyCode = InitialPropertyCode;
    uint8_t flags = 0;
};
