/*
 * Draws a strip of tabs, each with optional sub-items in a drop-down menu, and turns clicks and
 * menu commands into a choice of view. One vector owns the items, while a second holds plain
 * pointers to the top-level tabs, whose index is what the current, clicked and first-shown fields
 * refer to. A click or command sets the current tab and the remembered sub-item, hands the
 * resulting id to the OnViewChosen hook, then asks GetActiveViewId what is really active and
 * adjusts the selection to it. Painting, hit testing and the total width each walk the tabs on
 * their own, so a change to a tab's width has to be made in all three. A second way of creation,
 * for strips along a side, stores rectangles in the tabs through LayoutTabs instead.
 */
#include "gui/controls/QoViewChooser.h"

#include <algorithm>

#include <wx/window.h>

#include "gui/controls/QoGuiDrawing.h"
#include "platform/mfc/ContextMenus.h"
#include "platform/mfc/GdiRaster.h"
#include "platform/mfc/Icons.h"
#include "platform/mfc/Menu.h"

namespace qo_viewchooser_detail
{
constexpr UINT kSetFont = 0x0030;     // WM_SETFONT
constexpr UINT kGetFont = 0x0031;     // WM_GETFONT
constexpr UINT kContextMenu = 0x007B; // WM_CONTEXTMENU
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDisabledText = 0xC0C0C0;
// What the drop-down arrow adds to a tab's width.
constexpr int kArrowWidth = 10;

// One runner shared by all strips; as a function-local static it is built at the first call,
// whatever the order of static initialisation.
QoViewChooser::MenuRunner& Runner()
{
    static QoViewChooser::MenuRunner runner;
    return runner;
}

// The popup menu, sending its command to the strip; it answers 0 as the command comes posted.
UINT RunPopupMenu(QoViewChooser* strip, HMENU menu, POINT screen)
{
    CMFCPopupMenu popup;
    popup.Create(strip, screen.x, screen.y, menu, FALSE, TRUE);
    return 0;
}
} // namespace qo_viewchooser_detail

using namespace qo_viewchooser_detail;

// --- Items ---

