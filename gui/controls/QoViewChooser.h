#pragma once

// The strip of tabs under a document window with which the user switches between the document's
// views. A subclass adds the tabs, answers which view is active and switches views when a tab is
// chosen; after every choice the strip asks again and selects the tab of the view that is then
// active. Tabs that do not fit are scrolled by two arrows at the strip's right end. A tab may own
// sub-items, offered as a drop-down menu from a small arrow on the tab; the tab then shows the
// sub-item last chosen.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/controls/QoDragOverToolTip.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/Menu.h"

class QoViewChooser;

// One tab or sub-item.
class QoViewChooserItem
{
public:
    QoViewChooserItem() = default;
    QoViewChooserItem(const QoViewChooserItem&) = delete;
    QoViewChooserItem& operator=(const QoViewChooserItem&) = delete;
    virtual ~QoViewChooserItem() = default;

    // The size the item needs in the strip's font: its text, and its icon beside it.
    virtual void Measure(RECT* size, CDC* dc, QoViewChooser* strip);

    // View or command identity, unique within one strip.
    int id = 0;
    // Kept for the subclass; the strip does not use it.
    int secondId = 0;
    QoString text;
    // The id of the sub-item last chosen for this tab, -1 for none.
    int selectedSubItem = -1;
    QoViewChooser* strip = nullptr;
    QoViewChooserItem* parent = nullptr;
    // The sub-items of the tab's drop-down menu, in menu order; owned by the strip's list of all items.
    std::vector<QoViewChooserItem*> children;
    HICON icon = nullptr;
    // Counted in the tab's width even without an icon.
    int iconSize = 0;
    // A separator sub-item is a menu separator and never matched by id.
    bool separator = false;
    // Where a layout along one of the strip's sides placed the tab.
    RECT rect{0, 0, 0, 0};
};

class QoViewChooser : public CWnd
{
    DECLARE_DYNAMIC(QoViewChooser)
public:
    // The strip's window id and the id of its scroll arrows.
    static constexpr UINT kStripId = 0xFFFF;
    static constexpr UINT kArrowsId = 1;
    // Menu commands of the sub-items: kFirstCommand + item id, up to kLastCommand.
    static constexpr UINT kFirstCommand = 1024;
    static constexpr UINT kLastCommand = 1124;
    // The margin used throughout.
    static constexpr int m = 4;

    // The owner is the subclass's to consult for the active view; the frame is the parent window.
    QoViewChooser(void* owner, CWnd* frame);
    ~QoViewChooser() override;

    // Creates the window, its fonts, pens, tabs and arrows; false when the window cannot be made.
    bool Create();
    // Creates a strip along one side (0 left, 1 right, 2 top, 3 bottom) of its client area with the
    // tab padding of the style (0, 1 or 2), lays its tabs out and keeps them laid out on every size.
    bool CreateStrip(CWnd* parent, const RECT& rect, UINT id, int style, int side);
    // Places the tabs along the side, the scroll limit and the up-down control's range.
    void LayoutTabs();
    // The padding around a tab's measured size, by style and side.
    RECT GetTabPadding();
    // The band the tabs occupy, in client coordinates.
    RECT GetStripRect();
    // The client rectangle the strip leaves free.
    void GetContentRect(RECT* rect);
    // The current tab, 0 while there is none.
    int GetCurrentTab() const { return m_current < 0 ? 0 : m_current; }
    int GetSide() const { return m_side; }
    int GetThickness() const { return m_thickness; }
    int GetScrollLimit() const { return m_scrollLimit; }
    void SetMargin(uint16_t margin) { m_margin = margin; }
    // A tab with the text of the string id, appended to the tabs and to all items.
    QoViewChooserItem* AddTab(int id, int secondId, UINT stringId, HICON icon, int iconSize,
                              int selectedSubItem);

    // --- Hooks, with the base behaviour ---
    // Adds the tabs (called by Create).
    virtual void PopulateTabs() = 0;
    // Invisible tabs are neither drawn, measured nor hit.
    virtual bool IsTabVisible(QoViewChooserItem* item);
    // The id of the view shown: the id of the current tab, -1 when there is none.
    virtual int GetActiveViewId();
    // The user chose the view (or sub-item) with the id; the subclass switches to it.
    virtual void OnViewChosen(int* id);
    virtual COLORREF GetTabTextColour(QoViewChooserItem* item);
    // Disabled tabs are drawn grey and ignore clicks.
    virtual bool IsTabEnabled(QoViewChooserItem* item);
    // The current tab gets a sunken double frame.
    virtual bool DrawsSelectionFrame();
    // Whether a tab other than the current one shows its drop-down arrow.
    virtual bool HasDropDown(int index);
    virtual bool GetTooltip(QoViewChooserItem* item, QoString* text, QoString* title);
    // Called last in every paint.
    virtual void PaintExtra(CDC* dc, int totalWidth);
    virtual void CreateFonts(CFont* bold, CFont* normal);
    // A press (up false) or release of the left button.
    virtual void OnMouseButton(bool up, UINT flags, CPoint point);
    virtual bool ActiveTabShowsSubItemText();
    virtual bool InactiveTabShowsSubItemText();
    virtual bool ActiveTabShowsSubItemIcon();
    virtual bool InactiveTabShowsSubItemIcon();
    virtual void RecomputeTotalWidth();
    // Where the first visible tab starts along a side.
    virtual int GetFirstTabOffset();

