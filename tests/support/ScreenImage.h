#pragma once

// The whole screen as the X server shows it now, as a picture: read from the server itself over the
// test's own connection, since a grab through the toolkit's screen device in this process can return
// what an earlier grab saw. An empty picture when the server cannot be read.

#include <algorithm>
#include <vector>

#include <wx/image.h>

#include "tests/support/TestDisplay.h"

inline wxImage QoScreenImage()
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    if (!test_display::GrabScreen(width, height, rgb))
        return wxImage();
    wxImage image(width, height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}
