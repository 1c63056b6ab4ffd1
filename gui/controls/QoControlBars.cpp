#include "gui/controls/QoControlBars.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObjects.h"

IMPLEMENT_DYNAMIC(QoBCGPToolBar, CMFCToolBar)
IMPLEMENT_DYNCREATE(QoBCGPDockingControlBar, CDockablePane)
IMPLEMENT_DYNCREATE(QoBCGPTabbedControlBar, CTabbedPane)
IMPLEMENT_DYNAMIC(QoBCGPMenuBar, CMFCMenuBar)
IMPLEMENT_DYNAMIC(QoGUIBCGPStatusBar, CMFCStatusBar)

namespace
{
QoBarHook& Hook()
{
    static QoBarHook hook = nullptr;
    return hook;
}
} // namespace

void QoSetBarHook(QoBarHook hook)
{
    Hook() = hook;
}

QoBarHook QoGetBarHook()
{
    return Hook();
}

BOOL QoBCGPMenuBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, CRect borders, UINT id)
{
    if (!CMFCMenuBar::CreateEx(parent, controlStyle, style | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                               borders, id))
        return FALSE;
    SetPaneStyle(GetPaneStyle() & ~CBRS_GRIPPER);
    EnableDocking(CBRS_ALIGN_ANY);
    SetControlBarStyle(GetControlBarStyle() | AFX_CBRS_RESIZE);
    return TRUE;
}

LRESULT QoGUIBCGPStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = QoBCGPControlBarT<CMFCStatusBar>::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE || message == QO_WM_SETTINGCHANGE || message == WM_SHOWWINDOW)
        FitPanesToText(this);
    return result;
}

void FitPanesToText(CMFCStatusBar* bar)
{
    if (bar == nullptr || bar->GetCount() == 0 || bar->GetSafeHwnd() == nullptr)
        return;
    CFont* font = bar->GetFont();
    if (font == nullptr)
        return;
    CClientDC dc(bar);
    CFont* old = dc.SelectObject(font);
    bool changed = false;
    for (int index = 0; index < bar->GetCount(); ++index)
    {
        UINT id = 0, style = 0;
        int width = 0;
        bar->GetPaneInfo(index, id, style, width);
        if (id == 0)
            continue;
        // A key indicator is empty while its key is off: it is measured by the text it shows when on.
        const std::u16string text = bar->QoGetPaneFullText(index);
        RECT rect{0, 0, 1, 1};
        if (!text.empty())
            dc.DrawText(reinterpret_cast<const WCHAR*>(text.c_str()), int(text.size()), &rect,
                        DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
        else
            rect.right = 0;
        const int fitted = int(rect.right - rect.left) + 4;
        if (fitted != width)
        {
            bar->SetPaneInfo(index, id, style, fitted);
            changed = true;
        }
    }
    dc.SelectObject(old);
    // The panes take their widths at once; the bar keeps its height, so the frame's layout (which
    // may be what sized the bar just now) is not run again from here.
    (void)changed;
    bar->Invalidate();
}
