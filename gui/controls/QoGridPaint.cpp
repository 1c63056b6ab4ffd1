/*
 * Draws the grid's window and moves it about. A paint runs from PaintWindow through PaintMarked to
 * Paint, which fills the space beyond the cells, draws each cell or merged span through its view
 * with DrawCell, and then adds separators and the focus rectangle. Layout rectangles leave out the
 * pixel scroll offset, so the drawing code subtracts m_scrollOffset for indexes from 0 on, while
 * fixed cells, whose indexes are negative, stay put. Scroll bar messages and the mouse wheel meet
 * in OnScroll, which works out a new first visible cell. ScrollTo then stores it, lays the axis
 * out again, updates the bar and shifts the pixels or repaints.
 */
#include "gui/controls/QoGrid.h"

#include <algorithm>
#include <cstdlib>

namespace qo_gridpaint_detail
{
int32_t Index(QoGridCellPos cell, bool vertical)
{
    return vertical ? cell.row : cell.column;
}
} // namespace qo_gridpaint_detail

// Replaces whatever clip the DC had, so further exclusions have to be made after this call. While
// printing, the rectangle is first cut to m_printClip; false means nothing of it is left, and the
// DC's clip is then untouched.
bool QoGrid::BeginClip(CDC* dc, const CRect& rect)
{
    CRect clip = rect;
    if (m_printing && !clip.IntersectRect(&clip, &m_printClip))
        return false;
    dc->SelectClipRgn(nullptr);
    dc->IntersectClipRect(&clip);
    return true;
}

// The cell's rectangle where it stands on the screen, each axis shifted only if the cell scrolls
// along it. With onlyIfVisible the result is empty when the cell's span lies wholly outside the
// laid out indexes of either axis.
CRect QoGrid::GetVisibleCellRect(QoGridCellPos cell, bool onlyIfVisible)
{
    CRect rect = GetCellRect(cell, false);
    if (cell.column >= 0)
        rect.OffsetRect(-m_scrollOffset[0], 0);
    if (cell.row >= 0)
        rect.OffsetRect(0, -m_scrollOffset[1]);
    if (onlyIfVisible)
    {
        auto span = GetCellSpan(cell);
        for (bool vertical : {false, true})
        {
            int32_t first = vertical ? m_firstVisible.row : m_firstVisible.column;
            int32_t low = qo_gridpaint_detail::Index(span[0], vertical);
            int32_t high = qo_gridpaint_detail::Index(span[1], vertical);
            // With first visible index 10 and 5 visible, a span 8 to 9 or 15 to 16 is out, while 9
            // to 10 still shows. A span that starts among the fixed cells is never ruled out here.
            if (low >= 0 && (high < first || low >= first + m_visibleCount[vertical]))
                return CRect();
        }
    }
    return rect;
}

// The area to repaint when the cell's look changes. With either of the two low bits of the
// selection style set, it is widened to the whole record: the full row from the left edge when
// m_orientation is set, otherwise the full column.
CRect QoGrid::GetCellInvalidateRect(QoGridCellPos cell)
{
    if ((m_selectionStyle & 3) == 0)
        return GetCellRect(cell, false);
    CRect bounds = GetCellBounds(cell, false, true);
    CRect area = GetScrollAreaRect(false, false);
    if (m_orientation)
    {
        bounds.left = 0;
        bounds.right = area.right;
    }
    else
    {
        bounds.top = 0;
        bounds.bottom = area.bottom;
    }
    return bounds;
}

// Outlines the cell with the focus pen, provided redrawing is on, the rectangle is wanted, the
// selection style has bit 4 and the grid has ordinary cells. A cell hidden entirely behind the
// left or top edge of the scrolling area gets none.
void QoGrid::DrawFocusRect(CDC* dc, QoGridCellPos cell)
{
    if (!m_redraw || !m_showFocusRect || (m_selectionStyle & 4) == 0 || m_size[0] <= 0 || m_size[1] <= 0)
        return;
    CRect rect = GetVisibleCellRect(cell, false);
    CRect area = GetScrollAreaRect(true, true);
    if (rect.right <= area.left || rect.bottom <= area.top)
        return;
    CPen* oldPen = dc->SelectObject(FocusPen(HasFocus()));
    // Rectangle also fills its inside; the null brush keeps it from wiping out the cell just
    // drawn.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&rect);
    dc->SelectObject(oldPen);
    dc->SelectObject(static_cast<CBrush*>(oldBrush));
}

