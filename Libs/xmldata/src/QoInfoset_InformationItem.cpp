/*
 * Binds tree nodes to information items and passes the validator's data on to the node's store and
 * context record. The makers go through AssignNodeOfKind, which tests the kind, binds the pointer
 * and writes a given owner to the context record, where GetOwnerNode finds it again. Source URL,
 * namespace names and validator belong to the store and are shared by the items whose nodes use
 * it, while ID table and attribute type belong to the single node's record. The setters are const
 * because they change the node's data and not the item's pointer.
 */
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"

#include "Libs/xmldata/src/QoInfosetValidator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace
{
// Node kinds of the validator's own nodes.
constexpr int32_t UnexpandedEntityReferenceKind = 27;
constexpr int32_t UnparsedEntityKind = 28;

// The other descriptors take this one's address as their parent, so it has to come first. Types
// are compared by address, which works because each descriptor is a single object in this file.
constexpr QoInfoset_ItemType RootType{nullptr, u"InformationItem"};
constexpr QoInfoset_ItemType DocumentType{&RootType, u"DocumentInformationItem"};
constexpr QoInfoset_ItemType XMLDeclType{&RootType, u"XMLDecl"};
constexpr QoInfoset_ItemType ElementType{&RootType, u"ElementInformationItem"};
constexpr QoInfoset_ItemType AttributeType{&RootType, u"AttributeInformationItem"};
constexpr QoInfoset_ItemType CharDataType{&RootType, u"CharDataInformationItem"};
constexpr QoInfoset_ItemType CommentType{&RootType, u"CommentInformationItem"};
constexpr QoInfoset_ItemType PIType{&RootType, u"ProcessingInstructionInformationItem"};
// A different object from UnexpandedEntityRefType despite the similar name, so the two types do
// not compare equal.
constexpr QoInfoset_ItemType EntityDeclarationType{&RootType, u"UnexpandedEntityReference"};
constexpr QoInfoset_ItemType NotationType{&RootType, u"NotationInformationItem"};
constexpr QoInfoset_ItemType UnexpandedEntityRefType{&RootType, u"UnexpandedEntityReferenceInformationItem"};
constexpr QoInfoset_ItemType UnparsedEntityType{&RootType, u"UnparsedEntityInformationItem"};
} // namespace

// ---- item types ----

const QoInfoset_ItemType* QoInfoset_InformationItem::GetItemType(int32_t kind)
{
    // The getters in the header pass kinds as plain numbers, such as 4 for an element, so those
    // numbers must keep matching the constants used here.
    switch (kind)
    {
    case QoXMLDataKind::XMLDocument:
        return &DocumentType;
    case QoXMLDataKind::XMLDecl:
        return &XMLDeclType;
    case QoXMLDataKind::Element:
        return &ElementType;
    case QoXMLDataKind::Attribute:
        return &AttributeType;
    case QoXMLDataKind::Text:
    // Text and CDATA share a descriptor: IsOfType cannot tell them apart, only the node's kind
    // can.
    case QoXMLDataKind::CData:
        return &CharDataType;
    case QoXMLDataKind::Comment:
        return &CommentType;
    case QoXMLDataKind::PI:
        return &PIType;
    case QoXMLDataKind::DefEntity:
        return &EntityDeclarationType;
    case QoXMLDataKind::DefNotation:
        return &NotationType;
    case UnexpandedEntityReferenceKind:
        return &UnexpandedEntityRefType;
    case UnparsedEntityKind:
        return &UnparsedEntityType;
    default:
        // Also reached with -1, which GetRootItemType passes to get the root.
        return &RootType;
    }
}

const QoInfoset_ItemType* QoInfoset_InformationItem::GetType() const
{
    return node ? GetItemType(node->GetKind()) : &RootType;
}

// ---- binding ----

bool QoInfoset_InformationItem::AssignNodeOfKind(QoInfoset_InformationItem& item, QoXMLData* node,
                                                 int32_t kind, QoXMLData* owner)
{
    if (node == nullptr)
    {
        // A null node clears an earlier binding, whereas a wrong kind below keeps it. Callers can
        // therefore try several kinds in turn on the same item.
        item.node = nullptr;
        return false;
    }
    if (node->GetKind() != kind)
        return false;
    item.node = node;
    // A node that owns itself needs no entry, because GetOwnerNode falls back to the node when its
    // record names no owner.
    if (owner != nullptr && owner != node)
    {
        QoXMLDataDocumentContext* context = node->GetDocumentContext();
        // Making a record has a side effect: a text node that has one no longer counts as an
        // element's own text in GetOwnTextElement.
        if (context == nullptr)
            context = node->GetOrCreateDocumentContext();
        context->SetOwnerNode(owner);
    }
    return true;
}

