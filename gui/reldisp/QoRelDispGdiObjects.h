#pragma once
// The item windows' shared pens, brushes and colours, and the draw-state cache that lets in-item
// elements skip selecting a font that is already selected.

#include "platform/mfc/GdiObjects.h"

class CWnd;

class QoRelDispGdiObjects
{
public:
    // The one set of the process. It is made at first use: the button face is a toolkit colour,
    // known only once the toolkit runs.
    static QoRelDispGdiObjects& Get();

    QoRelDispGdiObjects();
    QoRelDispGdiObjects(const QoRelDispGdiObjects&) = delete;
    QoRelDispGdiObjects& operator=(const QoRelDispGdiObjects&) = delete;

    COLORREF grey = RGB(0x80, 0x80, 0x80);
    COLORREF silver = RGB(0xC0, 0xC0, 0xC0);
    CPen whitePen;
    CPen greyPen;
    CPen silverPen;
    // The default pen of grid cell lines.
    CPen blackPen;
    // Every other pixel: the tree's lines.
    CPen dottedPen;
    CBrush greyBrush;
    COLORREF buttonFace = 0;
    CBrush buttonFaceBrush;
    CPen thinBlackPen;
    CPen thickBlackPen;
};

// Draw-state cache: non-owning; forgotten (ResetDrawCache) whenever the drawing context changes, so
// that a stale font is never taken for selected.
CFont* GetCachedFont();
void SetCachedFont(CFont* font);
CFont* GetCachedMeasureFont();
CWnd* GetCachedMeasureControl();
void SetCachedMeasureState(CWnd* control, CFont* font);
void ResetDrawCache();
