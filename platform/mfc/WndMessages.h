#pragma once

// Messages, styles and structures of top-level windows and dialogs beyond those of Wnd.h: showing,
// sizing limits, cursor and hit tests, style changes, window texts and icons, with their message-map
// entries. Kept apart so that Wnd.h, which every window includes, does not grow with them.

#include "platform/mfc/Wnd.h"

constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NOTIFY = 0x004E;
// Layer: the message-map entries of ON_NOTIFY (matched by the notification's code and id).
constexpr UINT QO_WM_NOTIFY_ENTRY = 0x8000004E;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_INITDIALOG = 0x0110;

// The answers of dialogs and message boxes: the id of the button that ended them.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
using INT_PTR = intptr_t;

constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// Window styles that Wnd.h leaves out.
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_CONTROL = 0x00000400;
constexpr DWORD DS_CENTER = 0x00000800;

// Hit-test codes of WM_NCHITTEST.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;

constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CYVSCROLL = 20;

struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

struct STYLESTRUCT
{
    DWORD styleOld;
    DWORD styleNew;
};

struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// Draws a frame part into the rectangle: the size grip (DFC_SCROLL, DFCS_SCROLLSIZEGRIP) has its
// diagonal ridges in the lower right triangle of the square; other parts as CDC::DrawFrameControl.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);

#define ON_WM_SHOWWINDOW()                                                                                   \
    QO_MSG_ENTRY(WM_SHOWWINDOW, self->OnShowWindow(BOOL(wParam), UINT(lParam)); return 0;)
#define ON_WM_GETMINMAXINFO()                                                                                \
    QO_MSG_ENTRY(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;)
#define ON_WM_SETCURSOR()                                                                                    \
    QO_MSG_ENTRY(WM_SETCURSOR,                                                                               \
                 return LRESULT(self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),          \
                                                  UINT(LOWORD(lParam)), UINT(HIWORD(lParam))));)
#define ON_WM_NCHITTEST()                                                                                    \
    QO_MSG_ENTRY(WM_NCHITTEST,                                                                               \
                 return LRESULT(self->OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));)
#define ON_WM_CLOSE() QO_MSG_ENTRY(WM_CLOSE, self->OnClose(); return 0;)

// Layer: the face of a dialog or control window (WM_ERASEBKGND fills it with the button face,
// WM_PAINT validates it); true with the message's result when the message was one of those.
bool QoPaintDialogFace(CWnd* window, UINT message, WPARAM wParam, LRESULT& result);

constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
