#pragma once

// QoInfoset_InformationItem: a data-tree node seen as an item of the XML Information Set. An item is
// one pointer to a node that it neither owns nor counts (the null item holds null); it must not
// outlive the tree of its node. The item type follows the node's kind. The makers accept only the
// kinds of the item they make and give the null item for any other node.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLDataIDTable.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"

class QoXMLData;
class QoXMLDataAttr;
class QoXMLQName;
class QoInfosetValidator;
class QoInfoset_InformationItem;
class QoInfoset_InformationItemIterator;

// The static descriptor of an item type, which is also the symbol class of a wrapped item; every type
// but the root has the root as parent. Compared by address.
class QoInfoset_ItemType : public QoSymbolImplClass
{
public:
    using QoSymbolImplClass::QoSymbolImplClass;
};

// What the view keeps per node for the validator: texts to wrapped items.
using QoInfoset_ContextMap = std::map<std::u16string, QoSymbol>;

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

    // Items that look-ups return when they find nothing, the parent of a null item and a reset value.
    static const QoInfoset_InformationItem NullItem;
    static const QoInfoset_InformationItem EmptyParentItem;
    static const QoInfoset_InformationItem EmptyItem;

    constexpr QoInfoset_InformationItem() noexcept = default;
    QoInfoset_InformationItem(const QoInfoset_InformationItem&) noexcept = default;
    QoInfoset_InformationItem& operator=(const QoInfoset_InformationItem&) noexcept = default;

    // ---- item types ----
    // The descriptor of a node kind; the root descriptor "InformationItem" for kinds without one.
    static const QoInfoset_ItemType* GetItemType(int32_t kind);
    // The root descriptor for the null item.
    const QoInfoset_ItemType* GetType() const;
    bool IsOfType(const QoInfoset_ItemType* type) const { return GetType() == type; }
    static const QoInfoset_ItemType* GetRootItemType() { return GetItemType(-1); }
    static const QoInfoset_ItemType* GetDocumentItemType() { return GetItemType(0); }
    static const QoInfoset_ItemType* GetElementItemType() { return GetItemType(4); }
    static const QoInfoset_ItemType* GetAttributeItemType() { return GetItemType(5); }
    static const QoInfoset_ItemType* GetCharDataItemType() { return GetItemType(6); }
    static const QoInfoset_ItemType* GetCommentItemType() { return GetItemType(8); }
    static const QoInfoset_ItemType* GetPIItemType() { return GetItemType(9); }
    static const QoInfoset_ItemType* GetNotationItemType() { return GetItemType(15); }
    static const QoInfoset_ItemType* GetUnexpandedEntityRefItemType() { return GetItemType(27); }
    static const QoInfoset_ItemType* GetUnparsedEntityItemType() { return GetItemType(28); }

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
    // The same for a caller that has read the validator's node under work itself (null: none).
    static QoInfoset_InformationItem MakeElementItemOwnedBy(QoXMLData* node, QoXMLData* owner);
    // Text, else CDATA, else element.
    static QoInfoset_InformationItem MakeCharacterItem(QoXMLData* node, const QoInfosetValidator* validator);
    static QoInfoset_InformationItem MakeCommentItem(QoXMLData* node, const QoInfosetValidator* validator);
    static QoInfoset_InformationItem MakeProcessingInstructionItem(QoXMLData* node,
                                                                   const QoInfosetValidator* validator);
    static QoInfoset_InformationItem ToElementItem(const QoInfoset_InformationItem& item);
    static QoInfoset_InformationItem FromAttributeNode(QoXMLData* node);
    static QoInfoset_InformationItem ToAttributeItem(const QoInfoset_InformationItem& item);
    static QoInfoset_InformationItem FromElementNode(QoXMLData* node);
    // The item becomes the element, or null for any other node.
    void AssignAsElement(QoXMLData* node);
    // Text, else element (a CDATA section is no item here).
    static QoInfoset_InformationItem FromCharDataNode(QoXMLData* node);
    // Text, else element, else CDATA.
    static QoInfoset_InformationItem ToContentItem(const QoInfoset_InformationItem& item);
    // A document (kind 0) only.
    static QoInfoset_InformationItem ToDocumentItem(const QoInfoset_InformationItem& item);
    static QoInfoset_InformationItem FromCommentNode(QoXMLData* node);
    static QoInfoset_InformationItem FromPINode(QoXMLData* node);
    static QoInfoset_InformationItem FromNotationNode(QoXMLData* node);
    static QoInfoset_InformationItem ToUnexpandedEntityRefItem(const QoInfoset_InformationItem& item);
    // The item that a wrapper symbol holds; the null item for an empty symbol.
    static QoInfoset_InformationItem FromSymbol(const QoSymbol& symbol);

    // ---- properties ----
    QoXMLData* GetNode() const noexcept { return node; }
    // The owner recorded for the node, else the element of an own-text node, else the node itself.
    QoXMLData* GetOwnerNode() const;
    // The element that a text node made for an element's own text stands in: a text node without
    // a context record under an element without child nodes. Such a node records no owner, the
    // element being its owner. Null for any other node.
    static QoXMLData* GetOwnTextElement(const QoXMLData* node);
    // What the [children] property shows of a node's child of this kind: not the XML declaration,
    // the document type declaration or an attribute (attributes are the [attributes] property).
    static bool IsShownAsChild(int32_t kind);
    // An attribute node that the [attributes] property shows: any but a namespace declaration.
    static bool IsShownAsAttribute(const QoXMLData* attribute);
    // The infoset [attribute type] number of the node's type code: 1 ID ... 10 enumeration; 0 when
    // the node has no context record or its code has no number.
    int GetAttributeType() const;

    // Each answers the empty text, null or false for the null item.
    const char16_t* GetNodeName() const;
    const char16_t* GetLocalName() const;
    void GetPrefix(QoString& out) const;
    const char16_t* GetNamespaceName() const;
    // The expanded value when one is set, else the text as written (an element's string value).
    const char16_t* GetRawText() const;
    const char16_t* GetText() const;
    // The name split without and with the namespace checks (whose handler may throw).
    void GetQName(QoXMLQName& out) const;
    void GetQNameChecked(QoXMLQName& out) const;
    // The checks of GetQNameChecked alone, the split not kept.
    void CheckQName() const;
    // The prefix a namespace declaration declares ("" for xmlns); only asked of declarations.
    const char16_t* GetDeclaredPrefix() const;
    void GetDisplayName(QoString& out) const;
    void GetValueText(QoString& out) const;
    const char16_t* GetDocumentURI() const;
    const char16_t* GetDocumentSourceURL() const;
    const char16_t* GetDocumentBaseURI() const;
    const char16_t* GetLanguage() const;
    // The xml:base values in scope over the store's base URI (useStoreBase) or its source URL.
    void GetBaseURI(QoString& out, bool useStoreBase) const;
    // The parent when it is an element; EmptyParentItem for the null item.
    QoInfoset_InformationItem GetParentElement() const;
    // The document above the node; null under a fragment root or without a document.
    QoInfoset_InformationItem GetDocumentItem() const;
    QoInfoset_InformationItem GetDocumentElement() const;
    // False only for nodes that validation added.
    bool IsSpecified() const;
    // The name begins with "xml" in any letter case.
    bool IsReservedXmlName() const;
    bool IsXmlLang() const;
    bool IsLazyJSONItem() const;
    // The node's map, its context made when missing; null for the null item.
    QoInfoset_ContextMap* GetContextMap() const;

    // ---- walks (null handles for the null item) ----
    QoInfoset_InformationItemIterator GetChildren() const;
    // The attributes without the namespace declarations.
    QoInfoset_InformationItemIterator GetAttributes() const;
    // The declarations in scope, in prefix order, xml included and xmlns not.
    QoInfoset_InformationItemIterator GetInScopeNamespaces() const;
    bool HasAttributes() const;
    // Over a vector that the caller keeps alive; call First before use.
    static QoInfoset_InformationItemIterator
    MakeVectorIterator(const qovector<QoInfoset_InformationItem>& items);

    // ---- look-ups ----
    // The first attribute with the local name in the namespace (null: in no namespace).
    QoInfoset_InformationItem FindAttribute(const char16_t* localName, const char16_t* namespaceName) const;
    QoInfoset_InformationItem FindNamespaceAttribute(const char16_t* prefix) const;
    // As FindNamespaceAttribute, but the empty prefix finds nothing.
    QoInfoset_InformationItem FindPrefixedNamespaceAttribute(const char16_t* prefix) const;
    static QoInfoset_InformationItem GetPredefinedXmlNamespaceAttribute();
    static QoInfoset_InformationItem GetPredefinedXmlnsNamespaceAttribute();
    using NamespaceMap = std::map<std::u16string, QoInfoset_InformationItem>;
    void GetInScopeNamespaceMap(NamespaceMap& out, bool includeXmlns) const;
    void GetInScopeNamespaceMap(NamespaceMap& out) const { GetInScopeNamespaceMap(out, false); }
    // The predefined xml declaration, then the store's declarations in their order.
    void GetAllNamespaceDeclarations(qovector<QoInfoset_InformationItem>& out) const;

    // ---- changing the view ----
    // Puts the new node into the view below this item and returns the node that ended up there (a
    // clone when the node belonged elsewhere; the caller's item then holds the clone).
    QoXMLData* AppendChildItem(QoInfoset_InformationItem& newItem) const;

    bool operator==(const QoInfoset_InformationItem& other) const noexcept { return node == other.node; }
    bool operator!=(const QoInfoset_InformationItem& other) const noexcept { return node != other.node; }
    bool IsNull() const noexcept { return node == nullptr; }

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

