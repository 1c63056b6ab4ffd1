/*
 * Gives a grid cell a text editor with a drop-down list of items. When an edit starts, the view
 * makes the editor, the editor makes its hidden pop-up list in CreateEx, and ShowList places,
 * synchronises and shows it. Text changes reach the view's OnEditUpdate, which has the editor move
 * the list to the fitting item and perhaps complete the text; a pick in the list travels back
 * through TakeListItem. The view supplies items, font, colours and sizes for both. It also keeps
 * which cell's button is pressed and which is drawn sunken: OnMouse sets these and OnListShown
 * clears them. A list whose host window is not the grid takes the mouse capture while it is shown.
 */
#include "gui/controls/QoGridComboView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/PopupFrames.h"
#include "platform/mfc/WindowFunctions.h"

namespace qo_gridcombo_detail
{
// Feature switch that turns off the button's drawing and its mouse logic.
constexpr int kButtonDrawing = 2;
constexpr int kButtonMouse = 26;

// Folds only A to Z; accented and other letters keep their case, so they match only themselves
// even in the comparisons without case.
char16_t Folded(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Code-unit order, with or without case.
int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        char16_t x = ignoreCase ? Folded(a[i]) : a[i];
        char16_t y = ignoreCase ? Folded(b[i]) : b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With the common part equal the shorter text sorts first: "ab" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWith(std::u16string_view item, std::u16string_view text, bool ignoreCase)
{
    return item.size() >= text.size() && Compare(item.substr(0, text.size()), text, ignoreCase) == 0;
}

// The same for an item as the view gives it (null: the empty text), read only as far as the text
// goes: the search passes look at thousands of items and most differ within a few units.
bool ItemStartsWith(const char16_t* item, std::u16string_view text, bool ignoreCase)
{
    // A null item counts as empty, so it begins with the empty text and with no other.
    if (item == nullptr)
        return text.empty();
    for (char16_t unit : text)
    {
        // The item's terminating zero differs from every unit of a text.
        const char16_t at = *item++;
        if (at != unit && (!ignoreCase || Folded(at) != Folded(unit)))
            return false;
    }
    return true;
}

// Whether the item sorts at or after the text, without case (Compare (item, text, true) >= 0).
bool ItemNotBefore(const char16_t* item, std::u16string_view text)
{
    const char16_t* at = item != nullptr ? item : u"";
    for (char16_t unit : text)
    {
        // The item ended inside the text, so it is the shorter one and sorts before it: "Bar" is
        // before "bare".
        if (*at == 0)
            return false;
        const char16_t x = Folded(*at++);
        const char16_t y = Folded(unit);
        if (x != y)
            return x > y;
    }
    // The item holds the whole text and perhaps more, which sorts at or after it: "Bare" is not
    // before "bar".
    return true;
}

struct Pens
{
    CBrush face{GetSysColor(COLOR_BTNFACE)};
    CPen white{PS_SOLID, 1, RGB(255, 255, 255)};
    CPen grey{PS_SOLID, 1, RGB(128, 128, 128)};
    CPen black{PS_SOLID, 1, RGB(0, 0, 0)};
};

// Built on the first call and never deleted, so the objects outlive every view and no destructor
// runs for them at exit. The system's button colour is read once, when the set is built.
Pens& SharedPens()
{
    static Pens* pens = new Pens;
    return *pens;
}

// Turns a null text into an empty view, so that callers can compare, measure and copy without a
// check. The view only points at the text and is good no longer than the text is.
std::u16string_view View(const char16_t* text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// The multiplier is odd and the shift is folded back in, so each step can be undone: from the same
// hash, two different words always give two different results. The order of the words counts too.
uint64_t MixWord(uint64_t hash, uint64_t word)
{
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

// A hash of the texts, column by column, taken four code units at a time, the first in the word's
// lowest bits. A text's last word holds its remaining zero to three units with its top unit zero,
// which no full word has (no text holds a zero unit): the words tell where each text ends. The units
// are read once, the text's end found on the way.
template <class TextAt> uint64_t Fingerprint(int columns, int count, TextAt textAt)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < count; ++row)
        {
            // Null and empty texts both leave the last word zero and so hash alike, just as View
            // treats them alike.
            const char16_t* text = textAt(column, row);
            uint64_t last = 0;
            if (text != nullptr)
                for (;; text += 4)
                {
                    // Each unit is tested before the next one is read, so nothing behind the
                    // terminating zero is touched, even when it falls in the middle of a group of
                    // four.
                    const uint64_t a = text[0];
                    if (a == 0)
                        break;
                    const uint64_t b = text[1];
                    if (b == 0)
                    {
                        last = a;
                        break;
                    }
                    const uint64_t c = text[2];
                    if (c == 0)
                    {
                        last = a | b << 16;
                        break;
                    }
                    const uint64_t d = text[3];
                    if (d == 0)
                    {
                        last = a | b << 16 | c << 32;
                        break;
                    }
                    hash = MixWord(hash, a | b << 16 | c << 32 | d << 48);
                }
            // Mixed in for every text, even when it is zero. "abcd" gives one full word and then a
            // zero word, "abcde" the same full word and then the word of "e". The rows "ab", "c"
            // therefore differ from "a", "bc".
            hash = MixWord(hash, last);
        }
    return hash;
}
} // namespace qo_gridcombo_detail

// --- list text view ---

bool QoGridComboViewListTextView::IsDrawnSelected(QoGridCellPos cell)
{
    QoGrid* grid = GetGrid();
    return grid != nullptr && grid->IsCellSelected(cell);
}

// The measured widths cover all columns but the last, which takes what is left of the client area.
// With widths 40 and 60 in a client area 150 wide, index 2 gets 50. Without measured widths, and
// for heights, the base class decides.
int QoGridComboViewListTextView::GetSize(int index, bool vertical)
{
    const std::vector<int>& widths = m_comboEditor->m_columnWidths;
    QoGrid* grid = GetGrid();
    if (vertical || widths.empty() || grid == nullptr)
        return QoGridTextView::GetSize(index, vertical);
    if (index >= 0 && size_t(index) < widths.size())
        return widths[size_t(index)];
    CRect client;
    grid->GetClientRect(&client);
    int others = 0;
    for (int width : widths)
        others += width;
    // The measured columns may be wider than the list; the last one then gets zero rather than a
    // negative width.
    return std::max(0, int(client.Width()) - others);
}

// The list is aligned like the edited cell, whichever list cell is asked for; GetFont does the
// same for the font.
std::pair<int, int> QoGridComboViewListTextView::GetAlignment(QoGridCellPos)
{
    return m_comboEditor->ComboView()->GetAlignment(m_comboEditor->m_cell);
}

CSize QoGridComboViewListTextView::GetGridLineWidths(QoGridCellPos)
{
    return CSize(0, 0);
}

// A left press picks the item. The base class runs first, so that the pressed row is the current
// one by the time TakeListItem reads it.
void QoGridComboViewListTextView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button,
                                          UINT keyFlags)
{
    QoGridTextView::OnMouse(cell, offset, action, button, keyFlags);
    if (action != 0 || button != 1)
        return;
    QoGridComboViewEdit* editor = m_comboEditor;
    // Without synchronised text the item is not taken here, because the Enter posted below takes
    // it in OnComboChar; taking it twice would insert it twice.
    if (editor->ComboView()->SyncsTextWithList(editor->m_cell))
        editor->TakeListItem();
    // Enter ends the edit, or without synchronised text takes the item and hides the list.
    editor->PostMessage(WM_CHAR, 13, 1);
}

