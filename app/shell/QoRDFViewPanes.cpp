/*
 * Lays out the two rows of the globals view and makes the tabs drive the grids. The splitter's
 * size and drag handlers only set flags; RecalcLayout consumes them, turning a drag into a
 * percentage and a resize back into a height. A tab change reaches the splitter as a notification
 * and goes to OnSelChange, which refills the control's own grid and, for an upper tab, rebuilds
 * the sibling's tabs and runs the sibling's OnSelChange in turn. The tab controls keep their own
 * lists of kinds and captions, so all but the placing and painting works without windows.
 */
#include "app/shell/QoRDFViewPanes.h"

#include <algorithm>

#include <wx/notebook.h>

#include "app/shell/QoRDFView.h"
#include "platform/mfc/Dc.h"
#include "rdf/views/QoRDFView_GlobalsGrid.h"

// --- the splitter ---

IMPLEMENT_DYNAMIC(QoRDFView_SplitterWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(QoRDFView_SplitterWnd, CSplitterWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

void QoRDFView_SplitterWnd::OnSize(UINT type, int width, int height)
{
    // Set before the base call, so that a RecalcLayout run from within it already sees the flag.
    // Minimizing or an empty size must not count, or the row would be given a height of zero.
    if (type != SIZE_MINIMIZED && width > 0 && height > 0)
        resized = true;
    CSplitterWnd::OnSize(type, width, height);
}

void QoRDFView_SplitterWnd::StopTracking(BOOL accept)
{
    // As in OnSize, the flag goes first so that a layout started by the base call records the new
    // height. A cancelled drag leaves the share alone.
    if (accept)
        rowTracked = true;
    CSplitterWnd::StopTracking(accept);
}

// Without an owner, a measured window or its own window it stops after the base layout and leaves
// both flags set for a later pass. A drag is handled before a resize, so when both are pending the
// resize uses the new share.
void QoRDFView_SplitterWnd::RecalcLayout()
{
    CSplitterWnd::RecalcLayout();
    if (owner == nullptr || measured == nullptr || GetSafeHwnd() == nullptr)
        return;
    CRect client;
    measured->GetClientRect(&client);
    const int viewHeight = client.Height();
    if (rowTracked)
    {
        int current = 0;
        int minimum = 0;
        GetRowInfo(0, current, minimum);
        // A whole percent, as the user can only aim at a pixel anyway.
        if (viewHeight > 0)
            owner->rowShare = float((current * 100) / viewHeight);
        owner->firstRowHeight = current;
        rowTracked = false;
    }
    if (resized)
    {
        const int height = std::max(0, int(double(viewHeight) * double(owner->rowShare) / 100.0));
        owner->firstRowHeight = height;
        SetRowInfo(0, height, 0);
        // SetRowInfo only records the height; this second pass moves the panes. The call names the
        // base class, since calling the override would recurse.
        CSplitterWnd::RecalcLayout();
        resized = false;
    }
    owner->LayoutCurrentMode();
}

// Tab controls report a new selection to their parent, which is this splitter, so it is passed
// back to the control here. Notifications from other windows go on to the base class.
BOOL QoRDFView_SplitterWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY && lParam != 0)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == TCN_SELCHANGE)
            if (auto* tabs = dynamic_cast<QoRDFView_TabControl*>(CWnd::FromHandle(header->hwndFrom)))
            {
                tabs->OnSelChange();
                if (result != nullptr)
                    *result = 0;
                return TRUE;
            }
    }
    return CSplitterWnd::OnWndMsg(message, wParam, lParam, result);
}

// --- the tab controls ---

IMPLEMENT_DYNCREATE(QoRDFView_TabControl, CTabCtrl)

BEGIN_MESSAGE_MAP(QoRDFView_TabControl, CTabCtrl)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void QoRDFView_TabControl::ClearTabs()
{
    // The two lists run in parallel, one entry per tab, and a position in them is also the tab's
    // index in the window. They must change together.
    kinds.clear();
    captions.clear();
    selected = -1;
    if (GetSafeHwnd() != nullptr)
        DeleteAllItems();
    if (grid != nullptr)
        grid->Refill(QO_GLOBALS_EMPTY);
}

