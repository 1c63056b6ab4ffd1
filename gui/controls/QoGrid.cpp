/*
 * Lays out and measures a grid whose columns and rows share the same code: a bool named vertical,
 * also used as array subscript, picks columns (false) or rows (true). Ordinary indices start at 0,
 * fixed ones are negative and come first. RecalcLayout asks the provider's views for sizes and
 * fills m_spans with the client pixels of the fixed and visible indices; extents and hit tests
 * read that table and measure further only outside it. After a change of sizes or counts
 * RecalcLayout must run before those are used.
 */
#include "gui/controls/QoGrid.h"

#include <algorithm>
#include <memory>

#include <wx/timer.h>

#include "platform/mfc/CommandIds.h"

IMPLEMENT_DYNCREATE(QoGrid, CWnd)

// One standard edit command and its update request, both handled with the id.
#define QO_GRID_EDIT_COMMAND(id)                                                                             \
    ON_COMMAND_RANGE(id, id, OnEditCommand) ON_UPDATE_COMMAND_UI_RANGE(id, id, OnUpdateEditCommand)

BEGIN_MESSAGE_MAP(QoGrid, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_ENABLE()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEHWHEEL()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_SYSCHAR()
ON_WM_SYSKEYDOWN()
ON_WM_SYSKEYUP()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
QO_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
ON_WM_MOUSEMOVE()
QO_GRID_EDIT_COMMAND(ID_EDIT_COPY)
QO_GRID_EDIT_COMMAND(ID_EDIT_CUT)
QO_GRID_EDIT_COMMAND(ID_EDIT_PASTE)
QO_GRID_EDIT_COMMAND(ID_EDIT_CLEAR)
QO_GRID_EDIT_COMMAND(ID_EDIT_UNDO)
QO_GRID_EDIT_COMMAND(ID_EDIT_REDO)
QO_GRID_EDIT_COMMAND(ID_EDIT_SELECT_ALL)
END_MESSAGE_MAP()

namespace qo_grid_detail
{
// Builds a cell from an index on the chosen axis and one on the other axis: Make(true, 5, 0) is
// column 0, row 5.
QoGridCellPos Make(bool vertical, int32_t index, int32_t other)
{
    return vertical ? QoGridCellPos{other, index} : QoGridCellPos{index, other};
}

int32_t& Component(QoGridCellPos& cell, bool vertical)
{
    return vertical ? cell.row : cell.column;
}
} // namespace qo_grid_detail

CPen* QoGrid::FocusPen(bool focused)
{
    // The pens are static, so all grids share one pair, made at the first call; the constructor
    // makes that call.
    static CPen alternate(PS_ALTERNATE, 1, RGB(0, 0, 0));
    static CPen silver(PS_SOLID, 1, RGB(192, 192, 192));
    return focused ? &alternate : &silver;
}

QoGrid::QoGrid()
{
    m_cursors[0] = QoLoadAppCursor(QO_IDC_RESIZE_COLUMN);
    m_cursors[1] = QoLoadAppCursor(QO_IDC_RESIZE_ROW);
    m_cursors[2] = LoadCursorW(nullptr, IDC_ARROW);
    FocusPen(true);
    SetBackgroundColor(GetSysColor(COLOR_WINDOW));
    SetSelectionStyle(2, true);
}

QoGrid::~QoGrid()
{
    // An icon is destroyed only where its entry is marked as owning it; the others belong to
    // whoever supplied them.
    for (auto& axis : m_separators)
        for (auto& [index, entries] : axis)
            for (Separator& entry : entries)
                for (int k = 0; k < 2; ++k)
                    if (entry.ownsIcon[k] && entry.icons[k] != nullptr)
                        DestroyIcon(entry.icons[k]);
}

BOOL QoGrid::Create(CWnd* parent, const RECT& rect, bool horizontalBar, bool verticalBar, UINT id,
                    bool clientEdge, DWORD exStyle)
{
    // Set before CreateEx, so that a layout run by a size message during creation already knows
    // which bars exist.
    m_hasScrollBar[0] = horizontalBar;
    m_hasScrollBar[1] = verticalBar;
    static LPCWSTR className = AfxRegisterWndClass(CS_DBLCLKS | CS_PARENTDC);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | (horizontalBar ? WS_HSCROLL : 0) |
                  (verticalBar ? WS_VSCROLL : 0);
    if (!CreateEx(exStyle | (clientEdge ? WS_EX_CLIENTEDGE : 0), className, nullptr, style, rect, parent, id))
        return FALSE;
    RecalcLayout(true);
    if (m_dropTarget != nullptr && (m_dragLeft || m_dragRight))
        m_dropTarget->Register(this);
    return TRUE;
}

BOOL QoGrid::CreatePopup(CWnd* owner, const RECT& rect, bool horizontalBar, bool verticalBar, bool clientEdge,
                         DWORD exStyle)
{
    m_hasScrollBar[0] = horizontalBar;
    m_hasScrollBar[1] = verticalBar;
    LPCWSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS);
    // The style has no WS_VISIBLE, so the pop-up stays hidden until the caller shows it.
    DWORD style = WS_POPUP | (horizontalBar ? WS_HSCROLL : 0) | (verticalBar ? WS_VSCROLL : 0);
    if (!CreateEx(exStyle | (clientEdge ? WS_EX_CLIENTEDGE : 0), className, nullptr, style, rect, owner, 0))
        return FALSE;
    RecalcLayout(true);
    return TRUE;
}

