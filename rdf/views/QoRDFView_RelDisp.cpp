/*
 * Shows one RDF node and its child groups as a diagram, on top of a general layout and drawing
 * framework. The framework works with item keys, which are turned back into nodes here; the type
 * of a node picks one of the shared item views, and the layout leaves a record per item that
 * hover, drag, editing and searches read. Changes to the root, the settings or the expansion do
 * not draw but request a layout, so code that needs positions at once calls EnsureLayout first.
 * Focus changes are passed on to the details pane, and a drag ends as a move action run by the
 * host. Records point into the item views and hold nodes, so they must be cleared before either
 * goes.
 */
#include "rdf/views/QoRDFView_RelDisp.h"

#include <algorithm>
#include <utility>

#include "Libs/qocore/QoSymbolStringImpl.h"
#include "platform/mfc/Dc.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/views/QoRDFView_Details_Graph.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Kinds.h"

namespace
{
// Inverts a rectangle of the window's client area: drawn twice, it is gone.
void InvertRect(CDC& dc, LONG left, LONG top, LONG right, LONG bottom)
{
    if (right > left && bottom > top)
        dc.PatBlt(left, top, right - left, bottom - top, DSTINVERT);
}

// True for a string symbol that is not an RDF literal. ShowProblemTarget turns such targets away,
// as they name nothing that the diagram could show.
bool IsPlainText(const QoSymbol& symbol)
{
    return QoRDFLiteral::Of(symbol).IsNull() && symbol.IsKindOf(QoSymbolStringImpl::GetStringClass());
}
} // namespace

int32_t QoRDFView_ItemViewKindOf(int32_t displayType, int32_t nodeType)
{
    // The display type wins over the node type, except for 0 and 12, which leave the choice to the
    // node: display 12 with node type 4 gives the literal view, display 4 gives it whatever the
    // node type is.
    const int32_t type = displayType == 0 || displayType == 12 ? nodeType : displayType;
    switch (type)
    {
    case 1:
        return QoRDFView_ViewClass;
    case 2:
    case 10:
    case 13:
        return QoRDFView_ViewProperty;
    case 4:
        return QoRDFView_ViewLiteral;
    case 5:
        return QoRDFView_ViewContainer;
    case 6:
        return QoRDFView_ViewConnective;
    case 7:
    case 8:
    case 9:
        return QoRDFView_ViewRestrictionAndRelation;
    case 15:
        // No item view draws this type; GetItemViewOfKind turns the -1 into null.
        return -1;
    default:
        return QoRDFView_ViewIndividual;
    }
}

// One GDI object serves the rendering and all the item views through raw pointers, so a change to
// its scale or settings reaches them together. It must outlive their use of it.
QoRDFView_RelDisp::QoRDFView_RelDisp(QoRDFView_RelDispRenderingbase* rendering)
    : QoRelDisp(rendering), gdi(std::make_unique<QoRDFView_CommonGDI>())
{
    if (rendering != nullptr)
        rendering->SetCommonGDI(gdi.get());
    itemViews[QoRDFView_ViewClass] = std::make_unique<QoRDFView_RelDispVB_Class>(this);
    itemViews[QoRDFView_ViewProperty] = std::make_unique<QoRDFView_RelDispVB_Property>(this);
    itemViews[QoRDFView_ViewLiteral] = std::make_unique<QoRDFView_RelDispVB_Literal>(this);
    itemViews[QoRDFView_ViewIndividual] = std::make_unique<QoRDFView_RelDispVB_Individual>(this);
    itemViews[QoRDFView_ViewContainer] = std::make_unique<QoRDFView_RelDispVB_Container>(this);
    itemViews[QoRDFView_ViewConnective] = std::make_unique<QoRDFView_RelDispVB_Connective>(this);
    itemViews[QoRDFView_ViewRestrictionAndRelation] =
        std::make_unique<QoRDFView_RelDispVB_RestrictionAndRelation>(this);
    for (auto& itemView : itemViews)
        itemView->SetCommonGDI(gdi.get());
    zoom = 1.0f;
    // A copy of the GDI object's direction; RefreshSettings must renew it whenever the settings
    // may have changed.
    vertical = gdi->vertical;
}

