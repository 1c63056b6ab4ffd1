#pragma once

// Template dialogs made resizable by a layout (gui/controls/QoDialogLayout.h): the layout answers
// the sizing limits, moves and grows the controls on every size change and remembers where the
// last dialog of its kind was closed; a size grip is drawn in the bottom-right corner.
//
// Over CDialog and over CDialogEx alike. Limits and arrangement stay inert until the dialog has been
// initialised, its layout attached and the window shown once.

#include <algorithm>
#include <climits>

#include "gui/controls/QoDialogLayout.h"
#include "platform/mfc/Dialog.h"

// Gives a dialog with a full caption and a thin frame a sizing frame; nothing for a null dialog, one
// without a window, a child, one without a caption, or one that already has a sizing frame.
void MakeDialogResizable(CWnd* dialog);

// The size of the grip square, from the system's scroll-bar thickness.
SIZE QoGetSizeGripSize();

template <class Base> class QoResizableDialog : public Base
{
public:
    QoResizableDialog(UINT templateId, QoDialogLayout* layout, CWnd* parent = nullptr, bool showGrip = true)
        : Base(templateId, parent), m_pLayout(layout), m_bShowGrip(showGrip)
    {
    }
    QoResizableDialog(LPCWSTR templateName, QoDialogLayout* layout, CWnd* parent = nullptr,
                      bool showGrip = true)
        : Base(templateName, parent), m_pLayout(layout), m_bShowGrip(showGrip)
    {
    }

    BOOL OnInitDialog() override
    {
        if (!InitDialogBase())
            return FALSE;
        if (m_bMakeResizable)
            MakeDialogResizable(this);
        return InitLayout() ? TRUE : FALSE;
    }

    // Splitter drags: no element kind of the layout engine is draggable yet, so the hit tests find
    // nothing; the flow is kept for the day one is.
    BOOL PreTranslateMessage(MSG* message) override
    {
        if (message == nullptr || m_pLayout == nullptr)
            return Base::PreTranslateMessage(message);
        CPoint point(GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam));
        if (CWnd* target = CWnd::FromHandle(message->hwnd); target != nullptr && target != this)
        {
            target->ClientToScreen(&point);
            this->ScreenToClient(&point);
        }
        switch (message->message)
        {
        case WM_MOUSEMOVE:
            if (m_pDragItem == nullptr && !PtInRect(&m_rcGrip, point))
                m_pHotItem = m_pLayout->FindSeparatorAt(point);
            return FALSE;
        case WM_LBUTTONDOWN:
            if (QoDialogLayoutElem* hit = m_pLayout->FindSeparatorAt(point))
            {
                m_pDragItem = hit;
                m_ptDragOffset = CPoint(-point.x, -point.y);
                m_nDragStartValue = 0;
                this->SetCapture();
                return FALSE;
            }
            break;
        case WM_LBUTTONUP:
            if (m_pDragItem != nullptr)
            {
                m_pDragItem = nullptr;
                ReleaseCapture();
                return FALSE;
            }
            break;
        default:
            break;
        }
        return Base::PreTranslateMessage(message);
    }

    QoDialogLayout* GetLayout() const { return m_pLayout; }
    const RECT& GetGripRect() const { return m_rcGrip; }
    bool IsGripShown() const { return m_bShowGrip; }