// A walk over information items: children, attributes, in-scope namespaces or a vector. Copies share
// the walk until one of them moves.
class QoInfoset_InformationItemIteratorImpl : public QoReferenceCounted
{
public:
    virtual void Reset() = 0;
    virtual bool IsValid() const = 0;
    virtual void Current(QoInfoset_InformationItem& out) const = 0;
    virtual void Next() = 0;
    // A new walk at the same position.
    virtual QoInfoset_InformationItemIteratorImpl* Clone() const = 0;
};

class QoInfoset_InformationItemIterator
{
public:
    QoInfoset_InformationItemIterator() noexcept = default;
    explicit QoInfoset_InformationItemIterator(QoInfoset_InformationItemIteratorImpl* walk) : impl(walk) {}

    bool IsValid() const { return impl && impl->IsValid(); }
    QoInfoset_InformationItem Current() const;
    void First();
    void Next();
    bool IsNull() const noexcept { return impl.IsNull(); }
    QoInfoset_InformationItemIteratorImpl* GetImpl() const noexcept { return impl.GetPointer(); }

private:
    void MakeUnique();

    QoRefHandle<QoInfoset_InformationItemIteratorImpl> impl;
};

// Orders {local name, second text} keys by the second text, then the local name (null = empty).
struct NameKeyLess
{
    struct Key
    {
        const char16_t* localName;
        const char16_t* second;
    };
    bool operator()(const Key& a, const Key& b) const noexcept;
};
