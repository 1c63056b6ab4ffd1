/*
 * Runs the graph window on top of the unzoomed boxes that its subclass reports. RecreateItemView
 * snaps and zooms a box, has the item view build render data and puts that into the rendering
 * base's list. Place in that list is the drawing order, which the render data methods change by
 * moving entries; the order among siblings is separate and is changed by passing a new order to
 * OnChildOrderChanged. Zooming to all items or to the selection first gathers their boxes into one
 * rectangle for ZoomToFitRect.
 */
#include "gui/reldisp/QoRelDispGraph.h"

#include "gui/reldisp/QoRelDispGraph_RenderingBase.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(QoRelDispGraph, QoRelDisp)

QoRelDispGraph::QoRelDispGraph(QoRelDispGraph_RenderingBase* renderingBase) : QoRelDisp(renderingBase)
{
    // Entries i and i + 4 share a shape. The index is the handle number that HitTestResizeHandle
    // returns, so the two orders must stay the same.
    const LPCWSTR names[8] = {IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW,
                              IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW};
    for (int i = 0; i < 8; ++i)
        resizeCursors[i] = LoadCursorW(nullptr, names[i]);
}

QoRelDispGraph::~QoRelDispGraph()
{
    for (HCURSOR& cursor : resizeCursors)
    {
        if (cursor != nullptr)
            DestroyCursor(cursor);
        cursor = nullptr;
    }
}

QoRelDispGraph_RenderingBase* QoRelDispGraph::GraphRendering() const
{
    // The cast holds because the constructor accepts no other kind of rendering base.
    return static_cast<QoRelDispGraph_RenderingBase*>(renderingBase);
}

// Replaces an item's render data at its old index, so a rebuild does not change what covers what.
// Null comes back when the item has no view or the view builds nothing; old data then stays in the
// list.
QoRelDispRenderItemDataBase* QoRelDispGraph::RecreateItemView(QoRelDispItem item, CDC* dc, bool)
{
    // Without a device context, a client one is opened for the length of a nested call. If there
    // is no window either, the view is handed null.
    if (dc == nullptr && m_hWnd != nullptr)
    {
        CClientDC clientDC(this);
        return RecreateItemView(item, &clientDC, false);
    }
    QoRelDispItemViewBase_NoCellId* view = GetItemView(item);
    RECT snapped;
    SnapRect(snapped, GetItemBounds(item), false);
    // The cast cuts off the fraction: a snapped left of 10 at zoom 1.25 is 12.5 and becomes 12.
    const POINT position{LONG(float(snapped.left) * zoom), LONG(float(snapped.top) * zoom)};
    const POINT directions{GetAxisDirection(0), GetAxisDirection(1)};
    auto& list = renderingBase->GetRenderData();
    QoRelDispRenderItemDataBase* old = renderingBase->FindRenderData(item, false, false, false);
    // An item with no render data yet is built as a child of the root and appended, which puts it
    // in front. A rebuilt one keeps the parent of its old data.
    if (old == nullptr)
    {
        if (view == nullptr)
            return nullptr;
        QoRelDispRenderItemDataBase* built =
            view->BuildRenderData(item, GetRootItem(), position, directions, dc);
        if (built == nullptr)
            return nullptr;
        built->layer = view->GetItemLayer(item, view, GetRootItem());
        list.Add(built);
        view->OnRenderDataPlaced(item, &list, built, POINT{1, 1}, dc);
        return built;
    }
    // If old is not itself an entry of the list, index equals the list's size and the new data is
    // appended below.
    const size_t index = size_t(std::find(list.begin(), list.end(), old) - list.begin());
    ResetItemViewCaches();
    if (view == nullptr)
        return nullptr;
    QoRelDispRenderItemDataBase* built =
        view->BuildRenderData(item, old->parentItem, position, directions, dc);
    if (built != nullptr)
    {
        built->layer = view->GetItemLayer(item, view, old->parentItem);
        // A view may return the old object itself; it is then already in place and must not be
        // replaced by itself or added twice.
        if (built != old && index < list.size())
            list.Replace(index, built);
        else if (built != old)
            list.Add(built);
        view->OnRenderDataPlaced(item, &list, built, POINT{1, 1}, dc);
    }
    return built;
}

bool QoRelDispGraph::ZoomToFit()
{
    return ZoomToRect(GraphRendering()->GetDisplayExtent(true));
}

