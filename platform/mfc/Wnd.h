#pragma once

// Windows, messages, message maps, timers and scroll bars over wx windows. A CWnd is the window
// object an HWND points to: SendMessage calls its window procedure, PostMessage (from any thread)
// queues the call to the GUI thread. wx events arrive as the messages with the WPARAM/LPARAM of the
// Windows messages; handlers are found through MFC-style message maps.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/window.h>

#include "platform/mfc/Cursors.h"
#include "platform/mfc/Dc.h"

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_USER = 0x0400;

constexpr UINT SIZE_RESTORED = 0;
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT PRF_NONCLIENT = 0x0002;
constexpr UINT PRF_CLIENT = 0x0004;
constexpr UINT PRF_CHECKVISIBLE = 0x0001;
constexpr UINT PRF_ERASEBKGND = 0x0008;
constexpr UINT PRF_CHILDREN = 0x0010;

// Mouse key flags.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// Virtual keys.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;

// Scroll bars.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

struct SCROLLINFO
{
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_GLOBALCLASS = 0x4000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;

constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high)
{
    return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return LPARAM(uint32_t((unsigned(low) & 0xFFFF) | ((unsigned(high) & 0xFFFF) << 16)));
}
constexpr WORD LOWORD(uintptr_t value)
{
    return WORD(value & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t value)
{
    return WORD((value >> 16) & 0xFFFF);
}
constexpr int GET_X_LPARAM(LPARAM value)
{
    return int(short(LOWORD(uintptr_t(value))));
}
constexpr int GET_Y_LPARAM(LPARAM value)
{
    return int(short(HIWORD(uintptr_t(value))));
}
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM value)
{
    return short(HIWORD(value));
}

using LPINT = int*;

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

COLORREF GetSysColor(int index);
// Layer: key state for input that is synthesized (SendMessage) rather than typed; -1 forgets it.
void QoOverrideKeyState(int virtualKey, int down);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, void* out, UINT winIni);
// Key state of the last input event: the high bit set while the key is down.
short GetKeyState(int virtualKey);
// Layer: gives the toolkit window the keyboard focus, or, while the toolkit has not made it yet (a
// window just created in a frame not shown yet), once it has: keys sent to a focus not made yet
// are lost.
void QoSetFocusWhenMade(wxWindow* window);
BOOL GetCursorPos(POINT* out);
BOOL MessageBeep(UINT type);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ReleaseCapture();
// TRUE while the handle names a live window of the layer; a destroyed window's handle gives FALSE.
BOOL IsWindow(HWND window);
// Work area of the monitor nearest to the point.
RECT QoGetMonitorWorkArea(POINT near);
// Layer: the client area of a child window (one not top-level) in the client coordinates of the window
// it lies in, from the places the toolkit keeps for the windows between them; where it keeps none (a
// window not made yet, one laid out right to left) or one of them waits to be laid out again after a
// move, from both windows' places on the screen.
wxRect QoChildClientRectInAncestor(const wxWindow* ancestor, const wxWindow* child);
// Layer: whether the window's shown children, by their client areas together, cover all of the
// update region: what the window would paint there, its children paint over. Without askScreen a
// child waiting to be laid out again counts as covering nothing (no round trip to the display
// server to learn where it is).
bool QoUpdateCoveredByChildren(const wxWindow* window, const wxRegion& update, bool askScreen);

class CCmdUI;
class CWnd;
class CScrollBar;

class CCmdTarget;
using QoMsgThunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    QoMsgThunk handler;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

constexpr UINT CN_COMMAND = 0;
constexpr UINT CN_UPDATE_COMMAND_UI = UINT(-1);

