#include "gui/textview/QoTextCompletionList.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

namespace
{
wxString CompletionToWx(const QoString& text)
{
    std::wstring wide;
    const std::u16string_view units = text.View();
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

wxColour CompletionColour(COLORREF c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::u16string_view StripCompletionWordChars(std::u16string_view text, std::u16string_view wordChars)
{
    while (!text.empty() && wordChars.find(text.front()) != std::u16string_view::npos)
        text.remove_prefix(1);
    return text;
}

bool CompletionStartsWith(std::u16string_view text, std::u16string_view word, bool ignoreCase)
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

// The owner-drawn rows. A click picks without taking the focus from the editor.
class QoCompletionListBox : public wxVListBox
{
public:
    QoCompletionListBox(wxWindow* parent, QoTextCompletionList& owner)
        : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), list(owner)
    {
        Bind(wxEVT_LEFT_DOWN, &QoCompletionListBox::OnPress, this);
        Bind(wxEVT_LEFT_DCLICK, &QoCompletionListBox::OnPress, this);
        Bind(wxEVT_LEFT_UP, &QoCompletionListBox::OnRelease, this);
    }
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override
    {
        const QoCompletionRecord* record = list.GetRecord(static_cast<int>(n));
        if (record == nullptr)
            return;
        const bool selected = IsSelected(n);
        dc.SetFont(GetFont());
        dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                      : CompletionColour(record->textColor));
        dc.DrawText(CompletionToWx(record->text), rect.x + 3,
                    rect.y + (rect.height - dc.GetCharHeight()) / 2);
    }
    wxCoord OnMeasureItem(size_t) const override { return list.itemHeight; }

private:
    // The press selects; the release on the same row picks, so that the list goes away only once
    // the button is up again.
    void OnPress(wxMouseEvent& event)
    {
        pressed = VirtualHitTest(event.GetPosition().y);
        if (pressed != wxNOT_FOUND)
            SetSelection(pressed);
    }
    void OnRelease(wxMouseEvent& event)
    {
        const int row = VirtualHitTest(event.GetPosition().y);
        const bool same = row != wxNOT_FOUND && row == pressed;
        pressed = wxNOT_FOUND;
        if (same && list.pick)
            list.pick(row);
    }
    int pressed = wxNOT_FOUND;

    QoTextCompletionList& list;
};

QoTextCompletionList::QoTextCompletionList() = default;

QoTextCompletionList::~QoTextCompletionList()
{
    Hide();
}

wxSize QoTextCompletionList::DesiredSize(const wxFont& font) const
{
    int widest = 0;
    int averageWidth = 8;
    if (editor)
    {
        wxClientDC dc(editor.get());
        dc.SetFont(font);
        averageWidth = dc.GetCharWidth();
        // The component's average width plus a third, as its own list measures.
        averageWidth += averageWidth / 3;
        for (const QoCompletionRecord& record : records)
            widest = std::max(widest, dc.GetTextExtent(CompletionToWx(record.text)).GetWidth());
        widest += dc.GetTextExtent(wxS(" ")).GetWidth() + 3;
    }
    const int count = static_cast<int>(records.size());
    const int rows = count > 0 && count <= visibleRows ? count : visibleRows;
    int width = std::max(widest + 2, 8 * averageWidth);
    if (count > visibleRows)
        width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    return wxSize(width, rows * itemHeight + 2);
}

wxRect QoTextCompletionList::Place(const wxPoint& anchor, int lineHeight, const wxSize& desired,
                                   int rowHeight, const wxRect& workArea)
{
    wxRect rect(anchor.x, anchor.y + lineHeight, desired.GetWidth(), desired.GetHeight());
    if (!workArea.IsEmpty())
    {
        if (rect.GetRight() > workArea.GetRight())
            rect.x -= rect.GetRight() - workArea.GetRight();
        rect.x = std::max(rect.x, workArea.x);
        // Below the caret line, cut to the bottom in whole rows; above it only when not one row
        // would show below.
        const int room = workArea.GetBottom() + 1 - rect.y;
        if (rect.height > room && rowHeight > 0)
        {
            if (room >= rowHeight + 2)
                rect.height = (room - 2) / rowHeight * rowHeight + 2;
            else
                rect.y = std::max(workArea.y, anchor.y - rect.height);
        }
    }
    return rect;
}

int QoTextCompletionList::FindByWord(const std::vector<QoCompletionRecord>& records, std::u16string_view word,
                                     std::u16string_view wordChars)
{
    word = StripCompletionWordChars(word, wordChars);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < records.size(); ++i)
        {
            std::u16string_view text = records[i].text.View();
            if (records[i].matchOffset >= 0)
                text = text.substr(std::min(text.size(), static_cast<size_t>(records[i].matchOffset)));
            if (CompletionStartsWith(StripCompletionWordChars(text, wordChars), word, pass == 1))
                return static_cast<int>(i);
        }
    return -1;
}

