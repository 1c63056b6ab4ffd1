#pragma once

// QoInfoset_InformationItem: a data-tree node seen as an item of the XML Information Set. An item is
// one pointer to a node that it neither owns nor counts (the null item holds null); it must not
// outlive the tree of its node. The item type follows the node's kind. The makers accept only the
// kinds of the item they make and give the null item for any other node.

#include <cstdint>

#include "Libs/xmldata/src/QoXMLDataIDTable.h"

class QoXMLData;
class QoInfosetValidator;

// The static descriptor of an item type; every type but the root has the root as parent.
struct QoInfoset_ItemType
{
    const QoInfoset_ItemType* parent;
    const char16_t* name;
};

class QoInfoset_InformationItem
{
public:
    // Attribute type code of a context record that holds none (CDATA).
    static constexpr int32_t NoAttributeType = 47;

    // Receives the namespace-production violations that qualified-name checks find (kind, the unit
    // and line of the failed test, the production, the offending text). It may throw.
    class TNamespaceConstraintExceptionHandler
    {
    public:
        virtual void Report(int32_t kind, const char16_t* sourceUnit, int32_t sourceLine,
                            const char16_t* production, const char16_t* text) = 0;
        virtual ~TNamespaceConstraintExceptionHandler() = default;
    };

    constexpr QoInfoset_InformationItem() noexcept = default;
    QoInfoset_InformationItem(const QoInfoset_InformationItem&) noexcept = default;
    QoInfoset_InformationItem& operator=(const QoInfoset_InformationItem&) noexcept = default;

    // ---- item types ----
    // The descriptor of a node kind; the root descriptor "InformationItem" for kinds without one.
    static const QoInfoset_ItemType* GetItemType(int32_t kind);
    // The root descriptor for the null item.
    const QoInfoset_ItemType* GetType() const;

    // ---- binding ----
    // A null node makes the item null. A node of another kind leaves the item as it is and answers
    // false. Otherwise the item takes the node, and an owner other than the node is recorded in the
    // node's context record.
    static bool AssignNodeOfKind(QoInfoset_InformationItem& item, QoXMLData* node, int32_t kind,
                                 QoXMLData* owner);

    // ---- makers ----
    // A document (kind 0), or an entity or fragment root shaped like a document (one element, no
    // character data at the top, a version on its XML declaration).
    static QoInfoset_InformationItem FromDocumentNode(QoXMLData* node);
    // These record the node that the validator is visiting as the owner of the node.
    static QoInfoset_InformationItem MakeElementItem(QoXMLData* node, const QoInfosetValidator* validator);
    // Text, else CDATA, else element.
    static QoInfoset_InformationItem MakeCharacterItem(QoXMLData* node, const QoInfosetValidator* validator);
    static QoInfoset_InformationItem MakeCommentItem(QoXMLData* node, const QoInfosetValidator* validator);
    static QoInfoset_InformationItem MakeProcessingInstructionItem(QoXMLData* node,
                                                                   const QoInfosetValidator* validator);
    static QoInfoset_InformationItem ToElementItem(const QoInfoset_InformationItem& item);
    static QoInfoset_InformationItem FromAttributeNode(QoXMLData* node);
    static QoInfoset_InformationItem ToAttributeItem(const QoInfoset_InformationItem& item);

    // ---- properties ----
    QoXMLData* GetNode() const noexcept { return node; }
    // The owner recorded for the node, else the node itself.
    QoXMLData* GetOwnerNode() const;
    // The infoset [attribute type] number of the node's type code: 1 ID ... 10 enumeration; 0 when
    // the node has no context record or its code has no number.
    int GetAttributeType() const;

    // ---- the node's store and context record (nothing for the null item) ----
    void SetDocumentURI(const char16_t* location) const;
    QoInfosetValidator* GetInfosetValidator() const;
    // The store keeps the pointer: the text must stay valid while it is in the set.
    void AddNamespaceName(const char16_t* name) const;
    // The pointer stored for an equal text, or null.
    const char16_t* FindNamespaceName(const char16_t* name) const;
    void ClearNamespaceNames() const;
    // Appends the node's own namespace declarations to the store's list, in prefix order.
    void RegisterNamespaceDeclarations() const;
    // An empty table leaves the stored one.
    void SetIDTable(const QoXMLDataIDTable& table) const;
    // The code of a new record (NoAttributeType) leaves the stored one.
    void SetAttributeType(int32_t code) const;

private:
    // Binds the kinds in order, the first that matches wins; the validator is asked once.
    static QoInfoset_InformationItem MakeOwned(QoXMLData* node, const QoInfosetValidator* validator,
                                               const int32_t* kinds, int count);

    QoXMLData* node = nullptr;
};
