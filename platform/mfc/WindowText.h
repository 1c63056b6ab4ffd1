#pragma once

// Window texts into the program's strings.

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Wnd.h"

// The text becomes the window's text; the old text is not kept.
void GetWindowTextAsString(const CWnd* window, QoString& text);

class CDataExchange;

// Dialog data exchange of a control's text with a string.
void DDX_TextQoString(CDataExchange* dx, int id, QoString& value);
