#pragma once
// The in-place combo box: a one-cell grid whose cell is drawn and edited by a combo cell view; it
// holds the choices, colours and switches and answers the view's questions from them. In-item
// elements derive their drop-down editors from it.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "gui/controls/QoGridComboView.h"

class QoRelDispComboBox;

// One choice; its value is the colour of its text in the list.
struct QoRelDispComboItem
{
    QoString text;
    int value = 0;
};

class QoRelDispComboBoxComboViewListTextView : public QoGridComboViewListTextView
{
public:
    QoRelDispComboBoxComboViewListTextView(QoGridComboViewEdit* editor, QoRelDispComboBox* box)
        : QoGridComboViewListTextView(editor), box(box)
    {
    }
    void DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines) override;

    QoRelDispComboBox* box;
};

class QoRelDispComboBoxEdit : public QoGridComboViewEdit
{
public:
    QoRelDispComboBoxEdit(QoRelDispComboBox* box, QoGridCellPos cell, QoGridComboView* view);
    bool MatchesExactlyFirst() override { return true; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QoRelDispComboBox* box;

private:
    // Enter and Escape as the combo answers them; false lets the field have the key.
    bool OnComboKey(UINT ch);
};

class QoRelDispComboBoxComboView : public QoGridComboView
{
public:
    explicit QoRelDispComboBoxComboView(QoRelDispComboBox* box) : box(box) {}

    bool IsDrawnSelected(QoGridCellPos) override { return false; }
    int GetSize(int index, bool vertical) override;
    QoGridMargins GetMargins(QoGridCellPos cell) override;
    COLORREF GetBackColor(QoGridCellPos cell) override;
    int GetBackgroundMode(QoGridCellPos cell) override;
    bool IsEditable(QoGridCellPos) override { return true; }
    bool IsOwnWindow(QoGridCellPos cell, CWnd* window) override;
    CFont* GetFont(QoGridCellPos cell) override;
    int GetLineMode(QoGridCellPos cell) override;
    COLORREF GetTextColor(QoGridCellPos cell) override;
    HBRUSH OnEditCtlColor(CDC* dc, CWnd* window, UINT type) override;
    QoGridTextViewEdit* CreateEditWindow(QoGridCellPos cell) override;
    void OnEditUpdate() override;
    QoGridComboViewListTextView* CreateListTextView(QoGridComboViewEdit* editor) override;
    bool IsReadOnlyText(QoGridCellPos cell) override;
    int GetItemCount(QoGridCellPos cell) override;
    const char16_t* GetItemText(QoGridCellPos cell, int row) override;
    bool SizesListToTexts(QoGridCellPos cell) override;
    bool ListAtLeastCellWide(QoGridCellPos cell) override;
    // The list does not take the mouse: it is a pop-up that never takes the focus.
    bool IsHostedElsewhere(QoGridCellPos) override { return false; }
    // The list is a top-level pop-up: its rows fit the screen, not the box.
    CRect GetDropDownRect(QoGridCellPos cell, const CRect& contentRect) override;
    int GetColumnCount(QoGridCellPos cell) override;
    const char16_t* GetItemCellText(QoGridCellPos cell, int row, int column) override;
    bool AutoSizesColumns(QoGridCellPos) override { return true; }
    COLORREF GetItemCellTextColor(QoGridCellPos cell, int row, int column) override;
    bool ShowsButton(QoGridCellPos cell) override;
    int GetValidationMode(QoGridCellPos cell) override;
    bool OpensListOnStart(QoGridCellPos) override { return false; }
    // The row of the open list's first selected cell; -1 without a list or a selection.
    int GetListSelectedIndex();

    QoRelDispComboBox* box;
};

class QoRelDispComboBoxCell : public QoGridCell
{
public:
    explicit QoRelDispComboBoxCell(QoRelDispComboBox* box) : box(box) {}
    const void* GetData(QoGridCellPos cell, size_t& size) override;
    void SetData(QoGridCellPos cell, const void* data, size_t size) override;
    QoGridCellView* GetCellView(QoGridCellPos cell) override;

    QoRelDispComboBox* box;
    QoString buffer;
};

class QoRelDispComboBox : public QoGrid
{
public:
    QoRelDispComboBox();
    ~QoRelDispComboBox() override;

    bool CreateInPlace(CWnd* parent, const RECT& rect, bool clientEdge, UINT id);
    // The choices stay the caller's; null offers none.
    void SetItems(qovector<QoRelDispComboItem>* newItems) { items = newItems; }
    void SetFont(CFont* newFont) { font = newFont; }
    QoRelDispComboBoxEdit* GetEditField();
    QoString GetText();
    void ShowList(bool show);

    virtual int GetItemCount();
    virtual QoString GetItemText(int index);
    virtual QoString GetListCellText(int row, int column) { return (void)column, GetItemText(row); }
    virtual bool CommitsOnKillFocus() { return true; }
    virtual bool RequiresSelectedItemOnEnter() { return false; }
    virtual QoGridMargins GetCellMargins();
    virtual bool AcceptsChar(UINT key, UINT, UINT) { return key != 13 && key != 27; }
    virtual void OnTextChanged() {}
    virtual void EndEditHook(bool) {}
    virtual bool CanEndEdit(bool, bool) { return true; }
    virtual COLORREF GetTextColour() { return textColor; }
    virtual HBRUSH GetEditColours(CDC* dc, CWnd* window, UINT type) = 0;
    // Draws a background of its own; asked with a null device context it only tells whether it has one.
    virtual bool DrawBackground(CDC* dc, const RECT* rect) = 0;
    // Moves the open list to where its cell is now; false when it had to move.
    virtual bool RepositionList();

    void DrawCell(CDC* dc, QoGridCellPos cell, bool lines, bool focus) override;
    void Paint(CDC* dc, CRect rect, bool focus) override;
    void EndEditAndMove(bool forward) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QoRelDispComboBoxComboView& GetComboView() { return comboView; }

    qovector<QoRelDispComboItem>* items = nullptr;
    QoString itemText;
    bool dropButton = true;
    unsigned char validationMode = 0;
    CFont* font = nullptr;
    RECT extraMargins{};
    COLORREF textColor = 0;
    int textMode = 0;
    COLORREF defaultItemColor = 0;
    bool dropListOnly = false;
    bool enterCommitsText = true;
    int listColumns = 1;
    bool listWidthFromTexts = true;
    bool listAtLeastCellWidth = false;

protected:
    QoRelDispComboBoxComboView comboView;
    QoRelDispComboBoxCell cellProvider;
};
