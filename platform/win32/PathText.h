#pragma once

// Conversions between the layer's UTF-16 texts and the UTF-8 texts of the Linux calls. Lone
// surrogates become U+FFFD; invalid UTF-8 bytes become U+FFFD.

#include <string>
#include <string_view>

#include "platform/win32/WinTypes.h"

std::string QoUTF16ToUTF8(std::u16string_view text);
std::u16string QoUTF8ToUTF16(std::string_view text);
// A zero-terminated UTF-16 text as UTF-8; null gives the empty text.
std::string QoPathToUTF8(LPCWSTR path);
