// The RDF view's commands: actions run one undo step each, the context menus of the grids and the
// diagram, the action commands of the class, property and statement toolbars, Find next in the
// diagram, the clipboard commands of the in-place editors, the prefix mode, the base URI, printing
// and "Save Diagram As Image...".

#include <algorithm>
#include <unicode/uchar.h>

#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoRDFView.h"
#include "app/shell/QoRDFView_Print.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "gui/controls/QoFocusedEdit.h"
#include "gui/controls/QoMemDC.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispSaveDiagram.h"
#include "gui/textview/QoUtilSearchParams.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/PrintPreview.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFCreateActions.h"
#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/model/QoRDFUndo.h"
#include "rdf/views/QoRDFView_BaseURIDlg.h"
#include "rdf/views/QoRDFView_FindDlg.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"
#include "resources/resource.h"

namespace
{
// The menu ids form two blocks. 1024 to 1038 name the 15 entries of an item's action table by
// index, and 1039 to 1074 name the other menu entries by their position in the menu.
// kFirstTableEntry + kTableSize must stay equal to kFirstListedAction, because OnMenuAction uses
// that limit as the bound of its table index.
constexpr UINT kFirstTableEntry = 1024;
constexpr UINT kFirstListedAction = 1039;
constexpr UINT kLastMenuAction = 1074;
constexpr int32_t kTableSize = 15;
constexpr int32_t kAddCommentEntry = 13;

// The categories that RunAction and RunCreateAction hand to RunRDFGUIActionOnStep.
// RunSelectionAction does not use this test; it looks for QO_ACTION_MULTI_SELECTION.
bool IsPlainRun(int32_t category)
{
    return category == QO_ACTION_ADD || category == QO_ACTION_ADD_AND_RENAME ||
           category == QO_ACTION_ADD_TEXT || category == QO_ACTION_DELETE;
}

// The upper tab of the kind of node a selection action made.
int32_t TabOfCreatedKind(int32_t kind)
{
    switch (kind)
    {
    case 1:
        return QoRDFViewTabClasses;
    case 2:
        return QoRDFViewTabProperties;
    case 3:
        return QoRDFViewTabInstances;
    case 4:
        return QoRDFViewTabAllDifferent;
    default:
        // RunSelectionAction leaves the current tab alone on -1.
        return -1;
    }
}

bool IsWordUnit(char16_t c)
{
    // Works on single UTF-16 units. A surrogate half is not alphanumeric to ICU, so a letter
    // outside the basic plane counts as a word boundary.
    return c == u'_' || u_isalnum(c);
}

// Whether text holds the pattern, as a whole word when asked.
bool Matches(const QoString& text, const QoString& pattern, bool wholeWord)
{
    const std::u16string_view haystack = text.View();
    const std::u16string_view needle = pattern.View();
    // find would report an empty needle at position 0, so an empty pattern has to be turned away
    // here.
    if (needle.empty())
        return false;
    // The search moves on by one unit, not by the needle's length, so overlapping hits are tried
    // too. For the whole word "a-a" in "xa-a-a", the hit at 1 fails because of the x before it,
    // and the overlapping hit at 3 passes.
    for (size_t at = haystack.find(needle); at != std::u16string_view::npos;
         at = haystack.find(needle, at + 1))
    {
        if (!wholeWord)
            return true;
        const bool startOk = at == 0 || !IsWordUnit(haystack[at - 1]);
        const size_t end = at + needle.size();
        const bool endOk = end >= haystack.size() || !IsWordUnit(haystack[end]);
        if (startOk && endOk)
            return true;
    }
    return false;
}

// The kind of item the upper grid's mode lists, for its create actions.
int32_t ItemKindOfGridMode(int32_t mode)
{
    // ShowGridBackgroundMenu and OnMenuAction both map the mode through here, so the list shown
    // and the list rebuilt are asked for with the same kind.
    switch (mode)
    {
    case QO_GLOBALS_INSTANCES:
        return 3;
    case QO_GLOBALS_CLASSES:
        return 1;
    case QO_GLOBALS_PROPERTIES:
        return 2;
    case QO_GLOBALS_ALL_DIFFERENT:
        return QO_ITEM_KIND_ALL_DIFFERENT;
    case QO_GLOBALS_ONTOLOGIES:
        return 14;
    default:
        return 0;
    }
}

// The statement node of the label or comment row that holds the focus item's focus cell.
QoRDFGUINode RowNodeOfFocusCell(QoRDFView_RelDisp& diagram)
{
    const QoRelDispItem item = diagram.GetFocusItem();
    QoRDFView_RelDispVB_Common_RenderData* data = item != 0 ? diagram.GetItemData(item) : nullptr;
    auto* view = item != 0 ? dynamic_cast<QoRelDispItemViewBase*>(diagram.GetItemView(item)) : nullptr;
    // An empty node is the answer for every gap: no focus item, no render data, a view of another
    // type, no focus cell, or a row that rowMap does not hold. Callers then offer no row entries.
    if (data == nullptr || view == nullptr)
        return QoRDFGUINode();
    const QoRelDispCell cell = view->GetFocusCell();
    const auto row = data->rowMap.find(int32_t(cell.y));
    return cell == kQoRelDispNoCell || row == data->rowMap.end() ? QoRDFGUINode() : row->second;
}

QoString Lowered(const QoString& text)
{
    // Lowers a copy. FindNext must pass both the pattern and the cell text through here, or a
    // search without case would miss matches.
    QoString lower = text;
    lower.MakeLower(false);
    return lower;
}
} // namespace

