#pragma once

// The main window's bars as the menu and toolbar manager builds them: a toolbar and the menu bar
// that keep a copy of their default buttons, so that modifications can be undone by putting the
// defaults back and applying the modifications again; the menu bar's buttons, whose captions keep
// a doubled "&&" as one "&" while the access key stays underlined.

#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "gui/controls/QoControlBars.h"
#include "platform/mfc/Dc.h"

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

protected:
    CMFCToolBar* QoBar() override { return this; }
    bool QoIsMenuBar() const override { return true; }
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
