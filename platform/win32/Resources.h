#pragma once

// The resource functions of the Windows API and of MFC, over the resource modules of
// platform/win32/ResourceModule.h. A null module stands for the main module, as a null module
// stands for the process's own image on Windows.

#include "platform/win32/WinTypes.h"

// Copies at most size - 1 characters of string id and a terminator into buffer and returns the
// number of characters copied; 0 (and an empty buffer) when the module has no such string.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);

// The first registered module (main module first) that holds string id, or null.
HINSTANCE AfxFindStringResourceHandle(UINT id);
// The first registered module (main module first) that holds a resource of that name and type, or null.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);

// The type of dialog templates (resources/dialogs, compiled by cmake/QoResgen.py).
inline const LPCWSTR RT_DIALOG = reinterpret_cast<LPCWSTR>(ULONG_PTR(5));
// The types of the resource scripts' menus, accelerator tables, PNG bitmaps and toolbars.
inline const LPCWSTR RT_BITMAP = reinterpret_cast<LPCWSTR>(ULONG_PTR(2));
inline const LPCWSTR RT_MENU = reinterpret_cast<LPCWSTR>(ULONG_PTR(4));
inline const LPCWSTR RT_ACCELERATOR = reinterpret_cast<LPCWSTR>(ULONG_PTR(9));
inline const LPCWSTR RT_TOOLBAR = reinterpret_cast<LPCWSTR>(ULONG_PTR(241));

// Finds an embedded file or dialog template by name and type (ASCII case ignored; a numbered name
// or type as "#number"); null when it is not there.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The embedded bytes of a found resource; they are part of the program image and never freed.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// Returns the pointer LoadResource gave; the bytes are read-only.
LPVOID LockResource(HGLOBAL data);
// The byte count of a found resource; 0 for a null handle.
DWORD SizeofResource(HMODULE module, HRSRC resource);