// Adds the tab at the end and selects it if it is the first, but does not fill the grid: the
// caller runs OnSelChange once the tabs are complete.
void QoRDFView_TabControl::AddTab(int32_t kind)
{
    QoString caption;
    const bool hasContext = view != nullptr && view->GetDocumentContext() != nullptr;
    caption.LoadString(
        QoRDFViewTabCaptionId(kind, view != nullptr ? view->GetLanguageLevel() : 0, hasContext));
    const bool first = kinds.empty();
    // The kind must be in the list before PlaceGrid runs below, which reads an empty list as
    // having no tab strip.
    kinds.push_back(kind);
    captions.push_back(caption);
    if (GetSafeHwnd() != nullptr)
    {
        InsertItem(GetItemCount(), caption.c_str());
        // The strip appears with the first tab: the grid moves below it.
        if (first)
            PlaceGrid();
    }
    // The first tab of a control is its selected one, as with the system's control.
    if (first)
        Select(0);
}

// Only moves the selection; the grids follow when OnSelChange is called. A negative index clears
// the stored selection and leaves the window's alone.
void QoRDFView_TabControl::Select(int32_t index)
{
    selected = index;
    if (GetSafeHwnd() != nullptr && index >= 0)
        SetCurSel(index);
}

void QoRDFView_TabControl::SelectTabByKind(int32_t kind)
{
    // A kind that is not among the tabs leaves the selection as it is.
    const auto found = std::find(kinds.begin(), kinds.end(), kind);
    if (found != kinds.end())
        Select(int32_t(found - kinds.begin()));
}

int32_t QoRDFView_TabControl::GetSelectedIndex() const
{
    return selected >= 0 && size_t(selected) < kinds.size() ? selected : -1;
}

int32_t QoRDFView_TabControl::GetSelectedKind() const
{
    const int32_t index = GetSelectedIndex();
    return index < 0 ? -1 : kinds[size_t(index)];
}

QoString QoRDFView_TabControl::GetTabCaption(int32_t index) const
{
    if (index < 0 || size_t(index) >= captions.size())
        return QoString();
    if (GetSafeHwnd() != nullptr)
    {
        const std::u16string shown = QoGetItemText(index);
        return QoString(shown.c_str(), static_cast<long long>(shown.size()));
    }
    return captions[size_t(index)];
}

QoRDFView_GlobalsGrid* QoRDFView_TabControl::GetSiblingGrid() const
{
    return sibling != nullptr ? sibling->grid : nullptr;
}

namespace
{
// Restores a grid's quiet flag when the scope ends.
class QuietGrid
{
public:
    // Remembers the earlier state so that scopes can nest: the lower control's OnSelChange quiets
    // a grid that the upper one has already quieted, and its end leaves the flag on for the outer
    // scope.
    explicit QuietGrid(QoRDFView_GlobalsGrid* grid) : grid(grid), before(grid != nullptr && grid->IsQuiet())
    {
        if (grid != nullptr)
            grid->SetQuiet(true);
    }
    ~QuietGrid()
    {
        if (grid != nullptr)
            grid->SetQuiet(before);
    }
    QuietGrid(const QuietGrid&) = delete;
    QuietGrid& operator=(const QuietGrid&) = delete;

private:
    QoRDFView_GlobalsGrid* grid;
    bool before;
};
} // namespace

