/*
 * Draws grid cells as raised or sunken push buttons and turns mouse actions on them into presses
 * and clicks. A call first goes down a chain of next views; the last one runs the body here and
 * puts its own questions to the outer view, so that a wrapping view can change single answers.
 * Feature switches hand operations back to the base class. OnMouse records the pressed button and
 * then has the grid redraw the cell, and DrawBackground reads that record through IsPressed or
 * IsButtonPressed.
 */
#include "gui/controls/QoGridButtonView.h"

#include "platform/mfc/Icons.h"

namespace qo_gridbutton_detail
{
// Codes of the feature switches the button views ask before their own behaviour.
constexpr int kBackground = 2;
constexpr int kBackBrush = 7;
constexpr int kBackColor = 8;
constexpr int kToolTip = 10;
constexpr int kGridLineColors = 13;
constexpr int kSelection = 14;
constexpr int kMargins = 15;
// Read through the second half of the answer alone; kGridLineColors takes either half and the
// other codes only the first.
constexpr int kRowHeights = 16;
constexpr int kMouse = 26;

// The face colour, its brush and the two edge pens of the buttons.
struct Face
{
    // Must stay above the brush: members are initialised in the order they are declared, and the
    // brush is built from this colour.
    COLORREF colour = GetSysColor(COLOR_BTNFACE);
    CBrush brush{colour};
    CPen white{PS_SOLID, 1, RGB(255, 255, 255)};
    CPen grey{PS_SOLID, 1, RGB(127, 127, 127)};
};

// The button view and the tool-bar view each have their own set.
Face& ButtonFace()
{
    // Made on the first call and never deleted, so the brush that GetBackBrush hands out lives
    // until the process ends. The system colour is read then and not again.
    static Face* face = new Face;
    return *face;
}

Face& ToolBarFace()
{
    static Face* face = new Face;
    return *face;
}

// A raised face over (L, T, R, B): light top and left edges and a grey inner bottom-right edge;
// pressed, the top and left edges are grey and the bottom-right edge is gone.
void DrawFace(CDC* dc, const CRect& r, bool pressed, Face& face)
{
    dc->FillRect(&r, &face.brush);
    CPen* old = dc->SelectObject(pressed ? &face.grey : &face.white);
    dc->MoveTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    if (!pressed)
    {
        // Drawn second, the grey edge wins at the bottom left: for r = (0, 0, 20, 10) it covers y
        // = 9 from x 0 to 18, then x = 19 from y 9 up to 1. LineTo leaves out its end point, so
        // (19, 0) stays white.
        dc->SelectObject(&face.grey);
        dc->MoveTo(r.left, r.bottom - 1);
        dc->LineTo(r.right - 1, r.bottom - 1);
        dc->LineTo(r.right - 1, r.top);
    }
    dc->SelectObject(old);
}
} // namespace qo_gridbutton_detail

// Has to stand first in a method: with a next view the method ends here, so state such as
// m_pressedCell is kept by the last view of the chain.
#define QO_FORWARD_BUTTON(call)                                                                              \
    if (QoGridButtonView* next = ForwardButton())                                                            \
    return next->call
#define QO_FORWARD_TOOLBAR(call)                                                                             \
    if (QoGridToolBarView* next = ForwardToolBar())                                                          \
    return next->call

QoGridButtonView::QoGridButtonView() : m_outerButton(this)
{
    qo_gridbutton_detail::ButtonFace();
}

// Sets the outer view anew on each call, so a view that is the next of several others answers to
// the one calling. In a chain of three the last view asks the second, not the first.
QoGridButtonView* QoGridButtonView::ForwardButton()
{
    if (m_nextButton == nullptr)
        return nullptr;
    m_nextButton->m_outerButton = this;
    return m_nextButton;
}

// With lines set, the rectangle is the place of a grid line that has no pen, as DrawGridLines
// passes it; it gets the base background and no button edges.
void QoGridButtonView::DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines)
{
    QO_FORWARD_BUTTON(DrawBackground(dc, cell, rect, lines));
    QoGridButtonView* outer = OuterButton();
    if (lines || outer->GetFeatureSwitch(qo_gridbutton_detail::kBackground).first)
        return QoGridTextView::DrawBackground(dc, cell, rect, lines);
    qo_gridbutton_detail::DrawFace(dc, rect, outer->IsPressed(cell), qo_gridbutton_detail::ButtonFace());
}

