/*
 * Shows rows of icons and texts by pairing a toolkit list with a list box that holds the entries,
 * the selection and the row height. Painting runs from the toolkit through PaintRow to DrawItem,
 * measuring through ItemHeight to MeasureItem. Keys, presses and focus changes go the other way:
 * Forward turns them into messages, and DefWindowProc answers with MoveSelection where they move
 * the selection. m_defaultReached carries back to Forward whether the toolkit may go on with the
 * event. m_selected is the selection that counts; the toolkit's own is set from it.
 */
#include "gui/reldisp/QoRelDispIconListbox.h"

#include "platform/mfc/Icons.h"

#include <wx/vlbox.h>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(QoRelDispIconListbox, CListBox)

// The toolkit's virtual list: it scrolls and asks for rows; the list box draws and measures them.
class QoRelDispIconListNative : public wxVListBox
{
public:
    QoRelDispIconListNative(wxWindow* parent, QoRelDispIconListbox* owner,
                            std::weak_ptr<QoNativeControl*> token)
        : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_owner(owner),
          m_token(std::move(token))
    {
    }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override
    {
        if (Alive())
            m_owner->PaintRow(dc, rect, n);
    }
    // DrawItem fills the whole row itself, selected or not.
    void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}
    // The fallback of 16 keeps the height positive when the owner can no longer be asked.
    wxCoord OnMeasureItem(size_t) const override { return Alive() ? m_owner->ItemHeight() : 16; }

private:
    // The toolkit's list can be asked to paint or measure after its owner is gone. An expired
    // token and an emptied slot both mean that m_owner must not be touched.
    bool Alive() const
    {
        auto self = m_token.lock();
        return self && *self != nullptr;
    }
    QoRelDispIconListbox* m_owner;
    std::weak_ptr<QoNativeControl*> m_token;
};

// m_rowHeight keeps its old value here; the new icon size reaches the row height at the next
// ComputeSize.
void QoRelDispIconListbox::SetIconSize(int width, int height)
{
    m_iconWidth = width;
    m_iconHeight = height;
    // Before the native control is made m_native is null and the cast gives null too, so the size
    // can be set ahead of the window.
    if (auto* list = dynamic_cast<wxVListBox*>(m_native))
        list->RefreshAll();
}

// The entry is stored only once the base list has taken the string, so a refused row leaves
// m_entries as it was. The row height and width are not measured again; call ComputeSize after
// adding rows.
int QoRelDispIconListbox::AddEntry(const QoString& text, HICON icon)
{
    const int index = AddString(text.c_str());
    if (index < 0)
        return index;
    m_entries.push_back({icon, text});
    if (auto* list = dynamic_cast<wxVListBox*>(m_native))
        list->SetItemCount(m_entries.size());
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return index;
}

// Takes the larger of scaled icon height and text height plus 6, then adds 1 for the row. With a
// 16 by 16 icon, zoom 1.5 and three texts at most 40 wide and 13 high, the height is max(24, 19) =
// 24, the row 25, the width 24 + 40 + 6 = 70 and the result 70 by 75. Without icons the width
// shrinks but the icon height still counts.
SIZE QoRelDispIconListbox::ComputeSize(CFont* font)
{
    int height = int(float(m_iconHeight) * m_zoom);
    int width = m_showIcons ? int(float(m_iconWidth) * m_zoom) : 0;
    const UINT flags = DT_EDITCONTROL | DT_CALCRECT | DT_SINGLELINE | DT_VCENTER |
                       ((GetStyle() & LBS_USETABSTOPS) != 0 ? DT_EXPANDTABS : 0);
    // Before the window exists the texts are measured on a memory surface.
    std::unique_ptr<CDC> surface;
    if (QoGetWxWindow() != nullptr)
        surface = std::make_unique<CClientDC>(this);
    else
    {
        surface = std::make_unique<CDC>();
        surface->CreateCompatibleDC(nullptr);
    }
    CDC& dc = *surface;
    // The font stays the caller's. The previous one is selected again below, before the surface is
    // destroyed.
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    int widest = 0;
    // The height measured by an earlier call is not taken over: the rows would grow by a pixel at
    // every placing of the list.
    for (const Entry& entry : m_entries)
    {
        RECT r{0, 0, 0, 0};
        dc.DrawText(entry.text.c_str(), int(entry.text.GetLength()), &r, flags);
        height = std::max(height, int(r.bottom - r.top) + 6);
        widest = std::max(widest, int(r.right - r.left));
    }
    // An empty list still gets a usable row height from a sample with a tall and a descending
    // letter, although the returned height is then 0.
    if (m_entries.empty())
    {
        RECT r{0, 0, 0, 0};
        dc.DrawText(u"!g", 2, &r, flags);
        height = std::max(height, int(r.bottom - r.top) + 5);
    }
    if (old != nullptr)
        dc.SelectObject(old);
    width += widest + 6;
    // Stored before RefreshAll, which may ask for row heights again: MeasureItem then finds a
    // positive value and does not come back here.
    m_rowHeight = height + 1;
    if (auto* list = dynamic_cast<wxVListBox*>(m_native))
        list->RefreshAll();
    return SIZE{width, m_rowHeight * std::min(GetMaxVisibleRows(), int(m_entries.size()))};
}

