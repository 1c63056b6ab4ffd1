// Hover data tips of the item window.
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispDragOverDataTipWnd.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderData.h"
#include "gui/controls/QoMemDC.h"

#include <memory>

bool QoRelDisp::SetDataTipOptions(bool style, int showTime, int delay, int spare)
{
    tipsEnabled = true;
    tipStyle = style;
    tipShowTime = showTime;
    tipDelay = delay;
    tipSpare = spare;
    // The options are stored even without a window; the result only tells whether one exists.
    // UpdateDataTip hands them to the tip window each time it shows a tip.
    return m_hWnd != nullptr;
}

void QoRelDisp::UpdateDataTip(POINT contentPoint)
{
    if (!tipsEnabled || layoutPending)
        return;
    // A nested window's tip stands for the windows around it.
    QoRelDisp* looked = this;
    // Climbs from nested window to parent, hiding each parent's tip. Their tipItem is cleared too,
    // so that hovering the same item there later counts as new.
    while (looked->IsWindowVisible() && looked->embedded)
    {
        auto* parent = dynamic_cast<QoRelDisp*>(looked->GetParent());
        if (parent == nullptr)
            break;
        parent->hoverTip->HideTip(true);
        parent->tipItem = 0;
        looked = parent;
    }
    if (!looked->IsWindowVisible())
    {
        hoverTip->HideTip(true);
        tipItem = 0;
    }

    QoRelDispRenderItemDataBase* data = HitTest(contentPoint);
    QoRelDispItemViewBase_NoCellId* view = data != nullptr ? data->itemView : nullptr;
    QoRelDispItem candidate = 0;
    if (data != nullptr && view != nullptr && !data->IsPlaceholder() &&
        view->HasDataTip(data->item, data, contentPoint))
        candidate = data->item;
    // A candidate other than 0 implies a view, so the view is used only when there is one.
    const bool sameCell = candidate != 0 && view->IsSameCellAt(candidate, data, tipPoint, contentPoint);
    if (candidate == 0 || candidate != tipItem || !sameCell)
        hoverTip->HideTip(true);
    const QoRelDispItem previous = tipItem;
    tipItem = candidate;
    if (candidate == 0)
        return;
    tipPoint = contentPoint;
    // Still over the same cell: the tip stays up untouched, and only the remembered point has
    // moved on.
    if (candidate == previous && sameCell)
        return;

    tipText.Clear();
    tipTitle.Clear();
    int icon = 0;
    // The window's colours are the defaults, which the view may replace.
    COLORREF textColor = tipTextColor;
    COLORREF backColor = tipBackColor;
    view->GetDataTipText(candidate, data, contentPoint, tipText, tipTitle, icon, textColor, backColor);
    int width = 0;
    int height = 0;
    // The picture is owned here and deleted on return. Null is allowed and leaves a tip of text
    // alone.
    std::unique_ptr<QoMemDC> picture(view->GetDataTipImage(candidate, data, contentPoint, width, height));
    hoverTip->SetMaxTipWidth(view->GetDataTipMaxWidth());
    if (tipText.IsEmpty() && picture == nullptr)
    {
        // With nothing to show the item is forgotten, so the next mouse move asks the view again.
        tipItem = 0;
        return;
    }
    if (!tipTitle.IsEmpty())
        hoverTip->SetTitle(icon, &tipTitle);
    hoverTip->font = view->GetDataTipFont(candidate, data);
    hoverTip->customTextColor = true;
    hoverTip->textColor = textColor;
    hoverTip->customBackground = true;
    hoverTip->backgroundColor = backColor;
    hoverTip->balloon = tipStyle;
    hoverTip->autoHideDelay = tipShowTime;
    hoverTip->showDelay = tipDelay;
    if (picture != nullptr)
        hoverTip->SetImage(picture.get(), width, height);
    hoverTip->ShowTip(this, tipText);
}
