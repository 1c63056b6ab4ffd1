#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"

#include <string_view>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"

namespace
{
bool Equals(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a) == std::u16string_view(b);
}

// Sets the entry of a predefined declaration, keyed into that declaration's own name.
void SetPredefined(QoXMLDataScopeRecord::PrefixMap& map, QoXMLDataAttr* declaration)
{
    const char16_t* prefix = QoXMLDataScopeRecord::DeclaredPrefix(declaration->GetName());
    map.erase(prefix);
    map.emplace(prefix, declaration);
}
} // namespace

// ---- scope-record primitives ----

size_t QoXMLDataScopeRecord::ErasePrefix(const char16_t* prefix)
{
    return prefixes.erase(prefix ? prefix : u"");
}

const char16_t* QoXMLDataScopeRecord::FindPrefixOfURI(const char16_t* uri, PrefixSet* seen) const
{
    if (uri == nullptr)
        return nullptr;
    for (const auto& [prefix, declaration] : prefixes)
    {
        // A prefix already met further in is declared again there and hides this entry.
        if (seen != nullptr && !seen->insert(prefix).second)
            continue;
        if (declaration != nullptr && Equals(declaration->GetText(), uri))
            return prefix;
    }
    return nullptr;
}

void QoXMLDataScopeRecord::Clear()
{
    prefixes.clear();
    baseAttribute = nullptr;
    langAttribute = nullptr;
}

// ---- queries over the ancestors ----

void CollectInScopeNamespaces(const QoXMLData* node, QoXMLDataScopeRecord::PrefixMap& out, bool includeXmlns)
{
    out.clear();
    if (node == nullptr)
        return;
    const bool forAttribute = node->IsAttribute();
    for (const QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        const QoXMLDataScopeRecord* scope = n->GetScopeRecord();
        if (scope == nullptr)
            continue;
        for (const auto& [prefix, declaration] : scope->prefixes)
        {
            if (forAttribute && prefix[0] == 0)
                continue;
            // The innermost declaration came first and stays.
            out.emplace(prefix, declaration);
        }
    }
    // A document cannot rebind xml; its own declaration of it gives way to the predefined one.
    SetPredefined(out, QoXMLDataStore::GetPredefinedXmlAttribute());
    if (includeXmlns)
        SetPredefined(out, QoXMLDataStore::GetPredefinedXmlnsAttribute());
}

const char16_t* FindPrefixOfNamespace(const QoXMLData* node, const char16_t* uri)
{
    if (uri == nullptr)
        return nullptr;
    QoXMLDataScopeRecord::PrefixSet seen;
    for (const QoXMLData* n = node; n != nullptr; n = n->GetParent())
    {
        if (!n->IsElement())
            continue;
        const QoXMLDataScopeRecord* scope = n->GetScopeRecord();
        if (scope == nullptr)
            continue;
        if (const char16_t* prefix = scope->FindPrefixOfURI(uri, &seen))
            return prefix;
    }
    QoXMLDataAttr* xml = QoXMLDataStore::GetPredefinedXmlAttribute();
    if (Equals(xml->GetText(), uri))
        return QoXMLDataScopeRecord::DeclaredPrefix(xml->GetName());
    return nullptr;
}
