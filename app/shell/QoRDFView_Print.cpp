/*
 * Lends the RDF view's detail diagram to the print view for a print job. The constructor hands the
 * diagram over, AdjustPageBreaks moves its boxes for the pages, and OnEndPrinting lays it out
 * afresh, so the moves do not stay on screen. The diagram is shared and not copied, which is why
 * the destructor lets go of it.
 */
#include "app/shell/QoRDFView_Print.h"

#include "app/shell/QoDocumentPrintHeader.h"
#include "app/shell/QoRDFView.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "rdf/views/QoRDFView_RelDispVB_Common.h"

BEGIN_MESSAGE_MAP(QoRDFView_PrintView, QoRelDispView)
QO_MSG_ENTRY(WM_SIZE, self->OnSizeNothing(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
END_MESSAGE_MAP()

QoRDFView_PrintView::QoRDFView_PrintView(QoRDFView* view) : view(view)
{
    SetRelDisp(view != nullptr ? view->GetDetailsDiagram() : nullptr);
}

QoRDFView_PrintView::~QoRDFView_PrintView()
{
    // The diagram is the view's: the print view's base must not destroy it.
    relDisp = nullptr;
    // The window goes here, while virtual calls still reach this class's empty PostNcDestroy.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void QoRDFView_PrintView::EnsureWindow()
{
    // Repeated calls keep the existing window. A new one needs the view's window as its parent, so
    // nothing happens before that exists.
    if (GetSafeHwnd() != nullptr || view == nullptr || view->GetSafeHwnd() == nullptr)
        return;
    CreateEx(0, nullptr, u"", WS_CHILD, CRect(0, 0, 0, 0), view, 0xFFFE);
}

void QoRDFView_PrintView::DrawPageDecoration(CDC* dc, const RECT& pageRect, int64_t printTime, int pageNumber)
{
    DrawPrintHeader(view != nullptr ? view->GetViewDocument() : nullptr, dc, pageRect, printTime, pageNumber);
}

// Walks the tree recursively and skips collapsed groups. An expanded item P with a1 and a2 in
// group A, b1 in B and c1 in C gives a1, a2, b1, P, c1. Item 0 adds nothing, and an item without a
// node adds just itself.
void QoRDFView_PrintView::CollectSubtree(QoRelDispItem item, std::vector<QoRelDispItem>& out)
{
    if (item == 0)
        return;
    const QoRDFGUINode node = QoRDFView_NodeOfItem(item);
    if (node.IsNull())
    {
        out.push_back(item);
        return;
    }
    auto group = [&](const QoRDFGUINodeList& children, bool present, bool expanded)
    {
        if (!present || !expanded)
            return;
        for (const QoRDFGUINode& child : children)
            CollectSubtree(QoRDFView_ItemOfNode(child), out);
    };
    const bool ab = node.AreGroupsABExpanded();
    const bool c = node.IsGroupCExpanded();
    // Groups A and B lie on the item's first side (before it in the layout direction), C after it.
    group(node.GetChildGroupA(), node.HasChildGroupA(), ab);
    group(node.GetChildGroupB(), node.HasChildGroupB(), ab);
    out.push_back(item);
    group(node.GetChildGroupC(), node.HasChildGroupC(), c);
}

void QoRDFView_PrintView::AdjustPageBreaks()
{
    if (relDisp == nullptr)
        return;
    const bool vertical = relDisp->IsVertical();
    PushItemsOffPageBreaks(vertical);
    PushItemsOffPageBreaks(!vertical);
    // The frames and the extent follow the moved boxes.
    if (auto* rendering = dynamic_cast<QoRDFView_RelDispRenderingbase*>(relDisp->GetRenderingBase()))
    {
        // Copied before the frames are recomputed, so that the extent set below never ends short
        // of these bounds: a right edge of 840 against bounds of 900 becomes 900.
        const RECT bounds = rendering->GetRenderData().bounds;
        rendering->RecomputeFrames();
        RECT extent = rendering->GetDisplayExtent();
        extent.right = std::max(extent.right, bounds.right);
        extent.bottom = std::max(extent.bottom, bounds.bottom);
        rendering->SetExtent(extent);
    }
}

void QoRDFView_PrintView::OnEndPrinting(CDC* dc, CPrintInfo* info)
{
    QoRelDispView::OnEndPrinting(dc, info);
    if (relDisp == nullptr)
        return;
    relDisp->RelayoutAll(nullptr);
    if (relDisp->GetSafeHwnd() != nullptr)
        relDisp->Invalidate(true);
}
