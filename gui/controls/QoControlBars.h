#pragma once

// The program's panes over the feature pack's: one template shared by the docking panes, the tabbed
// pane, the status bar and the toolbars, the menu bar's creation, and the status bar whose fixed
// panes follow their texts.

#include "platform/mfc/MenuBar.h"
#include "platform/mfc/Panes.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/ToolBar.h"

// The application's say over its bars: asked with the bar (null for a toolbar) and a query's
// argument. Unset, or answering false, the bars answer as the feature pack's do.
using QoBarHook = bool (*)(CBasePane* bar, int argument);
void QoSetBarHook(QoBarHook hook);
QoBarHook QoGetBarHook();

template <class Base> class QoBCGPControlBarT : public Base
{
public:
    using Base::Base;

    // Whether the bar may be offered in the frame's lists of bars to show or hide: the application
    // is asked first, then the bar answers as its base.
    virtual bool QoAllowShowOnList(int argument)
    {
        if (QoBarHook hook = QoGetBarHook(); hook != nullptr && hook(nullptr, argument))
            return true;
        return false;
    }
};

class QoBCGPToolBar : public QoBCGPControlBarT<CMFCToolBar>
{
    DECLARE_DYNAMIC(QoBCGPToolBar)
};

class QoBCGPDockingControlBar : public QoBCGPControlBarT<CDockablePane>
{
    DECLARE_DYNCREATE(QoBCGPDockingControlBar)
};

class QoBCGPTabbedControlBar : public QoBCGPControlBarT<CTabbedPane>
{
    DECLARE_DYNCREATE(QoBCGPTabbedControlBar)
public:
    QoBCGPTabbedControlBar() : QoBCGPControlBarT<CTabbedPane>(FALSE) {}
};

class QoBCGPMenuBar : public CMFCMenuBar
{
    DECLARE_DYNAMIC(QoBCGPMenuBar)
public:
    // The base creation with tooltips, fly-by and dynamic size; the bar then has no gripper, docks
    // at every side and may be resized.
    BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT, DWORD style = AFX_DEFAULT_TOOLBAR_STYLE,
                  CRect borders = CRect(1, 1, 1, 1), UINT id = AFX_IDW_MENUBAR) override;
};

// A status bar whose fixed panes are as wide as their texts, refitted when the bar changes size,
// the system's settings change or the bar is shown.
class QoGUIBCGPStatusBar : public QoBCGPControlBarT<CMFCStatusBar>
{
    DECLARE_DYNAMIC(QoGUIBCGPStatusBar)
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

constexpr UINT QO_WM_SETTINGCHANGE = 0x001A;

// Every pane with a non-zero id becomes as wide as its text (measured in the bar's font) plus 4;
// the message pane keeps its width.
void FitPanesToText(CMFCStatusBar* bar);
