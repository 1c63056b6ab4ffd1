#pragma once

// The toolbar customisation dialog of the feature pack: a modeless dialog with two pages. Toolbars:
// the frame's toolbars with a check box each (shown or hidden), Reset (the bar's original buttons),
// and the user toolbars made, renamed and deleted. Commands: the commands by category (one per
// popup of the frame's menu bar, plus "All Commands"), added to a chosen toolbar or taken off it.
// While the dialog is open the toolbars are in customisation mode (CMFCToolBar::IsCustomizeMode).

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/ToolBar.h"

// Customisation flags.
constexpr UINT AFX_CUSTOMIZE_MENU_SHADOWS = 0x0001;
constexpr UINT AFX_CUSTOMIZE_TEXT_LABELS = 0x0002;
constexpr UINT AFX_CUSTOMIZE_MENU_ANIMATIONS = 0x0004;
constexpr UINT AFX_CUSTOMIZE_NOHELP = 0x0008;
constexpr UINT AFX_CUSTOMIZE_CONTEXT_HELP = 0x0010;
constexpr UINT AFX_CUSTOMIZE_NOTOOLS = 0x0020;
constexpr UINT AFX_CUSTOMIZE_MENUAMPERS = 0x0040;
constexpr UINT AFX_CUSTOMIZE_NO_LARGE_ICONS = 0x0080;

// Templates and controls of the dialogs.
constexpr UINT QO_IDD_CUSTOMIZE = 61400;
constexpr UINT QO_IDD_TOOLBAR_NAME = 61401;
constexpr int QO_IDC_CUSTOMIZE_TABS = 1000;
constexpr int QO_IDC_TOOLBAR_LIST = 1002;
constexpr int QO_IDC_TOOLBAR_RESET = 1003;
constexpr int QO_IDC_TOOLBAR_NEW = 1004;
constexpr int QO_IDC_TOOLBAR_RENAME = 1005;
constexpr int QO_IDC_TOOLBAR_DELETE = 1006;
constexpr int QO_IDC_CATEGORIES = 1011;
constexpr int QO_IDC_COMMANDS = 1013;
constexpr int QO_IDC_TARGET_TOOLBAR = 1015;
constexpr int QO_IDC_TARGET_BUTTONS = 1017;
constexpr int QO_IDC_COMMAND_ADD = 1018;
constexpr int QO_IDC_COMMAND_REMOVE = 1019;
constexpr int QO_IDC_TOOLBAR_NAME = 1030;

class CMDIFrameWndEx;

class CMFCToolBarsCustomizeDialog : public CDialog
{
    DECLARE_DYNAMIC(CMFCToolBarsCustomizeDialog)
public:
    // With autoSetFromMenus the command lists are filled from the frame's menu bar when the dialog
    // is created. customPages is not supported and must be null.
    CMFCToolBarsCustomizeDialog(CFrameWnd* frame, BOOL autoSetFromMenus = FALSE,
                                UINT flags = AFX_CUSTOMIZE_MENU_SHADOWS | AFX_CUSTOMIZE_TEXT_LABELS |
                                             AFX_CUSTOMIZE_MENU_ANIMATIONS | AFX_CUSTOMIZE_NOHELP,
                                void* customPages = nullptr);
    ~CMFCToolBarsCustomizeDialog() override;

    // Shows the dialog, modeless; it deletes itself when it closes. FALSE while another one is open.
    BOOL Create();
    void EnableUserDefinedToolbars(BOOL enable = TRUE) { m_userToolbars = enable; }
    UINT GetFlags() const { return m_flags; }
    // Adds a button to a category (made when new) and to "All Commands"; insertAfter -1 appends.
    BOOL AddButton(LPCWSTR category, const CMFCToolBarButton& button, int insertAfter = -1);
    // The commands of every popup of the menu, each popup a category (text without '&').
    BOOL AddMenu(HMENU menu);
    // Puts a copy of the button in place of every prototype of its command in the command lists;
    // the count replaced.
    int ReplaceButton(UINT id, const CMFCToolBarButton& button);
    // Takes the command's prototypes out of all categories; the count removed.
    int RemoveButton(UINT id);

    // The dialog open now, or null.
    static CMFCToolBarsCustomizeDialog* QoGetOpen();
    // Layer: the categories in order, and the prototypes of one.
    std::vector<std::u16string> QoGetCategories() const;
    std::vector<const CMFCToolBarButton*> QoGetCommands(const std::u16string& category) const;
    // Layer: the toolbars the dialog lists, in the order of the toolbar list.
    const std::vector<CMFCToolBar*>& QoGetToolBars() const { return m_toolBars; }
    CFrameWnd* QoGetFrame() const { return m_frame; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override { OnCancel(); }
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Category
    {
        std::u16string name;
        std::vector<std::unique_ptr<CMFCToolBarButton>> buttons;
    };

    Category* FindCategory(const std::u16string& name, bool make);
    void FillFromMenuItems(const std::u16string& category, const std::vector<QoMenuItem>& items);
    void ShowPage(int page);
    void CollectToolBars();
    void FillToolBarList();
    void FillCategories();
    void FillCommands();
    // The toolbars commands may go to; target (else the one chosen before) is chosen.
    void FillTargets(CMFCToolBar* target = nullptr);
    void FillTargetButtons();
    void UpdateButtons();
    CMFCToolBar* SelectedToolBar() const;
    CMFCToolBar* TargetToolBar() const;
    const CMFCToolBarButton* SelectedCommand() const;
    bool AskName(std::u16string& name, const std::u16string& title);

    void OnToolBarCheck();
    void OnReset();
    void OnNew();
    void OnRename();
    void OnDelete();
    void OnAdd();
    void OnRemove();

    CFrameWnd* m_frame;
    CMDIFrameWndEx* m_frameEx;
    BOOL m_autoSetFromMenus;
    UINT m_flags;
    BOOL m_userToolbars = FALSE;
    std::vector<Category> m_categories;
    std::vector<CMFCToolBar*> m_toolBars;
    std::vector<CMFCToolBar*> m_targets;
    std::vector<const CMFCToolBarButton*> m_shownCommands;
    int m_page = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The dialog that asks for a toolbar's name: not empty, and not the name of another toolbar.
class QoToolBarNameDialog : public CDialog
{
public:
    QoToolBarNameDialog(CWnd* parent, std::u16string title, std::u16string name,
                        std::vector<std::u16string> taken);
    const std::u16string& GetName() const { return m_name; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::u16string m_title;
    std::u16string m_name;
    std::vector<std::u16string> m_taken;
};
