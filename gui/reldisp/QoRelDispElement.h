#pragma once
// In-item elements: the objects that measure, draw and take the input of one cell kind. An item view
// keeps one element per kind and attaches it to an (item, cell) pair before each use.

#include "Libs/qocore/QoString.h"
#include "gui/reldisp/QoRelDispTypes.h"

#include <cstdint>

class CBitmap;
class CDC;
class CFont;
class CWnd;
class QoRelDispItemDataSource;
class QoRelDispItemViewBase;

// The pointer-sized value a cell shows: for text kinds a pointer to its characters.
using QoRelDispCellValue = uintptr_t;

inline const char16_t* QoRelDispCellText(QoRelDispCellValue value)
{
    return reinterpret_cast<const char16_t*>(value);
}

inline QoRelDispCellValue QoRelDispTextValue(const char16_t* text)
{
    return reinterpret_cast<QoRelDispCellValue>(text);
}

class QoRelDispBasisGuiElement
{
public:
    QoRelDispBasisGuiElement() = default;
    QoRelDispBasisGuiElement(const QoRelDispBasisGuiElement&) = delete;
    QoRelDispBasisGuiElement& operator=(const QoRelDispBasisGuiElement&) = delete;
    virtual ~QoRelDispBasisGuiElement() = default;

    virtual void SetItemView(QoRelDispItemViewBase* itemView) { view = itemView; }
    // Binds the element to a cell; overrides set for the previous cell are forgotten.
    virtual void Attach(QoRelDispItem newItem, const QoRelDispCell& newCell);
    virtual QoRelDispItem GetItem() const { return item; }
    virtual const QoRelDispCell& GetCell() const { return cell; }
    virtual void SetValueOverride(QoRelDispCellValue value);
    virtual QoRelDispCellValue GetValueOverride() const { return valueOverride; }
    virtual bool HasValueOverride() const { return hasValueOverride; }
    virtual void SetFontOverride(CFont* font);
    virtual CFont* GetFontOverride() const { return fontOverride; }
    virtual bool HasFontOverride() const { return hasFontOverride; }
    virtual void SetTextColorOverride(const COLORREF& color);
    virtual COLORREF GetTextColorOverride() const { return textColorOverride; }
    virtual bool HasTextColorOverride() const { return hasTextColorOverride; }
    virtual void ResetEditCell();
    // Points are content coordinates of the item window, as cell rectangles are.
    virtual bool OnLButtonDown(UINT flags, POINT point);
    virtual bool OnLButtonUp(UINT, POINT) { return false; }
    virtual bool OnLButtonDblClk(UINT, POINT) { return false; }
    virtual bool OnRButtonDown(UINT flags, POINT point) { return OnLButtonDown(flags, point); }
    virtual bool OnRButtonUp(UINT, POINT) { return false; }
    virtual bool OnRButtonDblClk(UINT, POINT) { return false; }
    virtual SIZE Measure(CDC* dc) = 0;
    // The rectangle is in device-context coordinates; without paint nothing is drawn.
    virtual void Draw(RECT& rect, CDC* dc, bool paint) = 0;
    virtual QoRelDispItem GetEditItem() const { return editItem; }
    virtual QoRelDispCell GetEditCell() const { return editCell; }
    virtual CWnd* GetEditWindow() { return nullptr; }
    virtual void BeginEdit(QoRelDispItem, const QoRelDispCell&, bool) {}
    virtual void EndEdit(QoRelDispItem, const QoRelDispCell&, bool) {}
    virtual bool IsEditing() const;

