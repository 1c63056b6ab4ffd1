/*
 * Hosts a single item, the details box, on the graph canvas and lets its columns be resized. The
 * item's key is the address of the shown node, so layout records and item view lookups depend on
 * that node staying the same. ShowNode and RefreshShownNode change or rebuild the node and then
 * run LayOutAgain; where the node is dropped, the layout records go first. The mouse handlers test
 * for a column border before the canvas sees the message, and a drag passes new widths to the item
 * view and lays the box out at each move.
 */
#include "rdf/views/QoRDFView_Details_Graph.h"

#include <algorithm>
#include <cstdlib>

#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/WndMessages.h"
#include "rdf/views/QoRDFView_Details_ViewBase.h"

IMPLEMENT_DYNAMIC(QoRDFView_Details_Graph, QoRelDispGraph)

BEGIN_MESSAGE_MAP(QoRDFView_Details_Graph, QoRelDispGraph)
QO_MSG_ENTRY(WM_LBUTTONDOWN,
             self->OnLButtonDown(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_MOUSEMOVE, self->OnMouseMove(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_LBUTTONUP, self->OnLButtonUp(UINT(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
             return 0;)
QO_MSG_ENTRY(WM_SETCURSOR, if (self->OnSetCursor()) return TRUE; return self->Default();)
END_MESSAGE_MAP()

// --- rendering base ---

void QoRDFView_Details_RenderingBase::LayoutItems(CDC* dc, const RECT&, bool keep)
{
    if (keep || window == nullptr)
        return;
    // The old records go before the root's children are laid out, and the extent is updated last
    // because it depends on the new records.
    renderData.Clear();
    const QoRelDispItem root = window->GetRootItem();
    std::vector<QoRelDispItem> children;
    window->GetChildren(root, children);
    for (QoRelDispItem child : children)
        LayoutItem(dc, child, root);
    UpdateExtent();
}

// --- the window ---

QoRDFView_Details_Graph::QoRDFView_Details_Graph(QoRDFView_Details_RenderingBase* renderingBase)
    : QoRelDispGraph(renderingBase)
{
    itemView = std::make_unique<QoRDFView_Details_ViewBase>(this);
    // A system cursor loaded without an instance is shared, so it is not destroyed with the
    // window.
    resizeCursor = LoadCursorW(nullptr, IDC_SIZEWE);
    SetDataTipOptions(true, -1, -1, -1);
}

QoRDFView_Details_Graph::~QoRDFView_Details_Graph()
{
    // The edit has to end while the item view and the node still exist; its text is dropped.
    if (GetSafeHwnd() != nullptr && QoRelDisp::IsEditing())
        EndEditForced(false);
    // The layout records point to the item view: they go first.
    if (renderingBase != nullptr)
        renderingBase->GetRenderData().Clear();
    itemView.reset();
    node = QoRDFGUINode();
}

void QoRDFView_Details_Graph::GetChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children)
{
    children.clear();
    if (item == GetRootItem() && !node.IsNull())
        children.push_back(GetShownItem());
}

RECT QoRDFView_Details_Graph::GetItemBounds(QoRelDispItem item)
{
    QoRelDispRenderItemDataBase* data =
        renderingBase != nullptr ? renderingBase->FindRenderData(item, false, false, false) : nullptr;
    // An item that has not been laid out has an empty rectangle.
    if (data == nullptr)
        return RECT{};
    // The box always stands at the origin.
    return RECT{0, 0, data->rect.right - data->rect.left, data->rect.bottom - data->rect.top};
}

QoRelDispItemViewBase_NoCellId* QoRDFView_Details_Graph::GetItemView(QoRelDispItem)
{
    return itemView.get();
}

void QoRDFView_Details_Graph::ResetItemViewCaches()
{
    if (itemView)
        itemView->ResetDrawCache();
}

void QoRDFView_Details_Graph::LayOutAgain()
{
    // The layout works without a window; scroll bars and repainting need one.
    if (GetSafeHwnd() == nullptr)
    {
        Relayout(nullptr, false);
        return;
    }
    Relayout(nullptr, false);
    UpdateScrollBars();
    Invalidate(true);
}

void QoRDFView_Details_Graph::ShowNode(QoRDFView_GlobalsGridHost* view, const QoRDFGUINode& shown)
{
    // Showing the same node again leaves a running edit open and just rebuilds the layout.
    if (shown.GetPointer() != node.GetPointer())
    {
        // The edit belonged to the node that goes: its text is not kept.
        if (GetSafeHwnd() != nullptr && QoRelDisp::IsEditing())
            EndEditForced(false);
        if (itemView)
            itemView->EndCurrentEdit(false);
    }
    // The old layout points into the old node: it goes before the node may.
    if (renderingBase != nullptr)
        renderingBase->GetRenderData().Clear();
    node = shown;
    rdfView = view;
    LayOutAgain();
}

void QoRDFView_Details_Graph::SetShownNode(const QoRDFGUINode& shown)
{
    // The item key changes with the node, so records laid out for the former node are not found
    // under the new key. The caller has to see to a new layout.
    node = shown;
}

void QoRDFView_Details_Graph::RefreshShownNode()
{
    if (!node.IsNull())
    {
        // A detached node is let go instead of refreshed. GetChildren then returns nothing and the
        // next layout is empty.
        if (node.IsDetached())
        {
            if (renderingBase != nullptr)
                renderingBase->GetRenderData().Clear();
            node = QoRDFGUINode();
        }
        else
            node->Refresh(true);
    }
    LayOutAgain();
}

// --- column borders ---

int QoRDFView_Details_Graph::HitColumnBorder(POINT point)
{
    // The answer depends on the height as well as on x. Border 0 runs from the top down to mark 1,
    // border 1 lies beside the label and comment rows between marks 0 and 1, and border 2 lies
    // beside the property table between marks 1 and 2. With columns of 50 and 60, x from 109 to
    // 111 hits the second line.
    if (!itemView || node.IsNull())
        return -1;
    const POINT content = ToContent(point);
    const LONG c1 = itemView->GetColumn1();
    const LONG c12 = c1 + itemView->GetColumn2();
    const LONG mark0 = itemView->GetMark(0);
    const LONG mark1 = itemView->GetMark(1);
    const LONG mark2 = itemView->GetMark(2);
    auto near = [&content](LONG x) { return std::abs(content.x - x) <= 1; };
    if (content.y < 0)
        return -1;
    if (content.y < mark1)
    {
        // Above mark 0 the URI and type values run across the second line, so it cannot be grabbed
        // there. It is tested first and wins where both lines are near.
        if (content.y >= mark0 && near(c12))
            return 1;
        if (near(c1))
            return 0;
        return -1;
    }
    // Mark 2 is -1 when the box has no property table.
    if (mark2 >= 0 && content.y < mark2 && near(c12))
        return 2;
    return -1;
}

void QoRDFView_Details_Graph::BeginColumnDrag(int border)
{
    POINT point{};
    GetCursorPos(&point);
    if (GetSafeHwnd() != nullptr)
        ScreenToClient(&point);
    dragStartX = point.x;
    dragBorder = border;
    dragging = true;
    // Capture keeps the moves and the button release coming when the mouse leaves the window.
    if (GetSafeHwnd() != nullptr)
        SetCapture();
}

void QoRDFView_Details_Graph::OnLButtonDown(UINT flags, POINT point)
{
    const int border = HitColumnBorder(point);
    if (border >= 0)
    {
        // The running edit is ended with its text kept, because each step of the drag lays the box
        // out again.
        if (QoRelDisp::IsEditing())
            EndEditForced(true);
        BeginColumnDrag(border);
        dragStartX = point.x;
        return;
    }
    OnLButtonDownMessage(flags, point);
}

void QoRDFView_Details_Graph::OnMouseMove(UINT flags, POINT point)
{
    if (!dragging || !itemView)
    {
        OnMouseMoveMessage(flags, point);
        return;
    }
    const LONG x = ToContent(point).x;
    // Borders 1 and 2 both change the second column, whose width counts from the first border:
    // with column 1 at 50, x = 120 gives 70. At x = 40 the result is held at 5, and SetColumn2
    // then applies its own minimum.
    if (dragBorder == 0)
        itemView->SetColumn1(int(std::max<LONG>(5, x)));
    else
        itemView->SetColumn2(int(std::max<LONG>(5, x - itemView->GetColumn1())));
    Relayout(nullptr, false);
    UpdateScrollBars();
    // RDW_UPDATENOW paints at once, so the lines follow the mouse instead of waiting for the next
    // paint message.
    if (GetSafeHwnd() != nullptr)
        CWnd::RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void QoRDFView_Details_Graph::OnLButtonUp(UINT flags, POINT point)
{
    if (!dragging)
    {
        OnLButtonUpMessage(flags, point);
        return;
    }
    // The drag state is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED immediately.
    dragging = false;
    dragBorder = -1;
    if (GetSafeHwnd() != nullptr && GetCapture() == this)
        ReleaseCapture();
}

bool QoRDFView_Details_Graph::OnSetCursor()
{
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(&point);
    // True ends WM_SETCURSOR in the message map; false passes it on to the default handling.
    if (dragging || HitColumnBorder(point) >= 0)
    {
        SetCursor(resizeCursor);
        return true;
    }
    return false;
}
