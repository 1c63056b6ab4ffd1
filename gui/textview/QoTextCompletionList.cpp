/*
 * Shows a popup of completion entries at a word in an editor window, keeps it inside the display's
 * work area and closes it when the editor loses the focus. Show first removes an earlier list,
 * then keeps the records, builds a new box over them, places it and starts listening to the
 * editor. The focus stays with the editor, so the selection is moved by passing keys to
 * MoveSelection. Hide takes down the listener, the box and the records, in that order.
 */
#include "gui/textview/QoTextCompletionList.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>

QoTextCompletionList::QoTextCompletionList() = default;

// Hide also unbinds the focus handler, which refers to this object.
QoTextCompletionList::~QoTextCompletionList()
{
    Hide();
}

// With the anchor at y 100, lines of 16, rows of 20 and a work area ending at 300, a list 202 high
// starts at 116 and has room for 184, so it is cut to 9 rows, 182 high. With the anchor at y 290
// no row fits below, and the list moves up to y 88 at full height.
wxRect QoTextCompletionList::Place(const wxPoint& anchor, int lineHeight, const wxSize& desired,
                                   int rowHeight, const wxRect& workArea)
{
    wxRect rect(anchor.x, anchor.y + lineHeight, desired.GetWidth(), desired.GetHeight());
    if (!workArea.IsEmpty())
    {
        if (rect.GetRight() > workArea.GetRight())
            rect.x -= rect.GetRight() - workArea.GetRight();
        // Applied after the shift to the left, so a list wider than the work area keeps its left
        // edge in view.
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
    return ListBoxTwoColumn::FindByWord(records, word, wordChars);
}

// A null editor window just closes the current list.
void QoTextCompletionList::Show(wxWindow* editorWindow, std::vector<QoCompletionRecord> entries,
                                const wxPoint& wordStart, int lineHeight, const wxFont& font)
{
    Hide();
    if (editorWindow == nullptr)
        return;
    records = std::move(entries);
    editor = editorWindow;
    // A height of zero or less would stop Place from fitting the list in whole rows.
    itemHeight = std::max(lineHeight, 4);
    box = std::make_unique<ListBoxTwoColumn>();
    box->SetListKind(listKind);
    box->SetDescriptionMode(descriptionMode);
    box->SetVisibleRows(visibleRows);
    box->SetWordChars(wordChars);
    {
        wxClientDC dc(editorWindow);
        dc.SetFont(font);
        box->SetAverageCharWidth(dc.GetCharWidth());
    }
    box->SetFont(font);
    box->Create(editorWindow, wordStart, itemHeight);
    // Lets the action find out that this object has gone before it touches any member.
    std::weak_ptr<bool> living = alive;
    box->SetDoubleClickAction(
        [this, living](void*)
        {
            if (living.expired() || !box || !pick)
                return;
            const int selection = box->GetSelection();
            if (selection >= 0)
                pick(selection);
        },
        nullptr);
    // The box is given the address of records, so they must not be replaced while it is in use.
    box->SetList(&records, editorWindow, font, secondWidth);
    const wxRect desired = box->GetDesiredRect();
    // Above or below the caret line by the work area of the caret's display.
    const int display = wxDisplay::GetFromPoint(wordStart);
    // A point on no display falls back to the first one.
    const wxRect work =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    box->SetMonitorOrigin(work.x, work.y);
    box->Show(Place(wordStart, lineHeight, desired.GetSize(), itemHeight, work));
    // No entry is chosen at first; a double click or MoveSelection sees this as a negative
    // selection.
    box->Select(-1);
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
    // The object may be destroyed before the deferred call runs, so the call tests this first.
    std::weak_ptr<bool> living = alive;
    wxTheApp->CallAfter(
        [this, living]
        {
            if (living.expired() || !IsShown() || !editor)
                return;
            // Focus on the editor, the popup or a child of either keeps the list open. Focus
            // nowhere in this program gives null, and the list closes.
            wxWindow* focus = wxWindow::FindFocus();
            for (wxWindow* w = focus; w != nullptr; w = w->GetParent())
                if (w == editor.get() || (box && w == box->GetPopup()))
                    return;
            Hide();
        });
}

// Keeps the popup's present size, so a list that was cut to fit stays cut at the new place.
void QoTextCompletionList::Move(const wxPoint& wordStart, int lineHeight)
{
    if (!IsShown())
        return;
    const int display = wxDisplay::GetFromPoint(wordStart);
    const wxRect work =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    box->Show(Place(wordStart, lineHeight, box->GetPopup()->GetSize(), itemHeight, work));
}

// May be called with nothing shown: the editor is remembered after a hide, and unbinding a handler
// that is no longer bound has no effect.
void QoTextCompletionList::Hide()
{
    if (editor)
        editor->Unbind(wxEVT_KILL_FOCUS, &QoTextCompletionList::OnEditorFocusLost, this);
    // The box's popup goes once the events of the moment are done: a click on the list may be what
    // closes it.
    if (box)
        box->Hide();
    // The box goes before the records it was given by address.
    box.reset();
    records.clear();
}

bool QoTextCompletionList::IsShown() const
{
    return box && box->IsShown();
}

int QoTextCompletionList::GetSelection() const
{
    return IsShown() ? box->GetSelection() : -1;
}

void QoTextCompletionList::Select(int index)
{
    if (IsShown())
        box->Select(index);
}

void QoTextCompletionList::SelectByWord(std::u16string_view word)
{
    if (IsShown())
        box->SelectByWord(word);
}

// Returns true only for a key it has used, so the caller can let the editor handle the others.
bool QoTextCompletionList::MoveSelection(int wxKey)
{
    if (!IsShown() || records.empty())
        return false;
    const int count = GetCount();
    // One row less than a full page, so a row of the old page stays in view: 10 visible rows of 50
    // entries move by 9. A single entry still gives 1.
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
        // With nothing selected, -1 + 1 lands on the first entry.
        next = current + 1;
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        next = current < 0 ? 0 : current - page;
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        // With nothing selected, this goes to the last row of the first page: index 9 for 10
        // visible rows.
        next = current < 0 ? page : current + page;
        break;
    default:
        return false;
    }
    // Stops at either end without wrapping round. std::clamp needs an upper bound of at least 0,
    // which is why an empty list was turned away above.
    Select(std::clamp(next, 0, count - 1));
    return true;
}

// The pointer leads into records and is good only until the next Show or Hide; an index out of
// range gives null.
const QoCompletionRecord* QoTextCompletionList::GetRecord(int index) const
{
    return index >= 0 && index < GetCount() ? &records[static_cast<size_t>(index)] : nullptr;
}

wxRect QoTextCompletionList::GetScreenRect() const
{
    return IsShown() ? box->GetPopup()->GetScreenRect() : wxRect();
}
