/*
 * Hosts a grid in a document view: it hands the grid commands, size and focus, and splits its
 * printout into pages. Printing begins in OnPreparePrinting, which has StartPagination reset the
 * page lists. For each page OnPrepareDC calls PaginateUpTo, where NextPage adds column and row
 * pages until the wanted page is covered, and OnPrint then draws it from the stored entries. These
 * steps share m_pages and m_pageCount, so OnPrint can draw only what was found before it.
 */
#include "gui/controls/QoGridView.h"

#include <algorithm>
#include <climits>

#include "platform/mfc/PrintDc.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/mfc/WinApp.h"

IMPLEMENT_DYNCREATE(QoGridView, QoCViewReplacement)

BEGIN_MESSAGE_MAP(QoGridView, QoCViewReplacement)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

QoGridView::QoGridView() = default;

QoGridView::~QoGridView()
{
    // The window is destroyed while the grid object is still whole, so its own handlers can still
    // run. As the delete follows, that destruction must not free the grid itself.
    if (m_grid != nullptr)
    {
        if (m_grid->GetSafeHwnd() != nullptr)
            m_grid->DestroyWindow();
        delete m_grid;
    }
}

BOOL QoGridView::OnCmdMsg(UINT id, int code, void* extra)
{
    if (m_grid != nullptr && m_grid->OnCmdMsg(id, code, extra))
        return TRUE;
    return QoCViewReplacement::OnCmdMsg(id, code, extra);
}

BOOL QoGridView::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

void QoGridView::OnSize(UINT, int cx, int cy)
{
    if (m_grid != nullptr && m_grid->GetSafeHwnd() != nullptr)
        m_grid->MoveWindow(0, 0, cx, cy, TRUE);
}

void QoGridView::OnSetFocus(CWnd*)
{
    if (m_grid == nullptr || m_grid->GetSafeHwnd() == nullptr)
        return;
    // During an edit the focus goes to the editor rather than the grid, so that coming back to the
    // view lets the user go on typing.
    if (m_grid->IsEditing())
    {
        m_grid->Invalidate();
        if (CWnd* editor = m_grid->GetEditorWindow())
            editor->SetFocus();
        return;
    }
    m_grid->SetFocus();
}

BOOL QoGridView::OnPreparePrinting(CPrintInfo* info)
{
    if (!DoPreparePrinting(info) || m_grid == nullptr)
        return FALSE;
    // The pages are found on a DC of the printer, then found again on the printing DC itself.
    CDC printer;
    CWinApp* app = AfxGetApp();
    if (!(app != nullptr ? app->CreatePrinterDC(printer) : QoCreatePrinterInfoDC(printer)))
        return FALSE;
    m_grid->SetPrintDC(&printer);
    const BOOL started = StartPagination(&printer, info);
    // The printer DC is local to this method, so the grid must let go of it before the return.
    m_grid->SetPrintDC(nullptr);
    return started;
}

BOOL QoGridView::StartPagination(CDC* dc, CPrintInfo* info)
{
    (void)info;
    m_grid->SetPrintDC(dc);
    m_grid->ScalePrintDC();
    m_pageRect = m_grid->GetPrintPageRect();
    if (m_grid->IsPositionCacheOn())
        m_grid->RecalcLayout(false);
    // Each axis starts with one pending page at index 0, offset 0. Until the axis is complete,
    // first and offset hold one entry more than count and unused, and NextPage takes its start
    // from that entry.
    for (AxisPages& pages : m_pages)
    {
        pages = AxisPages{};
        pages.first.push_back(0);
        pages.offset.push_back(0);
    }
    m_pageCount[0] = 0;
    m_pageCount[1] = 0;
    if (m_customPagination)
        OnCustomPaginate(dc);
    return TRUE;
}

