#pragma once

// Mouse cursors: the standard system cursors by their IDC_ ids, the program's own cursor resources
// and the wait cursor. A cursor handle stays valid for the process; SetCursor shows it at once in
// every window of the program, as the system's one current cursor.

#include "platform/win32/WinTypes.h"

struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;

// Integer resource ids in place of names.
inline LPCWSTR MAKEINTRESOURCEW(unsigned id)
{
    return reinterpret_cast<LPCWSTR>(uintptr_t(WORD(id)));
}

inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const LPCWSTR IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const LPCWSTR IDC_CROSS = MAKEINTRESOURCEW(32515);
inline const LPCWSTR IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline const LPCWSTR IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline const LPCWSTR IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline const LPCWSTR IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline const LPCWSTR IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline const LPCWSTR IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline const LPCWSTR IDC_NO = MAKEINTRESOURCEW(32648);
inline const LPCWSTR IDC_HAND = MAKEINTRESOURCEW(32649);
inline const LPCWSTR IDC_APPSTARTING = MAKEINTRESOURCEW(32650);
inline const LPCWSTR IDC_HELP = MAKEINTRESOURCEW(32651);

// The program's cursor resources (the grid's column and row resize cursors).
constexpr UINT QO_IDC_RESIZE_COLUMN = 30980;
constexpr UINT QO_IDC_RESIZE_ROW = 30981;

// A standard cursor with a null module, else the cursor resource of that id; null when there is none.
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// A cursor resource of the program itself, as the application object loads it.
HCURSOR QoLoadAppCursor(UINT id);
// Makes the cursor current and returns the one it replaces (null shows no cursor).
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Cursors and icons of the program live as long as the process: destroying one only answers.
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

// Layer: the toolkit's stock cursor behind a handle (wxStockCursor), -1 for none.
int QoGetCursorStockId(HCURSOR cursor);

// The hourglass while an object lives: nests, and the last one ends it.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

// Layer: how many wait cursors are active (nested BeginWaitCursor calls).
int QoGetWaitCursorDepth();
