#include "rdf/editing/QoRDFRestrictionActions.h"

#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFDisplayName.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "resources/resource.h"

using RDF = QoRDFVocabularyRDF;
using RDFS = QoRDFVocabularyRDFS;
using OWL = QoRDFVocabularyOWL;

namespace
{

constexpr uint32_t RESTRICTION_CODE_ON_PROPERTY = 0x4000001;
constexpr uint32_t CONSTRAINT_CODES = 0x1F801;

bool IsRestrictionStatementSymbol(const QoSymbol& symbol)
{
    return symbol.IsClass(QoRDFStatement::GetClassRecord());
}

bool IsCardinalityCode(uint32_t code)
{
    return code == TERM_OWL_CARDINALITY || code == TERM_OWL_MAXCARDINALITY || code == TERM_OWL_MINCARDINALITY;
}

QoRDFStatement FirstStatementTo(const QoRDFResource& owner, const QoRDFResource& predicate,
                                const QoSymbol& object)
{
    if (owner.IsNull() || predicate.IsNull())
        return QoRDFStatement();
    auto range = owner.GetStatements().equal_range(QoRDFStatement(predicate));
    for (auto at = range.first; at != range.second; ++at)
    {
        if (at->GetObject() == object)
            return *at;
    }
    return QoRDFStatement();
}

// Inserts (subject, predicate, no object) as a statement of the main document on the step.
QoRDFStatement AddObjectless(const QoRDFResource& subject, const QoRDFResource& predicate,
                             QoRDFUndoStep* step)
{
    return CreateStatement(subject.GetRepository(), subject, predicate, QoRDFResource(), step);
}

bool RemoveStatementOf(const QoRDFStatement& statement, QoRDFUndoStep* step)
{
    if (statement.IsNull() || statement.IsFromOtherDocument())
        return false;
    QoRDFResource subject = statement.GetSubject();
    QoRDFStatementIterator at = subject.FindStatement(statement);
    return !at.IsEnd() && subject.RemoveStatement(at, step);
}

bool IsAnonymousRestrictionPart(const QoRDFResource& resource)
{
    return !resource.IsNull() && resource.GetKind() == QoRDFResource::KIND_ANONYMOUS &&
           resource.GetRepository();
}

// An unsigned decimal number to its end, within 64 bits; the empty text passes.
bool IsCardinalityText(const char16_t* text)
{
    if (!text)
        return true;
    uint64_t value = 0;
    for (const char16_t* at = text; *at; ++at)
    {
        if (*at < u'0' || *at > u'9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(*at - u'0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

} // namespace

bool CheckRestriction(const QoRDFResource& restriction, const QoRDFResource& property,
                      RestrictionEntry& entry, QoRDFRestrictionContext& context,
                      std::vector<RestrictionEntry>* entries)
{
    entry.onProperty = QoRDFStatement();
    entry.constraint = QoRDFStatement();
    if (restriction.IsNull() || property.IsNull())
        return false;
    for (const QoRDFStatement& statement : restriction.GetStatements())
    {
        const uint32_t code = statement.GetPredicate().GetTypeFlags();
        if (code == TERM_RDF_TYPE)
        {
            const uint32_t word = statement.GetObjectIfResource().GetTypeFlags();
            if ((word & 1) != 0 || (word & 0x8040000) == 0)
                return false;
        }
        else if (code == RESTRICTION_CODE_ON_PROPERTY)
        {
            if (!entry.onProperty.IsNull())
                return false;
            const QoRDFResource object = statement.GetObjectIfResource();
            if (object.IsNull())
                return false;
            if (object.IsSame(property))
                entry.onProperty = statement;
        }
        else if (IsPredicateCode(code, CONSTRAINT_CODES))
        {
            if (!entry.constraint.IsNull())
                return false;
            entry.constraint = statement;
        }
    }
    if (entry.onProperty.IsNull())
        return false;
    if (!entry.constraint.IsNull())
        context.hasConstraint = true;
    entry.restriction = restriction;
    if (entries)
        entries->push_back(entry);
    return true;
}

QoRDFRestrictionContext RestrictionContext(const QoRDFGUINode& row, std::vector<RestrictionEntry>* entries,
                                           const QoRDFResource& property_)
{
    QoRDFRestrictionContext context;
    if (entries)
        entries->clear();
    if (row.IsNull() || row->GetType() != QO_NODE_RESTRICTION_PROPERTY)
        return context;
    const QoRDFGUINode parent = row.GetParent();
    if (parent.IsNull())
        return context;
    const QoRDFResource property = property_.IsNull() ? row.GetPredicate() : property_;
    const QoSymbol x = parent.GetResource();
    RestrictionEntry entry;
    if (parent->GetKind() == 59)
    {
        const QoRDFGUINode grandparent = parent.GetParent();
        if (grandparent.IsNull())
            return context;
        const QoSymbol g = grandparent.GetResource();
        if (const QoRDFResource group = QoRDFResource::Of(g); !group.IsNull())
        {
            const QoRDFGUINode owner = grandparent.GetParent();
            if (owner.IsNull())
                return context;
            context.referring = FirstStatementTo(QoRDFResource::Of(owner.GetResource()), group, x);
            context.relation = group;
        }
        else if (IsRestrictionStatementSymbol(g))
        {
            const QoRDFStatement statement(g);
            // A statement whose object is the restriction itself links it as a relation does.
            if (statement.GetObject() == x)
            {
                context.referring = statement;
                context.relation = statement.GetPredicate();
            }
            else
                context.statement = statement;
        }
        entry.referring = context.referring;
        context.matched = CheckRestriction(QoRDFResource::Of(x), property, entry, context, entries);
        context.single = true;
        return context;
    }
    if (IsRestrictionStatementSymbol(x))
    {
        const QoRDFStatement statement(x);
        context.referring = statement;
        context.relation = statement.GetPredicate();
        entry.referring = statement;
        context.matched =
            CheckRestriction(statement.GetObjectIfResource(), property, entry, context, entries);
        context.single = true;
        return context;
    }
    const QoRDFResource group = QoRDFResource::Of(x);
    if (group.IsNull())
        return context;
    context.relation = group;
    const QoRDFGUINode owner = parent.GetParent();
    if (owner.IsNull())
        return context;
    const QoRDFResource subject = owner.GetPredicate();
    if (subject.IsNull())
        return context;
    auto range = subject.GetStatements().equal_range(QoRDFStatement(group));
    for (auto at = range.first; at != range.second; ++at)
    {
        context.referring = *at;
        entry.referring = *at;
        const QoRDFResource object = at->GetObjectIfResource();
        if (!object.IsNull() && CheckRestriction(object, property, entry, context, entries))
            context.matched = true;
    }
    return context;
}

// Adding a restriction.

QoRDFGUIActionImpl_add_restriction::QoRDFGUIActionImpl_add_restriction(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_ADD_RESTRICTION);
    commandId = IDS_RDF_ACTION_ADD_RESTRICTION;
}

bool QoRDFGUIActionImpl_add_restriction::Execute(QoRDFUndoStep* step)
{
    if (node.IsNull())
        return false;
    const bool subClassGroup = node->GetType() == QO_NODE_CONNECTIVE && node->GetKind() == 38;
    if (subClassGroup)
    {
        for (const QoRDFGUINode& member : QoRDFGUINodeList(node->GetChildGroupC()))
        {
            if (member.IsNull() || member->GetType() != QO_NODE_RESTRICTION_PROPERTY)
                continue;
            const QoRDFResource property = member.GetPredicate();
            if (property.GetURI().EqualsText(OWL::psz_ObjectProperty))
            {
                message.LoadString(IDS_RDF_EDIT_CHOOSE_PROPERTY);
                focus = QoSymbol();
                created.assign(1, property);
                return false;
            }
        }
    }
    const QoSymbol own = node.GetResource();
    QoRDFResource owner;
    QoRDFResource predicate;
    QoRDFStatement link;
    bool groupRow = false;
    if (IsRestrictionStatementSymbol(own))
    {
        const QoRDFStatement statement(own);
        owner = statement.GetSubject();
        predicate = statement.GetPredicate();
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE)
            link = statement;
    }
    else
    {
        predicate = QoRDFResource::Of(own);
        owner = QoRDFResource::Of(node.GetParent().GetResource());
        link = FindNodeStatement(node.GetParent(), predicate, QoSymbol());
        groupRow = true;
    }
    QoRDFRepository* repository = owner.GetRepository();
    if (!repository || predicate.IsNull())
        return false;
    if (!link.IsNull() && link.IsFromOtherDocument())
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    BeginTypeFlagBracket(owner, step);
    QoRDFResource restriction;
    restriction.MakeAnonymous(repository, step);
    restriction = repository->RegisterResource(restriction, step);
    if (!link.IsNull())
        link.SetObjectResource(restriction, step);
    else if (CreateStatement(repository, owner, predicate, restriction, step).IsNull())
        return false;
    const QoRDFResource placeholder =
        repository->RegisterResource(QoRDFResource(OWL::psz_ObjectProperty), step);
    if (CreateStatement(repository, restriction, QoRDFResource(RDF::psz_type),
                        QoRDFResource(OWL::psz_Restriction), step)
            .IsNull() ||
        CreateStatement(repository, restriction, QoRDFResource(OWL::psz_onProperty), placeholder, step)
            .IsNull())
        return false;
    ComputeTypeFlags(restriction);
    EndTypeFlagBracket(owner, step);
    focus = QoSymbol();
    created.clear();
    if (groupRow && !subClassGroup)
        created.push_back(restriction);
    created.push_back(placeholder);
    return true;
}

// Adding a constraint.

QoRDFGUIActionImpl_add_restriction_constraint::QoRDFGUIActionImpl_add_restriction_constraint(
    const QoRDFGUINode& node_, int32_t kindCode)
{
    node = node_;
    const char16_t* uri = nullptr;
    unsigned captionId = 0;
    switch (kindCode)
    {
    case 34:
        uri = OWL::psz_hasValue;
        captionId = IDS_RDF_ACTION_ADD_HASVALUE;
        break;
    case 35:
        uri = OWL::psz_allValuesFrom;
        captionId = IDS_RDF_ACTION_ADD_ALLVALUESFROM;
        break;
    case 36:
        uri = OWL::psz_someValuesFrom;
        captionId = IDS_RDF_ACTION_ADD_SOMEVALUESFROM;
        break;
    case 56:
        uri = OWL::psz_cardinality;
        break;
    case 57:
        uri = OWL::psz_maxCardinality;
        break;
    case 58:
        uri = OWL::psz_minCardinality;
        break;
    default:
        break;
    }
    if (uri)
        constraintPredicate = QoRDFResource(uri);
    LoadCaption(captionId);
    commandId = static_cast<int32_t>(captionId);
}

bool QoRDFGUIActionImpl_add_restriction_constraint::Execute(QoRDFUndoStep* step)
{
    if (constraintPredicate.IsNull())
        return false;
    std::vector<RestrictionEntry> entries;
    const QoRDFRestrictionContext context = RestrictionContext(node, &entries);
    // A row whose restriction is not well formed offers nothing to constrain.
    if (entries.empty())
        return false;
    if (context.single && context.hasConstraint)
    {
        message.LoadString(IDS_RDF_EDIT_ONE_CONSTRAINT);
        return false;
    }
    QoRDFResource target;
    if (context.single)
        target = entries.front().restriction;
    else
    {
        for (const RestrictionEntry& entry : entries)
        {
            if (entry.constraint.IsNull())
            {
                target = entry.restriction;
                break;
            }
        }
    }
    QoRDFRepository* repository = entries.front().restriction.GetRepository();
    if (!repository)
        return false;
    if (target.IsNull())
    {
        // Every restriction on the property has its constraint: a new one beside them.
        const RestrictionEntry& first = entries.front();
        if (first.referring.IsNull())
            return false;
        QoRDFResource restriction;
        restriction.MakeAnonymous(repository, step);
        restriction = repository->RegisterResource(restriction, step);
        const QoRDFResource owner = first.referring.GetSubject();
        BeginTypeFlagBracket(owner, step);
        if (CreateStatement(repository, owner, first.referring.GetPredicate(), restriction, step).IsNull() ||
            CreateStatement(repository, restriction, QoRDFResource(OWL::psz_onProperty),
                            first.onProperty.GetObjectIfResource(), step)
                .IsNull() ||
            CreateStatement(repository, restriction, QoRDFResource(RDF::psz_type),
                            QoRDFResource(OWL::psz_Restriction), step)
                .IsNull())
            return false;
        ComputeTypeFlags(restriction);
        EndTypeFlagBracket(owner, step);
        target = restriction;
    }
    const QoRDFStatement constraint = AddObjectless(target, constraintPredicate, step);
    if (constraint.IsNull())
        return false;
    focus = QoSymbol();
    created.assign(1, constraint);
    return true;
}

// Cardinality bounds.

QoRDFGUIActionImpl_set_restriction_SetCardinality::QoRDFGUIActionImpl_set_restriction_SetCardinality(
    const QoRDFGUINode& node_, bool minimum_)
    : minimum(minimum_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_SET_VALUE);
}

