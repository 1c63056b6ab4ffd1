#pragma once

// What a window shows in its client area now, read back from the X server through the window's own
// drawable (the root window's copy is not refreshed under Xvfb without a compositor).

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "platform/mfc/Wnd.h"

inline wxImage QoGrabClient(CWnd& window)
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