    QoRelDispItemViewBase* GetItemView() const { return view; }

protected:
    // The zoom factor of the view's window; 1 without one.
    float Zoom() const;
    // Selects the font unless the draw-state cache says it is selected already.
    static void SelectCachedFont(CDC* dc, CFont* font);
    // Whether the window counts as focused for the colours of text cells.
    bool IsWindowFocused() const;
    // Background and text colours of a text cell.
    void GetTextColors(COLORREF& back, COLORREF& text) const;
    CFont* GetFont() const;
    // The first steps of beginning an edit, once the kind has agreed to it: the item window takes the
    // keyboard, the view is told and the element binds to the cell as its edited one. Returns the data
    // source, if any.
    QoRelDispItemDataSource* TakeEditCell(QoRelDispItem editedItem, const QoRelDispCell& editedCell);
    // Where the open editor of the cell drawn at rect stands in the item window: beside a left scroll bar
    // and moved by the part of the top item the scroll position hides.
    RECT EditorRect(const RECT& rect) const;
    // How far the part of the top item the scroll position hides moves what stands over the cells.
    POINT PartialScrollShift() const;
    // The first steps of ending an edit, the same for every editing kind: the data source is marked as
    // ending, the view told and this element no longer the editing one. Returns the data source, if any.
    QoRelDispItemDataSource* BeginEndingEdit(QoRelDispItem editedItem, const QoRelDispCell& editedCell,
                                             bool commit);
    // The last steps, once the editor is gone: the item window takes the keyboard back when asked to,
    // the view is told and the data source's mark cleared.
    void FinishEndingEdit(QoRelDispItemDataSource* source, QoRelDispItem editedItem,
                          const QoRelDispCell& editedCell, bool commit, bool refocus);

    QoRelDispItemViewBase* view = nullptr;
    QoRelDispItem item = 0;
    QoRelDispCell cell{0, 0};
    QoRelDispItem editItem = 0;
    QoRelDispCell editCell{0, 0};
    QoRelDispCellValue valueOverride = 0;
    bool hasValueOverride = false;
    CFont* fontOverride = nullptr;
    bool hasFontOverride = false;
    COLORREF textColorOverride = 0;
    bool hasTextColorOverride = false;
};

class QoRelDispBasisGuiElement_TextField_EditParent;

// Kind 1: a cell's text, edited in place in a multi-line edit field.
class QoRelDispBasisGuiElement_TextField : public QoRelDispBasisGuiElement
{
public:
    ~QoRelDispBasisGuiElement_TextField() override;
    SIZE Measure(CDC* dc) override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    CWnd* GetEditWindow() override;
    void BeginEdit(QoRelDispItem item, const QoRelDispCell& cell, bool byMouse) override;
    void EndEdit(QoRelDispItem item, const QoRelDispCell& cell, bool commit) override;

    QoRelDispBasisGuiElement_TextField_EditParent* GetEditor() const { return editor; }
    void SetEditText(const QoString& text) { editText = text; }
    const QoString& GetEditText() const { return editText; }

protected:
    QoRelDispBasisGuiElement_TextField_EditParent* editor = nullptr;
    // The text measure of the attached cell with its font selected (shared by the kinds with text).
    SIZE MeasureText(CDC* dc);
    QoString CellText() const;
    QoString editText;
};

// Kind 10: a check box or radio button with a caption.
class QoRelDispBasisGuiElement_CheckBox : public QoRelDispBasisGuiElement_TextField
{
public:
    SIZE Measure(CDC* dc) override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    void BeginEdit(QoRelDispItem item, const QoRelDispCell& cell, bool byMouse) override;
    // The box inside the (normalised, margin-reduced) cell rectangle; empty for an empty cell.
    RECT GetBoxRect(const RECT& inner, bool hasCaption, bool forDrawing) const;
    bool HitTest(POINT point);
};

// Kind 5: the plus/minus box that expands or collapses an item.
class QoRelDispBasisGuiElement_ExpandButton : public QoRelDispBasisGuiElement
{
public:
    SIZE Measure(CDC* dc) override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;

    int boxSize = 9;

private:
    void Toggle();
};

// Kind 8: a push button showing a bitmap (the cell's value is a CBitmap).
class QoRelDispBasisGuiElement_BitmapButton : public QoRelDispBasisGuiElement
{
public:
    SIZE Measure(CDC* dc) override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    virtual bool HitTest(POINT point);

private:
    CBitmap* GetBitmap() const;
    // The measured size centred in the rectangle.
    RECT CentredRect(const RECT& rect);
};

// Kind 11: a frame animation whose pictures are the cell's image list (a CImageList).
class QoRelDispBasisGuiElement_Animate : public QoRelDispBasisGuiElement
{
public:
    SIZE Measure(CDC* dc) override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;

protected:
    // Where the picture is centred: the cell rectangle made normal, less the cell's margins.
    RECT ImageArea(const RECT& rect) const;
};