bool QoRDFGUIActionImpl_set_restriction_SetCardinality::ExecuteWithValue(const QoSymbol& value,
                                                                         QoRDFUndoStep* step)
{
    if (!IsCardinalityText(value.c_str()))
    {
        message.LoadString(IDS_RDF_EDIT_BAD_CARDINALITY);
        return false;
    }
    QoRDFRepository* repository = node.GetPredicate().GetRepository();
    if (!repository)
        return false;
    QoRDFCardinalityBounds bounds = node.GetCardinalityBounds();
    const QoSymbol typed = !value.c_str() || !value.c_str()[0] ? QoSymbol() : value;
    (minimum ? bounds.minimum : bounds.maximum) = typed;

    std::vector<RestrictionEntry> entries;
    const QoRDFRestrictionContext context = RestrictionContext(node, &entries);
    if (entries.empty())
        return false;
    size_t count = entries.size();
    for (const RestrictionEntry& entry : entries)
    {
        if (entry.constraint.IsNull() || !IsCardinalityCode(entry.constraint.GetPredicate().GetTypeFlags()))
            continue;
        if (count == 1)
        {
            if (!RemoveStatementOf(entry.constraint, step))
                return false;
            continue;
        }
        if (!entry.referring.IsNull() && !RemoveStatementOf(entry.referring, step))
            return false;
        if (!DeleteResourceDeep(entry.restriction, true, step, TF_OWL_RESTRICTION))
            return false;
        --count;
    }

    auto addBound = [&](int32_t kind, const QoSymbol& text) -> bool
    {
        QoRDFGUIAction add(new QoRDFGUIActionImpl_add_restriction_constraint(node, kind));
        if (!add->Execute(step) || add->created.empty())
        {
            message = add->message;
            return false;
        }
        QoRDFStatement constraint(add->created.front());
        QoRDFLiteral literal = QoRDFLiteral::Create(
            text, QoSymbol(u"http://www.w3.org/2001/XMLSchema#nonNegativeInteger"), QoSymbol());
        literal.SetRepository(repository);
        constraint.SetObjectLiteral(literal, step);
        return true;
    };
    if (!bounds.minimum.IsNull() && bounds.minimum == bounds.maximum)
        return addBound(56, bounds.minimum);
    if (context.single)
        (minimum ? bounds.maximum : bounds.minimum) = QoSymbol();
    if (!bounds.minimum.IsNull() && !addBound(58, bounds.minimum))
        return false;
    if (!bounds.maximum.IsNull() && !addBound(57, bounds.maximum))
        return false;
    return true;
}

