/*
 * Lets an information item act as a symbol value. Create puts a new wrapper into a symbol, and
 * GetItem takes the item back out through the exact-type test in From. GetHash and Equals share
 * one rule and must change together: an element or attribute goes by namespace name and local
 * name, while other items go by display name. Symbols that compare equal but hash differently
 * would be missed in hashed sets and maps.
 */
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"

#include <string_view>

#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace
{
bool WrapperSameText(const QoSymbol& symbol, const char16_t* text)
{
    // Null and empty text count as the same, so an absent namespace name matches an empty one.
    const char16_t* own = symbol.c_str();
    return std::u16string_view(own ? own : u"") == std::u16string_view(text ? text : u"");
}

bool WrapperIsNamedItem(const QoInfoset_InformationItem& item)
{
    return item.IsOfType(QoInfoset_InformationItem::GetElementItemType()) ||
           item.IsOfType(QoInfoset_InformationItem::GetAttributeItemType());
}
} // namespace

void QoInfoset_WrapperSymbolImpl::Create(QoSymbol& out, const QoInfoset_InformationItem& item)
{
    out = QoSymbol();
    out._SetImpl(new QoInfoset_WrapperSymbolImpl(item));
}

void QoInfoset_WrapperSymbolImpl::GetItem(const QoSymbol& symbol, QoInfoset_InformationItem& out)
{
    // Another kind of value holds no item.
    const QoInfoset_WrapperSymbolImpl* wrapper = From(symbol.GetPointer());
    out = wrapper ? wrapper->item : QoInfoset_InformationItem::NullItem;
}

const QoSymbolImplClass* QoInfoset_WrapperSymbolImpl::GetClassRecord()
{
    static const QoSymbolImplClass record(nullptr, u"Information item wrapper symbol");
    return &record;
}

const QoSymbolImplClass* QoInfoset_WrapperSymbolImpl::GetClass() const
{
    // A null item has no type to answer with, so the general record stands in.
    return item.IsNull() ? GetClassRecord() : item.GetType();
}

QoSymbol& QoInfoset_WrapperSymbolImpl::GetName(QoSymbol& out) const
{
    QoString name;
    item.GetDisplayName(name);
    out = QoSymbol(static_cast<const char16_t*>(name));
    return out;
}

bool QoInfoset_WrapperSymbolImpl::HasExpandedName() const
{
    return WrapperIsNamedItem(item);
}

uint64_t QoInfoset_WrapperSymbolImpl::GetHash() const
{
    // Hashing a real pair makes the item land where the pair does: an element b in namespace urn:a
    // hashes as the pair {urn:a, b}.
    if (HasExpandedName())
        return QoSymbol::MakePair(QoSymbol(item.GetNamespaceName()), QoSymbol(item.GetLocalName())).GetHash();
    QoSymbol name;
    return GetName(name).GetHash();
}

bool QoInfoset_WrapperSymbolImpl::Equals(const QoSymbol& other) const
{
    if (HasExpandedName())
    {
        // Both parts of the expanded name count: another wrapper by its item, a pair by its members.
        if (other.GetClass() == QoSymbolSetPairImpl::GetClassRecord())
            return WrapperSameText(other.GetPairFirst(), item.GetNamespaceName()) &&
                   WrapperSameText(other.GetPairSecond(), item.GetLocalName());
        // An element equals an attribute of the same expanded name, since only the two names are
        // compared below.
        if (other.GetClass() != QoInfoset_InformationItem::GetElementItemType() &&
            other.GetClass() != QoInfoset_InformationItem::GetAttributeItemType())
            return false;
        QoInfoset_InformationItem otherItem;
        QoInfoset_WrapperSymbolImpl::GetItem(other, otherItem);
        return std::u16string_view(otherItem.GetNamespaceName()) == item.GetNamespaceName() &&
               std::u16string_view(otherItem.GetLocalName()) == item.GetLocalName();
    }
    QoString name;
    item.GetDisplayName(name);
    QoSymbol otherName;
    other.GetNameText(otherName);
    return WrapperSameText(otherName, name);
}
