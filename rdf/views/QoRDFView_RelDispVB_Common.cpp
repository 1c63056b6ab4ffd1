#include "rdf/views/QoRDFView_RelDispVB_Common.h"

#include <algorithm>

#include "platform/mfc/Dc.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_RelDisp.h"

// --- render data ---

QoRDFView_RelDispVB_Common_RenderData::QoRDFView_RelDispVB_Common_RenderData(
    QoRelDispItem key, QoRelDispItemViewBase_Buffered* view, QoRelDispItem parent, int32_t cellCount)
    : QoRelDispItemViewBase_Buffered_RenderData(key, view, parent, cellCount)
{
}

QoRDFView_RelDispVB_Common_RenderData::~QoRDFView_RelDispVB_Common_RenderData()
{
    ClearChildren();
    rowMap.clear();
}

RECT QoRDFView_RelDispVB_Common_RenderData::Bounds(POINT position, POINT anchor, const RECT& with)
{
    MoveTo(position, anchor);
    RECT out = with;
    for (const RECT& r : {rect, frame})
    {
        if (r.right <= r.left && r.bottom <= r.top)
            continue;
        out.left = std::min(out.left, r.left);
        out.top = std::min(out.top, r.top);
        out.right = std::max(out.right, r.right);
        out.bottom = std::max(out.bottom, r.bottom);
    }
    return out;
}

void QoRDFView_RelDispVB_Common_RenderData::ClearChildren()
{
    childrenC.clear();
    childrenA.clear();
    childrenB.clear();
    rowSeparators.clear();
}

void QoRDFView_RelDispVB_Common_RenderData::MoveSubtree(POINT offset, bool includeGroupA, CDC* dc)
{
    auto move = [&](std::vector<Self*>& group)
    {
        for (Self* child : group)
        {
            if (child == nullptr)
                continue;
            child->MoveBy(offset.x, offset.y);
            child->MoveSubtree(offset, true, dc);
        }
    };
    move(childrenC);
    move(childrenB);
    if (includeGroupA)
        move(childrenA);
}

QoRelDispCell QoRDFView_RelDispVB_Common_RenderData::HitCardinalityCell(POINT point)
{
    auto* view = GetBufferedView();
    if (view == nullptr)
        return kQoRelDispNoCell;
    const QoRelDispCell cell = view->GetCellAt(item, this, point);
    return cell.y == 3 || cell.y == 5 ? cell : kQoRelDispNoCell;
}

void QoRDFView_RelDispVB_Common_RenderData::MoveBy(LONG dx, LONG dy)
{
    QoRelDispItemViewBase_Buffered_RenderData::MoveBy(dx, dy);
    for (POINT* p : {&anchorC, &anchorIn, &anchorA})
    {
        p->x += dx;
        p->y += dy;
    }
    for (RECT* r : {&outer})
    {
        r->left += dx;
        r->right += dx;
        r->top += dy;
        r->bottom += dy;
    }
    languageColumn += dx;
    textColumn += dx;
}

// --- item view ---

QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common(QoRDFView_RelDisp* window)
    : QoRelDispItemViewBase_Buffered(window), diagram(window)
{
}

QoRDFView_RelDispVB_Common::~QoRDFView_RelDispVB_Common() = default;

QoRelDispItemViewBase_Buffered::RenderData*
QoRDFView_RelDispVB_Common::CreateRenderData(QoRelDispItem key, QoRelDispItem parent, int32_t cellCount)
{
    return new ItemData(key, this, parent, cellCount);
}

QoRelDispRenderItemDataBase* QoRDFView_RelDispVB_Common::BuildRenderData(QoRelDispItem item,
                                                                         QoRelDispItem parent, POINT origin,
                                                                         POINT direction, CDC* dc)
{
    return LayoutItem(QoRDFView_NodeOfItem(item), parent, origin, direction, dc);
}

