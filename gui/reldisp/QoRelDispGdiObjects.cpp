/*
 * Builds one set of pens and brushes on the first call of Get and hands out that same set from
 * then on. A second function-local static holds three borrowed pointers, which the free functions
 * read, write and reset together; nothing here deletes what they point to.
 */
#include "gui/reldisp/QoRelDispGdiObjects.h"

#include "platform/mfc/Wnd.h"

QoRelDispGdiObjects& QoRelDispGdiObjects::Get()
{
    static QoRelDispGdiObjects objects;
    return objects;
}

QoRelDispGdiObjects::QoRelDispGdiObjects()
{
    whitePen.CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
    greyPen.CreatePen(PS_SOLID, 1, grey);
    silverPen.CreatePen(PS_SOLID, 1, silver);
    blackPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    dottedPen.CreatePen(PS_ALTERNATE, 1, grey);
    greyBrush.CreateSolidBrush(grey);
    buttonFace = GetSysColor(COLOR_BTNFACE);
    // buttonFace has to be read first, as the brush is made from it. Both are set once here, so a
    // later change of the system colour is not picked up.
    buttonFaceBrush.CreateSolidBrush(buttonFace);
    thinBlackPen.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    thickBlackPen.CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
}

namespace
{
struct QoRelDispDrawCache
{
    CFont* font = nullptr;
    CFont* measureFont = nullptr;
    CWnd* measureControl = nullptr;
};

QoRelDispDrawCache& DrawCache()
{
    static QoRelDispDrawCache cache;
    return cache;
}
} // namespace

CFont* GetCachedFont()
{
    return DrawCache().font;
}

void SetCachedFont(CFont* font)
{
    DrawCache().font = font;
}

CFont* GetCachedMeasureFont()
{
    return DrawCache().measureFont;
}

CWnd* GetCachedMeasureControl()
{
    return DrawCache().measureControl;
}

void SetCachedMeasureState(CWnd* control, CFont* font)
{
    DrawCache().measureControl = control;
    DrawCache().measureFont = font;
}

void ResetDrawCache()
{
    DrawCache() = QoRelDispDrawCache{};
}
