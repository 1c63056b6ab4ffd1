/*
 * Shows a popup list of completion records with an optional icon, a text and a second column, and
 * reports the row the user picks. Create builds the popup and its inner rows window, SetList
 * measures the records, and GetDesiredRect turns those measurements into a size for Show, so the
 * records must be set before the size is asked for. The rows window holds no data: it calls back
 * into the list object to draw, select and pick. Selecting a row may also open a tip with its full
 * description. The records stay in the caller's vector, which must outlive their use here.
 */
#include "gui/textview/ListBoxTwoColumn.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/vlbox.h>

#include "gui/textview/QoCompletionIcons.h"

namespace
{
constexpr int IconArea = 16;
constexpr int IconRowExtra = 20;

// One loader serves every list, held in a function-local static so that it exists at first use;
// the reference returned lets SetIconLoader replace it.
ListBoxTwoColumn::IconLoader& TheIconLoader()
{
    // The program's own pictures unless a caller supplies its own.
    static ListBoxTwoColumn::IconLoader loader = [](const QoString& name) { return QoCompletionIcon(name); };
    return loader;
}

// Turns UTF-16 into wide characters, joining each surrogate pair into one, which relies on a
// 32-bit wchar_t. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without
// its partner is passed on as it is.
wxString ListToWx(std::u16string_view units)
{
    std::wstring wide;
    wide.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        wide.push_back(static_cast<wchar_t>(c));
    }
    return wxString(wide);
}

// A COLORREF has red in its lowest byte: 0x00804020 becomes red 32, green 64, blue 128.
wxColour ListColour(COLORREF c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::u16string_view StripWordChars(std::u16string_view text, std::u16string_view wordChars)
{
    while (!text.empty() && wordChars.find(text.front()) != std::u16string_view::npos)
        text.remove_prefix(1);
    return text;
}

// Compares unit by unit, and the case mapping turns one unit into one unit, so lengths never
// shift. An empty word matches every text.
bool StartsWith(std::u16string_view text, std::u16string_view word, bool ignoreCase)
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
    {
        char16_t a = text[i];
        char16_t b = word[i];
        if (ignoreCase)
        {
            a = static_cast<char16_t>(u_toupper(a));
            b = static_cast<char16_t>(u_toupper(b));
        }
        if (a != b)
            return false;
    }
    return true;
}
} // namespace

// The inner list: fixed-height rows drawn by the list object. A click picks without taking the focus
// from the editor: the press selects, the release on the same row picks.
class ListBoxTwoColumnRows : public wxVListBox
{
public:
    ListBoxTwoColumnRows(wxWindow* parent, ListBoxTwoColumn& owner)
        : wxVListBox(parent, wxID_ANY, wxPoint(0, 0), wxSize(150, 80), wxBORDER_NONE), list(&owner)
    {
        // These handlers run before the base class's own and do not skip the event, so the base's
        // mouse handling, which would take the focus, is not reached.
        Bind(wxEVT_LEFT_DOWN, &ListBoxTwoColumnRows::OnPress, this);
        // The second press of a quick pair arrives as a double click instead of a press; without
        // this binding its release would find no pressed row and pick nothing.
        Bind(wxEVT_LEFT_DCLICK, &ListBoxTwoColumnRows::OnPress, this);
        Bind(wxEVT_LEFT_UP, &ListBoxTwoColumnRows::OnRelease, this);
    }
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // The list object is gone; the window goes a little later and draws nothing until then.
    void Detach()
    {
        // Cleared before the count changes, so that a measuring or drawing call set off by
        // SetItemCount cannot reach the list object being destroyed.
        list = nullptr;
        SetItemCount(0);
    }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override
    {
        if (list != nullptr)
            list->DrawRow(dc, rect, n, IsSelected(n));
    }
    // Left empty because DrawRow fills the whole row itself, selected or not.
    void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}
    // The fallback keeps the row height positive once the list is detached.
    wxCoord OnMeasureItem(size_t) const override { return list != nullptr ? list->itemHeight : 10; }

