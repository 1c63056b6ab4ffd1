#pragma once

// The combo cell view: a text cell whose editor offers a sorted list of values below (or above) the
// cell, keeps the list's row in step with the typed text, completes typing from the list and can
// refuse values that are not in it. The list is a grid of its own in a top-most pop-up window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/QoGridTextViewEdit.h"

class QoGridComboView;
class QoGridComboViewEdit;

// The cell view of every list cell.
class QoGridComboViewListTextView : public QoGridTextView
{
public:
    explicit QoGridComboViewListTextView(QoGridComboViewEdit* editor) : m_comboEditor(editor) {}
    bool IsDrawnSelected(QoGridCellPos cell) override;
    int GetSize(int index, bool vertical) override;
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override;
    CSize GetGridLineWidths(QoGridCellPos cell) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    CFont* GetFont(QoGridCellPos cell) override;
    COLORREF GetTextColor(QoGridCellPos cell) override;

protected:
    QoGridComboViewEdit* m_comboEditor;
};

// The list's cells: (column, row) is column of item row, its text the combo view's.
class QoGridComboViewListCell : public QoGridCell
{
public:
    explicit QoGridComboViewListCell(QoGridComboViewEdit* editor) : m_comboEditor(editor) {}
    const void* GetData(QoGridCellPos cell, size_t& size) override;
    QoGridCellView* GetCellView(QoGridCellPos cell) override;

    // The editor's text when the list was last brought in step.
    std::u16string m_lastText;

private:
    QoGridComboViewEdit* m_comboEditor;
    std::u16string m_buffer;
};

class QoGridComboViewListGrid : public QoGrid
{
public:
    explicit QoGridComboViewListGrid(QoGridComboViewEdit* editor) : m_comboEditor(editor) {}

    // Where a point in the list's client coordinates lies on its vertical scroll bar: -1 above the thumb, 0
    // on it, 1 below it; 2 off the bar or with nothing to scroll. thumb receives the thumb's extent.
    int HitScrollBar(CPoint point, std::pair<int, int>* thumb = nullptr);
    // While the list holds the mouse, the toolkit's scroll bar may take it for a press of its own: the
    // list takes it back once the button is up. Off also ends a drag of the thumb.
    void WatchCapture(bool on);
    static constexpr UINT_PTR kRecaptureTimer = 0x51C0;

protected:
    // A press on the list chooses; the keys stay with the editor.
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

    // A list that holds the mouse gets the presses on its scroll bar too, and plays the bar's part.
    bool PressScrollBar(CPoint point);

    QoGridComboViewEdit* m_comboEditor;
    // While the thumb is dragged, where in it the pointer took it; -1 otherwise.
    int m_thumbGrip = -1;
};

class QoGridComboViewEdit : public QoGridTextViewEdit
{
public:
    QoGridComboViewEdit(QoGrid* grid, QoGridCellPos cell, QoGridComboView* view);
    ~QoGridComboViewEdit() override;

    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void SetSelAndScroll(int start, int end) override;

    // Moves the list's current row to the item the text names and, while typing, completes it.
    virtual void SyncListToText(bool typing);
    // True begins the search with an exact, case-sensitive comparison.
    virtual bool MatchesExactlyFirst() { return false; }

    void ShowList(bool show);
    // From the edit's start on, the list asks where the host window is when it is shown.
    void ForgetHostOrigin() { m_knowsHostOrigin = false; }
    bool IsListVisible() const;
    // The list's current item becomes the editor's text.
    void TakeListItem();
    QoGridComboViewListGrid* GetListGrid() const { return m_listGrid.get(); }
    QoGridComboViewListTextView* GetListTextView() const { return m_listTextView.get(); }
    QoGridComboView* ComboView() const { return m_comboView; }
    int GetItemCount() const { return m_itemCount; }
    const std::u16string& GetChosenText() const { return m_chosenText; }
    // Tells this edit apart from every other edit of the process.
    uint64_t GetEditSerial() const { return m_editSerial; }

protected:
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnComboChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* old);
    DECLARE_MESSAGE_MAP()

    QoGridComboView* m_comboView;
    std::unique_ptr<QoGridComboViewListGrid> m_listGrid;
    QoGridComboViewListCell m_listCell;
    std::unique_ptr<QoGridComboViewListTextView> m_listTextView;
    std::u16string m_chosenText;
    int m_itemCount = 0;
    int m_columnCount = 1;
    bool m_swallowAltUp = false;
    std::vector<int> m_columnWidths;
    uint64_t m_editSerial;
    // The host window's screen origin taken when the list was made, for the list shown as the edit
    // begins: nothing moves the host in between, and asking the display server again costs a round trip.
    // Unset once the edit has begun.
    bool m_knowsHostOrigin = false;
    CPoint m_hostOrigin;
    // Where the search passes for the text last searched may begin: every item before a pass's start
    // fails that pass for the text.
    struct SearchStarts
    {
        bool valid = false;
        std::u16string text;
        int withCase = 0;
        int withoutCase = 0;
        int notBefore = 0;
    };
    SearchStarts m_searchStarts;

    friend class QoGridComboViewListTextView;
    friend class QoGridComboViewListCell;
};

