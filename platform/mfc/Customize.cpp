/*
 * Runs the window in which toolbars are shown, hidden, created, renamed, deleted and filled with
 * commands. Create can read the frame's menus into categories of prototype buttons, then turns on
 * customize mode and opens the window. Control messages arrive in WindowProc, which calls a
 * handler; the handler changes a bar or the frame, then refreshes the lists and lets UpdateButtons
 * settle what is enabled. List rows are indexes into m_toolBars, m_targets and m_shownCommands, so
 * a row is only valid against the vector its control was filled from. Closing hides the window and
 * destroys it later.
 */
#include "platform/mfc/Customize.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/aui/aui.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/MenuBar.h"
#include "platform/mfc/Panes.h"
#include "platform/win32/Resources.h"

IMPLEMENT_DYNAMIC(CMFCToolBarsCustomizeDialog, CDialog)

namespace
{
constexpr UINT idsAllCommands = 61400;
constexpr UINT idsToolBarsPage = 61401;
constexpr UINT idsCommandsPage = 61402;
constexpr UINT idsNewToolBar = 61403;
constexpr UINT idsRenameToolBar = 61404;
constexpr UINT idsUserToolBar = 61405;

// The one dialog that is open, or null. Create sets it, and OnCancel or the destructor clears it
// together with the mode flag, so the dialog changes the two in step.
CMFCToolBarsCustomizeDialog* openDialog = nullptr;
bool customizing = false;

// Resource text is read into a 256-character buffer and cut to the length LoadStringW reports. No
// module or no text gives length 0, and then the fallback is used.
std::u16string LoadText(UINT id, const char16_t* fallback)
{
    HINSTANCE module = AfxFindStringResourceHandle(id);
    std::u16string text(256, u'\0');
    text.resize(module != nullptr ? size_t(LoadStringW(module, id, text.data(), int(text.size()))) : 0);
    return text.empty() ? std::u16string(fallback) : text;
}

// A menu item's text as a command's name: without its shortcut and key marks ("&&" is one '&').
std::u16string CommandName(const std::u16string& text)
{
    // Without a tab, find gives npos and the whole text stays. "&Save" followed by a tab and
    // "Ctrl+S" gives "Save"; "R&&D" becomes "R&D", and a lone '&' at the end is dropped.
    const std::u16string shown = text.substr(0, text.find(u'\t'));
    std::u16string name;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (shown[i] != u'&')
            name += shown[i];
        else if (i + 1 < shown.size() && shown[i + 1] == u'&')
            name += shown[++i];
    }
    return name;
}

std::unique_ptr<CMFCToolBarButton> CopyOf(const CMFCToolBarButton& button)
{
    // The runtime class makes an object of the button's own derived class, so CopyFrom can carry
    // over what that class adds. A class that cannot be created this way falls back to a plain
    // button.
    std::unique_ptr<CMFCToolBarButton> copy(
        dynamic_cast<CMFCToolBarButton*>(button.GetRuntimeClass()->CreateObject()));
    if (copy == nullptr)
        copy = std::make_unique<CMFCToolBarButton>();
    copy->CopyFrom(button);
    return copy;
}
} // namespace

BOOL CMFCToolBar::IsCustomizeMode()
{
    return customizing;
}

void CMFCToolBar::QoSetCustomizeMode(BOOL on)
{
    customizing = on != FALSE;
}

// --- The dialog ---

CMFCToolBarsCustomizeDialog::CMFCToolBarsCustomizeDialog(CFrameWnd* frame, BOOL autoSetFromMenus, UINT flags,
                                                         void*)
    : CDialog(QO_IDD_CUSTOMIZE, frame), m_frame(frame), m_frameEx(dynamic_cast<CMDIFrameWndEx*>(frame)),
      m_autoSetFromMenus(autoSetFromMenus), m_flags(flags)
{
    // This category stays at index 0; AddButton, FillTargetButtons and QoGetCategories rely on
    // finding it at the front.
    m_categories.push_back(Category{LoadText(idsAllCommands, u"All Commands"), {}});
}

CMFCToolBarsCustomizeDialog::~CMFCToolBarsCustomizeDialog()
{
    // A dialog that was never opened, or was already closed by OnCancel, must not end the mode of
    // another one that is open.
    if (openDialog == this)
    {
        openDialog = nullptr;
        CMFCToolBar::QoSetCustomizeMode(FALSE);
    }
}

