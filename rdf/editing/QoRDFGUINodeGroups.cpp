// What the views show under a node: the groups of resource and statement nodes, simple restrictions,
// list members, labels and comments, the type row and the property rows of an individual.

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"

using RDF = QoRDFVocabularyRDF;
using RDFS = QoRDFVocabularyRDFS;
using OWL = QoRDFVocabularyOWL;

// Builds what the views show beneath a node by reading the model's statements: child groups A to
// C, text lists, the type row, an individual's property rows and the cardinality bounds. The group
// builders share helpers that recognise a simple restriction, unroll an rdf:List and set the weak
// parent link. That link carries control back up: a restriction's property row asks its parent for
// the constraints to show in its own group B. Placeholder rows rest on local statements that are
// not added to the repository here. Class marks are state shared through the repository and must
// be cleared before an individual's classes are marked.
struct QoRDFNodeIdentitySet
{
    // Holds bare addresses, so it compares identity and keeps no resource alive; the resources
    // must outlive the set.
    std::unordered_set<const void*> members;
};

namespace
{

// In these codes bit 0 marks a built-in predicate and the other bits tell which one. The value
// mask's three bits (0x3800) are among the six of the constraint mask (0x1F800); the remaining
// 0x1C000 are the cardinality constraints.
constexpr uint32_t GROUP_CODE_TYPE = 0x3;
constexpr uint32_t GROUP_CODE_FIRST = 0x9;
constexpr uint32_t GROUP_CODE_REST = 0x11;
constexpr uint32_t GROUP_CODE_ON_PROPERTY = 0x4000001;
constexpr uint32_t GROUP_CONSTRAINT_MASK = 0x1F801;
constexpr uint32_t GROUP_VALUE_CONSTRAINT_MASK = 0x3801;

bool HasClassBit(uint32_t word, uint32_t bits)
{
    // With bit 0 set, the other bits belong to a predicate code and mean something else, so such a
    // word fails whatever bits are asked for.
    return (word & 1) == 0 && (word & bits) != 0;
}

// The word is the code of a built-in predicate that shares a bit besides bit 0 with the mask.
bool SharesPredicateBit(uint32_t word, uint32_t mask)
{
    // Bit 0 is set in code and mask alike and has to be taken out first: 0x9 against 0x3801 shares
    // nothing else and fails, while 0x1001 shares 0x1000 and passes.
    return (word & 1) != 0 && ((word & mask) & ~1u) != 0;
}

// The mask comes from the level, so one predicate can be a relation group at one level and an
// ordinary row at another.
bool IsStructuralAt(const QoRDFResource& predicate, int32_t level)
{
    return SharesPredicateBit(predicate.GetTypeFlags(), GetLevelRelationMask(level));
}

// Turns a classified class or individual into the predicate row it is shown as.
void AsPredicateRow(const QoRDFGUINode& node)
{
    const int32_t type = node->GetType();
    // Other types stay as they are, so a row classified as a property keeps its property type and
    // the actions that go with it.
    if (type == QO_NODE_CLASS || type == QO_NODE_INDIVIDUAL)
        node->SetType(QO_NODE_PREDICATE);
}

// Answers the node it was given, so the call can stand inside an expression. A null node passes
// through. The parent link does not own, so a parent that holds the child in a group makes no
// reference cycle.
QoRDFGUINode Adopt(QoRDFGUINode node, QoRDFGUINodeImpl* parent)
{
    if (!node.IsNull())
        node->SetParent(parent);
    return node;
}

// The rdf:type that makes a resource what its node shows (a class, a property, an ontology, a
// container) is not shown again under it.
bool KeepsKindDefiningType(const QoRDFResource& type, int32_t kind, int32_t nodeType, int32_t level)
{
    // The order of the two numbers changes here, node type before kind; both are int32_t, so the
    // compiler would not notice a swap.
    return IsKindDefiningType(GetBuiltInCode(type), nodeType, kind, level);
}

QoRDFStatementSet::const_iterator EqualRangeEnd(const QoRDFStatementSet& set,
                                                QoRDFStatementSet::const_iterator& first,
                                                const QoRDFResource& predicate)
{
    // The range narrows the search by a key that holds just the predicate; the callers still
    // confirm each hit with IsSame.
    auto range = set.equal_range(QoRDFStatement(predicate));
    first = range.first;
    return range.second;
}

// Appends the property node of a simple restriction object, or a plain node for any other object.
QoRDFGUINode MakeObjectNode(QoRDFGUINodeImpl* parent, const QoRDFResource& object)
{
    // Handing over a constraint pointer turns the call into a mere test: GetRestrictionProperty
    // then returns before it adds a property row to the parent's group.
    QoRDFStatement constraint;
    const QoRDFResource property =
        GetRestrictionProperty(parent, object, nullptr, &constraint, QoRDFResource());
    if (!property.IsNull())
    {
        QoRDFGUINode restriction =
            Adopt(QoRDFGUINode::Create(object, QO_NODE_ANONYMOUS_RESTRICTION, 59), parent);
        QoRDFGUINodeList& own = restriction->GroupCStorage();
        // Cleared and filled by hand, so the restriction node starts with exactly one child, its
        // property row.
        own.clear();
        own.push_back(Adopt(QoRDFGUINode::Create(property, QO_NODE_RESTRICTION_PROPERTY, 60),
                            restriction.GetPointer()));
        return restriction;
    }
    QoRDFGUINode node = Adopt(QoRDFGUINode::Create(object, 0, 0), parent);
    ShowAsPlainObject(node.GetPointer());
    return node;
}

} // namespace

