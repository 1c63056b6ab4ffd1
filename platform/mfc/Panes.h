#pragma once

// Panes of the feature pack over wxAUI: a pane is a child window of its frame that the frame's
// docking manager (a wxAuiManager on the frame's client window) docks at a side, floats or hides.
// Toolbars and the status bar are panes too. Rows: panes docked at one side with DockPane each take
// a new row after the existing ones; DockPaneLeftOf and a DockPane at a rectangle put a pane into a
// row that is already there. AUI has no auto-hide: panes dock, float and close.

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/WndMessages.h"

class CFrameWnd;
class wxAuiManager;
class wxAuiPaneInfo;
class wxWindow;

// Control-bar styles (the pane style).
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_NOALIGN = 0x0000;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
// The bits of a style that belong to the pane, not to its window.
constexpr DWORD QO_CBRS_PANE_BITS = 0xFFFF | CBRS_GRIPPER;

// Control-bar styles of the feature pack (what the user may do with a docking pane).
constexpr DWORD AFX_CBRS_FLOAT = 0x1;
constexpr DWORD AFX_CBRS_AUTOHIDE = 0x2;
constexpr DWORD AFX_CBRS_RESIZE = 0x4;
constexpr DWORD AFX_CBRS_CLOSE = 0x8;
constexpr DWORD AFX_CBRS_AUTO_ROLLUP = 0x10;
constexpr DWORD AFX_CBRS_REGULAR_TABS = 0x20;
constexpr DWORD AFX_CBRS_OUTLOOK_TABS = 0x40;
constexpr DWORD AFX_DEFAULT_DOCKING_PANE_STYLE =
    AFX_CBRS_FLOAT | AFX_CBRS_CLOSE | AFX_CBRS_RESIZE | AFX_CBRS_AUTOHIDE;

// Window ids of the frame's standard bars.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_MENUBAR = 0xE806;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;

class CDockingManager;

// A pane: its pane style (CBRS_), its control-bar style (AFX_CBRS_) and the sides it may dock at.
class CBasePane : public CWnd
{
    DECLARE_DYNAMIC(CBasePane)
public:
    ~CBasePane() override;

    // Pane bits of the style go to the pane style, the rest to the window; a pane whose parent is
    // a frame with docking joins that frame's docking manager (hidden until shown when its style
    // lacks WS_VISIBLE).
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr) override;
    BOOL DestroyWindow() override;
    // A new window text is the pane's caption in its docking manager too (a toolbar is named after
    // it is made): a floating pane shows it, and the stored layout names it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD GetPaneStyle() const { return m_paneStyle; }
    virtual void SetPaneStyle(DWORD style);
    DWORD GetControlBarStyle() const { return m_controlBarStyle; }
    virtual void SetControlBarStyle(DWORD style);
    virtual void EnableDocking(DWORD alignment);
    DWORD GetEnabledAlignment() const { return m_enabledAlignment; }
    // The side the pane is docked at (CBRS_ALIGN_ bit), or the side of its style while floating.
    DWORD GetCurrentAlignment() const;
    BOOL IsHorizontal() const;

    // Shown in its frame (a hidden frame's panes count as shown when they are to be).
    virtual BOOL IsVisible() const;
    virtual BOOL IsFloating() const;
    BOOL IsDocked() const;
    virtual void ShowPane(BOOL show, BOOL delay, BOOL activate);
    // The pane's size for the orientation: its window's preferred size (toolbars measure their buttons).
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    virtual void RecalcLayout();
    // The frame whose docking manager holds the pane.
    CFrameWnd* GetDockSiteFrameWnd() const;
    CDockingManager* QoGetDockingManager() const { return m_manager; }
    // Layer: toolbars are fixed-size rows of their own; docking panes have captions and sizes.
    virtual bool QoIsToolBarPane() const { return false; }
    // Layer: whether the pane is laid out by the docking manager (the menu bar is the frame's own).
    virtual bool QoTakesPlaceInLayout() const { return true; }
    // Layer: the pane's caption in its docking manager, its window text.
    virtual std::u16string QoPaneCaption() const { return QoGetWindowText(); }
    // Layer: the toolkit's description of the pane in its docking manager.
    virtual void QoDescribe(wxAuiPaneInfo& info) const;
    // Layer: the frame's docking manager took or released the pane.
    void QoSetDockingManager(CDockingManager* manager) { m_manager = manager; }
    // Layer: makes the pane's contents (a toolbar's buttons) again; called by the docking manager for
    // a rebuild that waited for the end of a deferred layout.
    virtual void QoRebuildNow() {}
    // Layer: the docking manager holding the pane's waiting rebuild, or null.
    void QoSetRebuildManager(CDockingManager* manager) { m_rebuildIn = manager; }

