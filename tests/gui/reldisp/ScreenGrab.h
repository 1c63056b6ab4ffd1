#pragma once
// Screen grabs by ImageMagick's import: it reads what the X server shows, pop-ups included.

#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <string>

inline bool QoCanGrabScreen()
{
    return std::system("command -v import >/dev/null 2>&1") == 0;
}

// The pixels of a screen rectangle; an invalid image when the grab fails.
inline wxImage QoGrabScreen(const wxRect& rect)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    const std::string file = ::testing::TempDir() + "reldisp_screen_grab.png";
    const std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                                std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                                std::to_string(rect.y) + " '" + file + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return wxImage();
    wxImage image;
    if (!image.LoadFile(file, wxBITMAP_TYPE_PNG))
        return wxImage();
    return image;
}

inline int QoCountPixels(const wxImage& image, COLORREF colour)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += QoImagePixel(image, x, y) == colour ? 1 : 0;
    return n;
}
