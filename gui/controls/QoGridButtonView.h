#pragma once

// Cells that act as push buttons: the button view makes the whole cell one raised button with its
// text on it; the tool-bar view divides the cell into an array of small icon buttons. A button
// sinks while the left mouse button holds it and fires when it is released over the same button.

#include "gui/controls/QoGridTextView.h"

class QoGridButtonView : public QoGridTextView
{
public:
    QoGridButtonView();

    void DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines) override;
    int GetSize(int index, bool vertical) override;
    QoGridMargins GetMargins(QoGridCellPos cell) override;
    COLORREF GetBackColor(QoGridCellPos cell) override;
    CBrush* GetBackBrush(QoGridCellPos cell) override;
    std::pair<COLORREF, COLORREF> GetGridLineColors(QoGridCellPos cell) override;
    bool IsSelectable(QoGridCellPos cell) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    bool IsClipped(QoGridCellPos cell) override;

    // Whether the point (from the cell's top-left corner) is on the button: the whole cell.
    virtual bool HitsButton(QoGridCellPos cell, CPoint point);
    virtual bool IsPressed(QoGridCellPos cell);

    void SetNextButtonView(QoGridButtonView* next) { m_nextButton = next; }
    void SetGridLineColor(COLORREF colour) { m_gridLineColor = colour; }
    QoGridCellPos GetPressedCell() const { return m_pressedCell; }

protected:
    QoGridButtonView* OuterButton() const { return m_outerButton; }
    QoGridButtonView* ForwardButton();

    QoGridButtonView* m_nextButton = nullptr;
    QoGridButtonView* m_outerButton;
    COLORREF m_gridLineColor = RGB(0, 0, 0);
    QoGridCellPos m_pressedCell = QoGridNoCell;
};

// A button of a tool-bar cell: the cell, and the button's (column, row) in the cell's array.
struct QoGridToolBarButton
{
    QoGridCellPos cell = QoGridNoCell;
    QoGridCellPos button = QoGridNoCell;

    bool operator==(const QoGridToolBarButton&) const = default;
    bool IsNone() const { return button == QoGridNoCell; }
};

class QoGridToolBarView : public QoGridCellView
{
public:
    QoGridToolBarView();

    void DrawBackground(CDC* dc, QoGridCellPos cell, const CRect& rect, bool lines) override;
    COLORREF GetBackColor(QoGridCellPos cell) override;
    CBrush* GetBackBrush(QoGridCellPos cell) override;
    std::pair<COLORREF, COLORREF> GetGridLineColors(QoGridCellPos cell) override;
    bool IsSelectable(QoGridCellPos cell) override;
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    bool TakesDoubleClickAsPress(QoGridCellPos cell, CPoint offset, int button) override;
    bool IsClipped(QoGridCellPos cell) override;

    // (columns, rows) of the button array.
    virtual CSize GetButtonLayout(QoGridCellPos cell);
    // The button's rectangle from the cell's top-left corner, its grid lines outside it.
    virtual CRect GetButtonRect(QoGridCellPos cell, QoGridCellPos button);
    virtual void DrawButton(CDC* dc, QoGridCellPos cell, const CRect& cellRect, QoGridCellPos button,
                            const CRect& buttonRect);
    virtual HICON GetButtonIcon(QoGridCellPos cell, QoGridCellPos button);
    // The (enabled) button under the point from the cell's top-left corner, QoGridNoCell for none.
    virtual QoGridCellPos HitEnabledButton(QoGridCellPos cell, CPoint point);
    virtual QoGridCellPos HitButton(QoGridCellPos cell, CPoint point);
    virtual bool IsButtonEnabled(QoGridCellPos cell, QoGridCellPos button);
    virtual bool IsButtonPressed(QoGridCellPos cell, QoGridCellPos button);
    // Derived views run the button's command here.
    virtual void OnButtonClicked(QoGridCellPos cell, QoGridCellPos button);

    void SetNextToolBarView(QoGridToolBarView* next) { m_nextToolBar = next; }
    QoGridToolBarButton GetPressedButton() const { return m_pressed; }
    QoGridToolBarButton GetSunkenButton() const { return m_sunken; }

protected:
    QoGridToolBarView* OuterToolBar() const { return m_outerToolBar; }
    QoGridToolBarView* ForwardToolBar();

    QoGridToolBarView* m_nextToolBar = nullptr;
    QoGridToolBarView* m_outerToolBar;
    // The button the left mouse button went down on, the one drawn pressed, and the one under the
    // pointer when it was released.
    QoGridToolBarButton m_pressed;
    QoGridToolBarButton m_sunken;
    QoGridToolBarButton m_released;
};
