#pragma once

// The text views' completion list state: the records of a two-column list box shown in an application
// popup below (or above) the caret line, by the work area of the caret's display. It never takes the
// focus: the editor keeps the keyboard and hands the list its keys (the arrows, the page keys); the
// view accepts or closes it. A click on an entry picks it.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <wx/popupwin.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "Libs/qocore/QoString.h"
#include "gui/textview/ListBoxTwoColumn.h"

class wxFont;
class wxFocusEvent;

class QoTextCompletionList
{
public:
    // The entry picked with the mouse.
    using PickHandler = std::function<void(int index)>;

    QoTextCompletionList();
    ~QoTextCompletionList();
    QoTextCompletionList(const QoTextCompletionList&) = delete;
    QoTextCompletionList& operator=(const QoTextCompletionList&) = delete;

    // Rows shown at most (values below 1 become 5).
    void SetVisibleRows(int rows) { visibleRows = rows > 0 ? rows : 5; }
    // Characters dropped from the front of typed and entry text before matching.
    void SetWordChars(const QoString& chars) { wordChars = chars; }
    void SetPickHandler(PickHandler handler) { pick = std::move(handler); }
    // 1 two columns, other values one; description tips: 0 none, 1 over a cut text, 2 beside.
    void SetListKind(int kind) { listKind = kind; }
    void SetDescriptionMode(int mode) { descriptionMode = mode; }
    // The minimum width of the second column in "M" characters.
    void SetSecondColumnWidth(int characters) { secondWidth = characters; }

    // Shows the records in a new popup owned by the editor, its top-left at the word start's left
    // edge just below the caret line (lineTop: the screen top of the caret line); nothing is selected.
    void Show(wxWindow* editor, std::vector<QoCompletionRecord> records, const wxPoint& wordStart,
              int lineHeight, const wxFont& font);
    // Places the shown list again for a word start that moved.
    void Move(const wxPoint& wordStart, int lineHeight);
    void Hide();
    bool IsShown() const;

    int GetCount() const { return static_cast<int>(records.size()); }
    // -1 when nothing is selected.
    int GetSelection() const;
    void Select(int index);
    // The first entry that starts with the word in the same case, else ignoring case; none when
    // neither matches. Entries stay in the list.
    void SelectByWord(std::u16string_view word);
    // Moves the selection by a key: up, down, page up, page down (wx key codes). False for other keys.
    bool MoveSelection(int wxKey);
    const QoCompletionRecord* GetRecord(int index) const;
    // The popup on the screen; empty when not shown.
    wxRect GetScreenRect() const;
    int GetItemHeight() const { return itemHeight; }
    // The box of the shown list, null when none is shown.
    ListBoxTwoColumn* GetBox() const { return IsShown() ? box.get() : nullptr; }

    // The popup's rectangle: left at the anchor, top at the caret line's bottom; moved left when it
    // would pass the work area's right edge, cut to the work area's bottom in whole rows (rowHeight,
    // 2 for the frame); above the caret line when not one row fits below. Pure, for the rules alone.
    static wxRect Place(const wxPoint& anchor, int lineHeight, const wxSize& desired, int rowHeight,
                        const wxRect& workArea);
    // The index the word selects in the texts (same case first, then ignoring case), -1 when none.
    static int FindByWord(const std::vector<QoCompletionRecord>& records, std::u16string_view word,
                          std::u16string_view wordChars);

private:
    void OnEditorFocusLost(wxFocusEvent& event);

    std::vector<QoCompletionRecord> records;
    wxWeakRef<wxWindow> editor;
    std::unique_ptr<ListBoxTwoColumn> box;
    PickHandler pick;
    int listKind = 1;
    int descriptionMode = 1;
    int secondWidth = 0;
    QoString wordChars;
    int visibleRows = 5;
    int itemHeight = 10;
    // Lets a deferred check know that the list is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