// Changing the property.

QoRDFGUIActionImpl_change_restriction_property::QoRDFGUIActionImpl_change_restriction_property(
    const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_CHANGE_REFERENCE);
}

bool QoRDFGUIActionImpl_change_restriction_property::ExecuteWithValue(const QoSymbol& value,
                                                                      QoRDFUndoStep* step)
{
    const QoRDFResource current = node.GetPredicate();
    QoRDFRepository* repository = current.GetRepository();
    if (!repository)
        return false;
    QoRDFResource property;
    SetResourceNameFromText(repository, property, value.c_str() ? value.c_str() : u"", nullptr, true,
                            message);
    if (!message.IsEmpty())
        return false;
    QoRDFRepository::Hook* hook = repository->GetHook();
    if (hook && hook->IsBuiltInTerm(property.GetURI()))
        property = repository->RegisterResource(property, step);
    else
        property = repository->FindResource(property);
    if (property.IsNull())
        return false;
    if (property.IsSame(current))
        return true;
    if (RestrictionContext(node, nullptr, property).matched)
    {
        message.LoadString(IDS_RDF_EDIT_RESTRICTION_EXISTS);
        return false;
    }
    std::vector<RestrictionEntry> entries;
    RestrictionContext(node, &entries);
    if (entries.empty())
        return false;
    for (RestrictionEntry& entry : entries)
    {
        if (entry.onProperty.IsFromOtherDocument())
        {
            message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
            return false;
        }
        entry.onProperty.SetObjectResource(property, step);
    }
    node->AttachResource(property);
    return true;
}

