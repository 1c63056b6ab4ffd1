/*
 * Draws and measures the text of grid cells and supplies the default answers for font, colours,
 * alignment, cursor, row height and tip. A call is first handed to the next linked text view, so
 * the last view in the chain does the work and asks its outer view for fonts, colours and text,
 * which lets an override there win. Feature switches of the outer view can hand a behaviour back
 * to the base cell view. DrawContent, GetTextHeight and GetTipRect must agree on line mode, font
 * and flags, or the text is measured differently from how it is drawn. The default font, its line
 * height and three system colours are made once and shared by all views.
 */
#include "gui/controls/QoGridTextView.h"

#include <algorithm>
#include <string>

#include "gui/controls/QoGuiDrawing.h"

namespace qo_gridtext_detail
{
struct Shared
{
    CFont font;
    int lineHeight = 0;
    COLORREF windowText = 0;
    COLORREF highlightText = 0;
    COLORREF grayText = 0;
};

// The static is filled on the first call by the lambda and is never deleted, so the font stays
// usable as long as any view may draw. The colours are those in force at that first call.
Shared& State()
{
    static Shared* shared = []
    {
        auto* s = new Shared;
        LOGFONTW log = *GetDefaultGuiLogFont();
        s->font.CreateFontIndirect(&log);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // The memory DC is only there to measure. Its former font goes back before the DC is
        // destroyed, so that the shared font is not left selected in it.
        CFont* old = dc.SelectObject(&s->font);
        s->lineHeight = dc.GetTextExtent(u"?", 1).cy;
        dc.SelectObject(old);
        s->windowText = GetSysColor(COLOR_WINDOWTEXT);
        s->highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        s->grayText = GetSysColor(COLOR_GRAYTEXT);
        return s;
    }();
    return *shared;
}

// Null becomes an empty string, and longer text is cut, so a text of 9000 units is drawn and
// measured as its first 8000. Drawing and measuring both go through here and so see the same text.
std::u16string Limited(const char16_t* text)
{
    if (text == nullptr)
        return std::u16string();
    std::u16string_view view(text);
    return std::u16string(view.substr(0, QoGridTextView::kMaxTextLength));
}
} // namespace qo_gridtext_detail

// Belongs at the top of a method, before any work of its own. It returns from the method when a
// next view exists, also in void methods, where it returns the void call. The semicolon comes from
// the place of use.
#define QO_FORWARD_TEXT(call)                                                                                \
    if (QoGridTextView* next = ForwardText())                                                                \
    return next->call

// Codes of the feature switches the text view asks before its own behaviour.
namespace qo_gridtext_detail
{
// A switch answers with a pair. Row heights read its second half, alignment reads both halves, and
// the others here read the first; true leaves the matter to the base view.
constexpr int kDrawText = 3;
constexpr int kAlignment = 6;
constexpr int kBeamCursor = 9;
constexpr int kToolTip = 10;
constexpr int kContentHeight = 12;
constexpr int kRowHeights = 16;
constexpr int kTipRect = 17;
} // namespace qo_gridtext_detail

// A view is its own outer view until another one forwards to it. Asking for the shared state here
// makes the default font exist before the first measuring.
QoGridTextView::QoGridTextView() : m_outerText(this), m_beamCursor(LoadCursorW(nullptr, IDC_IBEAM))
{
    qo_gridtext_detail::State();
}

CFont* QoGridTextView::DefaultTextFont()
{
    return &qo_gridtext_detail::State().font;
}

int QoGridTextView::DefaultLineHeight()
{
    return qo_gridtext_detail::State().lineHeight;
}

// The link back is renewed at each call, so a view reached from two others answers to the one that
// called last. With A linked to B and B to C, a call ends in C, whose outer view is then B, not A.
QoGridTextView* QoGridTextView::ForwardText()
{
    if (m_nextText == nullptr)
        return nullptr;
    m_nextText->m_outerText = this;
    return m_nextText;
}