class QoGridComboView : public QoGridTextView
{
public:
    QoGridComboView();

    void DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines) override;
    QoGridMargins GetMargins(QoGridCellPos cell) override;
    void OnEditorMoved(QoGridCellPos cell, const CRect& editorInfo) override;
    HCURSOR GetCursor(QoGridCellPos cell, CPoint offset, UINT keyFlags) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    bool IsInEditArea(QoGridCellPos cell, CPoint offset) override;
    // Refuses a text that is not an item, as the validation mode says, by ending without storing.
    bool ValidateEdit(QoGridCellPos cell, bool commit, bool force) override;
    void OnEditBegun(QoGridCellPos cell) override;
    void OnEditEnded(QoGridCellPos cell) override;
    CRect GetTipRect(QoGridCellPos cell, const CRect& screenCellRect) override;
    QoGridTextViewEdit* CreateEditWindow(QoGridCellPos cell) override;
    void OnEditUpdate() override;

    virtual QoGridComboViewListGrid* CreateListGrid(QoGridComboViewEdit* editor);
    virtual QoGridComboViewListTextView* CreateListTextView(QoGridComboViewEdit* editor);
    // True makes the combo a pick-only list.
    virtual bool IsReadOnlyText(QoGridCellPos cell);
    virtual int GetItemCount(QoGridCellPos cell);
    virtual const char16_t* GetItemText(QoGridCellPos cell, int row);
    // Where the list goes, in the host window's client coordinates: below the content rectangle,
    // above it, or shrunk row by row down to 3 rows.
    virtual CRect GetDropDownRect(QoGridCellPos cell, const CRect& contentRect);
    virtual int GetMaxVisibleItems(QoGridCellPos cell);
    virtual bool SizesListToTexts(QoGridCellPos cell);
    virtual bool ListAtLeastCellWide(QoGridCellPos cell);
    virtual CWnd* GetHostWindow(QoGridCellPos cell);
    virtual bool IsHostedElsewhere(QoGridCellPos cell);
    // True: moving in the list puts the item's text into the editor at once.
    virtual bool SyncsTextWithList(QoGridCellPos cell);
    virtual int GetColumnCount(QoGridCellPos cell);
    virtual const char16_t* GetItemCellText(QoGridCellPos cell, int row, int column);
    virtual bool AutoSizesColumns(QoGridCellPos cell);
    virtual COLORREF GetItemCellTextColor(QoGridCellPos cell, int row, int column);
    virtual COLORREF GetItemTextColor(QoGridCellPos cell, int row, int column);
    virtual bool ShowsButton(QoGridCellPos cell);
    virtual bool OpensListOnStart(QoGridCellPos cell);
    // 0 any text; 1 a non-empty text must be an item; 2 the text must be an item even when empty.
    virtual int GetValidationMode(QoGridCellPos cell);
    virtual int GetButtonWidth(QoGridCellPos cell);
    virtual bool HitButton(QoGridCellPos cell, CPoint offset);
    virtual bool IsButtonPressed(QoGridCellPos cell);
    // Told by the editor when its list is shown or hidden: a list that holds the mouse takes the
    // release of the press that opened it, and a hidden list leaves no button down.
    void OnListShown(QoGridCellPos cell, bool shown, bool holdsMouse);

    QoGridComboViewEdit* GetComboEditor() const;

protected:
    // The sum of the list columns' widest texts, each with 2 pixels, as the list sized to its texts
    // needs them.
    int MeasureItemTexts(QoGridCellPos cell);

    int m_buttonWidth;
    QoGridCellPos m_pressedCell = QoGridNoCell;
    QoGridCellPos m_sunkenCell = QoGridNoCell;
    QoGridCellPos m_repaintCell = QoGridNoCell;

    // Measuring every item is slow with long lists; a fingerprint of the items and the font, cheap
    // to take, tells when the measured widths no longer hold. An edit's list holds as many items as
    // there were when it began: within one edit the items are fingerprinted once.
    struct MeasuredTexts
    {
        uint64_t checkedEdit = 0;
        bool valid = false;
        bool hasFont = false;
        LOGFONTW font{};
        int count = 0;
        int columns = 0;
        uint64_t fingerprint = 0;
        int width = 0;
    };
    MeasuredTexts m_measured;
};