// --- running actions ---

bool QoRDFView::RunAction(const QoRDFGUINode& node, const QoRDFGUIAction& action)
{
    // False means that the action was null, no step could be opened or the run failed. Once the
    // run is through, the result is true even when there is nothing to select or edit.
    if (action.IsNull())
        return false;
    // An open in-place edit is closed before the step begins and before the action changes the
    // nodes under it.
    EndEditing(true);
    // The step object lives until the function returns, so the selection and the start of a new
    // edit below fall within its scope. RunCreateAction and RunSelectionAction end it in an inner
    // block instead.
    QoRDFUndoStepBegin step(this);
    if (!step.IsOpen())
        return false;
    // After a delete the owner is selected; a restriction's pass-through owner stands for its own.
    QoRDFGUINode owner = node.IsNull() ? QoRDFGUINode() : node.GetParent();
    // The owner is read before the run, because a deleted node may have no parent to ask for
    // afterwards. Just one level of display type 15 is stepped over.
    if (!owner.IsNull() && owner->GetDisplayType() == 15)
        owner = owner.GetParent();
    const int32_t category = action->GetCategory();
    bool succeeded = true;
    if (IsPlainRun(category))
    {
        const QoRDFActionRun run = RunRDFGUIActionOnStep(action, step.GetStep(), QoRDFActionPath::NodeMenu);
        succeeded = run.ran && run.succeeded;
    }
    // Refreshed after a failed run as well, so the diagram follows the model in whatever state the
    // run left it, before a message is shown.
    relDisp->RefreshRoot();
    if (!succeeded)
        if (!action.GetErrorText().IsEmpty())
            ShowActionMessage(action.GetErrorText());
    relDisp->RequestLayout(false, false);
    upperGrid->Refill(upperGrid->GetMode());
    lowerGrid->Refill(lowerGrid->GetMode());
    if (!succeeded)
        return false;

    if (category == QO_ACTION_DELETE)
    {
        // The owner may be missing, or itself detached by the delete, and in globals mode the
        // diagram is not what the user works in. In those cases nothing is selected, but the
        // delete still counts as done.
        if (!owner.IsNull() && !owner.IsDetached() && !globalsMode)
            relDisp->SelectAndShow(owner);
        return true;
    }
    const QoSymbol result = action->focus;
    const std::vector<QoSymbol>& path = action.GetResultItems();
    if (category == QO_ACTION_ADD_TEXT)
    {
        // The new label or comment is typed at once.
        const QoSymbol object = !result.IsNull() ? result : path.empty() ? QoSymbol() : path.front();
        // The action's focus is preferred as the new object; without one, the first result item is
        // used. The cell is looked up below the node the action ran on, so a null node leaves
        // nothing to edit.
        if (!object.IsNull() && !node.IsNull() && !globalsMode)
        {
            const QoRelDispCell cell = relDisp->FindCellForObject(node, object);
            if (cell != kQoRelDispNoCell)
                relDisp->BeginEditCell(QoRDFView_ItemOfNode(node), cell);
        }
        return true;
    }
    if (globalsMode || (result.IsNull() && path.empty()))
        return true;
    // With a result, its path is shown in the diagram. With only a path, it is expanded from the
    // node, provided the node's resource can still be found after the refresh.
    QoRDFGUINode found;
    if (!result.IsNull())
        found = relDisp->ShowResourcePath(result, path);
    else if (!node.IsNull() && !relDisp->FindNodeForResource(node.GetResource()).IsNull())
        found = relDisp->ExpandPath(node, path);
    relDisp->Invalidate(true);
    if (!found.IsNull())
    {
        // Selection comes first, so that the edit opened next belongs to the item that now has the
        // focus and is in view.
        relDisp->SelectAndShow(found);
        // A new item is named at once.
        if (category == QO_ACTION_ADD_AND_RENAME)
            relDisp->BeginEditCell(QoRDFView_ItemOfNode(found), QoRelDispCell{2, 8});
    }
    return true;
}