    // --- Operations ---
    // The width of a tab: its text in the bold font, the margins and the icon size.
    int TabWidth(HICON icon, int iconSize, const QoString& text);
    // The tab under the point, -1 for none; onArrow tells whether the press opens its menu.
    int HitTest(CPoint point, bool* onArrow, bool enabledOnly);
    // Tells the subclass the current tab's view (or its chosen sub-item), then follows the owner.
    void ChooseCurrent();
    // Selects the tab of the view the owner reports as active.
    void SyncWithActiveView();
    // The drop-down menu of a tab with sub-items, at a point of the strip.
    void ShowDropDownMenu(int index, CPoint point);
    void BuildMenu(CMenu* menu, QoViewChooserItem* item);
    // What a tab shows: the chosen sub-item's text and icon where the hooks ask for them.
    void GetDisplayed(int index, QoString* text, HICON* icon, int* iconSize);
    // The non-separator item with the id, or null.
    QoViewChooserItem* FindItem(int id) const;
    static QoViewChooserItem* TopLevel(QoViewChooserItem* item);

    // The menu runner: shows the menu at a screen point for the strip; a command it returns (0 for
    // none) is sent to the strip. The default shows the popup menu, which posts its command itself.
    // Tests put their own in place of the popup.
    using MenuRunner = std::function<UINT(QoViewChooser* strip, HMENU menu, POINT screen)>;
    static void SetMenuRunner(MenuRunner runner);

    // --- State ---
    int GetHeight() const { return m_height; }
    int GetCurrent() const { return m_current; }
    void SetCurrent(int index) { m_current = index; }
    int GetFirstShown() const { return m_firstShown; }
    int GetTotalWidth() const { return m_totalWidth; }
    bool AreArrowsShown() const { return m_arrowsShown; }
    int GetClicked() const { return m_clicked; }
    const std::vector<QoViewChooserItem*>& GetTabs() const { return m_tabs; }
    CSpinButtonCtrl& GetArrows() { return m_arrows; }
    CFont& GetBoldFont() { return m_boldFont; }
    CFont& GetNormalFont() { return m_normalFont; }
    QoDragOverToolTip& GetToolTip() { return m_tooltip; }
    void* GetOwner() const { return m_owner; }
    // Draws the strip as a paint does.
    void Paint(CDC* dc);

    // Message handlers.
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnContextMenu(CWnd* window, CPoint screenPoint);
    void OnChooseItem(UINT command);
    void OnUpdateChooseItem(CCmdUI* ui);

protected:
    DECLARE_MESSAGE_MAP()

    CSpinButtonCtrl m_arrows;
    void* m_owner;
    CWnd* m_frame;
    CFont m_boldFont;
    CFont m_normalFont;
    CPen m_shadeHalfPen;
    CPen m_shadeThreeQuartersPen;
    CPen m_blackPen;
    CPen m_separatorPen;
    COLORREF m_darkFrameColour = 0x9B908E;
    COLORREF m_lightFrameColour = 0x99A8AC;
    // A 1-pixel line closes the strip at the bottom; the strip is one pixel taller.
    bool m_bottomLine = true;
    std::vector<QoViewChooserItem*> m_tabs;
    // Every item, tabs and sub-items; a subclass adding sub-items appends them here too.
    std::vector<std::unique_ptr<QoViewChooserItem>> m_items;
    int m_current = -1;
    int m_totalWidth = 0;
    int m_firstShown = 0;
    int m_clicked = -1;
    HCURSOR m_cursor;
    QoDragOverToolTip m_tooltip;
    bool m_arrowsShown = false;
    int m_height = 0;

    // Layouts along any side: 0 left, 1 right, 2 top, 3 bottom; style 0, 1 or 2 chooses the tab
    // padding. The strip under a document is a bottom strip of style 0.
    int m_side = 3;
    int m_style = 0;
    // Added to the thickness and used as the inset of the strip band.
    uint16_t m_margin = 0;
    // The largest first visible index that still makes sense.
    uint16_t m_scrollLimit = 0;
    // The strip's size across its side.
    int m_thickness = 0;
    // The window font (WM_SETFONT), in which tabs are measured along a side.
    HFONT m_font = nullptr;
    // Made by CreateStrip: laid out along its side.
    bool m_sideLayout = false;

private:
    // Gone with the strip object: the toolkit's callbacks ask it first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // x of the drop-down arrow of a tab drawn at x with width w.
    int ArrowX(int x, int w);
    bool HasArrow(int index);
    bool ArrowsVisible();
};
