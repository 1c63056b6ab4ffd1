/*
 * Lays out, draws and hit-tests the items of a graph window through one list, renderData, ordered
 * from back to front. LayoutItems refills it from the item tree, DrawItems walks it forwards, and
 * ItemAtPoint keeps the last match, so the item drawn on top is the one hit. During a graph drag,
 * the set given to SetHitTestFilter narrows both drawing and hit-testing. The extent methods widen
 * the base class's rectangles by the margin.
 */
#include "gui/reldisp/QoRelDispGraph_RenderingBase.h"

#include "gui/reldisp/QoRelDispGraph.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"

#include <algorithm>

QoRelDispGraph_RenderingBase::~QoRelDispGraph_RenderingBase() = default;

QoRelDispGraph* QoRelDispGraph_RenderingBase::Graph() const
{
    // Null when there is no window or it is not a graph, so callers must test the result.
    return dynamic_cast<QoRelDispGraph*>(window);
}

// The filter needs a non-empty set, a window that is the drag source and an active graph drag.
// Printing ignores it; a null dc stands for a hit test, which has no drawing context.
bool QoRelDispGraph_RenderingBase::FilterApplies(CDC* dc) const
{
    const QoRelDispGraph* graph = Graph();
    return !hitTestFilter.empty() && graph != nullptr && graph->IsDragSource() &&
           graph->IsGraphDragActive() && (dc == nullptr || !dc->IsPrinting());
}

void QoRelDispGraph_RenderingBase::LayoutItems(CDC* dc, const RECT&, bool full)
{
    // Boxes keep their places: a full layout has nothing to re-flow.
    if (full || window == nullptr)
        return;
    // While an item is being edited, that item alone is refreshed, and the render data of the
    // others stays in the list.
    if (window->IsEditing() && window->editingView != nullptr)
    {
        window->RefreshItem(window->editingView->GetEditingItem(), nullptr, false);
        return;
    }
    renderData.Clear();
    const QoRelDispItem root = window->GetRootItem();
    std::vector<QoRelDispItem> children;
    window->GetChildren(root, children);
    for (QoRelDispItem child : children)
        LayoutItem(dc, child, root);
}

void QoRelDispGraph_RenderingBase::LayoutItem(CDC* dc, QoRelDispItem item, QoRelDispItem parent)
{
    QoRelDispGraph* graph = Graph();
    QoRelDispItemViewBase_NoCellId* view = window->GetItemView(item);
    // Leaving here also skips everything below the item, since its children are visited at the end
    // of this method.
    if (graph == nullptr || view == nullptr || view->GetKind() == 3)
        return;
    RECT snapped;
    window->SnapRect(snapped, graph->GetItemBounds(item), false);
    const float zoom = window->GetZoomFactor();
    const POINT position{LONG(float(snapped.left) * zoom), LONG(float(snapped.top) * zoom)};
    QoRelDispRenderItemDataBase* data = view->BuildRenderData(item, parent, position, POINT{1, 1}, dc);
    if (data != nullptr)
    {
        // An item that already has an entry gets its new data at the same index, so it is not
        // listed twice and keeps its place in the drawing order.
        QoRelDispRenderItemDataBase* existing = FindRenderData(item, false, true, true);
        const size_t index =
            existing != nullptr
                ? size_t(std::find(renderData.begin(), renderData.end(), existing) - renderData.begin())
                : renderData.size();
        if (index < renderData.size())
            renderData.Replace(index, data);
        else
            renderData.Add(data);
        data->layer = view->GetItemLayer(item, view, parent);
        view->OnRenderDataPlaced(item, &renderData, data, POINT{1, 1}, dc);
    }
    // Children are laid out after their parent, and so are drawn over it. They are visited even if
    // the parent's view built no data.
    if (window->IsItemExpanded(item) && window->HasChildren(item))
    {
        std::vector<QoRelDispItem> children;
        window->GetChildren(item, children);
        for (QoRelDispItem child : children)
            LayoutItem(dc, child, item);
    }
}