// The counterpart of RunAction for actions that belong to no node. Its result is selected in the
// upper grid, not in the diagram. OnMenuAction calls it for the grid's background menu.
bool QoRDFView::RunCreateAction(const QoRDFGUIAction& action)
{
    if (action.IsNull())
        return false;
    EndEditing(true);
    bool succeeded = true;
    {
        // The block ends the step before the new resource is selected below.
        QoRDFUndoStepBegin step(this);
        if (!step.IsOpen())
            return false;
        if (IsPlainRun(action->GetCategory()))
        {
            const QoRDFActionRun run =
                RunRDFGUIActionOnStep(action, step.GetStep(), QoRDFActionPath::CreateMenu);
            succeeded = run.ran && run.succeeded;
        }
        // Refreshing the grids has to come before SelectResource, which looks for a resource that
        // was not there when the rows were last filled.
        relDisp->RefreshRoot();
        RefreshGrids();
        if (!succeeded)
            if (!action.GetErrorText().IsEmpty())
                ShowActionMessage(action.GetErrorText());
    }
    if (!succeeded)
        return false;
    const std::vector<QoSymbol>& created = action.GetResultItems();
    // The action's focus wins; otherwise the first created item is taken, and a null symbol means
    // that there is nothing to select.
    const QoSymbol result = !action->focus.IsNull() ? action->focus
                            : created.empty()       ? QoSymbol()
                                                    : created.front();
    // The flag is true only for QO_ACTION_ADD_AND_RENAME; RunSelectionAction passes false in the
    // same place.
    if (!result.IsNull())
        upperGrid->SelectResource(result, action->GetCategory() == QO_ACTION_ADD_AND_RENAME);
    return true;
}

// Runs an action on the resources selected in the upper grid. The outcome is shown where the user
// is working: in the grid in globals mode, otherwise in the diagram.
bool QoRDFView::RunSelectionAction(const QoRDFGUIAction& action)
{
    if (action.IsNull())
        return false;
    EndEditing(true);
    bool succeeded = true;
    {
        QoRDFUndoStepBegin step(this);
        if (!step.IsOpen())
            return false;
        // An action of another category is not run here, though the refresh below still takes
        // place.
        if (action->GetCategory() == QO_ACTION_MULTI_SELECTION)
        {
            const QoRDFActionRun run =
                RunRDFGUIActionOnStep(action, step.GetStep(), QoRDFActionPath::MultiSelection);
            succeeded = run.ran && run.succeeded;
        }
        relDisp->RefreshRoot();
        if (!succeeded)
            if (!action.GetErrorText().IsEmpty())
                ShowActionMessage(action.GetErrorText());
        relDisp->RequestLayout(false, false);
        RefreshGrids();
    }
    if (!succeeded)
        return false;
    const QoSymbol result = action->focus;
    if (globalsMode)
    {
        // The tab is switched before the resource is selected, since the upper grid has to list
        // that kind first. A target of 2, for example, brings up the properties tab in row 0. The
        // switch happens even without a result.
        const int32_t tab = TabOfCreatedKind(action.GetTargetTab());
        if (tab >= 0)
            SelectTab(0, tab);
        if (!result.IsNull())
            upperGrid->SelectResource(result, false);
        return true;
    }
    if (result.IsNull())
        return true;
    // The result items serve as the path along which the diagram is opened down to the result.
    // When no node is found, the selection stays as it was.
    const QoRDFGUINode found = relDisp->ShowResourcePath(result, action.GetResultItems());
    relDisp->Invalidate(true);
    if (!found.IsNull())
        relDisp->SelectAndShow(found);
    return true;
}

// Used both to build the globals-mode menu and to find the chosen action again. It returns the
// number of actions.
int32_t QoRDFView::CollectSelectionActions(std::vector<QoRDFGUIAction>& actions)
{
    // Cleared before the early returns, so a caller never sees entries from an earlier call.
    actions.clear();
    if (!documentContext)
        return 0;
    QoRDFGUINodeList nodes;
    if (upperGrid->CollectSelectedResources(nodes) <= 0)
        return 0;
    GetSelectionActions(*documentContext, nodes, actions);
    return int32_t(actions.size());
}

// --- the action commands ---

bool QoRDFView::IsCommandActionEnabled(UINT captionId)
{
    // The action commands work on the diagram's focus node, which globals mode does not use.
    if (globalsMode)
        return false;
    const QoRDFGUINode node = relDisp->GetFocusNode();
    if (node.IsNull())
        return false;
    // The focus item must be one the diagram shows (an edit may have left a layout pending).
    relDisp->EnsureLayout(nullptr);
    // A focus item without render data has no place in the current layout, so no command may act
    // on it.
    if (relDisp->GetItemData(relDisp->GetFocusItem()) == nullptr)
        return false;
    std::vector<QoRDFGUIAction> actions;
    node.CollectActions(actions);
    return std::any_of(actions.begin(), actions.end(),
                       [captionId](const QoRDFGUIAction& action)
                       { return !action.IsNull() && UINT(action.GetCommandId()) == captionId; });
}