// A lookup that can write: a term the repository does not know yet is registered. Showing a type
// row or a text template can therefore add a resource to the repository.
QoRDFResource GetOrRegisterResource(QoRDFRepository* repository, const char16_t* uri)
{
    if (!repository)
        return QoRDFResource();
    QoRDFResource found = repository->FindResourceByText(uri);
    if (!found.IsNull())
        return found;
    return repository->RegisterResource(QoRDFResource(uri));
}

QoRDFResource GetThingResource(QoRDFRepository* repository)
{
    return GetOrRegisterResource(repository, OWL::psz_Thing);
}

void ShowAsPlainObject(QoRDFGUINodeImpl* node)
{
    if (!node)
        return;
    // A resource shown as an object must not look like a predicate or a list holder. SetType
    // changes the type alone; the kind field keeps its value.
    const int32_t kind = node->GetKind();
    if (node->GetType() == QO_NODE_PREDICATE || (node->GetPredicate().GetTypeFlags() & 1) != 0 ||
        kind == 28 || kind == 40 || kind == 41 || kind == 51)
        node->SetType(QO_NODE_INDIVIDUAL);
}

// Answers the property of a simple restriction, else null. Simple means one property statement, at
// most one constraint, type statements that name a restriction or a class, and nothing more; any
// other statement would be lost in the short form. The remaining arguments choose the side effect:
// with a constraint pointer the statement found is handed out, and without one, given an owner and
// no filter, a property row is appended to the owner's group C.
QoRDFResource GetRestrictionProperty(QoRDFGUINodeImpl* owner, const QoRDFResource& restriction,
                                     QoRDFNodeIdentitySet* set, QoRDFStatement* constraint,
                                     const QoRDFResource& filter)
{
    if (restriction.IsNull() || !HasClassBit(restriction.GetTypeFlags(), TF_OWL_RESTRICTION))
        return QoRDFResource();
    QoRDFResource property;
    QoRDFStatement found;
    for (const QoRDFStatement& statement : restriction.GetStatements())
    {
        const uint32_t code = statement.GetPredicate().GetTypeFlags();
        const QoRDFResource object = statement.GetObjectIfResource();
        if (IsPredicateCode(code, GROUP_CODE_ON_PROPERTY) && !object.IsNull())
        {
            // A second property statement ends the test, as does a property other than the one
            // filtered for. A property statement whose object is no resource misses this branch
            // and is rejected by the last one.
            if (!property.IsNull() || (!filter.IsNull() && !object.IsSame(filter)))
                return QoRDFResource();
            property = object;
        }
        else if (IsPredicateCode(code, GROUP_CODE_TYPE))
        {
            if (object.IsNull() || !HasClassBit(object.GetTypeFlags(), TF_OWL_RESTRICTION | TF_OWL_CLASS))
                return QoRDFResource();
        }
        else if (SharesPredicateBit(code, GROUP_CONSTRAINT_MASK))
        {
            // A restriction that carries both a minimum and a maximum has two constraints and so
            // is not simple.
            if (!found.IsNull())
                return QoRDFResource();
            found = statement;
        }
        else
            return QoRDFResource();
    }
    if (property.IsNull())
        return QoRDFResource();
    // The statement handed out can be null: a restriction with a property but no constraint yet is
    // still accepted. On a null answer the caller's statement is left untouched.
    if (constraint)
    {
        *constraint = found;
        return property;
    }
    if (!filter.IsNull() || !owner)
        return property;
    // A repeated property adds no second row but is still answered, so the caller knows that the
    // object has been dealt with.
    if (set && !set->members.insert(property.GetImpl()).second)
        return property;
    owner->GroupCStorage().push_back(
        Adopt(QoRDFGUINode::Create(property, QO_NODE_RESTRICTION_PROPERTY, 60), owner));
    return property;
}

void AddRestrictionConstraintNode(QoRDFGUINodeImpl* owner, const QoRDFResource& restriction,
                                  const QoRDFResource& property, QoRDFGUINodeList& nodes)
{
    QoRDFStatement constraint;
    // The property serves as the filter, so a caller can offer all of a class's restrictions and
    // get rows for this property alone. A restriction without a constraint adds none.
    if (GetRestrictionProperty(owner, restriction, nullptr, &constraint, property).IsNull() ||
        constraint.IsNull())
        return;
    // A code such as 0x1001 shares a value bit, and type 0 leaves the node to its classification.
    // 0x4001 lies outside the value mask and gets the cardinality type, which GetCardinalityBounds
    // looks for.
    const bool value =
        SharesPredicateBit(constraint.GetPredicate().GetTypeFlags(), GROUP_VALUE_CONSTRAINT_MASK);
    nodes.push_back(
        Adopt(QoRDFGUINode::Create(constraint, value ? 0 : QO_NODE_CARDINALITY_CONSTRAINT, 0), owner));
}

