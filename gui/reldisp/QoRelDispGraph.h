#pragma once
// The graph canvas: an item window whose items are boxes placed freely; each item keeps the position
// its subclass reports, and the focus item's group comes to the front of the drawing order.
//
// The hooks for editing the diagram with the mouse (moving, resizing and aligning boxes, connection
// pieces) keep answers that start none of it.

#include "gui/reldisp/QoRelDisp.h"
#include "platform/mfc/Cursors.h"

#include <vector>

class QoRelDispGraph_RenderingBase;

class QoRelDispGraph : public QoRelDisp
{
    DECLARE_DYNAMIC(QoRelDispGraph)
public:
    // The rendering base stays the subclass's.
    explicit QoRelDispGraph(QoRelDispGraph_RenderingBase* renderingBase);
    ~QoRelDispGraph() override;

    QoRelDispRenderItemDataBase* RecreateItemView(QoRelDispItem item, CDC* dc, bool keepState) override;
    void OnFocusItemChanged(QoRelDispItem item) override { BringItemToFront(item); }
    bool ZoomToFit() override;
    void OnContentMouseMove(POINT contentPoint) override;
    virtual void HideDataTip();

    // The item's box, unzoomed.
    virtual RECT GetItemBounds(QoRelDispItem item) = 0;
    virtual bool CanDragItem(QoRelDispItem, POINT) { return false; }
    virtual POINT MapDragStartPoint(QoRelDispItem, POINT point) { return point; }
    virtual bool CanConnectToItem(QoRelDispItem, POINT) { return false; }
    virtual QoRelDispItem CreateConnectionItem(QoRelDispItem from, QoRelDispItem to) = 0;
    virtual bool CanDragBoxes(QoRelDispItem, POINT) { return false; }
    virtual void OnBoxDropped(QoRelDispItem, const RECT&, bool /*resized*/) {}
    virtual bool CanDragConnectionEnd(QoRelDispItem, POINT) { return true; }
    virtual DWORD GetItemDragEffect(QoRelDispItem, POINT, std::vector<QoRelDispItem>& list)
    {
        list.clear();
        return 2;
    }
    virtual DWORD GetContainedItemDragEffect(QoRelDispItem, POINT) { return 2; }
    virtual DWORD GetConnectionEndDragEffect(QoRelDispItem, POINT, std::vector<QoRelDispItem>& list)
    {
        list.clear();
        return 2;
    }
    virtual DWORD GetBoxDragEffect(QoRelDispItem, POINT, const RECT&) { return 2; }
    virtual POINT MapDragPoint(QoRelDispItem, POINT point) { return point; }
    // The resize handle (0 to 7, as the cursors are ordered) under the point; -1 for none.
    virtual int HitTestResizeHandle(QoRelDispItem, POINT) { return -1; }
    virtual SIZE GetMaxItemSize(QoRelDispItem) { return SIZE{-1, -1}; }
    virtual SIZE GetMinItemSize(QoRelDispItem) { return SIZE{0, 0}; }
    virtual bool ResizesFromCenter(QoRelDispItem) { return false; }
    virtual void SetUpdateExtentAfterFeedback(const bool& on) { updateExtentAfterFeedback = on; }
    virtual bool GetUpdateExtentAfterFeedback() { return updateExtentAfterFeedback; }
    virtual void GetChildItemsBelowRoot(QoRelDispItem item, std::vector<QoRelDispItem>& out);
    virtual void BringItemToFront(QoRelDispItem item);
    virtual bool ZoomToFitAll() { return ZoomToFitRect(GetAllItemsBounds()); }
    virtual bool ZoomToFitSelection(bool skipConnections);
    // Zooms so that the unzoomed rectangle fills the item area and scrolls to its corner.
    virtual bool ZoomToFitRect(const RECT& rect);
    virtual RECT GetAllItemsBounds();
    virtual RECT GetSelectionBounds(bool skipConnections);
    bool IsGraphDragActive() const { return graphDragActive; }
    virtual void DrawDragFeedback();
    virtual void DrawAlignmentGuides(CDC*) {}
    virtual void CollectSubtree(QoRelDispItem item, std::vector<QoRelDispItem>& out);
    virtual void MoveChildrenToFront(QoRelDispItem parent, const std::vector<QoRelDispItem>& items);
    virtual void BringChildToFront(QoRelDispItem parent, QoRelDispItem child);
    virtual void BringRenderDataToFront(const std::vector<QoRelDispItem>& items);
    virtual void SendChildToBack(QoRelDispItem parent, QoRelDispItem child);
    virtual void SendRenderDataToBack(const std::vector<QoRelDispItem>& items);
    virtual int GetConnectionSnapDistance() { return 5; }
    virtual bool CanStartConnectionEndDrag(QoRelDispItem item, POINT point)
    {
        return CanDragConnectionEnd(item, point);
    }
    virtual bool CanStartContainedItemDrag(QoRelDispItem item, POINT point)
    {
        return CanDragItem(item, point);
    }
    virtual bool CanStartBoxDrag(QoRelDispItem item, POINT point);
    bool CanStartGraphDrag(QoRelDispItem item, POINT point);
    // The number on the drag text's first line; -1 without one.
    virtual int ParseDragMode(const QoString& text);
    // Four numbers separated by one character each on the line at the position, which moves on to
    // the next line.
    virtual RECT ParseRectLine(const QoString& text, long long& position);
    virtual RECT GetItemContentRect(QoRelDispItem item);
    virtual void ClearAlignmentGuides() {}
    virtual POINT SnapToGuides(POINT point) { return point; }
    virtual bool IsValidItem(QoRelDispItem item) { return item != 0; }
    virtual void ShiftRenderData(QoRelDispRenderItemDataBase* data, POINT offset);

    int GetDragMode() const { return dragMode; }
    HCURSOR GetResizeCursor(int handle) const
    {
        return handle >= 0 && handle < 8 ? resizeCursors[handle] : nullptr;
    }

protected:
    QoRelDispGraph_RenderingBase* GraphRendering() const;

    bool graphDragActive = false;
    int dragMode = -1;
    int resizeHandle = -1;
    HCURSOR resizeCursors[8] = {};
    bool updateExtentAfterFeedback = true;
};