CFont* QoGridComboViewListTextView::GetFont(QoGridCellPos)
{
    return m_comboEditor->ComboView()->GetFont(m_comboEditor->m_cell);
}

// A marked row keeps the base class's colour for selected cells; the other rows ask the view,
// which may colour each item.
COLORREF QoGridComboViewListTextView::GetTextColor(QoGridCellPos cell)
{
    if (IsDrawnSelected(cell))
        return QoGridTextView::GetTextColor(cell);
    return m_comboEditor->ComboView()->GetItemCellTextColor(m_comboEditor->m_cell, cell.row, cell.column);
}

// --- list cells ---

const void* QoGridComboViewListCell::GetData(QoGridCellPos cell, size_t& size)
{
    // A list cell's column and row are the item's column and row, but the view's item methods take
    // the row first. The cell passed along is the edited one in the main grid.
    const char16_t* text =
        m_comboEditor->ComboView()->GetItemCellText(m_comboEditor->m_cell, cell.row, cell.column);
    m_buffer = qo_gridcombo_detail::View(text);
    // The size is in bytes and includes the terminating zero: "ab" gives 6. The pointer returned
    // leads into m_buffer, so the next call replaces what it points to.
    size = 2 * m_buffer.size() + 2;
    return m_buffer.c_str();
}

QoGridCellView* QoGridComboViewListCell::GetCellView(QoGridCellPos)
{
    // One text view, owned by the editor, serves every cell of the list.
    return m_comboEditor->m_listTextView.get();
}

// --- list grid ---

BEGIN_MESSAGE_MAP(QoGridComboViewListGrid, QoGrid)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

void QoGridComboViewListGrid::WatchCapture(bool on)
{
    if (on)
        SetTimer(kRecaptureTimer, 50, nullptr);
    else
    {
        KillTimer(kRecaptureTimer);
        m_thumbGrip = -1;
    }
}

void QoGridComboViewListGrid::OnTimer(UINT_PTR id)
{
    if (id != kRecaptureTimer)
    {
        Default();
        return;
    }
    // Takes the mouse back when something else took or released it, since presses outside the list
    // reach it only through the capture. It waits until the left button is up, so that a drag
    // going on in another window is not cut off.
    if (IsWindowVisible() && CWnd::GetCapture() != this && GetKeyState(VK_LBUTTON) >= 0 &&
        m_comboEditor->ComboView()->IsHostedElsewhere(m_comboEditor->m_cell))
        SetCapture();
}

// Tells where a point in client coordinates lies: -1 above the thumb, 0 on it, 1 below it, 2 off
// the bar or with nothing to scroll. The thumb's top and bottom are handed out for every result
// but 2. With a bar 200 high, rows 0 to 99 and a page of 20, the thumb is 40 long; at position 40
// it starts at 160 * 40 / 80 = 80.
int QoGridComboViewListGrid::HitScrollBar(CPoint point, std::pair<int, int>* thumb)
{
    if ((GetStyle() & WS_VSCROLL) == 0)
        return 2;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(SB_VERT, &info, SIF_ALL))
        return 2;
    const int span = info.nMax - info.nMin + 1;
    // Past this check the span exceeds the page, so the travel divided by below is at least 1.
    if (info.nPage == 0 || span <= int(info.nPage))
        return 2;
    CRect client;
    GetClientRect(&client);
    CRect window;
    GetWindowRect(&window);
    ScreenToClient(&window);
    // The toolkit's bar either stands beside the client area or lies over its right edge.
    CRect bar(client.right, client.top, window.right, client.bottom);
    if (bar.Width() < 4)
        bar = CRect(client.right - GetSystemMetrics(SM_CXVSCROLL), client.top, client.right, client.bottom);
    if (!bar.PtInRect(point))
        return 2;
    const int track = bar.Height();
    // The thumb's share of the bar is the page's share of the rows, but no less than a scroll
    // bar's width and no more than the bar. The product is taken in 64 bits, as a long list could
    // overflow an int.
    const int length =
        std::min(track, std::max(GetSystemMetrics(SM_CXVSCROLL), int(int64_t(track) * info.nPage / span)));
    const int travel = span - int(info.nPage);
    const int top = bar.top + int(int64_t(track - length) * (info.nPos - info.nMin) / travel);
    if (thumb != nullptr)
        *thumb = {top, top + length};
    return point.y < top ? -1 : point.y < top + length ? 0 : 1;
}

// Handles a press on the scroll bar and returns false for one elsewhere, which the caller must
// then treat as a press on the list. On the thumb it starts a drag that OnMouseMove carries on;
// above or below it scrolls one page.
bool QoGridComboViewListGrid::PressScrollBar(CPoint point)
{
    std::pair<int, int> thumb;
    const int hit = HitScrollBar(point, &thumb);
    if (hit == 2)
        return false;
    // The distance from the thumb's top to the pointer is kept, so that the thumb does not jump
    // under the pointer at the first move. Any value from zero up means that a drag is going on.
    if (hit == 0)
        m_thumbGrip = point.y - thumb.first;
    else
        SendMessage(WM_VSCROLL, MAKEWPARAM(hit < 0 ? SB_PAGEUP : SB_PAGEDOWN, 0), 0);
    return true;
}

