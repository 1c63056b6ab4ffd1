/*
 * Draws a column header and handles its mouse input. Columns are kept in content coordinates;
 * subtracting the scroll offset gives the window position used by hit tests and painting. A press
 * begins a drag or else picks the sort column; mouse moves then change the column records and call
 * the resizing hook, until the button is released or the focus is lost. Adding a column or
 * positioning the header runs the adjacent-mode layout, which sorts by left edge. A column index
 * is a position in the vector, so a sort can change which column it names.
 */
#include "gui/controls/QoHeaderControl.h"

#include <algorithm>
#include <cstdint>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/controls/QoMemDC.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/GdiRaster.h"
#include "platform/mfc/Icons.h"

namespace
{
// Strictly within 2 pixels of an edge.
bool NearEdge(int x, int edge)
{
    // An edge at 100 accepts 99, 100 and 101.
    return x > edge - 2 && x < edge + 2;
}

// A sunken edge on the left and/or right of the rectangle: shadow outside, dark shadow inside on the
// left; highlight outside, light inside on the right.
void DrawSunkenSides(CDC* dc, const RECT& rect, bool left, bool right)
{
    const int height = rect.bottom - rect.top;
    if (left)
    {
        dc->FillSolidRect(rect.left, rect.top, 1, height, GetSysColor(COLOR_BTNSHADOW));
        dc->FillSolidRect(rect.left + 1, rect.top, 1, height, GetSysColor(COLOR_3DDKSHADOW));
    }
    if (right)
    {
        dc->FillSolidRect(rect.right - 1, rect.top, 1, height, GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->FillSolidRect(rect.right - 2, rect.top, 1, height, GetSysColor(COLOR_3DLIGHT));
    }
}

constexpr COLORREF kArrowGrey = RGB(128, 128, 128);
constexpr UINT kCaptionFormat = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
} // namespace

IMPLEMENT_DYNAMIC(QoHeaderControl, CWnd)

BEGIN_MESSAGE_MAP(QoHeaderControl, CWnd)
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

QoHeaderControl::QoHeaderControl(bool freeMode, bool flat) : m_freeMode(freeMode), m_flat(flat)
{
    // Made before there is a window, so captions can be measured before Create.
    m_font.CreateFontIndirect(GetDefaultGuiLogFont());
}

QoHeaderControl::~QoHeaderControl()
{
    // The window goes while the members its handlers use still exist; hooks called from here on
    // resolve to this class, not to a derived one.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL QoHeaderControl::Create(CWnd* parent)
{
    // CS_DBLCLKS is what makes double clicks arrive. Without a background brush nothing is erased
    // before OnPaint copies the finished picture, which avoids flicker.
    LPCWSTR className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), nullptr);
    const UINT id = UINT(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu);
    // The window starts with an empty rectangle; PositionInParent gives it its place and size.
    return CWnd::CreateEx(0, className, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                          parent, id);
}