// Fills a rectangle with the background: the bitmap where the rectangle meets m_imageRect, the
// brush everywhere else. Source and target differ only by m_imageOffset, so partial repaints join
// up without a seam.
void QoGrid::DrawBackgroundImage(CDC* dc, const CRect& rect)
{
    if (!m_redraw)
        return;
    CBrush* brush = m_backgroundBrush;
    CRect common;
    if (m_backgroundImage == nullptr || !common.IntersectRect(&rect, &m_imageRect))
    {
        dc->FillRect(&rect, brush);
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(m_backgroundImage);
    dc->BitBlt(common.left, common.top, common.Width(), common.Height(), &memory,
               m_imageOffset.x + common.left, m_imageOffset.y + common.top, SRCCOPY);
    memory.SelectObject(old);
    // The bands above and below take the full width, those at the sides only the height of the
    // image part, so no pixel is filled twice. For a rectangle 0,0 to 100,100 and an image part
    // 20,30 to 60,70 the left band is 0,30 to 20,70 and the right one 60,30 to 100,70.
    CRect bands[] = {{rect.left, rect.top, rect.right, common.top},
                     {rect.left, common.bottom, rect.right, rect.bottom},
                     {rect.left, common.top, common.left, common.bottom},
                     {common.right, common.top, rect.right, common.bottom}};
    for (const CRect& band : bands)
        if (!band.IsRectEmpty())
            dc->FillRect(&band, brush);
}

// One pen shared by every grid, created on first use. Callers select it and put the old pen back,
// but do not own it.
CPen* QoGrid::SeparatorPen()
{
    static CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    return &dotted;
}

// Draws a dotted line at the starting edge of each index that has a non-empty entry in
// m_separators. The map is ordered, so the walk starts at the first painted index and stops after
// the last.
void QoGrid::DrawSeparators(CDC* dc, bool vertical, QoGridCellPos first, QoGridCellPos last)
{
    const auto& separators = m_separators[vertical];
    if (separators.empty())
        return;
    int32_t firstVisible = vertical ? m_firstVisible.row : m_firstVisible.column;
    int32_t from = std::max(0, qo_gridpaint_detail::Index(first, vertical));
    if (qo_gridpaint_detail::Index(first, vertical) == -m_fixed[vertical] && m_fixed[vertical] > 0)
        from = firstVisible;
    // Indexes before the first visible one are scrolled out and get no line.
    from = std::max(from, firstVisible);
    int32_t to = qo_gridpaint_detail::Index(last, vertical);
    // The line runs across the painted cells of the other axis.
    auto across = [&](int32_t index, bool axis, bool end)
    {
        auto extent = GetAxisExtent(index, axis, true, true);
        int shift = index >= 0 ? m_scrollOffset[axis] : 0;
        return (end ? extent.second : extent.first) - shift;
    };
    int low = across(qo_gridpaint_detail::Index(first, !vertical), !vertical, false);
    int high = across(qo_gridpaint_detail::Index(last, !vertical), !vertical, true);
    CPen* old = dc->SelectObject(SeparatorPen());
    for (auto it = separators.lower_bound(from); it != separators.end() && it->first <= to; ++it)
    {
        if (it->second.empty())
            continue;
        // The indexes reached here are not fixed ones, so the scroll offset comes off without a
        // test, unlike in the lambda above.
        int at = GetAxisExtent(it->first, vertical, false, true).first - m_scrollOffset[vertical];
        if (vertical)
        {
            dc->MoveTo(low, at);
            dc->LineTo(high, at);
        }
        else
        {
            dc->MoveTo(at, low);
            dc->LineTo(at, high);
        }
    }
    dc->SelectObject(old);
}

// Does nothing here. Paint calls it once the space beyond the cells is filled and before the first
// cell is drawn, with the corner cells of the painted range.
void QoGrid::BeforePaint(CDC* dc, QoGridCellPos first, QoGridCellPos last)
{
    (void)dc;
    (void)first;
    (void)last;
}

// The counterpart of BeforePaint, called after the separators and the focus rectangle. With double
// buffering the DC is still the off-screen one, so what is drawn here reaches the window with the
// rest.
void QoGrid::AfterPaint(CDC* dc, QoGridCellPos first, QoGridCellPos last)
{
    (void)dc;
    (void)first;
    (void)last;
}

// Draws the whole span the cell belongs to, through the view of the span's owner: content first,
// then the focus rectangle if asked for, then the grid lines. It leaves the DC without a clip
// region.
void QoGrid::DrawCell(CDC* dc, QoGridCellPos cell, bool lines, bool focus)
{
    if (!m_redraw || m_provider == nullptr)
        return;
    QoGridCellPos owner = ViewOf(cell)->GetOwnerCell(cell);
    QoGridCellView* view = ViewOf(owner);
    CRect full = GetCellRect(owner, false);
    CRect clip = full;
    // A span that starts scrolled out shows from the first visible index on, its content placed as
    // for the whole span.
    if (owner.column >= 0 && owner.column<m_firstVisible.column&& int(m_spans[0].size())> m_fixed[0])
        clip.left = m_spans[0][size_t(m_fixed[0])].start;
    if (owner.row >= 0 && owner.row<m_firstVisible.row&& int(m_spans[1].size())> m_fixed[1])
        clip.top = m_spans[1][size_t(m_fixed[1])].start;
    CPoint shift(owner.column >= 0 ? -m_scrollOffset[0] : 0, owner.row >= 0 ? -m_scrollOffset[1] : 0);
    full.OffsetRect(shift);
    clip.OffsetRect(shift);
    if (!BeginClip(dc, clip))
        return;
    // The editor's place is left out so that the cell is not drawn over it. This has to follow
    // BeginClip, which discards earlier exclusions.
    if (cell == m_editedCell)
    {
        CRect content = view->GetContentRect(owner);
        content.OffsetRect(shift);
        dc->ExcludeClipRect(&content);
    }
    view->Draw(dc, owner, full);
    if (focus && IsCurrentCell(owner))
        DrawFocusRect(dc, view->GetFocusCell(owner));
    if (lines)
    {
        CSize widths = view->GetGridLineWidths(owner);
        // Grid lines lie just outside the cell, to its right and below, so the clip grows by their
        // widths: a cell ending at 100 with a line of 1 pixel is clipped at 101. Setting it again
        // also lifts the exclusion made for the editor.
        CRect lineClip(clip.left, clip.top, clip.right + widths.cx, clip.bottom + widths.cy);
        BeginClip(dc, lineClip);
        view->DrawGridLines(dc, owner, clip);
    }
    dc->SelectClipRgn(nullptr);
}

// Paints the part of the rectangle that lies within the grid's area. With double buffering
// everything is drawn off screen and copied in one go; without it, drawing goes straight to the
// DC.
void QoGrid::Paint(CDC* dc, CRect rect, bool focus)
{
    if (!m_redraw || m_provider == nullptr)
        return;
    CRect area = GetScrollAreaRect(false, false);
    rect.left = std::max(rect.left, LONG(0));
    rect.top = std::max(rect.top, LONG(0));
    rect.right = std::min(rect.right, area.right);
    rect.bottom = std::min(rect.bottom, area.bottom);
    if (rect.IsRectEmpty())
        return;
    CDC* target = dc;
    CDC memory;
    CBitmap buffer;
    CBitmap* oldBuffer = nullptr;
    // If the memory DC or its bitmap cannot be created, oldBuffer stays null and painting goes
    // directly to the window. The bitmap starts at 0,0 like the window, so the same coordinates
    // serve both.
    if (m_doubleBuffer && memory.CreateCompatibleDC(dc) &&
        buffer.CreateCompatibleBitmap(dc, std::max(1, int(area.right)), std::max(1, int(area.bottom))))
    {
        oldBuffer = memory.SelectObject(&buffer);
        dc = &memory;
    }
    QoGridCellPos first;
    QoGridCellPos last;
    CPoint offset;
    if (!HitTestCell(rect.TopLeft(), first, offset, true))
        DrawBackgroundImage(dc, rect);
    else
    {
        const SpanEntry& lastColumn = m_spans[0].back();
        const SpanEntry& lastRow = m_spans[1].back();
        // Turns the last layout entry into a cell index. The entries hold the fixed cells first,
        // then the visible ones: with 1 fixed, 6 entries and first visible 10, the last is 10 + 5
        // - 1 = 14; with the fixed entry alone it is -1.
        auto lastIndex = [&](bool vertical)
        {
            int32_t k = int32_t(m_spans[vertical].size()) - 1;
            int32_t fixed = m_fixed[vertical];
            return k < fixed ? k - fixed
                             : (vertical ? m_firstVisible.row : m_firstVisible.column) + k - fixed;
        };
        int dx = 0;
        // Right and bottom edges are exclusive, hence the - 1. A miss means the rectangle reaches
        // past the cells, and the last one laid out ends the range.
        if (!HitTestAxis(false, rect.right - 1, last.column, dx, true))
            last.column = lastIndex(false);
        if (!HitTestAxis(true, rect.bottom - 1, last.row, dx, true))
            last.row = lastIndex(true);
        // The space beyond the cells is filled in up to three pieces that do not overlap: the
        // strip on the right stops at the last row, the one below stops at the last column, and
        // the corner is done by itself.
        bool beyondRight = rect.right > lastColumn.endLine;
        bool beyondBottom = rect.bottom > lastRow.endLine;
        if (beyondRight)
            DrawBackgroundImage(dc, CRect(lastColumn.endLine, rect.top, rect.right,
                                          std::min(rect.bottom, LONG(lastRow.endLine))));
        if (beyondBottom)
            DrawBackgroundImage(dc, CRect(rect.left, lastRow.endLine,
                                          std::min(rect.right, LONG(lastColumn.endLine)), rect.bottom));
        if (beyondRight && beyondBottom)
            DrawBackgroundImage(dc, CRect(lastColumn.endLine, lastRow.endLine, rect.right, rect.bottom));
        BeforePaint(dc, first, last);
        bool currentPainted = false;
        // The step after the last fixed index leads to the first visible one, skipping what is
        // scrolled out: -2, -1, 10, 11 for a first visible index of 10.
        auto next = [&](int32_t index, bool vertical)
        { return index == -1 ? (vertical ? m_firstVisible.row : m_firstVisible.column) : index + 1; };
        bool rowsOuter = m_paintOrder;
        int32_t outerFirst = rowsOuter ? first.row : first.column;
        int32_t outerLast = rowsOuter ? last.row : last.column;
        int32_t innerFirst = rowsOuter ? first.column : first.row;
        int32_t innerLast = rowsOuter ? last.column : last.row;
        // Both loops end only on meeting their last index exactly, after its cell is handled, so
        // that index must be reachable from the first one through next.
        for (int32_t o = outerFirst;; o = next(o, rowsOuter))
        {
            for (int32_t i = innerFirst;; i = next(i, !rowsOuter))
            {
                QoGridCellPos p = rowsOuter ? QoGridCellPos{i, o} : QoGridCellPos{o, i};
                QoGridCellPos owner = ViewOf(p)->GetOwnerCell(p);
                // A merged span is drawn from one of its cells, not from each. That is the owner
                // or, if the owner lies outside the painted range, the first painted cell: for a
                // span over columns 3 to 5 painted from column 4 on, column 4 draws it and column
                // 5 is skipped.
                bool columnStarts =
                    p.column == owner.column || p.column == first.column || p.column == m_firstVisible.column;
                bool rowStarts = p.row == owner.row || p.row == first.row || p.row == m_firstVisible.row;
                if (columnStarts && rowStarts)
                    DrawCell(dc, p, true, false);
                if (owner == m_current)
                    currentPainted = true;
                if (i == innerLast)
                    break;
            }
            if (o == outerLast)
                break;
        }
        for (bool vertical : {false, true})
            if (m_separatorsOn[vertical])
                DrawSeparators(dc, vertical, first, last);
        // Drawn after all cells and separators, so that no neighbour paints over the rectangle;
        // this is why DrawCell is called without focus above.
        if (currentPainted && focus)
            DrawFocusRect(dc, m_current);
        AfterPaint(dc, first, last);
    }
    if (oldBuffer != nullptr)
    {
        if (IsEditing())
        {
            CRect content = ViewOf(m_editedCell)->GetContentRect(m_editedCell);
            target->ExcludeClipRect(&content);
        }
        target->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, rect.left, rect.top,
                       SRCCOPY);
        target->SelectClipRgn(nullptr);
        // The buffer is destroyed before the memory DC, and GDI does not delete a bitmap that is
        // still selected into a DC.
        memory.SelectObject(oldBuffer);
    }
}

