#pragma once

// The small pictures of the RDF/OWL views, drawn for the program at their sizes and made by name.

#include <functional>
#include <optional>

#include "platform/mfc/Cursors.h"
#include "platform/mfc/GdiTypes.h"

// A new icon of the named picture at the size (DestroyIcon frees it); null for an unknown name.
HICON QoRDFView_LoadIcon(const char16_t* name, int width, int height);

// A new icon drawn from a character map of `height` rows `width` characters wide: each character
// takes the colour inkOf answers for it, and is clear where inkOf answers none or past a row's end.
HICON QoRDFView_MakeMapIcon(const char* const* rows, int width, int height,
                            const std::function<std::optional<COLORREF>(char)>& inkOf);
// The same with one ink for every character but '.', which is clear.
HICON QoRDFView_MakeMapIcon(const char* const* rows, int width, int height, COLORREF ink);
