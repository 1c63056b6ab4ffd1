#include "platform/mfc/MenuBar.h"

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
    if (buttonClass != nullptr && buttonClass->IsDerivedFrom(RUNTIME_CLASS(CMFCToolBarMenuButton)) &&
        buttonClass->m_pfnCreateObject != nullptr)
        m_buttonClass = buttonClass;
}

void CMFCMenuBar::CreateFromMenu(HMENU menu, BOOL defaultMenu, BOOL)
{
    if (!IsMenu(menu))
        return;
    if (defaultMenu || m_defaultMenu == nullptr)
    {
        if (m_defaultMenu != nullptr)
            DestroyMenu(m_defaultMenu);
        CMFCToolBarMenuButton copy(0, menu, -1);
        m_defaultMenu = CreateMenu();
        for (const QoMenuItem& item : copy.m_items)
        {
            CMFCToolBarMenuButton one(item.id, item.items, -1, item.text.c_str());
            AppendMenuW(m_defaultMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(one.CreateMenu()),
                        item.text.c_str());
        }
    }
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
