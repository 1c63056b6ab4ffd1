#pragma once
// Kinds 6 and 7: a window placed inside a cell. Kind 6 hosts any child window the owner of the item
// view made (the cell's value is its CWnd), kind 7 a nested item window (the value is its QoRelDisp).
// The hosted windows stay the owner's; the elements move, show, hide, clip and picture them and pass
// the mouse on to them.

#include "gui/reldisp/QoRelDispElement.h"

#include <map>
#include <memory>

class QoRelDisp;

// What the hosting elements share: their size and the clipped placement of a live window.
class QoRelDispBasisGuiElement_HostBase : public QoRelDispBasisGuiElement
{
public:
    // Gives every hosted window that still exists back to the window it came from.
    ~QoRelDispBasisGuiElement_HostBase() override;
    // The hosted window's current size; (0, 0) without one.
    SIZE Measure(CDC* dc) override;
    void Draw(RECT&, CDC*, bool) override {}

    // The window that clips a hosted window to the item area; null while it is placed unclipped.
    CWnd* GetClipWindow(const CWnd* hosted) const;

protected:
    CWnd* HostedValue() const;
    // Moves the window to the rectangle (client coordinates of the item window) and shows the part of it
    // inside the item area. Child windows take no region here: the window lies in a clipping child of
    // the item window that covers just that part, and in the clipping child at its offset.
    void PlaceClipped(CWnd* window, const RECT& rect, bool paint);
    // The window back in the window it came from, no longer clipped.
    void Unclip(CWnd* window);

    struct Clip
    {
        std::unique_ptr<CWnd> frame;
        HWND home = nullptr;
    };
    std::map<HWND, Clip> clips;
};

class QoRelDispBasisGuiElement_CWnd : public QoRelDispBasisGuiElement_HostBase
{
public:
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    bool OnRButtonDown(UINT flags, POINT point) override;
    bool OnRButtonUp(UINT flags, POINT point) override;
    bool OnRButtonDblClk(UINT flags, POINT point) override;

private:
    // The button message (client) or its non-client counterpart, whichever the point falls in.
    bool PassMouse(UINT message, UINT ncMessage, POINT point);
};

class QoRelDispBasisGuiElement_RelDisp : public QoRelDispBasisGuiElement_HostBase
{
public:
    void Draw(RECT& rect, CDC* dc, bool paint) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    bool OnLButtonDblClk(UINT flags, POINT point) override;
    bool OnRButtonDown(UINT flags, POINT point) override;
    bool OnRButtonUp(UINT flags, POINT point) override;

private:
    QoRelDisp* Nested() const;
    bool PassMouse(UINT message, UINT flags);
};