QoRDFView_RelDisp::~QoRDFView_RelDisp()
{
    // The layout records point into the item views and hold the nodes: they go first.
    if (QoRDFView_RelDispRenderingbase* rendering = GetDiagramRendering())
    {
        rendering->GetRenderData().Clear();
        rendering->ReleaseNodes();
    }
    for (auto& itemView : itemViews)
        itemView.reset();
    // From here on the item views are null, which is why the loops over them elsewhere test each
    // pointer.
    SetOverviewWindow(nullptr);
    root = QoRDFGUINode();
    // The window goes last, while the overrides of this class are still in force; a message sent
    // during its destruction meets a null root and no records.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

bool QoRDFView_RelDisp::CreateDiagram(CWnd* parent, const RECT& rect, UINT id)
{
    // Create takes a position and a size, not a rectangle: (10, 20, 110, 70) becomes a window 100
    // wide and 50 high at (10, 20).
    if (!Create(parent, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true, true, id,
                false))
        return false;
    ShowWindow(SW_HIDE);
    EnableDragDrop(true, false);
    EnableLeaveTracking();
    return true;
}

// May be called before the window exists and with null. The GDI object gets its host first,
// because RefreshSettings then rescales that same object.
void QoRDFView_RelDisp::SetView(QoRDFView_RelDispHost* owner)
{
    view = owner;
    gdi->SetHost(owner);
    RefreshSettings();
}

QoRDFView_RelDispRenderingbase* QoRDFView_RelDisp::GetDiagramRendering() const
{
    // The constructor takes no other type of rendering, which is what makes the static cast valid.
    return static_cast<QoRDFView_RelDispRenderingbase*>(renderingBase);
}

QoRDFView_RelDispVB_Common* QoRDFView_RelDisp::GetItemViewOfKind(int32_t kind) const
{
    return kind >= 0 && kind < QoRDFView_ViewCount ? itemViews[kind].get() : nullptr;
}

// --- the root ---

void QoRDFView_RelDisp::SetRoot(const QoRDFGUINode& node, bool asResource)
{
    // With asResource set even the present root goes on, since the node made from its resource may
    // be a different one; the second comparison below decides.
    if (node.IsSame(root) && !asResource)
        return;
    QoRDFGUINode fresh = node;
    if (asResource && !node.IsNull())
    {
        // A node that names no resource of its own stays itself rather than emptying the diagram.
        fresh = QoRDFGUINode::Create(node.GetPredicate(), 0, 0);
        if (fresh.IsNull())
            fresh = node;
    }
    if (fresh.IsSame(root))
        return;
    // The old tree's records and the hover go with the old root.
    EndEditing(false);
    // Item keys stand for nodes of the old tree, so hover, focus and selection must be emptied
    // before the root is replaced.
    hotItem = 0;
    hotCell = kQoRelDispNoCell;
    // This goes through the override, so the details pane is emptied as well.
    if (focusItem != 0)
        SetFocusItem(0);
    selection.clear();
    // The records go, and with them the nodes they named: before the model, when the view closes.
    if (QoRDFView_RelDispRenderingbase* rendering = GetDiagramRendering())
    {
        rendering->GetRenderData().Clear();
        rendering->ReleaseNodes();
    }
    root = fresh;
    if (!root.IsNull())
    {
        // A new root starts with all its groups open, whatever state the node came with.
        root.SetGroupCExpanded(1);
        root.SetGroupsABExpanded(1);
    }
    RequestLayout(true, true);
    if (!root.IsNull())
    {
        // The window may still be hidden or of another size: the next layout scrolls to the root.
        SetSelection(GetRootItem(), true, false, true);
        BringItemIntoViewAfterLayout(GetRootItem());
    }
}

// Call this after the model has changed. A living root is read again and laid out in full; one
// that was removed from the model is dropped.
void QoRDFView_RelDisp::RefreshRoot()
{
    if (root.IsNull())
        return;
    // A root whose resource left the model shows nothing rather than a stale name, and the view
    // goes back to its grids.
    if (root.IsDetached())
    {
        EndEditing(false);
        if (QoRDFView_RelDispRenderingbase* rendering = GetDiagramRendering())
        {
            rendering->GetRenderData().Clear();
            rendering->ReleaseNodes();
        }
        // The records and their nodes are already gone here, and the root is the last to go, as in
        // SetRoot.
        DropRoot();
        RequestLayout(true, true);
        // The host is asked to switch only while it shows the diagram; when the grids are up
        // already they are left alone.
        if (view != nullptr && !view->IsGlobalsMode())
            view->ShowGlobals(true);
        return;
    }
    root->Refresh(true);
    RequestLayout(true, true);
}

// Empties the state without a layout request, which is left to the caller, and without the base
// class's SetFocusItem.
void QoRDFView_RelDisp::DropRoot()
{
    hotItem = 0;
    hotCell = kQoRelDispNoCell;
    selection.clear();
    // The key is set to 0 before the handler runs, so anything that asks for the focus node during
    // the call gets none.
    if (focusItem != 0)
        OnItemFocusLost(std::exchange(focusItem, 0));
    root = QoRDFGUINode();
}

QoString QoRDFView_RelDisp::GetRootText() const
{
    return root.IsNull() ? QoString() : root->GetDisplayText();
}

void QoRDFView_RelDisp::SetShowComments(bool on)
{
    gdi->SetShowComments(on);
    RequestLayout(true, true);
}

void QoRDFView_RelDisp::EndEditing(bool commit)
{
    if (IsEditing())
        EndEditForced(commit);
}

// --- framework operations ---

QoRelDispItem QoRDFView_RelDisp::GetRootItem()
{
    return QoRDFView_ItemOfNode(root);
}

// Only group A counts here: a node with children in groups B or C alone answers false.
bool QoRDFView_RelDisp::HasChildren(QoRelDispItem item)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    return !node.IsNull() && node.HasChildGroupA();
}

