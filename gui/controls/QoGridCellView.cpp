/*
 * Supplies the default behaviour of grid cells: the data they show, how they are painted and
 * measured, and how they react to input. A view passes nearly all operations to its next view; the
 * last one answers, asking related questions through Outer() so that overrides in the view before
 * it count. Painting runs from Draw to DrawBackground and DrawContent, while DrawGridLines is a
 * separate step. A view reaches the grid through its provider, and either may be missing. System
 * colours, brushes and pens are shared by all views.
 */
#include "gui/controls/QoGrid.h"

#include <map>
#include <memory>

namespace qo_gridview_detail
{
// System colours read once, when the first view is made.
COLORREF& WindowColour()
{
    static COLORREF colour = GetSysColor(COLOR_WINDOW);
    return colour;
}

COLORREF& HighlightColour()
{
    static COLORREF colour = GetSysColor(COLOR_HIGHLIGHT);
    return colour;
}

// The byte that the mark column's cells show, shared by all providers.
BYTE& MarkByte()
{
    static BYTE mark = 0;
    return mark;
}
} // namespace qo_gridview_detail

// Has to come before any other work in a method, as nothing after it runs when there is a next
// view.
#define QO_FORWARD(call)                                                                                     \
    if (QoGridCellView* next = Forward())                                                                    \
    return next->call

// Passing null only drops the pointer on this side; the grid attached before is not told.
void QoGridCell::Attach(QoGrid* grid)
{
    m_grid = grid;
    if (grid != nullptr)
        grid->SetCellProvider(this);
}

// Has no data but the marks. INT32_MIN stands for no mark column, and the orientation picks
// whether the cell's column or row is compared. With the orientation set and mark column 0, cell
// (0, 5) gives one byte and cell (1, 5) gives null with size 0.
const void* QoGridCell::GetData(QoGridCellPos cell, size_t& size)
{
    size = 0;
    if (m_grid == nullptr || m_grid->GetMarkColumn() == INT32_MIN)
        return nullptr;
    int32_t index = m_grid->GetMarkOrientation() ? cell.column : cell.row;
    if (index != m_grid->GetMarkColumn())
        return nullptr;
    // The one byte is overwritten by the next mark cell read, so a caller that needs the value
    // longer has to copy it.
    qo_gridview_detail::MarkByte() = m_grid->IsMarked(cell) ? 1 : 0;
    size = 1;
    return &qo_gridview_detail::MarkByte();
}

// A value being edited wins and skips the wait cursor; the stored data is read only when
// GetEditData returns null.
const void* QoGridCell::GetDisplayData(QoGridCellPos cell, size_t& size)
{
    if (const void* edited = GetEditData(cell, size))
        return edited;
    if (m_grid != nullptr)
        m_grid->ShowWaitCursorWhilePainting();
    return GetData(cell, size);
}

// The value is dropped here, so a provider that stores data has to override this.
void QoGridCell::SetData(QoGridCellPos cell, const void* data, size_t size)
{
    (void)cell;
    (void)data;
    (void)size;
}

const void* QoGridCell::GetEditData(QoGridCellPos cell, size_t& size)
{
    // While a cell is edited, drawing and measuring see the value being typed.
    size = 0;
    if (m_grid == nullptr || !m_grid->IsEditing() || !(m_grid->GetEditedCell() == cell))
        return nullptr;
    return m_grid->ViewOf(cell)->GetEditValue(cell, size);
}

QoGridCellView::QoGridCellView() : m_outer(this)
{
    qo_gridview_detail::WindowColour();
    qo_gridview_detail::HighlightColour();
}

// Names this view as the outer one before each forwarded call, so the next view's questions come
// back here. It is done every time because one view can be the next of several.
QoGridCellView* QoGridCellView::Forward()
{
    if (m_next == nullptr)
        return nullptr;
    m_next->m_outer = this;
    return m_next;
}

// Takes the next view's provider only if it has none, so that a wrapping view finds the same grid.
// A provider that the next view gets later is not picked up.
void QoGridCellView::SetNextView(QoGridCellView* next)
{
    m_next = next;
    if (m_provider == nullptr && next != nullptr)
        m_provider = next->m_provider;
}

