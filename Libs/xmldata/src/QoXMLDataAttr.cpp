#include "Libs/xmldata/src/QoXMLDataAttr.h"

#include <algorithm>

#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

QoXMLDataAttr::QoXMLDataAttr(const char16_t* name, const char16_t* value, QoXMLDataStore* store)
    : QoXMLDataVarNameAndText(store)
{
    if (name != nullptr)
        SetName(name);
    if (value != nullptr)
        SetText(value);
}

QoXMLDataAttr::~QoXMLDataAttr()
{
    // The store lists namespace declarations by pointer; a deleted one must not stay there. Only the
    // own link is asked: the parent of an erased attribute may be gone already.
    if (link == nullptr || link->store == nullptr || !IsNamespaceDeclarationName(name))
        return;
    QoXMLDataStore* store = link->store;
    const auto& declarations = store->GetNamespaceDeclarations();
    while (std::find(declarations.begin(), declarations.end(), this) != declarations.end())
        store->RemoveNamespaceDeclaration(this);
}

QoXMLData* QoXMLDataAttr::Clone(bool dropViewState) const
{
    return CloneLeaf(*this, dropViewState);
}

void QoXMLDataAttr::ResetDerivedState()
{
    QoXMLDataVarNameAndText::ResetDerivedState();
    expandedValue = nullptr;
}

void QoXMLDataAttr::SetName(const char16_t* value)
{
    // Pseudo-attributes of an XML declaration are always named in lower case.
    if (value != nullptr && parent != nullptr && parent->GetKind() == QoXMLDataKind::XMLDecl)
    {
        QoString lower(value);
        lower.MakeLower(false);
        SetNameN(lower, lower.GetLength());
        return;
    }
    QoXMLDataVarNameAndText::SetName(value);
}

bool QoXMLDataAttr::IsListedInParent() const
{
    if (parent == nullptr)
        return false;
    // A builder names each attribute right after appending it: the last entry answers at once, so
    // that naming does not cost more as the element fills up.
    if (const QoXMLDataChildList* children = parent->GetChildListConst())
        if (!children->IsEmpty() && children->Last()->node == this)
            return true;
    return GetPositionInParent() != nullptr;
}

void QoXMLDataAttr::SetNamePointer(const char16_t* value)
{
    NoteTreeEdit();
    if (value == nullptr)
        value = EmptyText();
    // Only an attribute that stands in an element's list takes part in its scope: an erased one kept
    // for undo, or a copy not yet inserted, still names its old parent.
    QoXMLData* owner = parent;
    if (owner == nullptr || !owner->IsElement() || !IsListedInParent())
    {
        name = value;
        return;
    }
    // Compared in place up to the first difference: a new attribute's empty name differs at once.
    const char16_t* a = value;
    const char16_t* b = name;
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    if (*a == *b)
    {
        name = value;
        if (QoXMLDataScopeRecord* scope = owner->GetScopeRecord())
            scope->RekeyPrefixes();
        return;
    }
    // An attribute without a name under an element without a scope record stands in no scope entry,
    // as a builder's new attribute does: there is nothing to take out before it is named.
    if (name[0] != 0 || owner->GetScopeRecord() != nullptr)
        owner->UnregisterScopeAttribute(this);
    name = value;
    owner->RegisterScopeAttribute(this);
}

void QoXMLDataAttr::SetTextN(const char16_t* value, long long length)
{
    NoteTreeEdit();
    // Values repeat like names.
    text = InternAsName(value, length);
    expandedValue = nullptr;
}

const char16_t* QoXMLDataAttr::RecomputeValue()
{
    expandedValue = nullptr;
    return GetValue();
}
