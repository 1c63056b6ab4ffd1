/*
 * Keeps an application's menu bar as a row of toolbar buttons, each holding a menu's items, and
 * hands them to the frame, which displays them. CreateFromMenu fills the buttons from an HMENU and
 * keeps a private copy for RestoreOriginalState; QoRebuildNow later turns the buttons into the
 * frame's menus. Button sets are also held per menu id in m_menuStates, so a caller switching
 * menus calls QoKeepMenuState for the old id before QoShowMenuState for the new one. SaveState and
 * LoadState move these sets to and from the registry.
 */
#include "platform/mfc/MenuBar.h"

#include <algorithm>

#include "platform/mfc/DocView.h"
#include "platform/mfc/WinApp.h"

IMPLEMENT_DYNAMIC(CMFCMenuBar, CMFCToolBar)

CMFCMenuBar::CMFCMenuBar() : m_buttonClass(RUNTIME_CLASS(CMFCToolBarMenuButton)) {}

CMFCMenuBar::~CMFCMenuBar()
{
    if (m_defaultMenu != nullptr)
        DestroyMenu(m_defaultMenu);
}

BOOL CMFCMenuBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, TBSTYLE_FLAT, style, CRect(1, 1, 1, 1), id);
}

BOOL CMFCMenuBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, CRect borders, UINT id)
{
    // The frame shows the menus; the bar's own window stays out of sight.
    return CMFCToolBar::CreateEx(parent, controlStyle, style & ~WS_VISIBLE, borders, id);
}

void CMFCMenuBar::SetMenuButtonRTC(const CRuntimeClass* buttonClass)
{
    // A class that is not a menu button, or that cannot be created dynamically, is ignored and the
    // previous one stays, because CreateFromMenu calls CreateObject on it for each item.
    if (buttonClass != nullptr && buttonClass->IsDerivedFrom(RUNTIME_CLASS(CMFCToolBarMenuButton)) &&
        buttonClass->m_pfnCreateObject != nullptr)
        m_buttonClass = buttonClass;
}

void CMFCMenuBar::CreateFromMenu(HMENU menu, BOOL defaultMenu, BOOL)
{
    if (!IsMenu(menu))
        return;
    // The first menu becomes the default even without the flag; later ones replace it only when
    // defaultMenu is set.
    if (defaultMenu || m_defaultMenu == nullptr)
    {
        if (m_defaultMenu != nullptr)
            DestroyMenu(m_defaultMenu);
        // The default is rebuilt from copied items, so it shares no submenu with the caller's menu
        // and outlives it.
        CMFCToolBarMenuButton copy(0, menu, -1);
        m_defaultMenu = CreateMenu();
        for (const QoMenuItem& item : copy.m_items)
        {
            CMFCToolBarMenuButton one(item.id, item.items, -1, item.text.c_str());
            AppendMenuW(m_defaultMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(one.CreateMenu()),
                        item.text.c_str());
        }
    }
    // Buttons are detached from the bar while they still exist, before clear destroys them.
    for (auto& button : m_buttons)
        button->OnChangeParentWnd(nullptr);
    m_buttons.clear();
    for (const QoMenuItem& item : QoMenuItemsFromMenu(menu))
    {
        std::unique_ptr<CMFCToolBarButton> made(
            dynamic_cast<CMFCToolBarButton*>(m_buttonClass->CreateObject()));
        auto* button = dynamic_cast<CMFCToolBarMenuButton*>(made.get());
        if (button == nullptr)
            continue;
        // An item with a submenu has no command of its own and gets -1, as GetMenuItemID reports
        // it.
        button->m_nID = item.items.empty() ? item.id : UINT(-1);
        button->m_strText = item.text;
        button->m_bText = TRUE;
        button->m_bImage = FALSE;
        button->m_items = item.items;
        made->OnChangeParentWnd(this);
        m_buttons.push_back(std::move(made));
    }
    QoRebuild();
}

BOOL CMFCMenuBar::RestoreOriginalState()
{
    if (m_defaultMenu == nullptr)
        return FALSE;
    CreateFromMenu(m_defaultMenu);
    return TRUE;
}

HMENU CMFCMenuBar::QoBuildMenu() const
{
    HMENU menu = CreateMenu();
    for (const auto& button : m_buttons)
        if (const auto* popup = dynamic_cast<const CMFCToolBarMenuButton*>(button.get()))
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup->CreateMenu()),
                        popup->m_strText.c_str());
    return menu;
}

