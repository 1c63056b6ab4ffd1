#pragma once

// The prefix declarations of an RDF document and the turning of URIs into prefixed names and back.
// The repository of a document derives from it.

#include <cstdint>
#include <set>
#include <string>

#include "Libs/qocore/QoSymbol.h"

class QoRDFUndoStep;

class QoRDFPrefixEntry
{
public:
    QoRDFPrefixEntry() = default;
    QoRDFPrefixEntry(const QoSymbol& prefix_, const QoSymbol& namespaceURI_, bool generated_ = false,
                     bool anyPrefix_ = false)
        : prefix(prefix_), namespaceURI(namespaceURI_), generated(generated_), anyPrefix(anyPrefix_)
    {
    }

    QoSymbol prefix; // empty for the default namespace
    QoSymbol namespaceURI;
    bool generated = false;
    // A look-up probe that matches every entry of its namespace.
    bool anyPrefix = false;
    // Declaration order among the prefixes of one namespace, so that the prefix an abbreviation
    // uses does not change between runs; kept when an entry is deleted and added again by undo.
    uint64_t order = 0;
};

class QoRDFAbbreviator
{
public:
    QoRDFAbbreviator() = default;
    // A snapshot of another's declarations and flags.
    QoRDFAbbreviator(const QoRDFAbbreviator& other);
    QoRDFAbbreviator& operator=(const QoRDFAbbreviator&) = delete;
    virtual ~QoRDFAbbreviator() = default;

    // Null when the prefix is declared already.
    const QoRDFPrefixEntry* AddPrefix(const QoRDFPrefixEntry& entry, QoRDFUndoStep* step = nullptr);
    bool DeletePrefix(const QoSymbol& prefix, QoRDFUndoStep* step = nullptr,
                      QoRDFPrefixEntry* deleted = nullptr);
    // Renames a declaration and/or binds it to another namespace. The deletion stays when the
    // addition fails.
    bool ChangePrefix(QoRDFPrefixEntry& entry, const QoSymbol& newPrefix, QoRDFUndoStep* step = nullptr);
    // Declares prefix1, prefix2 ... (the first free one) for the namespace; never recorded.
    const QoRDFPrefixEntry* AddAutomaticPrefix(const QoSymbol& namespaceURI);
    const QoRDFPrefixEntry* FindPrefixEntry(const QoSymbol& prefix) const;
    // The earliest declared entry of the namespace.
    const QoRDFPrefixEntry* FindNamespaceEntry(const QoSymbol& namespaceURI) const;
    // The namespace part of a URI whose end is an XML name, when that part is a rooted URI.
    QoSymbol SplitNamespace(const QoSymbol& uri) const;
    QoSymbol Abbreviate(const QoSymbol& uri, bool createPrefix);
    QoSymbol Expand(const QoSymbol& name) const;
    void ClearPrefixes();

    bool ArePrefixesChanged() const { return prefixesChanged; }
    void SetPrefixesChanged(bool on) { prefixesChanged = on; }
    bool IsRDFPrefixTouched() const { return rdfPrefixTouched; }
    void SetRDFPrefixTouched(bool on) { rdfPrefixTouched = on; }

    struct PrefixLess
    {
        bool operator()(const QoRDFPrefixEntry& a, const QoRDFPrefixEntry& b) const
        {
            return a.prefix.Compare(b.prefix) < 0;
        }
    };
    struct NamespaceLess
    {
        bool operator()(const QoRDFPrefixEntry* a, const QoRDFPrefixEntry* b) const;
    };
    using PrefixSet = std::set<QoRDFPrefixEntry, PrefixLess>;
    const PrefixSet& GetPrefixes() const { return prefixSet; }

private:
    PrefixSet prefixSet;
    std::multiset<const QoRDFPrefixEntry*, NamespaceLess> namespaceIndex;
    bool prefixesChanged = false;
    bool rdfPrefixTouched = false;
    uint64_t nextOrder = 1;
    // Counts the changes of the declarations; the entry remembered below is of the count it was
    // found at.
    uint64_t prefixGeneration = 1;
    // The namespace part SplitNamespace judged last and whether it is a rooted URI: the names of
    // a document share a few namespaces, and a grid asks for every row's name. With it the entry
    // that declares it (null for none), while the declarations are as they were when it was found.
    mutable std::u16string lastNamespace;
    mutable bool lastNamespaceRooted = false;
    mutable const QoRDFPrefixEntry* lastNamespaceEntry = nullptr;
    mutable uint64_t lastNamespaceEntryGeneration = 0;

    // The length of the URI's namespace part as SplitNamespace gives it, 0 for none.
    size_t NamespaceLength(const char16_t* text) const;
};
