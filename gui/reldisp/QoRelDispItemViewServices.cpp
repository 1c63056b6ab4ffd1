// Item-view services built on the elements: measuring one cell and the data tip of a clipped cell.

#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Wnd.h"

#include <memory>

// The element is handed back to the caller and is null, with a size of 0 by 0 without margins,
// when the cell has none. A fixed size from the view replaces the measurement but still gets the
// margins and width limits.
SIZE QoRelDispItemViewBase::MeasureCell(QoRelDispItem item, const QoRelDispCell& cell, CDC* dc,
                                        QoRelDispBasisGuiElement*& element)
{
    SIZE size{};
    element = GetElement(item, cell, GetCellKind(item, cell));
    if (element == nullptr)
        return size;
    element->Attach(item, cell);
    PrepareCellElement(item, cell, element);
    if (!GetFixedCellSize(item, cell, size))
        size = element->Measure(dc);
    const RECT m = GetCellMargins(item, cell);
    size.cx += m.left + m.right;
    size.cy += m.top + m.bottom;
    const int minimum = GetCellMinWidth(item, cell);
    const int maximum = GetCellMaxWidth(item, cell);
    // The limits apply to the width including margins, and the maximum wins over a larger minimum:
    // 30 with minimum 80 and maximum 60 becomes 80, then 60.
    if (size.cx < minimum)
        size.cx = minimum;
    if (size.cx >= maximum)
        size.cx = maximum;
    return size;
}

// Fills the text only for a cell whose content does not fit; a position is returned either way,
// and (-1, -1) stands for no cell at the point.
POINT QoRelDispItemViewBase::GetDataTip(QoRelDispItem item, POINT point, QoString& text, QoString& second)
{
    text.Clear();
    second.Clear();
    QoRelDispRenderItemDataBase* data =
        dataSource != nullptr ? dataSource->FindRenderData(item, false, true, true) : nullptr;
    const QoRelDispCell cell = GetCellAt(item, data, point);
    if (cell == GetNoCell())
        return POINT{-1, -1};
    RECT r = GetCellRect(item, cell);
    POINT offset{};
    if (dataSource != nullptr)
        dataSource->GetScrollOffset(offset, false);
    ::OffsetRect(&r, -offset.x, -offset.y);
    const int kind = GetCellKind(item, cell);
    QoRelDispBasisGuiElement* element = GetElement(item, cell, kind);
    if ((kind != 1 && kind != 3) || element == nullptr)
        return POINT{r.left, r.top};

    SIZE size{};
    {
        CWnd* window = dataSource != nullptr ? dataSource->GetWindow() : nullptr;
        std::unique_ptr<CDC> screen;
        // Measuring needs a device context even without a live window; a memory one compatible
        // with the screen then serves.
        if (window != nullptr && window->GetSafeHwnd() != nullptr)
            screen = std::make_unique<CClientDC>(window);
        else
        {
            screen = std::make_unique<CDC>();
            screen->CreateCompatibleDC(nullptr);
        }
        ::ResetDrawCache();
        element->Attach(item, cell);
        size = element->Measure(screen.get());
        ::ResetDrawCache();
    }
    const RECT m = GetCellMargins(item, cell);
    size.cx += m.left + m.right;
    size.cy += m.top + m.bottom;
    RECT area{};
    if (dataSource != nullptr)
        dataSource->GetItemAreaRect(area);
    // Content can be cut off by its cell or by the item area. If it needs 64 with margins, a cell
    // 50 wide clips it, and so does a cell 100 wide that starts 40 before the area's right edge.
    const RECT wanted{r.left, r.top, r.left + size.cx, r.top + size.cy};
    RECT visible{};
    ::IntersectRect(&visible, &wanted, &area);
    if (r.right - r.left < size.cx || r.bottom - r.top < size.cy || visible.right - visible.left < size.cx ||
        visible.bottom - visible.top < size.cy)
        text = GetCellText(item, cell);
    return POINT{r.left + m.left, r.top + m.top};
}