// Runs Paint with m_painting set. The wait cursor state is cleared first, so that only a wait
// cursor put up during this very paint is taken back afterwards.
void QoGrid::PaintMarked(CDC* dc, const CRect& rect, bool focus)
{
    m_savedCursor = nullptr;
    m_waitShown = false;
    m_painting = true;
    Paint(dc, rect, focus);
    if (m_waitShown)
        SetCursor(m_savedCursor);
    m_waitShown = false;
    m_painting = false;
}

// Paints what is waiting to be updated, or the whole client area if no update rectangle is
// reported.
void QoGrid::PaintWindow(CDC* dc, bool focus)
{
    CRect update;
    if (!GetUpdateRect(&update))
        GetClientRect(&update);
    if (update.IsRectEmpty())
        return;
    // A few places far apart waiting at once (a cell left, the one now edited, what a closed list
    // uncovered) are painted each alone rather than every cell of the box around them: the cells
    // between them would only be drawn to be clipped away.
    constexpr int kMostPieces = 8;
    CRect pieces[kMostPieces];
    int count = 0;
    long long area = 0;
    // Counting stops at 9, one more than can be stored, which is enough to know that there are too
    // many pieces.
    for (wxRegionIterator piece(QoGetUpdateRegion()); piece && count <= kMostPieces; ++piece, ++count)
        if (count < kMostPieces)
        {
            const wxRect r = piece.GetRect();
            pieces[count] = CRect(r.x, r.y, r.x + r.width, r.y + r.height);
            area += (long long)r.width * r.height;
        }
    // Separate painting has to save at least half the box. Two pieces of 100 x 20 in a box of 100
    // x 400 give 2 * 4000 against 40000 and are painted alone; a single piece is the box itself.
    if (count < 2 || count > kMostPieces || 2 * area > (long long)update.Width() * update.Height())
    {
        PaintMarked(dc, update, focus);
        return;
    }
    for (int i = 0; i < count; ++i)
        PaintMarked(dc, pieces[i], focus);
}