CMFCToolBarsCustomizeDialog* CMFCToolBarsCustomizeDialog::QoGetOpen()
{
    return openDialog;
}

BOOL CMFCToolBarsCustomizeDialog::Create()
{
    if (openDialog != nullptr || m_frame == nullptr || m_frame->GetSafeHwnd() == nullptr)
        return FALSE;
    // The frame's menu bar is its child of the menu bar's id.
    if (auto* menuBar = dynamic_cast<CMFCMenuBar*>(m_frame->GetDlgItem(AFX_IDW_MENUBAR));
        m_autoSetFromMenus && menuBar != nullptr)
    {
        // The built menu serves only for reading: AddMenu copies ids and texts into buttons, so it
        // is destroyed straight away.
        HMENU menu = menuBar->QoBuildMenu();
        AddMenu(menu);
        DestroyMenu(menu);
    }
    // Both are set before the window exists, so code that runs during creation, such as
    // OnInitDialog, already sees customize mode. A failed creation has to undo both.
    openDialog = this;
    CMFCToolBar::QoSetCustomizeMode(TRUE);
    if (!CDialog::Create(QO_IDD_CUSTOMIZE, m_frame))
    {
        openDialog = nullptr;
        CMFCToolBar::QoSetCustomizeMode(FALSE);
        return FALSE;
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

CMFCToolBarsCustomizeDialog::Category* CMFCToolBarsCustomizeDialog::FindCategory(const std::u16string& name,
                                                                                 bool make)
{
    for (Category& category : m_categories)
        if (category.name == name)
            return &category;
    // An empty name never makes a category, so the result can be null even with make set. The
    // pointer is good only until the next category is added, because the vector may then move its
    // elements.
    if (!make || name.empty())
        return nullptr;
    m_categories.push_back(Category{name, {}});
    return &m_categories.back();
}

BOOL CMFCToolBarsCustomizeDialog::AddButton(LPCWSTR categoryName, const CMFCToolBarButton& button,
                                            int insertAfter)
{
    if (categoryName == nullptr || *categoryName == 0 || button.IsSeparator() || button.m_nID == 0)
        return FALSE;
    Category* category = FindCategory(categoryName, true);
    auto& buttons = category->buttons;
    // insertAfter is the index of the button to follow. With three buttons, 0 inserts at index 1,
    // while -1 or 3 appends.
    const auto at = insertAfter < 0 || insertAfter >= int(buttons.size()) ? buttons.end()
                                                                          : buttons.begin() + insertAfter + 1;
    buttons.insert(at, CopyOf(button));
    // "All Commands" holds each command once.
    auto& all = m_categories.front().buttons;
    if (category != &m_categories.front() &&
        std::none_of(all.begin(), all.end(), [&](const auto& b) { return b->m_nID == button.m_nID; }))
        all.push_back(CopyOf(button));
    return TRUE;
}

void CMFCToolBarsCustomizeDialog::FillFromMenuItems(const std::u16string& category,
                                                    const std::vector<QoMenuItem>& items)
{
    for (const QoMenuItem& item : items)
    {
        // Submenus at every depth are flattened into the category of their top-level popup.
        if (!item.items.empty())
        {
            FillFromMenuItems(category, item.items);
            continue;
        }
        // Neither value is a command: separators have id 0, and Win32 reports -1 for an item that
        // opens a popup.
        if (item.id == 0 || item.id == UINT(-1))
            continue;
        // The category is made at its first real command, so a popup without commands adds none. A
        // command it already has is skipped, which lets the same menu be read twice without
        // doubling.
        Category* found = FindCategory(category, true);
        if (std::any_of(found->buttons.begin(), found->buttons.end(),
                        [&](const auto& b) { return b->m_nID == item.id; }))
            continue;
        const std::u16string name = CommandName(item.text);
        CMFCToolBarButton button(item.id, GetCmdMgr()->GetCmdImage(item.id), name.c_str());
        AddButton(category.c_str(), button);
    }
}

BOOL CMFCToolBarsCustomizeDialog::AddMenu(HMENU menu)
{
    if (!IsMenu(menu))
        return FALSE;
    for (const QoMenuItem& popup : QoMenuItemsFromMenu(menu))
        if (!popup.items.empty())
            FillFromMenuItems(CommandName(popup.text), popup.items);
    return TRUE;
}

int CMFCToolBarsCustomizeDialog::ReplaceButton(UINT id, const CMFCToolBarButton& button)
{
    int replaced = 0;
    // "All Commands" is searched too, so a command that is also in one menu category counts as 2.
    // Each place gets its own copy.
    for (Category& category : m_categories)
        for (auto& prototype : category.buttons)
            if (prototype->m_nID == id)
            {
                prototype = CopyOf(button);
                ++replaced;
            }
    return replaced;
}

int CMFCToolBarsCustomizeDialog::RemoveButton(UINT id)
{
    int removed = 0;
    for (Category& category : m_categories)
    {
        const auto end = std::remove_if(category.buttons.begin(), category.buttons.end(),
                                        [&](const auto& b) { return b->m_nID == id; });
        removed += int(category.buttons.end() - end);
        category.buttons.erase(end, category.buttons.end());
    }
    return removed;
}

std::vector<std::u16string> CMFCToolBarsCustomizeDialog::QoGetCategories() const
{
    std::vector<std::u16string> names;
    // "All Commands" comes last, after the menus' categories.
    for (size_t i = 1; i < m_categories.size(); ++i)
        names.push_back(m_categories[i].name);
    names.push_back(m_categories.front().name);
    return names;
}

std::vector<const CMFCToolBarButton*>
CMFCToolBarsCustomizeDialog::QoGetCommands(const std::u16string& name) const
{
    // The pointers are borrowed: they stay good while categories grow, since the buttons are held
    // by pointer, but not once ReplaceButton or RemoveButton has dropped the button.
    std::vector<const CMFCToolBarButton*> found;
    for (const Category& category : m_categories)
        if (category.name == name)
            for (const auto& button : category.buttons)
                found.push_back(button.get());
    // "All Commands" by name.
    if (!found.empty() && name == m_categories.front().name)
        std::stable_sort(found.begin(), found.end(),
                         [](const CMFCToolBarButton* a, const CMFCToolBarButton* b)
                         { return a->m_strText < b->m_strText; });
    return found;
}

BOOL CMFCToolBarsCustomizeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(QO_IDC_CUSTOMIZE_TABS)))
    {
        tabs->InsertItem(0, LoadText(idsToolBarsPage, u"Toolbars").c_str());
        tabs->InsertItem(1, LoadText(idsCommandsPage, u"Commands").c_str());
        tabs->SetCurSel(0);
    }
    // The lists are filled before ShowPage, which hides the second page's controls and sets the
    // enabled states from the rows now selected.
    CollectToolBars();
    FillToolBarList();
    FillCategories();
    FillTargets();
    ShowPage(0);
    return TRUE;
}

