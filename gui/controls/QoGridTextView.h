#pragma once

// The text cell view: shows a cell's UTF-16 text, single-line or wrapped, in the cell's font and
// colours. Derived views choose font, colours, line mode and text through its hooks; a chain of
// text views forwards the hooks like the base's chain does.

#include <string>
#include <utility>

#include "gui/controls/QoGrid.h"

class CCmdUI;
class QoGridTextViewEdit;

class QoGridTextView : public QoGridCellView
{
public:
    QoGridTextView();
    ~QoGridTextView() override;

    // Overrides of the base.
    void DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect) override;
    int GetSize(int index, bool vertical) override;
    CRect GetContentRect(QoGridCellPos cell) override;
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override;
    // The I-beam over the content of an editable cell while no button, Shift or Ctrl is down.
    HCURSOR GetCursor(QoGridCellPos cell, CPoint offset, UINT keyFlags) override;
    bool IsClipped(QoGridCellPos cell) override;
    // The rectangle that shows the whole text where the cell cuts it, kept on the monitor.
    CRect GetTipRect(QoGridCellPos cell, const CRect& screenCellRect) override;

    // Editing in place: a click puts the caret where it fell, F2 and typing select all first.
    void OnMouse(QoGridCellPos cell, CPoint offset, int action, int button, UINT keyFlags) override;
    bool OnKey(QoGridCellPos cell, int kind, UINT key, UINT repeat, UINT flags) override;
    CWnd* CreateEditor(QoGridCellPos cell, const CRect& rect) override;
    void InitEditor(QoGridCellPos cell, CWnd* editor, const CRect& editorInfo) override;
    void OnEditorMoved(QoGridCellPos cell, const CRect& editorInfo) override;
    void BeforeEndEdit(QoGridCellPos cell) override;
    // Stores the edited text when the end commits and the answer is yes.
    bool ValidateEdit(QoGridCellPos cell, bool commit, bool force) override;
    void CommitEdit(QoGridCellPos cell) override;
    void RevertEdit(QoGridCellPos cell) override;
    void OnEditBegun(QoGridCellPos cell) override;
    const void* GetEditValue(QoGridCellPos cell, size_t& size) override;
    void OnUpdateCopy(CCmdUI* ui) override;
    void OnUpdateCut(CCmdUI* ui) override;
    void OnUpdatePaste(CCmdUI* ui) override;
    void OnUpdateUndo(CCmdUI* ui) override;
    void OnUpdateClear(CCmdUI* ui) override;
    void OnUpdateSelectAll(CCmdUI* ui) override;
    void OnCopy() override;
    void OnCut() override;
    void OnPaste() override;
    void OnUndo() override;
    void OnClear() override;
    void OnSelectAll() override;
    // The editor of the edited cell, or null.
    QoGridTextViewEdit* GetEditorWindow() const { return m_editor; }

    // Hooks of the text view.
    virtual const char16_t* GetText(QoGridCellPos cell);
    virtual void SetText(QoGridCellPos cell, const char16_t* text);
    virtual const char16_t* GetLineBreak(QoGridCellPos cell);
    virtual void OnTextDrawn(CDC* dc, QoGridCellPos cell, const CRect& rect, const char16_t* text,
                             UINT flags);
    virtual void AdjustDrawTextFlags(QoGridCellPos cell, UINT& flags);
    virtual CFont* GetFont(QoGridCellPos cell);
    virtual int GetTextHeight(QoGridCellPos cell, int width);
    virtual int GetTextWidth(QoGridCellPos cell, const char16_t* text);
    // 0 single line; 1 wrapped lines, the row follows the text; 2 wrapped, growing while typed.
    virtual int GetLineMode(QoGridCellPos cell);
    virtual bool UsesWordBreak(QoGridCellPos cell);
    virtual bool AcceptsReturn(QoGridCellPos cell);
    virtual bool AcceptsTab(QoGridCellPos cell);
    virtual COLORREF GetTextColor(QoGridCellPos cell);
    virtual COLORREF GetShadowColor(QoGridCellPos cell);
    virtual COLORREF GetTextBackColor(QoGridCellPos cell);
    virtual int GetBkMode(QoGridCellPos cell);
    // The editor object of an edit (its window not yet made).
    virtual QoGridTextViewEdit* CreateEditWindow(QoGridCellPos cell);
    // The editor's colours: sets them on the DC and answers the background brush.
    virtual HBRUSH OnEditCtlColor(CDC* dc, CWnd* window, UINT type);
    // The editor's text changed (before and after it is shown).
    virtual void OnEditUpdate();
    virtual void OnEditChange();
    // The editor's text with the cell's line breaks, and a text given to the editor.
    virtual std::u16string GetEditText();
    virtual void SetEditText(const std::u16string& text);
    virtual void DrawTextInRect(CDC* dc, COLORREF& savedColour, COLORREF colour, const char16_t* text,
                                const CRect& rect);
    virtual void DrawTextAt(CDC* dc, COLORREF& savedColour, COLORREF colour, const char16_t* text,
                            CPoint point);

    void SetNextTextView(QoGridTextView* next) { m_nextText = next; }

    // The longest text drawn or measured.
    static constexpr int kMaxTextLength = 8000;
    static CFont* DefaultTextFont();
    static int DefaultLineHeight();

protected:
    QoGridTextView* OuterText() const { return m_outerText; }
    QoGridTextView* ForwardText();

    QoGridTextView* m_nextText = nullptr;
    QoGridTextView* m_outerText;
    QoGridTextViewEdit* m_editor = nullptr;
    bool m_selectAllOnStart = true;
    HCURSOR m_beamCursor;
};
