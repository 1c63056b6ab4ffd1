#pragma once

// The pixels a window shows in its client area, read back from the X server: what the window's
// last paint left on screen.

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "platform/mfc/Wnd.h"

inline wxImage QoGrabClientArea(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    wxBitmap bitmap(client.Width(), client.Height(), 24);
    {
        wxClientDC source(window.QoGetWxWindow());
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, client.Width(), client.Height(), &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}
