/*
 * Works out how much of the grid fits on a printed page and draws that part on the printer DC.
 * ScalePrintDC gives the DC screen-sized logical units, and the other functions measure in those
 * units. PrintPage measures a page without drawing and yields index counts and leftover offsets,
 * which PrintRange takes as input or obtains itself on a recount. Both borrow the first visible
 * cell, scroll offsets and printing flag that the grid otherwise uses, and put them back before
 * returning. Work is done per axis, with a bool that is false for columns and true for rows and
 * also indexes the two-element member arrays.
 */
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "gui/controls/QoGrid.h"

namespace
{
// The screen's pixels to the inch, which one logical unit of the printed grid stands for.
SIZE ScreenDpi()
{
    // A memory DC made from a null DC is compatible with the screen, so it reports the screen's
    // resolution without a window. The floor of 1 keeps the window extents nonzero.
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    return SIZE{std::max(1, screen.GetDeviceCaps(LOGPIXELSX)), std::max(1, screen.GetDeviceCaps(LOGPIXELSY))};
}

// Margins larger than the rectangle leave it inverted; PrintRange tests for that with IsRectEmpty.
CRect LessMargins(CRect rect, const QoGridMargins& margins)
{
    rect.left += margins.left;
    rect.top += margins.top;
    rect.right -= margins.right;
    rect.bottom -= margins.bottom;
    return rect;
}

int Along(const CRect& rect, bool vertical)
{
    return vertical ? rect.Height() : rect.Width();
}
} // namespace

void QoGrid::ScalePrintDC()
{
    if (m_printDC == nullptr)
        return;
    const SIZE screen = ScreenDpi();
    // The mapping mode has to be set first, because GDI ignores extents in the fixed modes. With a
    // 96 dpi screen and a 600 dpi printer, 96 logical units then cover 600 printer pixels, which
    // is one inch on both.
    m_printDC->SetMapMode(MM_ANISOTROPIC);
    m_printDC->SetWindowExt(screen.cx, screen.cy);
    m_printDC->SetViewportExt(std::max(1, m_printDC->GetDeviceCaps(LOGPIXELSX)),
                              std::max(1, m_printDC->GetDeviceCaps(LOGPIXELSY)));
}

CRect QoGrid::GetPrintPageRect()
{
    if (m_printDC == nullptr)
        return CRect();
    const CSize window = m_printDC->GetWindowExt();
    const CSize viewport = m_printDC->GetViewportExt();
    // Converts device pixels to logical units with the DC's present extents, so it depends on the
    // scaling in force. For example, 4800 pixels at 96 to 600 give 4800 * 96 / 600 - 1 = 767. The
    // product is taken in 64 bits to avoid overflow.
    return CRect(0, 0, int((long long)m_printDC->GetDeviceCaps(HORZRES) * window.cx / viewport.cx) - 1,
                 int((long long)m_printDC->GetDeviceCaps(VERTRES) * window.cy / viewport.cy) - 1);
}

int QoGrid::PrintedFixedExtent(bool vertical)
{
    // Headers have the negative indices from -m_fixed up to -1, so their span ends at 0. An axis
    // whose headers are not repeated contributes nothing.
    return m_printFixed[vertical] && m_fixed[vertical] > 0 ? AxisSpan(vertical, -m_fixed[vertical], 0) : 0;
}

CSize QoGrid::MeasureRange(QoGridCellPos first, CSize count, CPoint offsets)
{
    CSize size;
    for (bool vertical : {false, true})
    {
        const int32_t from = std::clamp(vertical ? first.row : first.column, 0, m_size[vertical]);
        const int64_t wanted = vertical ? count.cy : count.cx;
        // The sum is made in 64 bits, so a count of INT_MAX, meaning as many as there are, is cut
        // to the axis size instead of wrapping round.
        const int32_t to = int32_t(std::min<int64_t>(m_size[vertical], from + std::max<int64_t>(0, wanted)));
        const int extent =
            PrintedFixedExtent(vertical) + AxisSpan(vertical, from, to) - (vertical ? offsets.y : offsets.x);
        (vertical ? size.cy : size.cx) = extent;
    }
    return size;
}

