// The action lists of the nodes and the item actions that depend on where a node stands.

#include "rdf/editing/QoRDFActionLists.h"
#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFTypeFlags.h"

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
    default:
        return 0;
    }
}

int32_t QoRDFGUIResourceNodeImpl::CollectItemActions(QoRDFGUIAction (&roles)[15])
{
    const QoRDFGUINode self(this);
    int32_t count = 0;
    auto set = [&roles, &count](int role, QoRDFGUIActionImpl* action)
    {
        if (roles[role].IsNull())
            ++count;
        roles[role] = QoRDFGUIAction(action);
    };
    QoRDFGUINodeImpl* up = GetParentPointer();
    if (IsReference() && up && up->CanEdit())
    {
        // A property shown under a class is one of the class's domain properties.
        if (GetType() == QO_NODE_PROPERTY && up->GetType() == QO_NODE_CLASS)
            return 0;
        if (GetType() != QO_NODE_RESTRICTION_PROPERTY)
            set(2, new QoRDFGUIActionImpl_change_statement_resource(self, false));
        return count;
    }
    if (!CanEdit())
        return 0;
    if (!IsReference())
        set(1, new QoRDFGUIActionImpl_rename_resource(self));
    if (!up)
        set(0, new QoRDFGUIActionImpl_delete_resource(self));
    const int32_t level = GetLanguageLevel();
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
    if (!CanEdit())
        return 0;
    const int32_t level = GetLanguageLevel();
    const int32_t k = GetKind();
    const int32_t t = GetType();
    if (t == QO_NODE_RESTRICTION && statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE &&
        (k == 35 || k == 36) && level != 4)
    {
        const char16_t* predicate =
            k == 35 ? QoRDFVocabularyOWL::psz_allValuesFrom : QoRDFVocabularyOWL::psz_someValuesFrom;
        const char16_t* type = level >= 2 ? QoRDFVocabularyOWL::psz_Class : QoRDFVocabularyRDFS::psz_Class;
        actions.push_back(QoRDFGUIAction(new QoRDFGUIActionImpl_set_statement_resource(
            QoRDFGUINode(this), 15585, 3, predicate, type, true)));
    }
    return static_cast<int64_t>(actions.size());
}

int32_t QoRDFGUIStatementNodeImpl::CollectItemActions(QoRDFGUIAction (&)[15])
{
    return 0;
}

int32_t QoRDFGUILiteralNodeImpl::CollectItemActions(QoRDFGUIAction (&)[15])
{
    return 0;
}