void QoRelDispGraph_RenderingBase::DrawItems(CDC* dc, const RECT& visibleRect)
{
    if (window == nullptr || dc == nullptr)
        return;
    window->ResetItemViewCaches();
    POINT offset;
    window->GetScrollOffset(offset, false);
    const bool filter = FilterApplies(dc);
    const bool printer = dc->IsPrinting();
    std::vector<QoRelDispItem> selected;
    if (window->printSelectionOnly)
        selected = window->GetSelection();
    for (size_t i = 0; i < renderData.size(); ++i)
    {
        QoRelDispRenderItemDataBase* data = renderData[i];
        if (data == nullptr || !data->IsOnVisibleLayer())
            continue;
        if (window->printSelectionOnly &&
            std::find(selected.begin(), selected.end(), data->item) == selected.end())
            continue;
        if (filter && hitTestFilter.count(data->item) == 0)
            continue;
        RECT meet;
        const RECT r = GetRenderDataRect(data);
        // On a printer each item counts as visible. Items outside the visible rectangle still
        // reach DrawItem, with visible false, and the view decides what to do.
        const bool visible = printer || IntersectRect(&meet, &r, &visibleRect) != FALSE;
        if (data->itemView != nullptr)
            data->itemView->DrawItem(dc, data, offset, &visibleRect, visible);
    }
}

void QoRelDispGraph_RenderingBase::DrawRubberBand(CDC* dc)
{
    QoRelDispGraph* graph = Graph();
    if (window != nullptr && window->rubberBandFrame && graph != nullptr)
        graph->DrawDragFeedback();
    // The ordinary rubber band is held back while a graph drag is active.
    if (graph == nullptr || !graph->IsGraphDragActive())
        QoRelDispRenderingBase::DrawRubberBand(dc);
}

QoRelDispRenderItemDataBase* QoRelDispGraph_RenderingBase::ItemAtPoint(POINT point)
{
    const bool filter = FilterApplies(nullptr);
    QoRelDispRenderItemDataBase* hit = nullptr;
    for (QoRelDispRenderItemDataBase* data : renderData)
    {
        if (data == nullptr || data->itemView == nullptr)
            continue;
        if (!QoRelDispPtInRect(data->GetHitRect(), point) || !IsAccessible(data) ||
            !data->itemView->HitTestItem(data, point, true))
            continue;
        // An item outside the filter is passed over and does not block the point, so one beneath
        // it can still be hit.
        if (filter && hitTestFilter.count(data->item) == 0)
            continue;
        hit = data;
    }
    return hit;
}

// Adds the one item to the selection and keeps the rest. An item already selected is not added or
// reported again; item 0 adds nothing but is still passed on as the focus item.
void QoRelDispGraph_RenderingBase::SelectRange(QoRelDispItem item)
{
    if (window == nullptr)
        return;
    std::vector<QoRelDispItem>& selection = window->SelectionVector();
    if (item != 0 && std::find(selection.begin(), selection.end(), item) == selection.end())
    {
        selection.push_back(item);
        window->OnItemSelected(item);
    }
    window->SetFocusItem(item);
}

RECT QoRelDispGraph_RenderingBase::GetDisplayExtent() const
{
    RECT r = QoRelDispRenderingBase::GetDisplayExtent();
    const int margin = GetMargin();
    r.right += margin;
    r.bottom += margin;
    // Left and top never exceed 0, so the extent takes in the origin. With a margin of 10, a base
    // extent of (30,40,200,100) becomes (0,0,210,110), and a left of -5 becomes -15.
    r.left = std::min<LONG>(r.left - margin, 0);
    r.top = std::min<LONG>(r.top - margin, 0);
    return r;
}

// Unlike the overload without a parameter, this does not reach back to the origin: with a margin
// of 10, (30,40,200,100) becomes (20,30,210,110). ZoomToFit uses it to fit the items themselves.
RECT QoRelDispGraph_RenderingBase::GetDisplayExtent(bool withMargin) const
{
    RECT r = QoRelDispRenderingBase::GetDisplayExtent();
    if (withMargin)
        InflateRect(&r, GetMargin(), GetMargin());
    return r;
}

RECT QoRelDispGraph_RenderingBase::GetItemsBoundingRect(std::vector<QoRelDispItem> items) const
{
    RECT r = QoRelDispRenderingBase::GetItemsBoundingRect(std::move(items));
    InflateRect(&r, GetMargin(), GetMargin());
    return r;
}

void QoRelDispGraph_RenderingBase::SetHitTestFilter(const std::set<QoRelDispItem>& items)
{
    // The set is copied, so the caller may change or drop its own afterwards.
    if (&items != &hitTestFilter)
        hitTestFilter = items;
}
