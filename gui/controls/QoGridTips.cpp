// The grid's tips: the expansion tip that draws a cut cell in full over it, and the text tip a
// view may give instead. Both hide on presses, layout changes and moves to a cell without one.

#include "gui/controls/QoGrid.h"

#include "platform/mfc/WindowFunctions.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(QoGridToolTipWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

bool QoGridToolTipWnd::CreateTipWindow(QoGrid* grid)
{
    m_grid = grid;
    // Kept above the program's windows and never focused; clicks go through it to the grid below,
    // as they do through a static control.
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, u"", WS_POPUP | WS_BORDER, CRect(0, 0, 1, 1), nullptr,
                  0xFFFF))
        return false;
    QoSetInputTransparent(this);
    return true;
}

// Arms the tip without showing it: the window is placed while hidden, and OnTimer shows it once
// the delay has passed. Both rectangles must be in screen coordinates, since OnTimer tests them
// against the cursor position.
void QoGridToolTipWnd::ShowForCell(QoGridCellPos cell, const CRect& tipRect, const CRect& cellRect,
                                   int initialDelay, int visibleTime)
{
    // Repeated calls for the same cell neither restart the delay nor bring back a tip that has
    // timed out.
    if (cell == m_cell)
        return;
    if (m_timer)
        KillTimer(1);
    m_timer = false;
    m_cell = cell;
    m_tipRect = tipRect;
    m_cellRect = cellRect;
    m_initialDelay = initialDelay;
    m_visibleTime = visibleTime;
    ShowWindow(SW_HIDE);
    CRect window = tipRect;
    // The one-pixel border lies outside the tip's area: a tip from 100 to 200 gets a window from
    // 99 to 201, whose client area is again 100 wide.
    window.InflateRect(1, 1);
    SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    m_grid->GetWindowRect(&m_gridRect);
    m_state = 1;
    SetTimer(1, UINT(std::max(1, initialDelay)), nullptr);
    m_timer = true;
}

// Unlike the timeout in OnTimer, this also forgets the cell, so the next ShowForCell for the same
// cell arms the tip again. It may be called before the window exists.
void QoGridToolTipWnd::QueueTipHide()
{
    if (m_timer && GetSafeHwnd() != nullptr)
        KillTimer(1);
    m_timer = false;
    if (m_state == 2 && GetSafeHwnd() != nullptr)
        ShowWindow(SW_HIDE);
    m_state = 0;
    m_cell = QoGridNoCell;
}

void QoGridToolTipWnd::OnTimer(UINT_PTR id)
{
    if (id != 1)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (m_state == 1)
    {
        KillTimer(1);
        m_timer = false;
        // The pointer may have left during the delay. The tip is then dropped, but m_cell keeps
        // its value.
        if (!m_cellRect.PtInRect(cursor))
        {
            m_state = 0;
            return;
        }
        ShowWindow(SW_SHOWNA);
        Invalidate();
        m_elapsed = 0;
        m_state = 2;
        // The period is at most 100 ms: a visible time of 3000 ends on the 30th tick, while one of
        // 40 ends on the first, because m_elapsed then goes straight to 100.
        SetTimer(1, UINT(std::max(1, std::min(m_visibleTime, 100))), nullptr);
        m_timer = true;
        return;
    }
    if (m_state != 2)
        return;
    // Once the pointer is outside the grid, the tip goes at the next tick, however much of its
    // time is left.
    if (m_gridRect.PtInRect(cursor))
    {
        m_elapsed += 100;
        if (m_elapsed < m_visibleTime)
            return;
    }
    // The tip cell stays: the tip shows again only after the pointer visited another cell.
    KillTimer(1);
    m_timer = false;
    ShowWindow(SW_HIDE);
    m_state = 0;
}

void QoGridToolTipWnd::OnPaint()
{
    // Constructed before the early return because it validates the update region; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_cell == QoGridNoCell || m_grid->GetCellProvider() == nullptr)
        return;
    CPalette* palette = m_grid->GetPalette();
    CPalette* oldPalette = nullptr;
    if (palette != nullptr)
    {
        oldPalette = dc.SelectPalette(palette, FALSE);
        dc.RealizePalette();
    }
    const CRect rect(0, 0, m_tipRect.Width(), m_tipRect.Height());
    CRgn clip;
    clip.CreateRectRgnIndirect(&rect);
    dc.SelectClipRgn(&clip);
    // The drawing runs in the same tip mode in which UpdateTips had the view measure the tip
    // rectangle.
    m_grid->SetTipPainting(true);
    m_grid->ViewOf(m_cell)->Draw(&dc, m_cell, rect);
    m_grid->SetTipPainting(false);
    dc.SelectClipRgn(nullptr);
    if (oldPalette != nullptr)
        dc.SelectPalette(oldPalette, FALSE);
}

void QoGrid::HideTips()
{
    if (m_tipWnd != nullptr && m_tipWnd->GetSafeHwnd() != nullptr)
        m_tipWnd->QueueTipHide();
    if (m_textTip.visible || !m_textTip.GetText().IsEmpty())
        m_textTip.Hide(true);
}

// Shows at most one of the two tips for the cell and hides the other. When nothing is to be shown,
// or while printing, both flags stay false and the end of the method hides both tips.
void QoGrid::UpdateTips(QoGridCellPos owner, CPoint point, CPoint offset, bool shown)
{
    bool expansion = false;
    bool text = false;
    if (shown && !IsPrinting())
    {
        QoGridCellView* view = ViewOf(owner);
        // A view that wants the expansion tip is not asked for a text tip, even if its cell turns
        // out not to be cut.
        if (view->WantsExpansionTip(owner, point, offset))
        {
            if (view->IsClipped(owner))
            {
                CRect visible;
                CRect cell = GetCellRect(owner, false);
                CRect area = GetScrollAreaRect(owner.column >= 0, owner.row >= 0);
                // Only the part of the cell inside the scroll area counts, so the pointer must be
                // over that part when the delay ends.
                visible.IntersectRect(&cell, &area);
                ClientToScreen(&visible);
                SetTipPainting(true);
                CRect tip = view->GetTipRect(owner, visible);
                SetTipPainting(false);
                if (!tip.IsRectEmpty())
                {
                    int initial = 500;
                    int shownFor = 3000;
                    view->GetTipDelays(owner, initial, shownFor);
                    if (m_tipWnd == nullptr)
                        m_tipWnd = std::make_unique<QoGridToolTipWnd>(this);
                    if (m_tipWnd->GetSafeHwnd() != nullptr || m_tipWnd->CreateTipWindow(this))
                    {
                        m_tipWnd->ShowForCell(owner, tip, visible, initial, shownFor);
                        expansion = true;
                    }
                }
            }
        }
        else
        {
            int initial = 500;
            int shownFor = 3000;
            view->GetTipDelays(owner, initial, shownFor);
            QoString said;
            SetTipPainting(true);
            const bool wanted = view->GetToolTipText(&m_textTip, said, owner, point, offset);
            SetTipPainting(false);
            if (wanted)
            {
                m_textTip.initialDelay = initial;
                if (initial != 0)
                    m_textTip.ShowDelayed(this, said);
                else
                    m_textTip.ShowNow(this, said);
                text = true;
            }
        }
    }
    if (!expansion && m_tipWnd != nullptr && m_tipWnd->GetSafeHwnd() != nullptr)
        m_tipWnd->QueueTipHide();
    if (!text && (m_textTip.visible || !m_textTip.GetText().IsEmpty()))
        m_textTip.Hide(true);
}
