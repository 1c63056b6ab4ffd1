#pragma once

// The completion list box with records: each row an optional icon, the entry's text and, in the
// two-column kind, a second text (a description or type) cut to its column with "..."; a
// description too long for its column (or, in the beside mode, every description) shows whole in a
// tip next to the selected row. The caller owns the record vector and keeps it alive while the list
// is shown. The box is a popup that never takes the focus; the application-side list state places it,
// selects in it and takes the picked entry.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/GdiTypes.h"

class wxWindow;
class wxPopupWindow;
class ListBoxTwoColumnRows;

// One entry: the text and how it is drawn. matchOffset >= 0 matches typed text from that index of
// the text on; -1 matches the whole text.
struct QoCompletionRecord
{
    QoString text;
    QoString second;
    COLORREF textColor = 0;
    COLORREF secondColor = 0;
    QoString iconName;
    // Loaded from iconName the first time the records are set, or supplied by the caller.
    wxBitmap icon;
    // The caller's, returned with the pick.
    void* data = nullptr;
    long long matchOffset = -1;
};

class ListBoxTwoColumn
{
public:
    // Called when the user picks an entry with the mouse.
    using Action = std::function<void(void* data)>;
    // Shows the text at a screen point; an empty text takes the shown tip away.
    using TipHandler = std::function<void(const QoString& text, const wxPoint& screen)>;
    // The picture of an icon name; an invalid bitmap for none.
    using IconLoader = std::function<wxBitmap(const QoString& name)>;

    ListBoxTwoColumn();
    ~ListBoxTwoColumn();
    ListBoxTwoColumn(const ListBoxTwoColumn&) = delete;
    ListBoxTwoColumn& operator=(const ListBoxTwoColumn&) = delete;

    // ---- the component's list operations ----
    void SetFont(const wxFont& font);
    // Makes the popup (hidden, 150 by 80 at 100,100) owned by the editor; every row lineHeight high.
    void Create(wxWindow* editor, const wxPoint& location, int lineHeight);
    // The component's average character width; the list measures with a third more.
    void SetAverageCharWidth(int width) { averageCharWidth = width + width / 3; }
    // Values of 0 or less become 5.
    void SetVisibleRows(int rows) { visibleRows = rows > 0 ? rows : 5; }
    int GetVisibleRows() const { return visibleRows; }
    // The popup's rectangle sized for the records: its position kept, height for the rows shown,
    // width for the widest row (at least 8 average characters), plus a scroll bar when not all fit.
    wxRect GetDesiredRect() const;
    int CaretFromEdge() const { return 0; }
    void Clear();
    int Length() const;
    void Select(int index);
    // -1 when nothing is selected.
    int GetSelection() const;
    // The first entry whose text starts with the prefix; -1 when none does.
    int Find(std::u16string_view prefix) const;
    // The entry's text, cut to fit the buffer (size in units, the terminator included).
    void GetValue(int index, char16_t* buffer, size_t size) const;
    void SetDoubleClickAction(Action action, void* data)
    {
        pickAction = std::move(action);
        pickData = data;
    }
    // Shows the records (not copied); minSecond raises the second column's width in "M" characters.
    void SetList(std::vector<QoCompletionRecord>* records, wxWindow* editor, const wxFont& font,
                 int minSecond);

    // ---- the program's additions ----
    // Null for an index outside the records.
    QoCompletionRecord* GetRecord(int index) const;
    // The first entry that starts with the word in the same case, else ignoring case; nothing
    // selected when neither matches. Leading word characters are dropped from both before.
    void SelectByWord(std::u16string_view word);
    void SetMonitorOrigin(int left, int top)
    {
        monitorLeft = left;
        monitorTop = top;
    }
    // The inner list on the screen.
    wxRect GetListRect() const;
    // 1 two columns, any other value one column.
    void SetListKind(int kind) { listKind = kind; }
    // 0 no description tip, 1 over a cut second text, 2 beside the list.
    void SetDescriptionMode(int mode) { descriptionMode = mode; }
    // -1 uses each record's own colour.
    void SetTextColourOverride(long long colour) { textColourOverride = colour; }
    void SetSecondColourOverride(long long colour) { secondColourOverride = colour; }
    void SetWordChars(const QoString& chars) { wordChars = chars; }
    void SetTipHandler(TipHandler handler) { tipHandler = std::move(handler); }
    static void SetIconLoader(IconLoader loader);

    // ---- the window ----
    void Show(const wxRect& screen);
    void Hide();
    bool IsShown() const;
    wxPopupWindow* GetPopup() const { return popup.get(); }
    wxWindow* GetInnerList() const;
    int GetItemHeight() const { return itemHeight; }

    // ---- what the drawing decided (for the tip and for checks) ----
    // The second text as its column shows it: whole when it fits the room, else cut one character at
    // a time until it fits, two more dropped and "..." added. measure gives a text's pixel width.
    static QoString FitSecondText(const QoString& text, int room,
                                  const std::function<int(const QoString&)>& measure);
    // The index the word selects in the records (-1 none).
    static int FindByWord(const std::vector<QoCompletionRecord>& records, std::u16string_view word,
                          std::u16string_view wordChars);
    // The tip last shown for the selected row, empty when none.
    const QoString& GetTipText() const { return tipText; }
    const wxPoint& GetTipPoint() const { return tipPoint; }
    int GetWidestRow() const { return widestRow; }
    int GetWidestText() const { return widestText; }
    int GetSecondColumnCap() const { return secondCap; }

private:
    friend class ListBoxTwoColumnRows;
    void DrawRow(wxDC& dc, const wxRect& rect, size_t index, bool selected);
    void ShowTip(const QoString& text, const wxPoint& screen);
    void Pick(int row);
    // The rows fill the popup inside its one-pixel frame.
    void FitRows();

    std::vector<QoCompletionRecord>* records = nullptr;
    wxWeakRef<wxWindow> editor;
    wxWeakRef<wxPopupWindow> popup;
    ListBoxTwoColumnRows* rows = nullptr;
    wxFont font;
    int itemHeight = 10;
    int visibleRows = 5;
    int averageCharWidth = 8;
    int secondCap = 5;
    int widestText = 0;
    int widestRow = 0;
    int longestText = 0;
    int spaceWidth = 4;
    int capWidth = 0;
    bool hasIcons = false;
    int listKind = 1;
    int descriptionMode = 1;
    long long textColourOverride = -1;
    long long secondColourOverride = -1;
    QoString wordChars;
    Action pickAction;
    void* pickData = nullptr;
    int monitorLeft = 0;
    int monitorTop = 0;
    TipHandler tipHandler;
    QoString tipText;
    wxPoint tipPoint;
    wxWeakRef<wxPopupWindow> tipWindow;
    // The popup outlives the box until the toolkit's idle time destroys it, and may still be sized
    // then: its handler reaches the box through this, emptied when the box goes.
    std::shared_ptr<ListBoxTwoColumn*> self = std::make_shared<ListBoxTwoColumn*>(this);
};