void QoViewChooserItem::Measure(RECT* size, CDC* dc, QoViewChooser* stripWindow)
{
    // Without a device context nothing can be measured, and the caller's rectangle stays as it
    // was.
    if (size == nullptr || dc == nullptr)
        return;
    CFont* old = nullptr;
    if (stripWindow != nullptr)
    {
        // The font comes by message, so the strip's window must exist for its own font to count;
        // otherwise the text is measured with whatever the context has selected.
        auto* font = reinterpret_cast<HFONT>(stripWindow->SendMessage(kGetFont));
        if (font != nullptr)
            old = dc->SelectObject(CFont::FromHandle(font));
    }
    // The result starts at 0,0: text and icon widths add up, the higher of the two gives the
    // height. A text of 40 by 13 with an icon of 16 gives 56 by 16.
    RECT measured{0, 0, 0, 0};
    dc->DrawText(text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    if (old != nullptr)
        dc->SelectObject(old);
    *size = RECT{0, 0, measured.right - measured.left + iconSize,
                 std::max<LONG>(measured.bottom - measured.top, iconSize)};
}

// --- Strip ---

IMPLEMENT_DYNAMIC(QoViewChooser, CWnd)

BEGIN_MESSAGE_MAP(QoViewChooser, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_MESSAGE(kSetFont, OnSetFont)
ON_MESSAGE(kGetFont, OnGetFont)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
QO_MSG_ENTRY(kContextMenu, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                                               CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
             return 0;)
ON_COMMAND_RANGE(kFirstCommand, kLastCommand, OnChooseItem)
ON_UPDATE_COMMAND_UI_RANGE(kFirstCommand, kLastCommand, OnUpdateChooseItem)
END_MESSAGE_MAP()

QoViewChooser::QoViewChooser(void* owner, CWnd* frame)
    : m_owner(owner), m_frame(frame), m_cursor(LoadCursorW(nullptr, IDC_ARROW))
{
}

// The window is destroyed here while the members still exist, because messages sent during its
// destruction run handlers that use them. Overrides of a derived class are no longer reached at
// this point.
QoViewChooser::~QoViewChooser()
{
    m_tooltip.Hide(true);
    // The arrows are a child of the strip: their window goes first.
    if (m_arrows.GetSafeHwnd() != nullptr)
        m_arrows.DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The steps depend on each other: measuring needs the window and the fonts, the arrows' range
// needs the tabs, and the total width and the selection need both. False only when the strip's own
// window cannot be made.
bool QoViewChooser::Create()
{
    LPCWSTR className = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, m_cursor, nullptr);
    if (!CWnd::Create(className, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, kStripId))
        return false;
    // The CreateFonts hook runs only while there is no normal font yet.
    if (m_normalFont.GetSafeHandle() == nullptr)
        CreateFonts(&m_boldFont, &m_normalFont);
    // Makes the bold font the answer to kGetFont, which item measuring asks for.
    SendMessage(kSetFont, reinterpret_cast<WPARAM>(m_boldFont.GetSafeHandle()), 0);
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_boldFont);
        RECT r{0, 0, 0, 0};
        dc.DrawText(u"?", 1, &r, DT_CALCRECT | DT_SINGLELINE);
        dc.SelectObject(old);
        // The strip's height is one line of bold text plus 7, and one more for the bottom line
        // when there is one: a line of 13 gives 20 or 21.
        m_height = (r.bottom - r.top) + 7 + (m_bottomLine ? 1 : 0);
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto scaled = [face](double factor)
    {
        // The conversion to BYTE cuts off the fraction: a channel of 240 becomes 120 with factor
        // 0.5 and 180 with 0.75.
        return RGB(BYTE(GetRValue(face) * factor), BYTE(GetGValue(face) * factor),
                   BYTE(GetBValue(face) * factor));
    };
    m_shadeHalfPen.CreatePen(PS_SOLID, 1, scaled(0.5));
    m_shadeThreeQuartersPen.CreatePen(PS_SOLID, 1, scaled(0.75));
    m_blackPen.CreatePen(PS_SOLID, 1, kBlack);
    m_separatorPen.CreatePen(PS_SOLID, 1, m_lightFrameColour);
    PopulateTabs();
    m_arrows.Create(WS_CHILD | UDS_HORZ, CRect(0, 0, 10, 10), this, kArrowsId);
    m_arrows.SetRange32(0, int(m_tabs.size()));
    m_arrows.SetPos32(0);
    m_arrowsShown = true;
    RecomputeTotalWidth();
    SyncWithActiveView();
    // The toolkit's context-menu request (a right click, the menu key) reaches the strip as the
    // system's message would, with the pointer's screen position.
    if (wxWindow* window = QoGetWxWindow())
        window->Bind(wxEVT_CONTEXT_MENU,
                     [this, alive = std::weak_ptr<bool>(m_alive)](wxContextMenuEvent& event)
                     {
                         // The toolkit may deliver it after the strip object is gone.
                         if (alive.expired() || GetSafeHwnd() == nullptr)
                             return;
                         wxPoint at = event.GetPosition();
                         // A request from the keyboard carries no position; the pointer's place
                         // stands in for it.
                         if (at == wxDefaultPosition)
                             at = wxGetMousePosition();
                         // Both coordinates travel as 16-bit halves, and the message map reads
                         // them back with their sign, so positions left of or above the main
                         // screen survive.
                         SendMessage(kContextMenu, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                                     MAKELPARAM(at.x, at.y));
                     });
    return true;
}

// The returned pointer belongs to m_items and stays valid when the vectors grow, since only the
// owning pointers move. Nothing is measured here: both ways of creation do that after
// PopulateTabs, so a tab added later needs RecomputeTotalWidth or LayoutTabs as well.
QoViewChooserItem* QoViewChooser::AddTab(int id, int secondId, UINT stringId, HICON icon, int iconSize,
                                         int selectedSubItem)
{
    auto item = std::make_unique<QoViewChooserItem>();
    item->id = id;
    item->secondId = secondId;
    item->text.LoadString(stringId);
    item->selectedSubItem = selectedSubItem;
    item->strip = this;
    item->icon = icon;
    item->iconSize = iconSize;
    QoViewChooserItem* tab = item.get();
    m_items.push_back(std::move(item));
    m_tabs.push_back(tab);
    return tab;
}

// --- Hooks ---

bool QoViewChooser::IsTabVisible(QoViewChooserItem*)
{
    // A hidden tab keeps its index in m_tabs; painting, hit testing, scrolling and the total width
    // step over it.
    return true;
}

// This default answers with the current tab's own id, not its sub-item. An override names the view
// that is really shown; -1 makes SyncWithActiveView fall back to the first tab.
int QoViewChooser::GetActiveViewId()
{
    if (m_current < 0 || m_current >= int(m_tabs.size()))
        return -1;
    return m_tabs[size_t(m_current)]->id;
}

// Called by ChooseCurrent with the chosen id. A value written back through the pointer is not
// read; an override that ends up with another view must say so through GetActiveViewId.
void QoViewChooser::OnViewChosen(int*) {}

COLORREF QoViewChooser::GetTabTextColour(QoViewChooserItem*)
{
    return kBlack;
}

// Also asked for sub-items, when their menu command is updated. A disabled tab is painted grey and
// ignored by clicks and context menus, but still hit by the tooltip's test.
bool QoViewChooser::IsTabEnabled(QoViewChooserItem*)
{
    return true;
}

// False also moves the drop-down arrow to the right by 2 * m, see ArrowX.
bool QoViewChooser::DrawsSelectionFrame()
{
    return true;
}

// Takes a tab's index. True gives an arrow to a tab that is not current, provided it has children;
// the current tab needs no such answer.
bool QoViewChooser::HasDropDown(int)
{
    return false;
}

// False means no tooltip for the item; otherwise the override fills in the text and the title.
bool QoViewChooser::GetTooltip(QoViewChooserItem*, QoString*, QoString*)
{
    return false;
}

// Called last in Paint, over the finished tabs, with the total width that includes the tabs
// scrolled off the left.
void QoViewChooser::PaintExtra(CDC*, int) {}

// Both fonts come from the dialog font and differ only in weight; an override must make both, as
// Create measures with the bold one and Paint uses either.
void QoViewChooser::CreateFonts(CFont* bold, CFont* normal)
{
    LOGFONTW log = *GetDialogLogFont();
    normal->CreateFontIndirect(&log);
    log.lfWeight = FW_BOLD;
    bold->CreateFontIndirect(&log);
}

// The press only records and redraws; the release acts, on the tab under the pointer at that
// moment. A hit on the arrow part opens the menu and leaves the current tab alone.
void QoViewChooser::OnMouseButton(bool up, UINT, CPoint point)
{
    bool onArrow = false;
    m_clicked = HitTest(point, &onArrow, true);
    if (m_clicked == -1)
        return;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (!up)
        return;
    if (!onArrow)
    {
        m_current = m_clicked;
        Invalidate();
        ChooseCurrent();
    }
    else
        ShowDropDownMenu(m_clicked, point);
}

bool QoViewChooser::ActiveTabShowsSubItemText()
{
    return true;
}

bool QoViewChooser::InactiveTabShowsSubItemText()
{
    return false;
}

bool QoViewChooser::ActiveTabShowsSubItemIcon()
{
    return true;
}

bool QoViewChooser::InactiveTabShowsSubItemIcon()
{
    return false;
}

// The sum that OnSize compares with the strip's width to decide on the arrows. A visible tab of
// width 60 counts 62 with its two separator pixels, and 72 when it is current and has children.
void QoViewChooser::RecomputeTotalWidth()
{
    int total = 0;
    for (size_t i = 0; i < m_tabs.size(); ++i)
    {
        QoViewChooserItem* tab = m_tabs[i];
        if (!IsTabVisible(tab))
            continue;
        QoString text;
        HICON icon = nullptr;
        int iconSize = 0;
        GetDisplayed(int(i), &text, &icon, &iconSize);
        total += TabWidth(icon, iconSize, text);
        if (int(i) == m_current && !tab->children.empty())
            total += kArrowWidth;
        total += 2;
    }
    m_totalWidth = total;
}

// Where LayoutTabs puts the start of the first tab, along the strip.
int QoViewChooser::GetFirstTabOffset()
{
    return 1;
}

// --- Operations ---

int QoViewChooser::TabWidth(HICON, int iconSize, const QoString& text)
{
    // Without a window there is no context to measure the text with: only the icon and the margins
    // count.
    if (GetSafeHwnd() == nullptr)
        return 2 * m + iconSize;
    CClientDC dc(this);
    // The bold font is used for every tab, though Paint writes the others in the normal one: a
    // tab's width then does not jump because it becomes current.
    CFont* old = dc.SelectObject(&m_boldFont);
    RECT r{0, 0, 0, 0};
    dc.DrawText(text.c_str(), -1, &r, DT_CALCRECT);
    dc.SelectObject(old);
    return (r.right - r.left) + 2 * m + iconSize;
}

// Starts from the tab's own text and icon and replaces them by those of its remembered sub-item
// where the hooks allow it. By default the current tab shows its sub-item and the others show
// themselves. The index must be valid; it is not checked.
void QoViewChooser::GetDisplayed(int index, QoString* text, HICON* icon, int* iconSize)
{
    QoViewChooserItem* tab = m_tabs[size_t(index)];
    *text = tab->text;
    *icon = tab->icon;
    *iconSize = tab->iconSize;
    if (tab->selectedSubItem == -1)
        return;
    // A remembered id that no item has leaves the tab's own text and icon in place.
    QoViewChooserItem* sub = FindItem(tab->selectedSubItem);
    if (sub == nullptr)
        return;
    const bool active = index == m_current;
    if (active ? ActiveTabShowsSubItemText() : InactiveTabShowsSubItemText())
        *text = sub->text;
    if (active ? ActiveTabShowsSubItemIcon() : InactiveTabShowsSubItemIcon())
    {
        *icon = sub->icon;
        *iconSize = sub->iconSize;
    }
}

// Tabs and sub-items share one id space here, and the first match in the order of m_items wins.
// Separators are skipped, so their id does not matter.
QoViewChooserItem* QoViewChooser::FindItem(int id) const
{
    for (const auto& item : m_items)
        if (!item->separator && item->id == id)
            return item.get();
    return nullptr;
}

QoViewChooserItem* QoViewChooser::TopLevel(QoViewChooserItem* item)
{
    while (item != nullptr && item->parent != nullptr)
        item = item->parent;
    return item;
}

// A tab without children gets no arrow, whatever HasDropDown answers. The index must be valid.
bool QoViewChooser::HasArrow(int index)
{
    QoViewChooserItem* tab = m_tabs[size_t(index)];
    return !tab->children.empty() && (index == m_current || HasDropDown(index));
}

int QoViewChooser::ArrowX(int x, int w)
{
    return x + w - (DrawsSelectionFrame() ? 2 * m : 0);
}

// Retraces the horizontal layout of Paint and answers the index of the tab under a client point,
// or -1. The edges themselves and the two separator pixels belong to no tab.
int QoViewChooser::HitTest(CPoint point, bool* onArrow, bool enabledOnly)
{
    if (onArrow != nullptr)
        *onArrow = false;
    CRect client;
    GetClientRect(&client);
    int x = client.left;
    const int first = m_arrowsShown ? m_firstShown : 0;
    for (int i = 0; i < int(m_tabs.size()); ++i)
    {
        QoViewChooserItem* tab = m_tabs[size_t(i)];
        if (!IsTabVisible(tab))
            continue;
        QoString text;
        HICON icon = nullptr;
        int iconSize = 0;
        GetDisplayed(i, &text, &icon, &iconSize);
        const bool arrow = HasArrow(i);
        const int w = TabWidth(icon, tab->iconSize, text) + (arrow ? kArrowWidth : 0);
        // Tabs scrolled off the left take no room, so x does not advance for them.
        if (i < first)
            continue;
        if (x < point.x && point.x < x + w && (!enabledOnly || IsTabEnabled(tab)))
        {
            if (onArrow != nullptr && arrow)
            {
                // Here w already holds the arrow's 10 pixels, so taking off 12 starts the zone 2
                // pixels left of the painted arrow. With the strict comparisons, an arrow drawn at
                // 100 to 106 reacts from 99 to 107. On the current tab the whole tab counts as the
                // arrow, so clicking it again opens its menu.
                const int ax = ArrowX(x, w) - 12;
                *onArrow = (ax < point.x && point.x < ax + kArrowWidth) || i == m_current;
            }
            return i;
        }
        x += w + 2;
    }
    return -1;
}

// A remembered sub-item goes before the tab's own id. With no valid current tab the active view's
// id is sent again.
void QoViewChooser::ChooseCurrent()
{
    int id = -1;
    if (m_current >= 0 && m_current < int(m_tabs.size()))
    {
        QoViewChooserItem* tab = m_tabs[size_t(m_current)];
        id = tab->selectedSubItem != -1 ? tab->selectedSubItem : tab->id;
    }
    else
        id = GetActiveViewId();
    // Paints the new selection at once, before the hook, which may take its time to switch the
    // view.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    OnViewChosen(&id);
    // The hook may have refused the choice or picked another view: the selection follows what is
    // active now.
    SyncWithActiveView();
}

// Finds the tab for the active view, by its own id or its remembered sub-item, then scrolls it
// into sight. Call it whenever the view changes from elsewhere.
void QoViewChooser::SyncWithActiveView()
{
    // The second pass is for a sub-item not yet remembered. If tab 2 remembers 20 and its child 21
    // becomes active, the first pass finds nothing and stores 21 in tab 2, and the second then
    // finds that tab.
    for (int pass = 0; pass < 2; ++pass)
    {
        const int active = GetActiveViewId();
        if (active == -1)
        {
            m_current = m_tabs.empty() ? -1 : 0;
            break;
        }
        bool found = false;
        for (size_t i = 0; i < m_tabs.size(); ++i)
            if (m_tabs[i]->id == active || m_tabs[i]->selectedSubItem == active)
            {
                m_current = int(i);
                found = true;
                break;
            }
        if (found)
            break;
        QoViewChooserItem* item = FindItem(active);
        if (item == nullptr)
            break; // no item has the id: the current tab stays
        TopLevel(item)->selectedSubItem = active;
    }
    RecomputeTotalWidth();
    if (m_arrowsShown && m_current >= 0)
    {
        if (m_current < m_firstShown)
            m_firstShown = m_current;
        else if (m_current > m_firstShown && GetSafeHwnd() != nullptr)
        {
            // Scrolls on while the spot just left of the arrows shows a tab before the current one.
            CRect client;
            GetClientRect(&client);
            CRect arrows(0, 0, 0, 0);
            if (m_arrows.GetSafeHwnd() != nullptr)
                m_arrows.GetClientRect(&arrows);
            const CPoint probe(client.right - arrows.Width() - 5, client.bottom - 5);
            while (m_firstShown < int(m_tabs.size()))
            {
                // Ends at the latest when the current tab is the first one shown, since no earlier
                // tab can be hit then. With tab 4 current and tab 2 at the probe, tabs leave on
                // the left until tab 4 or nothing is there.
                const int hit = HitTest(probe, nullptr, false);
                if (hit == -1 || hit >= m_current)
                    break;
                ++m_firstShown;
            }
        }
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Replaces the way menus are run for all strips; an empty runner brings back the popup menu.
void QoViewChooser::SetMenuRunner(MenuRunner runner)
{
    Runner() = std::move(runner);
}

void QoViewChooser::ShowDropDownMenu(int index, CPoint point)
{
    // Callers may pass -1 or a tab without children: both simply open no menu.
    if (index < 0 || index >= int(m_tabs.size()) || m_tabs[size_t(index)]->children.empty())
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    BuildMenu(&menu, m_tabs[size_t(index)]);
    POINT screen = point;
    ClientToScreen(&screen);
    // A runner answers the chosen command, which is sent below; 0 means nothing was chosen or the
    // command arrives by itself.
    const UINT command = Runner() ? Runner()(this, menu, screen) : RunPopupMenu(this, menu, screen);
    // The window is checked again because it may have gone while the menu was open. The command
    // reaches OnChooseItem through the command range.
    if (command != 0 && GetSafeHwnd() != nullptr)
        SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// Recurses through the children, so menus nest as deep as the items do. An item with children only
// opens its submenu and has no command of its own.
void QoViewChooser::BuildMenu(CMenu* menu, QoViewChooserItem* item)
{
    for (QoViewChooserItem* child : item->children)
    {
        if (!child->children.empty())
        {
            CMenu sub;
            // A submenu that cannot be made drops its entry; the rest of the menu is still built.
            if (!sub.CreatePopupMenu())
                continue;
            BuildMenu(&sub, child);
            // The menu owns the submenu from here on.
            menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), child->text.c_str());
        }
        else if (child->separator)
            menu->AppendMenu(MF_SEPARATOR);
        else
            menu->AppendMenu(MF_STRING, kFirstCommand + UINT(child->id), child->text.c_str());
    }
}

// --- Painting ---

void QoViewChooser::OnPaint()
{
    CPaintDC dc(this);
    Paint(&dc);
}

BOOL QoViewChooser::OnEraseBkgnd(CDC*)
{
    // The paint covers every pixel.
    return TRUE;
}

// Paints into the context the sender supplies, so no paint cycle is opened here.
LRESULT QoViewChooser::OnPrintClient(WPARAM wParam, LPARAM)
{
    if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam)))
        Paint(dc);
    return 0;
}