struct CRuntimeClass
{
    const char* m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CCmdTarget* CreateObject() const { return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    static const CRuntimeClass* FromName(const char* name);
};

// Run-time classes: registered by name so that they can be created from it.
struct QoRuntimeClassRegistration
{
    explicit QoRuntimeClassRegistration(const CRuntimeClass* runtimeClass);
};

#define afx_msg
#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                                                                                \
public:                                                                                                      \
    static const CRuntimeClass class##name;                                                                  \
    const CRuntimeClass* GetRuntimeClass() const override                                                    \
    {                                                                                                        \
        return &class##name;                                                                                 \
    }

#define DECLARE_DYNCREATE(name)                                                                              \
    DECLARE_DYNAMIC(name)                                                                                    \
    static CCmdTarget* CreateObject();

#define IMPLEMENT_DYNAMIC(name, base)                                                                        \
    const CRuntimeClass name::class##name = {#name, nullptr, RUNTIME_CLASS(base)};                           \
    static QoRuntimeClassRegistration qoRuntimeRegistration##name(&name::class##name);

#define IMPLEMENT_DYNCREATE(name, base)                                                                      \
    CCmdTarget* name::CreateObject()                                                                         \
    {                                                                                                        \
        return new name;                                                                                     \
    }                                                                                                        \
    const CRuntimeClass name::class##name = {#name, &name::CreateObject, RUNTIME_CLASS(base)};               \
    static QoRuntimeClassRegistration qoRuntimeRegistration##name(&name::class##name);

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr                                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                               \
    return &map;                                                                                             \
    }

#define QO_MSG_ENTRY(message, body)                                                                          \
    {message, 0, 0, 0,                                                                                       \
     [](CCmdTarget* t, WPARAM wParam, LPARAM lParam) -> LRESULT                                              \
     {                                                                                                       \
         auto* self = static_cast<ThisClass*>(t);                                                            \
         (void)self;                                                                                         \
         (void)wParam;                                                                                       \
         (void)lParam;                                                                                       \
         body                                                                                                \
     }},

#define ON_MESSAGE(message, fn) QO_MSG_ENTRY(message, return self->fn(wParam, lParam);)
#define ON_WM_CREATE()                                                                                       \
    QO_MSG_ENTRY(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() QO_MSG_ENTRY(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_PAINT() QO_MSG_ENTRY(WM_PAINT, self->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()                                                                                   \
    QO_MSG_ENTRY(WM_ERASEBKGND, return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)
#define ON_WM_SIZE()                                                                                         \
    QO_MSG_ENTRY(WM_SIZE, self->OnSize(UINT(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)
#define ON_WM_SETFOCUS()                                                                                     \
    QO_MSG_ENTRY(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_KILLFOCUS()                                                                                    \
    QO_MSG_ENTRY(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_ENABLE() QO_MSG_ENTRY(WM_ENABLE, self->OnEnable(BOOL(wParam)); return 0;)
#define ON_WM_TIMER() QO_MSG_ENTRY(WM_TIMER, self->OnTimer(UINT_PTR(wParam)); return 0;)
#define ON_WM_GETDLGCODE() QO_MSG_ENTRY(WM_GETDLGCODE, return LRESULT(self->OnGetDlgCode());)
#define ON_WM_HSCROLL()                                                                                      \
    QO_MSG_ENTRY(WM_HSCROLL, self->OnHScroll(LOWORD(wParam), HIWORD(wParam),                                 \
                                             reinterpret_cast<CScrollBar*>(                                  \
                                                 CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));         \
                 return 0;)
#define ON_WM_VSCROLL()                                                                                      \
    QO_MSG_ENTRY(WM_VSCROLL, self->OnVScroll(LOWORD(wParam), HIWORD(wParam),                                 \
                                             reinterpret_cast<CScrollBar*>(                                  \
                                                 CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));         \
                 return 0;)
#define QO_ON_MOUSE(message, fn)                                                                             \
    QO_MSG_ENTRY(message, self->fn(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));        \
                 return 0;)
#define ON_WM_MOUSEMOVE() QO_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() QO_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() QO_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QO_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QO_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() QO_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() QO_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() QO_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL()                                                                                   \
    QO_MSG_ENTRY(WM_MOUSEWHEEL,                                                                              \
                 return self->OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam),                   \
                                           CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));)
#define ON_WM_MOUSEHWHEEL()                                                                                  \
    QO_MSG_ENTRY(WM_MOUSEHWHEEL, self->OnMouseHWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam),         \
                                                     CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));    \
                 return 0;)
