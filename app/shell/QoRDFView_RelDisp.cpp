/*
 * Paints the name of the root node on a white window. SetRoot and RefreshRoot store the name in
 * rootText and ask for a repaint; OnPaint reads just this text and never the model, so a model
 * change shows only after RefreshRoot.
 */
#include "app/shell/QoRDFView_RelDisp.h"

#include "app/shell/QoRDFView_SettingsDetails.h"
#include "platform/mfc/Dc.h"

BEGIN_MESSAGE_MAP(QoRDFView_RelDisp, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

QoRDFView_RelDisp::QoRDFView_RelDisp(QoRDFView* owner)
    : view(owner), showComments(QoRDFView_SettingsDetails::Instance().ShowComments)
{
}

QoRDFView_RelDisp::~QoRDFView_RelDisp()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void QoRDFView_RelDisp::SetRoot(const QoRDFGUINode& node)
{
    root = node;
    rootText = root.IsNull() ? QoString() : root->GetDisplayText();
    Redraw();
}

void QoRDFView_RelDisp::RefreshRoot()
{
    if (root.IsNull())
        return;
    // A root whose resource left the model shows nothing rather than a stale name.
    if (root.IsDetached())
    {
        SetRoot(QoRDFGUINode());
        return;
    }
    // The node must be refreshed before its text is read, or the old name would be stored again.
    root->Refresh(false);
    rootText = root->GetDisplayText();
    Redraw();
}

void QoRDFView_RelDisp::Redraw()
{
    // Without a window the stored text is enough: it is drawn at the first paint.
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

BOOL QoRDFView_RelDisp::OnEraseBkgnd(CDC* dc)
{
    if (dc == nullptr)
        return FALSE;
    CRect area;
    GetClientRect(&area);
    dc->FillSolidRect(&area, RGB(255, 255, 255));
    return TRUE;
}

void QoRDFView_RelDisp::OnPaint()
{
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    dc.FillSolidRect(&area, RGB(255, 255, 255));
    if (rootText.IsEmpty())
        return;
    area.DeflateRect(12, 12);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(rootText.c_str(), static_cast<int>(rootText.GetLength()), &area,
                DT_LEFT | DT_TOP | DT_SINGLELINE);
}