void QoHeaderControl::AddColumn(const QoString& text, int left, int right, COLORREF textColour,
                                COLORREF background, void* data, HICON icon, DWORD flags, bool sortable,
                                bool joined, int span)
{
    Column column;
    column.text = text;
    column.icon = icon;
    column.left = left;
    column.right = right;
    column.data = data;
    column.background = background;
    column.textColour = textColour;
    column.flags = flags;
    column.joined = joined;
    column.span = span;
    column.sortable = sortable;
    // Coverage is settled only here, so a spanning column must be added before the ones it covers.
    // With span 3 at index 1, the columns appended at 2 and 3 are covered (3 < 1 + 3) and the one
    // at 4 is not. The search stops at the nearest spanning column.
    if (span == 1)
    {
        const int count = GetColumnCount();
        for (int k = count - 1; k >= 0; --k)
            if (m_columns[size_t(k)].span > 1)
            {
                if (count < k + m_columns[size_t(k)].span)
                    column.coveredBy = k;
                break;
            }
    }
    m_columns.push_back(std::move(column));
    Relayout();
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void QoHeaderControl::RemoveAllColumns()
{
    // A drag in progress is not ended here; OnMouseMove and EndDrag check its index against the
    // new count.
    m_columns.clear();
    Redraw();
}

void QoHeaderControl::SetScrollOffset(int offset)
{
    if (offset == m_scrollOffset)
        return;
    // Nothing is laid out again here: a first left or last right at kUnset takes in the new offset
    // at the next Relayout.
    m_scrollOffset = offset;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void QoHeaderControl::SetGradientStyle(bool on, COLORREF base)
{
    m_gradientStyle = on;
    SetGradientColours(base);
}

void QoHeaderControl::SetGradientColours(COLORREF base)
{
    // Lightness factors in pairs, each running top to bottom: the left line, the header's body,
    // the right line. Above 1 lightens and below 1 darkens, so columns get a light left side and a
    // dark right side.
    static constexpr float kFactors[6] = {1.13f, 1.03f, 1.08f, 0.92f, 0.86f, 0.74f};
    for (int i = 0; i < 6; ++i)
        m_gradient[i] = ScaleColorSatLight(base, 1.0f, kFactors[i]);
}

int QoHeaderControl::GetTextWidth(const QoString& text)
{
    // Without a window this measures on the screen DC.
    CClientDC dc(GetSafeHwnd() != nullptr ? this : nullptr);
    CFont* old = dc.SelectObject(&m_font);
    const CSize size = dc.GetTextExtent(text.c_str(), int(text.GetLength()));
    dc.SelectObject(old);
    // A text 40 pixels wide gives 40 + 2 * 5 + 1 = 51.
    return size.cx + 2 * kTextMargin + 1;
}

void QoHeaderControl::Redraw()
{
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void QoHeaderControl::SortByLeft()
{
    // The sort is not stable, so columns with equal lefts may come out in either order.
    std::sort(m_columns.begin(), m_columns.end(),
              [](const Column& a, const Column& b) { return a.left < b.left; });
}

void QoHeaderControl::Relayout()
{
    if (m_freeMode || m_columns.empty())
        return;
    SortByLeft();
    // Only the lefts count in adjacent mode: each right but the last is overwritten with the next
    // column's left.
    for (size_t i = 0; i + 1 < m_columns.size(); ++i)
        m_columns[i].right = m_columns[i + 1].left;
    if (IsLastColumnStretched())
    {
        RECT client{0, 0, 0, 0};
        if (GetSafeHwnd() != nullptr)
            GetClientRect(&client);
        // The offset is added so that the edge lands on the window's right side once it is
        // subtracted again: client width 300 and offset 40 store 340, drawn at 300. An unstretched
        // last column keeps the right it has.
        m_columns.back().right = m_lastRight == kUnset ? client.right + m_scrollOffset : m_lastRight;
    }
    m_columns.front().left = m_firstLeft == kUnset ? m_scrollOffset : m_firstLeft;
}

void QoHeaderControl::PositionInParent()
{
    if (GetSafeHwnd() == nullptr)
        return;
    int height = 0;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        RECT line{0, 0, 0, 0};
        // DT_CALCRECT only measures: the rectangle receives the line height and nothing is drawn.
        dc.DrawText(u"L", 1, &line, DT_CALCRECT | DT_SINGLELINE);
        dc.SelectObject(old);
        height = (line.bottom - line.top) + 2 + (m_gradientStyle ? 1 : 0);
    }
    // The hook is told the height, but the window below takes the computed value, so an override
    // cannot change it.
    SetHeight(height);
    RECT parentClient{0, 0, 0, 0};
    if (CWnd* parent = GetParent())
        parent->GetClientRect(&parentClient);
    // Must come before Relayout, which reads the client width to stretch the last column.
    SetWindowPos(nullptr, m_x, m_y, parentClient.right - m_x, height, SWP_SHOWWINDOW | SWP_NOZORDER);
    Relayout();
}

// Finds what a drag could take hold of, honouring the column flags. The first match from the left
// wins, so on a shared boundary the right edge of the earlier column, if sizable, is chosen over
// the left edge of the next. Joined columns are passed over.
std::pair<int, int> QoHeaderControl::HitTestEdge(int x) const
{
    const int count = int(m_columns.size());
    for (int i = 0; i < count; ++i)
    {
        const Column& c = m_columns[size_t(i)];
        if (c.joined)
            continue;
        const int left = c.left - m_scrollOffset;
        const int right = c.right - m_scrollOffset;
        if ((c.flags & kLeftEdgeSizable) != 0 && NearEdge(x, left))
            return {i, kLeftEdge};
        // The end of an unstretched last column can be dragged even without the sizable flag. The
        // cast is needed because the hook is not const.
        const bool lastFree = i == count - 1 && !const_cast<QoHeaderControl*>(this)->IsLastColumnStretched();
        if (((c.flags & kRightEdgeSizable) != 0 || lastFree) && NearEdge(x, right))
            return {i, kRightEdge};
        if ((c.flags & kMovable) != 0 && x > left && x < right)
            return {i, kBody};
    }
    return {-1, -1};
}

// Finds the column for sorting and double clicks, whatever its flags. Edges are tested before the
// body and the earlier column wins: with a boundary at 100, x = 101 still belongs to the column on
// its left.
std::pair<int, int> QoHeaderControl::HitTestColumn(int x) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
    {
        const Column& c = m_columns[size_t(i)];
        if (c.joined)
            continue;
        const int left = c.left - m_scrollOffset;
        const int right = c.right - m_scrollOffset;
        if (NearEdge(x, left))
            return {i, kLeftEdge};
        if (NearEdge(x, right))
            return {i, kRightEdge};
        if (x > left && x < right)
            return {i, kBody};
    }
    return {-1, -1};
}

// --- Mouse ---

namespace
{
// In adjacent mode the first column's left edge and the bodies do not move.
bool Draggable(bool freeMode, std::pair<int, int> hit)
{
    if (hit.first < 0)
        return false;
    return freeMode || !((hit.first == 0 && hit.second == QoHeaderControl::kLeftEdge) ||
                         hit.second == QoHeaderControl::kBody);
}
} // namespace

void QoHeaderControl::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    // A drag takes precedence, so a press on a draggable edge does not sort.
    if (Draggable(m_freeMode, HitTestEdge(point.x)))
    {
        BeginDrag(point.x);
        return;
    }
    const auto [index, part] = HitTestColumn(point.x);
    (void)part;
    if (index < 0 || !m_columns[size_t(index)].sortable)
        return;
    // Only a click on the current sort column flips the direction; choosing another column keeps
    // the direction as it was.
    if (index == GetSortColumn())
        m_sortDescending = !m_sortDescending;
    m_sortColumn = index;
    Redraw();
    // Called last, so the hook sees the new column and direction.
    OnSortColumnClicked();
}

