#include "rdf/editing/QoRDFResourceActions.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

namespace
{

// Whether a statement read from an import names the resource as subject, predicate or object. The
// import is never written, so it would keep the old name: the next load would split the resource.
bool IsNamedByImport(const QoRDFResource& resource)
{
    QoRDFRepository* repository = resource.GetRepository();
    const QoRDFResourceImpl* impl = resource.GetImpl();
    if (!repository || !impl)
        return false;
    const QoSymbol& mainDocument = repository->GetMainDocument();
    // The statements of the registered resources, as the predicate index holds them: reading it
    // merges those still waiting, so that the marks below are current.
    const QoRDFStatementSet& index = repository->GetPredicateIndex();
    for (const QoRDFStatement& statement : resource.GetStatements())
        if (statement.IsFromOtherDocument())
            return true;
    const auto [first, last] = index.equal_range(QoRDFStatement(resource));
    for (auto at = first; at != last; ++at)
        if (at->IsFromOtherDocument())
            return true;
    for (const QoRDFStatementImpl* use = impl->firstUse; use; use = use->nextUse)
        if (use->indexed && use->subject.GetRepository() == repository && !use->document.IsSame(mainDocument))
            return true;
    return false;
}

} // namespace

QoRDFGUIActionImpl_rename_resource::QoRDFGUIActionImpl_rename_resource(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_RENAME);
}

bool QoRDFGUIActionImpl_rename_resource::ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step)
{
    QoRDFResource resource = QoRDFResource::Of(node.GetResource());
    if (resource.IsNull())
        return false;
    // A vocabulary term keeps its name, and no resource takes one: the type flags of every resource
    // that uses the term were computed from its name, and would no longer match its statements.
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource);
    if (hook && hook->IsBuiltInTerm(resource.GetURI()))
        return false;
    if (IsNamedByImport(resource))
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    // Registered under a vocabulary term's name, the resource gets that term's type flags, and the
    // rename's own undo entry gives back the name only: the bracket gives back the word too when the
    // step runs backwards.
    BeginTypeFlagBracket(resource, step);
    SetResourceNameFromText(resource.GetRepository(), resource, value.c_str(), step, true, message);
    if (!message.IsEmpty())
        return false;
    if (hook && hook->IsBuiltInTerm(resource.GetURI()))
        return false;
    focus = resource;
    return true;
}

QoRDFGUIActionImpl_delete_resource::QoRDFGUIActionImpl_delete_resource(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_DELETE);
}

bool QoRDFGUIActionImpl_delete_resource::Execute(QoRDFUndoStep* step)
{
    const QoRDFResource resource = QoRDFResource::Of(node.GetResource());
    if (resource.IsNull())
        return false;
    if (!DeleteResourceDeep(resource, true, step, GetDeleteTypeMask(node->GetType())))
    {
        message.LoadString(IDS_RDF_EDIT_CANNOT_DELETE);
        return false;
    }
    return true;
}

uint32_t GetDeleteTypeMask(int32_t nodeType)
{
    switch (nodeType)
    {
    case 1:
        return 0x40400;
    case 2:
        return 0x31D00002;
    case 14:
        return 0x2000000;
    case 17:
        return 0x10000;
    default:
        return 0;
    }
}

namespace
{

using ImplSet = std::unordered_set<const QoRDFResourceImpl*>;

// Strips the masked rdf:type statements; answers whether the resource keeps another type, or fails
// (false in ok) on an imported one.
bool StripMaskedTypes(const QoRDFResource& resource, uint32_t mask, QoRDFUndoStep* step, bool& ok)
{
    ok = true;
    QoRDFResource subject = resource;
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(subject);
    const QoRDFResource typePredicate(QoRDFVocabularyRDF::psz_type);
    bool otherType = false;
    QoRDFStatementIterator at(subject, subject.GetStatements().lower_bound(QoRDFStatement(typePredicate)));
    while (!at.IsEnd() && at->GetPredicate().GetURI() == typePredicate.GetURI())
    {
        if (at->IsFromOtherDocument())
        {
            ok = false;
            return false;
        }
        const QoRDFResource object = at->GetObjectIfResource();
        const uint32_t code = hook && !object.IsNull() ? hook->GetTermCode(object) : 0;
        if (code != 0 && (code & 1) == 0 && (code & mask) != 0)
        {
            if (!subject.RemoveStatement(at, step))
            {
                ok = false;
                return false;
            }
            continue;
        }
        otherType = true;
        ++at;
    }
    return otherType;
}

// The anonymous blank nodes below the resource, breadth first, each once and never the resource
// itself: cycles closed through node IDs end.
std::vector<QoRDFResource> CollectAnonymousDescendants(const QoRDFResource& resource)
{
    std::vector<QoRDFResource> collected;
    ImplSet seen{resource.GetImpl()};
    std::vector<QoRDFResource> work{resource};
    for (size_t i = 0; i < work.size(); ++i)
    {
        for (const QoRDFStatement& statement : work[i].GetStatements())
        {
            if (statement.IsFromOtherDocument())
                continue;
            const QoRDFResource object = statement.GetObjectIfResource();
            if (object.IsNull() || object.GetKind() != QoRDFResource::KIND_ANONYMOUS)
                continue;
            if (seen.insert(object.GetImpl()).second)
            {
                collected.push_back(object);
                work.push_back(object);
            }
        }
    }
    return collected;
}

using ReferrerMap = std::unordered_map<const QoRDFResourceImpl*, std::vector<QoRDFStatement>>;

// The statements that name the collected nodes, when the resource's and the nodes' own statements
// are all of them: each node's object-use count says how many there are in all. False when some
// are elsewhere (or the count is too large to tell), and the whole index must be read.
bool ReadReferrersWithin(const QoRDFResource& resource, const std::vector<QoRDFResource>& collected,
                         const ImplSet& deletable, ReferrerMap& referrers)
{
    QoRDFRepository* repository = resource.GetRepository();
    auto readOwn = [&](const QoRDFResource& subject)
    {
        // Only the statements of registered resources are in the index that the full read walks.
        if (subject.GetRepository() != repository)
            return;
        for (const QoRDFStatement& statement : subject.GetStatements())
        {
            if (statement.GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE)
                continue;
            const QoRDFResourceImpl* object = statement.GetObjectResource().GetImpl();
            if (deletable.count(object))
                referrers[object].push_back(statement);
        }
    };
    readOwn(resource);
    for (const QoRDFResource& node : collected)
        readOwn(node);
    for (const QoRDFResource& node : collected)
    {
        const uint32_t uses = node.GetObjectUses();
        auto found = referrers.find(node.GetImpl());
        const size_t within = found == referrers.end() ? 0 : found->second.size();
        if (uses >= QO_RDF_MANY_OBJECT_USES || uses != within)
            return false;
    }
    return true;
}

} // namespace

