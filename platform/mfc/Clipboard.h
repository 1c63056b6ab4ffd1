#pragma once

// The clipboard's formats as far as the controls ask for them: whether text can be pasted.

#include "platform/mfc/Wnd.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// TRUE when the clipboard holds data of the format (text formats: any text the desktop offers).
BOOL IsClipboardFormatAvailable(UINT format);
