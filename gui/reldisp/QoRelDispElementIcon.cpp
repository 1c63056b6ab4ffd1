#include "gui/reldisp/QoRelDispElementIcon.h"

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"

SIZE QoRelDispBasisGuiElement_Icon::Measure(CDC*)
{
    if (view == nullptr)
        return SIZE{};
    const SIZE size = view->GetImageSize(item, cell);
    const float zoom = Zoom();
    return SIZE{LONG(zoom * float(size.cx)), LONG(zoom * float(size.cy))};
}

void QoRelDispBasisGuiElement_Icon::Draw(RECT& rect, CDC* dc, bool paint)
{
    if (!paint || view == nullptr || dc == nullptr)
        return;
    QoRelDispItemDataSource* source = view->GetDataSource();
    if (source != nullptr && source->IsPaintingOverview())
        return;
    const auto icon =
        reinterpret_cast<HICON>(hasValueOverride ? valueOverride : view->GetCellValue(item, cell));
    if (icon == nullptr)
        return;
    RECT r = QoRelDispNormalized(rect);
    const RECT margins = view->GetCellMargins(item, cell);
    r.left += margins.left;
    r.top += margins.top;
    r.right -= margins.right;
    r.bottom -= margins.bottom;
    const SIZE size = Measure(dc);
    const POINT centre = view->GetImageCenter(item, cell, r, size);
    ::DrawIconEx(dc->GetSafeHdc(), centre.x - size.cx / 2, centre.y - size.cy / 2, icon, size.cx, size.cy, 0,
                 nullptr, DI_NORMAL);
}
