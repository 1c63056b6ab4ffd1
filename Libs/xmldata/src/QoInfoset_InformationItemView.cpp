// The information-set view's properties, walks, look-ups and appended nodes.

#include <new>
#include <string_view>

#include "Libs/qocore/QoFixedBlockPool.h"
#include "Libs/qocore/QoXMLCharsAndTokens.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataDocumentContext.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLNamespace_QName.h"

// Wraps one XML data node at a time as an information item, and answers questions about it by
// asking the node, its store or its document context. An item without a node is legal: text
// getters then give an empty string, and look-ups give an empty item or null. Walks are handles
// that share a reference-counted iterator, which is cloned before it moves if another handle holds
// it too. A new walk stands at no item, so First must come before IsValid or Current tells
// anything. AppendChildItem is the one route here that adds nodes, and what it marks on them is
// later read back by getters such as IsSpecified.
constinit const QoInfoset_InformationItem QoInfoset_InformationItem::NullItem;
// Constant initialization has these shared items ready before any dynamic initializer runs, so
// static objects in other places can already use them.
constinit const QoInfoset_InformationItem QoInfoset_InformationItem::EmptyParentItem;
constinit const QoInfoset_InformationItem QoInfoset_InformationItem::EmptyItem;

namespace
{
// Lets callers treat a missing string as an empty one, so that the result can be put into a string
// view or indexed at 0 without a null test.
const char16_t* ViewText(const char16_t* text)
{
    return text != nullptr ? text : u"";
}

// Compares code unit by code unit, so case matters. Null and an empty string count as equal
// because both sides pass through ViewText.
bool ViewEquals(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(ViewText(a)) == std::u16string_view(ViewText(b));
}

// Tries the kinds in the order given and stops at the first one that AssignNodeOfKind accepts, so
// the order in a caller's list is a preference. A null node gives a default-made item.
QoInfoset_InformationItem ViewItemOfKind(QoXMLData* node, std::initializer_list<int32_t> kinds)
{
    QoInfoset_InformationItem item;
    if (node == nullptr)
        return item;
    for (int32_t kind : kinds)
    {
        if (QoInfoset_InformationItem::AssignNodeOfKind(item, node, kind, nullptr))
            break;
    }
    return item;
}

// ---- walks ----

// Children (property 3) or attributes without namespace declarations (property 4) of a node.
class ViewNodeIterator final : public QoInfoset_InformationItemIteratorImpl
{
public:
    enum : int32_t
    {
        PropertyChildren = 3,
        PropertyAttributes = 4,
    };