private:
    void OnPress(wxMouseEvent& event)
    {
        pressed = VirtualHitTest(event.GetPosition().y);
        if (pressed != wxNOT_FOUND && list != nullptr)
            list->Select(pressed);
    }
    void OnRelease(wxMouseEvent& event)
    {
        const int row = VirtualHitTest(event.GetPosition().y);
        const bool same = row != wxNOT_FOUND && row == pressed;
        // Reset before the pick, because the action behind Pick may destroy the list object and
        // detach this window. A press on row 3 released over row 4 picks nothing.
        pressed = wxNOT_FOUND;
        if (same && list != nullptr)
            list->Pick(row);
    }

    int pressed = wxNOT_FOUND;
    ListBoxTwoColumn* list;
};

ListBoxTwoColumn::ListBoxTwoColumn() = default;

ListBoxTwoColumn::~ListBoxTwoColumn()
{
    *self = nullptr;
    ShowTip(QoString(), wxPoint());
    // The rows are a child of the popup and go with it, so they are touched only while the popup
    // is still there.
    if (rows != nullptr && popup)
        rows->Detach();
    rows = nullptr;
    if (popup)
    {
        // Destruction can start inside the popup's own mouse handler, through Pick, so the window
        // is hidden now and deleted once the event is done. Without an application object there is
        // no later moment, and it is deleted at once.
        popup->Hide();
        if (wxTheApp != nullptr)
            wxTheApp->ScheduleForDestruction(popup.get());
        else
            delete popup.get();
    }
}

// Takes effect at the next SetList, and then only for records without a picture: icons already
// loaded into records stay.
void ListBoxTwoColumn::SetIconLoader(IconLoader loader)
{
    TheIconLoader() = std::move(loader);
}

void ListBoxTwoColumn::SetFont(const wxFont& newFont)
{
    font = newFont;
    if (rows != nullptr && font.IsOk())
        rows->SetFont(font);
}

void ListBoxTwoColumn::Create(wxWindow* editorWindow, const wxPoint&, int lineHeight)
{
    itemHeight = lineHeight;
    editor = editorWindow;
    // The frame is the popup's own colour around the rows: a popup gets no border drawn by the
    // window manager.
    auto* window = new wxPopupWindow(editorWindow, wxBORDER_NONE);
    window->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWFRAME));
    window->SetSize(100, 100, 150, 80);
    popup = window;
    rows = new ListBoxTwoColumnRows(window, *this);
    rows->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    if (font.IsOk())
        rows->SetFont(font);
    // The handler captures a copy of self instead of the object, since the popup can outlive the
    // list; the destructor sets the shared pointer to null, and the handler then does nothing.
    window->Bind(wxEVT_SIZE,
                 [box = self](wxSizeEvent& event)
                 {
                     event.Skip();
                     ListBoxTwoColumn* list = *box;
                     if (list != nullptr && list->rows != nullptr && list->popup)
                         list->FitRows();
                 });
}

wxRect ListBoxTwoColumn::GetDesiredRect() const
{
    wxRect rect = popup ? popup->GetScreenRect() : wxRect(100, 100, 150, 80);
    const int count = Length();
    // A short list shrinks to its rows, while an empty or a long one takes the full visible count.
    // Three rows of 16 pixels give a height of 50, the extra 2 being the frame that FitRows leaves
    // at top and bottom.
    const int shown = count > 0 && count <= visibleRows ? count : visibleRows;
    rect.height = itemHeight * shown + 2;
    rect.width = std::max(widestRow + 2, 8 * averageCharWidth);
    // A longer list scrolls, so the scroll bar gets room of its own instead of covering the second
    // column.
    if (count > visibleRows)
        rect.width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    return rect;
}

// Forgets the caller's vector without deleting it. The measurements go back to zero, as
// GetDesiredRect would otherwise size an empty list by the old rows.
void ListBoxTwoColumn::Clear()
{
    if (rows != nullptr)
        rows->SetItemCount(0);
    records = nullptr;
    widestRow = 0;
    longestText = 0;
    hasIcons = false;
    ShowTip(QoString(), wxPoint());
}

int ListBoxTwoColumn::Length() const
{
    return records != nullptr ? static_cast<int>(records->size()) : 0;
}

