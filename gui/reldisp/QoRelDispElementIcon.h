#pragma once
// Kind 4: an icon centred in its cell (the cell's value is an HICON), measured as the animation is.

#include "gui/reldisp/QoRelDispElement.h"

class QoRelDispBasisGuiElement_Icon : public QoRelDispBasisGuiElement_Animate
{
public:
    void Draw(RECT& rect, CDC* dc, bool paint) override;
};
