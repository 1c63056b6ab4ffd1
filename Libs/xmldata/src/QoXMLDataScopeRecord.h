#pragma once

// The namespace declarations, xml:base and xml:lang attributes of one element, kept in its node link.
// Prefix keys point into the pooled names of the declaring attributes, so the map owns no text.

#include <map>
#include <set>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataNodeAllocator.h"

class QoXMLDataAttr;

class QoXMLDataScopeRecord
{
public:
    // Made for many nodes of a tree: kept in the nodes' fixed-block pools, without a heap header each.
    static void* operator new(size_t size) { return QoXMLDataNodeAllocator::Allocate(size); }
    static void operator delete(void* p, size_t size) noexcept { QoXMLDataNodeAllocator::Free(p, size); }

    // Orders prefixes by UTF-16 code units.
    struct PrefixLess
    {
        bool operator()(const char16_t* a, const char16_t* b) const noexcept;
    };
    using PrefixMap = std::map<const char16_t*, QoXMLDataAttr*, PrefixLess>;
    using PrefixSet = std::set<const char16_t*, PrefixLess>;

    // The prefix that a namespace-declaration name declares: the text after "xmlns:", or the empty
    // tail of "xmlns". Null for other names.
    static const char16_t* DeclaredPrefix(const char16_t* name) noexcept;

    // Enters a namespace-declaration attribute under its prefix.
    void AddDeclaration(QoXMLDataAttr* attr);
    // Removes the entry of the attribute, whatever prefix it is under.
    void RemoveDeclaration(const QoXMLDataAttr* attr);
    // The declaring attribute of the prefix, or null.
    QoXMLDataAttr* FindDeclaration(const char16_t* prefix) const;
    // Points the keys again into the attributes' current names (after re-interning).
    void RekeyPrefixes();
    // Removes the entry of the prefix; the number of entries removed (0 or 1).
    size_t ErasePrefix(const char16_t* prefix);
    // The prefix under which the namespace name is declared here and not yet in seen, or null.
    const char16_t* FindPrefixOfURI(const char16_t* uri, PrefixSet* seen) const;
    // Empties the map and forgets the base and language attributes.
    void Clear();
    bool IsEmpty() const noexcept
    {
        return prefixes.empty() && baseAttribute == nullptr && langAttribute == nullptr;
    }

    PrefixMap prefixes;
    QoXMLDataAttr* baseAttribute = nullptr;
    QoXMLDataAttr* langAttribute = nullptr;
};
