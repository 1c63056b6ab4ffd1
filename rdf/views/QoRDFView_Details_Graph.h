#pragma once

// The details pane's window: a graph canvas that holds one item, the details box of the node that
// has the focus in the active RDF view (its detail diagram or its globals grid). Besides showing the
// box it lets the user resize the box's columns by dragging their borders.

#include <memory>
#include <vector>

#include "gui/reldisp/QoRelDispGraph.h"
#include "gui/reldisp/QoRelDispGraph_RenderingBase.h"
#include "rdf/editing/QoRDFGUINode.h"
#include "rdf/views/QoRDFView_GlobalsGridHost.h"

class QoRDFView_Details_ViewBase;

// Lays the one item out where the canvas puts it, with no border around the extent.
class QoRDFView_Details_RenderingBase : public QoRelDispGraph_RenderingBase
{
public:
    // Keep: the current layout stays.
    void LayoutItems(CDC* dc, const RECT& visibleRect, bool keep) override;
    int GetMargin() const override { return 0; }
    // The plain extent of the laid-out box: its left edge is the window's.
    RECT GetDisplayExtent() const override { return renderData.bounds; }
};

class QoRDFView_Details_Graph : public QoRelDispGraph, public QoRDFView_DetailsBar
{
    DECLARE_DYNAMIC(QoRDFView_Details_Graph)
public:
    // The rendering base stays the caller's.
    explicit QoRDFView_Details_Graph(QoRDFView_Details_RenderingBase* renderingBase);
    ~QoRDFView_Details_Graph() override;

    // --- what the view and the grids ask ---
    // Shows a view's node; no view and no node empties the window. A new node ends an in-place edit
    // without keeping its text.
    void ShowNode(QoRDFView_GlobalsGridHost* view, const QoRDFGUINode& node) override;
    bool IsEditing() const override { return QoRelDisp::IsEditing() || committing; }
    // Changes the shown node without a new layout.
    void SetShownNode(const QoRDFGUINode& node);
    // Rebuilds the shown node from the model; a node whose resource left the model is no longer shown.
    void RefreshShownNode();
    QoRDFView_GlobalsGridHost* GetRDFView() const { return rdfView; }
    const QoRDFGUINode& GetShownNode() const { return node; }
    QoRelDispItem GetShownItem() const { return node.IsNull() ? 0 : QoRelDispItem(node.GetPointer()); }
    QoRDFView_Details_ViewBase* GetDetailsView() const { return itemView.get(); }

    // --- column borders ---
    // The border (0, 1 or 2) within 1 pixel of the window point, or -1.
    int HitColumnBorder(POINT point);
    // Starts dragging the border from the current message position.
    void BeginColumnDrag(int border);
    bool IsColumnDragging() const { return dragging; }

    // Set while an edit of the box runs its action: the grids' notifications of that action do not
    // replace the node.
    void SetCommitting(bool on) { committing = on; }

    // --- the canvas and the data source ---
    QoRelDispItem GetRootItem() override { return QoRelDispItem(&rootKey); }
    bool HasChildren(QoRelDispItem item) override { return item == GetRootItem() && !node.IsNull(); }
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children) override;
    RECT GetItemBounds(QoRelDispItem item) override;
    QoRelDispItem CreateConnectionItem(QoRelDispItem, QoRelDispItem) override { return 0; }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem item) override;
    void ResetItemViewCaches() override;
    bool IsItemExpanded(QoRelDispItem) override { return true; }
    void SetItemExpanded(QoRelDispItem, const bool&) override {}

protected:
    DECLARE_MESSAGE_MAP()
    void OnLButtonDown(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    bool OnSetCursor();

private:
    void LayOutAgain();

    QoRDFView_GlobalsGridHost* rdfView = nullptr;
    std::unique_ptr<QoRDFView_Details_ViewBase> itemView;
    QoRDFGUINode node;
    // A key that no node can have.
    char rootKey = 0;
    bool dragging = false;
    int dragBorder = -1;
    LONG dragStartX = 0;
    bool committing = false;
    HCURSOR resizeCursor = nullptr;
};
