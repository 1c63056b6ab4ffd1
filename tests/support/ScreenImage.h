#pragma once

// The whole screen as the X server shows it now, as a picture: read from the server itself over the
// test's own connection, since a grab through the toolkit's screen device in this process can return
// what an earlier grab saw. An empty picture when the server cannot be read.

#include <wx/image.h>

#include "tests/support/TestDisplay.h"

// A rectangle of the screen as QoScreenImage().GetSubImage would give it, read alone (a test that
// watches one area moves kilobytes where the whole screen is megabytes); an empty picture when it
// does not lie wholly on the screen.
inline wxImage QoScreenArea(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return wxImage();
    wxImage image(width, height, false);
    if (!test_display::GrabArea(x, y, width, height, image.GetData()))
        return wxImage();
    return image;
}

inline wxImage QoScreenImage()
{
    int width = 0, height = 0;
    if (!test_display::ScreenSize(width, height))
        return wxImage();
    return QoScreenArea(0, 0, width, height);
}