// With no next view the answer is never null: a missing provider or missing data gives an empty
// string, so callers can measure and draw it without a test.
const char16_t* QoGridTextView::GetText(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetText(cell));
    if (m_provider == nullptr)
        return u"";
    size_t size = 0;
    // The edited cell's text is the one being typed.
    const void* data = m_provider->GetEditData(cell, size);
    if (data == nullptr)
        data = m_provider->GetData(cell, size);
    // The size is not used, so the provider's data must be UTF-16 text that ends with a zero unit.
    return data != nullptr ? static_cast<const char16_t*>(data) : u"";
}

// The size passed on is in bytes and includes the closing zero: "abc" gives 2 * 3 + 2 = 8. A null
// text stores nothing.
void QoGridTextView::SetText(QoGridCellPos cell, const char16_t* text)
{
    QO_FORWARD_TEXT(SetText(cell, text));
    if (m_provider != nullptr && text != nullptr)
        m_provider->SetData(cell, text, 2 * std::char_traits<char16_t>::length(text) + 2);
}

const char16_t* QoGridTextView::GetLineBreak(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetLineBreak(cell));
    return u"\r\n";
}

// Does nothing at the end of the chain; it is a place for derived views to add to the drawn text.
void QoGridTextView::OnTextDrawn(CDC* dc, QoGridCellPos cell, const CRect& rect, const char16_t* text,
                                 UINT flags)
{
    QO_FORWARD_TEXT(OnTextDrawn(dc, cell, rect, text, flags));
}

void QoGridTextView::AdjustDrawTextFlags(QoGridCellPos cell, UINT& flags)
{
    QO_FORWARD_TEXT(AdjustDrawTextFlags(cell, flags));
}

CFont* QoGridTextView::GetFont(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetFont(cell));
    return DefaultTextFont();
}

// While the grid paints a tip the text may take several lines, even though the cell itself shows a
// single one.
int QoGridTextView::GetLineMode(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetLineMode(cell));
    QoGrid* grid = GetGrid();
    return grid != nullptr && grid->IsTipPainting() ? 1 : 0;
}

bool QoGridTextView::UsesWordBreak(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(UsesWordBreak(cell));
    return true;
}

bool QoGridTextView::AcceptsReturn(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(AcceptsReturn(cell));
    return false;
}

bool QoGridTextView::AcceptsTab(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(AcceptsTab(cell));
    return false;
}

// The order decides: highlight needs a selectable cell that is drawn selected in a focused grid
// and no tip painting, and it wins over the grey of a disabled grid. Without a grid the window
// text colour is used.
COLORREF QoGridTextView::GetTextColor(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetTextColor(cell));
    const auto& shared = qo_gridtext_detail::State();
    QoGrid* grid = GetGrid();
    if (grid == nullptr)
        return shared.windowText;
    if (OuterText()->IsSelectable(cell) && OuterText()->IsDrawnSelected(cell) && grid->HasFocus() &&
        !grid->IsTipPainting())
        return shared.highlightText;
    return grid->IsWindowEnabled() ? shared.windowText : shared.grayText;
}

// CLR_INVALID means no shadow; DrawContent and GetTipRect test for exactly this value.
COLORREF QoGridTextView::GetShadowColor(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetShadowColor(cell));
    return CLR_INVALID;
}

COLORREF QoGridTextView::GetTextBackColor(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetTextBackColor(cell));
    return GetBackColor(cell);
}

int QoGridTextView::GetBkMode(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetBkMode(cell));
    return TRANSPARENT;
}

// Without the base the text is at the left (-1) and vertically centred (0). The halves are
// independent: a switch of {true, false} takes the base's horizontal value and keeps 0 for the
// vertical one.
std::pair<int, int> QoGridTextView::GetAlignment(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetAlignment(cell));
    auto [baseHorizontal, baseVertical] = OuterText()->GetFeatureSwitch(qo_gridtext_detail::kAlignment);
    std::pair<int, int> base =
        baseHorizontal || baseVertical ? QoGridCellView::GetAlignment(cell) : std::pair<int, int>{0, 0};
    return {baseHorizontal ? base.first : -1, baseVertical ? base.second : 0};
}

