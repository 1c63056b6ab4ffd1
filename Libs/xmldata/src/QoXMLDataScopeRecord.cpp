/*
 * Keeps each element's scope record in step with its attributes and answers prefix, namespace and
 * language questions from those records. Registering an attribute enters it under its prefix or in
 * the base or language slot, and makes the record on first need; unregistering drops the record
 * once it is empty. Lookups climb from a node through its parents, so the nearest declaration
 * wins. The map's keys point into attribute names, so they must be rebuilt when those names move.
 */
#include "Libs/xmldata/src/QoXMLDataScopeRecord.h"

#include <iterator>
#include <string>
#include <string_view>

#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataNodeLink.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace
{
// Neither text may be null: each is measured up to its terminating zero.
bool Equals(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a) == std::u16string_view(b);
}
} // namespace

// ---- the record ----

bool QoXMLDataScopeRecord::PrefixLess::operator()(const char16_t* a, const char16_t* b) const noexcept
{
    // Prefixes are short and mostly differ early: one pass, without measuring both first.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    // A prefix that ends first compares as zero and sorts ahead: "a" comes before "ab".
    return *a < *b;
}

const char16_t* QoXMLDataScopeRecord::DeclaredPrefix(const char16_t* name) noexcept
{
    if (!QoXMLData::IsNamespaceDeclarationName(name))
        return nullptr;
    return name[5] == u':' ? name + 6 : name + 5;
}

void QoXMLDataScopeRecord::AddDeclaration(QoXMLDataAttr* attr)
{
    const char16_t* prefix = DeclaredPrefix(attr->GetName());
    if (prefix == nullptr)
        return;
    // A later declaration of the same prefix on one element replaces the earlier one.
    prefixes.insert_or_assign(prefix, attr);
}

void QoXMLDataScopeRecord::RemoveDeclaration(const QoXMLDataAttr* attr)
{
    // Searches by attribute, not by key, so it works even if the attribute's name has changed
    // since it was entered.
    for (auto it = prefixes.begin(); it != prefixes.end(); ++it)
    {
        if (it->second == attr)
        {
            prefixes.erase(it);
            return;
        }
    }
}

QoXMLDataAttr* QoXMLDataScopeRecord::FindDeclaration(const char16_t* prefix) const
{
    // The default namespace is kept under the empty prefix, and a null prefix asks for it too.
    auto it = prefixes.find(prefix ? prefix : u"");
    return it == prefixes.end() ? nullptr : it->second;
}

void QoXMLDataScopeRecord::RekeyPrefixes()
{
    // Map keys cannot be changed in place, so a second map is filled from the attributes' current
    // names. Attributes that no longer have a declaration name drop out.
    PrefixMap rebuilt;
    for (const auto& entry : prefixes)
    {
        if (const char16_t* prefix = DeclaredPrefix(entry.second->GetName()))
            rebuilt.insert_or_assign(prefix, entry.second);
    }
    prefixes.swap(rebuilt);
}

// ---- scope operations of the nodes ----

bool QoXMLData::IsNamespaceDeclarationName(const char16_t* name)
{
    if (name == nullptr)
        return false;
    static const char16_t xmlns[] = u"xmlns";
    for (int i = 0; i < 5; ++i)
    {
        // A shorter name fails here at its terminating zero, so index 5 is read only after five
        // matching units.
        if (name[i] != xmlns[i])
            return false;
    }
    return name[5] == u':' || name[5] == 0;
}

void QoXMLData::RegisterScopeAttribute(QoXMLDataAttr* attr)
{
    if (attr == nullptr)
        return;
    const char16_t* name = attr->GetName();
    // Most attributes carry none of the three names, which all start with "xml".
    if (name == nullptr || name[0] != u'x')
        return;
    // The record is requested only inside a matching branch, so other attributes starting with "x"
    // do not create one.
    if (IsNamespaceDeclarationName(name))
        GetOrCreateScopeRecord()->AddDeclaration(attr);
    else if (Equals(name, u"xml:base"))
        GetOrCreateScopeRecord()->baseAttribute = attr;
    else if (Equals(name, u"xml:lang"))
        GetOrCreateScopeRecord()->langAttribute = attr;
}

void QoXMLData::UnregisterScopeAttribute(QoXMLDataAttr* attr)
{
    if (attr == nullptr)
        return;
    if (IsNamespaceDeclarationName(attr->GetName()))
        GetStore()->RemoveNamespaceDeclaration(attr);
    QoXMLDataScopeRecord* scope = GetScopeRecord();
    if (scope == nullptr)
        return;
    scope->RemoveDeclaration(attr);
    // A slot is cleared only if it still holds this attribute; one that has since replaced it
    // stays.
    if (scope->baseAttribute == attr)
        scope->baseAttribute = nullptr;
    if (scope->langAttribute == attr)
        scope->langAttribute = nullptr;
    if (scope->IsEmpty())
        DropScopeRecord();
}