// Deleting.

QoRDFGUIActionImpl_delete_restriction_constraint::QoRDFGUIActionImpl_delete_restriction_constraint(
    const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_DELETE);
}

bool QoRDFGUIActionImpl_delete_restriction_constraint::Execute(QoRDFUndoStep* step)
{
    const QoSymbol own = node.GetResource();
    if (!IsRestrictionStatementSymbol(own))
        return false;
    const QoRDFStatement constraint(own);
    std::vector<RestrictionEntry> entries;
    RestrictionContext(node.GetParent(), &entries);
    const RestrictionEntry* found = nullptr;
    for (const RestrictionEntry& entry : entries)
    {
        if (entry.constraint.IsSame(constraint))
            found = &entry;
    }
    if (!found)
        return false;
    if (constraint.IsFromOtherDocument() ||
        (!found->referring.IsNull() && found->referring.IsFromOtherDocument()))
    {
        message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
        return false;
    }
    const QoRDFResource object = constraint.GetObjectIfResource();
    if (entries.size() == 1)
    {
        if (!RemoveStatementOf(constraint, step))
            return false;
    }
    else
    {
        if (!found->referring.IsNull() && !RemoveStatementOf(found->referring, step))
            return false;
        if (IsAnonymousRestrictionPart(found->restriction) &&
            !DeleteResourceDeep(found->restriction, true, step, TF_OWL_RESTRICTION))
        {
            message.LoadString(IDS_RDF_EDIT_CANNOT_DELETE);
            return false;
        }
    }
    if (IsAnonymousRestrictionPart(object) && !DeleteResourceDeep(object, true, step, 0))
    {
        message.LoadString(IDS_RDF_EDIT_CANNOT_DELETE);
        return false;
    }
    return true;
}