void QoRelDispGraph::OnContentMouseMove(POINT point)
{
    QoRelDispRenderItemDataBase* data = HitTest(point);
    if (data == nullptr || data->itemView == nullptr)
        return;
    const int kind = data->itemView->GetKind();
    // Items of these kinds and items with a waypoint parent get no resize cursor.
    if (kind == 3 || kind == 4 || data->HasWaypointParent())
        return;
    if (data->itemView->HitTestItem(data, point, false))
        return;
    if (const int handle = HitTestResizeHandle(data->item, point); handle >= 0 && handle < 8)
        SetCursor(resizeCursors[handle]);
}

// Ends the graph drag state. With the flag down and the filter empty, the rendering base draws and
// hits all items again.
void QoRelDispGraph::HideDataTip()
{
    graphDragActive = false;
    GraphRendering()->ClearHitTestFilter();
}

// For the root, out is left untouched. BringItemToFront relies on this to know where to stop
// climbing.
void QoRelDispGraph::GetChildItemsBelowRoot(QoRelDispItem item, std::vector<QoRelDispItem>& out)
{
    if (item != GetRootItem())
        GetChildren(item, out);
}

void QoRelDispGraph::BringItemToFront(QoRelDispItem item)
{
    // Up the parent chain to a child of the root, each one moved last among its siblings; then that
    // group, with its expanded descendants, last in the drawing order.
    while (item != 0)
    {
        QoRelDispRenderItemDataBase* data = renderingBase->FindRenderData(item, false, true, true);
        if (data != nullptr && data->parentItem != 0)
        {
            const QoRelDispItem parent = data->parentItem;
            std::vector<QoRelDispItem> siblings;
            // If parent is the root, siblings stays empty, among is false and the climb ends after
            // this last reordering. For C in B in A below the root, C goes last in B, B last in A
            // and A last in the root; the group then starts from A.
            GetChildItemsBelowRoot(parent, siblings);
            const bool among = std::find(siblings.begin(), siblings.end(), item) != siblings.end();
            BringChildToFront(parent, item);
            if (among)
            {
                item = parent;
                continue;
            }
        }
        // The item comes before its descendants, so after the move they are drawn over it.
        std::vector<QoRelDispItem> group{item};
        CollectSubtree(item, group);
        BringRenderDataToFront(group);
        return;
    }
}

// Appends to out without clearing it: first the direct children, whether or not the item is
// expanded, then what lies below each child. If A holds B and C, and B is expanded and holds D,
// the order is B, C, D.
void QoRelDispGraph::CollectSubtree(QoRelDispItem item, std::vector<QoRelDispItem>& out)
{
    std::vector<QoRelDispItem> children;
    GetChildItemsBelowRoot(item, children);
    out.insert(out.end(), children.begin(), children.end());
    if (IsItemExpanded(item))
        for (QoRelDispItem child : children)
            CollectSubtree(child, out);
}

// The moved children end up in the order of items: from A B C D, the items C and A give B D C A.
// Items that are not children of parent are passed over, and the order is reported even if nothing
// moved.
void QoRelDispGraph::MoveChildrenToFront(QoRelDispItem parent, const std::vector<QoRelDispItem>& items)
{
    std::vector<QoRelDispItem> children;
    GetChildren(parent, children);
    for (QoRelDispItem item : items)
        if (auto it = std::find(children.begin(), children.end(), item); it != children.end())
        {
            children.erase(it);
            children.push_back(item);
        }
    OnChildOrderChanged(parent, children);
}

void QoRelDispGraph::BringChildToFront(QoRelDispItem parent, QoRelDispItem child)
{
    std::vector<QoRelDispItem> children;
    GetChildren(parent, children);
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    children.erase(it);
    children.push_back(child);
    OnChildOrderChanged(parent, children);
}

void QoRelDispGraph::SendChildToBack(QoRelDispItem parent, QoRelDispItem child)
{
    std::vector<QoRelDispItem> children;
    GetChildren(parent, children);
    auto it = std::find(children.begin(), children.end(), child);
    // A child that is already first causes no notification, whereas BringChildToFront reports the
    // order even for a child already last.
    if (it == children.end() || it == children.begin())
        return;
    children.erase(it);
    children.insert(children.begin(), child);
    OnChildOrderChanged(parent, children);
}

