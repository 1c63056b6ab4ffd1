/*
 * Turns the symbol a problem points at into a root resource and the path of symbols that leads
 * down the node tree to it. A work list is built first, from the outermost subject down to the
 * target, climbing from blank nodes through the statements that name them. A node is then created
 * for the root, and each later element is looked for among the current node's children, directly
 * or by its grouping key. The path holds what the matched nodes show, which can differ from the
 * work list.
 */
#include <unordered_map>
#include <unordered_set>

#include "Libs/qocore/QoSymbolStringImpl.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"

namespace
{

bool IsStatementSymbol(const QoSymbol& symbol)
{
    return symbol.IsClass(QoRDFStatement::GetClassRecord());
}

// False for null and for symbols that are not resources too, so a literal or string target also
// enters the climb and looks for a statement that has it as object.
bool IsNamedResource(const QoSymbol& symbol)
{
    const QoRDFResource resource = QoRDFResource::Of(symbol);
    return !resource.IsNull() && resource.GetKind() != QoRDFResource::KIND_ANONYMOUS;
}

// The grouping key of one working-list element, as the node tree files it.
struct Key
{
    // Compared with a child's resource when the child is not the element itself; null means there
    // is no such row to look for.
    QoSymbol group;
    QoSymbol literal;
    bool restriction = false;
};

Key KeyOf(const QoSymbol& element, int32_t level)
{
    Key key;
    if (const QoRDFResource resource = QoRDFResource::Of(element); !resource.IsNull())
    {
        const uint32_t word = resource.GetTypeFlags();
        // Below level 2 a restriction gets an empty key and can be matched only by itself.
        if (level >= 2 && (word & 1) == 0 && (word & TF_OWL_RESTRICTION) != 0)
        {
            key.restriction = true;
            QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource);
            const QoRDFResource onProperty = hook ? hook->GetTermResource(0x4000001) : QoRDFResource();
            for (const QoRDFStatement& statement : resource.GetStatements())
            {
                if (!onProperty.IsNull() && statement.GetPredicate().IsSame(onProperty))
                {
                    // The first statement of the property decides, even if its object is no
                    // resource and the group stays null.
                    key.group = statement.GetObjectIfResource();
                    break;
                }
            }
        }
        return key;
    }
    if (IsStatementSymbol(element))
    {
        const QoRDFResource predicate = QoRDFStatement(element).GetPredicate();
        // A predicate outside the level's relation set gives no group, so the statement must then
        // match a child directly.
        if (IsInRelationSet(predicate.GetTypeFlags(), GetLevelRelationMask(level)))
            key.group = predicate;
        return key;
    }
    if (element.IsClass(QoRDFLiteral::GetClassRecord()))
        key.literal = element;
    return key;
}

} // namespace

QoRDFProblemTarget CollectProblemTargets(const QoRDFDocumentContext& context, const QoSymbol& target,
                                         std::vector<QoSymbol>& path)
{
    return CollectProblemTargets(context.GetRepository(), context.GetLanguageLevel(), target, path);
}