// Walks the cells from the head and appends their members to the node's group C. True means the
// chain reached rdf:nil with every cell well formed; the empty list, whose head is rdf:nil, is
// true with nothing added. On false the group is as it was before the call, so the caller can go
// on and show the head as an ordinary resource.
bool CollectListMembers(QoRDFGUINodeImpl* node, const QoRDFResource& head)
{
    QoRDFGUINodeList& group = node->GroupCStorage();
    const size_t start = group.size();
    std::unordered_set<const QoRDFResourceImpl*> visited;
    QoRDFResource cell = head;
    for (;;)
    {
        const uint32_t cellCode = GetBuiltInCode(cell);
        // Has to come before the next test, which rejects URI resources, because rdf:nil is one
        // itself.
        if ((cellCode & 1) == 0 && (cellCode & TF_RDF_NIL) != 0)
            return true;
        // The visited set ends a chain that loops: with cells a, b, a the second visit to a makes
        // the walk fail instead of running forever.
        if (cell.IsNull() || cell.GetKind() == QoRDFResource::KIND_URI ||
            !visited.insert(cell.GetImpl()).second)
            break;
        bool first = false, rest = false, member = false, failed = false;
        QoRDFResource next;
        for (const QoRDFStatement& statement : cell.GetStatements())
        {
            const uint32_t code = GetBuiltInCode(statement.GetPredicate());
            if (IsPredicateCode(code, GROUP_CODE_FIRST))
            {
                if (member)
                {
                    failed = true;
                    break;
                }
                first = true;
                QoRDFGUINode entry;
                if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
                    entry = CreateLiteralNode(statement, 0);
                else if (statement.GetObjectKind() == QoRDFStatement::OBJECT_RESOURCE)
                    entry = MakeObjectNode(node, statement.GetObjectResource());
                if (entry.IsNull())
                {
                    // A first statement without a usable object clears the marks, so a later one
                    // can still supply the member; if none does, the test after the loop rejects
                    // the cell.
                    first = member = false;
                    continue;
                }
                member = true;
                group.push_back(Adopt(entry, node));
            }
            else if ((code & 1) == 0)
            {
                // A cell with a statement of another vocabulary is refused, since the unrolled
                // list would not show that statement.
                failed = true;
                break;
            }
            else if (IsPredicateCode(code, GROUP_CODE_REST))
            {
                if (rest || statement.GetObjectKind() != QoRDFStatement::OBJECT_RESOURCE)
                {
                    failed = true;
                    break;
                }
                next = statement.GetObjectResource();
                rest = true;
            }
            else if (!IsPredicateCode(code, GROUP_CODE_TYPE))
            {
                failed = true;
                break;
            }
        }
        if (failed || !first || !rest)
            break;
        cell = next;
    }
    // Entries before start belong to the caller: with two there and three members read before the
    // fault, the group shrinks from five back to two.
    group.erase(group.begin() + static_cast<std::ptrdiff_t>(start), group.end());
    return false;
}

// Resource node groups.

void QoRDFGUIResourceNodeImpl::BuildChildGroupA(QoRDFGUINodeList& group)
{
    const int32_t level = GetLanguageLevel();
    if (GetType() == QO_NODE_RESTRICTION_PROPERTY || level == 0)
        return;
    uint32_t mask = 0;
    // At level 1 a class shows the 0x100 relation; from level 2 on 0x20000, 0x800000 and
    // 0x10000000 join it. BuildOrdinaryGroup leaves out these same bits, so both places must
    // change together, or a relation is shown twice or vanishes.
    if (GetType() == QO_NODE_CLASS)
        mask = level == 1 ? 0x101 : 0x10820101;
    else if (GetType() == QO_NODE_PROPERTY)
        mask = 0x201;
    if (mask == 0)
        return;
    std::unordered_set<const QoRDFResourceImpl*> added;
    for (const QoRDFStatement& statement : resource.GetStatements())
    {
        const int32_t objectKind = statement.GetObjectKind();
        // A statement that has no object is kept, so an unfinished relation stays visible; a
        // literal object is passed over.
        if (objectKind != QoRDFStatement::OBJECT_NONE && objectKind != QoRDFStatement::OBJECT_RESOURCE)
            continue;
        const QoRDFResource predicate = statement.GetPredicate();
        if (!SharesPredicateBit(predicate.GetTypeFlags(), mask))
            continue;
        // A relation shown as a group gets one node per predicate, whose own children list the
        // objects: three statements with that predicate make one node here. Otherwise each
        // statement makes its own.
        if (IsStructuralAt(predicate, level))
        {
            if (added.insert(predicate.GetImpl()).second)
                group.push_back(Adopt(QoRDFGUINode::Create(predicate, 0, 0), this));
        }
        else
            group.push_back(Adopt(QoRDFGUINode::Create(statement, 0, 0), this));
    }
}

void QoRDFGUIResourceNodeImpl::BuildChildGroupB(QoRDFGUINodeList& group)
{
    QoRDFGUINodeImpl* up = GetParentPointer();
    // The property row does not know which restrictions it stands for, so the parent looks them
    // up; passing this as owner hangs the constraint rows under the property row.
    if (up && GetType() == QO_NODE_RESTRICTION_PROPERTY)
        up->CollectRestrictionConstraints(resource, this, group);
}