void QoRDFView_RelDisp::GetChildren(QoRelDispItem, std::vector<QoRelDispItem>& children)
{
    // The layout places the three groups itself.
    children.clear();
}

// Null for a null node and for display type 15, so callers must be ready for an item without a
// view.
QoRelDispItemViewBase_NoCellId* QoRDFView_RelDisp::GetItemView(QoRelDispItem item)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    if (node.IsNull())
        return nullptr;
    return GetItemViewOfKind(QoRDFView_ItemViewKindOf(node->GetDisplayType(), node.GetType()));
}

// Paper is white whatever the settings say. Without a host the default settings supply the colour.
COLORREF QoRDFView_RelDisp::GetBackgroundColor() const
{
    if (printing)
        return RGB(255, 255, 255);
    return view != nullptr ? COLORREF(view->GetDiagramSettings().BGColor1)
                           : COLORREF(QoRDFView_RelDispSettings().BGColor1);
}

bool QoRDFView_RelDisp::GetFixedPaintPart(RECT& fixed)
{
    // Everything but the way back to the grids (the rendering's fixed part) moves with the content.
    fixed = QoRDFView_RelDispRenderingbase::GetBackToGlobalsPaintRect();
    return true;
}

void QoRDFView_RelDisp::ResetItemViewCaches()
{
    for (auto& itemView : itemViews)
        if (itemView)
            itemView->ResetDrawCache();
}

// The order matters: the GDI object is rescaled first, then the direction is copied from it, and
// only then do the item views renew what they derive from it. Without a window there is nothing to
// lay out yet.
void QoRDFView_RelDisp::RefreshSettings()
{
    gdi->Rescale(zoom);
    vertical = gdi->vertical;
    for (auto& itemView : itemViews)
        if (itemView)
            itemView->RefreshResources();
    if (m_hWnd != nullptr)
        RequestLayout(true, true);
}

void QoRDFView_RelDisp::RefreshDistances()
{
    gdi->RescaleDistances();
    if (m_hWnd == nullptr)
        return;
    // The request must come before KeepRecordsNextLayout(true), because RequestLayout itself sets
    // that flag to false. Only distances changed, so the records of the items can be used again.
    RequestLayout(true, true);
    if (QoRDFView_RelDispRenderingbase* rendering = GetDiagramRendering())
        rendering->KeepRecordsNextLayout(true);
}

// Every request made through this override withdraws an earlier wish to keep the records: if one
// follows RefreshDistances before the layout has run, the records are built anew.
void QoRDFView_RelDisp::RequestLayout(bool full, bool redraw)
{
    // Whatever else asks for a layout may have changed what the items show.
    if (QoRDFView_RelDispRenderingbase* rendering = GetDiagramRendering())
        rendering->KeepRecordsNextLayout(false);
    QoRelDisp::RequestLayout(full, redraw);
}

void QoRDFView_RelDisp::OnZoomChanged()
{
    RefreshSettings();
}

bool QoRDFView_RelDisp::IsItemExpanded(QoRelDispItem item)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    // One open group is enough to count as expanded, while SetItemExpanded sets both flags. A node
    // with only group C open therefore reads as expanded, and collapsing it closes everything.
    return !node.IsNull() && (node.IsGroupCExpanded() || node.AreGroupsABExpanded());
}

void QoRDFView_RelDisp::SetItemExpanded(QoRelDispItem item, const bool& expanded)
{
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    if (node.IsNull())
        return;
    node.SetGroupCExpanded(expanded ? 1 : 0);
    node.SetGroupsABExpanded(expanded ? 1 : 0);
    RequestLayout(true, true);
}

// Null for item 0, for an item that has no record in the present layout and for a record without a
// diagram item view. The callers rely on these checks when they cast the record's itemView.
QoRDFView_RelDispVB_Common_RenderData* QoRDFView_RelDisp::GetItemData(QoRelDispItem item)
{
    if (item == 0 || renderingBase == nullptr)
        return nullptr;
    QoRelDispRenderItemDataBase* data = renderingBase->GetRenderData().FindByItem(item);
    if (data == nullptr || data->itemView == nullptr)
        return nullptr;
    // Only the diagram's item views build this render data.
    if (dynamic_cast<QoRDFView_RelDispVB_Common*>(data->itemView) == nullptr)
        return nullptr;
    return static_cast<QoRDFView_RelDispVB_Common_RenderData*>(data);
}