void QoRDFView::RunCommandAction(UINT captionId)
{
    if (globalsMode)
        return;
    const QoRDFGUINode node = relDisp->GetFocusNode();
    if (node.IsNull())
        return;
    // The actions are collected afresh when the command runs; nothing is carried over from the
    // earlier enable check.
    std::vector<QoRDFGUIAction> actions;
    node.CollectActions(actions);
    for (const QoRDFGUIAction& action : actions)
        if (!action.IsNull() && UINT(action.GetCommandId()) == captionId && !action.NeedsValue())
            RunAction(node, action);
}

void QoRDFView::UpdateCommandAction(UINT captionId, CCmdUI* ui)
{
    if (ui != nullptr)
        ui->Enable(IsCommandActionEnabled(captionId) ? TRUE : FALSE);
}

// --- context menus ---

void QoRDFView::TrackContextMenu(CMenu& menu, CPoint screen)
{
    // The view is the menu's owner window, so the command of the chosen entry is sent to it.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Builds one of two menus: the actions for the grid selection in globals mode, or those of the
// diagram item under the point. The order and the skipping rules used here are repeated in
// OnMenuAction, which turns an id back into an action. Change both together.
void QoRDFView::OnContextMenu(CWnd* /*window*/, CPoint screen)
{
    lastMenuItems.clear();
    // Windows reports a context menu opened from the keyboard with the position (-1, -1).
    const bool fromKeyboard = screen.x == -1 && screen.y == -1;
    CMenu menu;
    menu.CreatePopupMenu();
    // An id of 0 stands for a separator. Separators are recorded in lastMenuItems too, which is
    // why the check near the end looks for an id other than 0.
    auto add = [&](UINT id, const QoString& caption)
    {
        if (id == 0)
            menu.AppendMenu(MF_SEPARATOR);
        else
            menu.AppendMenu(MF_STRING, id, caption.c_str());
        lastMenuItems.emplace_back(id, caption);
    };

    if (globalsMode)
    {
        std::vector<QoRDFGUIAction> actions;
        CollectSelectionActions(actions);
        // Tells OnMenuAction to rebuild its list from the selection and not from the create
        // actions.
        backgroundMenu = false;
        UINT k = 0;
        // k advances only for entries that are added. Of three actions whose second needs a value,
        // the first gets 1039 and the third 1040.
        for (const QoRDFGUIAction& action : actions)
            if (!action.IsNull() && !action.NeedsValue())
                add(kFirstListedAction + k++, action->caption);
        if (lastMenuItems.empty())
            return;
        if (fromKeyboard && upperGrid->GetSafeHwnd() != nullptr)
        {
            CRect rect;
            upperGrid->GetWindowRect(&rect);
            screen = rect.TopLeft();
        }
        TrackContextMenu(menu, screen);
        return;
    }

    POINT client{0, 0};
    if (fromKeyboard)
    {
        // The menu of the focus item, at its top left corner.
        QoRDFView_RelDispVB_Common_RenderData* data = relDisp->GetItemData(relDisp->GetFocusItem());
        if (data == nullptr)
            return;
        POINT offset;
        relDisp->GetScrollOffset(offset, true);
        // The item's rectangle is in content coordinates, so the scroll offset is taken off. A
        // left edge of 200 with an offset of 150 gives 51. The extra 1 puts the point inside the
        // item, so that the hit test below finds it.
        client = POINT{data->rect.left - offset.x + 1, data->rect.top - offset.y + 1};
        screen = CPoint(client);
        if (relDisp->GetSafeHwnd() != nullptr)
            relDisp->ClientToScreen(&screen);
    }
    else
    {
        client = screen;
        if (relDisp->GetSafeHwnd() != nullptr)
            relDisp->ScreenToClient(&client);
    }
    // Kept in content coordinates, so scrolling does not move it off the item. OnMenuAction
    // hit-tests the same point again.
    contextPoint = CPoint(relDisp->ToContent(client));
    QoRelDispRenderItemDataBase* hit = relDisp->HitTest(contextPoint);
    if (hit == nullptr)
        return;
    const QoRDFGUINode node = QoRDFView_NodeOfItem(hit->item);
    if (node.IsNull())
        return;
    std::vector<QoRDFGUIAction> listed;
    node.CollectActions(listed);
    UINT k = 0;
    // GetMenuCommandId may replace the positional id with another one. k advances either way, so a
    // replaced entry still uses up its position and later entries keep theirs.
    for (const QoRDFGUIAction& action : listed)
        if (!action.IsNull() && !action.NeedsValue())
            add(GetMenuCommandId(kFirstListedAction + k++, UINT(action.GetCommandId())), action->caption);
    add(0, QoString());
    // Table entries are numbered by index, gaps included: entry 13 is 1037 whether or not the
    // entries before it are offered.
    QoRDFGUIAction roles[kTableSize];
    node.CollectItemActions(roles);
    for (int32_t i = 0; i < kTableSize; ++i)
        if (!roles[i].IsNull() && !roles[i].NeedsValue())
            add(kFirstTableEntry + UINT(i), roles[i]->caption);
    // The label or comment row under the focus cell offers its own entries.
    if (hit->item == relDisp->GetFocusItem())
    {
        const QoRDFGUINode row = RowNodeOfFocusCell(*relDisp);
        if (!row.IsNull())
        {
            QoRDFGUIAction rowRoles[kTableSize];
            row.CollectItemActions(rowRoles);
            bool separated = false;
            for (const QoRDFGUIAction& action : rowRoles)
                if (!action.IsNull() && !action.NeedsValue())
                {
                    if (!separated)
                        add(0, QoString());
                    separated = true;
                    // k goes on from the node's own actions. If those took 1039 to 1041, the first
                    // row entry is 1042.
                    add(kFirstListedAction + k++, action->caption);
                }
        }
    }
    // Only separators: nothing to offer.
    if (std::none_of(lastMenuItems.begin(), lastMenuItems.end(),
                     [](const auto& item) { return item.first != 0; }))
    {
        lastMenuItems.clear();
        return;
    }
    TrackContextMenu(menu, screen);
}

// Offers the create actions for the kind of item the upper grid lists. The flag set first makes
// OnMenuAction look the id up among create actions.
void QoRDFView::ShowGridBackgroundMenu(CPoint screen)
{
    backgroundMenu = true;
    lastMenuItems.clear();
    if (!documentContext)
        return;
    std::vector<QoRDFGUIAction> actions;
    GetCreateActions(*documentContext, ItemKindOfGridMode(upperGrid->GetMode()), actions);
    CMenu menu;
    menu.CreatePopupMenu();
    UINT k = 0;
    for (const QoRDFGUIAction& action : actions)
        if (!action.IsNull() && !action.NeedsValue())
        {
            // The same numbering as in the other menus, with skipped actions taking no id.
            menu.AppendMenu(MF_STRING, kFirstListedAction + k, action->caption.c_str());
            lastMenuItems.emplace_back(kFirstListedAction + k++, action->caption);
        }
    if (!lastMenuItems.empty())
        TrackContextMenu(menu, screen);
}

void QoRDFView::OnMenuAction(UINT id)
{
    // Ids outside the two blocks are not positions in a menu and are ignored.
    if (id < kFirstTableEntry || id > kLastMenuAction)
        return;
    if (globalsMode)
    {
        // The globals-mode menus have no table entries, so ids below 1039 mean nothing there.
        if (id < kFirstListedAction || !documentContext)
            return;
        // The list the menu showed, rebuilt from the model as it is now.
        std::vector<QoRDFGUIAction> actions;
        if (backgroundMenu)
            GetCreateActions(*documentContext, ItemKindOfGridMode(upperGrid->GetMode()), actions);
        else
            CollectSelectionActions(actions);
        UINT k = 0;
        for (const QoRDFGUIAction& action : actions)
        {
            if (action.IsNull() || action.NeedsValue())
                continue;
            // k counts the usable actions passed so far, so id 1041 picks the third of them (k =
            // 2).
            if (kFirstListedAction + k++ != id)
                continue;
            if (backgroundMenu)
                RunCreateAction(action);
            else
                RunSelectionAction(action);
            return;
        }
        return;
    }
    // The item is found again from the stored point instead of being remembered, so an item that
    // has gone since the menu opened gives no hit.
    QoRelDispRenderItemDataBase* hit = relDisp->HitTest(contextPoint);
    const QoRDFGUINode node = hit != nullptr ? QoRDFView_NodeOfItem(hit->item) : QoRDFGUINode();
    if (node.IsNull())
        return;
    if (id < kFirstListedAction)
    {
        // The range checks above keep the index within 0 to 14.
        const int32_t index = int32_t(id - kFirstTableEntry);
        QoRDFGUIAction roles[kTableSize];
        node.CollectItemActions(roles);
        // The table is collected anew, and an entry that was on offer when the menu opened may be
        // absent now.
        if (roles[index].IsNull() || roles[index].NeedsValue())
            return;
        // A comment added while comments are hidden would be typed into nothing.
        if (index == kAddCommentEntry && !relDisp->GetShowComments())
            relDisp->SetShowComments(true);
        RunAction(node, roles[index]);
        return;
    }
    // Rebuilds the positions in the order in which OnContextMenu numbered them: the node's actions
    // first, then those of the focused row. Each action is paired with its own node, because a row
    // entry must run on the row's statement node and not on the item that was hit.
    std::vector<std::pair<QoRDFGUINode, QoRDFGUIAction>> positions;
    std::vector<QoRDFGUIAction> listed;
    node.CollectActions(listed);
    for (const QoRDFGUIAction& action : listed)
        if (!action.IsNull() && !action.NeedsValue())
            positions.emplace_back(node, action);
    if (hit->item == relDisp->GetFocusItem())
    {
        const QoRDFGUINode row = RowNodeOfFocusCell(*relDisp);
        if (!row.IsNull())
        {
            QoRDFGUIAction rowRoles[kTableSize];
            row.CollectItemActions(rowRoles);
            for (const QoRDFGUIAction& action : rowRoles)
                if (!action.IsNull() && !action.NeedsValue())
                    positions.emplace_back(row, action);
        }
    }
    const size_t k = size_t(id - kFirstListedAction);
    // A position past the end means that the list has become shorter since the menu was shown; the
    // command is then dropped.
    if (k < positions.size())
        RunAction(positions[k].first, positions[k].second);
}

// --- find ---

bool QoRDFView::CanFindNext() const
{
    return !globalsMode && !QoGetTextSearchParams().findText.IsEmpty();
}

void QoRDFView::FindNext()
{
    const QoUtilSearchParams& params = QoGetTextSearchParams();
    if (globalsMode || params.findText.IsEmpty())
        return;
    const bool matchCase = params.matchCase != 0;
    const bool wholeWord = params.wholeWord != 0;
    const bool upward = QoRDFView_FindDlg::GetDirection(params) == 0;
    const QoString pattern = matchCase ? params.findText : Lowered(params.findText);
    relDisp->EndEditing(true);
    // The search runs over laid-out nodes only, so the layout has to be up to date before they are
    // listed.
    relDisp->EnsureLayout(nullptr);
    const std::vector<QoRDFGUINode> items = relDispRendering->GetLaidOutNodes();
    const size_t count = items.size();
    auto matches = [&](size_t index)
    {
        QoRDFView_RelDispVB_Common_RenderData* data =
            relDisp->GetItemData(QoRDFView_ItemOfNode(items[index]));
        // A node without render data has no cells to compare and counts as no match.
        if (data == nullptr)
            return false;
        for (const auto& cell : data->cells)
        {
            // Cells of other types are passed over, so a find never stops at them.
            if (cell.type != QO_CELL_TEXT && cell.type != QO_CELL_RICHTEXT && cell.type != QO_CELL_COMBO)
                continue;
            const QoString text = cell.GetText();
            if (Matches(matchCase ? text : Lowered(text), pattern, wholeWord))
                return true;
        }
        return false;
    };
    // Where the search starts: next to the focus item, wrapping round.
    const QoRelDispItem focus = relDisp->GetFocusItem();
    // count stands for "no focus item among the nodes"; the search then starts at the first node,
    // or at the last when going up.
    size_t focusAt = count;
    for (size_t i = 0; i < count && focus != 0; ++i)
        if (QoRDFView_ItemOfNode(items[i]) == focus)
            focusAt = i;
    size_t start = 0;
    // Both directions wrap. With five nodes, focus at 4 going down starts at 0, and focus at 0
    // going up starts at 4.
    if (focusAt < count)
        start = upward ? (focusAt == 0 ? count - 1 : focusAt - 1) : (focusAt + 1) % count;
    else
        start = upward ? count - 1 : 0;
    long long found = -1;
    if (!upward)
    {
        // The first loop runs from the start to the end, the second from the top again. The focus
        // item is thus reached last, and when it is the only match it is found again and no
        // message appears.
        for (size_t i = start; i < count && found < 0; ++i)
            if (matches(i))
                found = (long long)i;
        for (size_t i = 0; i < count && found < 0; ++i)
            if (matches(i))
                found = (long long)i;
    }
    else
    {
        // The index is signed so that the countdown can go below 0 and end the loop; a size_t
        // would wrap round.
        for (long long i = (long long)start; i >= 0 && found < 0; --i)
            if (matches(size_t(i)))
                found = i;
        for (long long i = (long long)count - 1; i >= 0 && found < 0; --i)
            if (matches(size_t(i)))
                found = i;
    }
    if (found < 0)
    {
        // The message quotes the text as the user typed it, not the lowered pattern.
        QoString format;
        format.LoadString(IDS_RDFVIEW_FIND_NOT_FOUND);
        QoString message;
        message.Format(format.c_str(), params.findText.c_str());
        ShowActionMessage(message);
        return;
    }
    relDisp->SelectAndShow(items[size_t(found)]);
}

void QoRDFView::RunFindDialog()
{
    if (globalsMode)
        return;
    // The dialog gets the same search parameters that FindNext and CanFindNext read.
    QoRDFView_FindDlg dialog(this, &QoGetTextSearchParams(), nullptr);
    dialog.DoModal();
}

void QoRDFView::OnUpdateEditFind(CCmdUI* ui)
{
    ui->Enable(!globalsMode ? TRUE : FALSE);
}

// --- undo, delete, clipboard ---

void QoRDFView::OnUpdateEditUndo(CCmdUI* ui)
{
    QoUndoManager* manager = GetUndoManager();
    // Without an undo manager the command is disabled.
    ui->Enable(manager != nullptr && manager->CanUndo() ? TRUE : FALSE);
}

void QoRDFView::OnUpdateEditRedo(CCmdUI* ui)
{
    QoUndoManager* manager = GetUndoManager();
    ui->Enable(manager != nullptr && manager->CanRedo() ? TRUE : FALSE);
}

bool QoRDFView::CanDelete() const
{
    // The diagram always allows the command. Globals mode needs at least one row and a current
    // resource.
    if (!globalsMode)
        return true;
    return !upperGrid->GetRows().empty() && !upperGrid->GetCurrentResource().IsNull();
}

void QoRDFView::OnEditCopy()
{
    // The clipboard commands act on the focused edit control only, not on diagram items or grid
    // rows.
    CopyInFocusedEdit();
}

void QoRDFView::OnEditCut()
{
    CutInFocusedEdit();
}

void QoRDFView::OnEditPaste()
{
    PasteInFocusedEdit();
}

void QoRDFView::OnUpdateEditCopy(CCmdUI* ui)
{
    // When the helper returns false, it has not answered for the command, and the command is
    // disabled here.
    if (!UpdateEditCommandForFocusedEdit(ui))
        ui->Enable(FALSE);
}

void QoRDFView::OnUpdateEditCut(CCmdUI* ui)
{
    if (!UpdateEditCommandForFocusedEdit(ui))
        ui->Enable(FALSE);
}

void QoRDFView::OnUpdateEditPaste(CCmdUI* ui)
{
    if (!UpdatePasteForFocusedEdit(ui))
        ui->Enable(FALSE);
}

// --- prefixes and base URI ---

bool QoRDFView::CanToggleExpandPrefixes() const
{
    // While an in-place edit is open in the diagram or the upper grid, the prefix mode cannot be
    // switched from the command.
    return documentContext != nullptr && !relDisp->IsEditing() && !upperGrid->IsEditing();
}

void QoRDFView::ToggleExpandPrefixes()
{
    EndEditing(true);
    if (!documentContext)
        return;
    // 1 becomes 0, and any other value becomes 1. The diagram and the grids are refreshed
    // afterwards because both show names in this mode.
    documentContext->SetExpandPrefixes(documentContext->GetExpandPrefixes() == 1 ? 0 : 1);
    relDisp->RefreshRoot();
    RefreshGrids();
    Invalidate(true);
}

void QoRDFView::RunBaseURIDialog()
{
    EndEditing(true);
    QoRDFView_BaseURIDlg dialog(documentContext.get(), this, this);
    dialog.DoModal();
}

// --- printing and export ---

bool QoRDFView::CanSaveDiagramAsImage() const
{
    // Needs the diagram's window as well as a root, while PrintDiagram asks only for a root.
    return !globalsMode && relDisp->GetSafeHwnd() != nullptr && relDisp->HasRoot();
}

bool QoRDFView::SaveDiagramAsImage(const QoString& path)
{
    if (!CanSaveDiagramAsImage())
        return false;
    EndEditing(true);
    QoBitmap logo;
    // The bitmap is loaded only when the setting is on. If loading fails, the image is saved
    // without a logo, with a null pointer passed in its place.
    const bool withLogo = QoRDFView_SettingsDetails::Instance().ShowLogoOnPrint &&
                          logo.LoadResourceBitmap(u"IDB_GENERATED_WITH", nullptr);
    const POINT margin{10, 10};
    if (path.IsEmpty())
        return relDisp->SaveDiagramAsImage(margin, true, withLogo ? &logo : nullptr, nullptr, false, nullptr);
    const std::u16string_view name = path.View();
    // The last four characters choose the format, whatever their case: "Tree.EMF" is saved as a
    // metafile. The length is tested first, since size() - 4 would wrap round for a shorter name.
    const bool emf = name.size() >= 4 && Lowered(QoString(name.substr(name.size() - 4).data(), 4)) == u".emf";
    return relDisp->SaveDiagramToFile(margin, false, path.c_str(), emf, withLogo ? &logo : nullptr, false,
                                      nullptr);
}

void QoRDFView::PrintDiagram()
{
    if (!relDisp->HasRoot())
        return;
    EndEditing(true);
    QoRDFView_PrintView& print = GetPrintView();
    // The print view's window has to exist before printing starts.
    print.EnsureWindow();
    print.PrintWithOptions();
}

QoRDFView_PrintView& QoRDFView::GetPrintView()
{
    // Created on first use, then owned by the view and reused for later prints.
    if (!printView)
        printView = std::make_unique<QoRDFView_PrintView>(this);
    return *printView;
}

// --- the toolkit's context-menu requests ---

void QoRDFView::BindContextMenuRequests()
{
    // Without a toolkit window nothing is bound, so this has to be called once the window exists.
    wxWindow* window = QoGetWxWindow();
    if (window == nullptr)
        return;
    // The request of any pane of the view (the mouse's, or the keyboard's without a position) comes
    // here as WM_CONTEXTMENU, as the panes' own messages would bring it.
    window->Bind(wxEVT_CONTEXT_MENU,
                 [this](wxContextMenuEvent& event)
                 {
                     const wxPoint at = event.GetPosition();
                     const bool keyboard = at == wxDefaultPosition;
                     // Each half of the LPARAM is a 16-bit word. 0xFFFF reads back as -1 when
                     // taken as signed, which gives the (-1, -1) that OnContextMenu takes for the
                     // keyboard.
                     SendMessage(QoRDFView::kContextMenuMessage, 0,
                                 keyboard ? MAKELPARAM(0xFFFF, 0xFFFF) : MAKELPARAM(at.x, at.y));
                 });
}

// --- the application's command ids ---

BEGIN_MESSAGE_MAP(OntoforgeQoRDFView, QoRDFView)
ON_COMMAND(15540, FindNext)
ON_UPDATE_COMMAND_UI(15540, OnUpdateFindNext)
ON_COMMAND(ID_EDIT_CLEAR, OnDelete)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateDelete)
ON_COMMAND(32887, ToggleExpandPrefixes)
ON_UPDATE_COMMAND_UI(32887, OnUpdateExpandPrefixes)
ON_COMMAND(32888, RunBaseURIDialog)
ON_UPDATE_COMMAND_UI(32888, OnUpdateBaseURI)
ON_COMMAND(32899, OnSaveDiagramAsImage)
ON_UPDATE_COMMAND_UI(32899, OnUpdateSaveDiagramAsImage)
ON_COMMAND_RANGE(32873, 32893, OnActionCommand)
ON_UPDATE_COMMAND_UI_RANGE(32873, 32893, OnUpdateActionCommand)
END_MESSAGE_MAP()