void ListBoxTwoColumn::Select(int index)
{
    if (rows == nullptr)
        return;
    // An index outside the list clears the selection and the tip, so callers can pass a failed
    // search result of -1 straight on.
    const int chosen = index >= 0 && index < Length() ? index : wxNOT_FOUND;
    rows->SetSelection(chosen);
    if (chosen == wxNOT_FOUND)
    {
        ShowTip(QoString(), wxPoint());
        return;
    }
    // The description of the chosen row: cut in its column (mode 1) or always (mode 2).
    ShowTip(QoString(), wxPoint());
    if (!editor || descriptionMode == 0 || !popup)
        return;
    const QoCompletionRecord& record = (*records)[static_cast<size_t>(chosen)];
    if (record.second.View().empty())
        return;
    const wxPoint origin = popup->GetScreenPosition();
    // Counted from the first visible row: row 7 with row 5 at the top and a height of 16 lies 32
    // pixels down.
    const int rowTop = (chosen - static_cast<int>(rows->GetVisibleRowsBegin())) * itemHeight;
    if (descriptionMode == 1 && listKind == 1)
    {
        const int iconArea = hasIcons ? IconArea : 0;
        // The same sum as in DrawRow; the two must stay equal, or the cut tested here would not be
        // the cut drawn, and the tip would miss its column.
        const int secondStart = iconArea + widestText + spaceWidth;
        const int room = rows->GetClientSize().GetWidth() - secondStart;
        wxClientDC dc(rows);
        dc.SetFont(rows->GetFont());
        const QoString fitted = FitSecondText(record.second, room,
                                              [&](const QoString& text)
                                              { return dc.GetTextExtent(ListToWx(text.View())).GetWidth(); });
        // The fitted text differs from the full one exactly when something was cut, so a
        // description that fits opens no tip.
        if (fitted.View() != record.second.View())
            ShowTip(record.second, wxPoint(origin.x + secondStart + spaceWidth + 1, origin.y + rowTop - 1));
    }
    else if (descriptionMode == 2)
        ShowTip(record.second, wxPoint(GetListRect().GetRight() + 1 + 6, origin.y + rowTop - 1));
}

int ListBoxTwoColumn::GetSelection() const
{
    if (rows == nullptr)
        return -1;
    const int selection = rows->GetSelection();
    return selection == wxNOT_FOUND ? -1 : selection;
}

// Ignores case and takes the first match in list order; an empty prefix finds the first record,
// and -1 means none.
int ListBoxTwoColumn::Find(std::u16string_view prefix) const
{
    for (int i = 0; i < Length(); ++i)
        if (StartsWith((*records)[static_cast<size_t>(i)].text.View(), prefix, true))
            return i;
    return -1;
}

