/*
 * Keeps two rows of items and a caption in one strip. Items are recorded with the width and height
 * they have when added, and RelayoutItems, run on every size message, places the child windows
 * from those records. Painting goes through Paint into a memory bitmap that is copied to the
 * screen in one step. The window must be created before the first item is added, because OnCreate
 * resets both areas. Commands and tooltip requests from the children are taken in OnWndMsg, ahead
 * of CWnd's own handling.
 */
#include "gui/controls/QoButtonCaptionBar.h"

#include <algorithm>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/controls/QoMemDC.h"
#include "platform/mfc/ToolTip.h"

IMPLEMENT_DYNAMIC(QoButtonCaptionBar, CWnd)

BEGIN_MESSAGE_MAP(QoButtonCaptionBar, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

QoButtonCaptionBar::QoButtonCaptionBar()
{
    // The font is made before the window exists, since OnCreate measures with it. The negative
    // height asks for characters of 10 units rather than a cell of 10.
    LOGFONTW log = *GetDefaultGuiLogFont();
    log.lfHeight = -10;
    log.lfWeight = FW_NORMAL;
    log.lfItalic = FALSE;
    log.lfUnderline = FALSE;
    log.lfStrikeOut = FALSE;
    m_font.CreateFontIndirect(&log);
}

// The window has to go while the object is still of this class, so that messages sent during
// destruction reach the overrides here.
QoButtonCaptionBar::~QoButtonCaptionBar()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void QoButtonCaptionBar::AddSpace(bool right, SIZE size, bool separator)
{
    AddItem(right, Item{separator ? 2 : 0, nullptr, int(size.cx), int(size.cy)});
}

void QoButtonCaptionBar::AddWindow(bool right, CWnd* window)
{
    // A null window is recorded with zero size and takes no room. Layout uses the size stored
    // here, so a child that changes its own size later is moved back to this one.
    RECT rect{0, 0, 0, 0};
    if (window != nullptr)
        window->GetWindowRect(&rect);
    AddItem(right, Item{1, window, int(rect.right - rect.left), int(rect.bottom - rect.top)});
}

void QoButtonCaptionBar::AddItem(bool right, const Item& item)
{
    if (!right)
    {
        // Only the area's extent changes here; windows stay where they are until RelayoutItems
        // runs. With the spacing of 4, an item 20 pixels high raises a bottom of 18 to 24.
        m_leftItems.push_back(item);
        m_leftArea.right += item.width;
        m_leftArea.bottom = std::max<LONG>(m_leftArea.bottom, item.height + m_itemSpacing);
    }
    else
    {
        m_rightItems.push_back(item);
        m_rightArea.left -= item.width;
        m_rightArea.bottom = std::max<LONG>(m_rightArea.bottom, item.height + m_itemSpacing);
    }
}

int QoButtonCaptionBar::OnCreate(LPCREATESTRUCT create)
{
    (void)create;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    RECT text{0, 0, 0, 0};
    dc.DrawText(u"!", 1, &text, DT_CALCRECT);
    dc.SelectObject(old);
    // The height of one line in the bar's font, but not less than m_minimumHeight.
    const LONG height = std::max<LONG>(text.bottom - text.top, m_minimumHeight);
    m_leftArea = RECT{0, 0, 0, height};
    m_rightArea = RECT{0, 0, 0, height};
    return 0;
}

void QoButtonCaptionBar::OnSize(UINT type, int cx, int cy)
{
    (void)type;
    (void)cx;
    (void)cy;
    RelayoutItems();
}

void QoButtonCaptionBar::RelayoutItems()
{
    int x = 0;
    for (const Item& item : m_leftItems)
    {
        // Centred in the area's height: with a bottom of 24 and an item 20 high, y is 2. Spaces
        // and separators move no window but still advance x.
        if (item.kind == 1 && item.window != nullptr)
            item.window->MoveWindow(x, (m_leftArea.bottom - item.height - m_leftArea.top) / 2, item.width,
                                    item.height, TRUE);
        x += item.width;
    }
    m_leftArea.right = x;

    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    m_rightArea.left = client.right;
    m_rightArea.right = client.right;
    // The right row fills from the edge inwards, so the first item added is the outermost. In a
    // client width of 300, items 20 and 30 wide land at 280 and 250, and m_rightArea.left ends at
    // 250.
    x = client.right;
    for (const Item& item : m_rightItems)
    {
        x -= item.width;
        if (item.kind == 1 && item.window != nullptr)
            item.window->MoveWindow(x, (m_rightArea.bottom - m_rightArea.top - item.height) / 2, item.width,
                                    item.height, TRUE);
        m_rightArea.left -= item.width;
    }
}

COLORREF QoButtonCaptionBar::GetBackgroundColour()
{
    return GetSysColor(COLOR_BTNFACE);
}

void QoButtonCaptionBar::FillBackground(CDC* dc, const RECT& rect)
{
    dc->FillSolidRect(&rect, GetBackgroundColour());
}

void QoButtonCaptionBar::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    // An empty client area still asks for a bitmap of 1 by 1.
    QoMemDC memory(&dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    if (memory.GetSafeHdc() == nullptr)
        return;
    Paint(&memory);
    memory.BlitTo(&dc, 0, 0, SRCCOPY);
}

void QoButtonCaptionBar::Paint(CDC* dc)
{
    // The matching RestoreDC undoes the font, colours, alignment and background mode set below.
    const int saved = dc->SaveDC();
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    dc->SelectObject(&m_font);
    SIZE text{0, 0};
    GetTextExtentPoint32W(dc->GetSafeHdc(), m_caption.c_str(), int(m_caption.GetLength()), &text);
    FillBackground(dc, client);

    CPen separator(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc->SelectObject(&separator);
    auto separators = [&](const std::vector<Item>& items, int x)
    {
        for (const Item& item : items)
        {
            if (item.kind == 2)
            {
                dc->MoveTo(x + item.width / 2, 4);
                dc->LineTo(x + item.width / 2, client.bottom - 4);
            }
            x += item.width;
        }
    };
    separators(m_leftItems, 0);
    separators(m_rightItems, m_rightArea.left);
    dc->SelectObject(oldPen);

    int leftWidth = 0;
    for (const Item& item : m_leftItems)
        leftWidth += item.width;
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    // The text must not fill its own background, or it would cover what an overriding
    // FillBackground drew.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->ExtTextOut(leftWidth + 8, (client.bottom - text.cy) / 2, ETO_CLIPPED, &client, m_caption.c_str(),
                   UINT(m_caption.GetLength()), nullptr);

    if (m_bottomLineColour != 0xFFFFFFFF)
        dc->FillSolidRect(0, client.bottom - 1, client.right, 1, m_bottomLineColour);
    dc->RestoreDC(saved);
}

BOOL QoButtonCaptionBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND)
    {
        // The command counts as handled even when there is neither a target nor a parent; the
        // result is then 0.
        CWnd* target = m_commandTarget != nullptr ? m_commandTarget : GetParent();
        *result = target != nullptr ? target->SendMessage(WM_COMMAND, wParam, lParam) : 0;
        return TRUE;
    }
    if (message == WM_NOTIFY)
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header != nullptr && header->code == TTN_NEEDTEXTW)
        {
            *result = OnNeedText(header) ? 1 : 0;
            return TRUE;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

bool QoButtonCaptionBar::OnNeedText(NMHDR* header)
{
    QoString text;
    if (!text.LoadString(unsigned(header->idFrom)))
        return false;
    const int length = int(text.GetLength());
    int newline = -1;
    for (int i = 0; i < length && newline < 0; ++i)
        if (text.c_str()[i] == u'\n')
            newline = i;
    // The tip is what follows the first newline, or the whole string when there is none. For
    // "Save\nSave file" the length is 14 and the newline is at 4, which leaves 9 characters.
    const int n = newline < 0 ? length : length - newline - 1;
    if (n < 1)
        return false;
    const int kept = std::min(n, 79);
    m_toolTipText = text.Mid(length - kept);
    // The tooltip control reads the text after this method has returned, so the pointer leads into
    // a member, valid until the next request replaces it.
    reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = const_cast<LPWSTR>(m_toolTipText.c_str());
    return true;
}