void OntoforgeQoRDFView::OnUpdateFindNext(CCmdUI* ui)
{
    ui->Enable(CanFindNext() ? TRUE : FALSE);
}

void OntoforgeQoRDFView::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(CanDelete() ? TRUE : FALSE);
}

void OntoforgeQoRDFView::OnUpdateExpandPrefixes(CCmdUI* ui)
{
    ui->Enable(CanToggleExpandPrefixes() ? TRUE : FALSE);
    const QoRDFDocumentContext* context = GetDocumentContext();
    ui->SetCheck(context != nullptr && context->GetExpandPrefixes() == 0 ? 1 : 0);
}

void OntoforgeQoRDFView::OnUpdateBaseURI(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

void OntoforgeQoRDFView::OnSaveDiagramAsImage()
{
    SaveDiagramAsImage();
}

void OntoforgeQoRDFView::OnUpdateSaveDiagramAsImage(CCmdUI* ui)
{
    ui->Enable(CanSaveDiagramAsImage() ? TRUE : FALSE);
}

void OntoforgeQoRDFView::OnActionCommand(UINT id)
{
    // The command range also covers ids that are not actions, such as 32887 and 32888. For those
    // the caption is 0 and nothing is run.
    const UINT caption = CaptionOfCommand(id);
    if (caption != 0)
        RunCommandAction(caption);
}

void OntoforgeQoRDFView::OnUpdateActionCommand(CCmdUI* ui)
{
    // With a caption of 0, m_bContinueRouting makes MFC go on looking for another handler, so this
    // range does not swallow the update of commands that have their own.
    const UINT caption = CaptionOfCommand(ui->m_nID);
    if (caption == 0)
    {
        // 32887 and 32888 answer for themselves.
        ui->m_bContinueRouting = TRUE;
        return;
    }
    UpdateCommandAction(caption, ui);
}

// OnContextMenu calls this for the node's listed actions. An entry given an id outside 1024 to
// 1074 is not handled by position in OnMenuAction, but by the handler of that command.
UINT OntoforgeQoRDFView::GetMenuCommandId(UINT menuId, UINT captionId)
{
    return MapCommandId(menuId, captionId);
}