    static void* operator new(size_t size)
    {
        // The pool's blocks have the size of exactly this class, so a larger request is refused.
        // Both that refusal and an exhausted pool end in bad_alloc, never in a null pointer handed
        // to the constructor.
        void* block = size <= sizeof(ViewNodeIterator) ? Pool().Allocate() : nullptr;
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
    // Blocks come only from Pool() in the matching operator new, so they must go back there and
    // not to the global heap.
    static void operator delete(void* p, size_t /*size*/) noexcept { Pool().Free(p); }

    // Leaves current null, so the walk is invalid until Reset builds the child iterator and looks
    // for the first node to show.
    ViewNodeIterator(int32_t walked, QoXMLData* owner) : property(walked), node(owner) {}

    void Reset() override
    {
        node->NewChildIterator(children);
        children.First();
        SkipHidden();
    }
    bool IsValid() const override { return current != nullptr; }
    // Clears the output first, so a walk that is finished or not yet started gives a default item
    // and not the caller's old value. The node's own kind is passed as the wanted kind.
    void Current(QoInfoset_InformationItem& out) const override
    {
        out = QoInfoset_InformationItem();
        if (current != nullptr)
            QoInfoset_InformationItem::AssignNodeOfKind(out, current, current->GetKind(), nullptr);
    }
    void Next() override
    {
        // Tests current and not the child iterator: an attribute walk ends at the first
        // non-attribute, where the child iterator is still valid. Without this test a further Next
        // would step on into the element's content.
        if (current == nullptr)
            return;
        children.Next();
        SkipHidden();
    }
    QoInfoset_InformationItemIteratorImpl* Clone() const override
    {
        ViewNodeIterator* copy = new ViewNodeIterator(property, node);
        // The child iterator and current describe the same position and must be copied together,
        // or the clone's next step would start from another place than the node it shows.
        copy->children = children;
        copy->current = current;
        return copy;
    }

private:
    static QoFixedBlockPool& Pool()
    {
        // Created on first use and never deleted, so iterators that are released while static
        // objects are being destroyed can still return their blocks.
        static QoFixedBlockPool* pool = new QoFixedBlockPool(sizeof(ViewNodeIterator), 64);
        return *pool;
    }
    // Passes over what the property leaves out and keeps the node reached, or null at the end (for
    // attributes, the first node that is none).
    void SkipHidden()
    {
        // Set to null before the search, so that each way out without a match, including the end
        // of the children, leaves the walk invalid.
        current = nullptr;
        if (property != PropertyChildren && property != PropertyAttributes)
            return;
        for (; children.IsValid(); children.Next())
        {
            QoXMLData* reached = children.Current();
            const int32_t kind = reached->GetKind();
            if (property == PropertyAttributes)
            {
                // Relies on attributes standing before all other children. For the children a, b,
                // text, the walk shows a and b and stops at the text without reading the rest.
                if (kind != QoXMLDataKind::Attribute)
                    return;
                if (QoInfoset_InformationItem::IsShownAsAttribute(reached))
                {
                    current = reached;
                    return;
                }
            }
            else if (QoInfoset_InformationItem::IsShownAsChild(kind))
            {
                current = reached;
                return;
            }
        }
    }

    int32_t property;
    QoXMLData* node;
    QoXMLDataInfosetIterator children;
    QoXMLData* current = nullptr;
};

// The namespaces in scope at a node, in prefix order.
class ViewNamespaceIterator final : public QoInfoset_InformationItemIteratorImpl
{
public:
    explicit ViewNamespaceIterator(const QoXMLData* node)
    {
        // The map is filled once, here, so the walk goes over the set of declarations collected at
        // construction. Passing false leaves xmlns itself out, as includeXmlns does in
        // GetInScopeNamespaceMap.
        CollectInScopeNamespaces(node, map, false);
        current = map.end();
    }
    ViewNamespaceIterator(const ViewNamespaceIterator& other)
        : QoInfoset_InformationItemIteratorImpl(), map(other.map)
    {
        // A map iterator belongs to its own map, so the copy can't take over the other's position
        // and finds the same prefix in its own map. The end has no key to read and is therefore
        // handled first.
        current = other.current == other.map.end() ? map.end() : map.find(other.current->first);
    }

    void Reset() override { current = map.begin(); }
    bool IsValid() const override { return current != map.end(); }
    void Current(QoInfoset_InformationItem& out) const override
    {
        out = IsValid() ? QoInfoset_InformationItem::FromAttributeNode(current->second)
                        : QoInfoset_InformationItem();
    }
    void Next() override
    {
        if (current != map.end())
            ++current;
    }
    QoInfoset_InformationItemIteratorImpl* Clone() const override { return new ViewNamespaceIterator(*this); }

private:
    QoXMLDataScopeRecord::PrefixMap map;
    QoXMLDataScopeRecord::PrefixMap::const_iterator current;
};

// A vector of items that the caller keeps alive.
class ViewVectorIterator final : public QoInfoset_InformationItemIteratorImpl
{
public:
    using Position = qovector<QoInfoset_InformationItem>::const_iterator;
    // Current starts at the end, which makes the walk invalid until Reset. Only positions are
    // stored, not items, so the vector must not be changed in a way that moves its elements while
    // a walk is in use.
    ViewVectorIterator(Position first, Position last) : begin(first), current(last), end(last) {}

