#pragma once
// Kind 3: a text cell with a drop button at its right edge, edited in a drop-down combo box over the
// cell whose choices, text and switches come from the item view.

#include "gui/reldisp/QoRelDispComboBox.h"
#include "gui/reldisp/QoRelDispElement.h"
#include "platform/mfc/GdiObjects.h"

#include <memory>

class QoRelDispBasisGuiElement_ComboBox;
class QoRelDispBasisGuiElement_ComboBox_EditParent;

class QoRelDispBasisGuiElement_ComboBox_Edit : public QoRelDispComboBox
{
public:
    QoRelDispBasisGuiElement_ComboBox_Edit(QoRelDispItem item, const QoRelDispCell& cell,
                                           QoRelDispBasisGuiElement_ComboBox* element);
    // The window goes while this object still answers its paints.
    ~QoRelDispBasisGuiElement_ComboBox_Edit() override;

    void EndEditAndMove(bool forward) override;
    bool CommitsOnKillFocus() override;
    bool RequiresSelectedItemOnEnter() override;
    void OnTextChanged() override;
    void EndEditHook(bool commit) override;
    bool CanEndEdit(bool commit, bool cancel) override;
    COLORREF GetTextColour() override;
    HBRUSH GetEditColours(CDC* dc, CWnd* window, UINT type) override;
    bool DrawBackground(CDC* dc, const RECT* rect) override;
    bool IsTransparent();

    QoRelDispItem item;
    QoRelDispCell cell;
    QoRelDispBasisGuiElement_ComboBox* element;
    CBrush backgroundBrush;
    bool transparencyDecided = false;
    bool transparent = false;
};

class QoRelDispBasisGuiElement_ComboBox_EditParent : public CWnd
{
public:
    // Creates the editor over the cell; without a cell area nothing is made and dropDown stays null.
    QoRelDispBasisGuiElement_ComboBox_EditParent(QoRelDispItemViewBase* view,
                                                 QoRelDispBasisGuiElement_ComboBox* element, bool textMode,
                                                 QoRelDispItem item, const QoRelDispCell& cell, POINT offset);
    ~QoRelDispBasisGuiElement_ComboBox_EditParent() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Moves the editor over the cell rectangle (window client coordinates); true when it moved.
    bool Place(RECT rect);

    static constexpr UINT_PTR kFollowTimer = 565;

    QoRelDispItem item;
    QoRelDispCell cell;
    QoRelDispItemViewBase* view;
    QoRelDispBasisGuiElement_ComboBox* element;
    std::unique_ptr<QoRelDispBasisGuiElement_ComboBox_Edit> dropDown;
    qovector<QoRelDispComboItem> entries;
    RECT placed{};
};

class QoRelDispBasisGuiElement_ComboBox : public QoRelDispBasisGuiElement_TextField
{
public:
    QoRelDispBasisGuiElement_ComboBox();
    ~QoRelDispBasisGuiElement_ComboBox() override;

    SIZE Measure(CDC* dc) override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    void BeginEdit(QoRelDispItem item, const QoRelDispCell& cell, bool byMouse) override;
    CWnd* GetEditWindow() override;
    void EndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool commit) override;

    // The width is not scaled; the height follows the zoom.
    virtual SIZE GetDropButtonSize();
    virtual void BeginEditEx(QoRelDispItem item, const QoRelDispCell& cell, bool byMouse, bool textMode);
    virtual void SetPressedItem(QoRelDispItem pressed) { pressedItem = pressed; }
    virtual bool IsPressedItem(QoRelDispItem candidate) { return candidate != 0 && candidate == pressedItem; }
    // Whether a content point lies over the drop button (only x counts).
    virtual bool IsInDropButton(POINT point);
    virtual void DrawDropButton(CDC* dc, const RECT& rect);

    QoRelDispBasisGuiElement_ComboBox_EditParent* GetComboEditor() const { return comboEditor; }

protected:
    int dropButtonWidth;
    QoRelDispItem pressedItem = 0;
    QoRelDispBasisGuiElement_ComboBox_EditParent* comboEditor = nullptr;
};