// Sends no notification; MoveSelection adds that for user input. Clearing with -1 answers 0, while
// other indexes out of range also clear the selection but answer LB_ERR.
int QoRelDispIconListbox::SetCurSel(int index)
{
    auto* list = dynamic_cast<wxVListBox*>(m_native);
    if (index < 0 || index >= int(m_entries.size()))
    {
        m_selected = -1;
        if (list != nullptr)
            list->SetSelection(wxNOT_FOUND);
        return index == -1 ? 0 : LB_ERR;
    }
    m_selected = index;
    if (list != nullptr)
        list->SetSelection(index); // also scrolls the row into view
    return index;
}

int QoRelDispIconListbox::GetTopIndex() const
{
    auto* list = dynamic_cast<wxVListBox*>(m_native);
    return list != nullptr ? int(list->GetVisibleRowsBegin()) : 0;
}

// The point is relative to this window, while rows are laid out in the native list inside it, so
// it is converted by way of screen coordinates.
int QoRelDispIconListbox::RowAt(POINT client) const
{
    auto* list = dynamic_cast<wxVListBox*>(m_native);
    wxWindow* host = QoGetWxWindow();
    if (list == nullptr || host == nullptr)
        return -1;
    const wxPoint p = list->ScreenToClient(host->ClientToScreen(wxPoint(client.x, client.y)));
    const wxSize size = list->GetClientSize();
    if (p.x < 0 || p.x >= size.x || p.y < 0 || p.y >= size.y)
        return -1;
    // The hit test looks at y alone, which is why x was checked against the client width above.
    const int row = list->VirtualHitTest(p.y);
    return row == wxNOT_FOUND || row >= int(m_entries.size()) ? -1 : row;
}

// An unselected row is filled with the background colour the context arrives with, so the caller
// must set it, as PaintRow does. Both colours are put back at the end.
void QoRelDispIconListbox::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC* dc = CDC::FromHandle(draw->hDC);
    const COLORREF oldText = dc->GetTextColor();
    const COLORREF oldBack = dc->GetBkColor();
    RECT row = draw->rcItem;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    if (selected)
    {
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        dc->FillSolidRect(&row, GetSysColor(COLOR_HIGHLIGHT));
    }
    else
        dc->FillSolidRect(&row, dc->GetBkColor());
    if ((draw->itemState & ODS_FOCUS) != 0)
    {
        // A dotted frame, every other pixel, as the system's focus rectangle.
        const COLORREF ink = dc->GetTextColor();
        // Right and bottom lie outside the row, hence the -1 on the far edges. A row from x 10 to
        // 15 gets dots at 10, 12 and 14.
        for (int x = row.left; x < row.right; x += 2)
        {
            dc->SetPixel(x, row.top, ink);
            dc->SetPixel(x, row.bottom - 1, ink);
        }
        for (int y = row.top; y < row.bottom; y += 2)
        {
            dc->SetPixel(row.left, y, ink);
            dc->SetPixel(row.right - 1, y, ink);
        }
    }
    // Cut down to whole pixels exactly as in ComputeSize, so the text starts where the measured
    // width expects it: 15 at zoom 1.5 is 22 in both.
    const int iconWidth = int(float(m_iconWidth) * m_zoom);
    const int iconHeight = int(float(m_iconHeight) * m_zoom);
    RECT text = row;
    if (m_showIcons)
        text.left += iconWidth;
    text.top += 2;
    // An index past the end, including -1 seen as unsigned, leaves just the background and a
    // possible focus frame.
    if (draw->itemID < m_entries.size())
    {
        const Entry& entry = m_entries[draw->itemID];
        dc->SetBkMode(TRANSPARENT);
        if (selected)
            dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        else if ((draw->itemState & ODS_GRAYED) != 0)
            dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        else
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        if (m_showIcons && entry.icon != nullptr)
            DrawIconEx(dc->GetSafeHdc(), row.left, row.top, entry.icon, iconWidth, iconHeight, 0, nullptr,
                       DI_NORMAL);
        UINT format = DT_SINGLELINE | DT_VCENTER;
        if ((GetStyle() & LBS_USETABSTOPS) != 0)
            format |= DT_EXPANDTABS;
        // This call draws nothing; it fits the rectangle to the text, so the drawing call below is
        // not cut at the row's right edge by its rectangle.
        dc->DrawText(entry.text.c_str(), int(entry.text.GetLength()), &text, format | DT_CALCRECT);
        dc->DrawText(entry.text.c_str(), int(entry.text.GetLength()), &text, format);
    }
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}