QoRelDispItemViewBase_Buffered_RenderData_Cell* QoRDFView_RelDisp::FindCell(QoRelDispRenderItemDataBase* data,
                                                                            const QoRelDispCell& id)
{
    // A null record is allowed: dynamic_cast passes null through, and the answer is null.
    auto* buffered = dynamic_cast<QoRelDispItemViewBase_Buffered_RenderData*>(data);
    return buffered != nullptr ? buffered->FindCell(id) : nullptr;
}

// --- hover ---

void QoRDFView_RelDisp::OnHover(POINT point)
{
    QoRelDispItem item = 0;
    QoRelDispCell cell = kQoRelDispNoCell;
    if (QoRelDispRenderItemDataBase* hit = HitTest(point); hit != nullptr)
        if (QoRDFView_RelDispVB_Common_RenderData* data = GetItemData(hit->item))
        {
            cell = data->HitCardinalityCell(point);
            if (cell != kQoRelDispNoCell)
                item = data->item;
        }
    // Mouse moves within the same cell end here and cause no repaint.
    if (item == hotItem && cell == hotCell)
        return;
    hotItem = item;
    hotCell = cell;
    if (m_hWnd != nullptr)
        Invalidate(true);
}

void QoRDFView_RelDisp::OnContentMouseMove(POINT contentPoint)
{
    QoRelDisp::OnContentMouseMove(contentPoint);
    OnHover(contentPoint);
}

void QoRDFView_RelDisp::OnMouseLeft()
{
    QoRelDisp::OnMouseLeft();
    // Noted before the reset, so that leaving the window repaints only if a cell was hot.
    const bool had = hotItem != 0 || hotCell != kQoRelDispNoCell;
    hotItem = 0;
    hotCell = kQoRelDispNoCell;
    if (had && m_hWnd != nullptr)
        Invalidate(true);
}

bool QoRDFView_RelDisp::OnBackgroundDoubleClick(bool leftButton, POINT point)
{
    if (!leftButton || renderingBase == nullptr)
        return false;
    // Title cells of reference frames lie outside their items' rectangles.
    QoRDFGUINode hit;
    // Walks all records and takes the first title cell under the point. FindCell answers null for
    // records without such a cell, so these are passed over.
    for (QoRelDispRenderItemDataBase* data : renderingBase->GetRenderData())
    {
        QoRelDispItemViewBase_Buffered_RenderData_Cell* title = FindCell(data, QoRelDispCell{0, 0});
        if (title != nullptr && QoRelDispPtInRect(title->hitRect, point))
        {
            hit = QoRDFView_NodeOfItem(data->item);
            break;
        }
    }
    if (hit.IsNull())
        return false;
    // A click on the title of a node that has left the model still counts as handled, but the root
    // stays.
    if (!hit.IsDetached())
    {
        SetRoot(hit, true);
        // SetRoot returns without a layout request when the root stays the same; this call makes
        // sure that one is made in that case too.
        RequestLayout(true, true);
    }
    return true;
}

// --- focus ---

void QoRDFView_RelDisp::SetFocusItem(QoRelDispItem item)
{
    const QoRelDispItem previous = focusItem;
    const bool changed = item != previous;
    if (changed && previous != 0)
        OnItemFocusLost(previous);
    QoRelDisp::SetFocusItem(item);
    if (changed && item != 0)
        OnItemFocusGained(item);
}

void QoRDFView_RelDisp::OnItemFocusGained(QoRelDispItem item)
{
    if (detailsGraph != nullptr)
        detailsGraph->ShowNode(view, QoRDFView_NodeOfItem(item));
}

void QoRDFView_RelDisp::OnItemFocusLost(QoRelDispItem)
{
    // Null view and null node together empty the pane; a gain that follows fills it again.
    if (detailsGraph != nullptr)
        detailsGraph->ShowNode(nullptr, QoRDFGUINode());
}

QoRDFGUINode QoRDFView_RelDisp::GetFocusNode() const
{
    const QoRelDispItem item = GetFocusItem();
    return item != 0 ? QoRDFView_NodeOfItem(item) : QoRDFGUINode();
}

bool QoRDFView_RelDisp::BringItemIntoView(QoRelDispItem item, const RECT* margins)
{
    // Scrolling an item into view also shows the connector from its parent.
    RECT grown = margins != nullptr ? *margins : RECT{};
    (vertical ? grown.top : grown.left) += gdi->parentChildDist;
    // The caller's margins were copied, not changed. With no margins and a parent/child distance
    // of 30, a vertical diagram passes a top margin of 30 and zeros elsewhere.
    return QoRelDisp::BringItemIntoView(item, &grown);
}

