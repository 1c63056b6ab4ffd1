#pragma once
// The in-place editor of a text cell: a child window of the item window placed over the cell, and
// inside it a multi-line edit field. The element owns the editor; the editor owns the field.

#include "gui/reldisp/QoRelDispElement.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/GdiObjects.h"

#include <memory>

class QoRelDispItemViewBase;

class QoRelDispBasisGuiElement_TextField_Edit : public CEdit
{
public:
    BOOL PreTranslateMessage(MSG* msg) override;

    QoRelDispItem item = 0;
    QoRelDispCell cell{0, 0};
    QoRelDispBasisGuiElement_TextField* element = nullptr;
    QoRelDispItemViewBase* view = nullptr;
    // Set while the element closes the editor, so that losing the focus then ends nothing.
    bool closing = false;
    // The cell is not opaque: the field shows the cell's background.
    bool transparent = false;
    CBrush patternBrush;
    CBitmap backgroundBitmap;

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKillFocus(CWnd* newWindow);
    void OnButtonDown();
    DECLARE_MESSAGE_MAP()
};

class QoRelDispBasisGuiElement_TextField_EditParent : public CWnd
{
public:
    // Creates the editor over the cell; without a cell height no window is made and edit stays null.
    QoRelDispBasisGuiElement_TextField_EditParent(QoRelDispItemViewBase* view,
                                                  QoRelDispBasisGuiElement_TextField* element,
                                                  QoRelDispItem item, const QoRelDispCell& cell,
                                                  POINT scrollOffset);
    ~QoRelDispBasisGuiElement_TextField_EditParent() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT type);
    // Moves the editor to the cell rectangle (window client coordinates), clipped to the visible area;
    // true when it moved or changed its size.
    bool Place(RECT rect);
    void SetFixedBackground(COLORREF color);
    // The transparent field's background: the cell's background painted at the given size.
    void RebuildBackground(CDC* reference, SIZE size);

    QoRelDispItem item;
    QoRelDispCell cell;
    QoRelDispItemViewBase* view;
    QoRelDispBasisGuiElement_TextField* element;
    std::unique_ptr<QoRelDispBasisGuiElement_TextField_Edit> edit;
    CBrush backgroundBrush;
    bool useFixedBackground = false;
    COLORREF fixedBackground = 0;
    // Where the editor, its field and the field's text were last placed.
    RECT placed{};
    RECT placedField{};
    RECT placedFormat{};
    bool isPlaced = false;

    static constexpr UINT kEditId = 128;

private:
    void OnEditUpdate();
    void OnEditChange();
};
