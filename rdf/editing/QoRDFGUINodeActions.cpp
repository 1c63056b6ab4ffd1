// The action lists of the nodes and the item actions that depend on where a node stands.

#include "rdf/editing/QoRDFActionLists.h"
#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFLiteralActions.h"
#include "rdf/editing/QoRDFRestrictionActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFTypeFlags.h"

// Decides which commands a node offers. CollectActions appends to an open-ended list, while
// CollectItemActions fills fifteen fixed slots with operations on the item itself, slot 0 holding
// the delete or remove action. Resource nodes pass the list on by node type; statement nodes build
// theirs from the predicate's type word, the object kind and the language level. Both slot
// functions shown in full also look at the parent, because a row under a parent stands for a link
// from it.
int64_t QoRDFGUIResourceNodeImpl::CollectActions(std::vector<QoRDFGUIAction>& actions)
{
    if (!CanEdit())
        return 0;
    const int32_t level = GetLanguageLevel();
    switch (GetType())
    {
    case QO_NODE_CLASS:
        return CollectClassActions(this, actions, level);
    case QO_NODE_PROPERTY:
        return CollectPropertyActions(this, actions, level);
    case QO_NODE_INDIVIDUAL:
        return CollectIndividualActions(this, actions, level);
    case QO_NODE_CONTAINER:
        return CollectContainerActions(this, actions, level);
    case QO_NODE_CONNECTIVE:
        return CollectConnectiveActions(this, actions, level);
    case QO_NODE_SCOPE:
        return CollectScopeActions(this, actions, level);
    case QO_NODE_RELATION:
        return CollectRelationActions(this, actions, level);
    case QO_NODE_PREDICATE:
        return CollectPredicateActions(this, actions, level);
    case QO_NODE_RESTRICTION_PROPERTY:
        return CollectRestrictionPropertyActions(this, actions, level);
    case QO_NODE_ONTOLOGY:
        return CollectOntologyActions(this, actions, level);
    // Types without a list of their own, such as QO_NODE_RESTRICTION or QO_NODE_LITERAL, add
    // nothing.
    default:
        return 0;
    }
}

namespace
{

// The move test: a member of a list-valued holder (rdf:List, owl:intersectionOf, owl:oneOf,
// owl:unionOf) may be dragged within its list; under a restriction node the restriction moves.
QoRDFGUIActionImpl* MakeMoveAction(QoRDFGUINodeImpl* node)
{
    // The two pointers climb together: for a property row under an anonymous restriction inside a
    // list, the restriction becomes the moved node and the list node the holder.
    QoRDFGUINodeImpl* moved = node;
    QoRDFGUINodeImpl* holder = node->GetParentPointer();
    if (holder && holder->GetType() == QO_NODE_ANONYMOUS_RESTRICTION)
    {
        moved = holder;
        holder = holder->GetParentPointer();
    }
    if (!holder)
        return nullptr;
    const int32_t kind = holder->GetKind();
    // A null answer here is no error: the caller's set lambda ignores it and slot 3 stays empty.
    if (kind != 26 && kind != 41 && kind != 28 && kind != 40)
        return nullptr;
    const QoSymbol symbol = holder->GetResource();
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
    {
        const int32_t objectKind = QoRDFStatement(symbol).GetObjectKind();
        if (objectKind != 3 && objectKind != 4)
            return nullptr;
    }
    return new QoRDFGUIActionImpl_move_list_item(QoRDFGUINode(moved));
}

} // namespace