// Measures on first use, while m_rowHeight is still -1; later calls reuse the stored height.
void QoRelDispIconListbox::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    if (m_rowHeight <= 0)
        ComputeSize(GetListFont());
    // The measured row height already holds the scaled icon; scaling it again would make rows
    // taller than the size the list was given for them.
    measure->itemHeight = UINT(m_rowHeight > 0 ? m_rowHeight : int(float(m_iconHeight) * m_zoom));
}

// At least 1, because the paging code divides by it.
int QoRelDispIconListbox::ItemHeight()
{
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, UINT(GetDlgCtrlID()), 0, 0, 0, 0};
    MeasureItem(&measure);
    return std::max(1, int(measure.itemHeight));
}

// The subclass's font wins over the one set by WM_SETFONT. Null is possible, and PaintRow then
// keeps the context's font.
HFONT QoRelDispIconListbox::RowFont()
{
    if (CFont* font = GetListFont(); font != nullptr && font->m_hObject != nullptr)
        return static_cast<HFONT>(font->m_hObject);
    return m_windowFont;
}

void QoRelDispIconListbox::PaintRow(wxDC& dc, const wxRect& rect, size_t row)
{
    CDC cdc;
    cdc.QoAttach(&dc, false);
    cdc.SetBkColor(GetSysColor(COLOR_WINDOW));
    cdc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    if (HFONT font = RowFont())
        cdc.SelectObject(CFont::FromHandle(font));
    auto* list = dynamic_cast<wxVListBox*>(m_native);
    UINT state = 0;
    // Selection is read from m_selected, not from the toolkit's list, so the highlight agrees with
    // what LB_GETCURSEL answers.
    if (int(row) == m_selected)
        state |= ODS_SELECTED;
    if (list != nullptr && list->HasFocus() && list->IsCurrent(row))
        state |= ODS_FOCUS;
    // ODS_GRAYED is what makes DrawItem choose the grey text colour; ODS_DISABLED alone would not.
    if (!IsWindowEnabled())
        state |= ODS_DISABLED | ODS_GRAYED;
    DRAWITEMSTRUCT draw{ODT_LISTBOX,
                        UINT(GetDlgCtrlID()),
                        UINT(row),
                        ODA_DRAWENTIRE,
                        state,
                        GetSafeHwnd(),
                        cdc.GetSafeHdc(),
                        RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height},
                        0};
    DrawItem(&draw);
}

// Out-of-range targets stop at the first or last row, so callers may pass from - 1 or from + page
// unchecked. The empty list must leave first, as clamp needs an upper bound not below 0. Nothing
// is sent when the row stays the same, and the selection is set before the notification so that
// its handler reads the new one.
void QoRelDispIconListbox::MoveSelection(int index, bool notify)
{
    if (m_entries.empty())
        return;
    index = std::clamp(index, 0, int(m_entries.size()) - 1);
    if (index == m_selected)
        return;
    SetCurSel(index);
    if (notify && (GetStyle() & LBS_NOTIFY) != 0)
        Notify(LBN_SELCHANGE);
}

