#pragma once

// Window functions beyond the window object's own: pointer tracking (WM_MOUSELEAVE when the pointer
// leaves, WM_MOUSEHOVER when it rests), the window under a point, moving the pointer, mapping points
// between windows, the tick count and thread timers (SetTimer without a window calls its procedure).

#include "platform/mfc/WndMessages.h"

constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
// A pop-up window (WS_POPUP) with WS_EX_TOPMOST stays above its owner and never takes the focus,
// as drop-down lists do.
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
// The pointer rests while it stays within this many pixels; a hover needs this many milliseconds.
constexpr int SM_CXMOUSEHOVER = 4;
constexpr UINT QO_DEFAULT_HOVER_TIME = 400;

struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// TME_LEAVE: one WM_MOUSELEAVE when the pointer leaves the window (at once when it is not inside);
// TME_HOVER: one WM_MOUSEHOVER (client point) when it rests inside for the hover time. TME_CANCEL
// ends what the flags name; TME_QUERY fills the structure with what is tracked.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
// Layer: the host reports the window's pointer moves and leaving.
void QoMouseTrackingEvent(CWnd* window, UINT message, POINT client);

// The deepest window of the layer under the screen point, or null.
HWND WindowFromPoint(POINT screen);
BOOL SetCursorPos(int x, int y);
// Points from one window's client coordinates to another's (null: the screen); the offset added, x
// in the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// Layered windows: a top-level window with WS_EX_LAYERED is drawn with a constant alpha (the
// toolkit's opacity of the window). Colour keys are not supported: LWA_COLORKEY alone fails.
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
// The alpha the window is drawn with (LWA_ALPHA in flags); FALSE for a window that is not layered.
BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags);

// Whether the clipboard holds the format; CF_TEXT and CF_UNICODETEXT both mean text of any kind
// the toolkit can read; a registered format (from 0xC000) means that format's data.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
BOOL IsClipboardFormatAvailable(UINT format);

// Milliseconds since an arbitrary start, wrapping after 49.7 days.
DWORD GetTickCount();

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);
// With a window, its timer (WM_TIMER; a procedure is not called). Without one a thread timer of
// the GUI thread: a new id (the id passed is ignored unless it names a running thread timer, which
// is then restarted) and the procedure called with it.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// Layer: how often MessageBeep has sounded in this process, and the type of its last call; the
// tests read the warnings a control gives from them.
int QoMessageBeepCount();
UINT QoLastMessageBeepType();

// Layer: the top-level window lets the pointer's presses and moves through to the windows below
// (as a static control that answers HTTRANSPARENT does); false when it is not realised.
bool QoSetInputTransparent(CWnd* window);