void QoRDFView_TabControl::OnSelChange()
{
    // The user's choice arrives through the window: its selection is the one to follow.
    if (GetSafeHwnd() != nullptr && GetCurSel() >= 0)
        selected = GetCurSel();
    // An edit in progress is ended before the refill below replaces the rows it belongs to.
    if (grid != nullptr && grid->IsEditing())
        grid->EndEdit(true, false);
    const int32_t kind = GetSelectedKind();
    // Both controls must name each other as sibling: without one, even a lower tab returns here
    // and its grid is not refilled.
    if (kind < 0 || sibling == nullptr)
        return;
    {
        QuietGrid quiet(sibling->grid);
        switch (kind)
        {
        case QoRDFViewTabClasses:
        case QoRDFViewTabProperties:
        {
            // The order matters: the lower tabs are rebuilt, then this grid is refilled, and only
            // then does the sibling fill its own, since its rows depend on the item selected here.
            // The list of lower kinds must not be empty, as its first entry is selected.
            sibling->ClearTabs();
            const std::vector<int32_t> lower = QoRDFViewLowerTabs(kind);
            for (int32_t lowerKind : lower)
                sibling->AddTab(lowerKind);
            if (grid != nullptr)
                grid->Refill(QoRDFViewGridModeOfTab(kind));
            sibling->SelectTabByKind(lower.front());
            sibling->OnSelChange();
            break;
        }
        case QoRDFViewTabInstances:
        case QoRDFViewTabAllDifferent:
        case QoRDFViewTabOntologies:
            // These kinds have nothing below them; ClearTabs also empties the lower grid.
            sibling->ClearTabs();
            if (grid != nullptr)
                grid->Refill(QoRDFViewGridModeOfTab(kind));
            break;
        case QoRDFViewTabInstancesForClass:
        case QoRDFViewTabClassProperties:
        case QoRDFViewTabDomainsForProperty:
            // A lower tab refills only its own grid. Clearing the sibling here would wipe the
            // upper row, and this is also where the call made by an upper tab ends.
            if (grid != nullptr)
                grid->Refill(QoRDFViewGridModeOfTab(kind));
            break;
        default:
            sibling->ClearTabs();
            break;
        }
    }
    if (grid == nullptr)
        return;
    if (grid->HasSelection())
    {
        QuietGrid quiet(grid);
        grid->SetCurrentCellRaw(grid->GetFirstSelected());
    }
    if (grid->GetSafeHwnd() != nullptr)
        grid->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    grid->NotifyDetailsBar();
}

int QoRDFView_TabControl::GetTabStripHeight() const
{
    // Zero without a notebook or pages, so that PlaceGrid reserves no strip.
    auto* book = dynamic_cast<wxNotebook*>(QoGetNative());
    if (book == nullptr || book->GetPageCount() == 0)
        return 0;
    // The notebook's own answer for an empty page, before and after the toolkit has placed the first
    // page: the page, once placed, starts a pixel higher, and a grid placed before that and again
    // after it (a layout of the frame later on) moved by that pixel.
    if (const int height = book->CalcSizeFromPage(wxSize(0, 0)).y; height > 0)
        return height;
    return book->GetCharHeight() + 12;
}

void QoRDFView_TabControl::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    // The control handles its new size first, then the grid is fitted to the result.
    Default();
    PlaceGrid();
}

void QoRDFView_TabControl::PlaceGrid()
{
    if (GetSafeHwnd() == nullptr || grid == nullptr || grid->GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    if (kinds.empty())
        grid->MoveWindow(&client, TRUE);
    CRect area = client;
    // With a client area of 300 by 200 and a strip of 28, the grid's top is 3 + 28 + 2 = 33 and
    // its bottom 197, so it gets 294 by 164. If no height is left, this move is skipped.
    area.DeflateRect(3, 3);
    area.top += GetTabStripHeight() + 2;
    if (area.top < area.bottom)
        grid->MoveWindow(&area, TRUE);
}

BOOL QoRDFView_TabControl::OnEraseBkgnd(CDC* dc)
{
    if (dc == nullptr)
        return FALSE;
    // The grid paints itself: only the frame around it is filled.
    if (grid != nullptr && grid->GetSafeHwnd() != nullptr && grid->IsWindowVisible())
    {
        CRect child;
        grid->GetWindowRect(&child);
        // The window rectangle is in screen coordinates, while the clip region needs the control's
        // own.
        ScreenToClient(&child);
        dc->ExcludeClipRect(&child);
    }
    CRect area;
    GetClientRect(&area);
    dc->FillSolidRect(&area, GetSysColor(COLOR_BTNFACE));
    // Tells the system that the background is done, so that no default erase follows.
    return TRUE;
}