// Adds 2 to heights only: a row of 16 becomes 18, and a column keeps the text view's width.
int QoGridButtonView::GetSize(int index, bool vertical)
{
    QO_FORWARD_BUTTON(GetSize(index, vertical));
    int size = QoGridTextView::GetSize(index, vertical);
    if (vertical && !OuterButton()->GetFeatureSwitch(qo_gridbutton_detail::kRowHeights).second)
        size += 2;
    return size;
}

// The right and bottom margins stay the same, so pressed content starts one pixel further in but
// ends where it did: in a cell 50 wide, 2 to 48 becomes 3 to 48.
QoGridMargins QoGridButtonView::GetMargins(QoGridCellPos cell)
{
    QO_FORWARD_BUTTON(GetMargins(cell));
    QoGridButtonView* outer = OuterButton();
    if (outer->GetFeatureSwitch(qo_gridbutton_detail::kMargins).first)
        return QoGridTextView::GetMargins(cell);
    // The text moves one pixel right and down with the sinking face.
    return outer->IsPressed(cell) ? QoGridMargins{3, 2, 2, 1} : QoGridMargins{2, 1, 2, 1};
}

COLORREF QoGridButtonView::GetBackColor(QoGridCellPos cell)
{
    QO_FORWARD_BUTTON(GetBackColor(cell));
    if (OuterButton()->GetFeatureSwitch(qo_gridbutton_detail::kBackColor).first)
        return QoGridTextView::GetBackColor(cell);
    return qo_gridbutton_detail::ButtonFace().colour;
}

// The brush belongs to the shared face, so callers must not delete it. Unlike the brush of
// QoGridCellView it does not follow an overridden GetBackColor.
CBrush* QoGridButtonView::GetBackBrush(QoGridCellPos cell)
{
    QO_FORWARD_BUTTON(GetBackBrush(cell));
    if (OuterButton()->GetFeatureSwitch(qo_gridbutton_detail::kBackBrush).first)
        return QoGridTextView::GetBackBrush(cell);
    return &qo_gridbutton_detail::ButtonFace().brush;
}

// The colour comes from the last view of the chain, so SetGridLineColor on a view that has a next
// view does not reach the lines.
std::pair<COLORREF, COLORREF> QoGridButtonView::GetGridLineColors(QoGridCellPos cell)
{
    QO_FORWARD_BUTTON(GetGridLineColors(cell));
    auto [first, second] = OuterButton()->GetFeatureSwitch(qo_gridbutton_detail::kGridLineColors);
    if (first || second)
        return QoGridTextView::GetGridLineColors(cell);
    return {m_gridLineColor, m_gridLineColor};
}

bool QoGridButtonView::IsSelectable(QoGridCellPos cell)
{
    QO_FORWARD_BUTTON(IsSelectable(cell));
    if (OuterButton()->GetFeatureSwitch(qo_gridbutton_detail::kSelection).first)
        return QoGridTextView::IsSelectable(cell);
    return false;
}

bool QoGridButtonView::IsClipped(QoGridCellPos cell)
{
    QO_FORWARD_BUTTON(IsClipped(cell));
    if (OuterButton()->GetFeatureSwitch(qo_gridbutton_detail::kToolTip).first)
        return QoGridTextView::IsClipped(cell);
    return false;
}

// Action 0 is the press, 1 the release and 3 the click. Presses and releases also go on to the
// text view; only a click off the button is held back from it.
void QoGridButtonView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags)
{
    QO_FORWARD_BUTTON(OnMouse(cell, offset, action, button, keyFlags));
    QoGridButtonView* outer = OuterButton();
    QoGrid* grid = GetGrid();
    // An editable cell keeps the text view's behaviour: it neither sinks nor drops clicks.
    if (grid != nullptr && button == 1 && !outer->GetFeatureSwitch(qo_gridbutton_detail::kMouse).first &&
        !outer->IsEditable(cell))
    {
        if (action == 1)
        {
            // Cleared before the redraw, because the repaint asks IsPressed. The cell to redraw is
            // the one that was pressed, which need not be the one the release came for.
            QoGridCellPos was = m_pressedCell;
            m_pressedCell = QoGridNoCell;
            if (!(was == QoGridNoCell))
                grid->RedrawCell(was, false);
        }
        else if (action == 3 && !outer->HitsButton(cell, offset))
            return;
        else if (action == 0 && !(m_pressedCell == cell) && outer->HitsButton(cell, offset))
        {
            m_pressedCell = cell;
            grid->RedrawCell(cell, false);
        }
    }
    QoGridTextView::OnMouse(cell, offset, action, button, keyFlags);
}