bool QoGridView::NextPage(bool vertical)
{
    AxisPages& pages = m_pages[vertical];
    // A complete axis has no pending entry, so without this check first[k] would read past the
    // end.
    if (m_pageCount[vertical] != 0)
        return false;
    const size_t k = pages.count.size();
    const int first = pages.first[k];
    const int offset = pages.offset[k];
    const CSize size = m_grid->GetSize();
    const int total = vertical ? size.cy : size.cx;
    CPoint leftover;
    CSize unused;
    const QoGridCellPos start = vertical ? QoGridCellPos{0, first} : QoGridCellPos{first, 0};
    const CPoint offsets = vertical ? CPoint(0, offset) : CPoint(offset, 0);
    const CSize counts =
        m_grid->PrintPage(m_pageRect, start, offsets, CSize(INT_MAX, INT_MAX), leftover, &unused);
    const int count = vertical ? counts.cy : counts.cx;
    const int rest = vertical ? leftover.y : leftover.x;
    pages.count.push_back(count);
    pages.unused.push_back(vertical ? unused.cy : unused.cx);
    // A cut index goes on on the next page from the part already printed.
    int next = first + count;
    int nextOffset = rest > 0 ? rest : 0;
    // An index larger than the page gives count 0. With offset 0 and a rest of 300 it goes on at
    // offset 300; if the next call gives 300 again, nothing was gained and the index is left
    // behind, which keeps the paging from repeating for ever.
    if (count == 0 && rest <= offset)
    {
        // Nothing fits at all: the index is skipped rather than asked for again.
        next = first + 1;
        nextOffset = 0;
    }
    // The last page is already in the lists when this returns false. A grid with no indexes on the
    // axis still gets one page.
    if (next >= total || total == 0)
    {
        m_pageCount[vertical] = int(pages.count.size());
        return false;
    }
    pages.first.push_back(next);
    pages.offset.push_back(nextOffset);
    return true;
}

void QoGridView::PaginateUpTo(CDC* dc, CPrintInfo* info)
{
    if (info == nullptr || m_grid == nullptr)
        return;
    m_currentPage = int(info->m_nCurPage);
    // Custom pagination finds nothing here, so OnCustomPaginate must have filled the lists or the
    // counts; if they stay empty, the product below is 0 and printing stops.
    if (!m_customPagination)
    {
        m_grid->SetPrintDC(dc);
        m_grid->ScalePrintDC();
        // Column pages up to the page asked for, then row pages up to its row.
        while (m_pageCount[0] == 0 && int(m_pages[0].count.size()) < m_currentPage)
            if (!NextPage(false))
                break;
        // With 3 column pages, page 5 needs (5 - 1) / 3 + 1 = 2 row pages. While the column pages
        // are not all known, one row page is enough.
        auto rowsNeeded = [&] { return m_pageCount[0] != 0 ? (m_currentPage - 1) / m_pageCount[0] + 1 : 1; };
        while (m_pageCount[1] == 0 && int(m_pages[1].count.size()) < rowsNeeded())
            if (!NextPage(true))
                break;
    }
    const long long columns = m_pageCount[0] != 0 ? m_pageCount[0] : (long long)m_pages[0].count.size();
    const long long rows = m_pageCount[1] != 0 ? m_pageCount[1] : (long long)m_pages[1].count.size();
    info->m_bContinuePrinting = columns * rows >= m_currentPage ? TRUE : FALSE;
    if (m_pageCount[0] != 0 && m_pageCount[1] != 0)
    {
        const UINT pages = UINT(std::min<long long>(columns * rows, 0xFFFF));
        if (info->GetMaxPage() == 0xFFFF || info->GetMaxPage() < pages || info->GetMaxPage() > pages)
            info->SetMaxPage(pages);
    }
}

void QoGridView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    QoCViewReplacement::OnPrepareDC(dc, info);
    PaginateUpTo(dc, info);
}

void QoGridView::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (dc == nullptr || !dc->IsPrinting() || m_grid == nullptr || info == nullptr || info->m_nCurPage < 1)
        return;
    m_grid->SetPrintDC(dc);
    m_grid->ScalePrintDC();
    const int n = int(info->m_nCurPage) - 1;
    // While the column pages are not all known, the page is one of the first row page's.
    const size_t column = size_t(m_pageCount[0] != 0 ? n % m_pageCount[0] : n);
    // Pages run across first, then down: with 3 column pages, page 5 has n = 4, which gives column
    // 4 % 3 = 1 and row 4 / 3 = 1.
    const size_t row = size_t(m_pageCount[0] != 0 ? n / m_pageCount[0] : 0);
    if (row >= m_pages[1].count.size() || column >= m_pages[0].count.size())
        return;
    const QoGridCellPos first{m_pages[0].first[column], m_pages[1].first[row]};
    const CPoint offsets(m_pages[0].offset[column], m_pages[1].offset[row]);
    // A page holding just a part of one index is stored with count 0; asking for at least 1 gets
    // that part drawn.
    const CSize counts(std::max(1, m_pages[0].count[column]), std::max(1, m_pages[1].count[row]));
    // The page's unused space goes to the right and bottom margins for the time of the page.
    const QoGridMargins saved = m_grid->GetPrintMargins();
    QoGridMargins margins = saved;
    margins.right += m_pages[0].unused[column];
    margins.bottom += m_pages[1].unused[row];
    m_grid->SetPrintMargins(margins);
    m_grid->PrintRange(m_pageRect, first, offsets, counts, false);
    // Without this the unused space of one page would be added to the margins of the next.
    m_grid->SetPrintMargins(saved);
    m_grid->SetPrintDC(nullptr);
}