void QoRDFGUIResourceNodeImpl::BuildChildGroupC(QoRDFGUINodeList& group)
{
    const int32_t nodeType = GetType();
    if (nodeType == QO_NODE_RESTRICTION_PROPERTY)
        return;
    if (nodeType == QO_NODE_ANONYMOUS_RESTRICTION && GetKind() == 59)
    {
        // Without a constraint pointer the call also appends the property row, so nothing is left
        // to do when it succeeds.
        if (!GetRestrictionProperty(this, resource, nullptr, nullptr, QoRDFResource()).IsNull())
            return;
    }
    // CollectListMembers writes to GroupCStorage and not to the argument, so returning here relies
    // on both being this node's group C.
    if (nodeType == QO_NODE_CONTAINER && GetKind() == 26 && CollectListMembers(this, resource))
        return;
    const int32_t level = GetLanguageLevel();
    QoRDFGUINodeImpl* up = GetParentPointer();
    if (level >= 1)
    {
        const uint32_t parentWord = up ? up->GetPredicate().GetTypeFlags() : 0;
        // From level 1 on any resource is tried as a list head, except under a parent whose word
        // is no predicate code and shares a bit with the level's relation mask. A failed try
        // leaves the group unchanged for the builders below.
        const bool underClassLike = up && HasClassBit(parentWord, GetLevelRelationMask(level));
        if (!underClassLike && CollectListMembers(this, resource))
            return;
    }
    if (nodeType == QO_NODE_CLASS)
    {
        // The properties whose domain is the class come first.
        QoRDFRepository* repository = resource.GetRepository();
        QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource);
        const QoRDFResource domain = hook ? hook->GetTermResource(0x41) : QoRDFResource();
        if (repository && !domain.IsNull())
        {
            std::unordered_set<const QoRDFResourceImpl*> seen;
            // A domain is stated on the property, not on the class, so the class's own statements
            // cannot answer this; the search goes through the predicate index of the whole
            // repository.
            auto range = repository->GetPredicateIndex().equal_range(QoRDFStatement(domain));
            for (auto at = range.first; at != range.second; ++at)
            {
                if (!at->GetPredicate().IsSame(domain) || !at->GetObjectIfResource().IsSame(resource))
                    continue;
                const QoRDFResource property = at->GetSubject();
                // A property that names the class in two domain statements still gets one row.
                if (!HasClassBit(property.GetTypeFlags(),
                                 TF_OWL_DATATYPE_PROPERTY | TF_OWL_OBJECT_PROPERTY) ||
                    !seen.insert(property.GetImpl()).second)
                    continue;
                group.push_back(Adopt(QoRDFGUINode::Create(property, 0, 0), this));
            }
        }
    }
    // A relation term under a parent lists the parent's objects for that predicate; without a
    // parent, or shown as an individual, it lists its own statements. The test of up is needed
    // because BuildPredicateGroup uses the parent without checking it.
    if (up && nodeType != QO_NODE_INDIVIDUAL && IsStructuralAt(resource, level))
        BuildPredicateGroup(group);
    else
        BuildOrdinaryGroup(group, level);
}

void QoRDFGUIResourceNodeImpl::BuildOrdinaryGroup(QoRDFGUINodeList& group, int32_t level)
{
    std::unordered_set<const QoRDFResourceImpl*> predicates;
    const int32_t nodeType = GetType();
    for (const QoRDFStatement& statement : resource.GetStatements())
    {
        const QoRDFResource predicate = statement.GetPredicate();
        const uint32_t code = predicate.GetTypeFlags();
        const QoRDFResource object = statement.GetObjectIfResource();
        if (nodeType != QO_NODE_INDIVIDUAL && IsPredicateCode(code, GROUP_CODE_TYPE) && !object.IsNull() &&
            KeepsKindDefiningType(object, GetKind(), nodeType, level))
            continue;
        // Leaves out by level what group A and the constraint rows cover. A predicate with code
        // 0x101 is dropped from level 1 on, one with 0x20001 from level 2 on; at level 0, where
        // group A stays empty, both are listed here.
        if (level >= 2 && SharesPredicateBit(code, 0x10820001))
            continue;
        if (level >= 1 && SharesPredicateBit(code, 0x301))
            continue;
        if (level >= 2 && SharesPredicateBit(code, GROUP_VALUE_CONSTRAINT_MASK))
            continue;
        if (IsStructuralAt(predicate, level))
        {
            if (!predicates.insert(predicate.GetImpl()).second)
                continue;
            QoRDFGUINode node = Adopt(QoRDFGUINode::Create(predicate, 0, 0), this);
            AsPredicateRow(node);
            group.push_back(node);
            continue;
        }
        QoRDFGUINode node = Adopt(QoRDFGUINode::Create(statement, 0, 0), this);
        AsPredicateRow(node);
        // Kinds 46 and 47 are the ones the label and comment lists use. The kind is known only
        // once the node exists, so the test comes after its creation. At level 0 the text lists
        // are not filled and the rows stay here.
        if (level >= 1 && (node->GetKind() == 46 || node->GetKind() == 47))
            continue;
        group.push_back(node);
    }
}