QoGrid* QoGridCellView::GetGrid() const
{
    return m_provider != nullptr ? m_provider->GetGrid() : nullptr;
}

// One brush per colour, made on first demand and owned by the map, so callers must not delete it.
// The pointers stay good as the map grows.
CBrush* QoGridCellView::TBackBrush(COLORREF colour)
{
    static std::map<COLORREF, std::unique_ptr<CBrush>> brushes;
    auto& slot = brushes[colour];
    if (!slot)
        slot = std::make_unique<CBrush>(colour);
    return slot.get();
}

CPen* QoGridCellView::TGridLinePen(int width, COLORREF colour)
{
    static std::map<int, std::map<COLORREF, std::unique_ptr<CPen>>> pens;
    auto& slot = pens[width][colour];
    if (!slot)
        slot = std::make_unique<CPen>(PS_SOLID, width, colour);
    return slot.get();
}

// Content goes over the background, inside the margins: with the default margins (0, 0, 50, 20)
// becomes (1, 1, 49, 19).
void QoGridCellView::Draw(CDC* dc, QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD(Draw(dc, cell, rect));
    Outer()->DrawBackground(dc, cell, rect, false);
    QoGridMargins m = Outer()->GetMargins(cell);
    CRect content(rect.left + m.left, rect.top + m.top, rect.right - m.right, rect.bottom - m.bottom);
    Outer()->DrawContent(dc, cell, content);
}

// Mode 1 paints the grid's image and 2 fills with the back brush; another mode, or 1 without a
// grid, leaves the area unpainted.
void QoGridCellView::DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines)
{
    QO_FORWARD(DrawBackground(dc, cell, rect, lines));
    int mode = Outer()->GetBackgroundMode(cell);
    QoGrid* grid = GetGrid();
    if (mode == 1 && grid != nullptr)
        grid->DrawBackgroundImage(dc, rect);
    else if (mode == 2)
        dc->FillRect(&rect, Outer()->GetBackBrush(cell));
}

void QoGridCellView::DrawContent(CDC* dc, QoGridCellPos cell, const CRect& content)
{
    QO_FORWARD(DrawContent(dc, cell, content));
}

// The lines lie just outside the cell: for (0, 0, 50, 20) the bottom line covers x 0 to 50 at y =
// 20 and the right line y 0 to 20 at x = 50. The added 1 makes both reach the corner, as LineTo
// leaves out its end point.
void QoGridCellView::DrawGridLines(CDC* dc, QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD(DrawGridLines(dc, cell, rect));
    auto [rightPen, bottomPen] = Outer()->GetGridLinePens(cell);
    CSize widths = Outer()->GetGridLineWidths(cell);
    CPen* old = dc->GetCurrentPen();
    if (bottomPen != nullptr)
    {
        dc->SelectObject(bottomPen);
        dc->MoveTo(rect.left, rect.bottom);
        dc->LineTo(rect.right + 1, rect.bottom);
    }
    else
    {
        // A line with a width but no pen has its place filled with background. This strip takes in
        // the corner only when there is no right pen to cover it.
        CRect strip(rect.left, rect.bottom, rect.right + (rightPen == nullptr ? widths.cx : 0),
                    rect.bottom + widths.cy);
        if (!strip.IsRectEmpty())
            Outer()->DrawBackground(dc, cell, strip, true);
    }
    if (rightPen != nullptr)
    {
        dc->SelectObject(rightPen);
        dc->MoveTo(rect.right, rect.top);
        dc->LineTo(rect.right, rect.bottom + 1);
    }
    else
    {
        CRect strip(rect.right, rect.top, rect.right + widths.cx, rect.bottom);
        if (!strip.IsRectEmpty())
            Outer()->DrawBackground(dc, cell, strip, true);
    }
    dc->SelectObject(old);
}