#define QO_ON_KEY(message, fn)                                                                               \
    QO_MSG_ENTRY(message, self->fn(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_KEYDOWN() QO_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() QO_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() QO_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() QO_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() QO_ON_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() QO_ON_KEY(WM_SYSCHAR, OnSysChar)
#define ON_COMMAND(id, fn)                                                                                   \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id),                                                             \
     [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT                                                            \
     {                                                                                                       \
         static_cast<ThisClass*>(t)->fn();                                                                   \
         return 1;                                                                                           \
     }},
#define ON_COMMAND_RANGE(first, last, fn)                                                                    \
    {WM_COMMAND, CN_COMMAND, UINT(first), UINT(last),                                                        \
     [](CCmdTarget* t, WPARAM id, LPARAM) -> LRESULT                                                         \
     {                                                                                                       \
         static_cast<ThisClass*>(t)->fn(UINT(id));                                                           \
         return 1;                                                                                           \
     }},
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                         \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id),                                                   \
     [](CCmdTarget* t, WPARAM, LPARAM ui) -> LRESULT                                                         \
     {                                                                                                       \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<CCmdUI*>(ui));                                      \
         return 1;                                                                                           \
     }},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                          \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(first), UINT(last),                                              \
     [](CCmdTarget* t, WPARAM, LPARAM ui) -> LRESULT                                                         \
     {                                                                                                       \
         static_cast<ThisClass*>(t)->fn(reinterpret_cast<CCmdUI*>(ui));                                      \
         return 1;                                                                                           \
     }},

struct CREATESTRUCTW
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCTW*;

// Given as the extra argument of a CN_COMMAND, it asks which target would handle the command
// without running the handler.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget = nullptr;
};

class CCmdTarget
{
public:
    static const CRuntimeClass classCCmdTarget;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCCmdTarget; }
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const
    {
        return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
    }

    virtual ~CCmdTarget() = default;
    // Runs the handler of a command (code CN_COMMAND) or of its update (CN_UPDATE_COMMAND_UI, extra
    // is the CCmdUI); FALSE when the map has none.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra);

    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

// The state of one command for its menu item or button: enabled, checked, text.
class CCmdUI
{
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(LPCWSTR text);
    // Asks the target for the state; TRUE when a handler answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    BOOL m_enabled = TRUE;
    int m_check = 0;
    std::u16string m_text;
};

class QoWxWindowHost;
class QoTimerSet;

// Layer: the procedure of a window class that the layer supplies by name (the common controls that
// are made with CreateEx and a class name). It sees a window's messages before its default handling.
class QoClassProcedure
{
public:
    virtual ~QoClassProcedure() = default;
    // True when the message was handled, with its result.
    virtual bool Handle(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
    // A top-level window of the class is a pop-up that never takes the focus.
    virtual bool IsPopup() const { return false; }
    // The window's toolkit window exists (before WM_CREATE): the class may add its own parts to it.
    virtual void Attach(CWnd* window) { (void)window; }
};
// The class's procedure, or null for the classes the layer has none for.
std::unique_ptr<QoClassProcedure> QoMakeClassProcedure(const std::u16string& className);

class CWnd : public CCmdTarget, public QoWindowObject
{
    DECLARE_DYNAMIC(CWnd)
public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;

    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window) { return FromHandle(window); }
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Creation. The class name is kept for GetClassName; styles map to the wx window's styles.
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* context = nullptr);
    virtual BOOL DestroyWindow();
    // Layer: the wx window behind this one.
    wxWindow* QoGetWxWindow() const;

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* message);
    const MSG* GetCurrentMessage() const { return &m_current; }

    // Geometry and state.
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* GetParent() const { return m_parent; }
    // The direct child with the control id, found among the wx window's children; null when none.
    CWnd* GetDlgItem(int id) const;
    // Moves a child window under another window (wx Reparent); the previous parent.
    CWnd* SetParent(CWnd* newParent);
    // Moves, sizes, shows or hides by the SWP_ flags; the z-order (insertAfter) is not kept on Linux.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    // Centres the window over its parent (or the given window); a top-level window without one over
    // the screen.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    CWnd* GetOwner() const { return m_owner != nullptr ? m_owner : m_parent; }
    void SetOwner(CWnd* owner) { m_owner = owner; }
    BOOL IsChild(const CWnd* window) const;
    int GetDlgCtrlID() const { return int(m_id); }
    int SetDlgCtrlID(int id)
    {
        const int old = int(m_id);
        m_id = UINT(id);
        return old;
    }
    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    // Changes the style bits and tells the window (WM_STYLECHANGED); with flags, SetWindowPos
    // follows. FALSE when nothing changed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // Keeps the text and tells the window (WM_SETTEXT), so that a control shows it.
    void SetWindowText(LPCWSTR text);
    int GetWindowTextLength() const { return int(m_text.size()); }
    // Copies at most size - 1 characters and a terminator; the count copied.
    int GetWindowText(LPWSTR buffer, int size) const;
    std::u16string QoGetWindowText() const { return m_text; }
    void BringWindowToTop();

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void UpdateWindow();
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
    int ScrollWindowEx(int dx, int dy, LPCRECT scroll, LPCRECT clip, CRgn* update, LPRECT updateRect,
                       UINT flags);
    // The pixels the next paint is to cover, as GetUpdateRect gives them.
    const wxRegion& QoGetUpdateRegion() const { return m_updateRegion; }

    // Focus and capture.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Timers: WM_TIMER with the id every period until killed.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* callback);
    BOOL KillTimer(UINT_PTR id);

    // Scroll bars of the window.
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minimum, int maximum, BOOL redraw = TRUE);
    void GetScrollRange(int bar, LPINT minimum, LPINT maximum) const;
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;
    // Layer: whether the window's own bar is shown and enabled.
    bool QoIsScrollBarVisible(int bar) const;
    bool QoIsScrollBarEnabled(int bar) const;

    // Layer: hands a wx event to the window as its message (used by the wx host).
    LRESULT QoDispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // Layer: a key, character, mouse-button or focus event of a toolkit control inside the window, as
    // the window's message (keys and characters through PreTranslateMessage first). The window may be
    // gone when it returns. False when the event is of none of these kinds.
    static bool QoDispatchControlEvent(CWnd* window, wxEvent& event);

