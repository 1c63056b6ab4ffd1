#pragma once

// The main window's bars as the menu and toolbar manager builds them: a toolbar and the menu bar
// that keep a copy of their default buttons, so that modifications can be undone by putting the
// defaults back and applying the modifications again; the menu bar's buttons, whose captions keep
// a doubled "&&" as one "&" while the access key stays underlined.

#include <map>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/controls/QoControlBars.h"
#include "platform/mfc/Dc.h"

class QoUIModificationVec;
struct QoMenuItem;

class QoUIBarBase
{
public:
    QoUIBarBase() = default;
    virtual ~QoUIBarBase();
    QoUIBarBase(const QoUIBarBase&) = delete;
    QoUIBarBase& operator=(const QoUIBarBase&) = delete;

    // Replaces the saved copies by copies of the bar's buttons as they are now.
    virtual void SaveDefaultButtons();
    // The bar's buttons become copies of the saved ones; with relayout the bar shows them at once.
    virtual void RestoreDefaultButtons(bool relayout);
    size_t GetSavedCount() const { return saved.size(); }
    // Takes the first saved button with the command out of the defaults.
    void DropSavedButton(UINT id);

    // Whether the bar is offered in the frame's list of bars to show or hide.
    bool listed = false;
    // Set once the defaults of a toolbar are saved.
    bool restorable = false;

protected:
    virtual CMFCToolBar* QoBar() = 0;
    virtual bool QoIsMenuBar() const = 0;

private:
    std::vector<std::unique_ptr<CMFCToolBarButton>> saved;
};

class QoUIToolBar : public CMFCToolBar, public QoUIBarBase
{
    DECLARE_DYNAMIC(QoUIToolBar)
public:
    QoUIToolBar() { listed = true; }
    void SaveDefaultButtons() override;
    // The defaults back, the modifications in force applied again, the frame told as after loading
    // the toolbar's resource.
    BOOL RestoreOriginalState() override;

    // Removes the buttons of user-range commands that the manager no longer defines.
    static void RemoveStaleUserButtons(CMFCToolBar* bar);
    // Takes the first button with the command out of the bar's saved defaults.
    static void DropResetButton(CMFCToolBar* bar, UINT id);

protected:
    CMFCToolBar* QoBar() override { return this; }
    bool QoIsMenuBar() const override { return false; }
};

class QoUIMenuBar : public QoBCGPMenuBar, public QoUIBarBase
{
    DECLARE_DYNAMIC(QoUIMenuBar)
public:
    // The bar's buttons are QoUIToolBarMenuButtons in the system's menu font.
    BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT, DWORD style = AFX_DEFAULT_TOOLBAR_STYLE,
                  CRect borders = CRect(1, 1, 1, 1), UINT id = AFX_IDW_MENUBAR) override;
    BOOL RestoreOriginalState() override;
    // The menus are the toolkit's, drawn in the theme's menu font: nothing to set here.
    virtual void ApplySystemMenuFont() {}
    // The bar's buttons under "<profile>\BCGMenuBar\" (the application's section when null), as the
    // menu resource's; loading answers whether a stored state was read.
    bool SaveBarState(LPCWSTR profile, UINT menuId);
    bool LoadBarState(LPCWSTR profile, UINT menuId);

    // Every menu the bar can show (the document templates' menus and the default menu) with the
    // list applied (apply) or pruned of stale user commands. The results are kept per menu
    // resource and shown whenever the frame shows that menu.
    void UpdateAllMenus(QoUIModificationVec& list, bool apply);
    // The bar level of one menu (popups added or hidden), then its popups.
    void ApplyModifications(UINT menuId, QoUIModificationVec& list, bool undo);
    // One popup, by its path (":" and its title for a popup on the bar; "&" marks kept), and its
    // sub-popups.
    static void ApplyModificationsToPopup(UINT menuId, const QoString& path, std::vector<QoMenuItem>& items,
                                          QoUIModificationVec& list, bool undo);
    // Removes the buttons that are neither titles of the menu resource nor popups that still hold
    // something nor known user commands.
    void PruneMenu(UINT menuId, QoUIModificationVec& list);
    static void PrunePopup(UINT menuId, const QoString& path, std::vector<QoMenuItem>& items,
                           QoUIModificationVec& list, bool& empty);

    // The frame shows a menu: its kept state replaces the buttons made from the resource. False
    // when nothing is kept for it.
    bool LoadStoredMenu(UINT menuId) { return QoShowMenuState(menuId) != FALSE; }
    void StoreMenu(UINT menuId) { QoKeepMenuState(menuId); }
    bool HasStoredMenu(UINT menuId) const { return QoHasMenuState(menuId) != FALSE; }
    // After a reset: every menu is made from its resource again, the shown one at once.
    void ForgetStoredMenus();
    UINT GetShownMenu() const { return QoGetShownMenuId(); }

protected:
    CMFCToolBar* QoBar() override { return this; }
    bool QoIsMenuBar() const override { return true; }

private:
    // The menu's buttons made from its resource; false when there is no such menu.
    bool LoadFromResource(UINT menuId);
};

class QoUIToolBarMenuButton : public CMFCToolBarMenuButton
{
    DECLARE_DYNCREATE(QoUIToolBarMenuButton)
public:
    using CMFCToolBarMenuButton::CMFCToolBarMenuButton;
};

// A caption as captions are drawn: every "&&" one "&", every other "&" gone.
QoString QoUIStripMenuText(const QoString& text);

// Draws a menu button's caption: given the stripped caption, it draws the full caption instead, so
// that a doubled "&&" shows as "&" and the access key is underlined; any other text as given.
class QoUIToolBarMenuButtonDC : public CDC
{
public:
    QoUIToolBarMenuButtonDC(CDC* target, const QoString& caption);
    ~QoUIToolBarMenuButtonDC() override;
    int DrawText(const WCHAR* text, int count, LPRECT rect, UINT format);
    // The text and length that DrawText passes on.
    std::pair<const WCHAR*, int> ChooseText(const WCHAR* text, int count) const;

    QoString stripped;
    QoString full;

private:
    CDC* target;
};
