#pragma once

// The in-place editor of the text cell view: a multi-line edit field inside a small child window of
// the grid that the grid places over the edited cell. The child window routes the field's
// notifications and colour requests to the view; the field's keys end the edit or move it on.

#include <string>

#include "gui/controls/QoGridTextView.h"
#include "platform/mfc/DialogControls.h"

class QoGridTextViewEdit : public CEdit
{
public:
    QoGridTextViewEdit(QoGrid* grid, QoGridCellPos cell) : m_grid(grid), m_cell(cell) {}

    // Selects from start to end (-1: the end) and scrolls the caret into view.
    virtual void SetSelAndScroll(int start, int end);
    BOOL PreTranslateMessage(MSG* msg) override;

    QoGrid* m_grid;
    QoGridCellPos m_cell;
    // Set while the grid ends the edit, so that the focus that ending takes ends nothing again.
    bool m_ending = false;
    int m_lineCount = 0;
    CRect m_formatRect;
    // Holds the text handed out as the cell's value while it is edited.
    std::u16string m_textBuffer;

    // Posted when the toolkit did not tell where the focus went: decided once it has arrived.
    static constexpr UINT kDecideFocusLoss = WM_USER + 0x1E1;
    // Posted with the point of the press that started the edit, once the field is laid out.
    static constexpr UINT kPlaceCaret = WM_USER + 0x1E2;

protected:
    // The view of the edited cell as the grid's cell model gives it.
    QoGridTextView* CellView() const;
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKillFocus(CWnd* newWindow);
    void OnRButtonUp(UINT flags, CPoint point);
    LRESULT OnDecideFocusLoss(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlaceCaret(WPARAM wParam, LPARAM lParam);
    // The focus went to the window: the grid's side ends the edit; any other window leaves it open.
    void FocusLostTo(CWnd* window);
    DECLARE_MESSAGE_MAP()
};

class QoGridTextViewEditParent : public CWnd
{
public:
    explicit QoGridTextViewEditParent(QoGridTextView* view) : m_view(view) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QoGridTextView* m_view;
    static constexpr UINT kEditId = 128;
};
