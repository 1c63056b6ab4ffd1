#pragma once

// The detail diagram: the lower pane of the RDF view, showing the item the user picked in the
// globals grid as a tree of boxes. Its items are the editing nodes of one root and of the child
// groups the user expands; seven item views draw them, and the window tells the details pane which
// item has the focus.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/qocore/QoSymbol.h"
#include "gui/reldisp/QoRelDisp.h"
#include "rdf/editing/QoRDFGUINode.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_GlobalsGridHost.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"

class QoRDFDocumentContext;
class QoRDFView_DetailsBar;
class QoRDFView_RelDispHost;
class QoRDFView_RelDispRenderingbase;

// The kinds of item view, in the order the window makes them.
enum QoRDFView_ItemViewKind : int32_t
{
    QoRDFView_ViewClass = 0,
    QoRDFView_ViewProperty = 1,
    QoRDFView_ViewLiteral = 2,
    QoRDFView_ViewIndividual = 3,
    QoRDFView_ViewContainer = 4,
    QoRDFView_ViewConnective = 5,
    QoRDFView_ViewRestrictionAndRelation = 6,
    QoRDFView_ViewCount = 7,
};

// The item view kind of a node of the display type (and node type, for display types 0 and 12);
// -1 for a pass-through node, which has none.
int32_t QoRDFView_ItemViewKindOf(int32_t displayType, int32_t nodeType);

class QoRDFView_RelDisp : public QoRelDisp
{
public:
    // The rendering base stays the caller's; it must outlive the window.
    explicit QoRDFView_RelDisp(QoRDFView_RelDispRenderingbase* renderingBase);
    ~QoRDFView_RelDisp() override;

    // Makes the window as a hidden child of the parent.
    bool CreateDiagram(CWnd* parent, const RECT& rect, UINT id);

    // The owning view; null before the view sets it.
    void SetView(QoRDFView_RelDispHost* owner);
    QoRDFView_RelDispHost* GetView() const { return view; }
    // The details pane that follows the focus item; null for none.
    void SetDetailsGraph(QoRDFView_DetailsBar* graph) { detailsGraph = graph; }
    QoRDFView_DetailsBar* GetDetailsGraph() const { return detailsGraph; }
    QoRDFView_CommonGDI& GetCommonGDI() { return *gdi; }
    QoRDFView_RelDispRenderingbase* GetDiagramRendering() const;
    QoRDFView_RelDispVB_Common* GetItemViewOfKind(int32_t kind) const;

    // --- the root ---
    // Shows the node as the root; with asResource a new resource node for the node's resource.
    // The null node empties the diagram.
    void SetRoot(const QoRDFGUINode& node, bool asResource = false);
    const QoRDFGUINode& GetRoot() const { return root; }
    bool HasRoot() const { return !root.IsNull(); }
    // Lets go of a root whose resource left the model, without laying out (the layout's own step).
    void DropRoot();
    // Rebuilds the root node from the model in place, after an edit or a level change.
    void RefreshRoot();
    // The root's display name, empty without a root.
    QoString GetRootText() const;

    // --- what the view reads and sets ---
    bool GetShowBlankNodes() const { return gdi->GetShowBlankNodes(); }
    void SetShowBlankNodes(bool on) { gdi->SetShowBlankNodes(on); }
    bool GetShowComments() const { return gdi->GetShowComments(); }
    void SetShowComments(bool on);
    // Ends a running in-place edit.
    void EndEditing(bool commit);

    // --- navigation ---
    // Unless null or a pass-through node: the focus item, scrolled into view.
    void SelectAndShow(const QoRDFGUINode& node);
    QoRDFGUINode GetFocusNode() const;
    // Starts the in-place edit of the cell; whether it started.
    bool BeginEditCell(QoRelDispItem item, const QoRelDispCell& cell);
    // The text cell of the label or comment row whose statement gives the resource; no cell when none.
    QoRelDispCell FindCellForObject(const QoRDFGUINode& node, const QoSymbol& resource);
    // The node of the first laid-out item that shows the resource, or none.
    QoRDFGUINode FindNodeForResource(const QoSymbol& resource);
    // Shows the item that a problem link names, expanding the diagram down to it; none when not found.
    QoRDFGUINode ShowProblemTarget(QoRDFDocumentContext* context, const QoSymbol& target);
    QoRDFGUINode ShowResourcePath(const QoSymbol& resource, const std::vector<QoSymbol>& path);
    QoRDFGUINode ExpandPath(const QoRDFGUINode& node, const std::vector<QoSymbol>& path);
    // The cell of the render data with the id, or null.
    static QoRelDispItemViewBase_Buffered_RenderData_Cell* FindCell(QoRelDispRenderItemDataBase* data,
                                                                    const QoRelDispCell& id);
    // The item's render data as the layout made it; null when the item is not laid out.
    QoRDFView_RelDispVB_Common_RenderData* GetItemData(QoRelDispItem item);