int32_t QoRDFGUIResourceNodeImpl::CollectItemActions(QoRDFGUIAction (&roles)[15])
{
    const QoRDFGUINode self(this);
    int32_t count = 0;
    // Skips null actions and counts a slot when it is first filled, so replacing an action leaves
    // the count alone. The count is right only when the array comes in empty. Later calls win,
    // which makes the order of the blocks below matter.
    auto set = [&roles, &count](int role, QoRDFGUIActionImpl* action)
    {
        if (!action)
            return;
        if (roles[role].IsNull())
            ++count;
        roles[role] = QoRDFGUIAction(action);
    };
    QoRDFGUINodeImpl* up = GetParentPointer();
    // This branch serves a reference completely: the parent must be editable, and the node's own
    // CanEdit is not asked, so an uneditable resource can still be detached from an editable
    // parent.
    if (IsReference() && up && up->CanEdit())
    {
        // A property shown under a class is one of the class's domain properties.
        if (GetType() == QO_NODE_PROPERTY && up->GetType() == QO_NODE_CLASS)
            return 0;
        if (GetType() == QO_NODE_RESTRICTION_PROPERTY)
        {
            set(2, new QoRDFGUIActionImpl_change_restriction_property(self));
            set(0, new QoRDFGUIActionImpl_delete_restriction(self));
            set(11, new QoRDFGUIActionImpl_set_restriction_SetCardinality(self, true));
            set(12, new QoRDFGUIActionImpl_set_restriction_SetCardinality(self, false));
        }
        else
        {
            set(2, new QoRDFGUIActionImpl_change_statement_resource(self, false));
            set(0, new QoRDFGUIActionImpl_remove_object(self));
        }
        set(3, MakeMoveAction(this));
        return count;
    }
    if (!CanEdit())
        return 0;
    if (!IsLink())
    {
        set(13, new QoRDFGUIActionImpl_Add_comment(self, QoSymbol(), QoSymbol()));
        set(14, new QoRDFGUIActionImpl_Add_label(self, QoSymbol(), QoSymbol()));
    }
    if (!IsReference())
    {
        set(1, new QoRDFGUIActionImpl_rename_resource(self));
        if (resource.GetKind() == QoRDFResource::KIND_ANONYMOUS || GetKind() == 26)
        {
            set(3, MakeMoveAction(this));
            set(0, new QoRDFGUIActionImpl_remove_object(self));
        }
    }
    // Must follow the block above. An anonymous resource without a parent first gets remove_object
    // in slot 0, then delete_resource replaces it, and the slot still counts once. A node with a
    // parent that is no link keeps what it had.
    if (!up)
        set(0, new QoRDFGUIActionImpl_delete_resource(self));
    else if (IsLink())
    {
        if (GetType() == QO_NODE_PREDICATE || GetType() == QO_NODE_PROPERTY)
            set(2, new QoRDFGUIActionImpl_Rename_Predicate(self));
        set(0, new QoRDFGUIActionImpl_delete_predicate_reference(self));
    }
    const int32_t level = GetLanguageLevel();
    // At level 2 a property node gets all four toggles, slots 4 to 7. At levels 3 and 4 kind 9
    // gets all four, kinds 15 and 16 none, and other kinds just slot 4.
    if (GetType() == QO_NODE_PROPERTY && level >= 2 && level <= 4)
    {
        using namespace qordf_actions;
        const int32_t kind = GetKind();
        if (level == 2 || (kind != 16 && kind != 15))
            set(4, new ToggleFunctional(self));
        if (level == 2 || kind == 9)
        {
            set(5, new ToggleInverseFunctional(self));
            set(6, new ToggleTransitive(self));
            set(7, new ToggleSymmetric(self));
        }
    }
    return count;
}