void QoRDFGUIResourceNodeImpl::BuildPredicateGroup(QoRDFGUINodeList& group)
{
    QoRDFGUINodeImpl* up = GetParentPointer();
    // The statements listed are those of the resource the parent shows; this node's own resource
    // serves as the predicate to look for.
    const QoRDFResource owner = up->GetPredicate();
    const int32_t level = GetLanguageLevel();
    const bool isType = IsPredicateCode(resource.GetTypeFlags(), GROUP_CODE_TYPE);
    const auto [ownerKind, ownerType] = up->GetKindAndType();
    const bool subClassOf = GetType() == QO_NODE_CONNECTIVE && GetKind() == 38;
    QoRDFNodeIdentitySet properties;
    QoRDFStatementSet::const_iterator at;
    const auto end = EqualRangeEnd(owner.GetStatements(), at, resource);
    for (; at != end; ++at)
    {
        const QoRDFStatement& statement = *at;
        if (!statement.GetPredicate().IsSame(resource))
            continue;
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
        {
            group.push_back(Adopt(CreateLiteralNode(statement, 0), this));
            continue;
        }
        const QoRDFResource object = statement.GetObjectIfResource();
        if (object.IsNull())
            continue;
        // The type statement describes the parent, so the parent's kind and type decide, not this
        // node's.
        if (isType && KeepsKindDefiningType(object, ownerKind, ownerType, level))
            continue;
        // Here a simple restriction appears as its property alone, added by the call itself. Two
        // restrictions on one property share a row through the properties set, and that row's
        // group B later shows both constraints.
        if (subClassOf &&
            !GetRestrictionProperty(this, object, &properties, nullptr, QoRDFResource()).IsNull())
            continue;
        QoRDFStatement constraint;
        if (!GetRestrictionProperty(this, object, nullptr, &constraint, QoRDFResource()).IsNull())
        {
            group.push_back(MakeObjectNode(this, object));
            continue;
        }
        QoRDFGUINode node;
        // Built-in terms are shown as individuals, and so are nodes that turn out to be kind 26.
        // That kind comes from the classification, so the second case creates the node, looks and
        // creates it again.
        if ((object.GetTypeFlags() & 1) != 0)
            node = QoRDFGUINode::Create(object, QO_NODE_INDIVIDUAL, 0);
        else
        {
            node = QoRDFGUINode::Create(object, 0, 0);
            if (node->GetKind() == 26)
                node = QoRDFGUINode::Create(object, QO_NODE_INDIVIDUAL, 0);
        }
        group.push_back(Adopt(node, this));
    }
}

void QoRDFGUIResourceNodeImpl::CollectRestrictionConstraints(const QoRDFResource& property,
                                                             QoRDFGUINodeImpl* owner, QoRDFGUINodeList& nodes)
{
    // A restriction node answers from its own resource. Any other node is a relation under its
    // parent and offers each object of that relation: with separate restrictions for p at least 1,
    // p at most 3 and one for q, the row of p receives two constraint rows.
    if (GetKind() == 59)
    {
        AddRestrictionConstraintNode(owner, resource, property, nodes);
        return;
    }
    QoRDFGUINodeImpl* up = GetParentPointer();
    if (!up)
        return;
    const QoRDFResource cls = up->GetPredicate();
    QoRDFStatementSet::const_iterator at;
    const auto end = EqualRangeEnd(cls.GetStatements(), at, resource);
    for (; at != end; ++at)
    {
        const QoRDFResource object = at->GetObjectIfResource();
        if (at->GetPredicate().IsSame(resource) && !object.IsNull())
            AddRestrictionConstraintNode(owner, object, property, nodes);
    }
}

// Labels and comments.

