#pragma once
// The rendering strategy of the graph canvas: every item stands at the box position the canvas gives,
// the list order is the drawing order, the topmost box wins a hit test, and the scroll extent keeps a
// margin around the boxes.

#include "gui/reldisp/QoRelDispRenderingBase.h"

#include <set>

class QoRelDispGraph;

class QoRelDispGraph_RenderingBase : public QoRelDispRenderingBase
{
public:
    ~QoRelDispGraph_RenderingBase() override;

    void DrawItems(CDC* dc, const RECT& visibleRect) override;
    void LayoutItems(CDC* dc, const RECT& visibleRect, bool full) override;
    void DrawRubberBand(CDC* dc) override;
    QoRelDispRenderItemDataBase* ItemAtPoint(POINT point) override;
    void SelectRange(QoRelDispItem item) override;
    // The boxes' extent and the margin, always holding the origin.
    RECT GetDisplayExtent() const override;
    // The boxes' extent, with the margin on every side when asked.
    virtual RECT GetDisplayExtent(bool withMargin) const;
    RECT GetItemsBoundingRect(std::vector<QoRelDispItem> items) const override;

    virtual void LayoutItem(CDC* dc, QoRelDispItem item, QoRelDispItem parent);
    virtual int GetMargin() const { return 30; }
    virtual RECT GetItemsExtent() const { return renderData.bounds; }
    virtual void SetHitTestFilter(const std::set<QoRelDispItem>& items);
    virtual void ClearHitTestFilter() { hitTestFilter.clear(); }
    virtual RECT GetRenderDataRect(const QoRelDispRenderItemDataBase* data) const { return data->rect; }

    const std::set<QoRelDispItem>& GetHitTestFilter() const { return hitTestFilter; }

protected:
    QoRelDispGraph* Graph() const;
    // Whether only the filtered items are hit and drawn: while the canvas drags its own boxes.
    bool FilterApplies(CDC* dc) const;

    std::set<QoRelDispItem> hitTestFilter;
};