// An override can narrow where presses sink the button and clicks get through; DrawBackground
// still draws the face over the whole cell.
bool QoGridButtonView::HitsButton(QoGridCellPos cell, CPoint point)
{
    QO_FORWARD_BUTTON(HitsButton(cell, point));
    return true;
}

bool QoGridButtonView::IsPressed(QoGridCellPos cell)
{
    QO_FORWARD_BUTTON(IsPressed(cell));
    return m_pressedCell == cell;
}

QoGridToolBarView::QoGridToolBarView() : m_outerToolBar(this)
{
    qo_gridbutton_detail::ToolBarFace();
}

QoGridToolBarView* QoGridToolBarView::ForwardToolBar()
{
    if (m_nextToolBar == nullptr)
        return nullptr;
    m_nextToolBar->m_outerToolBar = this;
    return m_nextToolBar;
}

void QoGridToolBarView::DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines)
{
    QO_FORWARD_TOOLBAR(DrawBackground(dc, cell, rect, lines));
    QoGridToolBarView* outer = OuterToolBar();
    if (lines || outer->GetFeatureSwitch(qo_gridbutton_detail::kBackground).first)
        return QoGridCellView::DrawBackground(dc, cell, rect, lines);
    CSize layout = outer->GetButtonLayout(cell);
    auto [rightPen, bottomPen] = outer->GetGridLinePens(cell);
    CPen* old = dc->GetCurrentPen();
    for (int32_t column = 0; column < layout.cx; ++column)
        for (int32_t row = 0; row < layout.cy; ++row)
        {
            QoGridCellPos button{column, row};
            // The rectangle counts from the cell's corner, so it is shifted to where the cell is
            // being painted. The grid lines are then drawn just outside it, on the right and
            // below.
            CRect r = outer->GetButtonRect(cell, button);
            r.OffsetRect(rect.left, rect.top);
            outer->DrawButton(dc, cell, rect, button, r);
            if (rightPen != nullptr)
            {
                dc->SelectObject(rightPen);
                dc->MoveTo(r.right, r.top);
                dc->LineTo(r.right, r.bottom + 1);
            }
            if (bottomPen != nullptr)
            {
                dc->SelectObject(bottomPen);
                dc->MoveTo(r.left, r.bottom);
                dc->LineTo(r.right + 1, r.bottom);
            }
        }
    dc->SelectObject(old);
}

COLORREF QoGridToolBarView::GetBackColor(QoGridCellPos cell)
{
    QO_FORWARD_TOOLBAR(GetBackColor(cell));
    if (OuterToolBar()->GetFeatureSwitch(qo_gridbutton_detail::kBackColor).first)
        return QoGridCellView::GetBackColor(cell);
    return qo_gridbutton_detail::ToolBarFace().colour;
}

CBrush* QoGridToolBarView::GetBackBrush(QoGridCellPos cell)
{
    QO_FORWARD_TOOLBAR(GetBackBrush(cell));
    if (OuterToolBar()->GetFeatureSwitch(qo_gridbutton_detail::kBackBrush).first)
        return QoGridCellView::GetBackBrush(cell);
    return &qo_gridbutton_detail::ToolBarFace().brush;
}

std::pair<COLORREF, COLORREF> QoGridToolBarView::GetGridLineColors(QoGridCellPos cell)
{
    QO_FORWARD_TOOLBAR(GetGridLineColors(cell));
    auto [first, second] = OuterToolBar()->GetFeatureSwitch(qo_gridbutton_detail::kGridLineColors);
    if (first || second)
        return QoGridCellView::GetGridLineColors(cell);
    return {RGB(0, 0, 0), RGB(0, 0, 0)};
}

bool QoGridToolBarView::IsSelectable(QoGridCellPos cell)
{
    QO_FORWARD_TOOLBAR(IsSelectable(cell));
    if (OuterToolBar()->GetFeatureSwitch(qo_gridbutton_detail::kSelection).first)
        return QoGridCellView::IsSelectable(cell);
    return false;
}