// Runs when a subclass has let a message through. Navigation keys are finished here and leave
// m_defaultReached false, which keeps the toolkit's list from moving as well.
LRESULT QoRelDispIconListbox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
    {
        RECT client;
        GetClientRect(&client);
        // One row less than fits, so a page keeps a row of context: 100 pixels with rows of 25
        // give 4 - 1 = 3. A very low list still moves by 1.
        const int page = std::max(1, int(client.bottom - client.top) / ItemHeight() - 1);
        const int last = int(m_entries.size()) - 1;
        const int from = m_selected;
        switch (wParam)
        {
        case VK_UP:
            MoveSelection(from < 0 ? 0 : from - 1, true);
            return 0;
        case VK_DOWN:
            // Without a selection from is -1, so this picks row 0.
            MoveSelection(from + 1, true);
            return 0;
        case VK_HOME:
            MoveSelection(0, true);
            return 0;
        case VK_END:
            MoveSelection(last, true);
            return 0;
        case VK_PRIOR:
            MoveSelection(from < 0 ? 0 : from - page, true);
            return 0;
        case VK_NEXT:
            MoveSelection(from < 0 ? 0 : from + page, true);
            return 0;
        default:
            break;
        }
        // Other keys go on to the toolkit, which needs the key-down event skipped before it
        // produces a character event.
        m_defaultReached = true;
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        SetFocus();
        // The casts to short keep the sign of coordinates left of or above the window; 0xFFFF
        // becomes -1.
        const int row = RowAt(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        if (row >= 0)
            MoveSelection(row, true);
        return 0;
    }
    case WM_SETFONT:
        // Only the handle is kept, so the font must outlive its use by this list.
        m_windowFont = reinterpret_cast<HFONT>(wParam);
        if (lParam != 0)
            Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_windowFont);
    case LB_SETCURSEL:
        // The cast turns an all-ones wParam into -1, which clears the selection.
        return SetCurSel(int(wParam));
    case LB_GETCURSEL:
        return m_selected;
    case LB_GETCOUNT:
        return LRESULT(m_entries.size());
    case LB_GETTOPINDEX:
        return GetTopIndex();
    case LB_GETITEMHEIGHT:
        return ItemHeight();
    case WM_CHAR:
    case WM_KEYUP:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        m_defaultReached = true;
        return 0;
    default:
        return CListBox::DefWindowProc(message, wParam, lParam);
    }
}

// Sends the event out as a message, then decides whether the toolkit's own handling follows. An
// arrow key is consumed, a letter is skipped onward, and a handled left press or double click is
// held back even when default handling was reached.
void QoRelDispIconListbox::Forward(wxEvent& event)
{
    std::shared_ptr<QoNativeControl*> alive = Token().lock();
    // Saved because messages nest: SetFocus during a press can raise a focus event that comes
    // through here again before the press is done.
    const bool saved = m_defaultReached;
    m_defaultReached = false;
    ++m_nativeBusy;
    const bool known = QoDispatchControlEvent(this, event);
    // The local shared pointer keeps the slot readable even if the window was destroyed; no member
    // may be touched after that, not even to lower m_nativeBusy.
    if (!alive || *alive == nullptr)
        return; // the window went away while its message ran
    --m_nativeBusy;
    const bool reached = m_defaultReached;
    m_defaultReached = saved;
    // The list's own selection moves only through the messages; focus changes go on regardless.
    if (!known || event.GetEventType() == wxEVT_SET_FOCUS || event.GetEventType() == wxEVT_KILL_FOCUS ||
        (reached && event.GetEventType() != wxEVT_LEFT_DOWN && event.GetEventType() != wxEVT_LEFT_DCLICK))
        event.Skip();
}

// The new list is a child of host, and the toolkit destroys it with its parent. The count is set
// here because entries may have been stored before this list existed.
wxWindow* QoRelDispIconListbox::MakeNative(wxWindow* host)
{
    auto* list = new QoRelDispIconListNative(host, this, Token());
    list->SetItemCount(m_entries.size());
    std::weak_ptr<QoNativeControl*> token = Token();
    // Captures the token and not this, so an event arriving after the window has gone finds no
    // target and is left to the toolkit.
    auto forward = [token](wxEvent& event)
    {
        if (auto self = token.lock(); self && *self)
            static_cast<QoRelDispIconListbox*>(*self)->Forward(event);
        else
            event.Skip();
    };
    for (const auto& type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
        list->Bind(type, [forward](wxKeyEvent& event) { forward(event); });
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK})
        list->Bind(type, [forward](wxMouseEvent& event) { forward(event); });
    for (const auto& type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        list->Bind(type, [forward](wxFocusEvent& event) { forward(event); });
    return list;
}
