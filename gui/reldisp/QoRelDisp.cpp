/*
 * Keeps the selection, focus, scrolling, editing and animation of a window of items, while a
 * rendering object works out their places and holds their render records. Content coordinates are
 * client coordinates plus the scroll offset, and painting or printing modes can replace that
 * offset. RequestLayout only marks a layout as due and EnsureLayout carries it out; Relayout then
 * drops selected or focused items that no longer have a usable record, updates the scroll bars and
 * restarts the animation timer. An embedded window passes its redraw requests to the window around
 * it. The renderer must be set before items are laid out or looked up.
 */
#include "gui/reldisp/QoRelDisp.h"

#include "gui/reldisp/QoRelDispDragDrop.h"
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"
#include "gui/controls/QoMemDC.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispLayer.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "gui/reldisp/QoRelDispScrollBar.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WindowFunctions.h"

#include <algorithm>
#include <cmath>

// In the map below, WM_ERASEBKGND answers 1 so that the default handling does not fill the
// background ahead of WM_PAINT. WM_MOUSEWHEEL carries a point in screen coordinates, whereas the
// button, move and hover messages carry client points.
IMPLEMENT_DYNAMIC(QoRelDisp, CWnd)

BEGIN_MESSAGE_MAP(QoRelDisp, CWnd)
QO_MSG_ENTRY(WM_PAINT, self->OnPaint(); return 0;)
QO_MSG_ENTRY(WM_PRINTCLIENT, return self->OnPrintClient(reinterpret_cast<HDC>(wParam));)
QO_MSG_ENTRY(WM_ERASEBKGND, return 1;)
QO_MSG_ENTRY(WM_SIZE, self->OnSize(UINT(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)
QO_MSG_ENTRY(WM_HSCROLL, self->Scroll(SB_HORZ, LOWORD(wParam), 1); return 0;)
QO_MSG_ENTRY(WM_VSCROLL, self->Scroll(SB_VERT, LOWORD(wParam), 1); return 0;)
QO_MSG_ENTRY(WM_KEYDOWN, self->OnKeyDownMessage(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
QO_MSG_ENTRY(WM_KEYUP, self->OnKeyUpMessage(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
QO_MSG_ENTRY(WM_CHAR, self->OnCharMessage(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
QO_MSG_ENTRY(WM_GETDLGCODE, return self->Default() | DLGC_WANTARROWS | DLGC_WANTCHARS;)
QO_MSG_ENTRY(WM_LBUTTONDOWN,
             self->OnLButtonDownMessage(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_LBUTTONUP,
             self->OnLButtonUpMessage(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_LBUTTONDBLCLK,
             self->OnLButtonDblClkMessage(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_RBUTTONDOWN,
             self->OnRButtonDownMessage(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_MOUSEMOVE,
             self->OnMouseMoveMessage(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_MOUSEWHEEL, self->OnMouseWheelMessage(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam),
                                                      POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 1;)
QO_MSG_ENTRY(WM_MOUSEHWHEEL, self->OnMouseHWheelMessage(GET_WHEEL_DELTA_WPARAM(wParam)); return 1;)
QO_MSG_ENTRY(WM_SETFOCUS, self->OnSetFocusMessage(); return 0;)
QO_MSG_ENTRY(WM_KILLFOCUS, self->OnKillFocusMessage(reinterpret_cast<HWND>(wParam)); return 0;)
QO_MSG_ENTRY(WM_MOUSELEAVE, self->OnMouseLeaveMessage(); return 0;)
QO_MSG_ENTRY(WM_MOUSEHOVER, self->OnHover(self->ToContent(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
             return 0;)
QO_MSG_ENTRY(WM_TIMER, self->OnTimerMessage(UINT_PTR(wParam)); return 0;)
ON_COMMAND_RANGE(QoRelDisp::kFirstLayerCommand, QoRelDisp::kLastLayerCommand, OnLayerCommand)
ON_UPDATE_COMMAND_UI_RANGE(QoRelDisp::kFirstLayerCommand, QoRelDisp::kLastLayerCommand, OnUpdateLayerCommand)
END_MESSAGE_MAP()

void QoRelDispItemDataSource::SetZoom(float newZoom, bool relayout)
{
    // Stored first, so that whatever runs while the edit ends, and in NotifyZoomChanged, already
    // sees the new zoom.
    zoom = newZoom;
    if (editing && editingView != nullptr)
        editingView->EndCurrentEdit(true);
    NotifyZoomChanged();
    CWnd* window = GetWindow();
    // Without a window only the value changes. With one, the repaint is asked for even when the
    // caller does not want a new layout.
    if (window != nullptr && window->GetSafeHwnd() != nullptr)
    {
        if (relayout)
            RelayoutAll(nullptr);
        InvalidateAll();
    }
}

// Outside painting the system is asked each time. During painting the first answer is kept, so one
// paint draws with one focus state; paintFocusKnown must be cleared before the next paint, or a
// focus change would not show.
bool QoRelDispItemDataSource::WindowHasFocus()
{
    CWnd* window = GetWindow();
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return false;
    if (!painting)
        return CWnd::GetFocus() == window;
    if (!paintFocusKnown)
    {
        paintFocus = CWnd::GetFocus() == window;
        paintFocusKnown = true;
    }
    return paintFocus;
}

// The whole client area, or an empty rectangle without a window. QoRelDisp takes its scroll bars
// off in its own version.
void QoRelDispItemDataSource::GetItemAreaRect(RECT& out)
{
    out = RECT{};
    if (CWnd* window = GetWindow(); window != nullptr && window->GetSafeHwnd() != nullptr)
        window->GetClientRect(&out);
}

void QoRelDispItemDataSource::RedrawWindow(UINT flags)
{
    if (CWnd* window = GetWindow(); window != nullptr && window->GetSafeHwnd() != nullptr)
        window->RedrawWindow(nullptr, nullptr, flags);
}

QoRelDisp::QoRelDisp(QoRelDispRenderingBase* base)
    : renderingBase(base), hoverTip(std::make_unique<QoRelDispDragOverDataTipWnd>()),
      dragOverTip(std::make_unique<QoRelDispDragOverDataTipWnd>())
{
    clipFormat = GetSharedClipFormat();
    scrollBarSize = QoRelDispScrollBar::kThickness;
    // The renderer may be null at this point, but layout, hit testing and expansion use it without
    // a check, so it has to be there before they run.
    if (renderingBase != nullptr)
        renderingBase->SetWindow(this);
}

QoRelDisp::~QoRelDisp()
{
    // An overview that shows this window must not keep it.
    SetOverviewWindow(nullptr);
    // The tips and the drop target refer to this window: they go first.
    hoverTip.reset();
    dragOverTip.reset();
    dropTarget.reset();
    // The bars are children of this window: they go before it.
    hScrollBar.reset();
    vScrollBar.reset();
    // Done here while this class's members still exist, because destroying a window sends messages
    // that its handlers may receive.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

bool QoRelDisp::Create(CWnd* parent, int x, int y, int cx, int cy, bool hScroll, bool vScroll, UINT id,
                       bool left, DWORD style, DWORD exStyle)
{
    static LPCWSTR className = nullptr;
    // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and the double-click entry of the
    // message map would never run.
    if (className == nullptr)
        className = AfxRegisterWndClass(CS_DBLCLKS | CS_PARENTDC);
    leftScrollBar = left;
    style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;
    if (leftScrollBar)
        exStyle |= WS_EX_LEFTSCROLLBAR;
    const RECT rect{x, y, x + cx, y + cy};
    if (!CreateEx(exStyle, className, nullptr, style, rect, parent, id))
        return false;
    hScrollBar = std::make_unique<QoRelDispScrollBar>(this);
    vScrollBar = std::make_unique<QoRelDispScrollBar>(this);
    const RECT barRect{0, 0, cx, cy};
    hScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, barRect, this, 0);
    vScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, barRect, this, 0);
    ShowScrollBar(SB_HORZ, hScroll);
    hScrollWanted = hScrollShown = hScroll;
    ShowScrollBar(SB_VERT, vScroll);
    vScrollWanted = vScrollShown = vScroll;
    // The client size is derived from the outer size: a border takes one pixel on each side, a
    // client edge two. A cx of 200 gives 198 with WS_BORDER and 196 with WS_EX_CLIENTEDGE; if both
    // are set, only the border is counted.
    int width = cx;
    int height = cy;
    if ((style & WS_BORDER) != 0)
        width -= 2, height -= 2;
    else if ((exStyle & WS_EX_CLIENTEDGE) != 0)
        width -= 4, height -= 4;
    // A WM_SIZE sent during CreateEx came before the bars existed, so sizing is run again now that
    // they do.
    OnSize(SIZE_RESTORED, width, height);
    OnCreated();
    return true;
}

// Any axis other than SB_HORZ gives the vertical bar. The result is null before Create, and the
// window keeps ownership.
CScrollBar* QoRelDisp::GetScrollBar(int axis) const
{
    return axis == SB_HORZ ? hScrollBar.get() : vScrollBar.get();
}

// With relayout false only the flag changes, and the caller has to see to the layout.
void QoRelDisp::SetVertical(bool isVertical, bool relayout)
{
    vertical = isVertical;
    if (relayout)
    {
        RelayoutAll(nullptr);
        Invalidate(true);
    }
}

void QoRelDisp::SetAxisDirection(int axis, int direction)
{
    // Reduced to exactly 1 or -1, with 0 counting as 1, because MapArrowKey compares against -1.
    axisDirection[axis == 0 ? 0 : 1] = direction < 0 ? -1 : 1;
    if (m_hWnd != nullptr)
    {
        RelayoutAll(nullptr);
        Invalidate(true);
    }
}

// The validation runs but its result is ignored, so the edit ends even with bad input;
// EndEditValidated can refuse.
void QoRelDisp::EndEditForced(bool commit)
{
    if (!editing || editingView == nullptr)
        return;
    editingView->ValidateEdit(commit);
    editingView->EndCurrentEdit(commit);
}

// False means either that no edit is open or that the view insists on valid input and did not get
// it; in the second case the edit stays open. Invalid input still ends the edit if the view does
// not insist.
bool QoRelDisp::EndEditValidated(bool commit)
{
    if (!editing || editingView == nullptr)
        return false;
    const bool valid = editingView->ValidateEdit(commit);
    if (editingView->RequiresValidInput() && !valid)
        return false;
    editingView->EndCurrentEdit(commit);
    return true;
}

RECT QoRelDisp::GetVisibleContentRect()
{
    if (printing)
        return printRect;
    RECT area;
    GetItemAreaRect(area);
    POINT offset;
    GetScrollOffset(offset, false);
    // Only the size of the area is used, so a scroll bar on the left does not shift the result.
    // Offset (100, 50) with an area of 300 by 200 gives {100, 50, 400, 250}.
    return RECT{offset.x, offset.y, offset.x + (area.right - area.left), offset.y + (area.bottom - area.top)};
}

void QoRelDisp::UnzoomRect(RECT& rect) const
{
    // A zoom of 0 leaves the rectangle as it is instead of dividing by it. Otherwise results are
    // cut toward zero: 100 at zoom 1.5 becomes 66.
    if (zoom == 0.0f)
        return;
    rect.left = LONG(rect.left / zoom);
    rect.top = LONG(rect.top / zoom);
    rect.right = LONG(rect.right / zoom);
    rect.bottom = LONG(rect.bottom / zoom);
}

// Returns 0 for out of sight, 1 for partly and 2 for wholly visible. With 0 to 100 visible, an
// item from 80 to 120 shows 20 of its 40 units and gives 1. Rectangles that merely touch, and
// empty ones, give 0.
int QoRelDisp::GetRectVisibility(const RECT& contentRect)
{
    const RECT visible = GetVisibleContentRect();
    const LONG left = std::max(visible.left, contentRect.left);
    const LONG right = std::min(visible.right, contentRect.right);
    const LONG top = std::max(visible.top, contentRect.top);
    const LONG bottom = std::min(visible.bottom, contentRect.bottom);
    if (right <= left || bottom <= top)
        return 0;
    if (right - left == contentRect.right - contentRect.left &&
        bottom - top == contentRect.bottom - contentRect.top)
        return 2;
    return 1;
}

// Climbs through nested embedded windows to the outermost one. An embedded window whose parent is
// not a QoRelDisp counts as its own root.
CWnd* QoRelDisp::GetRootWindow()
{
    if (!embedded)
        return this;
    if (auto* parent = dynamic_cast<QoRelDisp*>(GetParent()))
        return parent->GetRootWindow();
    return this;
}

void QoRelDisp::OnContentMouseMove(POINT contentPoint)
{
    renderingBase->OnMouseHover(contentPoint);
}

// With a scrollBarSize of 16 and a client area of 400 by 300, both bars leave {0, 0, 384, 284}, or
// {16, 0, 400, 284} with the vertical bar on the left. Printing uses the full client area.
void QoRelDisp::GetItemAreaRect(RECT& out)
{
    out = RECT{};
    if (m_hWnd == nullptr)
        return;
    GetClientRect(&out);
    if (printing)
        return;
    if (IsScrollBarVisible(SB_VERT))
    {
        if (leftScrollBar)
            out.left += scrollBarSize;
        else
            out.right -= scrollBarSize;
    }
    if (IsScrollBarVisible(SB_HORZ))
        out.bottom -= scrollBarSize;
}

// Last means last in the order of the render records, so an item without a record never qualifies.
bool QoRelDisp::IsLastItem(QoRelDispItem item)
{
    const auto& data = renderingBase->GetRenderData();
    return !data.empty() && data.back() != nullptr && data.back()->item == item;
}

QoRelDispRenderItemDataBase* QoRelDisp::HitTest(POINT contentPoint)
{
    return renderingBase->ItemAtPoint(contentPoint);
}

QoRelDispRenderItemDataBase* QoRelDisp::FindRenderData(QoRelDispItem item, bool wantLink, bool skipHidden,
                                                       bool skipLocked)
{
    return renderingBase->FindRenderData(item, wantLink, skipHidden, skipLocked);
}

// This is narrower than membership in the selection list: it is false while printing, and false
// for an item whose layer is hidden or locked although the list still holds it. Code that changes
// the list therefore searches the list itself.
bool QoRelDisp::IsItemSelected(QoRelDispItem item)
{
    if (printing)
        return false;
    if (std::find(selection.begin(), selection.end(), item) == selection.end())
        return false;
    if (AreLayersEnabled())
    {
        if (QoRelDispItemViewBase_NoCellId* view = GetItemView(item))
            if (QoRelDispLayer* layer = view->GetItemLayer(item, view, 0))
                return layer->visible && !layer->locked;
    }
    return true;
}

void QoRelDisp::EnsureItemVisible(QoRelDispItem item, bool expanded)
{
    renderingBase->ScrollItemIntoView(item, expanded);
}

void QoRelDisp::OnItemExpansionChanged(QoRelDispItem item, bool expanded)
{
    if (expanded)
        OnItemExpanded(item);
    else
        OnItemCollapsed(item);
}

void QoRelDisp::OnItemExpanded(QoRelDispItem item)
{
    if (IsItemExpanded(item))
        Relayout(nullptr, false);
}

// Deletes the render records of everything that was showing below the item, then lays out the
// rest. Nothing happens if the item still reports itself as expanded.
void QoRelDisp::OnItemCollapsed(QoRelDispItem item)
{
    if (IsItemExpanded(item))
        return;
    std::vector<QoRelDispItem> gone;
    // The item's own state is not tested in there, so its children are found although it is
    // already collapsed.
    CollectVisibleDescendants(item, gone);
    // Sorted for the binary searches in the loop.
    std::sort(gone.begin(), gone.end());
    auto& data = renderingBase->GetRenderData();
    for (size_t i = 0; i < data.size();)
    {
        QoRelDispRenderItemDataBase* d = data[i];
        if (d == nullptr || !std::binary_search(gone.begin(), gone.end(), d->item))
        {
            // The index moves on only when a record is kept, since erasing one brings the next
            // record to the same index.
            ++i;
            continue;
        }
        const QoRelDispItem goneItem = d->item;
        if (auto it = std::find(selection.begin(), selection.end(), goneItem); it != selection.end())
        {
            // Taken out before the call, so the handler sees a selection without the item.
            selection.erase(it);
            OnItemDeselected(goneItem);
            Invalidate(true);
        }
        // The map entry is cleared only if it points to this very record; it may point to another
        // record of the same item.
        if (QoRelDispRenderItemDataBase** slot = data.itemMap.FindSlot(goneItem);
            slot != nullptr && *slot == d)
            *slot = nullptr;
        delete d;
        data.erase(data.begin() + std::ptrdiff_t(i));
    }
    // Entries set to none above are dropped so that lookups never see a deleted object.
    data.itemMap.EraseNull();
    data.NoteChanged();
    // The layout comes first because the extent is computed from the records that remain, at their
    // new places.
    Relayout(nullptr, true);
    renderingBase->SetExtent(renderingBase->ComputeExtent());
}

// Rebuilds this one item where it stands; its neighbours are not laid out again, only the total
// extent is updated.
void QoRelDisp::RefreshItem(QoRelDispItem item, CDC* dc, bool keepState)
{
    RecreateItemView(item, dc, keepState);
    renderingBase->UpdateExtent();
    // A kept picture no longer shows the item.
    ++layouts;
    contentChanged = true;
}

void QoRelDisp::InvalidateAll()
{
    if (m_hWnd != nullptr)
        CWnd::InvalidateRect(nullptr, TRUE);
}

// The offset is taken less the left bar, which moves the result past that bar: content x 50 at
// scroll position 20 with a left bar of 16 gives 50 - (20 - 16) = 46.
void QoRelDisp::InvalidateContentRect(const RECT& contentRect)
{
    if (m_hWnd == nullptr)
        return;
    POINT offset;
    GetScrollOffset(offset, true);
    RECT r{contentRect.left - offset.x, contentRect.top - offset.y, contentRect.right - offset.x,
           contentRect.bottom - offset.y};
    if (!embedded)
    {
        CWnd::InvalidateRect(&r, TRUE);
        return;
    }
    // An embedded window invalidates its root instead. The rectangle is first cut to this window's
    // item area, or it could reach parts of the root outside this window, and then converted by
    // way of screen coordinates.
    RECT area;
    GetItemAreaRect(area);
    RECT clipped;
    if (!::IntersectRect(&clipped, &r, &area))
        return;
    ClientToScreen(&clipped);
    CWnd* root = GetRootWindow();
    root->ScreenToClient(&clipped);
    root->InvalidateRect(&clipped, TRUE);
}

// Climbs one embedding level per call, so the outermost window does the redraw with the same
// flags.
void QoRelDisp::RedrawWindow(UINT flags)
{
    if (m_hWnd == nullptr)
        return;
    if (embedded)
    {
        if (auto* parent = dynamic_cast<QoRelDisp*>(GetParent()))
        {
            parent->RedrawWindow(flags);
            return;
        }
    }
    CWnd::RedrawWindow(nullptr, nullptr, flags);
}

int QoRelDisp::GetLeftScrollBarWidth() const
{
    return leftScrollBar && IsScrollBarVisible(SB_VERT) ? scrollBarSize : 0;
}

// A record that has a parent item starts at the corner of printRect, whether or not printing is
// on; others follow the scroll offset.
void QoRelDisp::GetItemOrigin(POINT& out, const QoRelDispRenderItemDataBase* data, bool lessLeftBar)
{
    if (data != nullptr && data->parentItem != 0)
    {
        out = POINT{printRect.left, printRect.top};
        return;
    }
    GetScrollOffset(out, lessLeftBar);
}

// The partial paint offset applies only when neither printing nor painting the whole extent; those
// two modes take their origin from the function below.
void QoRelDisp::GetScrollOffset(POINT& out, bool lessLeftBar)
{
    if (partialPaint && !paintWholeExtent && !printing)
    {
        out = partialOffset;
        if (lessLeftBar)
            out.x -= GetLeftScrollBarWidth();
        return;
    }
    GetScrollOffsetNoPartial(out, lessLeftBar);
}

// Painting the whole extent comes before printing, and printing before the scroll position. The
// left bar is taken off only in the last case, as the first two do not depend on the bars.
void QoRelDisp::GetScrollOffsetNoPartial(POINT& out, bool lessLeftBar)
{
    if (paintWholeExtent)
    {
        const RECT extent = renderingBase->GetDisplayExtent();
        out = POINT{extent.left, extent.top};
        return;
    }
    if (printing)
    {
        out = POINT{printRect.left, printRect.top};
        return;
    }
    GetScrollPos(out);
    if (lessLeftBar)
        out.x -= GetLeftScrollBarWidth();
}

// How far the partial paint is displaced from the normal origin: a partial offset of (0, 120) at
// scroll position (0, 100) gives (0, 20). It is zero when printing or painting the whole extent,
// as both offsets are then the same.
void QoRelDisp::GetPartialPaintOffset(POINT& out)
{
    out = POINT{};
    if (!partialPaint)
        return;
    POINT withPartial;
    POINT without;
    GetScrollOffset(withPartial, false);
    GetScrollOffsetNoPartial(without, false);
    out = POINT{withPartial.x - without.x, withPartial.y - without.y};
}

bool QoRelDisp::IsActive()
{
    // A disabled window is never active, even during an edit. Otherwise an edit, the ending of one
    // or a focused embedded child counts as well as the focus itself.
    if (m_hWnd != nullptr && !IsWindowEnabled())
        return false;
    return (m_hWnd != nullptr && CWnd::GetFocus() == this) || editing || endingEdit ||
           IsEmbeddedChildFocused();
}

void QoRelDisp::OnFocusGained()
{
    if (embedded)
        if (auto* parent = dynamic_cast<QoRelDisp*>(GetParent()))
            parent->SetEmbeddedChildFocused(true);
}

void QoRelDisp::OnFocusLost()
{
    if (embedded)
        if (auto* parent = dynamic_cast<QoRelDisp*>(GetParent()))
            parent->SetEmbeddedChildFocused(false);
}

void QoRelDisp::OnMouseLeft()
{
    renderingBase->OnMouseLeave();
}

// Lists each parent before its children. A collapsed child is listed itself, but nothing below it.
void QoRelDisp::CollectVisibleDescendants(QoRelDispItem item, std::vector<QoRelDispItem>& out)
{
    std::vector<QoRelDispItem> children;
    GetChildren(item, children);
    for (QoRelDispItem child : children)
    {
        out.push_back(child);
        if (IsItemExpanded(child))
            CollectVisibleDescendants(child, out);
    }
}

// A direct call also cancels a waiting layout request. The steps after LayoutItems depend on its
// fresh records, so they must stay behind it.
void QoRelDisp::Relayout(CDC* dc, bool full)
{
    ++layouts;
    laidOutOnce = true;
    layoutPending = layoutFull = false;
    RECT visible;
    GetItemAreaRect(visible);
    ResetItemViewCaches();
    // For each shown bar the range changes from client to content coordinates: position 200 with a
    // page of 300 gives 200 to 500. An axis without a bar keeps the client range.
    if (hScrollShown)
    {
        visible.left = GetScrollPos(SB_HORZ);
        SCROLLINFO info{};
        GetScrollInfo(SB_HORZ, info, SIF_PAGE);
        visible.right = visible.left + LONG(info.nPage);
    }
    if (vScrollShown)
    {
        visible.top = GetScrollPos(SB_VERT);
        SCROLLINFO info{};
        GetScrollInfo(SB_VERT, info, SIF_PAGE);
        visible.bottom = visible.top + LONG(info.nPage);
    }
    if (dc != nullptr || m_hWnd == nullptr)
        renderingBase->LayoutItems(dc, visible, full);
    else
    {
        // The block limits the life of this device context, so it is released as soon as the
        // layout is done.
        CClientDC clientDC(this);
        renderingBase->LayoutItems(&clientDC, visible, full);
    }
    OnItemViewRecreated(0);
    PurgeSelection();
    // Printing keeps the focus item even when it has no record in the printed layout.
    if (focusItem != 0 && !printing && FindRenderData(focusItem, false, true, false) == nullptr)
        SetFocusItem(0);
    UpdateScrollBars();
    Invalidate(true);
    contentChanged = true;
    if (scrollItemAfterLayout != 0)
    {
        const QoRelDispItem item = scrollItemAfterLayout;
        // Cleared before the call, so that a layout started while scrolling does not handle the
        // same item again.
        scrollItemAfterLayout = 0;
        BringItemIntoView(item, nullptr);
    }
    RescheduleAnimation();
}

void QoRelDisp::RegisterAnimatedItem(QoRelDispItem item, QoRelDispItemViewBase_NoCellId* view)
{
    // The first registration holds; a different view passed later for the same item is ignored.
    if (animatedItems.count(item) != 0)
        return;
    animatedItems.emplace(item, view);
    RescheduleAnimation();
}

// Advances every registered animation and sets the timer for the earliest next frame, with 40
// milliseconds as the longest wait. Items due in 100 and 25 give 25; one due in 100 alone gives
// 40. Returns 0, with the timer stopped, when nothing is running.
unsigned QoRelDisp::RescheduleAnimation()
{
    unsigned interval = 40;
    bool any = false;
    std::map<QoRelDispItem, QoRelDispItemViewBase_NoCellId*> running;
    for (const auto& [item, view] : animatedItems)
    {
        QoRelDispRenderItemDataBase* data = FindRenderData(item, false, true, true);
        if (data == nullptr)
        {
            // An item that has no record, or is hidden or locked, has its animation stopped and is
            // left out of the new map.
            if (view != nullptr)
                view->StopAnimations(item);
            continue;
        }
        const unsigned next = data->itemView != nullptr ? data->itemView->AdvanceAnimations(item) : 0;
        // A finished item has no next frame: it must not bring the timer down to zero.
        if (next == 0)
            continue;
        interval = std::min(interval, next);
        any = true;
        running.emplace(item, view);
    }
    // Only items with a further frame were copied, so finished ones leave the map here.
    animatedItems = std::move(running);
    if (m_hWnd != nullptr)
    {
        KillTimer(kAnimationTimer);
        if (any)
            SetTimer(kAnimationTimer, interval, nullptr);
    }
    return any ? interval : 0;
}

void QoRelDisp::RequestLayout(bool full, bool redraw)
{
    layoutPending = true;
    layoutFull = full;
    if (redraw)
        Invalidate(true);
}

bool QoRelDisp::EnsureLayout(CDC* dc)
{
    if (!layoutPending)
        return true;
    layoutPending = false;
    if (layoutFull)
    {
        Relayout(dc, true);
        // Relayout updated the scroll bars before the extent was refreshed, so a full layout
        // updates them once more.
        renderingBase->UpdateExtent();
        UpdateScrollBars();
    }
    else
        Relayout(dc, false);
    layoutFull = false;
    return true;
}

// Builds a new render record for one item at its old position and puts it in the same slot of the
// list. Returns null if the item has no record or view, or if the view builds nothing;
// OnItemViewRecreated is called in each case.
QoRelDispRenderItemDataBase* QoRelDisp::RecreateItemView(QoRelDispItem item, CDC* dc, bool keepState)
{
    auto& data = renderingBase->GetRenderData();
    QoRelDispRenderItemDataBase* old = renderingBase->FindRenderData(item, false, false, false);
    const size_t index = data.FindFirstOf(item);
    QoRelDispItemViewBase_NoCellId* view = GetItemView(item);
    ResetItemViewCaches();
    if (old == nullptr || view == nullptr || index >= data.size())
    {
        OnItemViewRecreated(item);
        return nullptr;
    }
    // Copied now, because the old record may be gone once it is replaced.
    const POINT origin{old->rect.left, old->rect.top};
    const POINT directions{axisDirection[0], axisDirection[1]};
    QoRelDispRenderItemDataBase* built = nullptr;
    if (dc != nullptr || m_hWnd == nullptr)
        built = view->BuildRenderData(item, old->parentItem, origin, directions, dc);
    else
    {
        CClientDC clientDC(this);
        built = view->BuildRenderData(item, old->parentItem, origin, directions, &clientDC);
    }
    if (built != nullptr)
    {
        // The layer is carried over in any case, the linked state only on request.
        built->layer = old->layer;
        if (keepState)
            built->linked = old->linked;
        // The view may hand back the record it already had; then there is nothing to replace and
        // only the change is noted.
        if (built != old)
            data.Replace(index, built);
        else
            data.NoteChanged();
    }
    view->OnRenderDataPlaced(item, renderingBase, built, POINT{1, 1}, nullptr);
    OnItemViewRecreated(item);
    return built;
}

bool QoRelDisp::HasChildren(QoRelDispItem item)
{
    std::vector<QoRelDispItem> children;
    GetChildren(item, children);
    return !children.empty();
}

void QoRelDisp::ExpandAllBelow(QoRelDispItem item)
{
    ExpandRecursive(item, {});
}

void QoRelDisp::CollapseAllBelow(QoRelDispItem item)
{
    CollapseRecursive(item, {});
}

// The visited list is passed by value, so it holds just the path from the start down to this item.
// That ends a loop in the model, while an item reached by two paths is handled on both. Children
// without children of their own are not touched.
void QoRelDisp::ExpandRecursive(QoRelDispItem item, std::vector<QoRelDispItem> visited)
{
    if (item == 0 || std::find(visited.begin(), visited.end(), item) != visited.end())
        return;
    visited.push_back(item);
    SetItemExpanded(item, true);
    std::vector<QoRelDispItem> children;
    GetChildren(item, children);
    for (QoRelDispItem child : children)
        if (HasChildren(child))
            ExpandRecursive(child, visited);
}

void QoRelDisp::CollapseRecursive(QoRelDispItem item, std::vector<QoRelDispItem> visited)
{
    if (item == 0 || std::find(visited.begin(), visited.end(), item) != visited.end())
        return;
    visited.push_back(item);
    std::vector<QoRelDispItem> children;
    GetChildren(item, children);
    for (QoRelDispItem child : children)
        if (HasChildren(child))
            CollapseRecursive(child, visited);
    // Items are collapsed from the deepest upward, the reverse of the order in ExpandRecursive.
    SetItemExpanded(item, false);
}

// Turns a pressed arrow into the arrow that has the same meaning in the upright, unmirrored
// layout. The axes are swapped first and the directions applied to the result: with vertical off
// and axisDirection[1] at -1, VK_RIGHT becomes VK_DOWN and then VK_UP. Other keys pass through.
UINT QoRelDisp::MapArrowKey(UINT key)
{
    if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN)
        return key;
    if (!vertical)
    {
        switch (key)
        {
        case VK_LEFT:
            key = VK_UP;
            break;
        case VK_UP:
            key = VK_LEFT;
            break;
        case VK_RIGHT:
            key = VK_DOWN;
            break;
        default:
            key = VK_RIGHT;
            break;
        }
    }
    if (axisDirection[0] == -1 && (key == VK_LEFT || key == VK_RIGHT))
        key = key == VK_LEFT ? VK_RIGHT : VK_LEFT;
    if (axisDirection[1] == -1 && (key == VK_UP || key == VK_DOWN))
        key = key == VK_UP ? VK_DOWN : VK_UP;
    return key;
}

void QoRelDisp::Invalidate(bool erase)
{
    if (suppressInvalidate || m_hWnd == nullptr)
        return;
    // The parent is asked instead of this window, and an embedded parent passes the request
    // further up.
    if (embedded && GetParent() != nullptr)
    {
        GetParent()->Invalidate(erase);
        return;
    }
    CWnd::InvalidateRect(nullptr, erase);
}

// --- selection ---

void QoRelDisp::SelectItem(QoRelDispItem item, bool clearOthers, bool shiftRange)
{
    // A negative key state means that Shift is down. Without it, or when the caller wants no
    // range, the old anchor is forgotten and the next range starts afresh.
    if (!(shiftRange && GetKeyState(VK_SHIFT) < 0))
    {
        anchorSnapshot.clear();
        anchorItem = 0;
    }
    if (shiftRange && anchorItem != 0 && multiSelect)
    {
        renderingBase->SelectRange(item);
        SetFocusItem(item);
        return;
    }
    // The other items go if the caller asks or if only one may be selected. In single selection,
    // an item that already counts as selected skips this block.
    if ((multiSelect || !IsItemSelected(item)) && (clearOthers || !multiSelect) && !selection.empty())
    {
        const bool wasSelected = std::find(selection.begin(), selection.end(), item) != selection.end();
        // Copied first, because the handlers are called only after the list has been reduced. With
        // A, B and C selected, choosing B leaves B and reports A and C.
        std::vector<QoRelDispItem> others;
        for (QoRelDispItem s : selection)
            if (s != item)
                others.push_back(s);
        selection.erase(
            std::remove_if(selection.begin(), selection.end(), [item](QoRelDispItem s) { return s != item; }),
            selection.end());
        for (QoRelDispItem s : others)
            OnItemDeselected(s);
        if (wasSelected)
        {
            // Setting the focus to none first makes the next call see a change and send its
            // notification; with notifyFocusAlways this detour is not needed.
            if (item == focusItem && !notifyFocusAlways)
                SetFocusItem(0);
            SetFocusItem(item);
            return;
        }
    }
    // Item 0 stands for none and is not stored, nor is an item stored twice. Selecting 0 with
    // clearOthers thus empties the selection.
    if (item != 0 && std::find(selection.begin(), selection.end(), item) == selection.end())
    {
        selection.push_back(item);
        OnItemSelected(item);
    }
    SetFocusItem(item);
}

void QoRelDisp::SetSelection(QoRelDispItem item, bool clearOthers, bool shiftRange, bool setFocus)
{
    if (!(shiftRange && GetKeyState(VK_SHIFT) < 0))
    {
        anchorSnapshot.clear();
        anchorItem = 0;
    }
    if (shiftRange && anchorItem != 0 && multiSelect)
        renderingBase->SelectRange(item);
    else
    {
        // Unlike SelectItem, this path changes the list without calling OnItemSelected or
        // OnItemDeselected, and the focus moves only if setFocus is given.
        if (clearOthers || !multiSelect)
            selection.clear();
        if (item != 0 && std::find(selection.begin(), selection.end(), item) == selection.end())
            selection.push_back(item);
    }
    if (setFocus)
        SetFocusItem(item);
}

void QoRelDisp::DeselectAll()
{
    // The list is read anew on each pass and the item removed before its handler runs, so a
    // handler may itself change the selection.
    while (!selection.empty())
    {
        const QoRelDispItem item = selection.front();
        selection.erase(selection.begin());
        OnItemDeselected(item);
    }
}

void QoRelDisp::SetFocusItem(QoRelDispItem item)
{
    // A selected item that gets the focus moves to the end of the list: focusing A in A, B, C
    // gives B, C, A.
    if (auto it = std::find(selection.begin(), selection.end(), item); it != selection.end())
    {
        selection.erase(it);
        selection.push_back(item);
    }
    const QoRelDispItem previous = focusItem;
    focusItem = item;
    const bool changed = item != previous;
    if (item != 0)
    {
        // The scroll switches are set for this one call and then put back. Main and cross
        // direction map to y and x when vertical, and to x and y otherwise.
        const bool savedX = scrollIntoViewX;
        const bool savedY = scrollIntoViewY;
        scrollIntoViewX = vertical ? scrollFocusCross : scrollFocusMain;
        scrollIntoViewY = vertical ? scrollFocusMain : scrollFocusCross;
        if (changed || scrollFocusAlways)
            BringItemIntoView(item, nullptr);
        scrollIntoViewX = savedX;
        scrollIntoViewY = savedY;
    }
    // focusItem already holds the new item in both handlers, and the new item is announced before
    // the old one is reported as left.
    if (changed || notifyFocusAlways)
        OnFocusItemChanged(item);
    if (changed && previous != 0)
        OnFocusItemLeft(previous);
    if (m_hWnd != nullptr)
    {
        contentChanged = true;
        Invalidate(true);
    }
}

QoRelDispItem QoRelDisp::DeselectItem(QoRelDispItem item)
{
    if (std::find(selection.begin(), selection.end(), item) != selection.end())
        RemoveFromSelection(item);
    // If the item was selected, the OnItemDeselected below has already cleared focusItem. This
    // branch then serves an item that has the focus without being selected.
    if (item == focusItem && !printing)
    {
        SetFocusItem(0);
        return 0;
    }
    return GetFocusItem();
}

void QoRelDisp::OnItemDeselected(QoRelDispItem item)
{
    // The field is cleared directly, so no focus handler is called and nothing scrolls.
    if (item == focusItem)
        focusItem = 0;
}

// Drops items that have no record or are hidden or locked. OnItemDeselected is not called for
// them.
void QoRelDisp::PurgeSelection()
{
    std::erase_if(selection,
                  [this](QoRelDispItem item) { return FindRenderData(item, false, true, true) == nullptr; });
}

void QoRelDisp::RemoveFromSelection(QoRelDispItem item)
{
    if (auto it = std::find(selection.begin(), selection.end(), item); it != selection.end())
        selection.erase(it);
    OnItemDeselected(item);
    Invalidate(true);
}

// Returns the new state of the item. Adding one keeps the others only when several may be
// selected.
bool QoRelDisp::ToggleItemSelection(QoRelDispItem item)
{
    if (std::find(selection.begin(), selection.end(), item) != selection.end())
    {
        RemoveFromSelection(item);
        return false;
    }
    SelectItem(item, !multiSelect, false);
    return true;
}

void QoRelDisp::SetAnchorItem(QoRelDispItem item)
{
    if (item == 0)
    {
        anchorItem = 0;
        anchorSnapshot.clear();
    }
    else if (anchorItem == 0)
    {
        anchorSnapshot = selection;
        anchorItem = item;
    }
}

// Follows the last child downward while items are expanded and returns the first one that is
// collapsed or childless. The walk ends after 1,000,000 steps with the item reached by then; item
// 0 gives 0.
QoRelDispItem QoRelDisp::GetLastVisibleDescendant(QoRelDispItem item)
{
    // A model whose children loop back must not hang the window: a chain longer than the number of
    // items seen so far stops.
    for (size_t steps = 0; item != 0 && steps < 1000000; ++steps)
    {
        if (!IsItemExpanded(item))
            return item;
        std::vector<QoRelDispItem> children;
        GetChildren(item, children);
        if (children.empty())
            return item;
        item = children.back();
    }
    return item;
}

// Joins the rectangles of the selected items that have a usable record, in content coordinates.
// The result is empty if none qualifies; with skipKinds, views of kinds 3 and 4 are left out.
RECT QoRelDisp::GetSelectionBounds(bool skipKinds)
{
    RECT bounds{};
    bool any = false;
    for (QoRelDispItem item : selection)
    {
        QoRelDispRenderItemDataBase* data = FindRenderData(item, false, true, true);
        if (data == nullptr)
            continue;
        if (skipKinds && data->itemView != nullptr &&
            (data->itemView->GetKind() == 3 || data->itemView->GetKind() == 4))
            continue;
        // UnionRect ignores a rectangle whose right is not beyond its left, or bottom beyond its
        // top, so a reversed one would be lost without this.
        const RECT r = QoRelDispNormalized(data->rect);
        if (!any)
            bounds = r;
        else
            ::UnionRect(&bounds, &bounds, &r);
        any = true;
    }
    return bounds;
}