void CMFCMenuBar::QoRebuildNow()
{
    CFrameWnd* frame = QoTargetFrame();
    if (frame == nullptr || frame->QoGetTopFrame() == nullptr)
        return;
    std::vector<QoMenuItem> menus;
    for (const auto& button : m_buttons)
        if (const auto* popup = dynamic_cast<const CMFCToolBarMenuButton*>(button.get()))
            menus.push_back(QoMenuItem{0, popup->m_strText, popup->m_items});
    frame->QoSetMenu(menus);
}

CMFCMenuBar::Buttons CMFCMenuBar::CopyButtons(const Buttons& buttons)
{
    Buttons copies;
    for (const auto& button : buttons)
    {
        std::unique_ptr<CMFCToolBarButton> copy;
        if (CCmdTarget* made = button->GetRuntimeClass()->CreateObject())
            copy.reset(dynamic_cast<CMFCToolBarButton*>(made));
        // A class that cannot create an object falls back to a plain menu button, so the copy
        // keeps the count and order.
        if (copy == nullptr)
            copy = std::make_unique<CMFCToolBarMenuButton>();
        copy->CopyFrom(*button);
        copies.push_back(std::move(copy));
    }
    return copies;
}

void CMFCMenuBar::QoKeepMenuState(UINT menuId)
{
    // 0 means no menu and -1 means all menus in SaveState and LoadState, so neither can be a key.
    if (menuId != 0 && menuId != UINT(-1))
        m_menuStates[menuId] = CopyButtons(m_buttons);
}

BOOL CMFCMenuBar::QoShowMenuState(UINT menuId)
{
    // The id is recorded even when nothing is kept for it; FALSE then leaves the buttons
    // unchanged.
    m_shownMenuId = menuId;
    const auto found = m_menuStates.find(menuId);
    if (found == m_menuStates.end())
        return FALSE;
    QoReplaceButtons(CopyButtons(found->second));
    return TRUE;
}

BOOL CMFCMenuBar::SaveState(LPCWSTR profileName, int index, UINT id)
{
    if (id != UINT(-1))
    {
        // A menu that is not the one shown is saved as it was kept.
        const auto found = m_menuStates.find(id);
        if (id != m_shownMenuId && found != m_menuStates.end())
            return QoWriteButtons(RegistryPath(profileName, index, id), found->second);
        return CMFCToolBar::SaveState(profileName, index, id);
    }
    if (m_shownMenuId == 0 && m_menuStates.empty())
        return CMFCToolBar::SaveState(profileName, index, id);
    // The shown menu's kept set may be older than the bar, so it is refreshed before all sets are
    // written.
    if (m_shownMenuId != 0)
        QoKeepMenuState(m_shownMenuId);
    BOOL saved = TRUE;
    // The write comes before && so that one failure does not skip the remaining menus.
    for (const auto& [menuId, buttons] : m_menuStates)
        saved = QoWriteButtons(RegistryPath(profileName, index, menuId), buttons) && saved;
    return saved;
}

BOOL CMFCMenuBar::LoadState(LPCWSTR profileName, int index, UINT id)
{
    if (id != UINT(-1))
    {
        Buttons loaded;
        if (!QoReadButtons(RegistryPath(profileName, index, id), loaded))
            return FALSE;
        // With menu 5 shown, loading id 7 only stores the set, and the bar changes when 7 is
        // shown. The bar gets a copy because loaded is moved into the map below.
        if (m_shownMenuId == 0 || id == m_shownMenuId)
            QoReplaceButtons(CopyButtons(loaded));
        if (m_shownMenuId != 0)
            m_menuStates[id] = std::move(loaded);
        return TRUE;
    }
    std::vector<UINT> menus;
    for (const auto& kept : m_menuStates)
        menus.push_back(kept.first);
    menus.push_back(m_shownMenuId);
    menus.push_back(m_defaultMenuId);
    if (CWinApp* app = AfxGetApp())
        for (CDocTemplate* docTemplate : app->QoGetTemplates())
            if (docTemplate != nullptr)
                menus.push_back(docTemplate->GetResourceId());
    // Unique drops only adjacent duplicates, hence the sort: kept 5 and 7, shown 7, default 0 and
    // templates 9 and 5 give 5, 7, 9.
    std::erase(menus, 0u);
    std::sort(menus.begin(), menus.end());
    menus.erase(std::unique(menus.begin(), menus.end()), menus.end());
    if (menus.empty())
        return CMFCToolBar::LoadState(profileName, index, id);
    BOOL any = FALSE;
    for (UINT menuId : menus)
    {
        Buttons loaded;
        if (!QoReadButtons(RegistryPath(profileName, index, menuId), loaded))
            continue;
        m_menuStates[menuId] = std::move(loaded);
        any = TRUE;
    }
    if (any && m_shownMenuId != 0)
        QoShowMenuState(m_shownMenuId);
    return any;
}