void QoHeaderControl::BeginDrag(int x)
{
    // With the capture, moves and the button release still arrive when the mouse leaves the
    // header.
    SetCapture();
    // The drag code takes index - 1 and index + 1 as the neighbours on screen, which needs sorted
    // columns. Sorting may renumber them, hence the second hit test.
    SortByLeft();
    const auto hit = HitTestEdge(x);
    if (!Draggable(m_freeMode, hit))
    {
        ReleaseCapture();
        return;
    }
    m_dragColumn = hit.first;
    m_dragPart = hit.second;
    const Column& c = m_columns[size_t(m_dragColumn)];
    // Distance from the mouse to the column's left, kept for the whole move: left 100 grabbed at
    // 130 gives -30, so a mouse at 150 puts the left at 120.
    if (m_dragPart == kBody)
        m_moveOffset = c.left - (x + m_scrollOffset);
    // EndDrag compares with these to tell whether anything changed.
    m_dragStartLeft = c.left;
    m_dragStartRight = c.right;
}

void QoHeaderControl::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    // The toolkit has no cursor request of its own: each move asks as the system would first.
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // -1 means no drag; the upper bound covers columns removed while dragging.
    if (m_dragColumn < 0 || m_dragColumn >= GetColumnCount())
        return;
    if (m_freeMode)
        DragEdgeFree(point.x);
    else
        DragEdgeAdjacent(point.x);
}

// Moves one column's edges in free mode, keeping 2 pixels to each neighbour and a width of 20 when
// sizing. The width limit is applied last, so it wins if both cannot hold.
void QoHeaderControl::DragEdgeFree(int x)
{
    const int p = x + m_scrollOffset;
    const int i = m_dragColumn;
    Column& c = m_columns[size_t(i)];
    const Column* previous = i > 0 ? &m_columns[size_t(i - 1)] : nullptr;
    const Column* next = i + 1 < GetColumnCount() ? &m_columns[size_t(i + 1)] : nullptr;
    const int oldLeft = c.left;
    const int oldRight = c.right;
    if (m_dragPart == kLeftEdge)
    {
        int left = p;
        // With the previous right at 100 and this column at 110 to 200, a mouse at 90 gives left
        // 102 and one at 195 gives 180.
        if (previous != nullptr)
            left = std::max(left, previous->right + 2);
        c.left = std::min(left, c.right - 20);
    }
    else if (m_dragPart == kRightEdge)
    {
        int right = p;
        if (next != nullptr)
            right = std::min(right, next->left - 2);
        c.right = std::max(right, c.left + 20);
    }
    else
    {
        const int width = c.right - c.left;
        c.left = p + m_moveOffset;
        c.right = c.left + width;
        // A move that would come too near a neighbour is dropped whole, not clamped, so the column
        // stays where the last accepted move put it.
        if ((next != nullptr && c.right > next->left - 2) ||
            (previous != nullptr && c.left < previous->right + 2))
        {
            c.left = oldLeft;
            c.right = oldRight;
        }
    }
    if (c.left != oldLeft || c.right != oldRight)
        Redraw();
    // Called on each drag move, even when the limits left the column unchanged.
    OnColumnResizing(i, m_dragPart);
}