// Printing mode is switched off for the duration, as BeginClip would otherwise cut the window's
// cells to the print area.
void QoGrid::OnPaint()
{
    bool printing = std::exchange(m_printing, false);
    CPaintDC dc(this);
    PaintWindow(&dc, true);
    m_printing = printing;
}

// Reports the background as erased: Paint fills the empty space itself, and erasing beforehand
// would only flicker.
BOOL QoGrid::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    return TRUE;
}

// Draws the whole client area into the DC passed in wParam, without the focus rectangle.
LRESULT QoGrid::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if (dc == nullptr)
        return 0;
    CRect client;
    GetClientRect(&client);
    if (!client.IsRectEmpty())
        PaintMarked(dc, client, false);
    return 0;
}

void QoGrid::OnEnable(BOOL enable)
{
    (void)enable;
    Invalidate();
}

void QoGrid::RedrawCell(QoGridCellPos cell, bool includeLines)
{
    // Drawing outside a paint is not kept by this toolkit: the cell is repainted at once instead.
    CRect rect = GetCellRect(cell, includeLines);
    InvalidateRect(&rect, FALSE);
    // Sends the paint at once instead of leaving it in the queue; other areas already waiting are
    // painted along with this one.
    UpdateWindow();
}

void QoGrid::PaintRectNow(const CRect& rect)
{
    InvalidateRect(&rect, FALSE);
    UpdateWindow();
}

