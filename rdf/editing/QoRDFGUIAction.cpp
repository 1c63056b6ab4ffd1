/*
 * Runs an edit action on an undo step and guarantees that a failed action leaves none of its
 * recorded changes behind. The path and the action's category together decide whether anything
 * runs and which of Execute, ExecuteWithValue or ExecuteMove is called. The QoRDFGUIAction methods
 * forward to the shared implementation object, some of them accepting an empty handle.
 */
#include "rdf/editing/QoRDFGUIAction.h"

#include "rdf/model/QoRDFUndo.h"
#include "settings/undo/QoUndoManager.h"

void QoRDFGUIActionImpl::LoadCaption(unsigned id)
{
    caption.Clear();
    if (id != 0)
        caption.FormatResource(id);
}

// In-place edit and drop accept any category, since there the path alone picks the operation. The
// menus take only the four categories that need no value, so a rename chosen from a menu is not
// run.
bool IsCategoryRunOnPath(int32_t category, QoRDFActionPath path)
{
    const bool byExecute = category == QO_ACTION_ADD || category == QO_ACTION_ADD_AND_RENAME ||
                           category == QO_ACTION_ADD_TEXT || category == QO_ACTION_DELETE;
    switch (path)
    {
    case QoRDFActionPath::NodeMenu:
    case QoRDFActionPath::CreateMenu:
        return byExecute;
    case QoRDFActionPath::TypedValue:
        return byExecute || (category >= QO_ACTION_CHANGE_REFERENCE && category <= QO_ACTION_SET_LANGUAGE &&
                             category != QO_ACTION_DELETE);
    case QoRDFActionPath::InPlaceEdit:
    case QoRDFActionPath::Drop:
        return true;
    case QoRDFActionPath::MultiSelection:
        return category == QO_ACTION_MULTI_SELECTION;
    }
    return false;
}

// The null test comes first because the other two dereference the action. Moves are left out as
// they need a drop target.
bool IsListedInMenu(const QoRDFGUIAction& action)
{
    return !action.IsNull() && !action->NeedsValue() && action->GetCategory() != QO_ACTION_MOVE;
}

QoRDFActionRun RunRDFGUIActionOnStep(const QoRDFGUIAction& action, QoRDFUndoStep* step, QoRDFActionPath path,
                                     const QoSymbol& value, const QoRDFGUINode& target,
                                     const QoSymbol& targetResource)
{
    QoRDFActionRun run;
    if (!step || action.IsNull())
        return run;
    // From here the result tells a category that the path does not run (opened only) from an
    // action that ran and failed (opened and ran, but not succeeded).
    run.opened = true;
    const int32_t category = action->GetCategory();
    if (!IsCategoryRunOnPath(category, path))
        return run;
    run.ran = true;
    bool result = false;
    switch (path)
    {
    case QoRDFActionPath::InPlaceEdit:
        result = action->ExecuteWithValue(value, step);
        break;
    case QoRDFActionPath::Drop:
        result = action->ExecuteMove(target, targetResource, step);
        break;
    case QoRDFActionPath::TypedValue:
        // Categories 0, 1, 2 and 5 ignore the typed value; 3, 4, 6, 7 and 8 receive it.
        if (category == QO_ACTION_ADD || category == QO_ACTION_ADD_AND_RENAME ||
            category == QO_ACTION_ADD_TEXT || category == QO_ACTION_DELETE)
            result = action->Execute(step);
        else
            result = action->ExecuteWithValue(value, step);
        break;
    default:
        result = action->Execute(step);
        break;
    }
    run.succeeded = result;
    if (!result)
    {
        // Everything the action recorded goes back; the emptied step stays open for the caller.
        QoRDFUndoStep::PerformBackwards(step, nullptr);
        // Deleting the parts before the backwards run would leave nothing to play back.
        step->DeleteParts();
    }
    return run;
}

QoRDFActionRun RunRDFGUIAction(const QoRDFGUIAction& action, QoUndoProvider* provider, uint8_t kind,
                               QoRDFActionPath path, const QoSymbol& value, const QoRDFGUINode& target,
                               const QoSymbol& targetResource)
{
    // The step belongs to this scope object, so it must outlive the call below.
    QoUndoStepBegin begin(provider, kind);
    // A step of another class gives null here, and the run then comes back with all its flags
    // false.
    auto* step = dynamic_cast<QoRDFUndoStep*>(begin.GetStep());
    return RunRDFGUIActionOnStep(action, step, path, value, target, targetResource);
}

// Needs a non-null handle, as do the next three getters; GetResultItems and the two Execute forms
// below also accept an empty one.
const QoString& QoRDFGUIAction::GetErrorText() const
{
    return ptr->message;
}

bool QoRDFGUIAction::NeedsValue() const
{
    return ptr->NeedsValue();
}

int32_t QoRDFGUIAction::GetCommandId() const
{
    return ptr->commandId;
}

int32_t QoRDFGUIAction::GetTargetTab() const
{
    return ptr->overviewTab;
}

const std::vector<QoSymbol>& QoRDFGUIAction::GetResultItems() const
{
    // The result is a reference, so an empty handle needs a list that outlives the call.
    static const std::vector<QoSymbol> none;
    return ptr ? ptr->created : none;
}

bool QoRDFGUIAction::Execute(QoRDFUndoStep* step) const
{
    return ptr && ptr->Execute(step);
}

bool QoRDFGUIAction::ExecuteWithValue(const QoSymbol& value, QoRDFUndoStep* step) const
{
    return ptr && ptr->ExecuteWithValue(value, step);
}