// The path is cleared before the target is read, so the target must not be a reference into it.
// With a null repository the climb is skipped and the starting symbol becomes the root.
QoRDFProblemTarget CollectProblemTargets(QoRDFRepository* repository, int32_t level, const QoSymbol& target,
                                         std::vector<QoSymbol>& path)
{
    path.clear();
    QoRDFProblemTarget result;
    if (target.IsClass(QoRDFMessageLoaderProblemImpl::GetClassRecord()))
        return result;

    std::vector<QoSymbol> work;
    QoSymbol current;
    // For a statement these choose how deep the path goes: side 0 keeps only the subject, side 1
    // adds the statement, side 2 adds its object as well.
    bool takeTarget = true;
    bool takeObject = true;
    if (target.IsClass(QoRDFStatementPart::GetClassRecord()))
    {
        const QoRDFStatement statement = QoRDFStatementPart::GetStatement(target);
        current = statement;
        switch (QoRDFStatementPart::GetSide(target))
        {
        case 0:
            takeTarget = takeObject = false;
            break;
        case 1:
            takeObject = false;
            break;
        case 2:
            // A literal's statement S goes in twice, giving subject, S, S, literal: the first S
            // can match the predicate's row and the second the statement's own row, rather than
            // another one with an equal object.
            if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
                work.push_back(current);
            break;
        default:
            break;
        }
    }
    else if (!QoRDFResource::Of(target).IsNull() || IsStatementSymbol(target) ||
             target.IsClass(QoRDFLiteral::GetClassRecord()) ||
             (!target.IsNull() && target.IsKindOf(QoSymbolStringImpl::GetStringClass())))
        current = target;

    const QoRDFResource currentResource = QoRDFResource::Of(current);
    // A non-null symbol that is not a resource passes this test, since it has no repository to ask
    // for.
    if ((current.IsNull() || !currentResource.IsNull()) && !currentResource.GetRepository())
    {
        result.detached = true;
        return result;
    }
    if (IsStatementSymbol(current) && !QoRDFStatement(current).IsInserted())
    {
        result.detached = true;
        return result;
    }
    if (takeTarget)
        work.push_back(current);
    if (IsStatementSymbol(current))
    {
        const QoRDFStatement statement(current);
        if (takeObject)
            work.push_back(statement.GetObject());
        current = statement.GetSubject();
        // The subject goes in front, so work[0] is the same symbol as current from here on; the
        // climb keeps this true.
        work.insert(work.begin(), current);
    }

    // Climb through the first statement that names the blank node. The referring statements are read
    // once; a blank node met before ends the climb (a cycle that no named resource refers to), and
    // it is the root then, as one that nothing refers to. Past the first step the climb only asks
    // for anonymous blank nodes, so only the statements naming those, or the first object, are kept.
    if (!IsNamedResource(current) && repository)
    {
        std::unordered_map<const QoSymbolImpl*, QoRDFStatement> firstReferrer;
        const QoSymbolImpl* start = current.GetPointer();
        for (const QoRDFStatement& statement : repository->GetPredicateIndex())
        {
            const QoRDFStatementImpl* impl = statement.GetImpl();
            if (!impl || impl->objectKind == QoRDFStatement::OBJECT_NONE)
                continue;
            QoSymbolImpl* object = impl->object.GetPointer();
            // The starting symbol is accepted as an object whatever its kind, which is how
            // literals find their statement.
            if (object != start)
            {
                if (impl->objectKind != QoRDFStatement::OBJECT_RESOURCE)
                    continue;
                const QoRDFResourceImpl* resource = qordf_detail::ExactImpl<QoRDFResourceImpl>(object);
                if (!resource || resource->kind != QoRDFResource::KIND_ANONYMOUS)
                    continue;
            }
            // emplace leaves an existing entry alone, so the first referrer in index order wins.
            firstReferrer.emplace(object, statement);
        }
        std::unordered_set<const QoSymbolImpl*> met;
        while (!IsNamedResource(current) && met.insert(current.GetPointer()).second)
        {
            auto found = firstReferrer.find(current.GetPointer());
            if (found == firstReferrer.end())
                break;
            // Statement first, then its subject, each at the front: with S naming blank node B
            // under A, the list B becomes A, S, B.
            work.insert(work.begin(), found->second);
            current = found->second.GetSubject();
            work.insert(work.begin(), current);
        }
    }

    QoRDFGUINode node = QoRDFGUINode::Create(current, 0, 0);
    if (node.IsNull() || node->IsDetached())
    {
        result.detached = true;
        return result;
    }

    QoRDFGUINode descent = node;
    // The cursor stays once on a restriction, so that the next pass can go on to its property.
    size_t stayedAt = 0;
    // Starts at 1 because work[0] is the root, whose node is already at hand.
    for (size_t cursor = 1; cursor < work.size();)
    {
        const QoSymbol& element = work[cursor];
        const Key key = KeyOf(element, level);
        bool moved = false;
        // These point into the node held at the start of the pass, so both loops must end as soon
        // as descent moves on.
        const QoRDFGUINodeList* groups[3] = {&descent->GetChildGroupA(), &descent->GetChildGroupB(),
                                             &descent->GetChildGroupC()};
        for (int g = 0; g < 3 && !moved; ++g)
        {
            // Copied: descending may build the child's groups, never this one's.
            const QoRDFGUINodeList children = *groups[g];
            for (const QoRDFGUINode& child : children)
            {
                if (child.IsNull() || child->GetType() == QO_NODE_CARDINALITY_CONSTRAINT)
                    continue;
                const QoSymbol resource = child->GetResource();
                if (resource == element)
                {
                    descent = child;
                    path.push_back(element);
                    // A restriction at cursor 3 first sets stayedAt to 3 and is read again below
                    // its own node, where its property can match. A second direct match advances,
                    // so the loop always ends.
                    if (!key.restriction || stayedAt == cursor)
                        ++cursor;
                    else
                        stayedAt = cursor;
                    moved = true;
                }
                else if (!key.group.IsNull() && resource == key.group)
                {
                    descent = child;
                    // The path gets the group's symbol, not the statement or restriction that led
                    // to it.
                    path.push_back(key.group);
                    ++cursor;
                    moved = true;
                }
                else if (g == 2 && !key.literal.IsNull() && IsStatementSymbol(resource) &&
                         QoRDFStatement(resource).GetObject() == key.literal)
                {
                    descent = child;
                    path.push_back(resource);
                    ++cursor;
                    moved = true;
                }
                if (moved)
                    break;
            }
        }
        // An element without a matching child is skipped and the search goes on from the same
        // node, so the path may be partial or even empty while the root is still set.
        if (!moved)
            ++cursor;
    }
    result.root = current;
    return result;
}