// Recomputes range, page and position of one axis's bar from the current layout, so the axis must
// be laid out before the call. A range of 0 means there is nothing to scroll: the bar is then
// hidden if m_autoHide is set for the axis, otherwise disabled.
void QoGrid::UpdateScrollBar(bool vertical)
{
    int32_t count = m_size[vertical];
    int range = 0;
    int visible = m_visibleCount[vertical];
    bool lastCut = false;
    int32_t first = vertical ? m_firstVisible.row : m_firstVisible.column;
    if (count > 0 && m_size[!vertical] + m_fixed[!vertical] > 0)
    {
        int32_t lastLaid = first + visible - 1;
        // An entry cut off at the edge does not count as visible, or the grid could not be
        // scrolled far enough to show it whole.
        lastCut = visible > 0 && !IsIndexFullyVisible(lastLaid, vertical, true);
        int v = visible - (lastCut ? 1 : 0);
        // With 100 entries and 10 laid out, the last one cut, v is 9. The proportional bar gets
        // range 99 and page 9, the plain one range 91; the thumb stops at 91 in both, since a page
        // takes 9 - 1 off the reachable end.
        if (m_proportionalThumb[vertical])
        {
            range = count - 1 < v ? 0 : count - 1;
            // A single entry larger than the area gives count - 1 = 0, yet it has to be scrolled
            // through, so the bar is kept with a range of 1.
            if (range == 0 && lastCut)
                range = 1;
        }
        else
            range = std::max(0, count - v);
        visible = v;
    }
    // The wheel handlers read this to tell whether the axis can scroll at all.
    m_scrollRange[vertical] = range;
    int bar = vertical ? SB_VERT : SB_HORZ;
    CScrollBar* control = GetScrollBarCtrl(bar);
    if (range > 0)
    {
        if (m_autoHide[vertical])
        {
            if (control != nullptr)
                control->ShowWindow(SW_SHOW);
            else
                ShowScrollBar(UINT(bar), TRUE);
        }
        if (control != nullptr)
            control->EnableWindow(TRUE);
        else
            EnableScrollBar(bar, ESB_ENABLE_BOTH);
        SCROLLINFO info{sizeof(SCROLLINFO),
                        SIF_RANGE | SIF_POS,
                        0,
                        AdjustScrollBarValue(vertical, range),
                        0,
                        AdjustScrollBarValue(vertical, first),
                        0};
        if (m_proportionalThumb[vertical])
        {
            info.fMask |= SIF_PAGE;
            info.nPage = UINT(std::max(0, AdjustScrollBarValue(vertical, visible)));
        }
        if (control != nullptr)
            control->SendMessage(SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
        else
            SetScrollInfo(bar, &info, TRUE);
        return;
    }
    if (!m_autoHide[vertical])
    {
        if (control != nullptr)
            control->EnableWindow(FALSE);
        else
            EnableScrollBar(bar, ESB_DISABLE_BOTH);
    }
    else if (control != nullptr)
        control->ShowWindow(SW_HIDE);
    else
        ShowScrollBar(UINT(bar), FALSE);
}

// Makes the given cell and pixel offset the new scroll position, after clamping both. An axis
// without a scroll bar is held at 0. With redraw false the position, bars and editor are still
// brought up to date, but nothing is repainted.
void QoGrid::ScrollTo(QoGridCellPos firstVisible, CPoint offset, bool redraw)
{
    QoGridCellPos oldFirst = m_firstVisible;
    int oldOffset[2] = {m_scrollOffset[0], m_scrollOffset[1]};
    int oldVisible[2] = {m_visibleCount[0], m_visibleCount[1]};
    bool changed = false;
    for (bool vertical : {false, true})
    {
        int32_t& current = vertical ? m_firstVisible.row : m_firstVisible.column;
        if (!m_hasScrollBar[vertical])
        {
            current = 0;
            m_scrollOffset[vertical] = 0;
            continue;
        }
        int32_t wanted = vertical ? firstVisible.row : firstVisible.column;
        wanted = std::clamp(wanted, 0, std::max(0, m_size[vertical] - 1));
        int wantedOffset = std::max(0, int(vertical ? offset.y : offset.x));
        if (wanted != current || wantedOffset != m_scrollOffset[vertical])
        {
            current = wanted;
            m_scrollOffset[vertical] = wantedOffset;
            // Clamping comes before the bar update, which reads the first visible index and the
            // visible count.
            ClampFirstVisible(vertical);
            UpdateScrollBar(vertical);
            changed = true;
        }
    }
    bool moved[2] = {oldFirst.column != m_firstVisible.column || oldOffset[0] != m_scrollOffset[0],
                     oldFirst.row != m_firstVisible.row || oldOffset[1] != m_scrollOffset[1]};
    // A place asked for beyond the end comes back to where the grid stands: nothing moved.
    changed = changed && (moved[0] || moved[1]);
    // The editor goes to its cell's new place once the pixels have moved (a scroll of the window
    // carries its child windows along).
    struct EditorFollows
    {
        QoGrid* grid;
        bool changed;
        // Runs on every return below, so the editor is moved after the pixels whichever way the
        // grid is redrawn, and also when it is not.
        ~EditorFollows()
        {
            if (changed)
                grid->PositionEditor();
        }
    } follows{this, changed};
    if (!changed || !redraw || !m_redraw || GetSafeHwnd() == nullptr)
        return;
    if (m_blitScroll)
    {
        bool near = std::abs(m_firstVisible.column - oldFirst.column) <= oldVisible[0] &&
                    std::abs(m_firstVisible.row - oldFirst.row) <= oldVisible[1];
        // Shifting pixels pays only for a move along one axis by no more than the entries visible
        // before; anything else is repainted whole.
        if (near && moved[0] != moved[1])
        {
            bool vertical = moved[1];
            int32_t from = vertical ? oldFirst.row : oldFirst.column;
            int32_t to = vertical ? m_firstVisible.row : m_firstVisible.column;
            // Scrolling forward moves the picture back: going from row 10 to row 12, together 40
            // pixels high, gives -40. A change of the offset within a tall cell adds to it, so 0
            // to 30 gives another -30.
            int shift = to >= from ? -AxisSpan(vertical, from, to) : AxisSpan(vertical, to, from);
            shift += oldOffset[vertical] - m_scrollOffset[vertical];
            CRect area = GetScrollAreaRect(true, true);
            int extent = vertical ? area.Height() : area.Width();
            if (shift != 0 && std::abs(shift) < extent)
            {
                UINT flags = SW_INVALIDATE;
                // The area serves as both scroll and clip rectangle, which keeps the fixed cells
                // in place. Only the uncovered strip is invalidated, and UpdateWindow paints it at
                // once.
                ScrollWindowEx(vertical ? 0 : shift, vertical ? shift : 0, &area, &area, nullptr, nullptr,
                               flags);
                UpdateWindow();
                return;
            }
        }
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Turns a scroll bar code into a target for ScrollTo. The references f and o point into target and
// offsets, so the other axis keeps its position.
void QoGrid::OnScroll(bool vertical, UINT code)
{
    int32_t count = m_size[vertical];
    if (count <= 0)
        return;
    QoGridCellPos target = m_firstVisible;
    int32_t& f = vertical ? target.row : target.column;
    int offsets[2] = {m_scrollOffset[0], m_scrollOffset[1]};
    int& o = offsets[vertical];
    CRect area = GetScrollAreaRect(false, false);
    int e = vertical ? area.bottom : area.right;
    int visible = m_visibleCount[vertical];
    switch (code)
    {
    case SB_LINEUP:
        // A cell that is partly scrolled through is first brought back to its start in steps of a
        // third of the area; only then does the previous one become first.
        if (o < 1)
        {
            f = AdjustFirstVisible(vertical, AdjustScrollBarValue(vertical, f) - 1);
            o = 0;
        }
        else
            o = std::max(0, o - e / 3);
        break;
    case SB_LINEDOWN:
    {
        int s = 0;
        if (int(m_spans[vertical].size()) > m_fixed[vertical])
        {
            // The first entry after the fixed ones is the first visible cell. With a size of 500
            // in an area of 300 the offset goes 0, 100, 200, and the next step moves on to the
            // following cell; for a cell that fits, s - e is not positive and the step is
            // immediate.
            const SpanEntry& entry = m_spans[vertical][size_t(m_fixed[vertical])];
            s = entry.end - entry.start;
        }
        // Cells larger than the area are scrolled through in thirds of the area.
        if (o < s - e)
            o = std::min(o + e / 3, s - e);
        else if (f != count - 1)
        {
            f = AdjustFirstVisible(vertical, AdjustScrollBarValue(vertical, f) + 1);
            o = 0;
        }
        break;
    }
    case SB_PAGEUP:
    {
        // A page keeps one entry in common: with 10 visible from 30 on, the new first is 21 and 30
        // becomes the last. With a single visible entry that would not move at all, hence the
        // extra step.
        int32_t value = AdjustScrollBarValue(vertical, f) - visible + 1;
        if (visible == 1 && value > 0)
            --value;
        f = AdjustFirstVisible(vertical, value);
        o = 0;
        break;
    }
    case SB_PAGEDOWN:
    {
        // The mirror of paging up: from 30 with 10 visible, the last entry, 39, becomes the first.
        int32_t value = AdjustScrollBarValue(vertical, f) + visible - 1;
        if (visible == 1 && f != count - 1)
            ++value;
        f = AdjustFirstVisible(vertical, value);
        o = 0;
        break;
    }
    case SB_THUMBTRACK:
        // Without live tracking the grid waits for SB_THUMBPOSITION, which comes when the thumb is
        // released.
        if (!m_thumbTracking)
            return;
        [[fallthrough]];
    case SB_THUMBPOSITION:
    {
        // The position is asked from the bar because the scroll message itself carries only 16
        // bits of it.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        CScrollBar* control = GetScrollBarCtrl(vertical ? SB_VERT : SB_HORZ);
        if (control != nullptr)
            control->GetScrollInfo(&info, SIF_ALL);
        else
            GetScrollInfo(vertical ? SB_VERT : SB_HORZ, &info, SIF_ALL);
        f = AdjustFirstVisible(vertical, AdjustScrollBarValue(vertical, info.nTrackPos));
        o = 0;
        break;
    }
    case SB_TOP:
        f = 0;
        o = 0;
        break;
    case SB_BOTTOM:
        f = count - 1;
        o = 0;
        break;
    default:
        return;
    }
    ScrollTo(target, CPoint(offsets[0], offsets[1]), true);
    // The provider is told after each handled code, even if the grid was already at its end and
    // did not move.
    if (m_provider != nullptr)
        m_provider->OnViewportChanged();
}

void QoGrid::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)pos;
    (void)bar;
    OnScroll(false, code);
}

void QoGrid::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    (void)pos;
    (void)bar;
    OnScroll(true, code);
}

