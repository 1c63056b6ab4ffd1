#pragma once

// The two installer queries that a shell extension makes of an advertised shortcut. The product,
// feature and component of a shortcut come from the Darwin descriptor of its file; what is
// installed comes from a table in the machine hive of the registry store:
//
//   HKEY_LOCAL_MACHINE\Software\Installer\Components\{component code}\{product code}
//       "Path"  REG_SZ     the component's key path (an installed program's full path)
//       "State" REG_DWORD  the install state as a signed number; without it the state is
//                          INSTALLSTATE_LOCAL when the path names a file, else INSTALLSTATE_ABSENT
//
// The table is read only; nothing is installed, advertised or repaired here.

#include <string>
#include <string_view>

#include "platform/com/Com.h"

using INSTALLSTATE = int;
constexpr INSTALLSTATE INSTALLSTATE_NOTUSED = -7;
constexpr INSTALLSTATE INSTALLSTATE_BADCONFIG = -6;
constexpr INSTALLSTATE INSTALLSTATE_INCOMPLETE = -5;
constexpr INSTALLSTATE INSTALLSTATE_SOURCEABSENT = -4;
constexpr INSTALLSTATE INSTALLSTATE_MOREDATA = -3;
constexpr INSTALLSTATE INSTALLSTATE_INVALIDARG = -2;
constexpr INSTALLSTATE INSTALLSTATE_UNKNOWN = -1;
constexpr INSTALLSTATE INSTALLSTATE_BROKEN = 0;
constexpr INSTALLSTATE INSTALLSTATE_ADVERTISED = 1;
constexpr INSTALLSTATE INSTALLSTATE_ABSENT = 2;
constexpr INSTALLSTATE INSTALLSTATE_LOCAL = 3;
constexpr INSTALLSTATE INSTALLSTATE_SOURCE = 4;

constexpr UINT ERROR_FUNCTION_FAILED = 1627;
// The buffers of codes: a braced class identifier and its terminator.
constexpr DWORD MAX_GUID_CHARS = 38;
constexpr DWORD MAX_FEATURE_CHARS = 38;

// The installer's packed form of a code in a descriptor: 20 characters, five per 32-bit word of the
// code's bytes, least significant digit first, in an 85-character alphabet.
bool QoDecodePackedGuid(std::u16string_view packed, GUID& guid);
std::u16string QoEncodePackedGuid(const GUID& guid);

// A Darwin descriptor: the packed product code, the feature's name, then '>' and the packed
// component code. A descriptor without a component ('<' or nothing after the feature) names no
// component and is refused here. Codes come back in braced upper-case form.
bool QoParseDarwinDescriptor(std::u16string_view descriptor, std::u16string& productCode,
                             std::u16string& featureId, std::u16string& componentCode);

// The codes of an advertised shortcut: ERROR_SUCCESS, or ERROR_FUNCTION_FAILED when the file is no
// shortcut or carries no usable descriptor, ERROR_INVALID_PARAMETER without a shortcut or product
// buffer. The buffers take MAX_GUID_CHARS + 1 units (the feature MAX_FEATURE_CHARS + 1); feature and
// component may be null.
UINT MsiGetShortcutTargetW(LPCWSTR shortcut, LPWSTR productCode, LPWSTR featureId, LPWSTR componentCode);
// The component's path and install state from the table. *size is the buffer's size in units on
// entry and the path's length on return; a buffer that is too small gets the path cut and
// INSTALLSTATE_MOREDATA. Unknown codes give INSTALLSTATE_UNKNOWN, bad arguments
// INSTALLSTATE_INVALIDARG.
INSTALLSTATE MsiGetComponentPathW(LPCWSTR productCode, LPCWSTR componentCode, LPWSTR path, DWORD* size);