// --- drag and drop ---

DROPEFFECT QoRDFView_RelDisp::GetDragEffects(QoRelDispItem item, POINT, POINT)
{
    // Cleared first, so that a refused drag leaves no key behind. DragOverAt and DropDragged take
    // a nonzero key as the sign that an item of this diagram is being dragged.
    draggedKey = 0;
    if (item == 0 || view == nullptr)
        return DROPEFFECT_NONE;
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    // Action 3 is the one DropDragged runs, so an item without it cannot be dragged at all.
    if (node.IsNull() || !view->HasAction(node, 3))
        return DROPEFFECT_NONE;
    draggedKey = item;
    return DROPEFFECT_MOVE;
}

void QoRDFView_RelDisp::AdjustDragImageHotSpot(POINT& offset)
{
    // The item follows the mouse only across the main axis.
    (vertical ? offset.y : offset.x) = 0;
}

DROPEFFECT QoRDFView_RelDisp::OnDragOver(COleDataObject*, DWORD, POINT point)
{
    return DragOverAt(point);
}

DROPEFFECT QoRDFView_RelDisp::DragOverAt(POINT point)
{
    dragImageHidden = false;
    // A drag that did not start in this diagram has no key and gets no drop target.
    if (view == nullptr || view->IsGlobalsMode() || draggedKey == 0)
        return DROPEFFECT_NONE;
    // 1. While the window scrolls near its edges no line is shown.
    if (m_hWnd != nullptr && AutoScrollNearEdge(point))
    {
        EraseDragLine();
        return DROPEFFECT_NONE;
    }
    // 2. The dragged item's parent, and the point in content coordinates, 2 pixels back.
    QoRDFView_RelDispVB_Common_RenderData* dragged = GetItemData(draggedKey);
    // An item is moved only among the group C children of its own parent. The root has no parent
    // record and so ends here.
    QoRDFView_RelDispVB_Common_RenderData* parent =
        dragged != nullptr ? GetItemData(dragged->parentItem) : nullptr;
    if (parent == nullptr)
    {
        EraseDragLine();
        return DROPEFFECT_NONE;
    }
    POINT content = ToContent(point);
    (vertical ? content.y : content.x) -= 2;
    // 3. The first group C child whose near cross edge lies beyond the point.
    QoRDFGUINode before;
    // With child tops at 10, 50 and 90 in a horizontal diagram and the point at y = 60, the child
    // at 90 is taken. Beyond the last child the node stays null, which stands for the end of the
    // group.
    for (QoRDFView_RelDispVB_Common_RenderData* child : parent->childrenC)
    {
        if (child == nullptr)
            continue;
        const LONG nearEdge = vertical ? child->rect.left : child->rect.top;
        if (nearEdge > (vertical ? content.x : content.y))
        {
            before = child->GetNode();
            break;
        }
    }
    // 4. An unchanged line stays.
    const QoRDFGUINode parentNode = parent->GetNode();
    if (dragLineShown && parentNode.IsSame(dragParent) && before.IsSame(dragBefore) &&
        parent->anchorC.x == dragAnchor.x && parent->anchorC.y == dragAnchor.y && content.x == dragPoint.x &&
        content.y == dragPoint.y)
        return DROPEFFECT_MOVE;
    // The old line must be erased before its anchor and point are overwritten, because it
    // disappears only when the same pixels are inverted again.
    EraseDragLine();
    dragParent = parentNode;
    dragBefore = before;
    dragAnchor = parent->anchorC;
    dragPoint = content;
    // Set before the call, since DrawDragLine does nothing without it.
    dragLineShown = true;
    DrawDragLine();
    return DROPEFFECT_MOVE;
}

// Serves both to draw and to erase: each call inverts the same pixels and flips dragLineDrawn. The
// ends are kept in content coordinates and turned into client coordinates at each call.
void QoRDFView_RelDisp::DrawDragLine()
{
    if (!dragLineShown || m_hWnd == nullptr)
        return;
    // An elbow: along the main axis by the parent/child distance, across to the point, then along
    // the main axis to it; 2 pixels thick, inverted.
    const POINT a = ToClient(dragAnchor);
    const POINT b = ToClient(dragPoint);
    const LONG P = gdi->parentChildDist;
    CClientDC dc(this);
    if (vertical)
    {
        // With a = (100, 50), b = (160, 90) and P = 20 the bend lies at y = 70: the line runs down
        // from 50 to 70 at x = 100, across to x = 160 and down to 90.
        const LONG bend = a.y + P;
        InvertRect(dc, a.x - 1, std::min(a.y, bend), a.x + 1, std::max(a.y, bend));
        InvertRect(dc, std::min(a.x, b.x) - 1, bend - 1, std::max(a.x, b.x) + 1, bend + 1);
        InvertRect(dc, b.x - 1, std::min(bend, b.y) + 1, b.x + 1, std::max(bend, b.y));
    }
    else
    {
        // The same elbow with the axes exchanged: the bend is an x position, and the cross part
        // runs up or down.
        const LONG bend = a.x + P;
        InvertRect(dc, std::min(a.x, bend), a.y - 1, std::max(a.x, bend), a.y + 1);
        InvertRect(dc, bend - 1, std::min(a.y, b.y) - 1, bend + 1, std::max(a.y, b.y) + 1);
        InvertRect(dc, std::min(bend, b.x) + 1, b.y - 1, std::max(bend, b.x), b.y + 1);
    }
    dragLineDrawn = !dragLineDrawn;
}

