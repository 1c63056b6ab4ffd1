#pragma once

// The overview grid's lists (classes, properties, instances, ontologies, all-different sets, and for
// a selected item its instances, domains or properties), the candidates of the reference choosers by
// display name, the expected properties of a class, the prefixes in use, a list cell's two
// statements, the language-tag choices and the target of a problem link.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "rdf/editing/QoRDFGUINode.h"

class QoRDFDocumentContext;
class QoRDFRepository;
class QoRDFUndoStep;

struct QoSymbolTextLess
{
    bool operator()(const QoSymbol& a, const QoSymbol& b) const { return a.Compare(b) < 0; }
};
using QoRDFNameSet = std::set<QoSymbol, QoSymbolTextLess>;

struct QoRDFResourceListing
{
    QoRDFGUINodeList* nodes = nullptr;
    QoRDFNameSet* names = nullptr;
    int32_t nodeType = 0;
    bool includeVocabulary = false;

    int64_t AddClasses(QoRDFRepository* repository, int32_t level, bool showBlankNodes);
    int64_t AddProperties(QoRDFRepository* repository, int32_t level, bool showBlankNodes, uint32_t kindMask);
    int64_t AddInstances(QoRDFRepository* repository, int32_t level, bool showBlankNodes);
    int64_t AddOntologies(QoRDFRepository* repository, int32_t level, bool showBlankNodes);
    void Add(const QoRDFResource& resource);

private:
    int64_t Size() const;
    void Reserve(QoRDFRepository* repository);

    // The most nodes the running listing can hold when done.
    size_t capacityHint = 0;
};

// The overview grid's lists of a document; each answers the vector's size afterwards.
int64_t ListClasses(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes);
int64_t ListProperties(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes);
int64_t ListInstances(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes);
int64_t ListOntologies(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes);
int64_t ListAllDifferent(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes);
int64_t ListInstancesOfClass(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes,
                             bool showBlankNodes, const QoRDFGUINode& selected);
int64_t ListDomainsOfProperty(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes,
                              bool showBlankNodes, const QoRDFGUINode& selected);
int64_t ListPropertiesOfClass(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes,
                              bool showBlankNodes, const QoRDFGUINode& selected);

// Collect-only: the set becomes the prefixes that resource names use. Otherwise the resources named
// by a qualified name with one of the prefixes are renamed to the full URI on the step, and the set
// becomes the names that could not be; true when all could.
bool ExpandPrefixedNames(const QoRDFDocumentContext& context, QoRDFNameSet& prefixes, bool collectOnly,
                         QoRDFUndoStep* step);

// The rdf:first and rdf:rest statements of a list cell (the last of each when there are several).
std::pair<QoRDFStatement, QoRDFStatement> GetListCell(const QoRDFResource& cell);

// What individuals of a class are expected to have of a property.
struct ClassPropertyEntry
{
    QoRDFResource property;
    uint64_t minimum = 0;
    // All bits set: no maximum.
    uint64_t maximum = ~uint64_t(0);
};
struct QoRDFResourceIdentityLess
{
    bool operator()(const QoRDFResource& a, const QoRDFResource& b) const
    {
        return a.GetImpl() < b.GetImpl();
    }
};
using ClassPropertyMap = std::map<QoRDFResource, ClassPropertyEntry, QoRDFResourceIdentityLess>;

// The properties that the restrictions the class is a subclass of (directly or in its
// owl:intersectionOf list) name, with their cardinality bounds.
void CollectRestrictedProperties(const QoRDFResource& cls, ClassPropertyMap& map);
// Those and the properties whose rdfs:domain is the class.
ClassPropertyMap::iterator CollectClassProperties(const QoRDFResource& cls, ClassPropertyMap& map,
                                                  bool includeBlankNodes);

// Language tags: the built-in lower-case codes, and with a document also the tags its literals use.
using QoRDFLanguageCodeSet = QoRDFNameSet;
int64_t FillLanguageCodeSet(QoRDFLanguageCodeSet* set);
int64_t CollectLanguageTags(const QoRDFDocumentContext& context, QoRDFLanguageCodeSet* set);

// The top-level resource that shows the target of a problem link and the chain of keys by which the
// child nodes down to it are found.
struct QoRDFProblemTarget
{
    QoSymbol root;
    bool detached = false;
};
QoRDFProblemTarget CollectProblemTargets(const QoRDFDocumentContext& context, const QoSymbol& target,
                                         std::vector<QoSymbol>& path);
// The same for a repository at a language level (an action knows its node, not the context).
QoRDFProblemTarget CollectProblemTargets(QoRDFRepository* repository, int32_t level, const QoSymbol& target,
                                         std::vector<QoSymbol>& path);