protected:
    // Step 1 of the initialisation: a child shows no grip; a sizing frame without icons takes the
    // main window's; then the base's own initialisation.
    virtual bool InitDialogBase()
    {
        DWORD style = this->GetStyle();
        if ((style & WS_CHILD) != 0)
            m_bShowGrip = false;
        if ((style & WS_THICKFRAME) != 0 && this->SendMessage(WM_GETICON, ICON_SMALL) == 0 &&
            this->SendMessage(WM_GETICON, ICON_BIG) == 0)
            QoGiveMainWindowIcons(this);
        if (!Base::OnInitDialog())
            return false;
        m_bInitDone = true;
        return true;
    }

    virtual bool InitLayout()
    {
        AttachLayout();
        m_bLayoutDone = true;
        return true;
    }

    virtual void AttachLayout()
    {
        CRect client;
        this->GetClientRect(&client);
        CRect window;
        this->GetWindowRect(&window);
        m_rcGrip = GripRectOf(client);
        m_sizeInitialClient = SIZE{client.Width(), client.Height()};
        m_sizeInitialWindow = SIZE{window.Width(), window.Height()};
        if (m_pLayout != nullptr)
        {
            m_pLayout->Init(this);
            m_pLayout->ComputeTrackSizes(&m_sizeInitialWindow);
        }
    }

    virtual void OnGetMinMaxInfo(MINMAXINFO* info)
    {
        if (info == nullptr)
            return;
        SIZE minimum{0, 0};
        SIZE maximum{INT_MAX, INT_MAX};
        if (m_bInitDone && m_bLayoutDone && m_bShown && m_pLayout != nullptr)
        {
            minimum = m_pLayout->GetMinTrackSize();
            maximum = m_pLayout->GetMaxTrackSize();
        }
        info->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
        if (maximum.cx != INT_MAX)
            info->ptMaxTrackSize.x = maximum.cx;
        if (maximum.cy != INT_MAX)
            info->ptMaxTrackSize.y = maximum.cy;
    }

    virtual void OnSize(UINT type, int cx, int cy)
    {
        if (type == SIZE_MINIMIZED || !m_bInitDone || !m_bLayoutDone || !m_bShown || m_pLayout == nullptr)
            return;
        this->Default();
        m_rcGrip = GripRectOf(CRect(0, 0, cx, cy));
        this->SendMessage(WM_SETREDRAW, FALSE);
        m_pLayout->Place(cx - m_sizeInitialClient.cx, cy - m_sizeInitialClient.cy);
        this->SendMessage(WM_SETREDRAW, TRUE);
        this->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    virtual void OnShowWindow(BOOL show, UINT status)
    {
        (void)status;
        if (!show || m_pLayout == nullptr)
            return;
        m_bShown = true;
        m_pLayout->ApplyPages();
        m_pLayout->ComputeTrackSizes(&m_sizeInitialWindow);
        RECT remembered = *m_pLayout->GetInitialRect();
        if (remembered.left != INT_MIN)
            PlaceWindow(remembered);
        else if (remembered.right != INT_MIN)
        {
            // Only a size: the window grows or shrinks about its centre, never below its minimum.
            CRect window;
            this->GetWindowRect(&window);
            SIZE minimum = m_pLayout->GetMinTrackSize();
            int dx = std::max<int>(remembered.right, minimum.cx) - window.Width();
            int dy = std::max<int>(remembered.bottom, minimum.cy) - window.Height();
            CRect grown(window.left + dx / -2, window.top + dy / -2, window.right + (dx + 1) / 2,
                        window.bottom + (dy + 1) / 2);
            m_pLayout->SetInitialRect(&grown);
            PlaceWindow(grown);
        }
        if (m_pLayout->IsFirstLayoutPending())
        {
            m_pLayout->ClearFirstLayoutPending();
            CRect client;
            this->GetClientRect(&client);
            m_rcGrip = GripRectOf(client);
            this->RedrawWindow(nullptr, nullptr,
                               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
    }

    virtual void OnDestroy()
    {
        if (m_pLayout != nullptr && this->GetSafeHwnd() != nullptr)
        {
            CRect window;
            this->GetWindowRect(&window);
            m_pLayout->SetInitialRect(&window);
        }
        m_bMakeResizable = false;
        this->Default();
    }

    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message)
    {
        (void)window;
        (void)message;
        // Hot items would give their cursor here; the engine has none yet.
        if (hitTest == UINT(HTCLIENT) && m_pHotItem != nullptr)
            return TRUE;
        this->Default();
        return TRUE;
    }

    virtual void OnPaint()
    {
        // The background is the base's painting; the grip goes on the same surface, as the
        // toolkit draws only while painting.
        CPaintDC dc(this);
        if (!m_bShowGrip)
            return;
        CRect client;
        this->GetClientRect(&client);
        m_rcGrip = GripRectOf(client);
        DrawFrameControl(dc.GetSafeHdc(), &m_rcGrip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }

    virtual LRESULT OnNcHitTest(CPoint point)
    {
        LRESULT hit = this->Default();
        if (!m_bShowGrip || hit != HTCLIENT)
            return hit;
        CRect window;
        this->GetWindowRect(&window);
        SIZE grip = QoGetSizeGripSize();
        CRect corner(window.right - grip.cx, window.bottom - grip.cy, window.right, window.bottom);
        return corner.PtInRect(point) ? HTBOTTOMRIGHT : hit;
    }

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        using ThisClass = QoResizableDialog;
        // The entries only forward to the virtual operations, which derived dialogs override.
        static const AFX_MSGMAP_ENTRY entries[] = {ON_WM_GETMINMAXINFO() ON_WM_SIZE() ON_WM_SHOWWINDOW()
                                                       ON_WM_DESTROY() ON_WM_SETCURSOR() ON_WM_PAINT()
                                                           ON_WM_NCHITTEST(){0, 0, 0, 0, nullptr}};
        static const AFX_MSGMAP map = {&Base::GetThisMessageMap, entries};
        return &map;
    }

    QoDialogLayout* m_pLayout;
    SIZE m_sizeInitialClient{0, 0};
    SIZE m_sizeInitialWindow{0, 0};
    bool m_bInitDone = false;
    bool m_bLayoutDone = false;
    bool m_bShown = false;
    bool m_bShowGrip;
    bool m_bMakeResizable = false;
    RECT m_rcGrip{0, 0, 0, 0};
    POINT m_ptDragOffset{0, 0};
    int m_nDragStartValue = 0;
    QoDialogLayoutElem* m_pHotItem = nullptr;
    QoDialogLayoutElem* m_pDragItem = nullptr;

private:
    static RECT GripRectOf(const RECT& client)
    {
        SIZE grip = QoGetSizeGripSize();
        return RECT{client.right - grip.cx, client.bottom - grip.cy, client.right, client.bottom};
    }

    // Moves the window to the rectangle and arranges the controls for its size.
    void PlaceWindow(const RECT& rect)
    {
        // The window is moved by its client size: the frame around it stays as it is.
        CRect window;
        CRect client;
        this->GetWindowRect(&window);
        this->GetClientRect(&client);
        this->MoveWindow(rect.left, rect.top, rect.right - rect.left - (window.Width() - client.Width()),
                         rect.bottom - rect.top - (window.Height() - client.Height()), TRUE);
        m_pLayout->Place(rect.right - rect.left - m_sizeInitialWindow.cx,
                         rect.bottom - rect.top - m_sizeInitialWindow.cy);
        this->GetClientRect(&client);
        m_rcGrip = GripRectOf(client);
    }
};