void QoRDFView_RelDisp::EraseDragLine()
{
    // DrawDragLine needs the flag, the anchor and the point, so it must run before they are reset.
    // With no line on the window only the reset takes place, and repeated calls do no harm.
    if (dragLineShown && dragLineDrawn)
        DrawDragLine();
    dragLineShown = false;
    dragLineDrawn = false;
    dragParent = QoRDFGUINode();
    dragBefore = QoRDFGUINode();
    dragAnchor = POINT{};
    dragPoint = POINT{};
}

void QoRDFView_RelDisp::ResetDragLine()
{
    // The next DragOverAt sets this back to false.
    dragImageHidden = true;
    EraseDragLine();
}

void QoRDFView_RelDisp::OnDragLeave()
{
    QoRelDisp::OnDragLeave();
    // draggedKey is kept here, so the item can be dragged out of the window and back in. Only the
    // end of the drag or a drop clears it.
    EraseDragLine();
}

void QoRDFView_RelDisp::OnDragFinished(bool dropped)
{
    QoRelDisp::OnDragFinished(dropped);
    EraseDragLine();
    draggedKey = 0;
}

bool QoRDFView_RelDisp::OnDrop(COleDataObject*, DROPEFFECT, DWORD, POINT, bool, QoRelDispItem, QoRelDispItem)
{
    // None of the arguments is needed: the last DragOverAt left the target in the drag line state.
    return DropDragged();
}

bool QoRDFView_RelDisp::DropDragged()
{
    // Without a line there is no valid target, for instance after the point reached a scrolling
    // edge, and the drop is refused.
    if (!dragLineShown || draggedKey == 0 || view == nullptr)
        return false;
    const QoRDFGUINode node = QoRDFView_NodeOfItem(draggedKey);
    // Copied first, because EraseDragLine resets dragBefore.
    const QoRDFGUINode before = dragBefore;
    EraseDragLine();
    draggedKey = 0;
    // The action runs last, when the drag state is already empty, so a change of the tree that it
    // causes meets no leftover line or key.
    view->RunMoveAction(node, 3, before);
    return true;
}

// The drag image shows the focus item. Its rectangle grows by the shadow to the right and below:
// (10, 10, 110, 40) with a shadow of 4 becomes (10, 10, 114, 44). It stays empty if the item has
// no record.
void QoRDFView_RelDisp::GetDragImageRect(RECT& out)
{
    out = RECT{};
    QoRDFView_RelDispVB_Common_RenderData* data = GetItemData(GetFocusItem());
    if (data == nullptr)
        return;
    out = data->rect;
    out.right += gdi->shadowWidth;
    out.bottom += gdi->shadowWidth;
}

bool QoRDFView_RelDisp::DrawDragImageContent(CDC* dc, const RECT& rect)
{
    QoRDFView_RelDispVB_Common_RenderData* data = GetItemData(GetFocusItem());
    if (dc == nullptr || data == nullptr)
        return false;
    // Filled with the colour that GetDragImageTransparentColor names, so what the item does not
    // cover becomes clear. The two must use the same colour.
    dc->FillSolidRect(0, 0, rect.right - rect.left, rect.bottom - rect.top, GetBackgroundColor());
    auto* itemView = static_cast<QoRDFView_RelDispVB_Common*>(data->itemView);
    itemView->DrawItemAlone(dc, data, POINT{data->rect.left, data->rect.top});
    return true;
}

bool QoRDFView_RelDisp::GetDragImageTransparentColor(COLORREF& out)
{
    if (GetFocusItem() == 0)
        return false;
    out = GetBackgroundColor();
    return true;
}

// --- expand all ---

bool QoRDFView_RelDisp::IsBuiltInTerm(const QoRDFGUINode& node) const
{
    if (view == nullptr || node.IsNull())
        return false;
    QoRDFDocumentContext* context = view->GetDocumentContext();
    QoRDFSemanticRepositoryHook* hook = context != nullptr ? context->GetHook() : nullptr;
    const QoRDFResource resource = node.GetPredicate();
    // Any missing link, be it host, context, hook or resource, makes the answer false, and
    // ExpandAllFrom then treats the node as an ordinary resource.
    return hook != nullptr && !resource.IsNull() && hook->IsBuiltInTerm(resource.GetURI());
}