// ---- makers ----

QoInfoset_InformationItem QoInfoset_InformationItem::FromDocumentNode(QoXMLData* node)
{
    QoInfoset_InformationItem item;
    if (AssignNodeOfKind(item, node, QoXMLDataKind::XMLDocument, nullptr))
        return item;
    // Passing the node's own kind makes the kind test succeed, so this check alone decides whether
    // a root that is not a document is taken.
    if (QoXMLData::CheckDocumentDeclaration(node))
        AssignNodeOfKind(item, node, node->GetKind(), nullptr);
    return item;
}

QoInfoset_InformationItem QoInfoset_InformationItem::MakeOwned(QoXMLData* node,
                                                               const QoInfosetValidator* validator,
                                                               const int32_t* kinds, int count)
{
    // Asked before any kind test, and once, whatever the node turns out to be.
    QoXMLData* owner = validator ? validator->GetCurrentNode() : nullptr;
    QoInfoset_InformationItem item;
    // Without this test each pass of the loop would only clear the item again.
    if (node == nullptr)
        return item;
    for (int i = 0; i < count; ++i)
    {
        // A miss leaves the item null and the loop goes on. For a CDATA node from
        // MakeCharacterItem the Text test fails, the CDATA test binds, and Element is not tried.
        if (AssignNodeOfKind(item, node, kinds[i], owner))
            break;
    }
    return item;
}

QoInfoset_InformationItem QoInfoset_InformationItem::MakeElementItem(QoXMLData* node,
                                                                     const QoInfosetValidator* validator)
{
    static constexpr int32_t kinds[] = {QoXMLDataKind::Element};
    return MakeOwned(node, validator, kinds, 1);
}

QoInfoset_InformationItem QoInfoset_InformationItem::MakeElementItemOwnedBy(QoXMLData* node, QoXMLData* owner)
{
    QoInfoset_InformationItem item;
    // With a null owner, or the node as its own owner, the item is bound and no record is made or
    // changed.
    AssignNodeOfKind(item, node, QoXMLDataKind::Element, owner);
    return item;
}

QoInfoset_InformationItem QoInfoset_InformationItem::MakeCharacterItem(QoXMLData* node,
                                                                       const QoInfosetValidator* validator)
{
    // An element is accepted too, so a result that is not null does not prove a text node; ask
    // GetType.
    static constexpr int32_t kinds[] = {QoXMLDataKind::Text, QoXMLDataKind::CData, QoXMLDataKind::Element};
    return MakeOwned(node, validator, kinds, 3);
}

QoInfoset_InformationItem QoInfoset_InformationItem::MakeCommentItem(QoXMLData* node,
                                                                     const QoInfosetValidator* validator)
{
    static constexpr int32_t kinds[] = {QoXMLDataKind::Comment};
    return MakeOwned(node, validator, kinds, 1);
}

QoInfoset_InformationItem
QoInfoset_InformationItem::MakeProcessingInstructionItem(QoXMLData* node, const QoInfosetValidator* validator)
{
    static constexpr int32_t kinds[] = {QoXMLDataKind::PI};
    return MakeOwned(node, validator, kinds, 1);
}

QoInfoset_InformationItem QoInfoset_InformationItem::ToElementItem(const QoInfoset_InformationItem& item)
{
    QoInfoset_InformationItem result;
    // Binds without an owner, so one recorded earlier for the node stays. A null or non-element
    // item gives the null item.
    AssignNodeOfKind(result, item.node, QoXMLDataKind::Element, nullptr);
    return result;
}

QoInfoset_InformationItem QoInfoset_InformationItem::FromAttributeNode(QoXMLData* node)
{
    QoInfoset_InformationItem result;
    AssignNodeOfKind(result, node, QoXMLDataKind::Attribute, nullptr);
    return result;
}

QoInfoset_InformationItem QoInfoset_InformationItem::ToAttributeItem(const QoInfoset_InformationItem& item)
{
    return FromAttributeNode(item.node);
}

// ---- properties ----

QoXMLData* QoInfoset_InformationItem::GetOwnerNode() const
{
    if (node == nullptr)
        return nullptr;
    const QoXMLDataDocumentContext* context = node->GetDocumentContext();
    // Once a record exists it decides, even when it names no owner; the own-text rule below is for
    // nodes without a record.
    if (context != nullptr)
        return context->GetOwnerNode() != nullptr ? context->GetOwnerNode() : node;
    QoXMLData* element = GetOwnTextElement(node);
    return element != nullptr ? element : node;
}

