#pragma once
// The owner-draw interface of the editing component: the owner paints the component's background.

#include "platform/mfc/GdiTypes.h"

class CDC;

class ScintillaOwnwerDraw
{
public:
    virtual ~ScintillaOwnwerDraw() = default;
    // Paints the background of the component's client area (of the given size) into the context.
    virtual void DrawBackground(CDC* dc, SIZE size) = 0;
};
