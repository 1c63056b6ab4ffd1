/*
 * Hosts the item window inside the view and turns its diagram into printed pages. OnBeginPrinting
 * stops the window's redrawing, sets it to zoom 1, works out page size and scale, pushes boxes off
 * the page breaks if the options ask for it and counts the tiles. OnPrint then draws one tile per
 * page, and OnEndPrinting moves the boxes back, lays the window out again and restores its zoom.
 * ComputePageSize has to run before ScalePage, which starts from the page rectangle and viewport
 * it sets. The moves made for page breaks are kept in pageBreakMoves until they are undone.
 */
#include "gui/reldisp/QoRelDispView.h"

#include <algorithm>
#include <ctime>

#include "gui/controls/QoGuiDrawing.h"
#include "gui/reldisp/QoRelDisp.h"
#include "gui/reldisp/QoRelDispItemView.h"
#include "gui/reldisp/QoRelDispRenderData.h"
#include "gui/reldisp/QoRelDispRenderingBase.h"
#include "gui/reldisp/QoRelDispViewPrintDlg.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/PrintPreview.h"

namespace
{
// The screen's pixels to the inch, which a logical unit of the printed page stands for.
SIZE ScreenDpi()
{
    // A memory DC made from no DC is compatible with the screen, so its resolution is the
    // screen's.
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    return SIZE{std::max(1, screen.GetDeviceCaps(LOGPIXELSX)), std::max(1, screen.GetDeviceCaps(LOGPIXELSY))};
}

LONG Start(const RECT& r, bool vertical)
{
    return vertical ? r.top : r.left;
}

LONG End(const RECT& r, bool vertical)
{
    return vertical ? r.bottom : r.right;
}

// Compares pointers without following them, so it can be asked about data that has since left the
// list.
bool IsAmong(const QoRelDispRenderingLayoutObjectItemVector& objects, const QoRelDispRenderItemDataBase* data)
{
    return std::find(objects.begin(), objects.end(), data) != objects.end();
}
} // namespace

IMPLEMENT_DYNCREATE(QoRelDispView, QoCViewReplacement)

BEGIN_MESSAGE_MAP(QoRelDispView, QoCViewReplacement)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

QoRelDispView::QoRelDispView() = default;

QoRelDispView::~QoRelDispView()
{
    if (relDisp != nullptr)
    {
        // Destroyed while the object is still whole, so that messages sent during the teardown
        // reach its own handlers.
        if (relDisp->GetSafeHwnd() != nullptr)
            relDisp->DestroyWindow();
        // The view owns the window object, so it must come from new and must not be deleted
        // elsewhere.
        delete relDisp;
    }
}

void QoRelDispView::OnDraw(CDC*)
{
    // The item window paints itself.
}

BOOL QoRelDispView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info) != 0 ? TRUE : FALSE;
}

void QoRelDispView::ComputePageSize(CDC* dc)
{
    const SIZE screen = ScreenDpi();
    const int printerX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    const int printerY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
    // The mapping mode comes first: the extents can be set freely only in an anisotropic mapping.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(screen.cx, screen.cy);
    dc->SetViewportExt(printerX, printerY);
    // With a 96 dpi screen and 4800 printer pixels at 600 dpi, the right edge is 96 * 4800 / 600 -
    // 1 = 767. Right and bottom name the last unit on the page, hence the 1 taken off.
    pageRect = RECT{0, 0, screen.cx * dc->GetDeviceCaps(HORZRES) / printerX - 1,
                    screen.cy * dc->GetDeviceCaps(VERTRES) / printerY - 1};
}

