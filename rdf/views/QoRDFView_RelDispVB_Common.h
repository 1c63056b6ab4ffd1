#pragma once

// The item view that the seven kinds of boxes of the detail diagram share: what an item consists
// of, how its cells are measured and placed, and the item's render data (its anchors, its three
// child lists and its reference frame, which the diagram's layout fills).

#include <cstdint>
#include <map>
#include <vector>

#include "rdf/editing/QoRDFGUINode.h"
#include "rdf/views/QoRelDispItemViewBase_Buffered.h"

class QoRDFView_CommonGDI;
class QoRDFView_RelDisp;

// An item of the diagram is its node's implementation; the handle gives it and takes it back.
inline QoRelDispItem QoRDFView_ItemOfNode(const QoRDFGUINode& node)
{
    return QoRelDispItem(reinterpret_cast<uintptr_t>(node.GetPointer()));
}
inline QoRDFGUINode QoRDFView_NodeOfItem(QoRelDispItem item)
{
    return QoRDFGUINode(reinterpret_cast<QoRDFGUINodeImpl*>(uintptr_t(item)));
}

class QoRDFView_RelDispVB_Common_RenderData : public QoRelDispItemViewBase_Buffered_RenderData
{
public:
    using Self = QoRDFView_RelDispVB_Common_RenderData;
    QoRDFView_RelDispVB_Common_RenderData(QoRelDispItem key, QoRelDispItemViewBase_Buffered* view,
                                          QoRelDispItem parent, int32_t cellCount);
    ~QoRDFView_RelDispVB_Common_RenderData() override;

    // Moves the item as MoveTo does, then the union of the rectangle with the item and its frame.
    RECT Bounds(POINT position, POINT anchor, const RECT& with);
    // Empties the three child lists and the row separators.
    void ClearChildren();
    // Moves every item of groups C and B (and A when asked) with all their descendants.
    void MoveSubtree(POINT offset, bool includeGroupA, CDC* dc);
    // The minimum or maximum cardinality cell under the point, else no cell.
    QoRelDispCell HitCardinalityCell(POINT point);
    QoRDFGUINode GetNode() const { return QoRDFView_NodeOfItem(item); }

    // Where the connectors to the group C children start.
    POINT anchorC{};
    // Where the connector from the parent ends.
    POINT anchorIn{};
    std::vector<Self*> childrenC;
    POINT anchorA{};
    std::vector<Self*> childrenA;
    std::vector<Self*> childrenB;
    // Row number -> the statement node shown in that row (label and comment rows).
    std::map<int32_t, QoRDFGUINode> rowMap;
    // Per labels-table row: its top relative to the box's top.
    std::vector<int32_t> rowSeparators;
    LONG languageColumn = 0;
    LONG textColumn = 0;
    // The item's size as laid out.
    SIZE size{};
    // The reference frame; empty when the item has none.
    RECT frame{};
    // The box, the expand buttons, the cardinality row and the comment rows.
    RECT outer{};
    uint8_t optional = 0;
    uint8_t multiple = 0;
    uint8_t deprecated = 0;
    uint8_t reference = 0;

protected:
    void MoveBy(LONG dx, LONG dy) override;
};

class QoRDFView_RelDispVB_Common : public QoRelDispItemViewBase_Buffered
{
public:
    using ItemData = QoRDFView_RelDispVB_Common_RenderData;

    explicit QoRDFView_RelDispVB_Common(QoRDFView_RelDisp* window);
    ~QoRDFView_RelDispVB_Common() override;

    QoRDFView_RelDisp* GetDiagram() const { return diagram; }
    void SetCommonGDI(QoRDFView_CommonGDI* resources) { gdi = resources; }
    QoRDFView_CommonGDI* GetCommonGDI() const { return gdi; }

    // Builds the item's render data at the position (diagram coordinates); the direction comes from
    // the drawing resources, not from the axis directions.
    virtual ItemData* LayoutItem(const QoRDFGUINode& node, QoRelDispItem parentKey, POINT position,
                                 POINT directions, CDC* dc);
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT direction, CDC* dc) override;
    RenderData* CreateRenderData(QoRelDispItem key, QoRelDispItem parent, int32_t cellCount) override;

    // The three drawing passes of the diagram: shadows, connectors, then the items themselves.
    virtual void DrawItemShadow(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected,
                                bool visible);
    virtual void DrawConnectors(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected,
                                bool visible);
    virtual void DrawConnectorsScaled(CDC* dc, ItemData* data, POINT origin, const RECT* clip, bool selected,
                                      bool visible);
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT scrollOffset, const RECT* clip,
                  bool visible) override;
    // The item by itself at the origin (the drag image).
    virtual void DrawItemAlone(CDC* dc, ItemData* data, POINT origin);
    // Each kind draws its outline.
    virtual void DrawOutline(CDC* dc, const RECT& rect) = 0;

    // The window's settings changed: resources of the view's own are made again.
    virtual void RefreshResources() {}
    // The root was rebuilt: cached data goes.
    virtual void DropCachedData() {}

protected:
    QoRDFView_RelDisp* diagram;
    QoRDFView_CommonGDI* gdi = nullptr;
};
