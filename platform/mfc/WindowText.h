#pragma once

// Window texts into the program's strings.

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Wnd.h"

// The text becomes the window's text; the old text is not kept.
void GetWindowTextAsString(const CWnd* window, QoString& text);
