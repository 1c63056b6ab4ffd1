#pragma once

// The feature pack's menu bar: a toolbar whose buttons are menu buttons, one per popup of a menu,
// shown as the frame's own menu bar (rebuilt from the buttons whenever they change). It takes no
// place among the docked panes. Documents are always maximised notebook pages here, so the
// maximised-child mode of the bar does nothing.
//
// The frame shows the default menu without documents and a document template's menu with them.
// The bar keeps the buttons of each menu it was told it shows, by the menu's resource id, so that
// its saved state holds every menu under its own id and a state loaded while one menu shows puts
// each menu's buttons back to that menu.

#include <map>

#include "platform/mfc/ToolBar.h"

constexpr DWORD AFX_DEFAULT_TOOLBAR_STYLE =
    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_HIDE_INPLACE;

class CMFCMenuBar : public CMFCToolBar
{
    DECLARE_DYNAMIC(CMFCMenuBar)
public:
    CMFCMenuBar();
    ~CMFCMenuBar() override;

    virtual BOOL Create(CWnd* parent, DWORD style = AFX_DEFAULT_TOOLBAR_STYLE, UINT id = AFX_IDW_MENUBAR);
    BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT, DWORD style = AFX_DEFAULT_TOOLBAR_STYLE,
                  CRect borders = CRect(1, 1, 1, 1), UINT id = AFX_IDW_MENUBAR) override;
    // One menu button (of the menu-button class) per popup of the menu, which stays the caller's;
    // the first menu given, or one given as default, is what RestoreOriginalState goes back to.
    virtual void CreateFromMenu(HMENU menu, BOOL defaultMenu = FALSE, BOOL forceUpdate = FALSE);
    BOOL RestoreOriginalState() override;
    // The class the bar makes its buttons in (a CMFCToolBarMenuButton or derived from it).
    void SetMenuButtonRTC(const CRuntimeClass* buttonClass);
    // A new menu made of the buttons; the caller destroys it.
    HMENU QoBuildMenu() const;
    HMENU GetDefaultMenu() const { return m_defaultMenu; }

    // The resource id of the default menu, among the menus whose state is loaded.
    void SetDefaultMenuResId(UINT id) { m_defaultMenuId = id; }
    UINT GetDefaultMenuResId() const { return m_defaultMenuId; }

    // With the id -1: the state of every menu kept (the shown one as it is now) and, loading, of
    // the kept menus, the default menu and the document templates' menus, each under
    // "ToolBar-<menu id>"; loading shows the state of the menu shown and answers whether any menu
    // was read. With a menu's id: that menu's state alone.
    BOOL SaveState(LPCWSTR profileName = nullptr, int index = -1, UINT id = UINT(-1)) override;
    BOOL LoadState(LPCWSTR profileName = nullptr, int index = -1, UINT id = UINT(-1)) override;

    // Layer: the buttons now on the bar are those of the menu with that resource id.
    void QoKeepMenuState(UINT menuId);
    // Layer: the bar shows that menu, with its kept buttons when it has any (TRUE); without, the
    // buttons stay as they are (FALSE).
    BOOL QoShowMenuState(UINT menuId);
    BOOL QoHasMenuState(UINT menuId) const { return m_menuStates.count(menuId) != 0; }
    // Layer: every kept state goes; the buttons stay.
    void QoForgetMenuStates() { m_menuStates.clear(); }
    UINT QoGetShownMenuId() const { return m_shownMenuId; }

    void SetMaximizeMode(BOOL maximize, CWnd* child = nullptr, BOOL recalculate = TRUE)
    {
        (void)maximize, (void)child, (void)recalculate;
    }
    bool QoTakesPlaceInLayout() const override { return false; }

protected:
    void QoRebuildNow() override;

private:
    using Buttons = std::vector<std::unique_ptr<CMFCToolBarButton>>;
    static Buttons CopyButtons(const Buttons& buttons);

    const CRuntimeClass* m_buttonClass;
    HMENU m_defaultMenu = nullptr;
    UINT m_defaultMenuId = 0;
    UINT m_shownMenuId = 0;
    std::map<UINT, Buttons> m_menuStates;
};