void QoGridComboViewListGrid::OnLButtonDown(UINT flags, CPoint point)
{
    QoGridComboViewEdit* editor = m_comboEditor;
    const QoGridCellPos cell = editor->m_cell;
    // A grip left over from a press whose release never arrived would turn later moves into a
    // drag.
    m_thumbGrip = -1;
    if (editor->ComboView()->IsHostedElsewhere(cell) && CWnd::GetCapture() == this)
    {
        CRect window;
        GetWindowRect(&window);
        ScreenToClient(&window);
        if (!window.PtInRect(point))
        {
            // A press outside the list while it holds the mouse closes it and goes no further.
            ReleaseCapture();
            editor->ShowList(false);
            return;
        }
        // The press on the scroll bar comes here rather than to the toolkit's bar, the list holding the
        // mouse: the list scrolls itself and keeps the mouse.
        if (PressScrollBar(point))
            return;
    }
    // Taken before the base class handles the press: if the editor's window goes away during that
    // call, the check of the handle below keeps the editor from being touched.
    const HWND handle = editor->GetSafeHwnd();
    QoGrid::OnLButtonDown(flags, point);
    // The list never keeps the keys: they stay with the editor.
    if (IsWindow(handle) && CWnd::GetFocus() != editor)
        editor->SetFocus();
}

void QoGridComboViewListGrid::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The second press of a double click on the scroll bar scrolls again.
    if (m_comboEditor->ComboView()->IsHostedElsewhere(m_comboEditor->m_cell) && CWnd::GetCapture() == this &&
        PressScrollBar(point))
        return;
    QoGrid::OnLButtonDblClk(flags, point);
}

// Carries on a thumb drag by turning the pointer's height into a first visible row; without a drag
// the grid handles the move itself. The thumb's length is worked out anew each time from the
// current scroll range.
void QoGridComboViewListGrid::OnMouseMove(UINT flags, CPoint point)
{
    if (m_thumbGrip < 0)
    {
        QoGrid::OnMouseMove(flags, point);
        return;
    }
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    std::pair<int, int> thumb;
    CRect client;
    GetClientRect(&client);
    if (!GetScrollInfo(SB_VERT, &info, SIF_ALL))
        return;
    // The thumb's extent at the bar's right edge, wherever the pointer is now.
    CRect window;
    GetWindowRect(&window);
    ScreenToClient(&window);
    const int x = std::max(client.right, window.right) - 1;
    if (HitScrollBar(CPoint(x, client.top), &thumb) == 2)
        return;
    const int length = thumb.second - thumb.first;
    // The pixels the thumb can move, to be mapped onto the rows in travel. Either may be zero,
    // when the thumb fills the bar or all rows fit, and then there is nothing to drag.
    const int room = client.Height() - length;
    const int travel = int(info.nMax - info.nMin + 1) - int(info.nPage);
    if (room <= 0 || travel <= 0)
        return;
    // A pointer dragged past either end of the bar holds the thumb at that end.
    const int top = std::clamp(int(point.y) - m_thumbGrip - int(client.top), 0, room);
    // Half the room is added so that the division rounds to the nearest row: with room 160, travel
    // 80 and the thumb at 81, (6480 + 80) / 160 gives 41.
    const int value = info.nMin + int((int64_t(top) * travel + room / 2) / room);
    if (value == info.nPos)
        return;
    ScrollTo(QoGridCellPos{GetFirstVisible().column, AdjustFirstVisible(true, value)}, CPoint(0, 0), true);
}

void QoGridComboViewListGrid::OnLButtonUp(UINT flags, CPoint point)
{
    // A release that ends a thumb drag is kept from the grid, which never saw the press that began
    // it.
    if (m_thumbGrip >= 0)
    {
        m_thumbGrip = -1;
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        return;
    }
    QoGrid::OnLButtonUp(flags, point);
}

// --- editor ---

BEGIN_MESSAGE_MAP(QoGridComboViewEdit, QoGridTextViewEdit)
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
QO_MSG_ENTRY(WM_CHAR, self->OnComboChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

QoGridComboViewEdit::QoGridComboViewEdit(QoGrid* grid, QoGridCellPos cell, QoGridComboView* view)
    : QoGridTextViewEdit(grid, cell), m_comboView(view), m_listCell(this)
{
    // The serial tells one edit from the next even if a later editor lands at the same address. It
    // starts at 1, as MeasureItemTexts uses 0 for no edit.
    static uint64_t edits = 0;
    m_editSerial = ++edits;
}

// The list's window is destroyed while its object still exists. The capture is given back first,
// so that the mouse is not held by a window on its way out.
QoGridComboViewEdit::~QoGridComboViewEdit()
{
    if (m_listGrid != nullptr && m_listGrid->GetSafeHwnd() != nullptr)
    {
        if (CWnd::GetCapture() == m_listGrid.get())
            ReleaseCapture();
        m_listGrid->DestroyWindow();
    }
}

// Makes the editor and, if there are items, its hidden list. It fails only when the editor's own
// window does; an edit without a list is still a usable edit.
BOOL QoGridComboViewEdit::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                   const RECT& rect, CWnd* parent, UINT id, LPVOID param)
{
    if (!QoGridTextViewEdit::CreateEx(exStyle, className, windowName, style, rect, parent, id, param))
        return FALSE;
    QoGridComboView* view = m_comboView;
    if (view->IsReadOnlyText(m_cell))
        SendMessage(EM_SETREADONLY, TRUE);
    // Counted once for the whole edit: the search, the keys and TakeListItem all work with this
    // number. A negative count is taken as no items.
    m_itemCount = std::max(0, view->GetItemCount(m_cell));
    if (m_itemCount == 0)
        return TRUE;
    m_listGrid.reset(view->CreateListGrid(this));
    m_listTextView.reset(view->CreateListTextView(this));
    CWnd* host = view->GetHostWindow(m_cell);
    CRect drop = view->GetDropDownRect(m_cell, view->GetContentRect(m_cell));
    POINT origin{0, 0};
    host->ClientToScreen(&origin);
    // The host's place on the screen is remembered so that a list opened right at the start of the
    // edit can use it again. ShowList drops it after one use, since the host may move later.
    m_hostOrigin = origin;
    m_knowsHostOrigin = true;
    drop.OffsetRect(origin.x, origin.y);
    // A pop-up above everything, so that the list may reach past the cell's window. Its frame serves
    // the next edit's list.
    QoReusePopupFrame(*m_listGrid);
    if (!m_listGrid->CreatePopup(host, drop, false, true, false, WS_EX_TOOLWINDOW | WS_EX_TOPMOST))
    {
        // With the grid gone and the count at zero, the later calls see an edit that has no list.
        m_listGrid.reset();
        m_itemCount = 0;
        return TRUE;
    }
    m_listGrid->ShowWindow(SW_HIDE);
    m_listGrid->ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    m_listTextView->Attach(&m_listCell);
    m_listCell.Attach(m_listGrid.get());
    m_columnCount = std::max(1, view->GetColumnCount(m_cell));
    m_listGrid->SetSelectionStyle(2, true);
    m_listGrid->SetSize(CSize(m_columnCount, m_itemCount));
    if (view->AutoSizesColumns(m_cell) && m_columnCount > 1)
    {
        // The last column is not measured, as GetSize gives it the rest of the width. Each of the
        // others is as wide as its widest text plus the margins, which takes a look at every item.
        m_columnWidths.assign(size_t(m_columnCount - 1), 0);
        QoGridMargins margins = m_listTextView->GetMargins(QoGridCellPos{0, 0});
        for (int column = 0; column + 1 < m_columnCount; ++column)
            for (int row = 0; row < m_itemCount; ++row)
                m_columnWidths[size_t(column)] =
                    std::max(m_columnWidths[size_t(column)],
                             m_listTextView->GetTextWidth(QoGridCellPos{column, row},
                                                          view->GetItemCellText(m_cell, row, column)) +
                                 margins.left + margins.right);
        // The grid was sized before the widths were known, so its layout is worked out once more.
        m_listGrid->RecalcLayout(false);
    }
    return TRUE;
}