// Rewrites pageRect in the scaled units, so a second call needs a fresh ComputePageSize before it.
// It also reads the display extent and, for zoom mode 0, savedZoom, both of which must be up to
// date.
void QoRelDispView::ScalePage(CDC* dc)
{
    const QoRelDispPrintOptions& options = QoRelDispPrintOptions::Get();
    RECT extent{};
    if (relDisp != nullptr)
        extent = relDisp->GetRenderingBase()->GetDisplayExtent();
    const LONG extentWidth = extent.right - extent.left;
    const LONG extentHeight = extent.bottom - extent.top;
    LONG availableWidth = pageRect.right - kMarginRight - kMarginLeft;
    LONG availableHeight = pageRect.bottom - (kMarginBottom + kMarginTop);
    const bool fits = availableWidth >= extentWidth + 10 && availableHeight >= extentHeight + 10;
    // The 0.1 keeps a product just below a whole percent, such as 28.99999, from being cut down to
    // 28.
    int percent =
        options.zoomMode == 0 ? int(savedZoom * 100 + 0.1) : int(options.zoomPercent / 100.0 * 100 + 0.1);
    // A percent the options could not hold would mirror or blank the page.
    if (percent < 1)
        percent = 100;
    POINT page[2] = {{pageRect.left, pageRect.top}, {pageRect.right, pageRect.bottom}};
    POINT margins[2] = {{kMarginLeft, kMarginTop}, {kMarginRight, kMarginBottom}};
    if (percent != 100 || (options.zoomMode == 1 && !fits))
    {
        // The paper keeps its device size while the scale changes, so the page is carried to
        // device units and back. In the 96 to 600 dpi case at 50 percent, the edge 767 becomes
        // 4794 pixels and, with the viewport at 300, returns as 1534 units: each page holds twice
        // as much diagram.
        dc->LPtoDP(page, 2);
        // The margins are converted as sizes, not points, so that a viewport origin cannot shift
        // them.
        SIZE marginSize[2] = {{margins[0].x, margins[0].y}, {margins[1].x, margins[1].y}};
        dc->LPtoDP(&marginSize[0]);
        dc->LPtoDP(&marginSize[1]);
        const CSize viewport = dc->GetViewportExt();
        CSize scaled;
        if (options.zoomMode == 1)
        {
            // Both axes take the smaller scale, which keeps the proportions. An extent of 1522 by
            // 400 on an available 766 by 974 gives 766 / 1532 = 0.5 across and about 2.4 down, so
            // 0.5 is used. A minimum above the fitting scale wins, and the diagram then takes
            // several pages.
            const double minimum = GetMinimumPrintScale();
            const double scaleX = std::max(minimum, double(availableWidth) / double(extentWidth + 10));
            const double scaleY = std::max(minimum, double(availableHeight) / double(extentHeight + 10));
            const double scale = std::min(scaleX, scaleY);
            scaled = CSize(int(viewport.cx * scale), int(viewport.cy * scale));
        }
        else
            scaled = CSize(MulDiv(viewport.cx, percent, 100), MulDiv(viewport.cy, percent, 100));
        if (scaled.cx > 0 && scaled.cy > 0)
            dc->SetViewportExt(scaled);
        dc->DPtoLP(page, 2);
        dc->DPtoLP(&marginSize[0]);
        dc->DPtoLP(&marginSize[1]);
        pageRect = RECT{page[0].x, page[0].y, page[1].x, page[1].y};
        margins[0] = POINT{marginSize[0].cx, marginSize[0].cy};
        margins[1] = POINT{marginSize[1].cx, marginSize[1].cy};
        availableWidth = pageRect.right - margins[1].x - margins[0].x;
        availableHeight = pageRect.bottom - (margins[1].y + margins[0].y);
    }
    printOrigin = margins[0];
    // Right and bottom hold the width and height of the printable area, not its far edges. They
    // serve as the tile size and as divisors in OnBeginPrinting, hence the floor of 1.
    printableRect = RECT{pageRect.left, pageRect.top, std::max<LONG>(1, availableWidth),
                         std::max<LONG>(1, availableHeight)};
}