// Keeps the handle only, so the font must outlive its use by the strip. It serves measuring: Paint
// uses the bold and normal fonts, and a side strip takes the new font into account at its next
// LayoutTabs.
LRESULT QoViewChooser::OnSetFont(WPARAM wParam, LPARAM)
{
    m_font = reinterpret_cast<HFONT>(wParam);
    return 0;
}

LRESULT QoViewChooser::OnGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_font);
}

void QoViewChooser::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc->FillSolidRect(&client, face);
    dc->SetBkColor(face);
    CFont* oldFont = dc->SelectObject(&m_normalFont);
    CPen* oldPen = dc->GetCurrentPen();
    // Row 0 is left free for the white line drawn across the top at the end, and the last row for
    // the bottom line when there is one.
    const int top = client.top + 1;
    const int bottom = m_bottomLine ? client.bottom - 1 : client.bottom;
    int x = 0;
    const int first = m_arrowsShown ? m_firstShown : 0;
    int total = 0;
    for (int i = 0; i < int(m_tabs.size()); ++i)
    {
        QoViewChooserItem* tab = m_tabs[size_t(i)];
        if (!IsTabVisible(tab))
            continue;
        const bool current = i == m_current;
        dc->SelectObject(current ? &m_boldFont : &m_normalFont);
        QoString text;
        HICON icon = nullptr;
        int iconSize = 0;
        GetDisplayed(i, &text, &icon, &iconSize);
        int w = TabWidth(icon, tab->iconSize, text);
        if (i < first)
        {
            // Tabs before the first shown one are not drawn, yet their width stays in the total;
            // otherwise scrolling would make the strip look narrow enough to do without arrows.
            total += w;
            m_totalWidth = total;
            continue;
        }
        int textLeft = x;
        if (icon != nullptr && iconSize != 0)
        {
            DrawIconEx(dc->GetSafeHdc(), x + m, top + (bottom - top - iconSize) / 2, icon, iconSize, iconSize,
                       0, nullptr, DI_NORMAL);
            textLeft = x + m + iconSize;
        }
        dc->SetTextColor(IsTabEnabled(tab) ? GetTabTextColour(tab) : kDisabledText);
        CRect textRect(textLeft, top, x + w, bottom);
        dc->DrawText(text.c_str(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (current && DrawsSelectionFrame())
        {
            // The frame also encloses the arrow's room, which is added to w only further down.
            const int e = tab->children.empty() ? 0 : kArrowWidth;
            const int h = bottom - top;
            // Two nested frames: this inner one lies one pixel inside the outer one on each side,
            // which makes the edge look sunken.
            dc->Draw3dRect(x + m + 1, top + 1, w + e - 2 * m - 2, h - 3, m_darkFrameColour, face);
            dc->Draw3dRect(x + m, top, w + e - 2 * m, h - 1, m_lightFrameColour, kWhite);
        }
        if (HasArrow(i))
        {
            const int ax = ArrowX(x, w);
            const int ay = (top + bottom) / 2 - 1;
            dc->SelectObject(&m_blackPen);
            // LineTo leaves out its end point, so the four rows are 7, 5, 3 and 1 pixels long: a
            // triangle pointing down.
            for (int r = 0; r < 4; ++r)
            {
                dc->MoveTo(ax + r, ay + r);
                dc->LineTo(ax + r + 7 - 2 * r, ay + r);
            }
            w += kArrowWidth;
        }
        x += w;
        dc->SelectObject(&m_separatorPen);
        dc->MoveTo(x, bottom);
        // Ends one pixel above the top because the end point is not drawn.
        dc->LineTo(x, top - 1);
        CPen white(PS_SOLID, 1, kWhite);
        dc->SelectObject(&white);
        dc->MoveTo(x + 1, bottom);
        dc->LineTo(x + 1, top - 1);
        // The white pen dies at the end of this round and must not stay selected in the context.
        dc->SelectObject(oldPen);
        x += 2;
        total += w + 2;
        m_totalWidth = total;
    }
    if (m_bottomLine)
        dc->FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, m_darkFrameColour);
    dc->FillSolidRect(client.left, client.top, client.Width(), 1, kWhite);
    dc->SelectObject(oldFont);
    PaintExtra(dc, m_totalWidth);
}