const QoRDFGUINodeList& QoRDFGUIResourceNodeImpl::BuildTextList(QoRDFGUINodeList& list, uint8_t modeBit,
                                                                const char16_t* predicateURI,
                                                                int32_t textKind, bool withTemplate)
{
    // The list is kept for one mode at a time; asking with the other value of withTemplate empties
    // and rebuilds it. Labels and comments have separate bits, so one does not disturb the other.
    if (((listMode & modeBit) != 0) != withTemplate)
    {
        list.clear();
        listMode = withTemplate ? (listMode | modeBit) : (listMode & ~modeBit);
    }
    // A filled list is answered as it stands, but an empty one is not remembered as a result: a
    // resource without texts is searched again at each call.
    if (!list.empty() || GetLanguageLevel() == 0)
        return list;
    const QoRDFResource key(predicateURI);
    auto range = resource.GetStatements().equal_range(QoRDFStatement(key));
    for (auto at = range.first; at != range.second; ++at)
    {
        if (at->GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
            list.push_back(Adopt(CreateLiteralNode(*at, textKind), this));
    }
    QoRDFRepository* repository = resource.GetRepository();
    if (withTemplate && repository && CanEdit())
    {
        // The template is a literal row over a statement without an object, and its placeholder
        // flag tells it from a real text. A resource that cannot be edited gets none.
        QoRDFStatement row;
        row.SetSubject(resource);
        row.SetPredicate(GetOrRegisterResource(repository, predicateURI));
        QoRDFGUINode node = CreateLiteralNode(row, textKind);
        node->SetPlaceholder(true);
        list.push_back(node);
    }
    return list;
}

const QoRDFGUINodeList& QoRDFGUIResourceNodeImpl::GetLabels(bool withTemplate)
{
    return BuildTextList(OwnLists().labels, L_LABEL_TEMPLATE, RDFS::psz_label, 46, withTemplate);
}

const QoRDFGUINodeList& QoRDFGUIResourceNodeImpl::GetComments(bool withTemplate)
{
    return BuildTextList(OwnLists().comments, L_COMMENT_TEMPLATE, RDFS::psz_comment, 47, withTemplate);
}

// The type row and the property rows.

QoRDFGUINodeRow QoRDFGUIResourceNodeImpl::MakeTypeRow()
{
    QoRDFRepository* repository = GetPredicate().GetRepository();
    // Without a repository there are no terms to build from, and both cells stay null.
    if (!repository)
        return {};
    const QoRDFResource type = GetOrRegisterResource(repository, RDF::psz_type);
    // The proposed type is rdfs:Resource up to level 1 and owl:Thing above.
    const QoRDFResource object = GetLanguageLevel() <= 1
                                     ? GetOrRegisterResource(repository, RDFS::psz_Resource)
                                     : GetThingResource(repository);
    QoRDFStatement row;
    row.SetSubject(resource);
    row.SetPredicate(type);
    row.SetObjectResource(object);
    QoRDFGUINodeRow result;
    result.predicate = Adopt(QoRDFGUINode::Create(row, 0, 0), this);
    result.predicate->SetPlaceholder(true);
    // The value hangs under the predicate cell, not under this node. The link is weak, so the row
    // has to hold both handles.
    result.value = Adopt(QoRDFGUINode::Create(object, 0, 0), result.predicate.GetPointer());
    result.value->SetPlaceholder(true);
    return result;
}

bool QoRDFGUIResourceNodeImpl::HasPropertyRows(bool withTemplates)
{
    // Builds all the rows just to see whether there are any, so it costs as much as collecting
    // them and resets the class marks in the same way.
    std::vector<QoRDFGUINodeRow> scratch;
    return CollectPropertyRows(scratch, withTemplates) > 0;
}

void ClearClassMarks(QoRDFRepository* repository)
{
    if (!repository)
        return;
    for (const QoRDFResource& resource : repository->GetResources())
    {
        // Marks sit on resources shared by the whole repository; one left from another individual
        // would bring in classes this one does not have. The copied handle is there because the
        // loop variable is const.
        if (resource.IsMarked())
            QoRDFResource(resource).SetMarked(false);
    }
}

// Marks the classes an individual belongs to, directly or through superclasses and equivalent
// classes. The caller must clear the marks first: a class already marked counts as visited, and
// nothing beyond it would be followed.
void MarkClassesOf(const QoRDFResource& individual)
{
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(individual);
    QoRDFRepository* repository = individual.GetRepository();
    if (!hook || !repository || hook->GetTermResource(GROUP_CODE_TYPE).IsNull())
        return;
    const QoRDFResource type = hook->GetTermResource(GROUP_CODE_TYPE);
    const QoRDFResource subClassOf = hook->GetTermResource(0x101);
    const QoRDFResource equivalentClass = hook->GetTermResource(0x200001);
    std::deque<QoRDFResource> work;
    auto mark = [&work](const QoRDFResource& cls)
    {
        // The mark doubles as the visited test, so a hierarchy in which A and B are subclasses of
        // each other still ends, with each queued once.
        if (cls.IsNull() || cls.IsMarked())
            return;
        QoRDFResource(cls).SetMarked(true);
        work.push_back(cls);
    };
    auto objectsOf = [&](const QoRDFResource& subject, const QoRDFResource& predicate)
    {
        if (predicate.IsNull())
            return;
        QoRDFStatementSet::const_iterator at;
        const auto end = EqualRangeEnd(subject.GetStatements(), at, predicate);
        for (; at != end; ++at)
        {
            if (at->GetPredicate().IsSame(predicate))
                mark(at->GetObjectIfResource());
        }
    };
    objectsOf(individual, type);
    // Equivalence is followed both ways: those that name the class equivalent are found by object.
    std::vector<std::pair<QoRDFResource, QoRDFResource>> equivalents;
    // The pairs are gathered once, so the index is not searched again for each class taken from
    // the queue.
    if (!equivalentClass.IsNull())
    {
        auto range = repository->GetPredicateIndex().equal_range(QoRDFStatement(equivalentClass));
        for (auto at = range.first; at != range.second; ++at)
        {
            const QoRDFResource object = at->GetObjectIfResource();
            if (at->GetPredicate().IsSame(equivalentClass) && !object.IsNull())
                equivalents.emplace_back(object, at->GetSubject());
        }
    }
    while (!work.empty())
    {
        const QoRDFResource cls = work.front();
        work.pop_front();
        // For an individual of A, with A a subclass of B and C stated equivalent to B, the queue
        // yields A, then B through the subclass statement, then C through the pair of B and C.
        objectsOf(cls, subClassOf);
        objectsOf(cls, equivalentClass);
        for (const auto& [object, subject] : equivalents)
        {
            if (object.IsSame(cls))
                mark(subject);
        }
    }
}

int64_t QoRDFGUIResourceNodeImpl::CollectPropertyRows(std::vector<QoRDFGUINodeRow>& rows, bool)
{
    const uint32_t word = resource.GetTypeFlags();
    // A word of 0 passes as well; any other word must carry the individual bit, so classes and
    // properties get no rows.
    if (word != 0 && !HasClassBit(word, TF_INDIVIDUAL))
        return 0;
    QoRDFRepository* repository = resource.GetRepository();
    const int32_t level = GetLanguageLevel();
    for (const QoRDFStatement& statement : resource.GetStatements())
    {
        const QoRDFResource predicate = statement.GetPredicate();
        if (IsStructuralVocabularyTerm(predicate))
            continue;
        QoRDFGUINodeRow row;
        row.predicate = Adopt(QoRDFGUINode::Create(statement, 0, 0), this);
        AsPredicateRow(row.predicate);
        const int32_t kind = row.predicate->GetKind();
        if (level >= 1 && (kind == 46 || kind == 47))
            continue;
        const uint32_t code = predicate.GetTypeFlags();
        switch (statement.GetObjectKind())
        {
        case QoRDFStatement::OBJECT_LITERAL:
            row.value = CreateLiteralNode(statement, 0);
            break;
        case QoRDFStatement::OBJECT_RESOURCE:
            row.value = QoRDFGUINode::Create(statement.GetObjectResource(), 0, 0);
            break;
        default:
            // A statement without an object gets the cell its property calls for: owl:Thing for an
            // object property, a literal cell for a datatype property. For any other property the
            // value stays null, and Adopt lets that pass.
            if (HasClassBit(code, TF_OWL_OBJECT_PROPERTY))
                row.value = QoRDFGUINode::Create(GetThingResource(repository), 0, 0);
            else if (HasClassBit(code, TF_OWL_DATATYPE_PROPERTY))
                row.value = CreateLiteralNode(statement, 0);
            break;
        }
        Adopt(row.value, row.predicate.GetPointer());
        rows.push_back(row);
    }
    if (!repository)
        return static_cast<int64_t>(rows.size());

    // Clearing comes first and is done even when nothing is marked afterwards, because the class
    // search below reads the marks. With a word of 0 no class is marked, so the statement rows are
    // the whole result.
    ClearClassMarks(repository);
    if (word == TF_INDIVIDUAL)
        MarkClassesOf(resource);
    QoRDFSemanticRepositoryHook* hook = GetSemanticHook(resource);
    const QoRDFResource type = hook ? hook->GetTermResource(GROUP_CODE_TYPE) : QoRDFResource();
    std::vector<QoRDFResource> classes;
    if (!type.IsNull())
    {
        std::unordered_set<const QoRDFResourceImpl*> seen;
        auto range = repository->GetPredicateIndex().equal_range(QoRDFStatement(type));
        for (auto at = range.first; at != range.second; ++at)
        {
            const QoRDFResource object = at->GetObjectIfResource();
            if (at->GetPredicate().IsSame(type) && !object.IsNull() && object.IsMarked() &&
                seen.insert(object.GetImpl()).second)
                classes.push_back(object);
        }
        // The order has an effect: a property shared by several classes takes its bounds from the
        // first class that lists it, and handled skips it for the rest.
        std::sort(classes.begin(), classes.end(), QoRDFResourceIdentityLess());
    }
    std::unordered_set<const QoRDFResourceImpl*> handled;
    for (const QoRDFResource& cls : classes)
    {
        if (!repository->HasIndexedStatements())
            break;
        ClassPropertyMap map;
        CollectClassProperties(cls, map, true);
        for (const auto& [property, entry] : map)
        {
            if (!handled.insert(property.GetImpl()).second)
                continue;
            uint64_t present = 0;
            // New rows go right after the last row of the same property, or to the end when it has
            // none.
            size_t insertAt = rows.size();
            for (size_t i = 0; i < rows.size(); ++i)
            {
                if (rows[i].predicate->GetPredicate().IsSame(property))
                {
                    ++present;
                    insertAt = i + 1;
                }
            }
            // One spare row is the default. With a minimum of 3 and one value present the count is
            // 2; with a maximum of 2 and two present it is 0. A maximum of 0 is read as no
            // maximum, so five values still get a spare row.
            uint64_t count = 1;
            if (present < entry.minimum)
                count = entry.minimum - present;
            else if (entry.maximum != 0 && present >= entry.maximum)
                count = 0;
            // A number in the document must not decide how much is shown.
            count = std::min<uint64_t>(count, QO_PROPERTY_ROW_CAP);
            if (count == 0)
                continue;
            const bool objectProperty = HasClassBit(property.GetTypeFlags(), TF_OWL_OBJECT_PROPERTY);
            // The statement lives in the row nodes alone; nothing here adds it to the repository.
            QoRDFStatement row;
            row.SetSubject(resource);
            row.SetPredicate(property);
            row.SetDocument(repository->GetMainDocument());
            const QoRDFResource thing = objectProperty ? GetThingResource(repository) : QoRDFResource();
            if (objectProperty)
                row.SetObjectResource(thing);
            else
                row.SetObjectLiteral(QoRDFLiteral::Create(QoSymbol(), QoSymbol(), QoSymbol()));
            QoRDFGUINodeRow placeholder;
            placeholder.predicate = Adopt(QoRDFGUINode::Create(row, 0, 0), this);
            placeholder.predicate->SetPlaceholder(true);
            placeholder.value =
                objectProperty ? QoRDFGUINode::Create(thing, 0, 0) : CreateLiteralNode(row, 44);
            Adopt(placeholder.value, placeholder.predicate.GetPointer());
            placeholder.value->SetPlaceholder(true);
            // The insertion copies handles, not nodes: with a count of 2 both rows refer to the
            // same predicate node and the same value node.
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(insertAt), count, placeholder);
        }
    }
    return static_cast<int64_t>(rows.size());
}