// Scrolls three lines per wheel notch along m_pageAxis, a delta of 120 giving three messages.
// Sending them as scroll messages takes the same path as the scroll bar's arrows.
BOOL QoGrid::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)point;
    if (m_scrollRange[m_pageAxis] <= 0)
        return TRUE;
    int steps = std::abs(delta * 3 / WHEEL_DELTA);
    UINT message = m_pageAxis ? WM_VSCROLL : WM_HSCROLL;
    for (int i = 0; i < steps; ++i)
        SendMessage(message, MAKEWPARAM(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0), 0);
    return TRUE;
}

void QoGrid::OnMouseHWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)point;
    if (m_scrollRange[0] <= 0)
        return;
    int steps = std::abs(delta / WHEEL_DELTA);
    // A positive horizontal delta means a tilt to the right, so the direction is the reverse of
    // the vertical wheel's; each notch is one step.
    for (int i = 0; i < steps; ++i)
        SendMessage(WM_HSCROLL, MAKEWPARAM(delta > 0 ? SB_LINEDOWN : SB_LINEUP, 0), 0);
}

// Works out which first visible cell would show the given one, without scrolling: the caller gets
// the answer and the grid keeps its position. With align set, a scrollable cell is to become the
// first one itself.
QoGridCellPos QoGrid::ComputeScrollToShow(QoGridCellPos cell, bool includeLine, bool align)
{
    QoGridCellPos result = m_firstVisible;
    CRect area = GetScrollAreaRect(true, true);
    for (bool vertical : {false, true})
    {
        // Without bit 4 in the selection style only the axis of the records matters, and the other
        // keeps its position.
        if (vertical != m_orientation && (m_selectionStyle & 4) == 0)
            continue;
        int32_t index = vertical ? cell.row : cell.column;
        int32_t& first = vertical ? m_firstVisible.row : m_firstVisible.column;
        int32_t saved = first;
        int low = vertical ? area.top : area.left;
        int high = vertical ? area.bottom : area.right;
        bool visible = index < 0 || (index >= first && index < first + m_visibleCount[vertical]);
        int32_t answer = first;
        // Tries a candidate by making it the first visible index and laying the axis out for real.
        // This changes m_firstVisible through the reference, so it must be put back below.
        auto extentAsFirst = [&](int32_t f)
        {
            first = f;
            LayoutAxis(vertical);
            auto extent = GetSpanExtent(cell, vertical, includeLine, true);
            return extent;
        };
        if (visible && (!align || index == first))
        {
            auto extent = GetSpanExtent(cell, vertical, includeLine, true);
            bool inside = extent.first >= low && extent.second <= high;
            bool covers = extent.first <= low && extent.second >= high;
            CPoint hint = ViewOf(cell)->GetScrollHint(cell);
            // Nothing moves if the cell is fully inside, or if it fills the whole area and its
            // view gives a scroll hint other than -1 for this axis.
            if (!inside && !(covers && (vertical ? hint.y : hint.x) != -1))
            {
                int32_t f = first;
                // Moves on one entry at a time until the end of the cell fits. It stops at the
                // cell itself, so one larger than the area shows from its start.
                while (f < index && extent.second > high)
                    extent = extentAsFirst(++f);
                answer = f;
            }
        }
        else if (index >= 0)
        {
            answer = index;
            // A cell further on is brought in at the far edge, with as many entries before it as
            // fit. With 100 pixels available and entries of 30, index 20 takes 30, 60, then 90,
            // and the answer is 18; one more would need 120. A cell before the first visible one
            // simply becomes first.
            if (!align && index > saved)
            {
                int available = high - low;
                int used = AxisSpan(vertical, index, index + 1);
                while (answer > 0)
                {
                    int more = AxisSpan(vertical, answer - 1, answer);
                    if (used + more > available)
                        break;
                    used += more;
                    --answer;
                }
            }
        }
        // Undoes the trial layouts; without both lines the grid would be left laid out for a
        // position it never scrolled to.
        first = saved;
        LayoutAxis(vertical);
        answer = AdjustFirstVisible(vertical, AdjustScrollBarValue(vertical, answer));
        (vertical ? result.row : result.column) = answer;
    }
    return result;
}