bool QoGridComboViewEdit::IsListVisible() const
{
    return m_listGrid != nullptr && m_listGrid->GetSafeHwnd() != nullptr && m_listGrid->IsWindowVisible();
}

// Showing places the list, brings it in step with the text and only then makes it visible, so that
// it appears at the right row. Both directions end by telling the view, which settles the button's
// state. Without a list the call does nothing.
void QoGridComboViewEdit::ShowList(bool show)
{
    if (m_listGrid == nullptr || m_listGrid->GetSafeHwnd() == nullptr)
        return;
    QoGridComboView* view = m_comboView;
    if (show)
    {
        // The list stands where the cell is now.
        CWnd* host = view->GetHostWindow(m_cell);
        CRect content = m_grid->GetEditorRect();
        // The editor info holds an offset within the editor's rectangle, and a size. With the
        // rectangle's left at 100, an offset of 3 and a width of 80, the content runs from 103 to
        // 183.
        CRect info = m_grid->GetEditorInfo();
        content.OffsetRect(info.left, info.top);
        content.right = content.left + info.Width();
        content.bottom = content.top + info.Height();
        CRect drop = view->GetDropDownRect(m_cell, content);
        if (m_knowsHostOrigin)
            drop.OffsetRect(m_hostOrigin.x, m_hostOrigin.y);
        else
            host->ClientToScreen(&drop);
        m_knowsHostOrigin = false;
        m_listGrid->MoveWindow(&drop, FALSE);
        SyncListToText(false);
        // Shown without being activated, so that the keyboard stays with the editor.
        m_listGrid->ShowWindow(SW_SHOWNA);
        m_listGrid->BringWindowToTop();
        const bool holdsMouse = view->IsHostedElsewhere(m_cell);
        if (holdsMouse)
        {
            m_listGrid->SetCapture();
            m_listGrid->WatchCapture(true);
        }
        view->OnListShown(m_cell, true, holdsMouse);
        return;
    }
    // The timer is stopped before the capture is released, so that it cannot take the mouse back
    // for a list that is closing.
    m_listGrid->WatchCapture(false);
    if (CWnd::GetCapture() == m_listGrid.get())
        ReleaseCapture();
    if (CWnd::GetFocus() != this)
        SetFocus();
    m_listGrid->ShowWindow(SW_HIDE);
    view->OnListShown(m_cell, false, false);
}

// Moves the list to the item that fits the text best and, while typing, may complete the text from
// it. A row is marked only if its item equals or begins with the text; otherwise the nearest row
// becomes current without a mark.
void QoGridComboViewEdit::SyncListToText(bool typing)
{
    QoGridComboView* view = m_comboView;
    if (m_itemCount == 0 || m_listGrid == nullptr || !view->SyncsTextWithList(m_cell))
        return;
    const std::u16string text = QoGetWindowText();
    const QoGridCellPos cell = m_cell;
    auto item = [&](int row) { return qo_gridcombo_detail::View(view->GetItemText(cell, row)); };
    int hit = -1;
    bool match = false;
    // Passes in order: exact (when asked for), prefix with case, prefix without case, the first item
    // that does not sort before the text. Items are taken to be in ascending order. An item that
    // begins with the text sorts at or after it, in the pass's comparison: the prefix passes take the
    // first item that begins with the text.
    //
    // An item that begins with a longer text begins with the shorter one too, and one that does not
    // sort before it does not sort before the shorter one: while the text only grows, the items each
    // pass ruled out for the shorter text stay ruled out, and the pass goes on from there. Typing into
    // a long list then looks at each item about once instead of once a key.
    SearchStarts& starts = m_searchStarts;
    // Going from "ab" to "abc" continues the search, while going from "abx" to "aby" starts again
    // from the first item. The kept rows also rely on the items staying the same during the edit.
    if (!starts.valid || !qo_gridcombo_detail::StartsWith(text, starts.text, false))
        starts = SearchStarts{};
    // This pass always begins at the first row: an item that did not equal the shorter text may
    // well equal the longer one, so nothing can be ruled out for the next key.
    if (MatchesExactlyFirst())
        for (int row = 0; row < m_itemCount && hit < 0; ++row)
            if (qo_gridcombo_detail::Compare(text, item(row), false) == 0)
                hit = row;
    // Pass 0 prefix with case, 1 prefix without case, 2 not before the text.
    auto search = [&](int pass, int& from)
    {
        int row = std::clamp(from, 0, m_itemCount);
        for (; row < m_itemCount; ++row)
        {
            const char16_t* at = view->GetItemText(cell, row);
            if (pass < 2 ? qo_gridcombo_detail::ItemStartsWith(at, text, pass == 1)
                         : qo_gridcombo_detail::ItemNotBefore(at, text))
                break;
        }
        // Every item before row fails the pass for this text (all of them when none passed).
        from = row;
        return row < m_itemCount ? row : -1;
    };
    if (hit < 0)
        hit = search(0, starts.withCase);
    if (hit < 0)
        hit = search(1, starts.withoutCase);
    match = hit >= 0;
    if (hit < 0)
        hit = search(2, starts.notBefore);
    starts.text = text;
    starts.valid = true;
    // When every item sorts before the text, the last one is the nearest.
    const int row = hit >= 0 ? hit : m_itemCount - 1;
    const QoGridCellPos target{0, row};
    QoGrid& list = *m_listGrid;
    // Most keys leave the list's row, its mark and its scrolling as they are: then the list is not
    // repainted for them. A list that moved is painted with the next paint, once for keys that come
    // faster than paints.
    const bool inStep = list.GetCurrentCell() == target &&
                        (match ? list.IsCellSelected(target) : !list.HasSelection()) &&
                        list.ComputeScrollToShow(target, true, false) == list.GetFirstVisible();
    if (!inStep)
    {
        const bool visible = IsListVisible();
        // Painting is held back because the row is marked first and, without a match, unmarked
        // right after; the user would otherwise see the mark flash.
        if (visible)
            list.SetRedraw(false);
        list.SelectOnly(target, false);
        if (!match)
            list.ClearSelection();
        if (visible)
        {
            list.SetRedraw(true);
            list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE);
        }
    }
    const std::u16string& last = m_listCell.m_lastText;
    // True when the new text is the old one or a beginning of it, as after a deletion. Going from
    // "appl" to "app" must not complete the text, or the deleted letters would come straight back.
    const bool removed = !(text.size() > last.size() || !qo_gridcombo_detail::StartsWith(last, text, false));
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const std::u16string_view found = item(row);
    m_listCell.m_lastText = text;
    // Completion needs the caret at the end of a text that is not empty, with nothing selected,
    // and an item that begins with the text in the same case. "ba" moves the list to "Banana" but
    // is left as typed, since completing it would change the letters already there.
    if (typing && !removed && start == end && start == int(text.size()) && start != 0 &&
        found.size() > text.size() && qo_gridcombo_detail::StartsWith(found, text, false))
    {
        // The completion is selected, so that typing on replaces it.
        SetWindowText(std::u16string(found).c_str());
        SetSelAndScroll(int(text.size()), int(found.size()));
    }
}

