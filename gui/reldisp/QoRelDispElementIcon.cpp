#include "gui/reldisp/QoRelDispElementIcon.h"

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"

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
    const RECT r = ImageArea(rect);
    const SIZE size = Measure(dc);
    const POINT centre = view->GetImageCenter(item, cell, r, size);
    ::DrawIconEx(dc->GetSafeHdc(), centre.x - size.cx / 2, centre.y - size.cy / 2, icon, size.cx, size.cy, 0,
                 nullptr, DI_NORMAL);
}