void QoHeaderControl::DragEdgeAdjacent(int x)
{
    if (m_dragPart == kBody)
        return;
    const int p = x + m_scrollOffset;
    const int count = GetColumnCount();
    const int index = m_dragColumn;
    const bool stretched = IsLastColumnStretched();
    if (index != count - 1 || stretched)
    {
        // c is the column whose left is the dragged boundary: the right edge of column 0 is the
        // left of column 1.
        const int c = m_dragPart == kLeftEdge ? index : index + 1;
        // c equals count for the right edge of a stretched last column, which stays where it is.
        if (c > 0 && c < count)
        {
            Column& column = m_columns[size_t(c)];
            // The column before the boundary keeps at least 2 pixels. With lefts 0, 100 and 180,
            // dragging the first boundary to 120 gives delta 20 and lefts 0, 120 and 200; the
            // later columns shift and keep their widths.
            const int left = std::max(p, m_columns[size_t(c - 1)].left + 2);
            const int delta = left - column.left;
            for (int j = c; j < count; ++j)
            {
                m_columns[size_t(j)].left += delta;
                m_columns[size_t(j)].right += delta;
            }
            m_columns[size_t(c - 1)].right = column.left;
            if (stretched)
            {
                // The shift moved the last right as well, so it is set back and the last column's
                // width takes up the change.
                RECT client{0, 0, 0, 0};
                GetClientRect(&client);
                m_columns.back().right = m_lastRight == kUnset ? client.right + m_scrollOffset : m_lastRight;
            }
            if (delta != 0)
                Redraw();
        }
    }
    else
    {
        // An unstretched last column has nothing after it to shift; only its right moves, staying
        // at least 2 pixels past its left.
        Column& last = m_columns.back();
        last.right = std::max(p, last.left + 2);
        Redraw();
    }
    OnColumnResizing(index, m_dragPart);
}

void QoHeaderControl::EndDrag()
{
    if (m_dragColumn < 0)
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    const int index = m_dragColumn;
    // Cleared before the hook runs, so a nested EndDrag does nothing and GetDragColumn already
    // returns -1.
    m_dragColumn = -1;
    if (index < GetColumnCount())
    {
        const Column& c = m_columns[size_t(index)];
        // Dragging an edge away and back to where it began reports no resize.
        if (c.left != m_dragStartLeft || c.right != m_dragStartRight)
            OnColumnResized(index, m_dragPart);
    }
}

void QoHeaderControl::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    EndDrag();
}

void QoHeaderControl::OnKillFocus(CWnd* newWindow)
{
    (void)newWindow;
    EndDrag();
}

void QoHeaderControl::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    // The second press of a double click comes here and not to OnLButtonDown, so it neither sorts
    // nor starts a drag.
    const int index = HitTestColumn(point.x).first;
    if (index >= 0)
        OnColumnDoubleClick(index, point);
}