void CMFCToolBarsCustomizeDialog::ShowPage(int page)
{
    m_page = page;
    // A control listed in neither table stays visible on both pages, so a new control must be
    // added to the table of its page.
    static const int toolBarsPage[] = {1001,
                                       QO_IDC_TOOLBAR_LIST,
                                       QO_IDC_TOOLBAR_RESET,
                                       QO_IDC_TOOLBAR_NEW,
                                       QO_IDC_TOOLBAR_RENAME,
                                       QO_IDC_TOOLBAR_DELETE};
    static const int commandsPage[] = {1010,
                                       QO_IDC_CATEGORIES,
                                       1012,
                                       QO_IDC_COMMANDS,
                                       1014,
                                       QO_IDC_TARGET_TOOLBAR,
                                       1016,
                                       QO_IDC_TARGET_BUTTONS,
                                       QO_IDC_COMMAND_ADD,
                                       QO_IDC_COMMAND_REMOVE};
    for (int id : toolBarsPage)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    for (int id : commandsPage)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    // The toolbar chosen on the first page is the one commands go to.
    if (page == 1)
        FillTargets(SelectedToolBar());
    UpdateButtons();
}

void CMFCToolBarsCustomizeDialog::CollectToolBars()
{
    // These are plain pointers to the docking manager's panes, so they must be collected again
    // after a bar is created or deleted. Without an extended frame or a docking manager the vector
    // stays empty.
    m_toolBars.clear();
    if (m_frameEx == nullptr || m_frameEx->GetDockingManager() == nullptr)
        return;
    for (CBasePane* pane : m_frameEx->GetDockingManager()->QoGetPanes())
        if (auto* bar = dynamic_cast<CMFCToolBar*>(pane);
            bar != nullptr && dynamic_cast<CMFCMenuBar*>(pane) == nullptr)
            m_toolBars.push_back(bar);
}