// Walks the indices from first until one no longer fits or maxCount is reached. With an extent of
// 100, no headers or offset, and indices of 40 plus a 1 unit line, two fit and position stands at
// 82. If cells are cut, leftover is 18 and used is 100; with a page limit of 10, the third index
// is shown for 10 units and used is 92.
QoGrid::AxisPage QoGrid::MeasureAxisPage(bool vertical, int extent, int32_t first, int offset,
                                         int32_t maxCount)
{
    AxisPage page;
    const int fixedExtent = PrintedFixedExtent(vertical);
    // The first index starts offset units before the page: that much more of it is room.
    const int available = extent - fixedExtent + offset;
    const int limit = m_printPageLimit[vertical];
    int position = 0;
    for (int32_t i = first; i < m_size[vertical] && page.count < maxCount; ++i)
    {
        // An unmarked record takes no room on a page of marked records.
        if (IsPrintedRecordAxis(vertical) && !IsRecordMarked(i))
        {
            // It still counts, so that first plus count gives the index at which the next page
            // begins.
            ++page.count;
            continue;
        }
        auto [size, line] = IndexSize(vertical, i);
        if (position + size + line <= available)
        {
            position += size + line;
            ++page.count;
            continue;
        }
        // The index is cut by the page's end.
        if (limit == kPrintCutCells || page.count == 0)
        {
            // Cut at the edge; an index larger than a page goes on from there on the next page.
            page.leftover = available - position;
            page.used = extent;
            return page;
        }
        int32_t index = i;
        AdjustPageBreak(index, vertical, fixedExtent + position - offset);
        page.used = fixedExtent + position - offset + (limit > 0 ? std::min(limit, available - position) : 0);
        return page;
    }
    page.used = fixedExtent + position - offset;
    return page;
}

// Enlarges the DC's window extent, which shrinks the output, and scales pageRect to cover the same
// paper. The caller must save the window extent beforehand and restore it afterwards. The scale
// comes from the whole grid and not from the page's range, so pages of equal size get equal
// scales.
void QoGrid::FitPrintScale(CRect& pageRect, QoGridCellPos first, CPoint& offsets, CSize counts)
{
    (void)first;
    (void)offsets;
    (void)counts;
    if (m_printFitMode == 0 || m_printDC == nullptr)
        return;
    const CSize window = m_printDC->GetWindowExt();
    // What is to be printed along a fitted axis: the headers and every index of it.
    const CSize whole = MeasureRange(QoGridCellPos{0, 0}, CSize(m_size[0], m_size[1]), CPoint(0, 0));
    long long need = 0;
    for (bool vertical : {false, true})
    {
        if ((m_printFitMode & (vertical ? 2u : 1u)) == 0)
            continue;
        const int page = Along(pageRect, vertical);
        if (page <= 0)
            continue;
        const long long current = vertical ? window.cy : window.cx;
        // The larger need of the fitted axes wins. A grid 2000 wide on a page of 1000 with a
        // window extent of 96 needs 96 * 2000 / 1000 + 1 = 193; the added 1 makes up for the
        // division rounding down.
        need = std::max(need, current * (vertical ? whole.cy : whole.cx) / page + 1);
    }
    // A grid that already fits is left at its size, never enlarged.
    if (need <= std::max(window.cx, window.cy) || need > INT_MAX)
        return;
    // Both axes alike, so that the grid keeps its proportions.
    const double factor = double(need) / std::max(window.cx, window.cy);
    m_printDC->SetWindowExt(int(need), int(need));
    pageRect = CRect(int(pageRect.left * factor), int(pageRect.top * factor), int(pageRect.right * factor),
                     int(pageRect.bottom * factor));
}

