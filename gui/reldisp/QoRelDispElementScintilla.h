#pragma once
// Kind 2: a text coloured by the editing component's lexer, kept as styled runs and drawn run by run,
// edited in place in the editing component itself.

#include "gui/reldisp/QoRelDispElement.h"
#include "gui/textview/QoTextView.h"
#include "gui/textview/ScintillaOwnwerDraw.h"
#include "gui/textview/ScintillaStyledRun.h"
#include "platform/mfc/GdiObjects.h"

#include <memory>
#include <vector>

class QoRelDispBasisGuiElement_ScintillaTextField;
class QoRelDispBasisGuiElement_ScintillaTextField_EditParent;

// The editor control. Item views may make a subclass of their own (CreateScintillaEdit) that offers
// completion through the two hooks.
class QoRelDispBasisGuiElement_ScintillaTextField_Edit : public QoTextCtrl, public ScintillaOwnwerDraw
{
public:
    QoRelDispBasisGuiElement_ScintillaTextField_Edit(QoRelDispItem item, const QoRelDispCell& cell,
                                                     QoRelDispBasisGuiElement_ScintillaTextField* element);

    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawBackground(CDC* dc, SIZE size) override;
    // Ctrl+Space was pressed.
    virtual void OnCompletionKey() {}
    // A character was typed (inserted: the last change inserted text).
    virtual void OnCharTyped(bool /*inserted*/) {}

    // The component paints its own background: it takes the colour the owner draws at the top-left.
    void ApplyOwnerDrawnBackground();
    QoRelDispItemViewBase* View() const;

    QoRelDispItem item;
    QoRelDispCell cell;
    QoRelDispBasisGuiElement_ScintillaTextField* element;
    CBrush backgroundBrush;
    CBitmap backgroundBitmap;
    CBrush patternBrush;
    bool closing = false;
    bool typed = false;
    bool inserted = false;
    bool transparent = false;
    ScintillaOwnwerDraw* ownerDraw = nullptr;

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKillFocus(CWnd* newWindow);
    void OnReflectedNotify(SCNotification* notification, LRESULT* result);
    // Escape: closes the completion list when it is shown, else cancels the edit.
    void Escape();
    DECLARE_MESSAGE_MAP()
};

class QoRelDispBasisGuiElement_ScintillaTextField_EditParent : public CWnd
{
public:
    // Creates the editor over the cell, as large as the measured text.
    QoRelDispBasisGuiElement_ScintillaTextField_EditParent(QoRelDispItemViewBase* view,
                                                           QoRelDispBasisGuiElement_ScintillaTextField* element,
                                                           QoRelDispItem item, const QoRelDispCell& cell,
                                                           POINT scrollOffset);
    ~QoRelDispBasisGuiElement_ScintillaTextField_EditParent() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Moves the editor to the cell rectangle (window client coordinates), clipped to the visible area;
    // true when it moved or changed its size.
    bool Place(RECT rect);
    void SetFixedBackground(COLORREF color);
    // The transparent control's background: the cell's background painted at the given size.
    void RebuildBackground(CDC* reference, SIZE size);
    // The control, when its window exists.
    QoRelDispBasisGuiElement_ScintillaTextField_Edit* Control() const;

    QoRelDispItem item;
    QoRelDispCell cell;
    QoRelDispItemViewBase* view;
    QoRelDispBasisGuiElement_ScintillaTextField* element;
    std::unique_ptr<QoRelDispBasisGuiElement_ScintillaTextField_Edit> edit;
    CBrush backgroundBrush;
    bool skipNextChange = true;
    bool useFixedBackground = false;
    COLORREF fixedBackground = 0;
    RECT placed{};
    RECT placedField{};
    bool isPlaced = false;

    static constexpr UINT kEditId = 128;

private:
    void OnEditModified();
};

class QoRelDispBasisGuiElement_ScintillaTextField : public QoRelDispBasisGuiElement
{
public:
    ~QoRelDispBasisGuiElement_ScintillaTextField() override;
    SIZE Measure(CDC* dc) override;
    // A value override given to drawing is a pointer to the runs to draw.
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    CWnd* GetEditWindow() override;
    void BeginEdit(QoRelDispItem item, const QoRelDispCell& cell, bool byMouse) override;
    void EndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool commit) override;

    QoRelDispBasisGuiElement_ScintillaTextField_EditParent* GetEditor() const { return editor; }
    void SetEditText(const QoString& text) { editText = text; }
    const QoString& GetEditText() const { return editText; }
    std::vector<ScintillaStyledRun>& GetRuns() { return runs; }

protected:
    QoRelDispBasisGuiElement_ScintillaTextField_EditParent* editor = nullptr;
    QoString editText;
    std::vector<ScintillaStyledRun> runs;
};