// The buffer ends with a zero whenever it has room for one unit, even for a bad index, which gives
// an empty text. With a size of 4, "width" is cut to "wid".
void ListBoxTwoColumn::GetValue(int index, char16_t* buffer, size_t size) const
{
    if (buffer == nullptr || size == 0)
        return;
    buffer[0] = 0;
    const QoCompletionRecord* record = GetRecord(index);
    if (record == nullptr)
        return;
    const std::u16string_view text = record->text.View();
    const size_t count = std::min(text.size(), size - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = 0;
}

void ListBoxTwoColumn::SetList(std::vector<QoCompletionRecord>* list, wxWindow* editorWindow,
                               const wxFont& listFont, int minSecond)
{
    hasIcons = false;
    // The cap counts characters and only grows while the list has two columns, so successive lists
    // do not narrow the second column; the other kind of list resets it to 0.
    secondCap = listKind == 1 ? std::max(secondCap, minSecond) : 0;
    records = list;
    if (!editor)
        editor = editorWindow;
    if (listFont.IsOk())
        SetFont(listFont);
    widestText = 0;
    widestRow = 0;
    longestText = 0;
    if (editor && records != nullptr)
    {
        wxClientDC dc(editor.get());
        dc.SetFont(font.IsOk() ? font : editor->GetFont());
        spaceWidth = dc.GetTextExtent(wxS(" ")).GetWidth();
        // The cap in pixels, as that many letters M: a cap of 20 with an M of 9 pixels limits the
        // second column to 180.
        capWidth = dc.GetTextExtent(wxString(static_cast<size_t>(secondCap), wxT('M'))).GetWidth();
        for (QoCompletionRecord& record : *records)
        {
            widestText = std::max(widestText, dc.GetTextExtent(ListToWx(record.text.View())).GetWidth());
            const int second =
                listKind == 1
                    ? std::min(dc.GetTextExtent(ListToWx(record.second.View())).GetWidth(), capWidth)
                    : 0;
            // The picture is stored in the caller's record, so setting the same records again does
            // not load it again. A record that brings its own picture keeps it.
            if (!record.icon.IsOk() && !record.iconName.View().empty() && TheIconLoader())
                record.icon = TheIconLoader()(record.iconName);
            int row = second + widestText + spaceWidth;
            if (record.icon.IsOk())
            {
                hasIcons = true;
                row += IconRowExtra;
            }
            widestRow = std::max(widestRow, row);
            longestText = std::max(longestText, static_cast<int>(record.text.View().size()));
        }
    }
    if (rows != nullptr)
    {
        rows->SetItemCount(static_cast<size_t>(Length()));
        // The new list starts with nothing selected: an index kept from the old list would point
        // at an unrelated record.
        rows->SetSelection(wxNOT_FOUND);
        rows->Refresh();
    }
}

// The pointer leads into the caller's vector and holds only until that vector is resized or
// replaced.
QoCompletionRecord* ListBoxTwoColumn::GetRecord(int index) const
{
    return index >= 0 && index < Length() ? &(*records)[static_cast<size_t>(index)] : nullptr;
}

// Tries all records with exact case before trying any without, so a better match further down
// wins. For the word "$Na" and the strip character "$", the records "$name" and "$Name" give index
// 1; "$na" would give 0. If stripping leaves the word empty, the first record matches.
int ListBoxTwoColumn::FindByWord(const std::vector<QoCompletionRecord>& list, std::u16string_view word,
                                 std::u16string_view chars)
{
    word = StripWordChars(word, chars);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < list.size(); ++i)
        {
            std::u16string_view text = list[i].text.View();
            // A non-negative offset skips a leading part: "xs:string" with offset 3 is matched as
            // "string". The minimum keeps an offset past the end from throwing in substr and
            // leaves an empty text.
            if (list[i].matchOffset >= 0)
                text = text.substr(std::min(text.size(), static_cast<size_t>(list[i].matchOffset)));
            if (StartsWith(StripWordChars(text, chars), word, pass == 1))
                return static_cast<int>(i);
        }
    return -1;
}

void ListBoxTwoColumn::SelectByWord(std::u16string_view word)
{
    if (records == nullptr)
        return;
    const int found = FindByWord(*records, word, wordChars.View());
    Select(found);
    if (found >= 0 && rows != nullptr)
        rows->ScrollToRow(static_cast<size_t>(found));
}

void ListBoxTwoColumn::FitRows()
{
    if (rows == nullptr || !popup)
        return;
    const wxSize size = popup->GetClientSize();
    // Leaves one pixel of the popup's background visible on each side as the frame. A popup
    // smaller than that gives size 0, not a negative one.
    rows->SetSize(1, 1, std::max(size.x - 2, 0), std::max(size.y - 2, 0));
}

wxRect ListBoxTwoColumn::GetListRect() const
{
    return rows != nullptr ? rows->GetScreenRect() : wxRect();
}

void ListBoxTwoColumn::Show(const wxRect& screen)
{
    if (!popup)
        return;
    popup->SetSize(screen);
    // Called directly as well, because setting an unchanged size need not send the size event that
    // otherwise fits the rows.
    FitRows();
    popup->Show();
}

void ListBoxTwoColumn::Hide()
{
    ShowTip(QoString(), wxPoint());
    if (popup)
        popup->Hide();
}

bool ListBoxTwoColumn::IsShown() const
{
    return popup && popup->IsShown();
}

wxWindow* ListBoxTwoColumn::GetInnerList() const
{
    return rows;
}