CSize QoGrid::PrintPage(CRect pageRect, QoGridCellPos first, CPoint offsets, CSize maxCounts,
                        CPoint& leftover, CSize* unused)
{
    const bool wasPrinting = std::exchange(m_printing, true);
    const QoGridCellPos savedFirst = m_firstVisible;
    const int savedOffset[2] = {m_scrollOffset[0], m_scrollOffset[1]};
    // The page's start stands in for the scroll position while measuring.
    m_firstVisible = first;
    m_scrollOffset[0] = offsets.x;
    m_scrollOffset[1] = offsets.y;
    CRect page = LessMargins(pageRect, m_printMargins);
    const CRect given = page;
    const CSize savedWindow = m_printDC != nullptr ? m_printDC->GetWindowExt() : CSize(1, 1);
    FitPrintScale(page, first, offsets, maxCounts);
    CSize counts;
    leftover = CPoint(0, 0);
    for (bool vertical : {false, true})
    {
        const AxisPage axis =
            MeasureAxisPage(vertical, Along(page, vertical), vertical ? first.row : first.column,
                            vertical ? offsets.y : offsets.x, vertical ? maxCounts.cy : maxCounts.cx);
        (vertical ? counts.cy : counts.cx) = axis.count;
        (vertical ? leftover.y : leftover.x) = axis.leftover;
        if (unused != nullptr)
        {
            // Back in the units of the page rectangle given.
            const int left = Along(page, vertical) - axis.used;
            // Undoes the enlargement made by FitPrintScale: with 1000 given and 2010 after
            // fitting, 201 units left over become 100. The leftover offsets stay in fitted units.
            const int scaled = Along(page, vertical) > 0
                                   ? int((long long)left * Along(given, vertical) / Along(page, vertical))
                                   : 0;
            (vertical ? unused->cy : unused->cx) = std::max(0, scaled);
        }
    }
    // The fit lasts only for the measuring, so PrintRange applies it again for itself.
    if (m_printDC != nullptr && m_printDC->GetWindowExt() != savedWindow)
        m_printDC->SetWindowExt(savedWindow);
    m_firstVisible = savedFirst;
    m_scrollOffset[0] = savedOffset[0];
    m_scrollOffset[1] = savedOffset[1];
    m_printing = wasPrinting;
    OnPagePrepared();
    return counts;
}

void QoGrid::PrintRange(CRect pageRect, QoGridCellPos first, CPoint offsets, CSize counts, bool recount)
{
    if (m_printDC == nullptr || m_provider == nullptr)
        return;
    CRect clip = LessMargins(pageRect, m_printMargins);
    if (clip.IsRectEmpty())
        return;
    BeforePrintRange();
    if (recount)
    {
        CPoint leftover;
        // The counts passed in are replaced by as many indices as the page holds.
        counts = PrintPage(pageRect, first, offsets, CSize(INT_MAX, INT_MAX), leftover);
    }
    const CSize savedWindow = m_printDC->GetWindowExt();
    FitPrintScale(clip, first, offsets, counts);
    AfterPrintRange();
    // The page ends after the counted indices; a cell that was moved to the next page is left out,
    // one cut at the edge (or shown up to a page limit) is drawn cut at the clip.
    for (bool vertical : {false, true})
    {
        const int32_t from = vertical ? first.row : first.column;
        const int32_t count = std::max<int32_t>(0, vertical ? counts.cy : counts.cx);
        const int32_t to = std::min<int32_t>(m_size[vertical], from + count);
        const int limit = m_printPageLimit[vertical];
        int end = (vertical ? clip.top : clip.left) + PrintedFixedExtent(vertical) +
                  AxisSpan(vertical, from, to) - (vertical ? offsets.y : offsets.x);
        // Here the page is filled to its edge, so the clip keeps its full extent. A count of 0
        // means a single index larger than the rest of the page.
        if (to < m_size[vertical] && (limit == kPrintCutCells || count == 0))
            continue;
        if (to < m_size[vertical] && limit > 0)
            end += limit;
        LONG& edge = vertical ? clip.bottom : clip.right;
        edge = std::min<LONG>(edge, end);
    }
    const bool wasPrinting = std::exchange(m_printing, true);
    const QoGridCellPos savedFirst = m_firstVisible;
    const int savedOffset[2] = {m_scrollOffset[0], m_scrollOffset[1]};
    const bool savedBuffer = std::exchange(m_doubleBuffer, false);
    const CRect savedClip = m_printClip;
    m_firstVisible = first;
    m_scrollOffset[0] = offsets.x;
    m_scrollOffset[1] = offsets.y;
    m_printClip = clip;
    // The layout has to follow the members set above, and it is run again after they are restored
    // so that the grid returns to its own positions.
    LayoutAxis(false);
    LayoutAxis(true);
    if (m_printMarkedOnly)
        PrintMarkedRecords(clip, first, offsets, counts);
    else
        Paint(m_printDC, clip, false);
    m_printDC->SelectClipRgn(nullptr);
    m_printClip = savedClip;
    m_doubleBuffer = savedBuffer;
    m_firstVisible = savedFirst;
    m_scrollOffset[0] = savedOffset[0];
    m_scrollOffset[1] = savedOffset[1];
    m_printing = wasPrinting;
    LayoutAxis(false);
    LayoutAxis(true);
    if (m_printDC->GetWindowExt() != savedWindow)
        m_printDC->SetWindowExt(savedWindow);
}