protected:
    DWORD m_paneStyle = 0;
    DWORD m_controlBarStyle = 0;
    DWORD m_enabledAlignment = 0;
    CDockingManager* m_manager = nullptr;
    CDockingManager* m_rebuildIn = nullptr;
};

class CPane : public CBasePane
{
    DECLARE_DYNAMIC(CPane)
};

// A pane with a caption, docked at a side with a size the user may change.
class CDockablePane : public CPane
{
    DECLARE_DYNAMIC(CDockablePane)
public:
    virtual BOOL Create(LPCWSTR caption, CWnd* parent, const RECT& rect, BOOL hasGripper, UINT id,
                        DWORD style, DWORD tabbedStyle = AFX_CBRS_REGULAR_TABS,
                        DWORD controlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);
    void QoDescribe(wxAuiPaneInfo& info) const override;
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;

private:
    CSize m_initialSize{0, 0};
};

// A docking pane whose windows are tabs of a notebook filling it.
class CTabbedPane : public CDockablePane
{
    DECLARE_DYNAMIC(CTabbedPane)
public:
    explicit CTabbedPane(BOOL autoDestroy = FALSE) : m_autoDestroy(autoDestroy) {}
    // The window moves into the notebook as a tab with its window text as label.
    BOOL AddTab(CWnd* window, BOOL detachable = TRUE, BOOL activate = TRUE, BOOL dockable = TRUE);
    int GetTabsNum() const;
    CWnd* GetTab(int index) const;
    int GetActiveTab() const;
    BOOL SetActiveTab(int index);

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);

private:
    BOOL m_autoDestroy;
    wxWindow* m_tabs = nullptr;
    std::vector<CWnd*> m_windows;
};

// Layer: paints of the manager's window that its shown children cover are left to them: they cover
// whatever the manager would draw there. The toolkit hands every repaint of a window to its parents
// too: each key typed into a text view made the document notebook's manager build a paint surface and
// draw its layout under the text, and each pane or toolbar painted at the start made the frame's
// manager draw all its captions and sashes again. A child waiting to be laid out again covers
// nothing here.
void QoLeaveCoveredPaintsToChildren(wxAuiManager& manager);

// The frame's docking: a wxAuiManager on the frame's client window with the document notebook as its
// centre and the panes around it. Pane names in the toolkit are the panes' control ids in decimal.
class CDockingManager
{
public:
    explicit CDockingManager(CFrameWnd* frame);
    ~CDockingManager();
    CDockingManager(const CDockingManager&) = delete;
    CDockingManager& operator=(const CDockingManager&) = delete;

    // The window in the middle (the notebook of documents); replacing it keeps the panes.
    void QoSetCentre(wxWindow* centre);
    void EnableDocking(DWORD alignment) { m_alignment = alignment; }
    DWORD GetEnabledAlignment() const { return m_alignment; }

    // Takes the pane into the layout at the side of its style, not yet docked in a row.
    BOOL AddPane(CBasePane* pane, BOOL tail = TRUE);
    void RemovePane(CBasePane* pane);
    // A new row after the existing ones at the pane's side; with a rectangle (client coordinates of
    // the frame), into the row that rectangle lies in, after the panes to its left (or above it).
    void DockPane(CBasePane* pane, UINT dockBarId = 0, LPCRECT rect = nullptr);
    // Into the neighbour's row, in the neighbour's place; the neighbour and what follows move on.
    BOOL DockPaneLeftOf(CBasePane* pane, CBasePane* neighbour);
    // Floats the pane in a window of its own at the rectangle (screen coordinates).
    void FloatPane(CBasePane* pane, const RECT& rect);
    void ShowPane(CBasePane* pane, BOOL show, BOOL delay);
    void RecalcLayout();

