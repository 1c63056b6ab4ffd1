/*
 * Keeps a list of tools and shows one of them at a time in a self-drawn pop-up. Messages enter
 * through Handle, which changes the tools or the look and, while a tip is active, calls Show again
 * when the change can affect its size. Show reads the pointer position, Layout measures the text
 * and title and moves the window, and Paint draws with the same margins, fonts and text format.
 * Measuring and painting must go on sharing those helpers, or the text would no longer fit its
 * window. The factory at the end chooses this handler by class name.
 */
#include "platform/mfc/ToolTip.h"
#include "platform/mfc/ScintillaWnd.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/artprov.h>
#include <wx/nonownedwnd.h>
#include <wx/region.h>

#include "platform/mfc/Icons.h"

namespace qo_tooltip_detail
{
// The tip's frame: a plain tip has a one-pixel border and a little padding; a balloon has rounded
// corners, more padding and a stem above it whose point is the tip's anchor.
constexpr int kPlainPadX = 4;
constexpr int kPlainPadY = 2;
constexpr int kBalloonPad = 8;
constexpr int kBalloonRadius = 8;
constexpr int kStemHeight = 12;
// Layout shifts the window by this offset, and the window shape and Paint both start the stem
// here, so the three must agree for the point to sit on the anchor.
constexpr int kStemX = 16;
constexpr int kIconSize = 16;
constexpr int kTitleGap = 4;
// Without a track position the tip shows below the pointer.
constexpr int kBelowCursor = 20;

// One registered tool. The text is an own copy, so the sender may free its buffer once the message
// returns; window and id together identify the tool.
struct Tool
{
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::u16string text;
};

// Link markup (<a ...>text</a>) shows as its text.
std::u16string StripLinks(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();)
    {
        // The character after "<a" must be a space or ">", so "<abbr>" stays as plain text; the
        // size test keeps that index inside the string.
        bool open = text.compare(i, 2, u"<a") == 0 && i + 2 < text.size() &&
                    (text[i + 2] == u'>' || text[i + 2] == u' ');
        bool close = text.compare(i, 4, u"</a>") == 0;
        if (open || close)
        {
            size_t end = text.find(u'>', i);
            // A tag that is never closed ends the output, dropping the rest of the text.
            if (end == std::u16string::npos)
                break;
            i = end + 1;
            continue;
        }
        out += text[i++];
    }
    return out;
}

bool SameTool(const Tool& tool, const TOOLINFOW* info)
{
    return tool.window == info->hwnd && tool.id == info->uId;
}