HCURSOR QoGridTextView::GetCursor(QoGridCellPos cell, CPoint offset, UINT keyFlags)
{
    QO_FORWARD_TEXT(GetCursor(cell, offset, keyFlags));
    if (OuterText()->GetFeatureSwitch(qo_gridtext_detail::kBeamCursor).first)
        return QoGridCellView::GetCursor(cell, offset, keyFlags);
    QoGridTextView* outer = OuterText();
    if ((keyFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL)) != 0 ||
        !outer->IsEditable(cell) || !outer->IsInContent(cell, offset) || outer->GetEditAction(cell) == 4)
        return nullptr;
    return m_beamCursor;
}

// Answers yes without measuring. GetTipRect does the measuring and returns an empty rectangle when
// the cell already shows the whole text.
bool QoGridTextView::IsClipped(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(IsClipped(cell));
    if (OuterText()->GetFeatureSwitch(qo_gridtext_detail::kToolTip).first)
        return QoGridCellView::IsClipped(cell);
    return true;
}

// Measures the text and compares it with the cell on the screen. Text in several lines widens the
// tip up to the work area and then grows downwards; a single line keeps its full width and moves
// left if it must.
CRect QoGridTextView::GetTipRect(QoGridCellPos cell, const CRect& screenCellRect)
{
    QO_FORWARD_TEXT(GetTipRect(cell, screenCellRect));
    QoGrid* grid = GetGrid();
    if (OuterText()->GetFeatureSwitch(qo_gridtext_detail::kTipRect).first || grid == nullptr)
        return QoGridCellView::GetTipRect(cell, screenCellRect);
    QoGridTextView* outer = OuterText();
    CRect area = QoGetMonitorWorkArea(screenCellRect.CenterPoint());
    QoGridMargins margins = outer->GetMargins(cell);
    int hm = margins.left + margins.right;
    int vm = margins.top + margins.bottom;
    int mode = outer->GetLineMode(cell);
    std::u16string text = qo_gridtext_detail::Limited(outer->GetText(cell));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(outer->GetFont(cell));
    CRect measured(0, 0, 0, 0);
    // DT_CALCRECT only fills in the rectangle. There is no word break here, so the width is that
    // of the longest line as written.
    dc.DrawText(text.c_str(), int(text.size()), &measured,
                DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL | (mode == 0 ? DT_SINGLELINE : 0));
    dc.SelectObject(old);
    // The shadow is drawn one pixel to the right and needs that pixel in the width.
    int w = measured.Width() + (outer->GetShadowColor(cell) != CLR_INVALID ? 1 : 0) + hm;
    CRect tip;
    if (mode != 0)
    {
        if (screenCellRect.Height() - vm >= outer->GetTextHeight(cell, screenCellRect.Width() - hm))
            return CRect();
        tip.left = screenCellRect.left;
        // The right edge comes first, because the height below depends on the width that is left
        // after cutting at the work area.
        tip.right = std::min(area.right, tip.left + w);
        tip.top = screenCellRect.top;
        tip.bottom = tip.top + vm + outer->GetTextHeight(cell, tip.Width() - hm);
    }
    else
    {
        if (screenCellRect.Width() >= w && screenCellRect.Height() >= measured.Height() + vm)
            return CRect();
        tip.left = screenCellRect.left;
        // With the work area ending at 1000, a tip at 900 that is 300 wide overflows by 200 and
        // moves to 1000 - 300 = 700. A cell at 100 with an overflow of 200 would go below zero, so
        // its tip starts at 0.
        int overflow = tip.left + w - area.right;
        if (overflow > 0 && screenCellRect.left > 0)
            tip.left = screenCellRect.left < overflow ? 0 : area.right - w;
        tip.right = tip.left + w;
        // The content rectangle, moved from the cell's place in the grid to its place on the screen.
        CRect content = outer->GetContentRect(cell);
        CRect cellInGrid = grid->GetCellRect(cell, false);
        tip.top = screenCellRect.top + content.top - cellInGrid.top - margins.top;
        tip.bottom = screenCellRect.top + content.bottom - cellInGrid.top + margins.bottom;
    }
    // Moves the tip up by what hangs below the work area, but by no more than its top, so the top
    // does not go below zero. A tip from 950 to 1030 over a bottom of 1000 moves up by 30.
    if (tip.bottom > area.bottom)
        tip.OffsetRect(0, -std::min(int(tip.top), int(tip.bottom - area.bottom)));
    return tip;
}