// Bit 4 of the selection style leaves out the current cell. For a cell that spans several,
// IsSelectedIfAnyCell decides: with one of two spanned cells selected the answer is true if any is
// enough, and false if all are needed.
bool QoGridCellView::IsDrawnSelected(QoGridCellPos cell)
{
    QO_FORWARD(IsDrawnSelected(cell));
    QoGrid* grid = GetGrid();
    if (grid == nullptr || grid->IsPrinting() || !grid->IsSelectionEnabled())
        return false;
    if ((grid->GetSelectionStyle() & 4) != 0 && grid->GetCurrentCell() == cell)
        return false;
    bool any = Outer()->IsSelectedIfAnyCell(cell);
    auto span = grid->GetCellSpan(cell);
    for (int32_t c = span[0].column; c <= span[1].column; ++c)
        for (int32_t r = span[0].row; r <= span[1].row; ++r)
        {
            bool selected = grid->IsCellSelected(QoGridCellPos{c, r});
            if (any && selected)
                return true;
            if (!any && !selected)
                return false;
        }
    // No cell has settled the question: either none was selected where one would do, or none was
    // missing where all were needed.
    return !any;
}

bool QoGridCellView::IsSelectedIfAnyCell(QoGridCellPos cell)
{
    QO_FORWARD(IsSelectedIfAnyCell(cell));
    return true;
}

// Shares the scroll area equally, whatever the index: a height of 200 over 8 rows and 2 fixed rows
// gives 20.
int QoGridCellView::GetSize(int index, bool vertical)
{
    QO_FORWARD(GetSize(index, vertical));
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return 0;
    CSize size = grid->GetSize();
    CSize fixed = grid->GetFixedCount();
    int cells = vertical ? size.cy + fixed.cy : size.cx + fixed.cx;
    if (cells <= 0)
        return 0;
    CRect area = grid->GetScrollAreaRect(false, false);
    return (vertical ? area.Height() : area.Width()) / cells;
}

QoGridMargins QoGridCellView::GetMargins(QoGridCellPos cell)
{
    QO_FORWARD(GetMargins(cell));
    return QoGridMargins{1, 1, 1, 1};
}

CRect QoGridCellView::GetContentRect(QoGridCellPos cell)
{
    QO_FORWARD(GetContentRect(cell));
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return CRect();
    CRect rect = grid->GetCellRect(cell, false);
    QoGridMargins m = Outer()->GetMargins(cell);
    rect.DeflateRect(m.left, m.top, m.right, m.bottom);
    return rect;
}

void QoGridCellView::OnEditorMoved(QoGridCellPos cell, const CRect& editorInfo)
{
    QO_FORWARD(OnEditorMoved(cell, editorInfo));
}

bool QoGridCellView::IsInContent(QoGridCellPos cell, CPoint offset)
{
    QO_FORWARD(IsInContent(cell, offset));
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return false;
    CRect cellRect = grid->GetCellRect(cell, false);
    // The offset counts from the cell's corner, but GetContentRect answers in the grid's
    // coordinates: in a cell at (100, 40), offset (5, 5) becomes (105, 45).
    CPoint point(cellRect.left + offset.x, cellRect.top + offset.y);
    return Outer()->GetContentRect(cell).PtInRect(point);
}

CPoint QoGridCellView::GetScrollHint(QoGridCellPos cell)
{
    QO_FORWARD(GetScrollHint(cell));
    return CPoint(0, 0);
}

CPoint QoGridCellView::GetOuterScrollHint(QoGridCellPos cell)
{
    QO_FORWARD(GetOuterScrollHint(cell));
    return Outer()->GetScrollHint(cell);
}

// The order of the tests matters: a tip being painted keeps its own colour even for a selected
// cell, and the focus counts only once the cell is known to be selected.
COLORREF QoGridCellView::GetBackColor(QoGridCellPos cell)
{
    QO_FORWARD(GetBackColor(cell));
    QoGrid* grid = GetGrid();
    if (grid != nullptr && grid->IsTipPainting())
        return RGB(255, 255, 210);
    if (!Outer()->IsDrawnSelected(cell))
        return qo_gridview_detail::WindowColour();
    if (grid != nullptr && grid->HasFocus())
        return qo_gridview_detail::HighlightColour();
    return RGB(192, 192, 192);
}

int QoGridCellView::GetBackgroundMode(QoGridCellPos cell)
{
    QO_FORWARD(GetBackgroundMode(cell));
    return 2;
}

