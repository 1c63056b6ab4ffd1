#pragma once

// What an icon or cursor handle points to: a cursor of the toolkit, or an icon made of a colour
// picture and a mask (white where the surface shows through).

#include <memory>

#include <wx/cursor.h>
#include <wx/image.h>

struct QoIconOverColour;

struct HICON__
{
    int stock = -1;
    wxCursor cursor;
    // Icons made by CreateIconIndirect (or copied): owned, freed by DestroyIcon.
    bool made = false;
    bool isIcon = true;
    int hotX = 0;
    int hotY = 0;
    wxImage color;
    wxImage mask;
    // The icon as drawn over plain colours, kept by the drawing for the next time (Icons.cpp).
    std::shared_ptr<QoIconOverColour> overColour;
};