bool QoGrid::IsRecordMarked(int32_t index)
{
    // INT32_MIN stands for no mark column; index 0 is then asked instead.
    const int32_t markIndex = m_markColumn != INT32_MIN ? m_markColumn : 0;
    return IsMarked(m_markOrientation ? QoGridCellPos{markIndex, index} : QoGridCellPos{index, markIndex});
}

// Draws the marked records one directly after another, closing the gaps of the unmarked ones.
// Records are rows when m_markOrientation is set and columns otherwise. It relies on PrintRange
// having laid out the axes for this page.
void QoGrid::PrintMarkedRecords(const CRect& clip, QoGridCellPos first, CPoint offsets, CSize counts)
{
    CDC* dc = m_printDC;
    const bool records = m_markOrientation;
    const bool across = !records;
    // The other axis is laid out as for any page: its repeated headers and the page's indices.
    std::vector<int32_t> crossIndices;
    if (m_printFixed[across])
        for (int32_t f = -m_fixed[across]; f < 0; ++f)
            crossIndices.push_back(f);
    const int32_t crossFirst = across ? first.row : first.column;
    const int32_t crossCount = std::max<int32_t>(0, across ? counts.cy : counts.cx);
    // One index more than counted is taken, so that a cell cut at the page's edge is drawn too;
    // the clip trims it or drops it entirely.
    for (int32_t i = crossFirst; i < std::min<int32_t>(m_size[across], crossFirst + crossCount + 1); ++i)
        crossIndices.push_back(i);
    const int crossOffset = across ? offsets.y : offsets.x;
    auto drawCell = [&](QoGridCellPos cell, CRect rect)
    {
        QoGridCellView* view = ViewOf(cell);
        CRect shown = rect;
        shown.IntersectRect(&shown, &clip);
        if (shown.IsRectEmpty() || !BeginClip(dc, shown))
            return;
        view->Draw(dc, cell, rect);
        const CSize widths = view->GetGridLineWidths(cell);
        // Grid lines lie beyond the cell's right and bottom edges, so the clip is widened by their
        // widths, though never past the page's clip.
        CRect lines(shown.left, shown.top, shown.right + widths.cx, shown.bottom + widths.cy);
        lines.IntersectRect(&lines, &clip);
        if (BeginClip(dc, lines))
            view->DrawGridLines(dc, cell, rect);
        dc->SelectClipRgn(nullptr);
    };
    // A record's band along the records' axis, the cells across it where the layout puts them.
    auto drawRecord = [&](int32_t record, int start, int size)
    {
        for (int32_t c : crossIndices)
        {
            const std::pair<int, int> extent = GetAxisExtent(c, across, false, false);
            // Headers stay in place while the other indices move back by the offset: an extent of
            // 200 to 280 with an offset of 30 is drawn from 170 to 250.
            const int shift = c >= 0 ? crossOffset : 0;
            const CRect rect = records ? CRect(extent.first - shift, start, extent.second - shift, start + size)
                                       : CRect(start, extent.first - shift, start + size, extent.second - shift);
            drawCell(records ? QoGridCellPos{c, record} : QoGridCellPos{record, c}, rect);
        }
    };
    int position = records ? clip.top : clip.left;
    if (m_printFixed[records])
        for (int32_t f = -m_fixed[records]; f < 0; ++f)
        {
            auto [size, line] = IndexSize(records, f);
            drawRecord(f, position, size);
            position += size + line;
        }
    const int32_t from = records ? first.row : first.column;
    const int32_t count = std::max<int32_t>(0, records ? counts.cy : counts.cx);
    const int end = records ? clip.bottom : clip.right;
    // The count includes unmarked records, as MeasureAxisPage counted them, so both walk the same
    // range. With records 0 and 2 of three marked, sizes of 20 and lines of 1, they start at 0 and
    // 21 from the end of the headers.
    for (int32_t r = from; r < std::min<int32_t>(m_size[records], from + count) && position < end; ++r)
    {
        if (!IsRecordMarked(r))
            continue;
        auto [size, line] = IndexSize(records, r);
        drawRecord(r, position, size);
        position += size + line;
    }
}
