#pragma once

// The namespace declarations, xml:base and xml:lang attributes of one element, kept in its node link.
// Prefix keys point into the pooled names of the declaring attributes, so the map owns no text.

#include <map>

#include "Libs/qocore/QoString.h"

class QoXMLDataAttr;

class QoXMLDataScopeRecord
{
public:
    // Orders prefixes by UTF-16 code units.
    struct PrefixLess
    {
        bool operator()(const char16_t* a, const char16_t* b) const noexcept;
    };
    using PrefixMap = std::map<const char16_t*, QoXMLDataAttr*, PrefixLess>;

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
    void RecomputeKeys();
    bool IsEmpty() const noexcept
    {
        return prefixes.empty() && baseAttribute == nullptr && langAttribute == nullptr;
    }

    PrefixMap prefixes;
    QoXMLDataAttr* baseAttribute = nullptr;
    QoXMLDataAttr* langAttribute = nullptr;
};
