#include "rdf/editing/QoRDFResourceListing.h"

#include <unordered_set>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"

namespace
{

constexpr int32_t LEVEL_RDF = 0;
constexpr int32_t LEVEL_RDFS = 1;
constexpr int32_t LEVEL_OWL_FULL = 2;

QoRDFSemanticRepositoryHook* HookOf(QoRDFRepository* repository)
{
    return repository ? dynamic_cast<QoRDFSemanticRepositoryHook*>(repository->GetHook()) : nullptr;
}

bool HasTypeBit(uint32_t word, uint32_t mask)
{
    return (word & 1) == 0 && (word & mask) != 0;
}

bool IsAnonymous(const QoRDFResource& resource)
{
    return resource.GetKind() == QoRDFResource::KIND_ANONYMOUS;
}

bool IsVocabularyResource(QoRDFSemanticRepositoryHook* hook, const QoRDFResource& resource)
{
    return hook && hook->GetTermCode(resource) != 0;
}

bool IsBuiltIn(QoRDFSemanticRepositoryHook* hook, const QoRDFResource& resource)
{
    return hook && hook->IsBuiltInTerm(resource.GetURI());
}

uint32_t ClassMask(int32_t level)
{
    if (level == LEVEL_RDFS)
        return 0x400;
    return level == LEVEL_OWL_FULL ? 0x8040400 : 0x8040000;
}

uint32_t PropertyMask(int32_t level)
{
    if (level == LEVEL_RDFS)
        return 0x2;
    return level == LEVEL_OWL_FULL ? 0x5120002 : 0x5120000;
}

QoRDFResource TermResource(QoRDFRepository* repository, uint32_t code)
{
    QoRDFSemanticRepositoryHook* hook = HookOf(repository);
    return hook ? hook->GetTermResource(code) : QoRDFResource();
}

// The resources of a listing lie all over memory: the registry's entry and then the resource of
// those a few steps ahead are asked for early, so that their reads overlap instead of queueing.
inline void PrefetchAhead(const std::vector<const QoRDFResource*>& array, size_t i)
{
    if (i + 16 < array.size())
        __builtin_prefetch(array[i + 16]);
    if (i + 8 < array.size())
        __builtin_prefetch(array[i + 8]->GetPointer());
}

bool IsTerm(const QoRDFResource& resource, const QoRDFResource& term)
{
    return !term.IsNull() && resource.IsSame(term);
}

} // namespace

// Listings.

int64_t QoRDFResourceListing::Size() const
{
    if (nodes)
        return static_cast<int64_t>(nodes->size());
    if (names)
        return static_cast<int64_t>(names->size());
    return 0;
}

void QoRDFResourceListing::Add(const QoRDFResource& resource)
{
    if (nodes)
    {
        // A long listing takes room for every resource left at once: a vector that grows by
        // doubling copies its handles, and each copy touches its node.
        if (nodes->size() == nodes->capacity() && nodes->size() >= 4096 && capacityHint > nodes->size())
            nodes->reserve(capacityHint);
        nodes->push_back(QoRDFGUINode::Create(resource, nodeType, 0));
    }
    else if (names)
        names->insert(QoSymbol(GetResourceDisplayName(resource).c_str()));
}

void QoRDFResourceListing::Reserve(QoRDFRepository* repository)
{
    if (nodes)
        capacityHint = nodes->size() + repository->GetResources().size();
}

int64_t QoRDFResourceListing::AddClasses(QoRDFRepository* repository, int32_t level, bool showBlankNodes)
{
    if ((!nodes && !names) || !repository || level == LEVEL_RDF)
        return Size();
    Reserve(repository);
    QoRDFSemanticRepositoryHook* hook = HookOf(repository);
    const uint32_t mask = ClassMask(level);
    const std::vector<const QoRDFResource*>& array = repository->GetResourceArray();
    for (size_t i = 0; i < array.size(); ++i)
    {
        PrefetchAhead(array, i);
        const QoRDFResource& resource = *array[i];
        if (!HasTypeBit(resource.GetTypeFlags(), mask) || (IsAnonymous(resource) && !showBlankNodes))
            continue;
        if (!includeVocabulary && IsVocabularyResource(hook, resource))
            continue;
        Add(resource);
    }
    return Size();
}

int64_t QoRDFResourceListing::AddProperties(QoRDFRepository* repository, int32_t level, bool showBlankNodes,
                                            uint32_t kindMask)
{
    if ((!nodes && !names) || !repository || level == LEVEL_RDF)
        return Size();
    Reserve(repository);
    QoRDFSemanticRepositoryHook* hook = HookOf(repository);
    const uint32_t mask = PropertyMask(level);
    const std::vector<const QoRDFResource*>& array = repository->GetResourceArray();
    for (size_t i = 0; i < array.size(); ++i)
    {
        PrefetchAhead(array, i);
        const QoRDFResource& resource = *array[i];
        const uint32_t word = resource.GetTypeFlags();
        if (!HasTypeBit(word, mask) || (kindMask != 0 && !HasTypeBit(word, kindMask)))
            continue;
        if ((IsAnonymous(resource) && !showBlankNodes) ||
            (!includeVocabulary && IsVocabularyResource(hook, resource)))
            continue;
        Add(resource);
    }
    return Size();
}