QoXMLData* QoInfoset_InformationItem::GetOwnTextElement(const QoXMLData* node)
{
    if (node == nullptr || node->GetKind() != QoXMLDataKind::Text || node->GetDocumentContext() != nullptr)
        return nullptr;
    QoXMLData* parent = node->GetParent();
    // A parent that reports children is refused, and GetOwnerNode then answers the text node
    // itself.
    if (parent == nullptr || parent->GetKind() != QoXMLDataKind::Element || parent->HasChildren())
        return nullptr;
    return parent;
}

bool QoInfoset_InformationItem::IsShownAsChild(int32_t kind)
{
    // Names the kinds left out, so a kind added later is shown as a child unless it is listed
    // here.
    return kind != QoXMLDataKind::XMLDecl && kind != QoXMLDataKind::Attribute &&
           kind != QoXMLDataKind::Doctype;
}

bool QoInfoset_InformationItem::IsShownAsAttribute(const QoXMLData* attribute)
{
    // Decides by the name alone and does not test the kind. The attribute must not be null.
    return !QoXMLData::IsNamespaceDeclarationName(attribute->GetName());
}

int QoInfoset_InformationItem::GetAttributeType() const
{
    if (node == nullptr || !node->HasContextOrRecord())
        return 0;
    // A node can pass the test above and still have no context record; the initial code then
    // stands in for the stored one.
    const QoXMLDataDocumentContext* context = node->GetDocumentContext();
    // The validator's type codes, in the infoset's order ID, IDREF, IDREFS, ENTITY, ENTITIES,
    // NMTOKEN, NMTOKENS, (NOTATION), CDATA, enumeration.
    switch (context != nullptr ? context->GetAttributeType() : QoXMLDataDocumentContext::InitialPropertyCode)
    {
    // The codes 29 to 33 map to 1 to 5 and the codes 25 and 26 to 6 and 7, so 31 (IDREFS) gives 3.
    // A code without a case gives 0, the same answer as for a null item.
    case 29:
        return 1;
    case 30:
        return 2;
    case 31:
        return 3;
    case 32:
        return 4;
    case 33:
        return 5;
    case 25:
        return 6;
    case 26:
        return 7;
    case NoAttributeType:
        return 9;
    case 48:
        return 10;
    default:
        return 0;
    }
}

// ---- the node's store and context record ----

void QoInfoset_InformationItem::SetDocumentURI(const char16_t* location) const
{
    // Sets the URL of the whole store, so it changes for the other nodes of that store as well.
    if (node != nullptr)
        node->GetStore()->SetSourceURL(location);
}

QoInfosetValidator* QoInfoset_InformationItem::GetInfosetValidator() const
{
    return node ? node->GetStore()->GetInfosetValidator() : nullptr;
}

void QoInfoset_InformationItem::AddNamespaceName(const char16_t* name) const
{
    // Empty names are not stored, and FindNamespaceName refuses them in the same way, so having no
    // namespace never counts as a known name.
    if (node != nullptr && name != nullptr && name[0] != 0)
        node->GetStore()->AddNamespaceName(name);
}

const char16_t* QoInfoset_InformationItem::FindNamespaceName(const char16_t* name) const
{
    if (node == nullptr || name == nullptr || name[0] == 0)
        return nullptr;
    return node->GetStore()->FindNamespaceName(name);
}

void QoInfoset_InformationItem::ClearNamespaceNames() const
{
    if (node != nullptr)
        node->GetStore()->ClearNamespaceNames();
}

void QoInfoset_InformationItem::RegisterNamespaceDeclarations() const
{
    // The null item and a node without declarations both end up as null here and share one exit.
    const QoXMLDataScopeRecord::PrefixMap* declarations = node ? node->GetNamespaceDeclarations() : nullptr;
    if (declarations == nullptr)
        return;
    QoXMLDataStore* store = node->GetStore();
    // The map is ordered by prefix, so the default declaration comes first.
    for (const auto& entry : *declarations)
        store->AddNamespaceDeclaration(entry.second);
}

void QoInfoset_InformationItem::SetIDTable(const QoXMLDataIDTable& table) const
{
    // The table is tested before the record is asked for, so an empty one does not create a record
    // and thereby change what GetOwnerNode answers.
    if (node != nullptr && !table.empty())
        node->GetOrCreateDocumentContext()->AssignIDTable(table);
}

void QoInfoset_InformationItem::SetAttributeType(int32_t code) const
{
    // A node without a record gets none for plain CDATA. The code cannot be set back this way
    // either: after 29, a call with 47 changes nothing and GetAttributeType still answers 1.
    if (node != nullptr && code != NoAttributeType)
        node->GetOrCreateDocumentContext()->SetAttributeType(code);
}
