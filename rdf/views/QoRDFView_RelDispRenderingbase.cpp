#include "rdf/views/QoRDFView_RelDispRenderingbase.h"

#include <algorithm>

#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_Icons.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"

struct QoRDFView_RelDispRenderingbase::Pass
{
    CDC* dc = nullptr;
};

QoRDFView_RelDispRenderingbase::QoRDFView_RelDispRenderingbase()
    : backIcon(QoRDFView_LoadIcon(u"IDI_EDIT_BACKTOGLOBALS", 20, 21))
{
}

QoRDFView_RelDispRenderingbase::~QoRDFView_RelDispRenderingbase()
{
    if (backIcon != nullptr)
        DestroyIcon(backIcon);
    renderData.Clear();
    nodes.clear();
}

QoRDFView_RelDisp* QoRDFView_RelDispRenderingbase::GetDiagram() const
{
    return static_cast<QoRDFView_RelDisp*>(window);
}

QoRDFView_RelDispRenderingbase::ItemData* QoRDFView_RelDispRenderingbase::GetRootData() const
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    return diagram != nullptr ? diagram->GetItemData(diagram->GetRootItem()) : nullptr;
}

RECT QoRDFView_RelDispRenderingbase::GetItemRect(QoRelDispItem item) const
{
    QoRelDispRenderItemDataBase* data = renderData.FindByItem(item);
    return data != nullptr ? data->rect : RECT{};
}

void QoRDFView_RelDispRenderingbase::LayoutItems(CDC* dc, const RECT&, bool)
{
    std::vector<QoRDFGUINode> previous;
    previous.swap(nodes);
    renderData.Clear();
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram == nullptr || diagram->GetRoot().IsNull())
        return;
    Pass pass;
    pass.dc = dc;
    POINT p{0, 0};
    LONG centre = 0;
    RECT bounds{};
    ItemData* record = nullptr;
    const RECT all = LayoutNode(pass, diagram->GetRoot(), p, 0, false, centre, bounds, record);
    renderData.bounds = all;
    SetExtent(RECT{all.left - 5, all.top - 30, all.right + 30, all.bottom + 5});
}

RECT QoRDFView_RelDispRenderingbase::LayoutNode(Pass& pass, const QoRDFGUINode& node, POINT& p,
                                                QoRelDispItem parentKey, bool, LONG&, RECT&,
                                                ItemData*& record)
{
    record = nullptr;
    nodes.push_back(node);
    QoRDFView_RelDisp* diagram = GetDiagram();
    auto* view = static_cast<QoRDFView_RelDispVB_Common*>(diagram->GetItemView(QoRDFView_ItemOfNode(node)));
    if (view == nullptr)
        return RECT{p.x, p.y, p.x, p.y};
    record = view->LayoutItem(node, parentKey, p, POINT{1, 1}, pass.dc);
    renderData.Add(record);
    RECT all = record->rect;
    if (node.HasChildGroupC() && node.IsGroupCExpanded())
    {
        const LONG P = gdi->parentChildDist;
        const LONG C = gdi->childChildDist;
        POINT q = gdi->vertical ? POINT{record->rect.left, record->rect.bottom + 2 * P}
                                : POINT{record->rect.right + 2 * P, record->rect.top};
        for (const QoRDFGUINode& child : std::vector<QoRDFGUINode>(node.GetChildGroupC()))
        {
            LONG c = 0;
            RECT b{};
            ItemData* childRecord = nullptr;
            POINT start = q;
            const RECT sub = LayoutNode(pass, child, start, record->item, false, c, b, childRecord);
            if (childRecord != nullptr)
            {
                childRecord->anchorIn = gdi->vertical ? POINT{childRecord->anchorC.x, childRecord->rect.top}
                                                      : POINT{childRecord->rect.left, childRecord->anchorC.y};
                record->childrenC.push_back(childRecord);
            }
            all.left = std::min(all.left, sub.left);
            all.top = std::min(all.top, sub.top);
            all.right = std::max(all.right, sub.right);
            all.bottom = std::max(all.bottom, sub.bottom);
            if (gdi->vertical)
                q.x = sub.right + C;
            else
                q.y = sub.bottom + C;
        }
    }
    return all;
}

RECT QoRDFView_RelDispRenderingbase::LayoutGroupC(Pass&, const QoRDFGUINode&, ItemData*, POINT start)
{
    return RECT{start.x, start.y, start.x, start.y};
}

RECT QoRDFView_RelDispRenderingbase::LayoutGroupA(Pass&, const QoRDFGUINode&, ItemData*, POINT& p, LONG)
{
    return RECT{p.x, p.y, p.x, p.y};
}

RECT QoRDFView_RelDispRenderingbase::LayoutGroupB(Pass&, const QoRDFGUINode&, ItemData*, POINT start)
{
    return RECT{start.x, start.y, start.x, start.y};
}

RECT QoRDFView_RelDispRenderingbase::RecomputeFrames()
{
    ItemData* rootData = GetRootData();
    return rootData != nullptr ? RecomputeFramesOf(rootData) : RECT{};
}

RECT QoRDFView_RelDispRenderingbase::RecomputeFramesOf(ItemData* data)
{
    return data->rect;
}

void QoRDFView_RelDispRenderingbase::DrawItems(CDC* dc, const RECT& visibleRect)
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram == nullptr || dc == nullptr)
        return;
    POINT offset;
    diagram->GetScrollOffset(offset, false);
    const bool printer = dc->IsPrinting() != FALSE || diagram->IsPrinting();
    for (int pass = 0; pass < 3; ++pass)
        for (QoRelDispRenderItemDataBase* base : renderData)
        {
            auto* data = static_cast<ItemData*>(base);
            auto* view = static_cast<QoRDFView_RelDispVB_Common*>(data->itemView);
            if (view == nullptr)
                continue;
            RECT meet;
            const bool visible = printer || IntersectRect(&meet, &data->outer, &visibleRect) != FALSE ||
                                 IntersectRect(&meet, &data->rect, &visibleRect) != FALSE;
            const bool selected = diagram->IsItemSelected(data->item);
            if (pass == 0)
                view->DrawItemShadow(dc, data, offset, &visibleRect, selected, visible);
            else if (pass == 1)
                view->DrawConnectors(dc, data, offset, &visibleRect, selected, visible);
            else
                data->Draw(dc, offset, &visibleRect, visible);
        }
    if (!printer && diagram->GetZoom() == 1.0f && backIcon != nullptr)
        DrawIconEx(dc->GetSafeHdc(), 0, 0, backIcon, 20, 21, 0, nullptr, DI_NORMAL);
}

bool QoRDFView_RelDispRenderingbase::OnLButtonDown(UINT flags, POINT point)
{
    QoRDFView_RelDisp* diagram = GetDiagram();
    if (diagram != nullptr && diagram->GetSafeHwnd() != nullptr)
    {
        const POINT client = diagram->ToClient(point);
        if (QoRelDispPtInRect(GetBackToGlobalsRect(), client) && diagram->GetView() != nullptr)
        {
            diagram->GetView()->ShowGlobals(true);
            return true;
        }
    }
    return QoRelDispRenderingBase::OnLButtonDown(flags, point);
}