void CMFCToolBarsCustomizeDialog::FillToolBarList()
{
    auto* list = dynamic_cast<CCheckListBox*>(GetDlgItem(QO_IDC_TOOLBAR_LIST));
    if (list == nullptr)
        return;
    // Read before CollectToolBars, because the selected row is an index into the old vector; the
    // bar is then found again by pointer.
    CMFCToolBar* selected = SelectedToolBar();
    CollectToolBars();
    list->ResetContent();
    for (CMFCToolBar* bar : m_toolBars)
    {
        const int index = list->AddString(bar->QoGetWindowText().c_str());
        list->SetCheck(index, bar->IsVisible() ? BST_CHECKED : BST_UNCHECKED);
        if (bar == selected)
            list->SetCurSel(index);
    }
    if (list->GetCurSel() == LB_ERR && list->GetCount() > 0)
        list->SetCurSel(0);
    UpdateButtons();
}

void CMFCToolBarsCustomizeDialog::FillCategories()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_CATEGORIES));
    if (list == nullptr)
        return;
    list->ResetContent();
    for (const std::u16string& name : QoGetCategories())
        list->AddString(name.c_str());
    list->SetCurSel(0);
    FillCommands();
}

void CMFCToolBarsCustomizeDialog::FillCommands()
{
    auto* categories = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_CATEGORIES));
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_COMMANDS));
    if (categories == nullptr || list == nullptr)
        return;
    std::u16string category;
    categories->GetText(categories->GetCurSel(), category);
    // Row n of the list is m_shownCommands[n]; SelectedCommand relies on this, so the list box
    // must keep the order in which rows are added.
    m_shownCommands = QoGetCommands(category);
    list->ResetContent();
    for (const CMFCToolBarButton* button : m_shownCommands)
        list->AddString(button->m_strText.c_str());
    UpdateButtons();
}

void CMFCToolBarsCustomizeDialog::FillTargets(CMFCToolBar* target)
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(QO_IDC_TARGET_TOOLBAR));
    if (combo == nullptr)
        return;
    // No target means keeping the present one. It must be read before m_targets and the combo are
    // refilled, as it comes from the old index.
    if (target == nullptr)
        target = TargetToolBar();
    CollectToolBars();
    // A separate copy, because FillToolBarList collects m_toolBars anew without touching the
    // combo, whose index must still fit m_targets.
    m_targets = m_toolBars;
    combo->ResetContent();
    int selected = 0;
    for (size_t i = 0; i < m_targets.size(); ++i)
    {
        combo->AddString(m_targets[i]->QoGetWindowText().c_str());
        if (m_targets[i] == target)
            selected = int(i);
    }
    combo->SetCurSel(m_targets.empty() ? -1 : selected);
    FillTargetButtons();
}

void CMFCToolBarsCustomizeDialog::FillTargetButtons()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_TARGET_BUTTONS));
    if (list == nullptr)
        return;
    const int selected = list->GetCurSel();
    list->ResetContent();
    if (CMFCToolBar* bar = TargetToolBar())
        for (int i = 0; i < bar->GetCount(); ++i)
        {
            const CMFCToolBarButton* button = bar->GetButton(i);
            // The name is the button's own text, then the prototype text of the same command, then
            // the tooltip. Separators get a row too, so that row n is button n of the bar.
            std::u16string name = button->IsSeparator() ? u"----" : CommandName(button->m_strText);
            for (const auto& prototype : m_categories.front().buttons)
                if (name.empty() && prototype->m_nID == button->m_nID)
                    name = prototype->m_strText;
            if (name.empty())
                name = bar->QoGetTooltip(i);
            list->AddString(name.c_str());
        }
    // The old row is kept where possible: row 4 of a list that now has 3 entries becomes 2, and no
    // selection (-1) stays -1.
    list->SetCurSel(std::min(selected, list->GetCount() - 1));
    UpdateButtons();
}

CMFCToolBar* CMFCToolBarsCustomizeDialog::SelectedToolBar() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_TOOLBAR_LIST));
    const int index = list != nullptr ? list->GetCurSel() : LB_ERR;
    return index >= 0 && index < int(m_toolBars.size()) ? m_toolBars[size_t(index)] : nullptr;
}

CMFCToolBar* CMFCToolBarsCustomizeDialog::TargetToolBar() const
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(QO_IDC_TARGET_TOOLBAR));
    const int index = combo != nullptr ? combo->GetCurSel() : CB_ERR;
    return index >= 0 && index < int(m_targets.size()) ? m_targets[size_t(index)] : nullptr;
}