int QoGridTextView::GetTextWidth(QoGridCellPos cell, const char16_t* text)
{
    QO_FORWARD_TEXT(GetTextWidth(cell, text));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(OuterText()->GetFont(cell));
    std::u16string limited = qo_gridtext_detail::Limited(text);
    int width = dc.GetTextExtent(limited.c_str(), int(limited.size())).cx;
    dc.SelectObject(old);
    return width;
}

// A single line in the default font has the stored height, so no DC is needed. Printing goes the
// long way, as does another font; fonts are compared by their handles, not by their CFont objects.
int QoGridTextView::GetTextHeight(QoGridCellPos cell, int width)
{
    QO_FORWARD_TEXT(GetTextHeight(cell, width));
    CFont* font = OuterText()->GetFont(cell);
    int mode = OuterText()->GetLineMode(cell);
    QoGrid* grid = GetGrid();
    bool printing = grid != nullptr && grid->IsPrinting();
    if (mode == 0 && !printing && font->m_hObject == DefaultTextFont()->m_hObject)
        return DefaultLineHeight();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(font);
    int height = 0;
    if (mode != 0 && width > 0)
    {
        std::u16string text = qo_gridtext_detail::Limited(OuterText()->GetText(cell));
        if (!text.empty())
        {
            // A final line break counts as a line of its own.
            if (text.back() == u'\r' || text.back() == u'\n')
                text += u' ';
            // The added blank can make 8001 units, so the limit is applied again.
            text = text.substr(0, kMaxTextLength);
            UINT flags = DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;
            if (OuterText()->UsesWordBreak(cell))
                flags |= DT_WORDBREAK;
            CRect rect(0, 0, width, 0);
            height = dc.DrawText(text.c_str(), int(text.size()), &rect, flags);
        }
    }
    // Single-line mode, empty text and a width of zero or less all end here with the height of one
    // line, so a row never collapses for lack of text.
    if (height <= 0)
        height = dc.GetTextExtent(u"?", 1).cy;
    dc.SelectObject(old);
    return height;
}

// The row height follows the cell in the first column, or column -1 when the grid has none. A text
// height of 16 with margins of 2 and 2 gives 20. The inner call asks for a column width, which
// goes to the base and so does not come back here.
int QoGridTextView::GetSize(int index, bool vertical)
{
    QO_FORWARD_TEXT(GetSize(index, vertical));
    QoGrid* grid = GetGrid();
    if (!vertical || grid == nullptr || OuterText()->GetFeatureSwitch(qo_gridtext_detail::kRowHeights).second)
        return QoGridCellView::GetSize(index, vertical);
    QoGridCellPos cell{grid->GetSize().cx > 0 ? 0 : -1, index};
    QoGridMargins margins = OuterText()->GetMargins(cell);
    int width = OuterText()->GetSize(cell.column, false) - margins.left - margins.right;
    return OuterText()->GetTextHeight(cell, width) + margins.top + margins.bottom;
}

// Keeps the base's width but takes the height of the text, placed by the vertical alignment.
// Centred, a text of 16 in an area of 30 from 100 starts at 100 + 14 / 2 = 107 and ends at 123.
CRect QoGridTextView::GetContentRect(QoGridCellPos cell)
{
    QO_FORWARD_TEXT(GetContentRect(cell));
    CRect r = QoGridCellView::GetContentRect(cell);
    if (OuterText()->GetFeatureSwitch(qo_gridtext_detail::kContentHeight).first)
        return r;
    int h = OuterText()->GetTextHeight(cell, r.Width());
    switch (OuterText()->GetAlignment(cell).second)
    {
    case -1:
        return CRect(r.left, r.top, r.right, r.top + h);
    case 1:
        return CRect(r.left, r.bottom - h, r.right, r.bottom);
    case 0:
    {
        int top = r.top + (r.Height() - h) / 2;
        return CRect(r.left, top, r.right, top + h);
    }
    default:
        return r;
    }
}