bool QoGridToolBarView::IsClipped(QoGridCellPos cell)
{
    QO_FORWARD_TOOLBAR(IsClipped(cell));
    if (OuterToolBar()->GetFeatureSwitch(qo_gridbutton_detail::kToolTip).first)
        return QoGridCellView::IsClipped(cell);
    return false;
}

CSize QoGridToolBarView::GetButtonLayout(QoGridCellPos cell)
{
    QO_FORWARD_TOOLBAR(GetButtonLayout(cell));
    return CSize(1, 1);
}

// Each button gets an equal share of whole pixels, less the line widths. In a cell of 60 by 20
// with three columns, one row and lines of 1, button (1, 0) is (20, 0, 39, 19): its line lies at x
// = 39 and the next button starts at 40.
CRect QoGridToolBarView::GetButtonRect(QoGridCellPos cell, QoGridCellPos button)
{
    QO_FORWARD_TOOLBAR(GetButtonRect(cell, button));
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return CRect();
    QoGridToolBarView* outer = OuterToolBar();
    CRect cellRect = grid->GetCellRect(cell, false);
    CSize layout = outer->GetButtonLayout(cell);
    CSize lines = outer->GetGridLineWidths(cell);
    // An empty layout would divide by zero below.
    if (layout.cx <= 0 || layout.cy <= 0)
        return CRect();
    int across = cellRect.Width() / layout.cx;
    int down = cellRect.Height() / layout.cy;
    return CRect(across * button.column, down * button.row, across * button.column + across - lines.cx,
                 down * button.row + down - lines.cy);
}

// The icon moves with the sinking face: on a button whose left edge is 20 it starts at x = 22, or
// at 23 when pressed. Without an icon only the face is drawn.
void QoGridToolBarView::DrawButton(CDC* dc, QoGridCellPos cell, const CRect& cellRect, QoGridCellPos button,
                                   const CRect& buttonRect)
{
    QO_FORWARD_TOOLBAR(DrawButton(dc, cell, cellRect, button, buttonRect));
    QoGridToolBarView* outer = OuterToolBar();
    bool pressed = outer->IsButtonPressed(cell, button);
    qo_gridbutton_detail::DrawFace(dc, buttonRect, pressed, qo_gridbutton_detail::ToolBarFace());
    if (HICON icon = outer->GetButtonIcon(cell, button))
    {
        int shift = pressed ? 3 : 2;
        UINT flags = DST_ICON | (outer->IsButtonEnabled(cell, button) ? 0 : DSS_DISABLED);
        dc->DrawState(CPoint(buttonRect.left + shift, buttonRect.top + shift), CSize(0, 0), icon, flags);
    }
}

HICON QoGridToolBarView::GetButtonIcon(QoGridCellPos cell, QoGridCellPos button)
{
    QO_FORWARD_TOOLBAR(GetButtonIcon(cell, button));
    return nullptr;
}

// A disabled button counts as no button, so it neither sinks nor clicks, nor takes a double click
// as a press.
QoGridCellPos QoGridToolBarView::HitEnabledButton(QoGridCellPos cell, CPoint point)
{
    QO_FORWARD_TOOLBAR(HitEnabledButton(cell, point));
    QoGridToolBarView* outer = OuterToolBar();
    QoGridCellPos button = outer->HitButton(cell, point);
    if (button == QoGridNoCell || !outer->IsButtonEnabled(cell, button))
        return QoGridNoCell;
    return button;
}

// The first match wins, going down each column in turn. A point on a grid line hits nothing,
// because the rectangles leave the lines out.
QoGridCellPos QoGridToolBarView::HitButton(QoGridCellPos cell, CPoint point)
{
    QO_FORWARD_TOOLBAR(HitButton(cell, point));
    QoGridToolBarView* outer = OuterToolBar();
    CSize layout = outer->GetButtonLayout(cell);
    for (int32_t column = 0; column < layout.cx; ++column)
        for (int32_t row = 0; row < layout.cy; ++row)
            if (outer->GetButtonRect(cell, QoGridCellPos{column, row}).PtInRect(point))
                return QoGridCellPos{column, row};
    return QoGridNoCell;
}

bool QoGridToolBarView::IsButtonEnabled(QoGridCellPos cell, QoGridCellPos button)
{
    QO_FORWARD_TOOLBAR(IsButtonEnabled(cell, button));
    return true;
}