// Opens the whole tree below an item and asks for a single layout at the end. The two lists live
// for this one run only.
void QoRDFView_RelDisp::ExpandAll(QoRelDispItem item)
{
    std::vector<QoSymbol> visited;
    std::vector<QoSymbol> builtInPath;
    ExpandAllFrom(QoRDFView_NodeOfItem(item), visited, builtInPath);
    RequestLayout(true, true);
}

void QoRDFView_RelDisp::ExpandAllFrom(const QoRDFGUINode& node, std::vector<QoSymbol>& visited,
                                      std::vector<QoSymbol>& builtInPath)
{
    if (node.IsNull())
        return;
    const QoSymbol resource = node.GetResource();
    bool onPath = false;
    // Nodes of display type 15 and nodes without a resource are not recorded and so are opened
    // wherever they occur.
    if (node->GetDisplayType() != 15 && !resource.IsNull())
    {
        if (IsBuiltInTerm(node))
        {
            // Built-in terms are expanded wherever they stand, but not again below themselves:
            // they refer to each other in cycles.
            if (std::find(builtInPath.begin(), builtInPath.end(), resource) != builtInPath.end())
                return;
            builtInPath.push_back(resource);
            onPath = true;
        }
        else
        {
            // An ordinary resource is opened once in the whole run. If B and C both have a child
            // D, the second D that is reached stays as it was, which also ends cycles.
            if (std::find(visited.begin(), visited.end(), resource) != visited.end())
                return;
            visited.push_back(resource);
        }
    }
    node.SetGroupCExpanded(1);
    node.SetGroupsABExpanded(1);
    // Depth first with group C in front, so a resource that occurs in several groups is opened
    // where group C leads to it first.
    for (const QoRDFGUINodeList* group :
         {&node.GetChildGroupC(), &node.GetChildGroupB(), &node.GetChildGroupA()})
    {
        // The group may be rebuilt while its members expand: walk a copy.
        const QoRDFGUINodeList children = *group;
        for (const QoRDFGUINode& child : children)
            if (!child.IsNull() &&
                (child.HasChildGroupA() || child.HasChildGroupB() || child.HasChildGroupC()))
                ExpandAllFrom(child, visited, builtInPath);
    }
    // Only the call that added the term removes it, so the list holds just the built-in terms
    // between the start and the present node.
    if (onPath)
        builtInPath.pop_back();
}

// --- navigation ---

void QoRDFView_RelDisp::SelectAndShow(const QoRDFGUINode& node)
{
    if (node.IsNull() || node->GetDisplayType() == 15)
        return;
    const QoRelDispItem item = QoRDFView_ItemOfNode(node);
    // A pending layout is carried out first, so that the item has its position before it is
    // selected and scrolled to.
    EnsureLayout(nullptr);
    SetSelection(item, true, false, true);
    BringItemIntoView(item, nullptr);
}

// False also when the item has no record after the layout, for example because a closed parent
// hides it.
bool QoRDFView_RelDisp::BeginEditCell(QoRelDispItem item, const QoRelDispCell& cell)
{
    EnsureLayout(nullptr);
    QoRDFView_RelDispVB_Common_RenderData* data = GetItemData(item);
    if (data == nullptr)
        return false;
    auto* itemView = static_cast<QoRDFView_RelDispVB_Common*>(data->itemView);
    return itemView->BeginEditCell(item, cell);
}

QoRelDispCell QoRDFView_RelDisp::FindCellForObject(const QoRDFGUINode& node, const QoSymbol& resource)
{
    EnsureLayout(nullptr);
    QoRDFView_RelDispVB_Common_RenderData* data = GetItemData(QoRDFView_ItemOfNode(node));
    if (data == nullptr)
        return kQoRelDispNoCell;
    // Takes the first row whose node has the resource. The column depends on the node's kind: row
    // 3 gives cell (2, 3) for kind 46 and (4, 3) for others.
    for (const auto& [row, rowNode] : data->rowMap)
        if (!rowNode.IsNull() && rowNode.GetResource() == resource)
            return QoRelDispCell{rowNode.GetKind() == 46 ? 2 : 4, row};
    return kQoRelDispNoCell;
}

