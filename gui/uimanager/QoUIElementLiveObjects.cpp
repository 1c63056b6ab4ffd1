// The bars, panes and buttons that elements refer to: made, copied and freed here.

#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIElement.h"
#include "platform/win32/Resources.h"

namespace
{
// Creates the copy through the source's runtime class, so a button of a derived class keeps that
// class instead of being cut down to Button. A null source gives null, which lets items without a
// button be copied too.
template <class Button> Button* CopyOf(const Button* button)
{
    if (button == nullptr)
        return nullptr;
    Button* copy = nullptr;
    if (CCmdTarget* made = button->GetRuntimeClass()->CreateObject())
        copy = dynamic_cast<Button*>(made);
    // Plain Button is the fallback when the runtime class yields no object of a fitting type.
    if (copy == nullptr)
        copy = new Button;
    copy->CopyFrom(*button);
    return copy;
}
} // namespace

// The pointer comes by reference so that the caller's own is cleared and a second call does
// nothing. Other pointers to the same bar are not cleared.
void QoUIDeleteToolBar(QoUIToolBar*& bar)
{
    delete bar;
    bar = nullptr;
}

void QoUIDeletePane(CBasePane*& pane)
{
    delete pane;
    pane = nullptr;
}

void QoUIDeleteButton(CMFCToolBarButton*& button)
{
    delete button;
    button = nullptr;
}

void QoUIDeleteButton(CMFCToolBarMenuButton*& button)
{
    delete button;
    button = nullptr;
}

CMFCToolBarButton* QoUICopyButton(const CMFCToolBarButton* button)
{
    return CopyOf(button);
}

CMFCToolBarMenuButton* QoUICopyButton(const CMFCToolBarMenuButton* button)
{
    return CopyOf(button);
}

void QoUIElementMenuItem::CreateButton(bool userButton)
{
    if (button != nullptr)
        return;
    button = new CMFCToolBarMenuButton(static_cast<UINT>(id), std::vector<QoMenuItem>{}, imageId,
                                       name.c_str(), userButton ? TRUE : FALSE);
}

// An item that already has a button returns early and keeps its old toolBarId as well. For id 0
// the image, name and both flags go unused.
void QoUIElementToolBarItem::CreateButton(int32_t toolBarIdArgument, bool userButton, bool locked)
{
    if (button != nullptr)
        return;
    if (id != 0)
        button = new CMFCToolBarButton(static_cast<UINT>(id), imageId, name.c_str(),
                                       userButton ? TRUE : FALSE, locked ? TRUE : FALSE);
    else
    {
        button = new CMFCToolBarButton;
        button->m_nStyle = TBBS_SEPARATOR;
    }
    toolBarId = toolBarIdArgument;
}

void QoUIElementToolBar::CreateToolBar(CFrameWnd* frame, int32_t customizeCommand)
{
    // The bar object stays set even when its window could not be made, so a later call returns
    // here and does not try again.
    if (bar != nullptr || frame == nullptr)
        return;
    bar = new QoUIToolBar;
    // A bar whose window cannot be made stays without one; the rest still runs.
    bar->CreateEx(frame, TBSTYLE_FLAT, 0x40402834, CRect(1, 1, 1, 1), static_cast<UINT>(id));
    if (bar->GetSafeHwnd() != nullptr)
        bar->SetWindowText(name.c_str());
    bar->EnableDocking(CBRS_ALIGN_ANY);
    // Docking happens only in a CMDIFrameWndEx; in another kind of frame the bar is created but
    // not docked here.
    if (auto* mdi = dynamic_cast<CMDIFrameWndEx*>(frame); mdi != nullptr && bar->GetSafeHwnd() != nullptr)
        mdi->DockPane(bar);
    bar->SaveDefaultButtons();
    if (customizeCommand != -1)
    {
        // Stays an empty string when no module has the string resource; the customise button is
        // enabled all the same.
        char16_t text[256] = {};
        if (HINSTANCE module = AfxFindStringResourceHandle(10201))
            LoadStringW(module, 10201, text, 256);
        bar->EnableCustomizeButton(TRUE, customizeCommand, text, TRUE);
    }
}