// Compares with m_sunken, not m_pressed, so a held button is drawn raised while the pointer is off
// it.
bool QoGridToolBarView::IsButtonPressed(QoGridCellPos cell, QoGridCellPos button)
{
    QO_FORWARD_TOOLBAR(IsButtonPressed(cell, button));
    return m_sunken == QoGridToolBarButton{cell, button};
}

// Called from the middle of OnMouse, which goes on using the view and the grid, so an override
// must not destroy either.
void QoGridToolBarView::OnButtonClicked(QoGridCellPos cell, QoGridCellPos button)
{
    QO_FORWARD_TOOLBAR(OnButtonClicked(cell, button));
}

// A quick second press on a button presses it again, as on the system's push buttons: two quick
// presses on a button run its command twice.
bool QoGridToolBarView::TakesDoubleClickAsPress(QoGridCellPos cell, CPoint offset, int button)
{
    QO_FORWARD_TOOLBAR(TakesDoubleClickAsPress(cell, offset, button));
    QoGridToolBarView* outer = OuterToolBar();
    if (outer->GetFeatureSwitch(qo_gridbutton_detail::kMouse).first || button != 1 || outer->IsEditable(cell))
        return QoGridCellView::TakesDoubleClickAsPress(cell, offset, button);
    return !(outer->HitEnabledButton(cell, offset) == QoGridNoCell);
}

// A command needs press, release and click on one button: the press fills m_pressed, the end of
// the method sinks it, the release moves it to m_released and the click compares.
void QoGridToolBarView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags)
{
    QO_FORWARD_TOOLBAR(OnMouse(cell, offset, action, button, keyFlags));
    QoGridToolBarView* outer = OuterToolBar();
    QoGrid* grid = GetGrid();
    if (grid == nullptr || outer->GetFeatureSwitch(qo_gridbutton_detail::kMouse).first)
        return QoGridCellView::OnMouse(cell, offset, action, button, keyFlags);
    QoGridCellPos hit = outer->HitEnabledButton(cell, offset);
    // The click has to follow its release directly, since an action of another kind in between
    // empties the record. A release fills it again below.
    if (action != 3)
        m_released = QoGridToolBarButton{};
    if (button == 1 && !outer->IsEditable(cell))
    {
        if (action == 0 && !(hit == QoGridNoCell) && !(m_pressed == QoGridToolBarButton{cell, hit}))
        {
            m_pressed = QoGridToolBarButton{cell, hit};
            // Emptied because the end of the method sinks a button only when none is sunken.
            m_sunken = QoGridToolBarButton{};
            // The pointer may have moved on since the press was reported.
            CPoint cursor;
            GetCursorPos(&cursor);
            grid->ScreenToClient(&cursor);
            CRect cellRect = grid->GetCellRect(cell, false);
            // If the pointer has already left the button, this keeps it from being sunk, while
            // m_pressed still remembers it.
            hit = outer->HitEnabledButton(cell, CPoint(cursor.x - cellRect.left, cursor.y - cellRect.top));
        }
        else if (action == 1 && !m_pressed.IsNone())
        {
            // Released off the button, the sunken button is gone and the click finds no match.
            m_released = QoGridToolBarButton{m_sunken.cell, m_pressed.button};
            m_pressed = QoGridToolBarButton{};
            m_sunken = QoGridToolBarButton{};
            if (!(m_released.cell == QoGridNoCell))
                grid->RedrawCell(m_released.cell, false);
        }
        else if (action == 3)
        {
            if (hit == QoGridNoCell)
                return;
            if (m_released == QoGridToolBarButton{cell, hit})
                outer->OnButtonClicked(cell, hit);
        }
    }
    // Follows the pointer while a button is held: an action off the held button raises it, and one
    // back on it sinks it again.
    if (hit == QoGridNoCell || !(m_pressed == QoGridToolBarButton{cell, hit}))
    {
        if (!m_sunken.IsNone())
        {
            QoGridCellPos was = m_sunken.cell;
            m_sunken = QoGridToolBarButton{};
            grid->RedrawCell(was, false);
        }
    }
    else if (m_sunken.IsNone())
    {
        m_sunken = m_pressed;
        grid->RedrawCell(cell, false);
    }
    QoGridCellView::OnMouse(cell, offset, action, button, keyFlags);
}

#undef QO_FORWARD_BUTTON
#undef QO_FORWARD_TOOLBAR