void QoRelDispView::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    const QoRelDispPrintOptions& options = QoRelDispPrintOptions::Get();
    printDC = dc;
    if (relDisp == nullptr)
        return;
    // Keeps the window from repainting while zoom and positions are those of the print job;
    // OnEndPrinting turns drawing on again.
    if (relDisp->GetSafeHwnd() != nullptr)
        relDisp->SendMessage(WM_SETREDRAW, FALSE);
    relDisp->printing = true;
    printTime = int64_t(std::time(nullptr));
    // The options outlive the dialog, so a remembered choice of the selection counts only while a
    // selection is offered.
    printSelectionOnly = options.selectionOffered && options.what == 1;
    if (printSelectionOnly)
        relDisp->printSelectionOnly = true;
    // Taken before the zoom is set to 1, because ScalePage needs the user's zoom and OnEndPrinting
    // restores it.
    savedZoom = relDisp->GetZoom();
    relDisp->SetZoom(1.0f, false);
    relDisp->EnsureLayout(nullptr);
    printZoomMode = options.zoomMode;
    // Zoom mode 1 shrinks the diagram to the page, so its boxes are not moved off page breaks.
    paginate = options.zoomMode != 1 && options.pageSplit == 0;
    ComputePageSize(dc);
    ScalePage(dc);
    if (paginate)
        AdjustPageBreaks();
    // Read only now, since pushing boxes off the breaks can have widened the extent.
    const RECT extent = relDisp->GetRenderingBase()->GetDisplayExtent();
    const LONG width = extent.right - extent.left;
    const LONG height = extent.bottom - extent.top;
    const LONG pageWidth = printableRect.right;
    const LONG pageHeight = printableRect.bottom;
    // Rounds (width + 10) / pageWidth up, with the same 10 units of slack as the fit test in
    // ScalePage. For a page width of 766, a width of 1522 gives 2297 / 766 = 2 pages and 1523
    // gives 2298 / 766 = 3.
    pagesX = int((width + pageWidth + 9) / pageWidth);
    pagesY = int((height + pageHeight + 9) / pageHeight);
    if (info != nullptr)
        info->SetMaxPage(UINT(pagesX * pagesY));
}

void QoRelDispView::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (relDisp == nullptr || info == nullptr || pagesX <= 0)
        return;
    const int page = int(info->m_nCurPage);
    // Every page starts again from the unscaled geometry, because ScalePage overwrote pageRect for
    // the page before. The decoration is drawn ahead of ScalePage and so keeps its size at any
    // zoom.
    ComputePageSize(dc);
    dc->SetViewportOrg(0, 0);
    dc->SelectClipRgn(nullptr);
    DrawPageDecoration(dc, pageRect, printTime, page);
    relDisp->ResetItemViewCaches();
    ScalePage(dc);
    // Pages run along a row of tiles before going down: with pagesX = 3, page 5 is column 4 % 3 =
    // 1 and row 4 / 3 = 1. Page numbers start at 1.
    const int column = (page - 1) % pagesX;
    const int row = (page - 1) / pagesX;
    const RECT extent = relDisp->GetRenderingBase()->GetDisplayExtent();
    const LONG pageWidth = printableRect.right;
    const LONG pageHeight = printableRect.bottom;
    const LONG left = extent.left + column * pageWidth;
    const LONG top = extent.top + row * pageHeight;
    const LONG width = std::min(extent.right - extent.left, pageWidth);
    const LONG height = std::min(extent.bottom - extent.top, pageHeight);
    relDisp->SetPrintRect(RECT{left, top, left + width, top + height});
    dc->SetTextAlign(0);
    relDisp->DrawAll(dc, printOrigin.x, printOrigin.y);
    QoCViewReplacement::OnPrint(dc, info);
}

void QoRelDispView::OnEndPrinting(CDC*, CPrintInfo*)
{
    printDC = nullptr;
    if (relDisp == nullptr)
        return;
    if (printSelectionOnly)
        relDisp->printSelectionOnly = false;
    // The moves are undone before the new layout, while the recorded render data can still be
    // looked up in the list.
    if (paginate)
        UndoPageBreakMoves();
    paginate = false;
    relDisp->RelayoutAll(nullptr);
    relDisp->SetZoom(savedZoom, false);
    if (relDisp->GetSafeHwnd() != nullptr)
        relDisp->SendMessage(WM_SETREDRAW, TRUE);
    relDisp->printing = false;
    relDisp->Invalidate(true);
}

void QoRelDispView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview)
{
    QoCViewReplacement::OnEndPrintPreview(dc, info, point, preview);
}

// A hook for subclasses, called once per page before the diagram is drawn; the base draws nothing.
void QoRelDispView::DrawPageDecoration(CDC*, const RECT&, int64_t, int) {}

UINT QoRelDispView::GetPrintCommand()
{
    return ID_FILE_PRINT;
}

void QoRelDispView::AdjustPageBreaks()
{
    PushItemsOffPageBreaks(false);
    PushItemsOffPageBreaks(true);
    if (relDisp != nullptr)
        relDisp->OnPaginationDone();
}