// --- Size and scrolling ---

bool QoViewChooser::ArrowsVisible()
{
    return m_arrows.GetSafeHwnd() != nullptr && m_arrows.IsWindowVisible();
}

void QoViewChooser::OnSize(UINT, int cx, int cy)
{
    // A side strip has its own layout and does not take part in the showing and hiding below.
    if (m_sideLayout)
    {
        LayoutTabs();
        return;
    }
    // A size message can come before the arrows exist, as the strip's window is made first.
    if (m_arrows.GetSafeHwnd() == nullptr)
        return;
    // Two square buttons at the right end: a strip of 300 by 22 puts them at 256 with a width of
    // 44.
    m_arrows.MoveWindow(cx - 2 * cy, 0, 2 * cy, cy);
    if (m_totalWidth <= cx && m_arrowsShown)
    {
        m_arrows.ShowWindow(SW_HIDE);
        // From here on painting and hit testing start at tab 0 again; m_firstShown keeps its value
        // for the next time the arrows appear.
        m_arrowsShown = false;
    }
    // The arrows start out hidden though marked shown: a strip too narrow from the start shows them.
    else if (m_totalWidth > cx && (!m_arrowsShown || !ArrowsVisible()))
    {
        const int count = int(m_tabs.size());
        m_arrows.SetRange32(0, std::max(0, count - 1));
        // The inner maximum keeps the upper bound from falling below the lower one when there are
        // no tabs, which clamp does not allow.
        m_firstShown = std::clamp(m_firstShown, 0, std::max(0, count - 1));
        m_arrows.SetPos32(m_firstShown);
        m_arrows.ShowWindow(SW_SHOW);
        m_arrowsShown = true;
    }
}