void QoGridTextView::DrawContent(CDC* dc, QoGridCellPos cell, const CRect& rect)
{
    QO_FORWARD_TEXT(DrawContent(dc, cell, rect));
    if (OuterText()->GetFeatureSwitch(qo_gridtext_detail::kDrawText).first)
        return QoGridCellView::DrawContent(dc, cell, rect);
    QoGridTextView* outer = OuterText();
    UINT flags = DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;
    if (outer->GetLineMode(cell) != 0)
    {
        if (outer->UsesWordBreak(cell))
            flags |= DT_WORDBREAK;
    }
    else
        flags |= DT_SINGLELINE;
    auto [horizontal, vertical] = outer->GetAlignment(cell);
    if (horizontal == 0)
        flags |= DT_CENTER;
    else if (horizontal == 1)
        flags |= DT_RIGHT;
    if (vertical == 0)
        flags |= DT_VCENTER;
    else if (vertical == 1)
        flags |= DT_BOTTOM;
    AdjustDrawTextFlags(cell, flags);
    // An own copy, so that the shadow, the text and OnTextDrawn use the same characters whatever
    // the hooks called between do to the source.
    std::u16string text = qo_gridtext_detail::Limited(outer->GetText(cell));
    CFont* oldFont = dc->SelectObject(outer->GetFont(cell));
    COLORREF oldBack = dc->SetBkColor(outer->GetTextBackColor(cell));
    int oldMode = dc->SetBkMode(outer->GetBkMode(cell));
    COLORREF shadow = outer->GetShadowColor(cell);
    COLORREF oldText;
    // The shadow goes first so that the text covers it. Both branches take the DC's former colour
    // from their first SetTextColor, which is the one put back at the end.
    if (shadow != CLR_INVALID)
    {
        oldText = dc->SetTextColor(shadow);
        CRect shifted(rect.left + 1, rect.top + 1, rect.right, rect.bottom);
        dc->DrawText(text.c_str(), int(text.size()), &shifted, flags);
        dc->SetTextColor(outer->GetTextColor(cell));
    }
    else
        oldText = dc->SetTextColor(outer->GetTextColor(cell));
    CRect area = rect;
    dc->DrawText(text.c_str(), int(text.size()), &area, flags);
    // Called before the DC is restored, so the hook can draw with the cell's font and colours
    // still set.
    outer->OnTextDrawn(dc, cell, rect, text.c_str(), flags);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
}

// For several pieces of text in a row: CLR_INVALID in savedColour means nothing is saved yet, and
// only the first piece stores the DC's colour there. The caller puts it back at the end. An empty
// rectangle or null text changes nothing.
void QoGridTextView::DrawTextInRect(CDC* dc, COLORREF& savedColour, COLORREF colour, const char16_t* text,
                                    const CRect& rect)
{
    QO_FORWARD_TEXT(DrawTextInRect(dc, savedColour, colour, text, rect));
    if (rect.left >= rect.right || rect.top >= rect.bottom || text == nullptr)
        return;
    COLORREF previous = dc->SetTextColor(colour);
    if (savedColour == CLR_INVALID)
        savedColour = previous;
    UINT flags = DT_EXPANDTABS | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_EDITCONTROL;
    AdjustDrawTextFlags(QoGridNoCell, flags);
    CRect area = rect;
    dc->DrawText(text, -1, &area, flags);
}

// The rectangle is one pixel wide and high because DrawTextInRect refuses an empty one; its
// DT_NOCLIP flag lets the text run on past that pixel.
void QoGridTextView::DrawTextAt(CDC* dc, COLORREF& savedColour, COLORREF colour, const char16_t* text,
                                CPoint point)
{
    QO_FORWARD_TEXT(DrawTextAt(dc, savedColour, colour, text, point));
    OuterText()->DrawTextInRect(dc, savedColour, colour, text,
                                CRect(point.x, point.y, point.x + 1, point.y + 1));
}

#undef QO_FORWARD_TEXT