// Puts the list's current item into the text. With synchronised text it replaces everything and is
// selected; otherwise it goes in at the selection and the caret moves behind it, so that several
// items can be picked one after another.
void QoGridComboViewEdit::TakeListItem()
{
    if (m_listGrid == nullptr)
        return;
    const int row = m_listGrid->GetCurrentCell().row;
    if (row < 0 || row >= m_itemCount)
        return;
    m_chosenText = qo_gridcombo_detail::View(m_comboView->GetItemText(m_cell, row));
    if (m_comboView->SyncsTextWithList(m_cell))
    {
        SetWindowText(m_chosenText.c_str());
        SetSelAndScroll(0, -1);
    }
    else
    {
        ReplaceSel(m_chosenText.c_str());
        int start = 0;
        int end = 0;
        GetSel(start, end);
        SetSel(end, end);
    }
    // This runs SyncListToText as if typing, but completes nothing for synchronised text: the
    // whole text is selected or, for a pick-only one, the caret is at 0.
    m_comboView->OnEditUpdate();
}

void QoGridComboViewEdit::SetSelAndScroll(int start, int end)
{
    // A pick-only text shows no selection.
    if (m_comboView->IsReadOnlyText(m_cell))
        start = end = 0;
    QoGridTextViewEdit::SetSelAndScroll(start, end);
}

BOOL QoGridComboViewEdit::PreTranslateMessage(MSG* msg)
{
    // After Alt with an arrow key has toggled the list, the release of Alt is dropped once, as it
    // would otherwise activate the window's menu.
    if ((msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) && msg->wParam == VK_MENU && m_swallowAltUp)
    {
        m_swallowAltUp = false;
        return TRUE;
    }
    return QoGridTextViewEdit::PreTranslateMessage(msg);
}

// Sends the arrow and page keys to the list and the others to the edit control. With the list
// hidden, the first such key only opens it and moves nothing.
void QoGridComboViewEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    const bool listKey = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
    if (!listKey || m_itemCount == 0 || m_listGrid == nullptr)
    {
        Default();
        return;
    }
    if (!IsListVisible())
    {
        ShowList(true);
        return;
    }
    // Without a mark, no item matched the text and the current row is merely the nearest. The
    // first arrow key marks that row instead of stepping past it.
    if ((key == VK_UP || key == VK_DOWN) && !m_listGrid->HasSelection())
        m_listGrid->SelectOnly(m_listGrid->GetCurrentCell(), false);
    else
        m_listGrid->SendMessage(WM_KEYDOWN, key, 1);
    // Synchronised text follows each step through the list; otherwise the text waits for Enter or
    // a click.
    if (m_comboView->SyncsTextWithList(m_cell))
        TakeListItem();
}

void QoGridComboViewEdit::OnSysKeyDown(UINT key, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    // Alt with an arrow key opens or closes the list. For a pick-only text the key goes to the
    // default handling instead.
    if ((key == VK_UP || key == VK_DOWN) && !m_comboView->IsReadOnlyText(m_cell))
    {
        ShowList(!IsListVisible());
        m_swallowAltUp = true;
        return;
    }
    Default();
}

void QoGridComboViewEdit::OnComboChar(UINT ch, UINT repeat, UINT flags)
{
    // Here Enter takes the item and closes the list but leaves the edit open; the next Enter, with
    // the list hidden, goes to the base class.
    if (ch == 13 && !m_comboView->SyncsTextWithList(m_cell) && IsListVisible())
    {
        TakeListItem();
        ShowList(false);
        return;
    }
    OnChar(ch, repeat, flags);
}

void QoGridComboViewEdit::OnSetFocus(CWnd* old)
{
    (void)old;
    Default();
}

// --- combo view ---

QoGridComboView::QoGridComboView() : m_buttonWidth(GetSystemMetrics(SM_CXVSCROLL))
{
    // Builds the shared brush and pens now, so that no paint has to create them.
    qo_gridcombo_detail::SharedPens();
}

QoGridComboViewEdit* QoGridComboView::GetComboEditor() const
{
    // Null when no edit is going on, and also when the editor is of another class, so callers must
    // check the result.
    return dynamic_cast<QoGridComboViewEdit*>(m_editor);
}