protected:
    DECLARE_MESSAGE_MAP()

    virtual void PostNcDestroy() {}
    // The window's drawing off or on, as WM_SETREDRAW asks (host: the window's toolkit window).
    void QoSetRedraw(wxWindow* host, bool on);
    friend class QoWxWindowHost;

private:
    struct ScrollState
    {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        bool enabled = true;
        bool visible = true;
    };
    void ApplyScrollBar(int bar);
    // The style or extended style (which: GWL_STYLE, GWL_EXSTYLE) changed, the window told.
    BOOL ChangeStyle(DWORD& style, int which, DWORD remove, DWORD add, UINT flags);
    void ForgetWindow();

    // Whether WM_SETREDRAW switched the window's drawing off: the window's own freeze, apart from
    // those its parents' freezes give it.
    bool m_redrawOff = false;
    QoWxWindowHost* m_host = nullptr;
    CWnd* m_parent = nullptr;
    CWnd* m_owner = nullptr;
    UINT m_id = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    std::u16string m_text;
    std::u16string m_className;
    MSG m_current{};
    ScrollState m_scroll[2];
    std::unique_ptr<QoTimerSet> m_timers;
    wxRegion m_updateRegion;
    std::unique_ptr<QoClassProcedure> m_classProcedure;

    friend class CPaintDC;
};

// A scroll-bar control (SBS_HORZ or SBS_VERT): its SCROLLINFO is kept by the layer; SBM_SETSCROLLINFO
// and SBM_GETSCROLLINFO reach it as messages. The toolkit's scroll bar shows it; what the user does
// to it reaches the parent as WM_HSCROLL or WM_VSCROLL with the control's handle.
class CScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Layer: the toolkit's scroll bar that shows the control.
    wxWindow* QoGetBarWindow() const { return m_bar; }

private:
    void ShowInfo();
    void OnBarScroll(UINT code, int position);

    SCROLLINFO m_info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    wxWindow* m_bar = nullptr;
    bool m_vertical = false;
};

class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    CWnd* m_pWnd;
    struct PAINTSTRUCT
    {
        HDC hdc;
        BOOL fErase;
        RECT rcPaint;
    } m_ps;
};

class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* window);
};

// The window class name registered for the given class styles (kept, not needed to create).
LPCWSTR AfxRegisterWndClass(UINT classStyle, void* cursor = nullptr, HBRUSH background = nullptr,
                            void* icon = nullptr);

// Layer: the toolkit's scroll events of the control reach handler as the SB_ code and the position.
void QoBindScrollCodes(wxEvtHandler* control, const std::function<void(UINT code, int position)>& handler);

// Layer: the focus given back to the window once the caller has done what follows a modal loop, and
// only where the focus went nowhere by then: taking it from a window that has it (a dialog the caller
// opens next) would raise the owner over that window. Nothing when the window is gone by then.
void QoRestoreFocusLater(wxWindow* focus);