void QoRelDispGraph::BringRenderDataToFront(const std::vector<QoRelDispItem>& items)
{
    auto& list = renderingBase->GetRenderData();
    for (QoRelDispItem item : items)
    {
        QoRelDispRenderItemDataBase* data = renderingBase->FindRenderData(item, false, false, false);
        auto it = std::find(list.begin(), list.end(), data);
        if (data == nullptr || it == list.end())
            continue;
        // Moved, not copied: the list keeps owning it.
        list.erase(it);
        list.push_back(data);
    }
}

// Each item goes in front of the one before it, so the last item given ends up at the very back:
// from 1 2 3 4, the items 3 and 4 give 4 3 1 2.
void QoRelDispGraph::SendRenderDataToBack(const std::vector<QoRelDispItem>& items)
{
    auto& list = renderingBase->GetRenderData();
    for (QoRelDispItem item : items)
    {
        QoRelDispRenderItemDataBase* data = renderingBase->FindRenderData(item, false, true, true);
        auto it = std::find(list.begin(), list.end(), data);
        if (data == nullptr || it == list.end() || it == list.begin())
            continue;
        list.erase(it);
        list.insert(list.begin(), data);
    }
}

bool QoRelDispGraph::ZoomToFitSelection(bool skipConnections)
{
    return GetSelectedCount() != 0 && ZoomToFitRect(GetSelectionBounds(skipConnections));
}

bool QoRelDispGraph::ZoomToFitRect(const RECT& rect)
{
    RECT area;
    GetItemAreaRect(area);
    const double width = rect.right - rect.left;
    const double height = rect.bottom - rect.top;
    // An empty rectangle is refused before zoom or scroll position change; this also keeps zero
    // out of the divisions.
    if (width <= 0 || height <= 0)
        return false;
    // The tighter direction wins: a 200 by 100 rectangle in a 400 by 300 area allows 2 across and
    // 3 down, so the zoom is 2.
    const float fit = float(std::min((area.right - area.left) / width, (area.bottom - area.top) / height));
    const float clamped = std::min(std::max(fit, minZoom), maxZoom);
    if (clamped != zoom)
        SetZoom(clamped, false);
    SetScrollPos(SB_HORZ, int(float(rect.left) * clamped), false);
    SetScrollPos(SB_VERT, int(float(rect.top) * clamped), true);
    // Compared with the factor before clamping, so true means that the exact fit is in force. The
    // scroll positions have been set in either case.
    return zoom == fit;
}

namespace
{
// any marks whether a rectangle has been taken yet. The first is copied as it is; for later ones
// UnionRect ignores those without width or height.
void Unite(RECT& bounds, bool& any, const RECT& r)
{
    if (!any)
        bounds = r;
    else
        UnionRect(&bounds, &bounds, &r);
    any = true;
}
} // namespace

// The margin is added even when there are no items, which leaves a box of that margin around the
// origin.
RECT QoRelDispGraph::GetAllItemsBounds()
{
    RECT bounds{};
    bool any = false;
    for (const QoRelDispRenderItemDataBase* data : renderingBase->GetRenderData())
        if (data != nullptr)
            Unite(bounds, any, GetItemBounds(data->item));
    const int margin = GraphRendering()->GetMargin();
    InflateRect(&bounds, margin, margin);
    return bounds;
}

RECT QoRelDispGraph::GetSelectionBounds(bool skipConnections)
{
    RECT bounds{};
    bool any = false;
    for (QoRelDispItem item : selection)
    {
        const QoRelDispRenderItemDataBase* data = renderingBase->FindRenderData(item, false, true, true);
        if (data == nullptr || data->itemView == nullptr)
            continue;
        // Leaves kinds 3 and 4 out of the bounds when skipConnections is set. Selected items
        // without render data or a view are passed over in any case.
        if (skipConnections && (data->itemView->GetKind() == 3 || data->itemView->GetKind() == 4))
            continue;
        Unite(bounds, any, GetItemBounds(item));
    }
    const int margin = GraphRendering()->GetMargin();
    InflateRect(&bounds, margin, margin);
    return bounds;
}

void QoRelDispGraph::DrawDragFeedback()
{
    if (m_hWnd == nullptr)
        return;
    RECT bounds = renderingBase->GetRenderData().bounds;
    CClientDC dc(this);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    const int oldMode = dc.SetROP2(R2_NOTXORPEN);
    // Only the canvas's own box drags draw outlines here; none runs with the default hooks.
    dc.SetROP2(oldMode);
    // The old pen must go back before the local pen is destroyed, since GDI does not delete a pen
    // that is still selected.
    dc.SelectObject(oldPen);
    if (GetUpdateExtentAfterFeedback())
        renderingBase->SetExtent(bounds);
}

