#pragma once

// The small pictures of the completion lists' entries, drawn for the program by name.

#include <wx/bitmap.h>

#include "Libs/qocore/QoString.h"

// The 16 x 16 picture of a completion entry's icon name ("IDI_DATA_STRUCT_AUTOCOMPLETE" for an
// element, "IDI_DATA_ATTR_AUTOCOMPLETE" for an attribute); an invalid bitmap for other names. One
// picture per name is made and shared.
wxBitmap QoCompletionIcon(const QoString& name);