    // --- hover and drag ---
    bool IsHotCell(QoRelDispItem item, const QoRelDispCell& cell) const
    {
        return item == hotItem && cell == hotCell;
    }
    QoRelDispItem GetHotItem() const { return hotItem; }
    const QoRelDispCell& GetHotCell() const { return hotCell; }
    void RelayoutItem(QoRelDispItem item);
    // Runs the drag-over step at the client point; the drop effect.
    DROPEFFECT DragOverAt(POINT point);
    // Hides the drag image and erases the line.
    void ResetDragLine();
    // With a line shown: the dragged node moves before the line's node (the end without one).
    bool DropDragged();
    bool IsDragLineShown() const { return dragLineShown; }
    const QoRDFGUINode& GetDragBefore() const { return dragBefore; }
    const QoRDFGUINode& GetDragParent() const { return dragParent; }
    QoRelDispItem GetDraggedItem() const { return draggedKey; }
    // Expands every group below the item, each resource once.
    void ExpandAll(QoRelDispItem item);

    // --- framework operations ---
    QoRelDispItem GetRootItem() override;
    bool HasChildren(QoRelDispItem item) override;
    void GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children) override;
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem item) override;
    COLORREF GetBackgroundColor() const override;
    bool GetFixedPaintPart(RECT& fixed) override;
    void ResetItemViewCaches() override;
    bool IsItemExpanded(QoRelDispItem item) override;
    void SetItemExpanded(QoRelDispItem item, const bool& expanded) override;
    void OnHover(POINT point) override;
    void OnContentMouseMove(POINT contentPoint) override;
    void OnMouseLeft() override;
    bool OnBackgroundDoubleClick(bool leftButton, POINT point) override;
    void SetFocusItem(QoRelDispItem item) override;
    void ExpandAllBelow(QoRelDispItem item) override { ExpandAll(item); }
    UINT MapArrowKey(UINT key) override { return key; }
    void GetDragImageRect(RECT& out) override;
    bool DrawDragImageContent(CDC* dc, const RECT& rect) override;
    bool GetDragImageTransparentColor(COLORREF& out) override;
    void AdjustDragImageHotSpot(POINT& offset) override;
    void OnDragFinished(bool dropped) override;
    DROPEFFECT GetDragEffects(QoRelDispItem item, POINT point, POINT grabOffset) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, POINT point) override;
    void OnDragLeave() override;
    bool OnDrop(COleDataObject* data, DROPEFFECT dropEffect, DWORD buttons, POINT point, bool between,
                QoRelDispItem item, QoRelDispItem nextItem) override;
    bool BringItemIntoView(QoRelDispItem item, const RECT* margins) override;
    // The settings changed: the drawing resources follow the zoom factor and the settings again.
    void RefreshSettings();
    // Only the parent/child or child/child distance changed: the next layout moves the items it
    // has, each keeping its size, instead of measuring them again.
    void RefreshDistances();
    void RequestLayout(bool full, bool redraw) override;
    using QoRelDisp::RequestLayout;
    void OnZoomChanged() override;

    // Sent when the focus item changes: lost for the old item first, then gained for the new one.
    virtual void OnItemFocusGained(QoRelDispItem item);
    virtual void OnItemFocusLost(QoRelDispItem item);

protected:
    // The drag line: erased when drawn, drawn when erased.
    void DrawDragLine();
    void EraseDragLine();
    void ExpandAllFrom(const QoRDFGUINode& node, std::vector<QoSymbol>& visited,
                       std::vector<QoSymbol>& builtInPath);
    // The node's resource is a built-in term of the document's language level.
    bool IsBuiltInTerm(const QoRDFGUINode& node) const;

    QoRDFView_RelDispHost* view = nullptr;
    std::unique_ptr<QoRDFView_CommonGDI> gdi;
    std::unique_ptr<QoRDFView_RelDispVB_Common> itemViews[QoRDFView_ViewCount];
    QoRDFGUINode root;
    QoRelDispItem hotItem = 0;
    QoRelDispCell hotCell{-1, -1};
    bool dragImageHidden = false;
    // The drag line.
    QoRDFGUINode dragParent;
    QoRDFGUINode dragBefore;
    POINT dragAnchor{};
    POINT dragPoint{};
    bool dragLineShown = false;
    bool dragLineDrawn = false;
    QoRelDispItem draggedKey = 0;
    QoRDFView_DetailsBar* detailsGraph = nullptr;
};