// Null data and a zero offset are ignored, so callers can pass a linked pointer unchecked. The
// undo must not record: appending to pageBreakMoves would invalidate the iterators it is walking
// with.
void QoRelDispView::MoveRenderDataBy(QoRelDispRenderItemDataBase* data, POINT offset, bool record)
{
    if (data == nullptr || (offset.x == 0 && offset.y == 0))
        return;
    data->MoveTo(POINT{data->rect.left + offset.x, data->rect.top + offset.y}, POINT{0, 0});
    if (record)
        pageBreakMoves.emplace_back(data, offset);
}

void QoRelDispView::UndoPageBreakMoves()
{
    if (relDisp != nullptr)
    {
        auto& objects = relDisp->GetRenderingBase()->GetRenderData();
        // Backwards, as the moves were made.
        for (auto it = pageBreakMoves.rbegin(); it != pageBreakMoves.rend(); ++it)
            if (IsAmong(objects, it->first))
                MoveRenderDataBy(it->first, POINT{-it->second.x, -it->second.y}, false);
        objects.NoteChanged();
    }
    pageBreakMoves.clear();
}

void QoRelDispView::CollectPrintChildren(QoRelDispItem item, std::vector<QoRelDispItem>& children)
{
    // Cleared first because callers reuse the vector. The root counts as expanded whatever its
    // state, and a collapsed item yields no children.
    children.clear();
    if (relDisp != nullptr && (item == relDisp->GetRootItem() || relDisp->IsItemExpanded(item)))
        relDisp->GetChildren(item, children);
}

void QoRelDispView::PushItemsOffPageBreaks(bool vertical)
{
    if (relDisp == nullptr)
        return;
    QoRelDispRenderingBase* base = relDisp->GetRenderingBase();
    auto& objects = base->GetRenderData();
    const LONG pageSize = vertical ? printableRect.bottom : printableRect.right;
    if (pageSize <= 0)
        return;
    // Goes page by page along one axis and reads the extent afresh each time, since an earlier
    // push may have added pages. A push is always shorter than a page, because the box causing it
    // starts after the page's start.
    for (LONG a = 0;; ++a)
    {
        RECT extent = base->GetDisplayExtent();
        if (a * pageSize >= End(extent, vertical) - Start(extent, vertical))
            break;
        const LONG pageStart = Start(extent, vertical) + a * pageSize;
        const LONG pageEnd = pageStart + pageSize;
        LONG push = 0;
        for (QoRelDispRenderItemDataBase* data : objects)
        {
            // Every box counts, grid items as much as plain ones (a tree or the RDF view has only
            // grid items); waypoints and lines are connection pieces and follow their ends.
            const int kind = data->itemView != nullptr ? data->itemView->GetKind() : 3;
            if (kind == 3 || kind == 4)
                continue;
            const LONG start = Start(data->rect, vertical);
            const LONG end = End(data->rect, vertical);
            // Only a box that starts inside this page, crosses its end and would fit on one page
            // counts; a longer one would be cut anywhere. On a page from 0 to 766, a box from 700
            // to 800 asks for a push of 66.
            if (start > pageStart && start < pageEnd && end > pageEnd && end - start < pageSize)
                push = std::max(push, pageEnd - start);
        }
        if (push == 0)
            continue;
        const POINT offset = vertical ? POINT{0, push} : POINT{push, 0};
        // This is the start of the earliest cut box, 766 - 66 = 700 in that case. Everything from
        // there on moves by the same amount, connection pieces included, so distances beyond the
        // break are kept.
        const LONG threshold = pageEnd - push;
        // Decided first, moved after: a moved object must not be judged again.
        std::vector<QoRelDispRenderItemDataBase*> moving;
        for (QoRelDispRenderItemDataBase* data : objects)
            if (Start(data->rect, vertical) >= threshold)
            {
                moving.push_back(data);
                // A linked object goes along even when it lies before the threshold, so that the
                // pair stays together.
                if (data->linked != nullptr && Start(data->linked->rect, vertical) < threshold)
                    moving.push_back(data->linked);
            }
        // Several objects can share a linked one; without removing duplicates it would be moved
        // once for each.
        std::sort(moving.begin(), moving.end());
        moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
        for (QoRelDispRenderItemDataBase* data : moving)
            MoveRenderDataBy(data, offset, true);
        objects.NoteChanged();
        RECT bounds = objects.bounds;
        (vertical ? bounds.bottom : bounds.right) += push;
        base->SetExtent(bounds);
    }
}