int64_t QoRDFResourceListing::AddInstances(QoRDFRepository* repository, int32_t level, bool showBlankNodes)
{
    if ((!nodes && !names) || !repository)
        return Size();
    Reserve(repository);
    QoRDFSemanticRepositoryHook* hook = HookOf(repository);
    const uint32_t mask = level == LEVEL_RDFS ? 0x602 : 0xF1F0602;
    const std::vector<const QoRDFResource*>& array = repository->GetResourceArray();
    for (size_t i = 0; i < array.size(); ++i)
    {
        PrefetchAhead(array, i);
        const QoRDFResource& resource = *array[i];
        const uint32_t word = resource.GetTypeFlags();
        if (level != LEVEL_RDF && (word & 1) == 0 && (word & mask) != 0)
            continue;
        if ((IsAnonymous(resource) && !showBlankNodes) || (!includeVocabulary && IsBuiltIn(hook, resource)))
            continue;
        Add(resource);
    }
    return Size();
}

int64_t QoRDFResourceListing::AddOntologies(QoRDFRepository* repository, int32_t level, bool showBlankNodes)
{
    if ((!nodes && !names) || !repository || level < LEVEL_OWL_FULL)
        return Size();
    Reserve(repository);
    QoRDFSemanticRepositoryHook* hook = HookOf(repository);
    const std::vector<const QoRDFResource*>& array = repository->GetResourceArray();
    for (size_t i = 0; i < array.size(); ++i)
    {
        PrefetchAhead(array, i);
        const QoRDFResource& resource = *array[i];
        if (!HasTypeBit(resource.GetTypeFlags(), TF_OWL_ONTOLOGY) ||
            (IsAnonymous(resource) && !showBlankNodes))
            continue;
        if (!includeVocabulary && IsBuiltIn(hook, resource))
            continue;
        Add(resource);
    }
    return Size();
}

namespace
{

int64_t ListByKind(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes,
                   int32_t type, int which)
{
    QoRDFResourceListing listing;
    listing.nodes = nodes;
    listing.nodeType = type;
    QoRDFRepository* repository = context.GetRepository();
    const int32_t level = context.GetLanguageLevel();
    switch (which)
    {
    case 0:
        return listing.AddClasses(repository, level, showBlankNodes);
    case 1:
        return listing.AddProperties(repository, level, showBlankNodes, 0);
    case 2:
        return listing.AddInstances(repository, level, showBlankNodes);
    default:
        return listing.AddOntologies(repository, level, showBlankNodes);
    }
}

} // namespace

int64_t ListClasses(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes)
{
    return ListByKind(context, nodes, showBlankNodes, QO_NODE_CLASS, 0);
}

int64_t ListProperties(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes)
{
    return ListByKind(context, nodes, showBlankNodes, QO_NODE_PROPERTY, 1);
}

int64_t ListInstances(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes)
{
    return ListByKind(context, nodes, showBlankNodes, 0, 2);
}

int64_t ListOntologies(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes)
{
    return ListByKind(context, nodes, showBlankNodes, QO_NODE_ONTOLOGY, 3);
}

int64_t ListAllDifferent(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes, bool showBlankNodes)
{
    QoRDFRepository* repository = context.GetRepository();
    if (!nodes || !repository || context.GetLanguageLevel() < LEVEL_OWL_FULL)
        return 0;
    QoRDFSemanticRepositoryHook* hook = HookOf(repository);
    const std::vector<const QoRDFResource*>& array = repository->GetResourceArray();
    for (size_t i = 0; i < array.size(); ++i)
    {
        PrefetchAhead(array, i);
        const QoRDFResource& resource = *array[i];
        if (!HasTypeBit(resource.GetTypeFlags(), TF_OWL_ALLDIFFERENT) ||
            (IsAnonymous(resource) && !showBlankNodes))
            continue;
        if (IsVocabularyResource(hook, resource))
            continue;
        nodes->push_back(QoRDFGUINode::Create(resource, 0, 0));
    }
    return static_cast<int64_t>(nodes->size());
}

