#pragma once
// The picture of dragged items: put into the drag's data in a format of its own ("Morvane DragImage":
// hot spot, transparency, a DIB header, colour table and rows) and shown under the pointer in any
// item window the drag enters.

#include "platform/mfc/ImageList.h"
#include "platform/mfc/OleDragDrop.h"

class CBitmap;
class CDC;
class CWnd;

class QoRelDispDragImageSupport
{
public:
    QoRelDispDragImageSupport();
    QoRelDispDragImageSupport(const QoRelDispDragImageSupport&) = delete;
    QoRelDispDragImageSupport& operator=(const QoRelDispDragImageSupport&) = delete;
    virtual ~QoRelDispDragImageSupport();

    virtual bool IsEnabled() const { return enabled; }
    virtual void SetEnabled(bool on);
    // Begins showing the picture the data carries; true when there is one to show.
    virtual bool BeginDragImage(COleDataObject* data);
    virtual void EndDragImage();
    // Fills the format and medium with the picture block. The bitmap (or, without one, the window's
    // drawing) is taken over and deleted in every case.
    virtual bool RenderDragImage(FORMATETC* formatEtc, STGMEDIUM* medium, POINT hotSpot, CBitmap* bitmap,
                                 const COLORREF* transparent);
    virtual bool AddDragImage(COleDataSource* source, POINT hotSpot);
    virtual bool AddDragImageWith(COleDataSource* source, POINT hotSpot, CBitmap* bitmap,
                                  const COLORREF* transparent);
    // R's width wide and one row higher than R, painted by DrawDragImage; null for an empty R.
    virtual CBitmap* CreateDragBitmap();
    // The bitmap itself when the scale is 1 (or has a 0); else a new scaled copy.
    virtual CBitmap* ScaleBitmap(CBitmap* bitmap);
    virtual bool GetTransparentColor(COLORREF&) { return false; }
    virtual void GetDragRect(RECT& out) { out = RECT{}; }
    virtual bool DrawDragImage(CDC*, const RECT&) { return false; }
    virtual void AdjustHotSpot(POINT&) {}
    virtual void Reset();

    // The point is in the window's client coordinates.
    void MoveDragImage(POINT clientPoint);
    void HideDragImage();
    void ShowDragImage();

    void SetWindow(CWnd* w) { window = w; }
    CWnd* GetWindow() const { return window; }
    CLIPFORMAT GetFormat() const { return format; }
    bool HasImage() const { return imageList != nullptr && imageIndex >= 0; }
    bool IsVisible() const { return visible; }
    bool IsMoved() const { return moved; }
    void SetMoved(bool on) { moved = on; }
    POINT GetHotSpot() const { return hotSpot; }
    SIZE GetImageSize() const { return imageSize; }
    void SetScale(int numerator, int denominator)
    {
        scaleNumerator = numerator;
        scaleDenominator = denominator;
    }

protected:
    HIMAGELIST imageList = nullptr;
    CLIPFORMAT format = 0;
    int imageIndex = -1;
    bool enabled = true;
    bool entered = false;
    CWnd* window = nullptr;
    POINT hotSpot{0, 0};
    SIZE imageSize{0, 0};
    int scaleNumerator = 1;
    int scaleDenominator = 1;
    bool moved = false;
    bool visible = false;
};