void QoRelDispView::PaginateTree(bool vertical)
{
    if (relDisp == nullptr)
        return;
    const int shift = PaginateFrom(relDisp->GetRootItem(), 0, vertical);
    QoRelDispRenderingBase* base = relDisp->GetRenderingBase();
    RECT bounds = base->GetRenderData().bounds;
    (vertical ? bounds.bottom : bounds.right) += shift;
    base->SetExtent(bounds);
}

int QoRelDispView::PaginateFrom(QoRelDispItem item, int offset, bool vertical)
{
    // Item 0 stands for no parent to move, so the start item is treated as the only sibling of the
    // first level.
    return PushSubtreeOffPageBreaks(0, offset, vertical, std::vector<QoRelDispItem>{item});
}

// Moves the item by the offset, finds the shift that clears all its siblings of page breaks, and
// hands that shift down with each sibling as the next item. Siblings are therefore moved in the
// recursive call, not here. The items must form a tree: one reached twice would move twice, and a
// cycle would not end.
int QoRelDispView::PushSubtreeOffPageBreaks(QoRelDispItem item, int offset, bool vertical,
                                            const std::vector<QoRelDispItem>& siblings)
{
    if (relDisp == nullptr)
        return 0;
    QoRelDispRenderingBase* base = relDisp->GetRenderingBase();
    const LONG pageSize = vertical ? printableRect.bottom : printableRect.right;
    const LONG extentStart = Start(base->GetDisplayExtent(), vertical);
    if (pageSize <= 0)
        return 0;
    const POINT move = vertical ? POINT{0, offset} : POINT{offset, 0};
    if (offset != 0 && item != 0)
        if (QoRelDispRenderItemDataBase* data = base->FindRenderData(item, false, false, false))
        {
            MoveRenderDataBy(data, move, true);
            MoveRenderDataBy(data->linked, move, true);
        }
    LONG shift = 0;
    for (QoRelDispItem sibling : siblings)
    {
        QoRelDispRenderItemDataBase* data = base->FindRenderData(sibling, false, false, false);
        if (data == nullptr)
            continue;
        const LONG start = Start(data->rect, vertical);
        const LONG end = End(data->rect, vertical);
        // k is the number of the break following the shifted start. With page size 766, extent
        // start 0 and offset 50, a box from 680 to 780 gives k = 730 / 766 + 1 = 1 and 830 / 766 =
        // 1, so it needs 766 - 680 - 50 = 36 more. Added to the offset, 86 puts its start at 766.
        const LONG k = (start + offset - extentStart) / pageSize + 1;
        if ((end + offset - extentStart) / pageSize == k)
            shift = std::max(shift, pageSize * k + extentStart - start - offset);
    }
    shift += offset;
    std::vector<QoRelDispItem> children;
    for (QoRelDispItem sibling : siblings)
    {
        CollectPrintChildren(sibling, children);
        PushSubtreeOffPageBreaks(sibling, int(shift), vertical, children);
    }
    base->GetRenderData().NoteChanged();
    return int(shift);
}

void QoRelDispView::PrintWithOptions()
{
    QoRelDispViewPrintDlg dialog(this);
    const INT_PTR result = dialog.DoModal();
    if (result == INT_PTR(ID_FILE_PRINT))
        OnFilePrint();
    else if (result == INT_PTR(ID_FILE_PRINT_PREVIEW))
    {
        // Set ahead of OnBeginPrinting so that it already holds while the preview is being
        // prepared; OnEndPrinting clears it.
        if (relDisp != nullptr)
            relDisp->printing = true;
        OnBeforePreview(true);
        StartPrintPreview();
    }
}

void QoRelDispView::OnSize(UINT, int cx, int cy)
{
    // A size message can arrive before the item window is set or created.
    if (relDisp != nullptr && relDisp->GetSafeHwnd() != nullptr)
        relDisp->MoveWindow(0, 0, cx, cy, TRUE);
}

BOOL QoRelDispView::OnEraseBkgnd(CDC*)
{
    // Nothing is erased, as the item window is kept over the whole client area and paints itself.
    return FALSE;
}

void QoRelDispView::OnSetFocus(CWnd*)
{
    if (relDisp != nullptr && relDisp->GetSafeHwnd() != nullptr)
    {
        // An edit in place keeps the focus.
        if (relDisp->IsEditing())
            relDisp->Invalidate(true);
        else
            relDisp->SetFocus();
        relDisp->OnFocusGained();
    }
    Invalidate(TRUE);
}