// Draws the button over the cell's right end, after the base class's background. A raised button
// has white upper and left edges and grey lower and right ones; a pressed one has only the upper
// and left edges, in grey. Nothing is added in the pass for the grid lines or while a tip is
// painted.
void QoGridComboView::DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines)
{
    QoGridTextView::DrawBackground(dc, cell, rect, lines);
    QoGrid* grid = GetGrid();
    if (lines || grid == nullptr || grid->IsTipPainting() || !ShowsButton(cell) ||
        GetFeatureSwitch(qo_gridcombo_detail::kButtonDrawing).first)
        return;
    auto& pens = qo_gridcombo_detail::SharedPens();
    const int r = rect.right;
    const int t = rect.top;
    const int b = rect.bottom;
    const int w = GetButtonWidth(cell);
    const bool pressed = IsButtonPressed(cell);
    CRect face(r - w - 1, t + 1, r - 1, b - 1);
    dc->FillRect(&face, &pens.face);
    CPen* old = dc->SelectObject(pressed ? &pens.grey : &pens.white);
    dc->MoveTo(r - w, b - 3);
    dc->LineTo(r - w, t + 2);
    dc->LineTo(r - 2, t + 2);
    if (!pressed)
    {
        dc->SelectObject(&pens.grey);
        dc->MoveTo(r - w, b - 3);
        dc->LineTo(r - 3, b - 3);
        dc->LineTo(r - 3, t + 2);
    }
    dc->SelectObject(&pens.black);
    int x0 = ((r - w) + (r - 2)) / 2;
    int y0 = ((t + 2) + (b - 3)) / 2;
    // The arrow moves one pixel right and down while the button is pressed.
    x0 += pressed ? -3 : -4;
    y0 += pressed ? 0 : -1;
    for (int k = 0; k <= 3; ++k)
    {
        dc->MoveTo(x0 + k, y0 + k);
        // LineTo leaves out its end point, so the four lines are 7, 5, 3 and 1 pixels long and
        // form a triangle pointing down.
        dc->LineTo(x0 + k + 7 - 2 * k, y0 + k);
    }
    // The shared pens outlive this call, but the device context must not be left holding one of
    // them.
    dc->SelectObject(old);
}

QoGridMargins QoGridComboView::GetMargins(QoGridCellPos cell)
{
    QoGridMargins margins = QoGridTextView::GetMargins(cell);
    QoGrid* grid = GetGrid();
    // The text keeps clear of the button. A tip is painted without the button, so its text gets
    // the full width.
    if (ShowsButton(cell) && (grid == nullptr || !grid->IsTipPainting()))
        margins.right += GetButtonWidth(cell);
    return margins;
}

CRect QoGridComboView::GetTipRect(QoGridCellPos cell, const CRect& screenCellRect)
{
    CRect tip = QoGridTextView::GetTipRect(cell, screenCellRect);
    if (ShowsButton(cell) && !tip.IsRectEmpty())
    {
        tip.right -= GetButtonWidth(cell);
        // A tip no wider than the button would be turned inside out, so it becomes empty.
        if (tip.right < tip.left)
            tip = CRect();
    }
    return tip;
}

HCURSOR QoGridComboView::GetCursor(QoGridCellPos cell, CPoint offset, UINT keyFlags)
{
    if (IsReadOnlyText(cell))
        return nullptr;
    return QoGridTextView::GetCursor(cell, offset, keyFlags);
}

bool QoGridComboView::IsInEditArea(QoGridCellPos cell, CPoint offset)
{
    if (HitButton(cell, offset))
        return true;
    return QoGridTextView::IsInEditArea(cell, offset);
}

// Runs the button's press before the base class sees the mouse. m_pressedCell is the cell whose
// button took the press, m_sunkenCell the one drawn pressed. The sunken cell is cleared when the
// pointer leaves the button, while the press stays pending until the release or until the list
// ends it.
void QoGridComboView::OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags)
{
    QoGrid* grid = GetGrid();
    if (grid != nullptr && ShowsButton(cell) && !GetFeatureSwitch(qo_gridcombo_detail::kButtonMouse).first)
    {
        bool hit = HitButton(cell, offset);
        if (action != 3)
            m_repaintCell = QoGridNoCell;
        if (button == 1 && OuterText()->IsEditable(cell))
        {
            if (action == 1 && !(m_pressedCell == QoGridNoCell))
            {
                // The sunken cell is copied and both fields are cleared before the redraw, since
                // DrawBackground looks at m_sunkenCell to choose how to draw the button.
                QoGridCellPos sunken = m_sunkenCell;
                m_pressedCell = m_sunkenCell = QoGridNoCell;
                if (!(sunken == QoGridNoCell))
                    grid->RedrawCell(sunken, false);
            }
            else if (action == 0 && hit && !(cell == m_pressedCell))
            {
                m_pressedCell = cell;
                m_sunkenCell = QoGridNoCell;
                // The hit is tested again with the pointer's present position and the cell's
                // visible rectangle, so that a button does not sink if the cell or the pointer has
                // moved since the message.
                POINT at{};
                GetCursorPos(&at);
                grid->ScreenToClient(&at);
                CRect bounds = grid->GetVisibleCellRect(cell, false);
                hit = HitButton(cell, CPoint(at.x - bounds.left, at.y - bounds.top));
            }
        }
        if (hit && cell == m_pressedCell && m_sunkenCell == QoGridNoCell)
        {
            if (grid->IsEditing())
            {
                // The press is used up before the list is toggled; otherwise the next mouse
                // message over the button would toggle it again.
                m_pressedCell = QoGridNoCell;
                if (QoGridComboViewEdit* editor = GetComboEditor())
                {
                    editor->ShowList(!editor->IsListVisible());
                    // Closing a pick-only list commits the choice.
                    if (IsReadOnlyText(cell) && !editor->IsListVisible())
                        editor->PostMessage(WM_CHAR, 13, 1);
                }
            }
            else
            {
                // The button is sunk and redrawn before the edit begins, so it already looks
                // pressed while the editor and its list are being made. The edit may be refused,
                // in which case no list is shown.
                m_sunkenCell = m_pressedCell;
                grid->RedrawCell(m_sunkenCell, false);
                if (grid->BeginEdit(cell))
                    if (QoGridComboViewEdit* editor = GetComboEditor())
                        editor->ShowList(true);
            }
        }
        else if (!(m_sunkenCell == QoGridNoCell))
        {
            QoGridCellPos sunken = m_sunkenCell;
            m_sunkenCell = QoGridNoCell;
            grid->RedrawCell(sunken, false);
        }
    }
    QoGridTextView::OnMouse(cell, offset, action, button, keyFlags);
}

// Checks the text against the list before the base class stores it. In mode 0 any text passes; in
// the others it must equal an item exactly, case included. An empty text is checked only in mode
// 2. With the items "Red" and "Blue", "red" is refused in mode 1, while "" passes there.
bool QoGridComboView::ValidateEdit(QoGridCellPos cell, bool commit, bool force)
{
    const int mode = GetValidationMode(cell);
    if (commit && mode != 0 && m_editor != nullptr)
    {
        const std::u16string text = GetEditText();
        if (!text.empty() || mode == 2)
        {
            bool found = false;
            const int count = GetItemCount(cell);
            for (int row = 0; row < count && !found; ++row)
                found = qo_gridcombo_detail::View(GetItemText(cell, row)) == text;
            if (!found)
            {
                // Not a value of the list: the edit ends without storing.
                MessageBeep(MB_ICONERROR);
                commit = false;
            }
        }
    }
    return QoGridTextView::ValidateEdit(cell, commit, force);
}

