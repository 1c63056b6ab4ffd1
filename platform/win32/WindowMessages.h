#pragma once

// Window handles and posted messages. An HWND is a handle to a window object of the layer; the GUI
// layer implements QoWindowObject over its toolkit (a posted message is queued to the GUI thread),
// tests implement it with a queue of their own.

#include <cstdint>

#include "platform/win32/WinTypes.h"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct HWND__;
using HWND = HWND__*;

constexpr UINT WM_COMMAND = 0x0111;

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

class QoWindowObject
{
public:
    // Queues the message for the thread that owns the window and returns at once; may be called
    // from any thread. false when the window can no longer take messages.
    virtual bool PostWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~QoWindowObject() = default;
};

inline HWND QoWindowHandle(QoWindowObject* window)
{
    return reinterpret_cast<HWND>(window);
}

inline QoWindowObject* QoWindowFromHandle(HWND window)
{
    return reinterpret_cast<QoWindowObject*>(window);
}

// Hands the message to the window object's queue; never waits for the message to be handled.
// A null window gives FALSE with ERROR_INVALID_WINDOW_HANDLE.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