// Only links the two objects. The layout stays empty until a later call such as SetSize or
// SetFixedCount runs RecalcLayout with the provider in place.
void QoGrid::SetCellProvider(QoGridCell* provider)
{
    m_provider = provider;
    if (provider != nullptr)
        provider->m_grid = this;
}

void QoGrid::SetSize(CSize size, bool unused)
{
    (void)unused;
    // Negative counts become 0. The layout is then redone with the selection and marks resized to
    // the new counts.
    m_size[0] = std::max(0, int(size.cx));
    m_size[1] = std::max(0, int(size.cy));
    RecalcLayout(true);
}

void QoGrid::SetFixedCount(CSize fixed, bool unused)
{
    (void)unused;
    m_fixed[0] = std::max(0, int(fixed.cx));
    m_fixed[1] = std::max(0, int(fixed.cy));
    RecalcLayout(true);
}

void QoGrid::ShowWaitCursorWhilePainting()
{
    // Acts once per painting: a second call would save the wait cursor itself as the cursor to go
    // back to.
    if (!m_waitCursor || !m_painting || m_waitShown)
        return;
    m_waitShown = true;
    m_savedCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

// Needs a provider; the layout methods check for one before they get here.
QoGridCellView* QoGrid::ViewOf(QoGridCellPos cell)
{
    return m_provider->GetCellView(cell);
}

void QoGrid::EnablePositionCache(bool on, bool relayout)
{
    if (on == m_positionCache)
        return;
    m_positionCache = on;
    if (!on)
    {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        for (auto& cache : m_positionCaches)
            std::vector<SpanEntry>().swap(cache);
    }
    else if (relayout)
        RecalcLayout(false);
}

// Cached positions count from 0 at index 0 and are not client coordinates, so callers use
// differences between entries or shift them. The answer is null for fixed indices, for indices
// past the end and while the cache is off or not yet filled; callers then measure through the
// views.
const QoGrid::SpanEntry* QoGrid::CachedEntry(bool vertical, int32_t index) const
{
    if (!m_positionCache || index < 0 || size_t(index) >= m_positionCaches[vertical].size())
        return nullptr;
    return &m_positionCaches[vertical][size_t(index)];
}

bool QoGrid::SetScrollBarCtrls(CScrollBar* horizontal, CScrollBar* vertical)
{
    m_scrollBarCtrl[0] = horizontal;
    m_scrollBarCtrl[1] = vertical;
    m_hasScrollBar[0] = horizontal != nullptr;
    m_hasScrollBar[1] = vertical != nullptr;
    return vertical != nullptr;
}

CScrollBar* QoGrid::GetScrollBarCtrl(int bar) const
{
    return bar == SB_VERT ? m_scrollBarCtrl[1] : m_scrollBarCtrl[0];
}

void QoGrid::SetBackgroundColor(COLORREF colour)
{
    m_backgroundColour = colour;
    m_backgroundBrush = QoGridCellView::TBackBrush(colour);
}

void QoGrid::SetBackgroundImage(CBitmap* bitmap, CPoint offset, bool fixed)
{
    m_backgroundImage = bitmap;
    m_imageOffset = offset;
    m_imageFixed = fixed;
    m_blitScroll = !fixed;
    if (bitmap != nullptr)
    {
        BITMAP info{};
        bitmap->GetBitmap(&info);
        // The image's place with the offset taken off: a 100 by 50 bitmap with offset (10, 5)
        // covers -10, -5 to 90, 45. Only the pointer is kept, so the bitmap must live as long as
        // the grid uses it.
        m_imageRect = CRect(-offset.x, -offset.y, info.bmWidth - offset.x, info.bmHeight - offset.y);
    }
}

CRect QoGrid::GetScrollAreaRect(bool cutColumns, bool cutRows)
{
    CRect area;
    if (m_printing)
        area = m_printClip;
    else
        GetClientRect(&area);
    // The area then begins after the grid line of the last fixed column. The size test keeps the
    // area uncut while the span table does not yet hold all fixed columns.
    if (cutColumns && m_fixed[0] > 0 && int(m_spans[0].size()) >= m_fixed[0])
        area.left = m_spans[0][size_t(m_fixed[0] - 1)].endLine;
    if (cutRows && m_fixed[1] > 0 && int(m_spans[1].size()) >= m_fixed[1])
        area.top = m_spans[1][size_t(m_fixed[1] - 1)].endLine;
    return area;
}

// The size of one index and of its grid line, from its view.
std::pair<int, int> QoGrid::IndexSize(bool vertical, int32_t index)
{
    // The view is asked for through the first ordinary cell across the axis, or through the
    // innermost fixed one (-1) when there are no ordinary cells. One of the two has to exist.
    int32_t other = m_size[!vertical] > 0 ? 0 : -1;
    QoGridCellPos cell = qo_grid_detail::Make(vertical, index, other);
    QoGridCellView* view = ViewOf(cell);
    CSize lines = view->GetGridLineWidths(cell);
    return {view->GetSize(index, vertical), vertical ? lines.cy : lines.cx};
}

// Total pixels of the indices from up to but not including to, grid lines included. With cached
// rows of 20 pixels and a 1-pixel line, rows 1 and 2 run from 21 to 63, so AxisSpan(true, 1, 3)
// gives 42. Without both cache entries each index is measured.
int QoGrid::AxisSpan(bool vertical, int32_t from, int32_t to)
{
    const SpanEntry* low = CachedEntry(vertical, from);
    const SpanEntry* high = CachedEntry(vertical, to - 1);
    if (from < to && low != nullptr && high != nullptr)
        return high->endLine - low->start;
    int total = 0;
    for (int32_t i = from; i < to; ++i)
    {
        auto [size, line] = IndexSize(vertical, i);
        total += size + line;
    }
    return total;
}

// Rebuilds the span table of one axis: first the fixed indices, then the ordinary ones from the
// first visible on, until the area is full. The last entry may reach past the edge of the area.
void QoGrid::LayoutAxis(bool vertical)
{
    std::vector<SpanEntry>& table = m_spans[vertical];
    table.clear();
    m_visibleCount[vertical] = 0;
    if (m_provider == nullptr)
        return;
    CRect area = GetScrollAreaRect(false, false);
    int start = vertical ? area.top : area.left;
    int end = vertical ? area.bottom : area.right;
    int32_t count = m_size[vertical];
    int32_t fixed = m_fixed[vertical];
    int32_t first = vertical ? m_firstVisible.row : m_firstVisible.column;
    int position = start;
    int ordinary = 0;
    for (int32_t i = -fixed;; ++i)
    {
        // Negative steps are the fixed indices themselves, the others count from the first
        // visible: with one fixed row and first 10, i = -1, 0, 1 gives rows -1, 10, 11.
        int32_t index = i < 0 ? i : first + i;
        if (i >= 0 && index >= count)
            break;
        // While ordinary indices exist the table goes on past the edge until it holds one of them,
        // even if the fixed ones fill the area. With none, it may end among the fixed indices.
        if (position >= end && (count == 0 || ordinary > 0))
            break;
        if (table.size() == table.capacity())
            table.reserve(table.size() + 20);
        if (const SpanEntry* cached = CachedEntry(vertical, index))
        {
            // Only the differences within the cached entry count; they are moved to the current
            // position.
            table.push_back(SpanEntry{position, position + cached->end - cached->start,
                                      position + cached->endLine - cached->start});
            position += cached->endLine - cached->start;
        }
        else
        {
            auto [size, line] = IndexSize(vertical, index);
            table.push_back(SpanEntry{position, position + size, position + size + line});
            position += size + line;
        }
        if (i >= 0)
            ++ordinary;
    }
    // The table can be shorter than the fixed count, so the difference is kept from going below 0.
    m_visibleCount[vertical] = std::max(0, int(table.size()) - fixed);
}

bool QoGrid::IsIndexFullyVisible(int32_t index, bool vertical, bool includeLine)
{
    if (index < 0)
        return true;
    int32_t first = vertical ? m_firstVisible.row : m_firstVisible.column;
    int32_t last = first + m_visibleCount[vertical] - 1;
    if (index < first || index > last)
        return false;
    // A further index is laid out only if the one before it ended inside the area, so just the
    // last entry needs measuring.
    if (index < last)
        return true;
    const SpanEntry& entry = m_spans[vertical].back();
    CRect area = GetScrollAreaRect(false, false);
    return (includeLine ? entry.endLine : entry.end) <= (vertical ? area.bottom : area.right);
}

// Brings the first visible index into range and moves it back while the last index still fits, so
// that no space is left empty after the end. It also leaves the axis laid out for the index it
// settles on.
void QoGrid::ClampFirstVisible(bool vertical)
{
    // With no cells at all across the axis IndexSize would have no cell to ask.
    if (m_size[!vertical] + m_fixed[!vertical] == 0)
        return;
    int32_t& first = qo_grid_detail::Component(m_firstVisible, vertical);
    int32_t count = m_size[vertical];
    if (count == 0)
    {
        first = 0;
        LayoutAxis(vertical);
        return;
    }
    if (first >= count)
        first = count - 1;
    if (first < 0)
        first = 0;
    bool movedBack = false;
    for (;;)
    {
        LayoutAxis(vertical);
        // During a resize the first visible index stays where it is, so the cells do not shift
        // under the pointer.
        if (m_resizing[vertical])
            break;
        bool lastVisible = IsIndexFullyVisible(count - 1, vertical, true);
        if (first == 0 || !lastVisible)
        {
            // The last step back went one too far and is undone. With ten rows of 21 pixels in an
            // area of 100, starting at row 9, the loop goes back to row 5, where the end lies at
            // 105, and returns to row 6, where it lies at 84.
            if (movedBack && !lastVisible)
            {
                ++first;
                LayoutAxis(vertical);
            }
            break;
        }
        --first;
        movedBack = true;
    }
}

// Measures and lays out both axes, then updates the scroll bars and the open editor from the
// result. With the position cache on, every index is measured here, so the cost grows with the
// whole grid and not just its visible part.
void QoGrid::RecalcLayout(bool resetSelection)
{
    HideTips();
    CRect area = GetScrollAreaRect(false, false);
    // An upper estimate of how many indices fit, used by GetAxisExtent to limit its walks: a width
    // of 300 with a least size of 20 gives 16. The 1 guards against division by zero.
    m_visibleCapacity[0] = area.Width() / std::max(1, m_minCellSize[0]) + 1;
    m_visibleCapacity[1] = area.Height() / std::max(1, m_minCellSize[1]) + 1;
    if (m_provider != nullptr)
    {
        for (bool vertical : {false, true})
        {
            std::vector<SpanEntry>& cache = m_positionCaches[vertical];
            if (m_positionCache && HasCells() && m_size[vertical] > 0)
            {
                // Filled before the layout so that the layout reads the new sizes.
                cache.clear();
                if (cache.capacity() < size_t(m_size[vertical]))
                    cache.reserve(size_t(m_size[vertical]));
                int position = 0;
                for (int32_t i = 0; i < m_size[vertical]; ++i)
                {
                    auto [size, line] = IndexSize(vertical, i);
                    cache.push_back(SpanEntry{position, position + size, position + size + line});
                    position += size + line;
                }
            }
            ClampFirstVisible(vertical);
            // The scroll bar follows the clamping, which may have changed the first visible index.
            if (m_hasScrollBar[vertical])
                UpdateScrollBar(vertical);
        }
    }
    PositionEditor();
    if (resetSelection)
    {
        m_selection.SetSize(m_size[0], m_size[1]);
        m_marks.SetSize(m_size[0], m_size[1]);
        // A selecting style never starts without a selection: the first cell is taken if resizing
        // left none.
        if ((m_selectionStyle & 3) != 0 && m_size[m_orientation] > 0 && !HasSelection())
            SelectCell(QoGridCellPos{0, 0}, true);
    }
}

// Gives the start and end pixel of an index from the cheapest source that knows it: the span
// table, then the position cache, then a walk over the views. Without clamp a walk covers at most
// m_visibleCapacity indices, so a far index gets an approximate place outside the view at limited
// cost; its own size is still exact.
std::pair<int, int> QoGrid::GetAxisExtent(int32_t index, bool vertical, bool includeLine, bool clamp)
{
    int32_t fixed = m_fixed[vertical];
    int32_t count = m_size[vertical];
    // An index out of range is moved to the nearest existing one. The inner maximum keeps the
    // bounds in order when there are no ordinary indices.
    index = std::clamp(index, -fixed, std::max(-fixed, count - 1));
    const std::vector<SpanEntry>& table = m_spans[vertical];
    int32_t first = vertical ? m_firstVisible.row : m_firstVisible.column;
    auto fromEntry = [&](const SpanEntry& e) {
        return std::pair<int, int>{e.start, includeLine ? e.endLine : e.end};
    };
    if (index < 0 && index + fixed < int32_t(table.size()))
        return fromEntry(table[size_t(index + fixed)]);
    // The table holds the fixed entries first: with one fixed row and first 10, row 12 is in slot
    // 3.
    int32_t slot = index - first + fixed;
    if (index >= first && slot < int32_t(table.size()))
        return fromEntry(table[size_t(slot)]);
    // Outside the laid-out part the cache answers, shifted so that the first visible index lands
    // on its place in the span table.
    const SpanEntry* cached = CachedEntry(vertical, index);
    const SpanEntry* cachedFirst = CachedEntry(vertical, first);
    // With rows of 21 pixels, one fixed row and first 10, row 15 is cached at 315 and row 10 at
    // 210, while row 10 stands at 21: 315 + 21 - 210 gives 126.
    if (index >= 0 && cached != nullptr && cachedFirst != nullptr && fixed < int32_t(table.size()))
        return fromEntry(SpanEntry{cached->start + table[size_t(fixed)].start - cachedFirst->start,
                                   cached->end + table[size_t(fixed)].start - cachedFirst->start,
                                   cached->endLine + table[size_t(fixed)].start - cachedFirst->start});
    if (index >= first || index < 0)
    {
        // After the laid-out part: walk on from the end of the last entry.
        int position =
            table.empty() ? (vertical ? GetScrollAreaRect(false, false).top : 0) : table.back().endLine;
        int32_t next = first + m_visibleCount[vertical];
        // A fixed index gets here only if the table ended before it, so the walk goes on from the
        // first fixed index not laid out.
        if (index < 0)
            next = -fixed + int32_t(table.size());
        int32_t stop = index;
        // Computed in 64 bits, so that adding the capacity to a large index cannot overflow.
        if (!clamp && index >= 0)
            stop = std::min<int64_t>(index, int64_t(next) + m_visibleCapacity[vertical]);
        for (int32_t i = next; i < stop; ++i)
        {
            auto [size, line] = IndexSize(vertical, i);
            position += size + line;
        }
        auto [size, line] = IndexSize(vertical, index);
        return {position, position + size + (includeLine ? line : 0)};
    }
    // Before the first visible index: walk back from its start.
    int position = 0;
    if (fixed < int32_t(table.size()))
        position = table[size_t(fixed)].start;
    else if (fixed > 0 && fixed <= int32_t(table.size()))
        position = table[size_t(fixed - 1)].endLine;
    int32_t from = index;
    if (!clamp)
        from = std::max<int64_t>(index, int64_t(first) - m_visibleCapacity[vertical]);
    position -= AxisSpan(vertical, from, first);
    auto [size, line] = IndexSize(vertical, index);
    return {position, position + size + (includeLine ? line : 0)};
}

CRect QoGrid::GetCellBounds(QoGridCellPos cell, bool includeLine, bool clamp)
{
    auto [left, right] = GetAxisExtent(cell.column, false, includeLine, clamp);
    auto [top, bottom] = GetAxisExtent(cell.row, true, includeLine, clamp);
    return CRect(left, top, right, bottom);
}

// Finds the first and last cell of the merged block that holds the cell. It walks right and down
// from the owner while the neighbours name the same owner, so it relies on blocks being
// rectangular. An owner at (1, 2) that covers columns 1 to 3 and rows 2 to 3 gives (1, 2) and (3,
// 3); a plain cell gives itself twice.
std::array<QoGridCellPos, 2> QoGrid::GetCellSpan(QoGridCellPos cell)
{
    QoGridCellPos owner = ViewOf(cell)->GetOwnerCell(cell);
    // The counts are checked first, so the provider is not asked for cells past the end.
    auto mapsToOwner = [&](QoGridCellPos p)
    { return p.column < m_size[0] && p.row < m_size[1] && ViewOf(p)->GetOwnerCell(p) == owner; };
    QoGridCellPos last = owner;
    if (!mapsToOwner(QoGridCellPos{owner.column + 1, owner.row}) &&
        !mapsToOwner(QoGridCellPos{owner.column, owner.row + 1}))
        return {owner, owner};
    while (mapsToOwner(QoGridCellPos{last.column + 1, owner.row}))
        ++last.column;
    while (mapsToOwner(QoGridCellPos{owner.column, last.row + 1}))
        ++last.row;
    return {owner, last};
}

// The rectangle of the whole merged block, whichever of its cells is given. It uses exact
// positions even for parts scrolled out of view; includeLine adds the grid line on the right and
// bottom only.
CRect QoGrid::GetCellRect(QoGridCellPos cell, bool includeLine)
{
    auto span = GetCellSpan(cell);
    CRect first = GetCellBounds(span[0], false, true);
    CRect last = span[1] == span[0] ? GetCellBounds(span[0], includeLine, true)
                                    : GetCellBounds(span[1], includeLine, true);
    return CRect(first.left, first.top, last.right, last.bottom);
}

// The same block along one axis; the line counts only at its far end.
std::pair<int, int> QoGrid::GetSpanExtent(QoGridCellPos cell, bool vertical, bool includeLine, bool clamp)
{
    auto span = GetCellSpan(cell);
    int32_t firstIndex = vertical ? span[0].row : span[0].column;
    int32_t lastIndex = vertical ? span[1].row : span[1].column;
    return {GetAxisExtent(firstIndex, vertical, false, clamp).first,
            GetAxisExtent(lastIndex, vertical, includeLine, clamp).second};
}

void QoGrid::GetSpanExtentAt(QoGridCellPos cell, bool vertical, bool includeLine, std::pair<int, int>& out)
{
    out = GetSpanExtent(cell, vertical, includeLine, true);
}

// Searches the laid-out entries only. A pixel on a grid line is a miss unless includeLine is set;
// on a miss index becomes INT32_MIN and offset is left alone.
bool QoGrid::HitTestAxis(bool vertical, int pixel, int32_t& index, int& offset, bool includeLine)
{
    const std::vector<SpanEntry>& table = m_spans[vertical];
    int32_t fixed = m_fixed[vertical];
    int32_t first = vertical ? m_firstVisible.row : m_firstVisible.column;
    for (size_t k = 0; k < table.size(); ++k)
    {
        const SpanEntry& e = table[k];
        if (pixel >= e.start && pixel < (includeLine ? e.endLine : e.end))
        {
            // With two fixed columns and first 10, slot 1 is column -1 and slot 4 is column 12.
            index = int32_t(k) < fixed ? int32_t(k) - fixed : first + int32_t(k) - fixed;
            offset = pixel - e.start;
            return true;
        }
    }
    index = INT32_MIN;
    return false;
}

bool QoGrid::HitTestCell(CPoint point, QoGridCellPos& cell, CPoint& offset, bool includeLine)
{
    int dx = 0;
    int dy = 0;
    // Both axes are tested even if the first one misses, so below the last row the cell still
    // tells the column.
    bool column = HitTestAxis(false, point.x, cell.column, dx, includeLine);
    bool row = HitTestAxis(true, point.y, cell.row, dy, includeLine);
    offset = CPoint(dx, dy);
    return column && row;
}

void QoGrid::OnSize(UINT type, int cx, int cy)
{
    (void)type;
    (void)cx;
    (void)cy;
    Default();
    // The selection stays, since only the window's size has changed; the provider is told once the
    // new layout stands.
    RecalcLayout(false);
    Invalidate();
    if (m_provider != nullptr)
        m_provider->OnViewportChanged();
}

void QoGrid::OnDestroy()
{
    // An open edit ends without storing.
    if (IsEditing())
        EndEdit(false, true);
    if (m_repeatTimer != nullptr)
        m_repeatTimer->Stop();
    // Create may have registered the drop target for this window, so it is revoked while the
    // window still exists.
    if (m_dropTarget != nullptr)
        m_dropTarget->Revoke();
    m_textTip.Hide(true);
    if (m_tipWnd != nullptr && m_tipWnd->GetSafeHwnd() != nullptr)
        m_tipWnd->DestroyWindow();
    Default();
}
