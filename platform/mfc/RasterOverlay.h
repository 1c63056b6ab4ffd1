#pragma once

// The overlay of a window: figures drawn with a mix mode on its client DC. GTK shows nothing drawn
// outside a paint, so the window keeps them and mixes them into its pixels after every paint; the
// same figure drawn again goes.

#include <cstddef>
#include <vector>

#include <wx/gdicmn.h>

#include "platform/mfc/GdiTypes.h"

class CWnd;
class wxWindow;

struct QoOverlayRun
{
    wxRect rect;
    COLORREF color;
};

struct QoOverlayFigure
{
    int mode = 0;
    std::vector<QoOverlayRun> runs;
    bool operator==(const QoOverlayFigure& other) const;
};

// Adds the figure, or takes it away when the window has it already; the window shows it at once.
void QoToggleOverlayFigure(CWnd* window, QoOverlayFigure figure);
// Mixes the window's figures into what its paint has drawn (called after WM_PAINT).
void QoPaintWindowOverlay(const CWnd* window, wxWindow* host);
void QoDropWindowOverlay(const CWnd* window);
size_t QoWindowOverlayCount(const CWnd* window);