bool DeleteResourceDeep(const QoRDFResource& resource, bool deep, QoRDFUndoStep* step, uint32_t mask)
{
    if (resource.IsNull())
        return false;
    if (mask != 0 && resource.HasStatements())
    {
        bool ok = true;
        const bool otherType = StripMaskedTypes(resource, mask, step, ok);
        if (!ok)
            return false;
        if (otherType)
            return true;
    }
    QoRDFRepository* repository = resource.GetRepository();
    std::vector<QoRDFResource> collected;
    if (deep && repository)
        collected = CollectAnonymousDescendants(resource);
    if (!collected.empty())
    {
        // Who refers to each collected node, read in one pass over the statements.
        ImplSet deletable;
        for (const QoRDFResource& node : collected)
            deletable.insert(node.GetImpl());
        std::unordered_map<const QoRDFResourceImpl*, std::vector<QoRDFStatement>> referrers;
        if (!ReadReferrersWithin(resource, collected, deletable, referrers))
        {
            referrers.clear();
            for (const QoRDFStatement& statement : repository->GetPredicateIndex())
            {
                if (statement.GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE)
                    continue;
                const QoRDFResourceImpl* object = statement.GetObjectResource().GetImpl();
                if (deletable.count(object))
                    referrers[object].push_back(statement);
            }
        }
        // A node that a resource outside the deletion names stays, and with it what hangs below it
        // only; an imported reference keeps it registered, which fails the deletion.
        for (bool changed = true; changed;)
        {
            changed = false;
            for (const QoRDFResource& node : collected)
            {
                if (!deletable.count(node.GetImpl()))
                    continue;
                for (const QoRDFStatement& statement : referrers[node.GetImpl()])
                {
                    if (statement.IsFromOtherDocument())
                        return false;
                    const QoRDFResourceImpl* subject = statement.GetSubject().GetImpl();
                    if (subject != resource.GetImpl() && !deletable.count(subject))
                    {
                        deletable.erase(node.GetImpl());
                        changed = true;
                        break;
                    }
                }
            }
        }
        for (QoRDFResource node : collected)
        {
            if (!deletable.count(node.GetImpl()))
                continue;
            // Used as a predicate: that statement would stay behind.
            const QoRDFStatementSet& index = repository->GetPredicateIndex();
            if (index.find(QoRDFStatement(node)) != index.end())
                return false;
            for (QoRDFStatementIterator at = node.StatementsBegin(); !at.IsEnd();)
            {
                if (at->IsFromOtherDocument() || !node.RemoveStatement(at, step))
                    return false;
            }
            // Every statement that names it is the resource's or another deleted node's: they go
            // before the node leaves the registry, so that undo brings the node back first.
            for (const QoRDFStatement& statement : referrers[node.GetImpl()])
            {
                if (!statement.IsInserted())
                    continue;
                QoRDFResource subject = statement.GetSubject();
                QoRDFStatementIterator at = subject.FindStatement(statement);
                if (!subject.RemoveStatement(at, step))
                    return false;
            }
            if (!repository->UnregisterResourceByURI(node, step))
                return false;
        }
    }
    QoRDFResource target = resource;
    return target.Delete(QoRDFResource::DELETE_OWN_STATEMENTS, step) == 0;
}