void QoViewChooser::OnHScroll(UINT code, UINT, CScrollBar*)
{
    const int count = int(m_tabs.size());
    if (count == 0)
        return;
    int index = m_arrows.GetPos32();
    // The arrows report a new position, not a direction: it is the way they moved.
    const int step = code == SB_LINERIGHT ? 1 : code == SB_LINELEFT ? -1 : (index >= m_firstShown ? 1 : -1);
    auto hidden = [this, count](int i) { return i >= 0 && i < count && !IsTabVisible(m_tabs[size_t(i)]); };
    // Hidden tabs are stepped over in the direction of the move. With tab 2 hidden and tab 1
    // first, a reported position of 2 becomes 3.
    int next = index;
    while (hidden(next))
        next += step;
    // Past either end only hidden tabs were left that way: the nearest shown one the other way.
    if (next < 0 || next >= count)
    {
        next = index;
        while (hidden(next))
            next -= step;
    }
    // Needed when every tab is hidden, as the second search then runs past the other end too.
    next = std::clamp(next, 0, count - 1);
    m_firstShown = next;
    // Writes the corrected position back, so that the next press counts from the tab really shown.
    m_arrows.SetPos32(next);
    Invalidate();
}

// --- Mouse ---

void QoViewChooser::OnLButtonDown(UINT flags, CPoint point)
{
    OnMouseButton(false, flags, point);
}

