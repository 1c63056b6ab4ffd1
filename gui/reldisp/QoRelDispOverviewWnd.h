#pragma once
// A miniature of an item window's whole content with a red frame where the window's view lies; a
// click centres the view there, dragging the frame moves the view along.

#include "gui/reldisp/QoRelDisp.h"
#include "platform/mfc/Wnd.h"

#include <memory>

class QoRelDispMemDC;

class QoRelDisp_OverviewWnd : public CWnd
{
    DECLARE_DYNAMIC(QoRelDisp_OverviewWnd)
public:
    QoRelDisp_OverviewWnd();
    ~QoRelDisp_OverviewWnd() override;

    virtual void SetRelDisp(QoRelDisp* window);
    QoRelDisp* GetRelDisp() const { return window; }

    // Width or height below 1: the client size.
    void RebuildMiniature(int width, int height);
    void UpdateOverviewScale();
    // The hatch over the rectangle, tiled from the 100 x 100 raster.
    void DrawRaster(CDC* dc, const RECT& rect);
    // Moves the item window's view so that the grab point lies at P (miniature coordinates).
    void ScrollToMiniaturePoint(POINT p);
    // The drag frame at P, with the raster operation that a second call takes away.
    void DrawDragFrame(POINT p);

    const RECT& GetViewRect() const { return viewRect; }
    POINT GetMiniatureOffset() const { return miniatureOffset; }
    SIZE GetMiniatureSize() const { return miniatureSize; }
    bool IsDragging() const { return dragging; }

    // The raster of the hatch: black where (x + y) mod 5 = 4.
    static CBitmap* GetRaster();

    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    int OnCreate(LPCREATESTRUCT create);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    void EraseDragFrame();
    void EndDrag(bool moved);

    bool rebuildPending = false;
    QoRelDisp* window = nullptr;
    std::unique_ptr<QoRelDispMemDC> cache;
    HCURSOR moveCursor = nullptr;
    bool frameDrawn = false;
    bool dragging = false;
    bool pressed = false;
    POINT dragStart{0, 0};
    POINT grabOffset{0, 0};
    POINT lastFramePos{0, 0};
    SIZE miniatureSize{0, 0};
    POINT miniatureOffset{0, 0};
    RECT viewRect{0, 0, 0, 0};
    SIZE clientSize{0, 0};
    SIZE contentSize{0, 0};
    POINT contentOrigin{0, 0};
};
