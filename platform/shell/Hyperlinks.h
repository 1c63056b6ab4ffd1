#pragma once

// Hyperlink navigation: the address goes to the desktop's opener, xdg-open, found on PATH and
// started as a process of its own with the address as its one argument (no shell reads it). The
// call does not wait for the opener; its exit is collected in the background.

#include "platform/win32/HResult.h"

struct IUnknown;

// S_OK once the opener runs; E_INVALIDARG for a null or empty address, E_FAIL when it cannot be
// started. The target object is not used (there is no owner to navigate in place).
HRESULT HlinkNavigateString(IUnknown* target, LPCWSTR address);
