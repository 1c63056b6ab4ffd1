#pragma once
// Kind 4: an icon centred in its cell (the cell's value is an HICON).

#include "gui/reldisp/QoRelDispElement.h"

class QoRelDispBasisGuiElement_Icon : public QoRelDispBasisGuiElement
{
public:
    SIZE Measure(CDC* dc) override;
    void Draw(RECT& rect, CDC* dc, bool paint) override;
};