int64_t QoRDFGUIStatementNodeImpl::CollectActions(std::vector<QoRDFGUIAction>& actions)
{
    using namespace qordf_actions;
    using OWL = QoRDFVocabularyOWL;
    using RDFS = QoRDFVocabularyRDFS;
    if (!CanEdit())
        return 0;
    const QoRDFGUINode self(this);
    auto offer = [&actions](QoRDFGUIActionImpl* action) { actions.push_back(QoRDFGUIAction(action)); };
    const int32_t level = GetLanguageLevel();
    const bool owl = level >= 2 && level <= 4;
    const int32_t k = GetKind();
    const int32_t t = GetType();
    const uint32_t p = statement.GetPredicate().GetTypeFlags();
    if (owl)
    {
        // The list offers in this block come before the tests of the object, so a statement that
        // already has its list still gets them.
        if (IsPredicateCode(p, 0x10000001) && level != 4)
        {
            offer(new ListAppendClass(self));
            offer(new ListAppendAnonymousClass(self));
            offer(new ListAppendRestriction(self));
        }
        if (IsPredicateCode(p, 0x800001))
        {
            offer(new ListAppendClass(self));
            if (level != 4)
                offer(new ListAppendAnonymousClass(self));
            offer(new ListAppendRestriction(self));
        }
        if (IsPredicateCode(p, 0x2000001) && level != 4)
        {
            QoRDFGUINodeImpl* up = GetParentPointer();
            if (up && up->GetType() == QO_NODE_RELATION && up->GetKind() == 37)
                offer(new QoRDFGUIActionImpl_list_append_literal(self));
            else
                offer(new ListAppendInstance(self));
        }
        if (IsPredicateCode(p, 0x100001))
        {
            offer(new ListAppendInstance(self));
            if (level == 2)
            {
                offer(new ListAppendClass(self));
                offer(new ListAppendProperty(self));
            }
        }
    }
    // Returns before the object test, so such a row is offered a literal even when it already has
    // an object.
    if ((level == 3 || level == 4) && t == QO_NODE_PREDICATE && k == 20)
    {
        offer(new QoRDFGUIActionImpl_AddObjectLiteral(self));
        // The answer is the size of the whole vector, so entries the caller had put there before
        // are counted too.
        return static_cast<int64_t>(actions.size());
    }
    const bool objectless = statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE;
    if (t != QO_NODE_PREDICATE && t != QO_NODE_PROPERTY)
    {
        // From here on the offers supply a missing object; a restriction row with an object gets
        // none of them.
        if (!objectless || t != QO_NODE_RESTRICTION)
            return static_cast<int64_t>(actions.size());
        if (k == 34)
        {
            offer(new QoRDFGUIActionImpl_AddObjectResource(self, OWL::psz_Thing, 15592));
            offer(new QoRDFGUIActionImpl_AddObjectLiteral(self));
        }
        else if (k == 35 || k == 36)
        {
            offer(new QoRDFGUIActionImpl_AddObjectResource(self, OWL::psz_Class, 15567));
            if (level != 4)
                offer(new QoRDFGUIActionImpl_set_statement_resource(
                    self, 15585, 3, k == 35 ? OWL::psz_allValuesFrom : OWL::psz_someValuesFrom,
                    owl ? OWL::psz_Class : RDFS::psz_Class, true));
            offer(new QoRDFGUIActionImpl_add_restriction(self));
        }
        return static_cast<int64_t>(actions.size());
    }
    if (!objectless)
        return static_cast<int64_t>(actions.size());
    // Such a predicate accepts just an ontology. The word 0x4000001 fails both tests, since its
    // bit 0 is set and it differs from 0x40000001, and goes on to the general offers.
    if ((level == 3 || level == 4) && (((p & 1) == 0 && (p & 0x4000000) != 0) || p == 0x40000001))
    {
        offer(new QoRDFGUIActionImpl_AddObjectResource(self, OWL::psz_Ontology, 15393));
        return static_cast<int64_t>(actions.size());
    }
    // Both kinds of object are offered unless the word of a predicate that is not built in narrows
    // them: 0x1000000 drops the literal, 0x100000 the resources. With both bits set the first test
    // wins. Outside levels 2 to 4 nothing is narrowed.
    bool resources = true, literal = true;
    if (owl && (p & 1) == 0)
    {
        if (p & 0x1000000)
            literal = false;
        else if (p & 0x100000)
            resources = false;
    }
    if (resources)
    {
        offer(
            new QoRDFGUIActionImpl_AddObjectResource(self, owl ? OWL::psz_Thing : RDFS::psz_Resource, 15592));
        offer(new QoRDFGUIActionImpl_AddObjectResource(self, nullptr, 15588));
        offer(new QoRDFGUIActionImpl_AddObjectList(self));
    }
    if (literal)
        offer(new QoRDFGUIActionImpl_AddObjectLiteral(self));
    return static_cast<int64_t>(actions.size());
}

int32_t QoRDFGUIStatementNodeImpl::CollectItemActions(QoRDFGUIAction (&roles)[15])
{
    QoRDFGUINodeImpl* up = GetParentPointer();
    // Removing or renaming the statement changes what stands under the parent, so the parent's
    // editability decides; a row without a parent asks itself.
    if (up ? !up->CanEdit() : !CanEdit())
        return 0;
    const QoRDFGUINode self(this);
    if (GetType() == QO_NODE_RESTRICTION)
    {
        roles[0] = QoRDFGUIAction(new QoRDFGUIActionImpl_delete_restriction_constraint(self));
        return 1;
    }
    roles[0] = QoRDFGUIAction(new QoRDFGUIActionImpl_delete_predicate_reference(self));
    if (GetType() == QO_NODE_PREDICATE || GetType() == QO_NODE_PROPERTY)
    {
        roles[2] = QoRDFGUIAction(new QoRDFGUIActionImpl_Rename_Predicate(self));
        return 2;
    }
    return 1;
}

int32_t QoRDFGUILiteralNodeImpl::CollectItemActions(QoRDFGUIAction (&roles)[15])
{
    return CollectLiteralItemActions(QoRDFGUINode(this), roles);
}