// Built from the outer view's colour, so overriding GetBackColor is enough to change the fill.
CBrush* QoGridCellView::GetBackBrush(QoGridCellPos cell)
{
    QO_FORWARD(GetBackBrush(cell));
    return TBackBrush(Outer()->GetBackColor(cell));
}

CSize QoGridCellView::GetGridLineWidths(QoGridCellPos cell)
{
    QO_FORWARD(GetGridLineWidths(cell));
    return CSize(1, 1);
}

// The pair is the right line, then the bottom line. The line on a cell's left belongs to its left
// neighbour, so each cell also looks right and below: selected cell (3, 2) greys the right line of
// (2, 2) and the bottom line of (3, 1).
std::pair<COLORREF, COLORREF> QoGridCellView::GetGridLineColors(QoGridCellPos cell)
{
    QO_FORWARD(GetGridLineColors(cell));
    constexpr COLORREF silver = RGB(192, 192, 192);
    constexpr COLORREF grey = RGB(128, 128, 128);
    std::pair<COLORREF, COLORREF> colours{silver, silver};
    QoGrid* grid = GetGrid();
    if (grid == nullptr || grid->HasFocus())
        return colours;
    // Without the focus a selection is framed in dark grey.
    QoGridCellPos owner = Outer()->GetOwnerCell(cell);
    if (Outer()->IsDrawnSelected(owner))
        return {grey, grey};
    CSize size = grid->GetSize();
    QoGridCellPos right{cell.column + 1, cell.row};
    if (right.column < size.cx && grid->ViewOf(right)->IsDrawnSelected(right))
        colours.first = grey;
    QoGridCellPos below{cell.column, cell.row + 1};
    if (below.row < size.cy && grid->ViewOf(below)->IsDrawnSelected(below))
        colours.second = grey;
    return colours;
}

// A width of 0 gives a null pen, which DrawGridLines takes as no line to draw. The pens stay with
// the shared cache.
std::pair<CPen*, CPen*> QoGridCellView::GetGridLinePens(QoGridCellPos cell)
{
    QO_FORWARD(GetGridLinePens(cell));
    CSize widths = Outer()->GetGridLineWidths(cell);
    auto [right, bottom] = Outer()->GetGridLineColors(cell);
    return {widths.cx > 0 ? TGridLinePen(widths.cx, right) : nullptr,
            widths.cy > 0 ? TGridLinePen(widths.cy, bottom) : nullptr};
}

bool QoGridCellView::IsSelectable(QoGridCellPos cell)
{
    QO_FORWARD(IsSelectable(cell));
    return true;
}

bool QoGridCellView::IsEditable(QoGridCellPos cell)
{
    QO_FORWARD(IsEditable(cell));
    return false;
}

bool QoGridCellView::AcceptsInput(QoGridCellPos cell)
{
    QO_FORWARD(AcceptsInput(cell));
    return true;
}

// F2 does nothing until a view overrides IsEditable, which answers false here. When an edit is
// tried, BeginEdit's result is returned.
bool QoGridCellView::OnKey(QoGridCellPos cell, int kind, UINT key, UINT repeat, UINT flags)
{
    QO_FORWARD(OnKey(cell, kind, key, repeat, flags));
    (void)repeat;
    (void)flags;
    QoGrid* grid = GetGrid();
    if (kind == 1 && key == VK_F2 && grid != nullptr && !grid->IsEditing() && Outer()->IsEditable(cell))
        return grid->BeginEdit(cell);
    return false;
}

int QoGridCellView::GetEditAction(QoGridCellPos cell)
{
    QO_FORWARD(GetEditAction(cell));
    return 3;
}

QoGridCellPos QoGridCellView::GetFocusCell(QoGridCellPos cell)
{
    QO_FORWARD(GetFocusCell(cell));
    return cell;
}

bool QoGridCellView::TakesDoubleClickAsPress(QoGridCellPos cell, CPoint offset, int button)
{
    QO_FORWARD(TakesDoubleClickAsPress(cell, offset, button));
    return false;
}