    // Layer: between QoDeferLayout and its QoResumeLayout (nested pairs count) every change of the
    // panes waits, and the last resume lays them out once: several bars shown and hidden together
    // cost one layout instead of one each. QoGetLayoutCount counts the layouts done.
    void QoDeferLayout() { ++m_deferred; }
    void QoResumeLayout();
    // Layer: a waiting layout now, for those who read the panes' places while deferred.
    void QoFlushLayout();
    int QoGetLayoutCount() const { return m_layouts; }
    // Layer: deferred until the frame's window first paints: the layout waits for the toolkit's
    // layout phase before that paint. A window placed, shown and mapped passes through several
    // sizes (its first size, the stored one, the size the window manager's frame leaves, the
    // toolkit's passing allocations while it maps): each one laid out would be laid out in vain.
    // A flush lays out what waits at once, and so does storing the layout (the docks' sizes are
    // the layout's).
    void QoDeferLayoutUntilPainted();
    bool QoWaitsForFirstPaint() const { return m_paintWidget != nullptr; }
    // Layer: while deferred, a pane whose contents changed (any pane of the frame, the menu bar too)
    // waits and makes them once, before the layout of the last resume or a flush: a toolbar loaded,
    // given its customise button and its stored buttons is built once, not once each. FALSE when
    // nothing is deferred: the caller makes them now.
    BOOL QoRebuildLater(CBasePane* pane);
    void QoForgetRebuild(CBasePane* pane);

    CBasePane* FindPaneByID(UINT id) const;
    const std::vector<CBasePane*>& QoGetPanes() const { return m_panes; }
    BOOL IsPaneVisible(const CBasePane* pane) const;
    BOOL IsPaneFloating(const CBasePane* pane) const;
    BOOL IsPaneDocked(const CBasePane* pane) const;
    // The side a pane is docked at (a CBRS_ALIGN_ bit), 0 when it is not docked.
    DWORD QoGetDockSide(const CBasePane* pane) const;

    // The layout as text (a perspective of the toolkit), and back. Loading checks the text whole
    // first: a text that does not describe every pane completely changes nothing and gives FALSE.
    std::u16string QoSaveLayout() const;
    BOOL QoLoadLayout(const std::u16string& layout);

    // Layer: the toolkit's manager and a pane's description in it (null for a pane it does not hold).
    wxAuiManager& QoGetManager() const { return *m_aui; }
    wxAuiPaneInfo* QoGetInfo(const CBasePane* pane) const;
    CFrameWnd* QoGetFrame() const { return m_frame; }
    // Layer: the windows of floating panes go back into the frame, and the manager lets it go.
    void QoRelease();

private:
    int NextRow(int direction, int layer) const;
    // The toolkit's layout now, or at the last resume while deferred.
    void Layout();

    CFrameWnd* m_frame;
    std::unique_ptr<wxAuiManager> m_aui;
    std::vector<CBasePane*> m_panes;
    wxWindow* m_centre = nullptr;
    DWORD m_alignment = 0;
    // The waiting rebuilds, made while the layout is still deferred so that their layouts join it.
    void RunRebuilds();

    int m_deferred = 0;
    bool m_layoutPending = false;
    // While deferred until the first paint: the top-level window's widget, and the handlers on it
    // and on its frame clock.
    void WatchFrameClock();
    void EndPaintDeferral();
    void DropPaintDeferral();
    void* m_paintWidget = nullptr;
    void* m_paintClock = nullptr;
    unsigned long m_realizeHandler = 0;
    unsigned long m_mapHandler = 0;
    unsigned long m_layoutHandler = 0;
    std::vector<CBasePane*> m_rebuilds;
    int m_layouts = 0;
};

// Layer: the panes of the frame changed within the object's lifetime take one layout at its end,
// and the frame's docked windows paint nothing in between (the toolkit's layout otherwise paints
// the whole frame at once each time). Nothing for a frame without docking.
class QoDeferredLayout
{
public:
    explicit QoDeferredLayout(CFrameWnd* frame);
    ~QoDeferredLayout();
    QoDeferredLayout(const QoDeferredLayout&) = delete;
    QoDeferredLayout& operator=(const QoDeferredLayout&) = delete;

private:
    CDockingManager* m_docking = nullptr;
    wxWindow* m_frozen = nullptr;
};