QoRDFGUIActionImpl_delete_restriction::QoRDFGUIActionImpl_delete_restriction(const QoRDFGUINode& node_)
{
    node = node_;
    LoadCaption(IDS_RDF_ACTION_DELETE);
}

bool QoRDFGUIActionImpl_delete_restriction::Execute(QoRDFUndoStep* step)
{
    std::vector<RestrictionEntry> entries;
    const QoRDFRestrictionContext context = RestrictionContext(node, &entries);
    if (entries.empty())
        return false;
    if (context.relation.IsNull())
    {
        if (context.statement.IsNull())
            return false;
        QoRDFResource head = context.statement.GetObjectIfResource();
        std::vector<QoRDFResource> cells;
        if (head.IsNull() || !CollectListCells(head, cells))
            return false;
        for (const QoRDFResource& cell : cells)
        {
            const auto pair = GetListCell(cell);
            if (pair.first.GetObject() == entries.front().restriction)
            {
                if (!RemoveListMember(head, pair, context.statement, step))
                {
                    message.LoadString(IDS_RDF_EDIT_CANNOT_DELETE);
                    return false;
                }
                return true;
            }
        }
        return false;
    }
    for (const RestrictionEntry& entry : entries)
    {
        if (!entry.referring.IsNull())
        {
            if (entry.referring.IsFromOtherDocument())
            {
                message.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
                return false;
            }
            const QoRDFResource owner = entry.referring.GetSubject();
            auto range = owner.GetStatements().equal_range(QoRDFStatement(entry.referring.GetPredicate()));
            if (std::distance(range.first, range.second) == 1)
            {
                // The last statement of the relation keeps its row.
                QoRDFStatement referring = entry.referring;
                referring.ClearObject(step);
            }
            else if (!RemoveStatementOf(entry.referring, step))
                return false;
        }
        if (IsAnonymousRestrictionPart(entry.restriction) &&
            !DeleteResourceDeep(entry.restriction, true, step, 0))
        {
            message.LoadString(IDS_RDF_EDIT_CANNOT_DELETE);
            return false;
        }
    }
    return true;
}