// Statement node group.

void QoRDFGUIStatementNodeImpl::BuildChildGroupC(QoRDFGUINodeList& group)
{
    const QoRDFResource object = statement.GetObjectIfResource();
    const int32_t k = GetKind();
    // For these kinds the members stand directly under the statement. If the object is no
    // well-formed list, the group has been restored and the object is shown as a single node
    // below.
    if (!object.IsNull() && (k == 28 || k == 40 || k == 41 || k == 52) && CollectListMembers(this, object))
        return;
    if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
    {
        group.push_back(Adopt(CreateLiteralNode(statement, 0), this));
        return;
    }
    if (object.IsNull())
        return;
    // The call has already appended the restriction's property row, so going on would show the
    // object a second time.
    if (!GetRestrictionProperty(this, object, nullptr, nullptr, QoRDFResource()).IsNull())
        return;
    QoRDFGUINode node = Adopt(QoRDFGUINode::Create(object, 0, 0), this);
    ShowAsPlainObject(node.GetPointer());
    group.push_back(node);
}

void QoRDFGUIStatementNodeImpl::CollectRestrictionConstraints(const QoRDFResource& property,
                                                              QoRDFGUINodeImpl* owner,
                                                              QoRDFGUINodeList& nodes)
{
    // A statement has a single object, so no search is needed; with a literal or missing object
    // the resource is null and no row is added.
    AddRestrictionConstraintNode(owner, statement.GetObjectIfResource(), property, nodes);
}