void QoViewChooser::OnLButtonUp(UINT flags, CPoint point)
{
    OnMouseButton(true, flags, point);
}

void QoViewChooser::OnMouseMove(UINT, CPoint point)
{
    // Shared by all strips: the point where the last tooltip was started, or 0,0 after hiding.
    static POINT lastTip{0, 0};
    const int index = HitTest(point, nullptr, false);
    QoViewChooserItem* item = index >= 0 ? FindItem(m_tabs[size_t(index)]->id) : nullptr;
    POINT screen = point;
    ClientToScreen(&screen);
    // A visible tooltip stays while the pointer is inside it or moves along the row where it was
    // started; only leaving both hides it.
    if (m_tooltip.visible && (m_tooltip.ContainsScreenPoint(screen) || point.y == lastTip.y))
        return;
    SetCursor(m_cursor);
    QoString text;
    QoString title;
    if (item != nullptr && GetTooltip(item, &text, &title) && !m_tooltip.visible)
    {
        m_tooltip.balloon = true;
        m_tooltip.linksEnabled = true;
        m_tooltip.initialDelay = 500;
        m_tooltip.SetTitle(0, title);
        m_tooltip.ShowDelayed(this, text);
        lastTip = point;
        return;
    }
    m_tooltip.Hide(true);
    lastTip = POINT{0, 0};
}