QoString ListBoxTwoColumn::FitSecondText(const QoString& text, int room,
                                         const std::function<int(const QoString&)>& measure)
{
    if (measure(text) <= room)
        return text;
    std::u16string cut(text.View());
    // Removes units from the end until the rest fits, then two more to make space for the dots.
    // With 10 pixels a letter and room for 50, "ABCDEFGH" is cut to "ABCDE" and becomes "ABC...".
    // When two or fewer units fit, the dots alone remain, even if they are wider than the room.
    while (!cut.empty() && measure(QoString(cut.c_str())) > room)
        cut.pop_back();
    cut.resize(cut.size() > 2 ? cut.size() - 2 : 0);
    cut += u"...";
    return QoString(cut.c_str());
}

void ListBoxTwoColumn::DrawRow(wxDC& dc, const wxRect& rect, size_t index, bool selected)
{
    const QoCompletionRecord* record = GetRecord(static_cast<int>(index));
    if (record == nullptr)
        return;
    const wxColour background =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
    // An override of -1 means none, and the record's own colour is used. A selected row ignores
    // both, so that its text stays readable on the highlight.
    const wxColour text =
        selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                 : ListColour(textColourOverride == -1 ? record->textColor
                                                       : static_cast<COLORREF>(textColourOverride));
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetFont(rows != nullptr ? rows->GetFont() : font);
    // If one record has a picture, every row keeps the icon area, so the texts stay in line.
    const int iconArea = hasIcons ? IconArea : 0;
    if (hasIcons && record->icon.IsOk())
        dc.DrawBitmap(record->icon, rect.x + 1, rect.y, true);
    const int textY = rect.y + (rect.height - dc.GetCharHeight()) / 2;
    dc.SetTextForeground(text);
    dc.DrawText(ListToWx(record->text.View()), rect.x + iconArea + 3, textY);
    if (listKind == 1)
    {
        const int secondStart = iconArea + widestText + spaceWidth;
        if (!selected)
            dc.SetTextForeground(ListColour(secondColourOverride == -1
                                                ? record->secondColor
                                                : static_cast<COLORREF>(secondColourOverride)));
        const QoString fitted =
            FitSecondText(record->second, rect.width - secondStart,
                          [&](const QoString& t) { return dc.GetTextExtent(ListToWx(t.View())).GetWidth(); });
        dc.DrawText(ListToWx(fitted.View()), rect.x + secondStart, textY);
    }
    if (selected)
    {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
        // The dotted frame starts after the icon area and surrounds the texts alone.
        dc.DrawRectangle(wxRect(rect.x + iconArea, rect.y, rect.width - iconArea, rect.height));
    }
}

// An empty text means hide. A handler, when set, takes over showing and hiding, and no window is
// made here. Otherwise each non-empty text makes a new window, so the previous tip has to be
// hidden first, as Select does with its empty call.
void ListBoxTwoColumn::ShowTip(const QoString& text, const wxPoint& screen)
{
    tipText = text;
    tipPoint = text.View().empty() ? wxPoint() : screen;
    if (tipHandler)
    {
        tipHandler(text, screen);
        return;
    }
    if (text.View().empty())
    {
        if (tipWindow)
        {
            tipWindow->Hide();
            if (wxTheApp != nullptr)
                wxTheApp->ScheduleForDestruction(tipWindow.get());
            else
                delete tipWindow.get();
        }
        tipWindow = nullptr;
        return;
    }
    if (!popup)
        return;
    // A plain tip of the list's own beside the popup.
    auto* tip = new wxPopupWindow(popup.get(), wxBORDER_SIMPLE);
    tip->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    auto* label = new wxStaticText(tip, wxID_ANY, ListToWx(text.View()), wxPoint(3, 1));
    label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    if (font.IsOk())
        label->SetFont(font);
    const wxSize size = label->GetBestSize();
    // The margins match the label's place at (3, 1): 3 pixels on either side and 1 above and
    // below.
    tip->SetSize(screen.x, screen.y, size.x + 6, size.y + 2);
    tip->Show();
    tipWindow = tip;
}

void ListBoxTwoColumn::Pick(int row)
{
    // Selecting first lets the action read the picked row through GetSelection.
    Select(row);
    // The action may end the list: it runs from a copy.
    const Action action = pickAction;
    if (action)
        action(pickData);
}