// The effective bounds: a number is the whole text in digits, compared without leading zeros so
// that no size of number overflows.
namespace
{

bool IsDigits(const char16_t* text)
{
    // Null and empty texts are no numbers, and neither are texts with a sign, a space or a decimal
    // point, such as -1 or 1.0.
    if (!text || !*text)
        return false;
    for (; *text; ++text)
    {
        if (*text < u'0' || *text > u'9')
            return false;
    }
    return true;
}

int CompareNumbers(const char16_t* a, const char16_t* b)
{
    // The last digit is kept, so 000 becomes 0 and not an empty text. Both texts must have passed
    // IsDigits: then the longer one is the larger, and equal lengths compare digit by digit. 007
    // against 10 becomes 7 against 10 and answers -1.
    while (*a == u'0' && a[1])
        ++a;
    while (*b == u'0' && b[1])
        ++b;
    const std::u16string_view x(a), y(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// Takes the text when it is the better number, or any text while nothing was taken.
void TakeBound(QoSymbol& bound, bool& numeric, const QoSymbol& text, bool largest)
{
    const bool digits = IsDigits(text.c_str());
    if (!digits)
    {
        // A text that is no number fills an empty bound but leaves numeric false, so the first
        // number to come replaces it.
        if (bound.IsNull())
            bound = text;
        return;
    }
    if (numeric)
    {
        // The comparison is valid because numeric says the bound holds digits. The text is kept as
        // written: looking for the largest, 2, 05 and 3 in turn end with 05. An equal number
        // replaces the earlier spelling.
        const int order = CompareNumbers(text.c_str(), bound.c_str());
        if (largest ? order < 0 : order > 0)
            return;
    }
    bound = text;
    numeric = true;
}

} // namespace

QoRDFCardinalityBounds QoRDFGUINode::GetCardinalityBounds() const
{
    QoRDFCardinalityBounds bounds;
    if (!ptr)
        return bounds;
    bool minimumNumeric = false, maximumNumeric = false;
    // Works on the constraint rows that the parent has put into group B, so the bounds combine the
    // simple restrictions on this property.
    for (const QoRDFGUINode& row : ptr->GetChildGroupB())
    {
        if (row.IsNull() || row->GetType() != QO_NODE_CARDINALITY_CONSTRAINT)
            continue;
        const QoRDFStatement statement(row->GetResource());
        if (statement.GetObjectKind() != QoRDFStatement::OBJECT_LITERAL)
            continue;
        const QoSymbol text = QoRDFLiteral::Of(statement.GetObject()).GetText();
        if (text.IsNull())
            continue;
        const int32_t kind = row->GetKind();
        // Kind 58 feeds the minimum, 57 the maximum and 56 both. Rows of 58 with 1, 57 with 5 and
        // 56 with 3 give a minimum of 3 and a maximum of 3.
        if (kind == 56 || kind == 58)
            TakeBound(bounds.minimum, minimumNumeric, text, true);
        if (kind == 56 || kind == 57)
            TakeBound(bounds.maximum, maximumNumeric, text, false);
    }
    return bounds;
}