void QoTextCompletionList::Show(wxWindow* editorWindow, std::vector<QoCompletionRecord> entries,
                                const wxPoint& wordStart, int lineHeight, const wxFont& font)
{
    Hide();
    if (editorWindow == nullptr)
        return;
    records = std::move(entries);
    editor = editorWindow;
    itemHeight = std::max(lineHeight, 4);
    auto* window = new wxPopupWindow(editorWindow, wxBORDER_SIMPLE);
    popup = window;
    box = new QoCompletionListBox(window, *this);
    box->SetFont(font);
    box->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    box->SetSelectionBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    box->SetItemCount(records.size());
    box->SetSelection(-1);
    const wxSize size = DesiredSize(font);
    const int display = wxDisplay::GetFromPoint(wordStart);
    const wxRect work =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxRect rect = Place(wordStart, lineHeight, size, itemHeight, work);
    window->SetSize(rect);
    box->SetSize(window->GetClientSize());
    window->Show();
    // The list never has the focus: once the editor loses it, the list goes.
    editorWindow->Bind(wxEVT_KILL_FOCUS, &QoTextCompletionList::OnEditorFocusLost, this);
}

void QoTextCompletionList::OnEditorFocusLost(wxFocusEvent& event)
{
    event.Skip();
    // Looked at once the focus has settled: a click on the list may pass it by for a moment.
    if (wxTheApp == nullptr)
    {
        Hide();
        return;
    }
    std::weak_ptr<bool> living = alive;
    wxTheApp->CallAfter(
        [this, living]
        {
            if (living.expired() || !IsShown() || !editor)
                return;
            wxWindow* focus = wxWindow::FindFocus();
            for (wxWindow* w = focus; w != nullptr; w = w->GetParent())
                if (w == editor.get() || w == popup.get())
                    return;
            Hide();
        });
}

void QoTextCompletionList::Move(const wxPoint& wordStart, int lineHeight)
{
    if (!IsShown())
        return;
    const int display = wxDisplay::GetFromPoint(wordStart);
    const wxRect work =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    popup->SetSize(Place(wordStart, lineHeight, popup->GetSize(), itemHeight, work));
}

void QoTextCompletionList::Hide()
{
    if (editor)
        editor->Unbind(wxEVT_KILL_FOCUS, &QoTextCompletionList::OnEditorFocusLost, this);
    if (popup)
    {
        // Not at once: a click on the list may be what closes it.
        popup->Hide();
        if (wxTheApp != nullptr)
            wxTheApp->ScheduleForDestruction(popup.get());
        else
            delete popup.get();
    }
    popup = nullptr;
    box = nullptr;
    records.clear();
}

bool QoTextCompletionList::IsShown() const
{
    return popup && popup->IsShown();
}

int QoTextCompletionList::GetSelection() const
{
    if (!IsShown() || box == nullptr)
        return -1;
    const int selection = box->GetSelection();
    return selection == wxNOT_FOUND ? -1 : selection;
}

void QoTextCompletionList::Select(int index)
{
    if (!IsShown() || box == nullptr)
        return;
    if (index < 0 || index >= GetCount())
    {
        box->SetSelection(wxNOT_FOUND);
        return;
    }
    box->SetSelection(index);
}

void QoTextCompletionList::SelectByWord(std::u16string_view word)
{
    Select(FindByWord(records, word, wordChars.View()));
}

bool QoTextCompletionList::MoveSelection(int wxKey)
{
    if (!IsShown() || records.empty())
        return false;
    const int count = GetCount();
    const int page = std::max(1, std::min(visibleRows, count) - 1);
    const int current = GetSelection();
    int next = current;
    switch (wxKey)
    {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        next = current < 0 ? 0 : current - 1;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        next = current + 1;
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        next = current < 0 ? 0 : current - page;
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        next = current < 0 ? page : current + page;
        break;
    default:
        return false;
    }
    Select(std::clamp(next, 0, count - 1));
    return true;
}

const QoCompletionRecord* QoTextCompletionList::GetRecord(int index) const
{
    return index >= 0 && index < GetCount() ? &records[static_cast<size_t>(index)] : nullptr;
}

wxRect QoTextCompletionList::GetScreenRect() const
{
    return IsShown() ? popup->GetScreenRect() : wxRect();
}