// A resize handle is enough when exactly one item is selected. Otherwise every selected item must
// agree to be dragged, and one refusal stops them all; an empty selection drags nothing.
bool QoRelDispGraph::CanStartBoxDrag(QoRelDispItem item, POINT point)
{
    if (GetSelectedCount() == 1 && HitTestResizeHandle(item, point) != -1)
        return true;
    if (GetSelectedCount() == 0)
        return false;
    for (QoRelDispItem selected : selection)
        if (!CanDragBoxes(selected, point))
            return false;
    return true;
}

bool QoRelDispGraph::CanStartGraphDrag(QoRelDispItem item, POINT point)
{
    const QoRelDispRenderItemDataBase* data =
        item != 0 ? renderingBase->FindRenderData(item, false, false, false) : nullptr;
    // An item without render data is treated as empty canvas, and CanDragItem is asked about item
    // 0.
    if (data == nullptr)
        return CanDragItem(0, point);
    const int kind = data->itemView != nullptr ? data->itemView->GetKind() : 0;
    // The special drags of connection ends and contained items apply to a selection of one; with
    // more selected, these items go through the general test below.
    if (kind == 4 && GetSelectedCount() == 1)
        return CanStartConnectionEndDrag(item, point);
    if (data->HasWaypointParent() && GetSelectedCount() == 1)
        return CanStartContainedItemDrag(item, point);
    return CanStartBoxDrag(item, point) || CanDragItem(item, point);
}

// Reads digits, with an optional leading minus, up to the first other character. "12" and a line
// feed give 12; "2" with a carriage return and a line feed gives 2, as reading stops at the
// carriage return.
int QoRelDispGraph::ParseDragMode(const QoString& text)
{
    const std::u16string_view view = text.View();
    const size_t end = view.find(u'\n');
    if (end == std::u16string_view::npos || end < 2)
        return -1;
    int value = 0;
    bool any = false;
    bool negative = false;
    for (size_t i = 0; i < end; ++i)
    {
        const char16_t c = view[i];
        if (i == 0 && c == u'-')
            negative = true;
        else if (c >= u'0' && c <= u'9')
        {
            value = value * 10 + (c - u'0');
            any = true;
        }
        else
            break;
    }
    return any ? (negative ? -value : value) : -1;
}

// Reads "10,20,30,40" and its line feed from position 0 as those four numbers and moves position
// to 12, the start of the next line. After a last line without a line feed, position is the text's
// length.
RECT QoRelDispGraph::ParseRectLine(const QoString& text, long long& position)
{
    const std::u16string_view view = text.View();
    LONG numbers[4] = {};
    size_t i = position < 0 ? 0 : size_t(position);
    for (LONG& number : numbers)
    {
        bool negative = false;
        if (i < view.size() && view[i] == u'-')
        {
            negative = true;
            ++i;
        }
        LONG value = 0;
        while (i < view.size() && view[i] >= u'0' && view[i] <= u'9')
            value = value * 10 + (view[i++] - u'0');
        number = negative ? -value : value;
        // Any single character separates two numbers, but a line feed is not stepped over. A short
        // line therefore gives 0 for the numbers it lacks instead of reading into the next line.
        if (i < view.size() && view[i] != u'\n')
            ++i;
    }
    const size_t end = view.find(u'\n', i);
    position = end == std::u16string_view::npos ? (long long)view.size() : (long long)end + 1;
    return RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// Zooms first and snaps afterwards, the reverse of RecreateItemView, so the two can differ by
// rounding.
RECT QoRelDispGraph::GetItemContentRect(QoRelDispItem item)
{
    const RECT r = GetItemBounds(item);
    const RECT zoomed{LONG(float(r.left) * zoom), LONG(float(r.top) * zoom), LONG(float(r.right) * zoom),
                      LONG(float(r.bottom) * zoom)};
    RECT snapped;
    SnapRect(snapped, zoomed, true);
    return snapped;
}

// Moves the built data alone. The box from GetItemBounds is unchanged, so the next rebuild places
// the item from that box again.
void QoRelDispGraph::ShiftRenderData(QoRelDispRenderItemDataBase* data, POINT offset)
{
    if (data == nullptr)
        return;
    Invalidate(true);
    data->MoveTo(POINT{data->rect.left + offset.x, data->rect.top + offset.y}, POINT{1, 1});
}
