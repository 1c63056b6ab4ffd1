#pragma once
// A graph canvas over a small model: boxes where the model puts them, children in order under one
// root; the render data that lay an item's box out at its place and draw it, and a view that lets
// them draw.

#include "gui/reldisp/QoRelDispGraph.h"
#include "gui/reldisp/QoRelDispGraph_RenderingBase.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderData.h"

#include <map>
#include <vector>

// Render data that draw their box where the window shows it, while it is visible.
class BoxDataBase : public QoRelDispRenderItemDataBase
{
public:
    void Draw(CDC* dc, POINT offset, const RECT*, bool visible) override
    {
        if (!visible)
            return;
        CRect r(rect);
        r.OffsetRect(-offset.x, -offset.y);
        DrawBox(dc, r);
    }

protected:
    virtual void DrawBox(CDC* dc, const CRect& box) = 0;
};

// A view whose render data draw themselves.
class SelfDrawingView : public QoRelDispItemViewBase_NoCellId
{
public:
    using QoRelDispItemViewBase_NoCellId::QoRelDispItemViewBase_NoCellId;
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT offset, const RECT* clip,
                  bool visible) override
    {
        data->Draw(dc, offset, clip, visible);
    }
};

struct GraphRenderingHolder
{
    QoRelDispGraph_RenderingBase graph;
};

// A canvas of a test adds its views and clears the render data in its own destructor: the data
// point to those views.
class BoxModelGraph : public GraphRenderingHolder, public QoRelDispGraph
{
public:
    BoxModelGraph() : QoRelDispGraph(&graph) {}

    // Adds a box under a parent (0: the root itself).
    QoRelDispItem AddBox(QoRelDispItem parent, RECT box)
    {
        const QoRelDispItem item = QoRelDispItem(bounds.size() + 1);
        bounds[item] = box;
        if (parent == 0)
            root = item;
        else
            children[parent].push_back(item);
        return item;
    }
    RECT GetItemBounds(QoRelDispItem item) override { return bounds[item]; }
    QoRelDispItem CreateConnectionItem(QoRelDispItem, QoRelDispItem) override { return 0; }
    void ResetItemViewCaches() override {}
    QoRelDispItem GetRootItem() override { return root; }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& out) override { out = children[item]; }

    QoRelDispItem root = 0;
    std::map<QoRelDispItem, RECT> bounds;
    std::map<QoRelDispItem, std::vector<QoRelDispItem>> children;
};

// New render data of a view of a BoxModelGraph: the item's box at origin, hit where it is drawn.
template <class Data>
Data* NewBoxData(QoRelDispItemViewBase_NoCellId* view, QoRelDispItem item, QoRelDispItem parent, POINT origin)
{
    auto* data = new Data;
    data->Init(item, view, parent, false);
    const RECT box = static_cast<BoxModelGraph*>(view->GetDataSource())->bounds[item];
    data->rect =
        RECT{origin.x, origin.y, origin.x + (box.right - box.left), origin.y + (box.bottom - box.top)};
    data->hitRect = data->rect;
    return data;
}
