// What the detail diagram asks of the RDF view: action tables, moves, combo choices, settings.

#include "app/shell/QoRDFView.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/editing/QoRDFValueChoices.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/views/QoRDFView_RelDisp.h"

// Valid slots are 0 to 14, the size of the array that CollectItemActions fills; -1 or 15 is
// refused before the array is read. A null slot means that the node does not offer the action.
bool QoRDFView::HasAction(const QoRDFGUINode& node, int32_t index)
{
    if (node.IsNull() || index < 0 || index >= 15)
        return false;
    QoRDFGUIAction roles[15];
    node.CollectItemActions(roles);
    return !roles[index].IsNull();
}

bool QoRDFView::RunValueAction(const QoRDFGUINode& node, int32_t index, const QoString& value)
{
    return RunActionAt(node, index, value, true);
}

bool QoRDFView::RunMoveAction(const QoRDFGUINode& node, int32_t index, const QoRDFGUINode& target)
{
    if (node.IsNull() || index < 0 || index >= 15)
        return false;
    // Committing an open edit can change the model, so the actions are collected after it.
    EndEditing(true);
    QoRDFGUIAction roles[15];
    node.CollectItemActions(roles);
    if (roles[index].IsNull())
        return false;
    // The inner block ends the life of the step object before the diagram and the grids are
    // refreshed.
    bool done = false;
    {
        QoRDFUndoStepBegin step(this);
        if (step.IsOpen())
        {
            const QoRDFActionRun run =
                RunRDFGUIActionOnStep(roles[index], step.GetStep(), QoRDFActionPath::Drop, QoSymbol(), target,
                                      target.GetResource());
            // A move counts as done only if it ran and succeeded. The error text is shown just for
            // one that ran and failed; one that did not run returns false without a message.
            done = run.ran && run.succeeded;
            if (run.ran && !run.succeeded)
                ShowActionMessage(roles[index].GetErrorText());
        }
    }
    relDisp->RefreshRoot();
    RefreshGrids();
    return done;
}

// Looks for the node's first action of the category and lets the category decide which source
// supplies the names. The set is cleared first, so a false result leaves it empty. True means that
// an action was found, even if it has no choices to offer.
bool QoRDFView::FillActionChoices(const QoRDFGUINode& node, int32_t category, QoRDFView_ChoiceSet& choices)
{
    choices.clear();
    if (node.IsNull())
        return false;
    std::vector<QoRDFGUIAction> actions;
    node.CollectActions(actions);
    QoRDFGUIAction found;
    for (const QoRDFGUIAction& action : actions)
        if (!action.IsNull() && action->GetCategory() == category)
        {
            found = action;
            break;
        }
    if (found.IsNull())
        return false;
    QoRDFNameSet names;
    if (category == QO_ACTION_SET_DATATYPE)
        GetDatatypeChoices(found, &names);
    else if (category == QO_ACTION_SET_LANGUAGE)
        GetLanguageChoices(found, &names);
    else
        GetResourceChoices(found, &names);
    for (const QoSymbol& name : names)
        choices.insert(QoString(name.c_str()));
    return true;
}

// Returns a snapshot of the settings the diagram uses. Later changes to the settings do not reach
// it, so the caller has to fetch it again.
QoRDFView_RelDispSettings QoRDFView::GetDiagramSettings() const
{
    const QoRDFView_SettingsDetails& details = QoRDFView_SettingsDetails::Instance();
    QoRDFView_RelDispSettings settings;
    settings.ParentChildDist = details.ParentChildDist;
    settings.ChildChildDist = details.ChildChildDist;
    settings.ShowComments = details.ShowComments;
    settings.CommentMinWidth = details.CommentMinWidth;
    settings.ShowLabelsAsName = details.ShowLabelsAsName;
    settings.ShowLabelAsNameLangTag = details.ShowLabelAsNameLangTag;
    settings.MinWidth = details.MinWidth;
    settings.MaxWidth = details.MaxWidth;
    settings.vertical = details.vertical;
    settings.BGColor1 = details.BGColor1;
    settings.ShowReferenceName = details.ShowReferenceName;
    settings.ShowReferenceClass = details.ShowReferenceClass;
    settings.ShowReferenceProperty = details.ShowReferenceProperty;
    settings.ShowReferenceIndividuals = details.ShowReferenceIndividuals;
    return settings;
}