void QoViewChooser::OnContextMenu(CWnd*, CPoint screenPoint)
{
    POINT point = screenPoint;
    ScreenToClient(&point);
    // A disabled tab gives -1 here, so a right click on it neither selects nor opens a menu.
    const int hit = HitTest(point, nullptr, true);
    if (hit != -1 && hit != m_current)
    {
        m_current = hit;
        Invalidate();
        // The view is switched first, then the menu opens for the tab that was hit, even if the
        // selection has settled on another one.
        ChooseCurrent();
    }
    // Still in client coordinates: ShowDropDownMenu converts to the screen itself.
    ShowDropDownMenu(hit, point);
}

// --- Menu commands ---

void QoViewChooser::OnChooseItem(UINT command)
{
    // Menu commands are kFirstCommand plus the item's id, so ids must be small enough to stay
    // within the command range.
    QoViewChooserItem* item = FindItem(int(command - kFirstCommand));
    if (item == nullptr)
        return;
    QoViewChooserItem* tab = TopLevel(item);
    // Has to be stored before ChooseCurrent, which sends the remembered sub-item rather than the
    // tab's id.
    tab->selectedSubItem = int(command - kFirstCommand);
    // The tab whose menu held the item becomes current (the last press may have been elsewhere).
    const auto found = std::find(m_tabs.begin(), m_tabs.end(), tab);
    // The last clicked tab serves only when the item's top-level parent is not among the tabs.
    const int index = found != m_tabs.end() ? int(found - m_tabs.begin()) : m_clicked;
    if (index != m_current)
    {
        m_current = index;
        Invalidate();
    }
    ChooseCurrent();
}

void QoViewChooser::OnUpdateChooseItem(CCmdUI* ui)
{
    QoViewChooserItem* item = FindItem(int(ui->m_nID - kFirstCommand));
    ui->Enable(item != nullptr && IsTabEnabled(item));
    // The check mark goes to the one item that its tab remembers, also in the menu of a tab that
    // is not current.
    ui->SetCheck(item != nullptr && TopLevel(item)->selectedSubItem == int(ui->m_nID - kFirstCommand) ? 1
                                                                                                      : 0);
}

// --- Strips along a side ---

bool QoViewChooser::CreateStrip(CWnd* parent, const RECT& rect, UINT id, int style, int side)
{
    // Side, style and the side flag are set before the window is made, so that a size message
    // during creation already goes to LayoutTabs, which copes with missing arrows. Sides are 0
    // left, 1 right, 2 top and 3 bottom.
    m_side = side;
    m_style = style;
    m_sideLayout = true;
    LPCWSTR className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, m_cursor, nullptr);
    if (!CWnd::CreateEx(0, className, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect,
                        parent, id))
        return false;
    const bool horizontal = side == 2 || side == 3;
    m_arrows.Create(WS_CHILD | (horizontal ? UDS_HORZ : 0), CRect(0, 0, 10, 10), this, kArrowsId);
    m_arrows.SetPos32(0);
    PopulateTabs();
    LayoutTabs();
    return true;
}

// The four fields are margins around a tab's content, not a rectangle. They depend on the style
// and, for style 0, on the font.
RECT QoViewChooser::GetTabPadding()
{
    RECT text{0, 0, 0, 0};
    {
        // A null window gives a context of the whole screen, which is enough for measuring.
        CClientDC dc(GetSafeHwnd() != nullptr ? this : nullptr);
        CFont* old = m_font != nullptr ? dc.SelectObject(CFont::FromHandle(m_font)) : nullptr;
        dc.DrawText(u"?", 1, &text, DT_CALCRECT | DT_SINGLELINE);
        if (old != nullptr)
            dc.SelectObject(old);
    }
    const LONG h = text.bottom - text.top;
    const LONG w = text.right - text.left;
    const bool horizontal = m_side == 2 || m_side == 3;
    switch (m_style)
    {
    case 0:
        // The larger margin runs along the strip and grows with the font: a character height of 14
        // gives 9 left and right of a horizontal tab, with 2 above and below.
        return horizontal ? RECT{h / 2 + 2, 2, h / 2 + 2, 2} : RECT{4, w / 2 + 2, 4, w / 2 + 2};
    case 1:
    case 2:
        // 2 on the side that faces the content, 5 on the others.
        switch (m_side)
        {
        case 0:
            return RECT{5, 5, 2, 5};
        case 1:
            return RECT{2, 5, 5, 5};
        case 2:
            return RECT{5, 5, 5, 2};
        case 3:
            return RECT{5, 2, 5, 5};
        default:
            return RECT{5, 5, 5, 5};
        }
    default:
        return RECT{0, 0, 0, 0};
    }
}

