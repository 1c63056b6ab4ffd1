#pragma once

// The text cell view: shows a cell's UTF-16 text, single-line or wrapped, in the cell's font and
// colours. Derived views choose font, colours, line mode and text through its hooks; a chain of
// text views forwards the hooks like the base's chain does.

#include <utility>

#include "gui/controls/QoGrid.h"

class QoGridTextView : public QoGridCellView
{
public:
    QoGridTextView();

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
    bool m_selectAllOnStart = true;
    HCURSOR m_beamCursor;
};