int64_t ListInstancesOfClass(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes,
                             bool showBlankNodes, const QoRDFGUINode& selected)
{
    QoRDFRepository* repository = context.GetRepository();
    if (!nodes || !repository || context.GetLanguageLevel() == LEVEL_RDF)
        return 0;
    const QoRDFResource cls = selected.GetPredicate();
    if (cls.IsNull())
        return static_cast<int64_t>(nodes->size());
    // The typing statements naming the class, in index order; an open's first selection reads them
    // without having the index built.
    std::vector<QoRDFStatement> typing;
    repository->CollectIndexedStatements(
        [&cls](const QoRDFStatement& statement)
        {
            if (statement.GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE ||
                !statement.GetObjectResource().IsSame(cls))
                return false;
            const uint32_t word = statement.GetPredicate().GetTypeFlags();
            return (word & 1) != 0 && (word & 2) != 0;
        },
        typing);
    for (const QoRDFStatement& statement : typing)
    {
        const QoRDFResource subject = statement.GetSubject();
        if (IsAnonymous(subject) && !showBlankNodes)
            continue;
        nodes->push_back(QoRDFGUINode::Create(subject, 0, 0));
    }
    return static_cast<int64_t>(nodes->size());
}

int64_t ListDomainsOfProperty(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes,
                              bool showBlankNodes, const QoRDFGUINode& selected)
{
    QoRDFRepository* repository = context.GetRepository();
    if (!nodes || !repository || context.GetLanguageLevel() == LEVEL_RDF)
        return 0;
    const QoRDFResource property = QoRDFResource::Of(selected.GetResource());
    if (property.IsNull())
        return static_cast<int64_t>(nodes->size());
    const QoRDFResource domain(QoRDFVocabularyRDFS::psz_domain);
    auto range = property.GetStatements().equal_range(QoRDFStatement(domain));
    for (auto at = range.first; at != range.second; ++at)
    {
        const QoRDFResource object = at->GetObjectIfResource();
        if (object.IsNull() || (IsAnonymous(object) && !showBlankNodes))
            continue;
        nodes->push_back(QoRDFGUINode::Create(object, 0, 0));
    }
    return static_cast<int64_t>(nodes->size());
}

int64_t ListPropertiesOfClass(const QoRDFDocumentContext& context, QoRDFGUINodeList* nodes,
                              bool showBlankNodes, const QoRDFGUINode& selected)
{
    QoRDFRepository* repository = context.GetRepository();
    if (!nodes || !repository || context.GetLanguageLevel() == LEVEL_RDF)
        return 0;
    const QoRDFResource cls = QoRDFResource::Of(selected.GetResource());
    if (cls.IsNull() || !repository->HasIndexedStatements())
        return static_cast<int64_t>(nodes->size());
    ClassPropertyMap map;
    CollectClassProperties(cls, map, showBlankNodes);
    for (const auto& entry : map)
        nodes->push_back(QoRDFGUINode::Create(entry.first, 0, 0));
    return static_cast<int64_t>(nodes->size());
}

// Prefixes.

bool ExpandPrefixedNames(const QoRDFDocumentContext& context, QoRDFNameSet& prefixes, bool collectOnly,
                         QoRDFUndoStep* step)
{
    QoRDFRepository* repository = context.GetRepository();
    QoRDFNameSet result;
    bool all = true;
    if (repository)
    {
        // Renaming moves a resource within the registry, so the walk works on the registry as it
        // stood at the start.
        const std::vector<QoRDFResource> resources(repository->GetResources().begin(),
                                                   repository->GetResources().end());
        for (QoRDFResource resource : resources)
        {
            if (resource.GetKind() != QoRDFResource::KIND_URI)
                continue;
            const QoSymbol uri = resource.GetURI();
            if (uri.FindChar(u':') < 0)
                continue;
            QoXSDatatype_QName name(uri, 0);
            if (!name.IsValid())
                continue;
            const QoSymbol prefix = name.GetParts().prefix;
            if (prefix.IsNull() || !prefixes.count(prefix))
                continue;
            if (collectOnly)
            {
                result.insert(prefix);
                continue;
            }
            const QoSymbol expanded = repository->Expand(uri);
            const bool renamed =
                !expanded.IsNull() && !(expanded == uri) && resource.SetURISymbol(expanded, step);
            if (!renamed)
            {
                result.insert(uri);
                all = false;
            }
        }
    }
    prefixes.swap(result);
    return collectOnly || all;
}

std::pair<QoRDFStatement, QoRDFStatement> GetListCell(const QoRDFResource& cell)
{
    std::pair<QoRDFStatement, QoRDFStatement> result;
    QoRDFRepository* repository = cell.GetRepository();
    const QoRDFResource first = TermResource(repository, TERM_RDF_FIRST);
    const QoRDFResource rest = TermResource(repository, TERM_RDF_REST);
    for (const QoRDFStatement& statement : cell.GetStatements())
    {
        if (IsTerm(statement.GetPredicate(), first))
            result.first = statement;
        else if (IsTerm(statement.GetPredicate(), rest))
            result.second = statement;
    }
    return result;
}
