#pragma once

// The Windows base types under their Windows names. WCHAR is char16_t here; DWORD and LONG keep
// their 32-bit size (unsigned long is 64-bit on Linux).

#include <cstddef>
#include <cstdint>

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;

using BYTE = unsigned char;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int;
using SIZE_T = size_t;
using UINT_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;

using LPVOID = void*;
using LPCVOID = const void*;
using HANDLE = void*;
using HGLOBAL = HANDLE;

// Handles to a resource module and to one resource in it. Their structures belong to the layer.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HRSRC__;
using HRSRC = HRSRC__*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A resource name or type given as a number instead of a text: the pointer value is below 0x10000.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