    void Reset() override { current = begin; }
    bool IsValid() const override { return current != end; }
    void Current(QoInfoset_InformationItem& out) const override
    {
        out = IsValid() ? *current : QoInfoset_InformationItem();
    }
    void Next() override
    {
        if (current != end)
            ++current;
    }
    QoInfoset_InformationItemIteratorImpl* Clone() const override
    {
        ViewVectorIterator* copy = new ViewVectorIterator(begin, end);
        copy->current = current;
        return copy;
    }

private:
    Position begin;
    Position current;
    Position end;
};
} // namespace

// ---- makers ----

QoInfoset_InformationItem QoInfoset_InformationItem::FromElementNode(QoXMLData* node)
{
    return ViewItemOfKind(node, {QoXMLDataKind::Element});
}

void QoInfoset_InformationItem::AssignAsElement(QoXMLData* newNode)
{
    *this = FromElementNode(newNode);
}

QoInfoset_InformationItem QoInfoset_InformationItem::FromCharDataNode(QoXMLData* node)
{
    return ViewItemOfKind(node, {QoXMLDataKind::Text, QoXMLDataKind::Element});
}

// Starts again from the node and ignores the type the item has now. Unlike FromCharDataNode it
// also takes CData nodes, which are tried last.
QoInfoset_InformationItem QoInfoset_InformationItem::ToContentItem(const QoInfoset_InformationItem& item)
{
    return ViewItemOfKind(item.node, {QoXMLDataKind::Text, QoXMLDataKind::Element, QoXMLDataKind::CData});
}

QoInfoset_InformationItem QoInfoset_InformationItem::ToDocumentItem(const QoInfoset_InformationItem& item)
{
    return ViewItemOfKind(item.node, {QoXMLDataKind::XMLDocument});
}

QoInfoset_InformationItem QoInfoset_InformationItem::FromCommentNode(QoXMLData* node)
{
    return ViewItemOfKind(node, {QoXMLDataKind::Comment});
}

QoInfoset_InformationItem QoInfoset_InformationItem::FromPINode(QoXMLData* node)
{
    return ViewItemOfKind(node, {QoXMLDataKind::PI});
}

QoInfoset_InformationItem QoInfoset_InformationItem::FromNotationNode(QoXMLData* node)
{
    return ViewItemOfKind(node, {QoXMLDataKind::DefNotation});
}

QoInfoset_InformationItem
QoInfoset_InformationItem::ToUnexpandedEntityRefItem(const QoInfoset_InformationItem& item)
{
    return ViewItemOfKind(item.node, {27});
}

QoInfoset_InformationItem QoInfoset_InformationItem::FromSymbol(const QoSymbol& symbol)
{
    QoInfoset_InformationItem item;
    QoInfoset_WrapperSymbolImpl::GetItem(symbol, item);
    return item;
}

// ---- properties ----

const char16_t* QoInfoset_InformationItem::GetNodeName() const
{
    return node ? node->GetName() : u"";
}

const char16_t* QoInfoset_InformationItem::GetLocalName() const
{
    return node ? node->GetLocalName() : u"";
}

void QoInfoset_InformationItem::GetPrefix(QoString& out) const
{
    if (node != nullptr)
        node->GetPrefix(out);
    else
        out.Clear();
}

const char16_t* QoInfoset_InformationItem::GetNamespaceName() const
{
    return node ? node->GetNamespaceURI() : u"";
}

// Reads the node's value, while GetText asks the node for its text. Both turn a null result into
// an empty string, so callers can read the first character without a test.
const char16_t* QoInfoset_InformationItem::GetRawText() const
{
    return node ? ViewText(node->GetValue()) : u"";
}

const char16_t* QoInfoset_InformationItem::GetText() const
{
    return node ? ViewText(node->GetText()) : u"";
}

void QoInfoset_InformationItem::GetQName(QoXMLQName& out) const
{
    out = node ? QoXMLQName(node->GetName(), QoXMLCharsAndTokens_1_0::GetInstance(), false) : QoXMLQName();
}

// Differs from GetQName only in the last argument, which asks the constructor to check the name,
// as the slow path of CheckQName does.
void QoInfoset_InformationItem::GetQNameChecked(QoXMLQName& out) const
{
    out = node ? QoXMLQName(node->GetName(), QoXMLCharsAndTokens_1_0::GetInstance(), true) : QoXMLQName();
}

void QoInfoset_InformationItem::CheckQName() const
{
    // Most names are ASCII: letters, digits, '_', '-' and '.', one colon between two parts that do
    // not begin with a digit, '-' or '.'. They pass every check, so only others are split and tested.
    const char16_t* name = node ? node->GetName() : nullptr;
    if (name == nullptr)
        return;
    // True where a part of the name has yet to get its first character: at the beginning and just
    // after the colon. It is what rejects a leading digit and an empty part.
    bool partStart = true;
    bool colonSeen = false;
    for (const char16_t* p = name;; ++p)
    {
        const char16_t c = *p;
        if (c == 0)
        {
            // The name ended inside a part, so it is well formed. An empty name or one such as
            // "a:" ends with partStart still true and goes to the full check.
            if (!partStart)
                return;
            break;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool later = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (letter || (later && !partStart))
        {
            partStart = false;
            continue;
        }
        // Leaves the quick scan, without a verdict, at whatever it can't accept by itself. "a:b"
        // passes its colon, while ":a", the second colon of "a:b:c" and a non-ASCII letter all
        // break out to the full check.
        if (c != u':' || partStart || colonSeen)
            break;
        colonSeen = true;
        partStart = true;
    }
    // Built only for the checking its constructor does; the object itself is dropped.
    QoXMLQName checked(name, QoXMLCharsAndTokens_1_0::GetInstance(), true);
}

const char16_t* QoInfoset_InformationItem::GetDeclaredPrefix() const
{
    if (node == nullptr)
        return u"";
    const char16_t* name = node->GetName();
    // "xmlns" declares the default namespace; past "xmlns:" lies the prefix.
    for (int i = 0; i < 6; ++i)
    {
        if (name[i] == 0)
            return u"";
    }
    return name + 6;
}

// Picks the name by item type. A declaration "xmlns:p" shows as "p" and an element as its local
// name, without prefix. An ordinary attribute matches none of the special cases and gets the name
// of its type, as do the remaining types.
void QoInfoset_InformationItem::GetDisplayName(QoString& out) const
{
    out.Clear();
    if (node == nullptr)
        return;
    const QoInfoset_ItemType* type = GetType();
    if (type == GetElementItemType())
        out = node->GetLocalName();
    else if (type == GetAttributeItemType() && QoXMLData::IsNamespaceDeclarationName(node->GetName()))
        out = GetDeclaredPrefix();
    else if (type == GetNotationItemType())
        out = node->GetName();
    else if (type == GetPIItemType())
        out = ViewText(node->GetValue());
    else
        out = type->name;
}

// Attributes and character data give their raw value and comments their text. Other types, and an
// item without a node, fall back to GetDisplayName, which also clears the output when there is no
// node.
void QoInfoset_InformationItem::GetValueText(QoString& out) const
{
    const QoInfoset_ItemType* type = GetType();
    if (node != nullptr && (type == GetAttributeItemType() || type == GetCharDataItemType()))
        out = GetRawText();
    else if (node != nullptr && type == GetCommentItemType())
        out = GetText();
    else
        GetDisplayName(out);
}

// Like the source URL and the base URI below, this is read from the node's store, so nodes of one
// store all give the same answer.
const char16_t* QoInfoset_InformationItem::GetDocumentURI() const
{
    return node ? ViewText(node->GetStore()->GetSourceLocation()) : u"";
}

const char16_t* QoInfoset_InformationItem::GetDocumentSourceURL() const
{
    return node ? ViewText(node->GetStore()->GetSourceURL()) : u"";
}

const char16_t* QoInfoset_InformationItem::GetDocumentBaseURI() const
{
    return node ? ViewText(node->GetStore()->GetBaseURI()) : u"";
}

const char16_t* QoInfoset_InformationItem::GetLanguage() const
{
    return node ? node->GetLanguage() : u"";
}

// Clears the output before the node test, so an item without a node gives an empty result and not
// the caller's old text.
void QoInfoset_InformationItem::GetBaseURI(QoString& out, bool useStoreBase) const
{
    out.Clear();
    if (node != nullptr)
        QoXMLData::ComputeBaseURI(node, out, useStoreBase);
}

// Two empty answers are possible: an item without a node gives EmptyParentItem, while a node that
// has no parent gives the default item made by FromElementNode.
QoInfoset_InformationItem QoInfoset_InformationItem::GetParentElement() const
{
    return node ? FromElementNode(node->GetParent()) : EmptyParentItem;
}

QoInfoset_InformationItem QoInfoset_InformationItem::GetDocumentItem() const
{
    // Begins with the node itself, so a document item finds itself. A fragment ends the search,
    // and nodes below one get NullItem even if a document lies further up.
    for (QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        const int32_t kind = n->GetKind();
        if (kind == QoXMLDataKind::XMLFragment)
            break;
        if (kind == QoXMLDataKind::XMLDocument)
            return FromDocumentNode(n);
    }
    return NullItem;
}

QoInfoset_InformationItem QoInfoset_InformationItem::GetDocumentElement() const
{
    return node ? FromElementNode(node->GetFirstChildElement()) : NullItem;
}

// Only a context marked as defaulted makes this false; a missing node or context counts as
// specified. AppendChildItem sets that mark on the attributes it adds to an element, so those
// report false.
bool QoInfoset_InformationItem::IsSpecified() const
{
    const QoXMLDataDocumentContext* context = node ? node->GetDocumentContext() : nullptr;
    return context == nullptr || !context->IsDefaulted();
}

bool QoInfoset_InformationItem::IsReservedXmlName() const
{
    if (node == nullptr)
        return false;
    const char16_t* name = node->GetName();
    static const char16_t xml[] = u"xml";
    // Accepts either case for each letter, by taking off the distance between 'a' and 'A', so
    // "XmL-data" matches. Only the first three characters count. A shorter name fails at its
    // terminator, before anything beyond it is read.
    for (int i = 0; i < 3; ++i)
    {
        const char16_t c = name[i];
        if (c != xml[i] && c != xml[i] - (u'a' - u'A'))
            return false;
    }
    return true;
}

// Compares the name as written, prefix included, and does not resolve the prefix to a namespace.
bool QoInfoset_InformationItem::IsXmlLang() const
{
    return node != nullptr && ViewEquals(node->GetName(), u"xml:lang");
}

bool QoInfoset_InformationItem::IsLazyJSONItem() const
{
    return node != nullptr && node->IsLazyJSONNode();
}

// Creates the node's document context if it has none, so this call can change the node although
// the view is const. The pointer leads into that context and must not be kept longer than the
// context lives.
QoInfoset_ContextMap* QoInfoset_InformationItem::GetContextMap() const
{
    return node ? &node->GetOrCreateDocumentContext()->GetViewMap() : nullptr;
}

// ---- walks ----

QoInfoset_InformationItemIterator QoInfoset_InformationItem::GetChildren() const
{
    // The result is a handle without an iterator. First and Next do nothing on it and Current
    // gives a default item.
    if (node == nullptr)
        return QoInfoset_InformationItemIterator();
    return QoInfoset_InformationItemIterator(new ViewNodeIterator(ViewNodeIterator::PropertyChildren, node));
}

QoInfoset_InformationItemIterator QoInfoset_InformationItem::GetAttributes() const
{
    if (node == nullptr)
        return QoInfoset_InformationItemIterator();
    return QoInfoset_InformationItemIterator(
        new ViewNodeIterator(ViewNodeIterator::PropertyAttributes, node));
}

QoInfoset_InformationItemIterator QoInfoset_InformationItem::GetInScopeNamespaces() const
{
    if (node == nullptr)
        return QoInfoset_InformationItemIterator();
    return QoInfoset_InformationItemIterator(new ViewNamespaceIterator(node));
}

// Uses the attribute walk, which passes over namespace declarations, so an element that carries
// nothing but declarations gives false.
bool QoInfoset_InformationItem::HasAttributes() const
{
    QoInfoset_InformationItemIterator attributes = GetAttributes();
    attributes.First();
    return attributes.IsValid();
}

QoInfoset_InformationItemIterator
QoInfoset_InformationItem::MakeVectorIterator(const qovector<QoInfoset_InformationItem>& items)
{
    return QoInfoset_InformationItemIterator(new ViewVectorIterator(items.begin(), items.end()));
}

QoInfoset_InformationItem QoInfoset_InformationItemIterator::Current() const
{
    QoInfoset_InformationItem item;
    if (impl)
        impl->Current(item);
    return item;
}

void QoInfoset_InformationItemIterator::MakeUnique()
{
    // Handles may share one iterator, and moving it would move them all. With two handles at the
    // third item, Next on one clones the iterator first, and the other stays at the third. A sole
    // owner moves in place.
    if (impl && impl->refCount > 1)
        impl = impl->Clone();
}

void QoInfoset_InformationItemIterator::First()
{
    if (!impl)
        return;
    MakeUnique();
    impl->Reset();
}

void QoInfoset_InformationItemIterator::Next()
{
    if (!impl)
        return;
    MakeUnique();
    impl->Next();
}

// ---- look-ups ----

QoInfoset_InformationItem QoInfoset_InformationItem::FindAttribute(const char16_t* localName,
                                                                   const char16_t* namespaceName) const
{
    if (node == nullptr || !node->HasChildren())
        return NullItem;
    QoXMLDataInfosetIterator children;
    node->NewChildIterator(children);
    // Attributes come first among the children, so the loop can stop at the first child of another
    // kind and need not run through the element's content.
    for (children.First(); children.IsValid() && children.Current()->IsAttribute(); children.Next())
    {
        QoXMLData* attr = children.Current();
        if (!ViewEquals(attr->GetLocalName(), localName))
            continue;
        const char16_t* uri = attr->GetNamespaceURI();
        // With a name given the two URIs must be equal, and an empty name matches a missing URI.
        // Without one, the attribute's URI must be null or empty.
        if (namespaceName != nullptr ? ViewEquals(uri, namespaceName) : ViewText(uri)[0] == 0)
            return FromAttributeNode(attr);
    }
    return NullItem;
}

// Refuses a null prefix but hands an empty one on to the search. FindPrefixedNamespaceAttribute
// refuses both, for callers to whom a missing prefix must not bring up a declaration.
QoInfoset_InformationItem QoInfoset_InformationItem::FindNamespaceAttribute(const char16_t* prefix) const
{
    if (node == nullptr || prefix == nullptr)
        return NullItem;
    return FromAttributeNode(QoXMLData::FindNamespaceDeclaration(node, prefix));
}

QoInfoset_InformationItem
QoInfoset_InformationItem::FindPrefixedNamespaceAttribute(const char16_t* prefix) const
{
    if (prefix == nullptr || prefix[0] == 0)
        return NullItem;
    return FindNamespaceAttribute(prefix);
}

QoInfoset_InformationItem QoInfoset_InformationItem::GetPredefinedXmlNamespaceAttribute()
{
    return FromAttributeNode(QoXMLDataStore::GetPredefinedXmlAttribute());
}

QoInfoset_InformationItem QoInfoset_InformationItem::GetPredefinedXmlnsNamespaceAttribute()
{
    return FromAttributeNode(QoXMLDataStore::GetPredefinedXmlnsAttribute());
}

void QoInfoset_InformationItem::GetInScopeNamespaceMap(NamespaceMap& out, bool includeXmlns) const
{
    out.clear();
    if (node == nullptr)
        return;
    // Declarations are first collected as nodes, keyed by prefix, and then wrapped as attribute
    // items under the same keys.
    QoXMLDataScopeRecord::PrefixMap declarations;
    CollectInScopeNamespaces(node, declarations, includeXmlns);
    for (const auto& [prefix, declaration] : declarations)
        out.emplace(prefix, FromAttributeNode(declaration));
}

// Covers the declarations recorded in the node's whole store, not just those in scope at the node,
// so the same prefix can occur more than once.
void QoInfoset_InformationItem::GetAllNamespaceDeclarations(qovector<QoInfoset_InformationItem>& out) const
{
    out.clear();
    if (node == nullptr)
        return;
    QoXMLDataAttr* predefined = QoXMLDataStore::GetPredefinedXmlAttribute();
    out.push_back(FromAttributeNode(predefined));
    for (QoXMLDataAttr* declaration : node->GetStore()->GetNamespaceDeclarations())
    {
        // The predefined xml declaration was already put in front, so it is passed over here and
        // appears just once even if the store lists it too.
        if (declaration != predefined)
            out.push_back(FromAttributeNode(declaration));
    }
}

// ---- changing the view ----

QoXMLData* QoInfoset_InformationItem::AppendChildItem(QoInfoset_InformationItem& newItem) const
{
    QoXMLData* added = newItem.node;
    if (node == nullptr || added == nullptr)
        return nullptr;
    // A node that another node holds is copied: the view takes its own node.
    auto takeCopyIfHeld = [&newItem, &added](QoXMLData* keepParent)
    {
        if (added->GetParent() != nullptr && added->GetParent() != keepParent)
        {
            added = added->Clone(false);
            newItem.node = added;
            return true;
        }
        return false;
    };
    switch (node->GetKind())
    {
    case QoXMLDataKind::Element:
    {
        // An item that is already a child comes back unchanged, so adding it again makes no second
        // member.
        if (added->GetParent() == node)
            return added;
        takeCopyIfHeld(node);
        node->GetOrCreateDocumentContext()->AddMember(added);
        added->SetParent(node);
        if (added->IsAttribute())
        {
            // A namespace declaration must also enter the element's scope record, in addition to
            // being a member.
            if (QoXMLData::IsNamespaceDeclarationName(added->GetName()))
                node->GetOrCreateScopeRecord()->AddDeclaration(static_cast<QoXMLDataAttr*>(added));
            // Makes IsSpecified answer false for this attribute.
            added->GetOrCreateDocumentContext()->SetDefaulted(true);
        }
        return added;
    }
    case QoXMLDataKind::Text:
    {
        QoXMLData* parent = node->GetParent();
        // Covers an item that an earlier call already put beside this text, so it isn't recorded
        // twice.
        if (added->GetParent() == parent)
            return added;
        // A node still in another node's child list would have two owners.
        if (added->GetParent() != nullptr && added->GetPositionInParent() != nullptr)
            takeCopyIfHeld(parent);
        QoXMLDataDocumentContext* context = node->GetOrCreateDocumentContext();
        // The text node's context marks it as expanded and lists the members, yet their parent is
        // the text's own parent. GetParentElement on such an item therefore leads to the enclosing
        // element and not to the text.
        context->SetExpanded(true);
        context->AddMember(added);
        added->SetParent(parent);
        return added;
    }
    case QoXMLDataKind::XMLDocument:
    case QoXMLDataKind::XMLEntity:
    case QoXMLDataKind::XMLFragment:
        // Nothing is attached; a copy made here belongs to the document's store.
        if (takeCopyIfHeld(node))
            node->GetStore()->AdoptNode(added);
        return added;
    default:
        // Other kinds take no children. The result is then this view's own node, not the item, and
        // newItem stays as it was.
        return node;
    }
}

// Orders keys by their second part and uses the local name only to break ties, so local name "b"
// with an empty second part comes before "a" with "u". Null and empty strings are equivalent here,
// so two keys that differ only in that count as the same key in an ordered container.
bool NameKeyLess::operator()(const Key& a, const Key& b) const noexcept
{
    const std::u16string_view aSecond(ViewText(a.second)), bSecond(ViewText(b.second));
    if (aSecond != bSecond)
        return aSecond < bSecond;
    return std::u16string_view(ViewText(a.localName)) < std::u16string_view(ViewText(b.localName));
}