// The band for the tabs, without the margin at the window's outer edge. Since m_thickness includes
// the margin, a right-hand strip with thickness 30 and margin 3 in a client width of 200 runs from
// 170 to 197.
RECT QoViewChooser::GetStripRect()
{
    RECT c{0, 0, 0, 0};
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&c);
    switch (m_side)
    {
    case 0:
        return RECT{c.left + m_margin, c.top, c.left + m_thickness, c.bottom};
    case 1:
        return RECT{c.right - m_thickness, c.top, c.right - m_margin, c.bottom};
    case 2:
        return RECT{c.left, c.top + m_margin, c.right, c.top + m_thickness};
    case 3:
        return RECT{c.left, c.bottom - m_thickness, c.right, c.bottom - m_margin};
    default:
        return c;
    }
}

// What the strip leaves of the client area; the margin goes to the strip. Without a window the
// rectangle stays untouched, and m_thickness must be current from LayoutTabs.
void QoViewChooser::GetContentRect(RECT* rect)
{
    if (rect == nullptr || GetSafeHwnd() == nullptr)
        return;
    GetClientRect(rect);
    switch (m_side)
    {
    case 0:
        rect->left += m_thickness;
        break;
    case 1:
        rect->right -= m_thickness;
        break;
    case 2:
        rect->top += m_thickness;
        break;
    case 3:
        rect->bottom -= m_thickness;
        break;
    default:
        break;
    }
}

// Works in two rounds: the first places the tabs along the strip and finds the greatest thickness,
// the second gives them all that thickness. Then it works out how far the arrows may scroll. In a
// vertical strip m_totalWidth holds a height.
void QoViewChooser::LayoutTabs()
{
    const bool vertical = m_side == 0 || m_side == 1;
    const bool arrowsVisible = m_arrows.GetSafeHwnd() != nullptr && m_arrows.IsWindowVisible();
    const int first = arrowsVisible ? m_arrows.GetPos32() : 0;
    m_firstShown = first;
    m_totalWidth = 0;
    m_thickness = 0;
    int p = GetFirstTabOffset();
    const RECT padding = GetTabPadding();
    std::vector<int> offsets;
    offsets.reserve(m_tabs.size());
    {
        CClientDC dc(GetSafeHwnd() != nullptr ? this : nullptr);
        for (size_t i = 0; i < m_tabs.size(); ++i)
        {
            QoViewChooserItem* tab = m_tabs[i];
            // Offsets count from the first of all tabs, regardless of scrolling; the scroll limit
            // below relies on that.
            offsets.push_back(m_totalWidth);
            RECT size{0, 0, 0, 0};
            tab->Measure(&size, &dc, this);
            const int width = int(size.right - size.left + padding.left + padding.right);
            const int height = int(size.bottom - size.top + padding.top + padding.bottom);
            const int length = vertical ? height : width;
            m_totalWidth += length;
            m_thickness = std::max(m_thickness, vertical ? width : height);
            // Tabs scrolled away get an empty rectangle at the start and do not move the next one.
            if (int(i) < first)
                tab->rect = vertical ? RECT{0, p, 0, p} : RECT{p, 0, p, 0};
            else
            {
                tab->rect = vertical ? RECT{0, p, 0, p + length} : RECT{p, 0, p + length, 0};
                p += length;
            }
        }
    }
    m_thickness += m_margin;
    // Thickness and total length are usable without a window, but the tabs' rectangles stay
    // incomplete across the strip.
    if (GetSafeHwnd() == nullptr)
        return;
    const RECT band = GetStripRect();
    for (QoViewChooserItem* tab : m_tabs)
    {
        if (vertical)
        {
            tab->rect.left = band.left;
            tab->rect.right = band.right - 1;
        }
        else
        {
            tab->rect.top = band.top;
            tab->rect.bottom = band.bottom - 1;
        }
    }

    RECT client;
    GetClientRect(&client);
    const int clientLength = vertical ? client.bottom - client.top : client.right - client.left;
    int available = clientLength;
    if (arrowsVisible)
    {
        RECT arrows;
        m_arrows.GetWindowRect(&arrows);
        available -= vertical ? arrows.bottom - arrows.top : arrows.right - arrows.left;
    }
    int limit = 0;
    bool found = false;
    for (size_t i = 0; i < offsets.size() && !found; ++i)
        if (offsets[i] > m_totalWidth - available)
        {
            limit = int(i);
            found = true;
        }
    // Not even the last tab alone fits: scrolling may go as far as that tab.
    if (!found && m_totalWidth > clientLength)
        limit = int(m_tabs.size()) - 1;
    m_scrollLimit = uint16_t(std::max(0, limit));
    // The reversed range makes the upper button of vertical arrows count down towards tab 0, the
    // way the tabs are stacked.
    if (vertical)
        m_arrows.SetRange32(m_scrollLimit, 0);
    else
        m_arrows.SetRange32(0, m_scrollLimit);
}