void QoGridComboView::OnEditBegun(QoGridCellPos cell)
{
    QoGridTextView::OnEditBegun(cell);
    if (QoGridComboViewEdit* editor = GetComboEditor())
    {
        // Even a list that stays closed is moved to the text's row, so that the first arrow key
        // starts from the right item.
        if (OpensListOnStart(cell))
            editor->ShowList(true);
        else
            editor->SyncListToText(false);
        // The remembered place of the host holds only while the edit is starting; a list opened
        // later asks for it again.
        editor->ForgetHostOrigin();
    }
    // The cell now holds the editor and, with a button, the button's state: nothing else changed.
    if (QoGrid* grid = GetGrid(); grid != nullptr && grid->GetSafeHwnd() != nullptr)
    {
        const CRect rect = grid->GetCellInvalidateRect(cell);
        grid->InvalidateRect(&rect, FALSE);
    }
}

void QoGridComboView::OnEditEnded(QoGridCellPos cell)
{
    QoGridTextView::OnEditEnded(cell);
    if (QoGrid* grid = GetGrid(); grid != nullptr && grid->GetSafeHwnd() != nullptr)
    {
        const CRect rect = grid->GetCellInvalidateRect(cell);
        grid->InvalidateRect(&rect, TRUE);
    }
}

// Called for changes to the text, by typing or through TakeListItem. Only this path passes true to
// SyncListToText, so only here can the text be completed.
void QoGridComboView::OnEditUpdate()
{
    QoGridTextView::OnEditUpdate();
    if (QoGridComboViewEdit* editor = GetComboEditor())
        editor->SyncListToText(true);
}

// Keeps the list at the editor when the grid moves it. The place is worked out as in ShowList, but
// from the info passed in, and a hidden list is moved as well.
void QoGridComboView::OnEditorMoved(QoGridCellPos cell, const CRect& editorInfo)
{
    QoGridTextView::OnEditorMoved(cell, editorInfo);
    QoGridComboViewEdit* editor = GetComboEditor();
    QoGrid* grid = GetGrid();
    if (editor == nullptr || grid == nullptr || editor->GetItemCount() == 0 ||
        editor->GetListGrid() == nullptr)
        return;
    CRect content = grid->GetEditorRect();
    content.OffsetRect(editorInfo.left, editorInfo.top);
    content.right = content.left + editorInfo.Width();
    content.bottom = content.top + editorInfo.Height();
    CRect drop = GetDropDownRect(cell, content);
    GetHostWindow(cell)->ClientToScreen(&drop);
    editor->GetListGrid()->MoveWindow(&drop, TRUE);
}

QoGridTextViewEdit* QoGridComboView::CreateEditWindow(QoGridCellPos cell)
{
    return new QoGridComboViewEdit(GetGrid(), cell, this);
}

// The editor takes ownership of the grid made here, and likewise of the text view from
// CreateListTextView. A derived view can supply its own kinds.
QoGridComboViewListGrid* QoGridComboView::CreateListGrid(QoGridComboViewEdit* editor)
{
    return new QoGridComboViewListGrid(editor);
}

QoGridComboViewListTextView* QoGridComboView::CreateListTextView(QoGridComboViewEdit* editor)
{
    return new QoGridComboViewListTextView(editor);
}

bool QoGridComboView::IsReadOnlyText(QoGridCellPos)
{
    return false;
}

int QoGridComboView::GetItemCount(QoGridCellPos)
{
    // With no items the editor creates no list at all; a derived view gives the count here and the
    // texts in GetItemText.
    return 0;
}

// Items should come in ascending order without regard to case, as the last search pass of
// SyncListToText stops at the first one that does not sort before the text.
const char16_t* QoGridComboView::GetItemText(QoGridCellPos, int)
{
    return u"";
}

// Returns the list's rectangle in the host window's client coordinates; callers turn it into
// screen coordinates. The width comes from the texts or the cell. The height starts at the most
// rows allowed and shrinks until the list fits below the cell or, failing that, above it.
CRect QoGridComboView::GetDropDownRect(QoGridCellPos cell, const CRect& contentRect)
{
    CRect r = contentRect;
    r.InflateRect(1, 1);
    QoGrid* grid = GetGrid();
    const int count = GetItemCount(cell);
    if (grid == nullptr)
        return r;
    if (SizesListToTexts(cell))
    {
        const int sum = MeasureItemTexts(cell);
        // The two extra pixels make room for the border. When there is nothing to measure, the
        // width stays that of the cell.
        if (sum != 0)
            r.right = r.left + sum + 2;
    }
    if (ListAtLeastCellWide(cell))
        r.right = std::max(r.right, contentRect.right);
    r.right += GetButtonWidth(cell);
    CWnd* host = GetHostWindow(cell);
    CRect client;
    host->GetClientRect(&client);
    if (host != grid)
    {
        grid->ClientToScreen(&r);
        host->ScreenToClient(&r);
        // In another host the list is pushed back inside, first from the right edge and then from
        // the left. The left comes last, so a list wider than the host still shows the beginning
        // of its items.
        if (r.right > client.right)
            r.OffsetRect(client.right - r.right, 0);
        if (r.left < client.left)
            r.OffsetRect(client.left - r.left, 0);
    }
    CRect content = contentRect;
    if (host != grid)
    {
        grid->ClientToScreen(&content);
        host->ScreenToClient(&content);
    }
    int rows = std::min(count, GetMaxVisibleItems(cell));
    const int rowHeight = GetTextHeight(cell, 0) + 2;
    // With rows 18 high, ten of them, a cell from 282 to 300 and a client area from 0 to 400, the
    // list would end at 483 below the cell, so it goes above, from 100 to 282. The loop always
    // ends, since every round takes away a row until three or fewer are left.
    for (;;)
    {
        const int h = rows * rowHeight;
        const int belowTop = content.bottom + 1;
        if (belowTop + h + 2 <= client.bottom)
            return CRect(r.left, belowTop, r.right, belowTop + h + 2);
        const int aboveTop = content.top - h - 2;
        if (aboveTop >= client.top)
            return CRect(r.left, aboveTop, r.right, content.top);
        // At three rows the list opens below even where it does not fit.
        if (rows <= 3)
            return CRect(r.left, belowTop, r.right, belowTop + h + 2);
        --rows;
    }
}