QoRDFView_RelDispVB_Common::ItemData* QoRDFView_RelDispVB_Common::LayoutItem(const QoRDFGUINode& node,
                                                                             QoRelDispItem parentKey,
                                                                             POINT position,
                                                                             POINT /*directions*/, CDC* dc)
{
    // A plain box with the node's name: the title cell, the name and the two expand buttons.
    const QoRelDispItem key = QoRDFView_ItemOfNode(node);
    auto* data = static_cast<ItemData*>(CreateRenderData(key, parentKey, 4));
    const bool vertical = gdi != nullptr && gdi->vertical;
    const LONG S = gdi != nullptr ? gdi->shadowWidth : 5;
    CFont* nameFont = gdi != nullptr ? gdi->GetFont(QoRDFView_FontName) : nullptr;
    const COLORREF nameColour = gdi != nullptr ? gdi->GetFontColor(QoRDFView_FontName) : 0;
    const QoString name = node.IsNull() ? QoString() : node->GetDisplayText();
    POINT extent{0, 0};
    const POINT q{position.x + 1, position.y + 1};
    const POINT spacing{1 + S, 1 + S};
    POINT ignored{0, 0};
    AddTextCell(key, QoRelDispCell{0, 0}, data->cells[0], QoString(), q, spacing, ignored, nameFont,
                RGB(128, 128, 128), dc, false, true);
    AddTextCell(key, QoRelDispCell{2, 8}, data->cells[1], name, q, spacing, extent, nameFont, nameColour, dc,
                false, false);
    LONG width = std::max<LONG>(extent.x - position.x, gdi != nullptr ? gdi->minWidth : 50);
    if (gdi != nullptr && gdi->maxWidth > 0)
        width = std::min<LONG>(width, gdi->maxWidth);
    const LONG height = extent.y - position.y;
    data->rect =
        RECT{position.x, position.y, position.x + width + spacing.x, position.y + height + spacing.y};
    data->outer = data->rect;
    data->size = SIZE{data->rect.right - data->rect.left, data->rect.bottom - data->rect.top};
    const RECT& box = data->rect;
    const POINT middle{(box.left + box.right - S) / 2, (box.top + box.bottom - S) / 2};
    data->anchorC = vertical ? POINT{middle.x, box.bottom - S} : POINT{box.right - S, middle.y};
    data->anchorA = vertical ? POINT{box.right - S, middle.y} : POINT{middle.x, box.top};
    int next = 2;
    if (!node.IsNull() && node.HasChildGroupC())
    {
        POINT buttonExtent{0, 0};
        Cell& cell = data->cells[size_t(next++)];
        AddExpandButtonCell(key, QoRelDispCell{0, 1}, cell, node.IsGroupCExpanded(), POINT{0, 0}, POINT{0, 0},
                            buttonExtent, dc, false);
        const SIZE sz{cell.elementRect.right, cell.elementRect.bottom};
        const POINT at = vertical ? POINT{middle.x - sz.cx / 2, box.bottom - S}
                                  : POINT{box.right - S, middle.y - sz.cy / 2};
        cell.elementRect = RECT{at.x, at.y, at.x + sz.cx, at.y + sz.cy};
        cell.hitRect = cell.elementRect;
        data->anchorC = POINT{at.x + sz.cx / 2, at.y + sz.cy / 2};
    }
    if (!node.IsNull() && node.HasChildGroupA())
    {
        POINT buttonExtent{0, 0};
        Cell& cell = data->cells[size_t(next++)];
        AddExpandButtonCell(key, QoRelDispCell{0, 2}, cell, node.AreGroupsABExpanded(), POINT{0, 0},
                            POINT{0, 0}, buttonExtent, dc, false);
        const SIZE sz{cell.elementRect.right, cell.elementRect.bottom};
        const POINT at = vertical ? POINT{box.right - S, middle.y - sz.cy / 2}
                                  : POINT{middle.x - sz.cx / 2, box.top - sz.cy + 1};
        cell.elementRect = RECT{at.x, at.y, at.x + sz.cx, at.y + sz.cy};
        cell.hitRect = cell.elementRect;
        data->anchorA = vertical ? POINT{at.x + sz.cx / 2, at.y + sz.cy / 2} : POINT{at.x + sz.cx / 2, at.y};
    }
    return data;
}

void QoRDFView_RelDispVB_Common::DrawItemShadow(CDC* dc, ItemData* data, POINT origin, const RECT*, bool,
                                                bool visible)
{
    if (!visible || dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    const LONG S = gdi->shadowWidth;
    RECT shadow{data->rect.left + S - origin.x, data->rect.top + S - origin.y, data->rect.right - origin.x,
                data->rect.bottom - origin.y};
    dc->FillRect(&shadow, &gdi->stateBrushes[QoRDFView_Shadow]);
}

void QoRDFView_RelDispVB_Common::DrawConnectors(CDC* dc, ItemData* data, POINT origin, const RECT*, bool,
                                                bool)
{
    if (dc == nullptr || data == nullptr || gdi == nullptr)
        return;
    CPen* old = dc->SelectObject(&gdi->penBlack0);
    for (const auto* group : {&data->childrenC, &data->childrenA})
    {
        const POINT from = group == &data->childrenC ? data->anchorC : data->anchorA;
        for (ItemData* child : *group)
        {
            if (child == nullptr)
                continue;
            dc->MoveTo(from.x - origin.x, from.y - origin.y);
            dc->LineTo(child->anchorIn.x - origin.x, child->anchorIn.y - origin.y);
        }
    }
    dc->SelectObject(old);
}

void QoRDFView_RelDispVB_Common::DrawConnectorsScaled(CDC* dc, ItemData* data, POINT origin, const RECT* clip,
                                                      bool selected, bool visible)
{
    DrawConnectors(dc, data, origin, clip, selected, visible);
}

void QoRDFView_RelDispVB_Common::DrawItem(CDC* dc, QoRelDispRenderItemDataBase* base, POINT scrollOffset,
                                          const RECT* clip, bool visible)
{
    if (!visible || dc == nullptr || base == nullptr || gdi == nullptr)
        return;
    auto* data = static_cast<ItemData*>(base);
    const LONG S = gdi->shadowWidth;
    const bool selected = dataSource != nullptr && dataSource->IsItemSelected(data->item);
    RECT box{data->rect.left - scrollOffset.x, data->rect.top - scrollOffset.y,
             data->rect.right - S - scrollOffset.x, data->rect.bottom - S - scrollOffset.y};
    CBrush fill(GetCellBackColor(data->item, selected));
    CBrush* oldBrush = dc->SelectObject(&fill);
    CPen* oldPen = dc->SelectObject(&gdi->penBlack0);
    DrawOutline(dc, box);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    QoRelDispItemViewBase_Buffered::DrawItem(dc, base, scrollOffset, clip, visible);
}

void QoRDFView_RelDispVB_Common::DrawItemAlone(CDC* dc, ItemData* data, POINT origin)
{
    if (data == nullptr)
        return;
    DrawItemShadow(dc, data, origin, nullptr, false, true);
    DrawItem(dc, data, origin, nullptr, true);
}