const CMFCToolBarButton* CMFCToolBarsCustomizeDialog::SelectedCommand() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_COMMANDS));
    const int index = list != nullptr ? list->GetCurSel() : LB_ERR;
    return index >= 0 && index < int(m_shownCommands.size()) ? m_shownCommands[size_t(index)] : nullptr;
}

void CMFCToolBarsCustomizeDialog::UpdateButtons()
{
    CMFCToolBar* bar = SelectedToolBar();
    const bool user = bar != nullptr && m_frameEx != nullptr && m_frameEx->IsUserDefinedToolbar(bar);
    bool free = false;
    // A free place is a user toolbar index with no bar; the search stops at the first one. With
    // m_userToolbars off, free stays false and New stays disabled.
    if (m_userToolbars && m_frameEx != nullptr)
        for (int i = 0; i < m_frameEx->QoGetUserToolBarCapacity() && !free; ++i)
            free = m_frameEx->GetUserToolBarByIndex(i) == nullptr;
    auto enable = [this](int id, bool on)
    {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(QO_IDC_TOOLBAR_RESET, bar != nullptr && !user);
    enable(QO_IDC_TOOLBAR_NEW, free);
    enable(QO_IDC_TOOLBAR_RENAME, user);
    enable(QO_IDC_TOOLBAR_DELETE, user);
    auto* buttons = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_TARGET_BUTTONS));
    enable(QO_IDC_COMMAND_ADD, SelectedCommand() != nullptr && TargetToolBar() != nullptr);
    enable(QO_IDC_COMMAND_REMOVE, buttons != nullptr && buttons->GetCurSel() != LB_ERR);
}

LRESULT CMFCToolBarsCustomizeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && wParam == WPARAM(QO_IDC_CUSTOMIZE_TABS) && lParam != 0 &&
        reinterpret_cast<const NMHDR*>(lParam)->code == TCN_SELCHANGE)
    {
        if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(QO_IDC_CUSTOMIZE_TABS)))
            ShowPage(tabs->GetCurSel());
        return 0;
    }
    // Win32 puts the control's handle in lParam; commands from menus and accelerators have 0 there
    // and go on to the base class, as do ids the switch does not list.
    if (message == WM_COMMAND && lParam != 0)
    {
        const int id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        switch (id)
        {
        case QO_IDC_TOOLBAR_LIST:
            if (code == CLBN_CHKCHANGE)
                OnToolBarCheck();
            else if (code == LBN_SELCHANGE)
                UpdateButtons();
            return 0;
        case QO_IDC_TOOLBAR_RESET:
            OnReset();
            return 0;
        case QO_IDC_TOOLBAR_NEW:
            OnNew();
            return 0;
        case QO_IDC_TOOLBAR_RENAME:
            OnRename();
            return 0;
        case QO_IDC_TOOLBAR_DELETE:
            OnDelete();
            return 0;
        case QO_IDC_CATEGORIES:
            if (code == LBN_SELCHANGE)
                FillCommands();
            return 0;
        case QO_IDC_COMMANDS:
            if (code == LBN_SELCHANGE)
                UpdateButtons();
            else if (code == LBN_DBLCLK)
                OnAdd();
            return 0;
        case QO_IDC_TARGET_TOOLBAR:
            if (code == CBN_SELCHANGE)
                FillTargetButtons();
            return 0;
        case QO_IDC_TARGET_BUTTONS:
            if (code == LBN_SELCHANGE)
                UpdateButtons();
            return 0;
        case QO_IDC_COMMAND_ADD:
            OnAdd();
            return 0;
        case QO_IDC_COMMAND_REMOVE:
            OnRemove();
            return 0;
        default:
            break;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CMFCToolBarsCustomizeDialog::OnToolBarCheck()
{
    auto* list = dynamic_cast<CCheckListBox*>(GetDlgItem(QO_IDC_TOOLBAR_LIST));
    if (list == nullptr || m_frameEx == nullptr)
        return;
    // Every bar whose box differs from what it shows follows its box.
    for (size_t i = 0; i < m_toolBars.size(); ++i)
    {
        const bool checked = list->GetCheck(int(i)) == BST_CHECKED;
        if (checked != (m_toolBars[i]->IsVisible() != FALSE))
            m_frameEx->ShowPane(m_toolBars[i], checked, FALSE, TRUE);
    }
    m_frameEx->RecalcLayout();
    UpdateButtons();
}

void CMFCToolBarsCustomizeDialog::OnReset()
{
    CMFCToolBar* bar = SelectedToolBar();
    if (bar == nullptr || (m_frameEx != nullptr && m_frameEx->IsUserDefinedToolbar(bar)))
        return;
    bar->RestoreOriginalState();
    if (m_frameEx != nullptr)
        m_frameEx->RecalcLayout();
    FillTargetButtons();
}

bool CMFCToolBarsCustomizeDialog::AskName(std::u16string& name, const std::u16string& title)
{
    // name is both the suggested text and the result, and it keeps its value when false is
    // returned. Leaving bars already called name out of taken lets a rename confirm the old name.
    std::vector<std::u16string> taken;
    for (CMFCToolBar* bar : m_toolBars)
        if (bar->QoGetWindowText() != name)
            taken.push_back(bar->QoGetWindowText());
    QoToolBarNameDialog ask(this, title, name, taken);
    if (ask.DoModal() != IDOK || GetSafeHwnd() == nullptr)
        return false;
    name = ask.GetName();
    return true;
}

void CMFCToolBarsCustomizeDialog::OnNew()
{
    if (!m_userToolbars || m_frameEx == nullptr)
        return;
    // The first "Custom <n>" that no toolbar has.
    std::u16string name;
    const std::u16string pattern = LoadText(idsUserToolBar, u"Custom %d");
    // With "Custom 1" and "Custom 3" in use, n = 2 gives "Custom 2". A pattern without %d yields
    // the same text for each n, so the loop ends after one try, and the name may then be empty.
    for (int n = 1; name.empty(); ++n)
    {
        std::u16string candidate = pattern;
        const size_t at = candidate.find(u"%d");
        const std::string number = std::to_string(n);
        if (at != std::u16string::npos)
            candidate.replace(at, 2, std::u16string(number.begin(), number.end()));
        if (std::none_of(m_toolBars.begin(), m_toolBars.end(),
                         [&](CMFCToolBar* bar) { return bar->QoGetWindowText() == candidate; }))
            name = candidate;
        if (at == std::u16string::npos)
            break;
    }
    if (!AskName(name, LoadText(idsNewToolBar, u"New Toolbar")))
        return;
    CMFCToolBar* made = m_frameEx->QoCreateUserToolBar(name.c_str());
    if (made == nullptr)
        return;
    CollectToolBars();
    FillToolBarList();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_TOOLBAR_LIST)))
    {
        const auto found = std::find(m_toolBars.begin(), m_toolBars.end(), made);
        list->SetCurSel(int(found - m_toolBars.begin()));
    }
    FillTargets();
    UpdateButtons();
}

void CMFCToolBarsCustomizeDialog::OnRename()
{
    CMFCToolBar* bar = SelectedToolBar();
    if (bar == nullptr || m_frameEx == nullptr || !m_frameEx->IsUserDefinedToolbar(bar))
        return;
    std::u16string name = bar->QoGetWindowText();
    // Asked again because other messages run while the name dialog is open, and the bar may have
    // stopped being a user toolbar meanwhile.
    if (!AskName(name, LoadText(idsRenameToolBar, u"Rename Toolbar")) ||
        !m_frameEx->IsUserDefinedToolbar(bar))
        return;
    bar->SetWindowText(name.c_str());
    // The docking layout keeps a caption of its own, so changing the window text alone would leave
    // the old title in the pane's info.
    if (CDockingManager* docking = bar->QoGetDockingManager())
        if (wxAuiPaneInfo* info = docking->QoGetInfo(bar))
        {
            info->Caption(QoWxString(name.c_str()));
            docking->RecalcLayout();
        }
    FillToolBarList();
    FillTargets();
}

void CMFCToolBarsCustomizeDialog::OnDelete()
{
    CMFCToolBar* bar = SelectedToolBar();
    if (bar == nullptr || m_frameEx == nullptr || !m_frameEx->IsUserDefinedToolbar(bar))
        return;
    m_frameEx->QoDeleteUserToolBar(bar);
    // Both vectors may still hold the deleted bar. Emptied first, they make SelectedToolBar and
    // TargetToolBar return null inside the refills, which then pick the first bar left.
    m_toolBars.clear();
    m_targets.clear();
    FillToolBarList();
    FillTargets();
}

