#pragma once

// The small pictures of the RDF/OWL views, drawn for the program at their sizes and made by name.

#include "platform/mfc/Cursors.h"

// A new icon of the named picture at the size (DestroyIcon frees it); null for an unknown name.
HICON QoRDFView_LoadIcon(const char16_t* name, int width, int height);