// Searches only the items that are laid out, in record order, and takes the first match. It opens
// nothing, so a null answer does not mean that the model lacks the resource.
QoRDFGUINode QoRDFView_RelDisp::FindNodeForResource(const QoSymbol& resource)
{
    if (resource.IsNull() || renderingBase == nullptr)
        return QoRDFGUINode();
    EnsureLayout(nullptr);
    for (QoRelDispRenderItemDataBase* data : renderingBase->GetRenderData())
    {
        if (data == nullptr || data->item == 0)
            continue;
        const QoRDFGUINode node = QoRDFView_NodeOfItem(data->item);
        if (node.GetResource() == resource)
            return node;
    }
    return QoRDFGUINode();
}

QoRDFGUINode QoRDFView_RelDisp::ShowProblemTarget(QoRDFDocumentContext* context, const QoSymbol& target)
{
    if (context == nullptr || target.IsNull() || IsPlainText(target))
        return QoRDFGUINode();
    std::vector<QoSymbol> path;
    // Gives the resource to start from and fills path with the resources to follow below it.
    const QoRDFProblemTarget found = CollectProblemTargets(*context, target, path);
    if (found.root.IsNull())
        return QoRDFGUINode();
    return ShowResourcePath(found.root, path);
}

QoRDFGUINode QoRDFView_RelDisp::ShowResourcePath(const QoSymbol& resource, const std::vector<QoSymbol>& path)
{
    if (resource.IsNull())
        return QoRDFGUINode();
    // A resource that the diagram already shows is used where it stands; only otherwise does it
    // become the new root.
    QoRDFGUINode start = FindNodeForResource(resource);
    if (start.IsNull())
    {
        // Made on trial first, so that a resource without a usable node leaves the present diagram
        // as it is.
        const QoRDFGUINode made = QoRDFGUINode::Create(resource, 0, 0);
        if (made.IsNull() || made.IsDetached())
            return QoRDFGUINode();
        SetRoot(made, true);
        EnsureLayout(nullptr);
        // Read back from root, because SetRoot with asResource may have put another node there
        // than the one passed in.
        start = root;
    }
    return ExpandPath(start, path);
}

// Follows a path of resources downwards, opening groups on the way, and returns the node it ends
// on. When a step cannot be found, the deepest node reached is selected and returned.
QoRDFGUINode QoRDFView_RelDisp::ExpandPath(const QoRDFGUINode& from, const std::vector<QoSymbol>& path)
{
    QoRDFGUINode node = from;
    size_t index = 0;
    // Each step goes one level down; a model is finite, but a path may lead round a cycle.
    size_t steps = 0;
    // The path length alone would not do as a limit, since steps through single children use up no
    // path entry. A path of 3 allows 70 steps.
    const size_t maxSteps = path.size() * 2 + 64;
    while (!node.IsNull())
    {
        if (index >= path.size() || ++steps > maxSteps)
        {
            SelectAndShow(node);
            return node;
        }
        const QoSymbol& next = path[index];
        QoRDFGUINode found;
        auto seek = [&](const QoRDFGUINodeList& group)
        {
            for (const QoRDFGUINode& child : group)
                if (!child.IsNull() && child.GetResource() == next)
                    return child;
            return QoRDFGUINode();
        };
        // Groups are tried in the order A, C, B. The search result is assigned within the
        // condition, so a group without a match leaves found null and the next one is tried.
        if (node.HasChildGroupA() && !(found = seek(node.GetChildGroupA())).IsNull())
            node.SetGroupsABExpanded(1);
        else if (node.HasChildGroupC() && !(found = seek(node.GetChildGroupC())).IsNull())
            node.SetGroupCExpanded(1);
        else if (node.HasChildGroupB())
            found = seek(node.GetChildGroupB());
        if (!found.IsNull())
        {
            // A match that has left the model ends the walk with null; the nodes opened so far
            // stay open.
            if (found.IsDetached())
                return QoRDFGUINode();
            RequestLayout(true, true);
            // Each step is laid out and shown before the next, so the selection moves down along
            // the path.
            SelectAndShow(found);
            node = found;
            ++index;
            continue;
        }
        // True when the node's one and only child stands in group C. Such a child is entered even
        // though it is not the resource looked for.
        const bool onlyC = node.HasChildGroupC() && node.GetChildGroupC().size() == 1 &&
                           (!node.HasChildGroupA() || node.GetChildGroupA().empty()) &&
                           (!node.HasChildGroupB() || node.GetChildGroupB().empty());
        if (onlyC)
        {
            node.SetGroupCExpanded(1);
            RequestLayout(true, true);
            // The index stays as it is. For the path {X} and a node whose only child N has the
            // child X, this pass moves to N and the next one finds X.
            node = node.GetChildGroupC().front();
            continue;
        }
        SelectAndShow(node);
        return node;
    }
    // Reached when the start node or an only child entered above is null.
    return QoRDFGUINode();
}

void QoRDFView_RelDisp::RelayoutItem(QoRelDispItem item)
{
    RefreshItem(item, nullptr, true);
}
