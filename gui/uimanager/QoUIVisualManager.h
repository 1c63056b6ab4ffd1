#pragma once

// The program's look of the docked bars: the toolkit's docking art with a light line along the
// bottom of every docked pane's caption. The colours of the customise dialog's command list come
// from here too.

// The pane information that the docking art draws is declared with the frame manager.
#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>

#include "platform/mfc/GdiTypes.h"

class CMDIFrameWndEx;

class QoUIVisualManager : public wxAuiDefaultDockArt
{
public:
    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override;

    // The text colour of an unselected row of the command list on the menu background: white on
    // a dark background (each of red, green and blue at most 192), else black.
    static COLORREF CommandListTextColour(COLORREF menuBackground);
    // Makes the look the frame's (its docking art).
    static void Apply(CMDIFrameWndEx* frame);
};
