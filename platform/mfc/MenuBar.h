#pragma once

// The feature pack's menu bar: a toolbar whose buttons are menu buttons, one per popup of a menu,
// shown as the frame's own menu bar (rebuilt from the buttons whenever they change). It takes no
// place among the docked panes. Documents are always maximised notebook pages here, so the
// maximised-child mode of the bar does nothing.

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

    void SetMaximizeMode(BOOL maximize, CWnd* child = nullptr, BOOL recalculate = TRUE)
    {
        (void)maximize, (void)child, (void)recalculate;
    }
    bool QoTakesPlaceInLayout() const override { return false; }

protected:
    void QoRebuildNow() override;

private:
    const CRuntimeClass* m_buttonClass;
    HMENU m_defaultMenu = nullptr;
};
