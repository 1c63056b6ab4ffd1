/*
 * Adds a highlight line to the captions of docked panes, picks a readable text colour for a menu
 * background and installs this drawing in a frame's docking manager.
 */
#include "gui/uimanager/QoUIVisualManager.h"

#include <wx/aui/framemanager.h>
#include <wx/dc.h>
#include <wx/settings.h>

#include "platform/mfc/Frames.h"
#include "platform/mfc/Panes.h"

void QoUIVisualManager::DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                                    wxAuiPaneInfo& pane)
{
    wxAuiDefaultDockArt::DrawCaption(dc, window, text, rect, pane);
    // A floating pane's caption is its frame's: no line under it.
    if (pane.IsFloating())
        return;
    const wxPen old = dc.GetPen();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT), 1));
    // DrawLine leaves out its end point, so the + 1 brings the line to the last column.
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    dc.SetPen(old);
}

COLORREF QoUIVisualManager::CommandListTextColour(COLORREF menuBackground)
{
    const unsigned red = menuBackground & 0xFF;
    const unsigned green = (menuBackground >> 8) & 0xFF;
    const unsigned blue = (menuBackground >> 16) & 0xFF;
    // 0xC0C0C0 has 192 in each part and gives white; one part of 193 is enough for black.
    return red <= 192 && green <= 192 && blue <= 192 ? COLORREF(0xFFFFFF) : COLORREF(0);
}

void QoUIVisualManager::Apply(CMDIFrameWndEx* frame)
{
    if (frame == nullptr || frame->GetDockingManager() == nullptr)
        return;
    wxAuiManager& manager = frame->GetDockingManager()->QoGetManager();
    // The docking manager takes ownership of the art object and deletes the one it replaces.
    manager.SetArtProvider(new QoUIVisualManager);
    manager.Update();
}