void CMFCToolBarsCustomizeDialog::OnAdd()
{
    const CMFCToolBarButton* command = SelectedCommand();
    CMFCToolBar* bar = TargetToolBar();
    auto* buttons = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_TARGET_BUTTONS));
    if (command == nullptr || bar == nullptr || buttons == nullptr)
        return;
    // After the chosen button, else at the end.
    const int after = buttons->GetCurSel();
    const int index = bar->InsertButton(*command, after == LB_ERR ? -1 : after + 1);
    if (m_frameEx != nullptr)
        m_frameEx->RecalcLayout();
    FillTargetButtons();
    // FillTargetButtons restored the old row. Selecting the new button instead makes the next Add
    // go after it, so commands added in turn keep their order.
    buttons->SetCurSel(index);
    UpdateButtons();
}

void CMFCToolBarsCustomizeDialog::OnRemove()
{
    CMFCToolBar* bar = TargetToolBar();
    auto* buttons = dynamic_cast<CListBox*>(GetDlgItem(QO_IDC_TARGET_BUTTONS));
    if (bar == nullptr || buttons == nullptr || buttons->GetCurSel() == LB_ERR)
        return;
    const int index = buttons->GetCurSel();
    bar->RemoveButton(index);
    if (m_frameEx != nullptr)
        m_frameEx->RecalcLayout();
    FillTargetButtons();
    // The following button moves into the row: removing row 1 of 4 selects row 1 again, removing
    // row 3 selects row 2, and an emptied list gives -1.
    buttons->SetCurSel(std::min(index, buttons->GetCount() - 1));
    UpdateButtons();
}

void CMFCToolBarsCustomizeDialog::OnCancel()
{
    // The mode ends at once, although the window is destroyed later. With openDialog null, a new
    // dialog may open in between, and this object's destructor then leaves it alone.
    if (openDialog == this)
    {
        openDialog = nullptr;
        CMFCToolBar::QoSetCustomizeMode(FALSE);
    }
    // The window goes once the message that closed it has been handled.
    ShowWindow(SW_HIDE);
    std::weak_ptr<bool> alive = m_alive;
    // The callback may run after the dialog is gone. It holds only a weak reference to m_alive, so
    // it calls DestroyWindow only while the flag exists and is still true, and otherwise does not
    // touch this.
    wxTheApp->CallAfter(
        [this, alive]
        {
            if (auto live = alive.lock(); live && *live)
                DestroyWindow();
        });
}

void CMFCToolBarsCustomizeDialog::PostNcDestroy()
{
    *m_alive = false;
    // The dialog must have been made with new, and no member may be used after this line.
    delete this;
}

// --- The name of a toolbar ---

QoToolBarNameDialog::QoToolBarNameDialog(CWnd* parent, std::u16string title, std::u16string name,
                                         std::vector<std::u16string> taken)
    : CDialog(QO_IDD_TOOLBAR_NAME, parent), m_title(std::move(title)), m_name(std::move(name)),
      m_taken(std::move(taken))
{
}

BOOL QoToolBarNameDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title.c_str());
    SetDlgItemText(QO_IDC_TOOLBAR_NAME, m_name.c_str());
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(QO_IDC_TOOLBAR_NAME)))
    {
        GotoDlgCtrl(edit);
        edit->SetSel(0, -1);
        // FALSE tells the dialog that the focus has been set here, so that it does not move it to
        // the first control.
        return FALSE;
    }
    return TRUE;
}

void QoToolBarNameDialog::OnOK()
{
    std::u16string name;
    GetDlgItemText(QO_IDC_TOOLBAR_NAME, name);
    // Blanks around the name are not part of it.
    const size_t first = name.find_first_not_of(u' ');
    // "  My bar " has its first character at 2 and its last at 7, so six characters are taken: "My
    // bar". A text of blanks only becomes empty and is refused below. Only spaces are cut, not
    // tabs.
    name = first == std::u16string::npos ? u"" : name.substr(first, name.find_last_not_of(u' ') - first + 1);
    // An empty name, or one another toolbar has, keeps the dialog open.
    if (name.empty() || std::find(m_taken.begin(), m_taken.end(), name) != m_taken.end())
    {
        if (CWnd* edit = GetDlgItem(QO_IDC_TOOLBAR_NAME))
            GotoDlgCtrl(edit);
        return;
    }
    m_name = name;
    EndDialog(IDOK);
}