// Returns the sum over the columns of each one's widest text plus 2: with widest texts of 40 and
// 60 that is 104. Measuring every item is slow, so the last result is kept and checked in two
// steps: by the edit's serial, without reading the items, and then by a fingerprint of all texts.
// Both also need the same counts and font.
int QoGridComboView::MeasureItemTexts(QoGridCellPos cell)
{
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return 0;
    const int count = std::max(0, GetItemCount(cell));
    const int columns = std::max(0, GetColumnCount(cell));
    CFont* font = GetFont(cell);
    // Zeroed first, because the whole structure is later compared byte by byte.
    LOGFONTW logFont{};
    const bool hasFont = font != nullptr && font->m_hObject != nullptr && font->GetLogFont(&logFont) != 0;
    MeasuredTexts& known = m_measured;
    const bool sameFont =
        known.hasFont == hasFont && (!hasFont || std::memcmp(&known.font, &logFont, sizeof logFont) == 0);
    const QoGridComboViewEdit* editor = GetComboEditor();
    // Zero means that this cell is not being edited; the quick check is then skipped and the texts
    // are read.
    const uint64_t edit = editor != nullptr && editor->m_cell == cell ? editor->GetEditSerial() : 0;
    // Within one edit the texts are taken as unchanged once checked; only the counts and the font
    // are compared.
    if (edit != 0 && known.valid && known.checkedEdit == edit && known.count == count &&
        known.columns == columns && sameFont)
        return known.width;
    const uint64_t fingerprint = qo_gridcombo_detail::Fingerprint(
        columns, count, [&](int column, int row) { return GetItemCellText(cell, row, column); });
    if (known.valid && known.count == count && known.columns == columns && known.fingerprint == fingerprint &&
        sameFont)
    {
        // The texts were read and found unchanged, so further calls in this edit can take the
        // quick way out.
        known.checkedEdit = edit;
        return known.width;
    }
    CClientDC dc(grid);
    CFont* old = dc.SelectObject(font);
    int sum = 0;
    for (int column = 0; column < columns; ++column)
    {
        int widest = 0;
        for (int row = 0; row < count; ++row)
        {
            std::u16string_view text = qo_gridcombo_detail::View(GetItemCellText(cell, row, column));
            CRect measured(0, 0, 0, 0);
            // DT_NOPREFIX makes an ampersand count as a character of its own rather than as a mark
            // for the next letter.
            dc.DrawText(text.data(), int(text.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            widest = std::max(widest, int(measured.Width()));
        }
        sum += widest + 2;
    }
    dc.SelectObject(old);
    // A font that cannot tell its description could change unseen: nothing is kept for it.
    known.valid = font == nullptr || hasFont;
    known.hasFont = hasFont;
    known.font = logFont;
    known.count = count;
    known.columns = columns;
    known.fingerprint = fingerprint;
    known.width = sum;
    known.checkedEdit = edit;
    return sum;
}

int QoGridComboView::GetMaxVisibleItems(QoGridCellPos)
{
    return 10;
}

bool QoGridComboView::SizesListToTexts(QoGridCellPos cell)
{
    // Without a button the list is as wide as its texts; with one it is as wide as the cell.
    return !ShowsButton(cell);
}

bool QoGridComboView::ListAtLeastCellWide(QoGridCellPos)
{
    return false;
}

// The list's pop-up belongs to this window and is kept within its client area where it fits.
// Returning a window other than the grid also makes the list hold the mouse while it is shown,
// through IsHostedElsewhere.
CWnd* QoGridComboView::GetHostWindow(QoGridCellPos)
{
    return GetGrid();
}

bool QoGridComboView::IsHostedElsewhere(QoGridCellPos cell)
{
    return GetHostWindow(cell) != GetGrid();
}

bool QoGridComboView::SyncsTextWithList(QoGridCellPos)
{
    return true;
}

int QoGridComboView::GetColumnCount(QoGridCellPos)
{
    return 1;
}

const char16_t* QoGridComboView::GetItemCellText(QoGridCellPos cell, int row, int)
{
    // The column is ignored, so a view with more than one column must override this, or each
    // column would show the same text.
    return GetItemText(cell, row);
}

bool QoGridComboView::AutoSizesColumns(QoGridCellPos)
{
    return false;
}

COLORREF QoGridComboView::GetItemCellTextColor(QoGridCellPos cell, int row, int column)
{
    return GetItemTextColor(cell, row, column);
}

COLORREF QoGridComboView::GetItemTextColor(QoGridCellPos cell, int, int)
{
    // The edited cell's text colour, but not the selection's: the edited cell is mostly drawn
    // selected, and on the list's window background the selection's text colour hides the items.
    const COLORREF color = GetTextColor(cell);
    // A colour that merely equals the selection's is replaced only if the cell is in fact drawn
    // selected.
    if (color != GetSysColor(COLOR_HIGHLIGHTTEXT) || !IsDrawnSelected(cell))
        return color;
    QoGrid* grid = GetGrid();
    return grid == nullptr || grid->IsWindowEnabled() ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
}

bool QoGridComboView::ShowsButton(QoGridCellPos)
{
    return false;
}

bool QoGridComboView::OpensListOnStart(QoGridCellPos cell)
{
    // The list opens with the edit unless the cell has both a button to open it and a text that
    // can be typed.
    return !(ShowsButton(cell) && !IsReadOnlyText(cell));
}

int QoGridComboView::GetValidationMode(QoGridCellPos)
{
    return 0;
}

int QoGridComboView::GetButtonWidth(QoGridCellPos)
{
    return m_buttonWidth;
}

bool QoGridComboView::HitButton(QoGridCellPos cell, CPoint offset)
{
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return false;
    // Only the horizontal place counts, measured from the cell's left edge: in a cell 100 wide
    // with a button of 17, every offset from 83 on is a hit.
    return offset.x >= grid->GetCellRect(cell, false).Width() - GetButtonWidth(cell);
}

bool QoGridComboView::IsButtonPressed(QoGridCellPos cell)
{
    return cell == m_sunkenCell;
}

// Settles the button after ShowList. When the list opens without holding the mouse, nothing
// changes, as the grid will see the release itself. When it opens holding the mouse, the press is
// dropped but the button stays sunken. When it closes, both are cleared and the cell is redrawn
// with its button raised.
void QoGridComboView::OnListShown(QoGridCellPos cell, bool shown, bool holdsMouse)
{
    // The grid never sees the release of a press that the list's hold on the mouse cut short; a press
    // left pending would make the next press on the button only raise it.
    if (shown && !holdsMouse)
        return;
    m_pressedCell = QoGridNoCell;
    if (shown)
        return;
    m_sunkenCell = QoGridNoCell;
    if (QoGrid* grid = GetGrid(); grid != nullptr && grid->GetSafeHwnd() != nullptr)
        grid->RedrawCell(cell, false);
}