// Clicks and steps both end at GetFocusCell, so overriding that one changes both.
QoGridCellPos QoGridCellView::GetClickCell(QoGridCellPos cell, CPoint offset)
{
    QO_FORWARD(GetClickCell(cell, offset));
    return Outer()->GetFocusCell(cell);
}

QoGridCellPos QoGridCellView::GetStepCell(QoGridCellPos cell)
{
    QO_FORWARD(GetStepCell(cell));
    return Outer()->GetFocusCell(cell);
}

void QoGridCellView::OnCurrentChanging(QoGridCellPos cell, bool becomingCurrent)
{
    QO_FORWARD(OnCurrentChanging(cell, becomingCurrent));
}

void QoGridCellView::OnCurrentChanged(QoGridCellPos cell, bool isCurrent)
{
    QO_FORWARD(OnCurrentChanged(cell, isCurrent));
}

bool QoGridCellView::CanBeginEdit(QoGridCellPos cell)
{
    QO_FORWARD(CanBeginEdit(cell));
    return true;
}

QoGridCellPos QoGridCellView::GetOwnerCell(QoGridCellPos cell)
{
    QO_FORWARD(GetOwnerCell(cell));
    return cell;
}

HCURSOR QoGridCellView::GetCursor(QoGridCellPos cell, CPoint offset, UINT keyFlags)
{
    QO_FORWARD(GetCursor(cell, offset, keyFlags));
    return nullptr;
}

CRect QoGridCellView::GetTipRect(QoGridCellPos cell, const CRect& screenCellRect)
{
    QO_FORWARD(GetTipRect(cell, screenCellRect));
    return CRect();
}

std::pair<int, int> QoGridCellView::GetAlignment(QoGridCellPos cell)
{
    QO_FORWARD(GetAlignment(cell));
    return {0, 0};
}

// The button views take a set switch as the order to leave out their own behaviour for that code;
// which half of the pair counts depends on the code.
std::pair<bool, bool> QoGridCellView::GetFeatureSwitch(int code)
{
    QO_FORWARD(GetFeatureSwitch(code));
    return {false, false};
}

bool QoGridCellView::IsClipped(QoGridCellPos cell)
{
    QO_FORWARD(IsClipped(cell));
    return false;
}

bool QoGridCellView::CanDrag(QoGridCellPos cell, bool vertical)
{
    QO_FORWARD(CanDrag(cell, vertical));
    return false;
}

bool QoGridCellView::CanResize(QoGridCellPos cell, bool vertical)
{
    QO_FORWARD(CanResize(cell, vertical));
    return false;
}

void QoGridCellView::OnBeginResize(int32_t index, bool vertical)
{
    QO_FORWARD(OnBeginResize(index, vertical));
}

// The size is dropped, and GetSize works it out from the grid's area each time. A view with
// adjustable sizes has to override both, and CanResize too.
void QoGridCellView::SetSize(int32_t index, bool vertical, int size)
{
    QO_FORWARD(SetSize(index, vertical, size));
}

bool QoGridCellView::CanAutoFit(QoGridCellPos cell, bool vertical)
{
    QO_FORWARD(CanAutoFit(cell, vertical));
    return false;
}

void QoGridCellView::AutoFit(int32_t index, bool vertical)
{
    QO_FORWARD(AutoFit(index, vertical));
}

// The tip operations answer for the view itself: they do not go to the next view.
void QoGridCellView::GetTipDelays(QoGridCellPos cell, int& initial, int& visible)
{
    (void)cell;
    initial = 500;
    visible = 3000;
}

// As this is not forwarded, an override counts only in the view that is asked directly, not in one
// behind it.
bool QoGridCellView::WantsExpansionTip(QoGridCellPos cell, CPoint point, CPoint offset)
{
    (void)cell;
    (void)point;
    (void)offset;
    return true;
}

bool QoGridCellView::GetToolTipText(QoDragOverToolTip* tip, QoString& text, QoGridCellPos cell, CPoint point,
                                    CPoint offset)
{
    (void)tip;
    (void)cell;
    (void)point;
    (void)offset;
    // Emptied so that nothing left over from the caller stays in the text when the answer is
    // false.
    text = QoString();
    return false;
}

#undef QO_FORWARD