class ToolTipProcedure : public QoClassProcedure
{
public:
    bool IsPopup() const override { return true; }
    bool Handle(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    struct Margins
    {
        int left, top, right, bottom;
    };
    bool Balloon(CWnd* window) const { return (window->GetStyle() & TTS_BALLOON) != 0; }
    // Distance from each window edge to the content, border included: 5, 3, 5, 3 for a plain tip
    // and 9, 21, 9, 9 for a balloon, whose top also holds the stem.
    Margins FrameMargins(CWnd* window) const;
    std::u16string ShownText() const;
    UINT TextFormat(CWnd* window) const;
    HFONT Font() const;
    HFONT TitleFont() const;
    // The size of the text and of the title line, measured with the tip's fonts.
    SIZE MeasureText(CWnd* window) const;
    SIZE MeasureTitle() const;
    void Layout(CWnd* window);
    void Show(CWnd* window);
    void Hide(CWnd* window);
    void Paint(CWnd* window);
    Tool* Tracked();

    std::vector<Tool> m_tools;
    // An index rather than a pointer, because adding a tool may move the vector's storage; -1
    // means none. Deleting a tool has to adjust it.
    int m_tracked = -1;
    // True only while m_tracked names an existing tool: TTM_TRACKACTIVATE sets both, and Hide
    // clears this one. Setters test it so that a change does not bring up a hidden tip.
    bool m_trackActive = false;
    bool m_hasTrackPosition = false;
    POINT m_trackPosition{0, 0};
    POINT m_cursorAtShow{0, 0};
    // Whole tip width including the frame; -1 means no limit.
    int m_maxWidth = -1;
    COLORREF m_bkColor = GetSysColor(COLOR_INFOBK);
    COLORREF m_textColor = GetSysColor(COLOR_INFOTEXT);
    // The caller's font, neither copied nor deleted here, so it has to outlive its use by the tip;
    // null selects the stock GUI font.
    HFONT m_font = nullptr;
    mutable CFont m_titleFont;
    // The base font from which m_titleFont was made. A different base makes TitleFont build the
    // bold copy again; both are mutable so that const measuring can do this.
    mutable HFONT m_titleFontFor = nullptr;
    std::u16string m_title;
    WPARAM m_titleIcon = TTI_NONE;
};

Tool* ToolTipProcedure::Tracked()
{
    return m_tracked >= 0 && m_tracked < int(m_tools.size()) ? &m_tools[size_t(m_tracked)] : nullptr;
}

ToolTipProcedure::Margins ToolTipProcedure::FrameMargins(CWnd* window) const
{
    if (Balloon(window))
        return {kBalloonPad + 1, kBalloonPad + 1 + kStemHeight, kBalloonPad + 1, kBalloonPad + 1};
    return {kPlainPadX + 1, kPlainPadY + 1, kPlainPadX + 1, kPlainPadY + 1};
}

std::u16string ToolTipProcedure::ShownText() const
{
    // Tracked is not const because it hands out a modifiable tool; here the tool is only read.
    const Tool* tool = const_cast<ToolTipProcedure*>(this)->Tracked();
    if (tool == nullptr)
        return {};
    std::u16string text = (tool->flags & TTF_PARSELINKS) != 0 ? StripLinks(tool->text) : tool->text;
    // Without a maximum width the tip is one line.
    if (m_maxWidth < 0)
        std::replace_if(
            text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    return text;
}

// Measuring and painting both take their flags from here, so lines break at the same places in
// both. Without TTS_NOPREFIX, DrawText treats "&" as a prefix that underlines the next character.
UINT ToolTipProcedure::TextFormat(CWnd* window) const
{
    UINT format = DT_LEFT | DT_TOP | DT_EXPANDTABS;
    format |= m_maxWidth < 0 ? DT_SINGLELINE : DT_WORDBREAK;
    if ((window->GetStyle() & TTS_NOPREFIX) != 0)
        format |= DT_NOPREFIX;
    return format;
}

HFONT ToolTipProcedure::Font() const
{
    return m_font != nullptr ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT ToolTipProcedure::TitleFont() const
{
    HFONT base = Font();
    if (m_titleFontFor != base || m_titleFont.m_hObject == nullptr)
    {
        LOGFONTW log = base->log;
        log.lfWeight = FW_BOLD;
        m_titleFont.DeleteObject();
        m_titleFont.CreateFontIndirect(&log);
        m_titleFontFor = base;
    }
    return static_cast<HFONT>(m_titleFont.m_hObject);
}

// Measures in a memory DC, so it works before the tip is visible and draws nothing.
SIZE ToolTipProcedure::MeasureText(CWnd* window) const
{
    std::u16string text = ShownText();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(CFont::FromHandle(Font()));
    CRect r(0, 0, 0, 0);
    if (m_maxWidth >= 0)
    {
        Margins m = FrameMargins(window);
        // The limit covers the frame too: a plain tip limited to 200 wraps its text at 200 - 5 - 5
        // = 190. At least one pixel is left when the limit is smaller than the margins.
        r.right = std::max(1, m_maxWidth - m.left - m.right);
    }
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    // DT_CALCRECT only resizes r: a single line sets its width, while wrapped text keeps to the
    // given width and grows downwards. Empty text still gets the height of one line.
    if (!text.empty())
        dc.DrawText(text.c_str(), int(text.size()), &r, TextFormat(window) | DT_CALCRECT);
    else
        r = CRect(0, 0, 0, metrics.tmHeight);
    dc.SelectObject(old);
    return SIZE{r.Width(), std::max(r.Height(), int(metrics.tmHeight))};
}

// The height includes the gap down to the text. A title of 60 by 13 with an icon gives 60 + 16 + 4
// = 80 wide and 16 + 4 = 20 high; without a title nothing is reserved.
SIZE ToolTipProcedure::MeasureTitle() const
{
    if (m_title.empty())
        return SIZE{0, 0};
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(CFont::FromHandle(TitleFont()));
    CSize size = dc.GetTextExtent(m_title.c_str(), int(m_title.size()));
    dc.SelectObject(old);
    if (m_titleIcon != TTI_NONE)
    {
        size.cx += kIconSize + kTitleGap;
        size.cy = std::max<LONG>(size.cy, kIconSize);
    }
    return SIZE{size.cx, size.cy + kTitleGap};
}

// Sizes and places the window for the tracked tool, and leaves it as it is when there is none.
void ToolTipProcedure::Layout(CWnd* window)
{
    Tool* tool = Tracked();
    if (tool == nullptr)
        return;
    SIZE text = MeasureText(window);
    SIZE title = MeasureTitle();
    Margins m = FrameMargins(window);
    int width = m.left + std::max(text.cx, title.cx) + m.right;
    int height = m.top + title.cy + text.cy + m.bottom;
    // The anchor: the track position of a tracking tool, else below the pointer.
    POINT anchor = m_cursorAtShow;
    anchor.y += kBelowCursor;
    if ((tool->flags & TTF_TRACK) != 0 && m_hasTrackPosition)
        anchor = m_trackPosition;
    POINT at = anchor;
    // The stem's point is at x = kStemX in the window's top row, so moving left by that much puts
    // it on the anchor.
    if (Balloon(window))
        at.x -= kStemX;
    // Kept on the screen.
    RECT area = QoGetMonitorWorkArea(anchor);
    // With a work area from 0 to 1920, a tip 200 wide wanted at 1800 moves to 1720. The maximum is
    // taken last, so a tip larger than the area keeps its left and top edges visible.
    at.x = std::max<LONG>(area.left, std::min<LONG>(at.x, area.right - width));
    at.y = std::max<LONG>(area.top, std::min<LONG>(at.y, area.bottom - height));
    window->MoveWindow(at.x, at.y, width, height, TRUE);
    if (auto* popup = dynamic_cast<wxNonOwnedWindow*>(window->QoGetWxWindow()->GetParent()))
    {
        if (!Balloon(window))
            return;
        // The balloon's shape: the rounded body and the stem above it.
        wxRegion shape;
        int r = kBalloonRadius;
        // The region is built from strips one pixel high, each shortened at both ends by the
        // corner circle's inset at the middle of that row. With radius 8 the outermost row has dy
        // = 7.5 and inset 5, and the eighth row has dy = 0.5 and inset 0.
        for (int y = kStemHeight; y < height; ++y)
        {
            int inset = 0;
            int fromEdge = std::min(y - kStemHeight, height - 1 - y);
            if (fromEdge < r)
            {
                double dy = r - fromEdge - 0.5;
                inset = int(r - std::sqrt(std::max(0.0, double(r) * r - dy * dy)) + 0.5);
            }
            shape.Union(inset, y, width - 2 * inset, 1);
        }
        // Row y is y + 1 pixels wide, from a single pixel at the point to 12 at the base; Paint
        // draws the stem's edges within these same pixels.
        for (int y = 0; y < kStemHeight; ++y)
            shape.Union(kStemX, y, y + 1, 1);
        popup->SetShape(shape);
    }
}

// Reads the pointer afresh on each call, so a tip without a track position moves to the current
// pointer when a change shows it again. SW_SHOWNA shows the window without activating it.
void ToolTipProcedure::Show(CWnd* window)
{
    GetCursorPos(&m_cursorAtShow);
    Layout(window);
    window->ShowWindow(SW_SHOWNA);
    window->Invalidate(FALSE);
}

// Leaves m_tracked alone; clearing the active flag is what stops later setters from showing the
// tip again.
void ToolTipProcedure::Hide(CWnd* window)
{
    m_trackActive = false;
    window->ShowWindow(SW_HIDE);
}

void ToolTipProcedure::Paint(CWnd* window)
{
    CPaintDC dc(window);
    CRect client;
    window->GetClientRect(&client);
    COLORREF border = m_textColor;
    dc.FillSolidRect(&client, m_bkColor);
    Margins m = FrameMargins(window);
    if (Balloon(window))
    {
        CPen pen(PS_SOLID, 1, border);
        CBrush brush(m_bkColor);
        CPen* oldPen = dc.SelectObject(&pen);
        CBrush* oldBrush = dc.SelectObject(&brush);
        // RoundRect takes the full width and height of the corner ellipse, hence twice the radius.
        dc.RoundRect(0, kStemHeight, client.right, client.bottom, 2 * kBalloonRadius, 2 * kBalloonRadius);
        // The stem: its two edges meet at the anchor, its base opens into the body.
        for (int y = 0; y < kStemHeight; ++y)
        {
            // In row 5 the edges are at x = 16 and 21 and the fill covers 17 to 20. Rows 0 and 1
            // have no room between the edges.
            dc.SetPixel(kStemX, y, border);
            dc.SetPixel(kStemX + y, y, border);
            if (y > 1)
                dc.FillSolidRect(kStemX + 1, y, y - 1, 1, m_bkColor);
        }
        // Erases the body's top border between the stem's edges, so that stem and body look like
        // one shape.
        dc.FillSolidRect(kStemX + 1, kStemHeight, kStemHeight - 1, 1, m_bkColor);
        // The old pen and brush go back before the local ones are destroyed, since a GDI object
        // must not be deleted while selected.
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
    else
    {
        CBrush frame(border);
        dc.FrameRect(&client, &frame);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_textColor);
    int x = m.left;
    int y = m.top;
    if (!m_title.empty())
    {
        int titleX = x;
        // Values above the predefined icons are icon handles supplied by the caller; they are
        // drawn but not destroyed here.
        if (m_titleIcon > TTI_ERROR)
        {
            DrawIconEx(dc.GetSafeHdc(), x, y, reinterpret_cast<HICON>(m_titleIcon), kIconSize, kIconSize, 0,
                       nullptr, DI_NORMAL);
            titleX += kIconSize + kTitleGap;
        }
        else if (m_titleIcon != TTI_NONE)
        {
            const wxArtID art = m_titleIcon == TTI_INFO      ? wxART_INFORMATION
                                : m_titleIcon == TTI_WARNING ? wxART_WARNING
                                                             : wxART_ERROR;
            wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(kIconSize, kIconSize));
            if (bitmap.IsOk() && dc.QoGetWxDC() != nullptr)
                dc.QoGetWxDC()->DrawBitmap(bitmap, x, y, true);
            // The title moves over even if no bitmap was found, because MeasureTitle has reserved
            // the space.
            titleX += kIconSize + kTitleGap;
        }
        CFont* old = dc.SelectObject(CFont::FromHandle(TitleFont()));
        dc.TextOut(titleX, y, m_title.c_str(), int(m_title.size()));
        dc.SelectObject(old);
        // Advances by the same height that Layout reserved for the title, gap included.
        y += MeasureTitle().cy;
    }
    std::u16string text = ShownText();
    CFont* old = dc.SelectObject(CFont::FromHandle(Font()));
    CRect r(x, y, client.right - m.right, client.bottom - m.bottom);
    if (!text.empty())
        dc.DrawText(text.c_str(), int(text.size()), &r, TextFormat(window));
    dc.SelectObject(old);
}

// Returns true for each message it takes, with the answer in result, which is 0 unless a case sets
// it; false leaves the message to the caller.
bool ToolTipProcedure::Handle(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message)
    {
    case TTM_ADDTOOLW:
    {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (info == nullptr)
            return true;
        Tool tool{info->uFlags, info->hwnd, info->uId, info->rect, {}};
        // A text pointer of -1 (LPSTR_TEXTCALLBACK) asks the owner later; the layer keeps none then.
        if (info->lpszText != nullptr && reinterpret_cast<intptr_t>(info->lpszText) != -1)
            tool.text = info->lpszText;
        auto same =
            std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return SameTool(t, info); });
        // Adding a known tool replaces it in place, so the other indexes and m_tracked stay valid.
        if (same != m_tools.end())
            *same = tool;
        else
            m_tools.push_back(tool);
        result = TRUE;
        return true;
    }
    case TTM_DELTOOLW:
    {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (info == nullptr)
            return true;
        auto found =
            std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return SameTool(t, info); });
        if (found == m_tools.end())
            return true;
        int index = int(found - m_tools.begin());
        m_tools.erase(found);
        // Deleting the tracked tool hides the tip. Deleting one before it moves it down by one:
        // with tool 2 tracked, removing tool 0 makes it tool 1.
        if (index == m_tracked)
        {
            m_tracked = -1;
            Hide(window);
        }
        else if (index < m_tracked)
            --m_tracked;
        return true;
    }
    case TTM_UPDATETIPTEXTW:
    {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (info == nullptr)
            return true;
        for (Tool& tool : m_tools)
            if (SameTool(tool, info))
                tool.text = info->lpszText != nullptr ? info->lpszText : u"";
        if (m_trackActive)
            Show(window);
        return true;
    }
    case TTM_GETTOOLCOUNT:
        result = LRESULT(m_tools.size());
        return true;
    case TTM_TRACKACTIVATE:
    {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        // Deactivation needs no tool information and hides whichever tip is shown.
        if (wParam == FALSE)
        {
            Hide(window);
            return true;
        }
        if (info == nullptr)
            return true;
        auto found =
            std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return SameTool(t, info); });
        if (found == m_tools.end())
            return true;
        m_tracked = int(found - m_tools.begin());
        m_trackActive = true;
        Show(window);
        return true;
    }
    case TTM_TRACKPOSITION:
        // The coordinates are read as signed 16-bit values, so positions on a monitor left of or
        // above the primary one work. The position is kept even with no active tip and serves the
        // next Show.
        m_trackPosition = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        m_hasTrackPosition = true;
        if (Tool* tool = Tracked(); m_trackActive && tool != nullptr && (tool->flags & TTF_TRACK) != 0)
            Layout(window);
        return true;
    case TTM_POP:
        Hide(window);
        return true;
    case TTM_UPDATE:
        if (m_trackActive)
            Show(window);
        return true;
    case TTM_ADJUSTRECT:
    {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr)
            return true;
        // TRUE: from the text's rectangle to the window's; FALSE: back.
        Margins m = FrameMargins(window);
        // For a plain tip, a text rectangle of (100, 50, 200, 70) becomes the window rectangle
        // (95, 47, 205, 73); the negative sign reverses this exactly.
        int sign = wParam != FALSE ? 1 : -1;
        rect->left -= sign * m.left;
        rect->top -= sign * m.top;
        rect->right += sign * m.right;
        rect->bottom += sign * m.bottom;
        result = TRUE;
        return true;
    }
    case TTM_SETMAXTIPWIDTH:
        // Answers with the previous limit and stores any negative value as -1.
        result = std::exchange(m_maxWidth, int(lParam) < 0 ? -1 : int(lParam));
        if (m_trackActive)
            Show(window);
        return true;
    case TTM_GETMAXTIPWIDTH:
        result = m_maxWidth;
        return true;
    case TTM_SETTIPBKCOLOR:
        m_bkColor = COLORREF(wParam);
        window->Invalidate(FALSE);
        return true;
    case TTM_SETTIPTEXTCOLOR:
        m_textColor = COLORREF(wParam);
        window->Invalidate(FALSE);
        return true;
    case TTM_GETTIPBKCOLOR:
        result = LRESULT(m_bkColor);
        return true;
    case TTM_GETTIPTEXTCOLOR:
        result = LRESULT(m_textColor);
        return true;
    case TTM_SETTITLEW:
        m_title = lParam != 0 ? reinterpret_cast<const char16_t*>(lParam) : u"";
        // An empty title also drops the icon, so no title line is measured or drawn.
        m_titleIcon = m_title.empty() ? TTI_NONE : wParam;
        if (m_trackActive)
            Show(window);
        result = TRUE;
        return true;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (m_trackActive)
            Show(window);
        return true;
    case WM_GETFONT:
        result = reinterpret_cast<LRESULT>(m_font);
        return true;
    // Answered without further effect: relayed mouse events do not show a tip here, only
    // TTM_TRACKACTIVATE starts one.
    case TTM_ACTIVATE:
    case TTM_RELAYEVENT:
        return true;
    case WM_ERASEBKGND:
        // Claims the background as erased because Paint fills the whole client area itself; a
        // separate erase would only add flicker.
        result = 1;
        return true;
    case WM_PAINT:
        Paint(window);
        return true;
    default:
        return false;
    }
}
} // namespace qo_tooltip_detail

// The class name is compared exactly, including case; any other name goes on to the Scintilla
// factory, whose answer is returned unchanged.
std::unique_ptr<QoClassProcedure> QoMakeClassProcedure(const std::u16string& className)
{
    if (className == TOOLTIPS_CLASSW)
        return std::make_unique<qo_tooltip_detail::ToolTipProcedure>();
    return QoMakeScintillaProcedure(className);
}