BOOL QoHeaderControl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    (void)window;
    (void)message;
    if (hitTest == UINT(HTCLIENT))
    {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        const auto [index, part] = HitTestEdge(cursor.x);
        const int last = GetColumnCount() - 1;
        // A miss returns part -1 and fails the first test, so the column lookup is never reached
        // with index -1. In adjacent mode the first left edge and a stretched last column keep the
        // arrow.
        if ((part == kLeftEdge || part == kRightEdge) && !(!m_freeMode && index == 0 && part == kLeftEdge) &&
            !m_columns[size_t(index)].joined && (m_freeMode || index != last || !IsLastColumnStretched()))
        {
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return FALSE;
        }
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

// --- Painting ---

void QoHeaderControl::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    // At least 1 by 1, since the window starts out empty and a bitmap needs a size.
    QoMemDC memory(&dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    if (memory.GetSafeHdc() == nullptr)
        return;
    Paint(&memory);
    memory.BlitTo(&dc, 0, 0, SRCCOPY);
}

void QoHeaderControl::Paint(CDC* dc)
{
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // The gradient is laid once across the whole header; DrawColumnGradient adds only side lines,
    // arrow, text and icon.
    if (m_gradientStyle)
    {
        CBrush frame(RGB(100, 100, 100));
        dc->FrameRect(&client, &frame);
        RECT inside = client;
        InflateRect(&inside, -1, -1);
        FillGradient(dc, inside, m_gradient[2], m_gradient[3], 1);
    }
    else if (m_flat || m_columns.empty())
    {
        RECT all = client;
        dc->DrawFrameControl(&all, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    else
    {
        // Push-button columns draw their own frames, so only the space outside them is filled
        // here. This takes the front column as leftmost and the back one as rightmost.
        RECT before{client.left, 0, m_columns.front().left - m_scrollOffset, client.bottom};
        if (before.right > before.left)
            dc->DrawFrameControl(&before, DFC_BUTTON, DFCS_BUTTONPUSH);
        RECT after{m_columns.back().right - m_scrollOffset, 0, client.right, client.bottom};
        if (after.right > after.left)
            dc->DrawFrameControl(&after, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    for (int i = 0; i < GetColumnCount(); ++i)
    {
        if (m_gradientStyle)
            DrawColumnGradient(dc, m_columns[size_t(i)], i);
        else
            DrawColumn(dc, m_columns[size_t(i)], i);
    }
}

RECT QoHeaderControl::CaptionRect(int index) const
{
    // A caption reaches back over the joined columns directly before it: if 1 and 2 are joined,
    // the caption of 3 starts at the left of 1.
    int first = index;
    while (first > 0 && m_columns[size_t(first - 1)].joined)
        --first;
    const Column& c = m_columns[size_t(index)];
    int right = c.right;
    // The span is cut at the last column: index 2 with span 3 among 4 columns ends at column 3.
    if (c.span > 1)
        right = m_columns[size_t(std::min(index + c.span - 1, int(m_columns.size()) - 1))].right;
    RECT client{0, 0, 0, 0};
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    return RECT{m_columns[size_t(first)].left, 0, right, client.bottom};
}

void QoHeaderControl::DrawColumn(CDC* dc, Column& column, int index)
{
    // The spanning column's caption already takes this space.
    if (column.coveredBy >= 0)
        return;
    CBrush background(column.background);
    dc->SetBkColor(column.background);
    dc->SetBkMode(TRANSPARENT);
    const bool arrow = index == GetSortColumn() && column.sortable;

    RECT rect = CaptionRect(index);
    OffsetRect(&rect, -m_scrollOffset, 0);
    if (m_flat)
    {
        // Leaves one row above and two below, so the frame drawn by Paint stays visible there.
        rect.top = 1;
        rect.bottom -= 2;
        dc->FillRect(&rect, &background);
    }
    CFont* oldFont = dc->SelectObject(&m_font);
    dc->SetTextColor(column.textColour);
    if (!m_flat)
    {
        RECT button = rect;
        dc->DrawFrameControl(&button, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    else if (m_freeMode)
        DrawSunkenSides(dc, rect, true, true);
    else if (index == 0)
        dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    else
        DrawSunkenSides(dc, rect, true, !column.joined);

    // Everything clipped from here on is undone by RestoreDC, so the next column starts with the
    // full area.
    const int saved = dc->SaveDC();
    if (column.icon != nullptr)
    {
        RECT measure{0, 0, 0, 0};
        dc->DrawText(column.text.c_str(), int(column.text.GetLength()), &measure,
                     DT_CALCRECT | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
        const int textWidth = measure.right - measure.left;
        const int block = 16 + textWidth;
        // Icon and text are centred as one block: a 40-pixel text in a column from 0 to 100 makes
        // a block of 56 starting at 22, with the text at 38. A block wider than the column starts
        // at its left side and the text is shortened.
        const int iconLeft = std::max<int>(rect.left, (rect.left + rect.right - block) / 2);
        dc->IntersectClipRect(&rect);
        const int height = rect.bottom - rect.top;
        DrawIconEx(dc->GetSafeHdc(), iconLeft, rect.top + (height - 16) / 2, column.icon, 16, 16, 0, nullptr,
                   DI_NORMAL);
        if (arrow)
            DrawSortArrow(dc, rect.right - 12, IsSortDescending());
        RECT text{iconLeft + 16, rect.top, std::min<int>(rect.right, iconLeft + block), rect.bottom};
        dc->DrawText(column.text.c_str(), int(column.text.GetLength()), &text, kCaptionFormat);
    }
    else
    {
        dc->IntersectClipRect(&rect);
        if (arrow)
            DrawSortArrow(dc, rect.right - 12, IsSortDescending());
        RECT text = rect;
        InflateRect(&text, -kTextMargin, 0);
        dc->DrawText(column.text.c_str(), int(column.text.GetLength()), &text,
                     GetTextFormat(index) | kCaptionFormat);
    }
    dc->RestoreDC(saved);
    dc->SelectObject(oldFont);
}

void QoHeaderControl::DrawColumnGradient(CDC* dc, Column& column, int index)
{
    if (column.coveredBy >= 0)
        return;
    RECT rect = CaptionRect(index);
    OffsetRect(&rect, -m_scrollOffset, 0);
    // The outermost columns give up one pixel so that the frame at the header's ends is not
    // painted over.
    if (index == 0)
        rect.left += 1;
    if (index == GetColumnCount() - 1)
        rect.right -= 1;
    RECT leftLine{rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1};
    FillGradient(dc, leftLine, m_gradient[0], m_gradient[1], 1);
    RECT rightLine{rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1};
    FillGradient(dc, rightLine, m_gradient[4], m_gradient[5], 1);

    const bool arrow = index == GetSortColumn() && column.sortable;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    if (arrow)
    {
        DrawSortArrow(dc, rect.right - 12, IsSortDescending());
        // The arrow is 9 pixels wide from right - 12; excluding from right - 13 also keeps one
        // pixel between it and the text.
        dc->ExcludeClipRect(rect.right - 13, rect.top, rect.right, rect.bottom);
    }
    CFont* oldFont = dc->SelectObject(&m_font);
    dc->SetTextColor(column.textColour);
    dc->SetBkMode(TRANSPARENT);
    // With an icon the text starts at 22: 3 pixels, the 16-pixel icon, and 3 more.
    RECT text{rect.left + (column.icon != nullptr ? 22 : kTextMargin), rect.top,
              arrow ? rect.right : rect.right - kTextMargin, rect.bottom};
    dc->DrawText(column.text.c_str(), int(column.text.GetLength()), &text, kCaptionFormat);
    if (column.icon != nullptr)
    {
        // Narrowed only after the text is drawn, as the clip would cut the text off too.
        dc->IntersectClipRect(rect.left, rect.top, rect.left + 22, rect.bottom);
        const int height = rect.bottom - rect.top;
        DrawIconEx(dc->GetSafeHdc(), rect.left + 3, rect.top + (height - 16) / 2, column.icon, 16, 16, 0,
                   nullptr, DI_NORMAL);
    }
    dc->SelectObject(oldFont);
    dc->RestoreDC(saved);
}

void QoHeaderControl::DrawSortArrow(CDC* dc, int x, bool descending)
{
    RECT client{0, 0, 0, 0};
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    // Centres five rows: a height of 17 gives c = 6 and rows 6 to 10.
    const int c = (client.bottom - 5) / 2;
    // The triangle filled row by row, as a polygon without outline fills it.
    if (!descending)
    {
        // (x, c), (x + 9, c), (x + 4, c + 5): apex down.
        for (int r = 0; r < 5; ++r)
        {
            // Integer division gives rows 9, 7, 5, 3 and 1 pixels wide, starting at x + r.
            const int left = x + (4 * r + 4) / 5;
            const int right = x + 9 - r;
            if (right > left)
                dc->FillSolidRect(left, c + r, right - left, 1, kArrowGrey);
        }
    }
    else
    {
        // (x - 1, c + 5), (x + 10, c + 5), (x + 4, c - 1): apex up.
        for (int k = 0; k < 6; ++k)
        {
            // Row k = 0 is empty; the others are 1, 3, 5, 7 and 9 wide, so this arrow fills the
            // same rows c to c + 4 as the other.
            const int left = x + 4 - (5 * k) / 6;
            const int right = x + 4 + k;
            if (right > left)
                dc->FillSolidRect(left, c - 1 + k, right - left, 1, kArrowGrey);
        }
    }
}