void QoXMLData::RebuildScopeRecord()
{
    if (QoXMLDataScopeRecord* scope = GetScopeRecord())
    {
        scope->prefixes.clear();
        scope->baseAttribute = nullptr;
        scope->langAttribute = nullptr;
    }
    // Relies on the attributes standing before all other children: the walk ends at the first
    // child of another kind.
    for (QoXMLDataChildPos pos = BeginChildren(); !IsEnd(pos); pos = pos->next)
    {
        if (!pos->node->IsAttribute())
            break;
        RegisterScopeAttribute(static_cast<QoXMLDataAttr*>(pos->node));
    }
    // Fetched again, because registering may have created a record where there was none.
    QoXMLDataScopeRecord* scope = GetScopeRecord();
    if (scope != nullptr && scope->IsEmpty())
        DropScopeRecord();
}

QoXMLDataAttr* QoXMLData::FindNamespaceDeclaration(const QoXMLData* node, const char16_t* prefix)
{
    if (node == nullptr)
        return nullptr;
    if (prefix == nullptr)
        prefix = u"";
    // An attribute without a prefix does not take the default namespace.
    if (prefix[0] == 0 && node->IsAttribute())
        return nullptr;
    // "xml" and "xmlns" are answered before the walk, so no element can rebind them. Other
    // prefixes that start this way, such as "xmlfoo", go on to the walk.
    if (prefix[0] == u'x' && prefix[1] == u'm' && prefix[2] == u'l')
    {
        if (prefix[3] == 0)
            return QoXMLDataStore::GetPredefinedXmlAttribute();
        if (Equals(prefix + 3, u"ns"))
            return QoXMLDataStore::GetPredefinedXmlnsAttribute();
    }
    for (const QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        if (!n->IsElement())
            continue;
        if (QoXMLDataScopeRecord* scope = n->GetScopeRecord())
        {
            if (QoXMLDataAttr* attr = scope->FindDeclaration(prefix))
                return attr;
        }
    }
    return nullptr;
}

const QoXMLDataScopeRecord::PrefixMap* QoXMLData::GetNamespaceDeclarations() const
{
    QoXMLDataScopeRecord* scope = GetScopeRecord();
    // A record may exist only for xml:base or xml:lang; that also gives null, so a non-null result
    // has at least one entry.
    return scope != nullptr && !scope->prefixes.empty() ? &scope->prefixes : nullptr;
}

const char16_t* QoXMLData::LookupNamespaceURI(const char16_t* prefix) const
{
    QoXMLDataAttr* attr = FindNamespaceDeclaration(this, prefix);
    return attr ? attr->GetText() : EmptyText();
}

const char16_t* QoXMLData::GetNamespaceURI() const
{
    // Asked for every element and attribute of a walk: the prefix goes through a buffer on the
    // stack, and a string only when it is long.
    const char16_t* name = GetName();
    const char16_t* colon = name;
    while (*colon != 0 && *colon != u':')
        ++colon;
    if (*colon == 0)
    {
        if (IsAttribute())
            return EmptyText();
        QoXMLDataAttr* attr = FindNamespaceDeclaration(this, u"");
        return attr ? attr->GetValue() : EmptyText();
    }
    const size_t length = static_cast<size_t>(colon - name);
    char16_t buffer[64];
    // Declared outside the branch below because prefix may point into it until the lookup is done.
    QoString longPrefix;
    const char16_t* prefix = buffer;
    // The lookup needs a terminated prefix, but in the name it ends at the colon, hence the copy.
    // Up to 63 units fit with their zero; 64 or more take the string.
    if (length < std::size(buffer))
    {
        std::char_traits<char16_t>::copy(buffer, name, length);
        buffer[length] = 0;
    }
    else
    {
        longPrefix.Assign(name, static_cast<long long>(length));
        prefix = longPrefix.c_str();
    }
    // Reached by a name that starts with a colon, such as ":a", whose prefix is empty.
    if (*prefix == 0 && IsAttribute())
        return EmptyText();
    QoXMLDataAttr* attr = FindNamespaceDeclaration(this, prefix);
    return attr ? attr->GetValue() : EmptyText();
}

const char16_t* QoXMLData::GetLanguage() const
{
    // The nearest xml:lang ends the search even when its value is empty, so an inner element can
    // cancel an outer language.
    for (const QoXMLData* n = this; n != nullptr; n = n->GetParent())
    {
        QoXMLDataScopeRecord* scope = n->GetScopeRecord();
        if (scope != nullptr && scope->langAttribute != nullptr)
            return scope->langAttribute->GetValue();
    }
    return EmptyText();
}
