// The text view's printing: the selection or the whole text, laid out by the editing component in
// pages below a band kept for the page header. The pages are counted when printing begins, so that
// a page range beyond the last page prints nothing and the preview knows where to stop.

#include <ctime>

#include <wx/dc.h>
#include <wx/stc/stc.h>

#include "app/shell/QoDocumentPrintHeader.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "platform/mfc/PrintPreview.h"

namespace
{
// Margins in device pixels; the top one leaves the header's band.
constexpr int PrintMarginLeft = 1;
constexpr int PrintMarginTop = 71;
constexpr int PrintMarginRight = 0;
constexpr int PrintMarginBottom = 30;

wxRect PrintTextRect(const CRect& page)
{
    return wxRect(wxPoint(page.left + PrintMarginLeft, page.top + PrintMarginTop),
                  wxPoint(page.right - PrintMarginRight - 1, page.bottom - PrintMarginBottom - 1));
}
} // namespace

BOOL QoXMLScintillaTextView::OnPreparePrinting(CPrintInfo* info)
{
    if (info == nullptr)
        return FALSE;
    if (GetTextLength() == 0)
        info->m_bContinuePrinting = FALSE;
    return DoPreparePrinting(info);
}

void QoXMLScintillaTextView::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    printTime = static_cast<long long>(std::time(nullptr));
    pageStarts.clear();
    wxStyledTextCtrl* control = Control();
    if (control == nullptr || dc == nullptr || info == nullptr || dc->QoGetWxDC() == nullptr)
        return;
    printStart = 0;
    printEnd = control->GetLength();
    if (info->m_qoSelectionOnly && control->GetSelectionStart() != control->GetSelectionEnd())
    {
        printStart = control->GetSelectionStart();
        printEnd = control->GetSelectionEnd();
        // The component prints the line of the range's end: a selection of whole lines ends at the
        // next line's start, which is not part of it.
        const int endLine = control->LineFromPosition(printEnd);
        if (printEnd > printStart && control->PositionFromLine(endLine) == printEnd)
            printEnd = control->GetLineEndPosition(endLine - 1);
    }
    EnsureStyledTo(0, -1);
    // The layout without drawing: where each page starts.
    const CSize size = QoPrintPageSize();
    const CRect page = info->m_rectDraw.IsRectEmpty() ? CRect(0, 0, size.cx, size.cy) : info->m_rectDraw;
    wxDC* target = dc->QoGetWxDC();
    int at = printStart;
    while (at < printEnd)
    {
        pageStarts.push_back(at);
        const int next = control->FormatRange(false, at, printEnd, target, target, PrintTextRect(page),
                                              wxRect(page.left, page.top, page.Width(), page.Height()));
        if (next <= at)
            break;
        at = next;
    }
    const UINT count = static_cast<UINT>(pageStarts.size());
    const UINT from = info->m_qoFromPage > 0 ? info->m_qoFromPage : 1;
    const UINT to = info->m_qoToPage > 0 ? std::min(info->m_qoToPage, count) : count;
    info->SetMinPage(from);
    info->SetMaxPage(to);
    if (count == 0 || from > to)
        info->m_bContinuePrinting = FALSE;
}

void QoXMLScintillaTextView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (info == nullptr)
    {
        QoTextView::OnPrepareDC(dc, info);
        return;
    }
    // A page beyond the text or beyond the chosen range is not started.
    if (info->m_nCurPage < 1 || info->m_nCurPage > pageStarts.size() || info->m_nCurPage > info->GetMaxPage())
        info->m_bContinuePrinting = FALSE;
}

void QoXMLScintillaTextView::OnPrint(CDC* dc, CPrintInfo* info)
{
    wxStyledTextCtrl* control = Control();
    if (control == nullptr || dc == nullptr || info == nullptr || dc->QoGetWxDC() == nullptr)
        return;
    const size_t index = static_cast<size_t>(info->m_nCurPage) - 1;
    if (info->m_nCurPage < 1 || index >= pageStarts.size())
    {
        info->m_bContinuePrinting = FALSE;
        return;
    }
    const CRect page = info->m_rectDraw;
    // The document's header and footer in the band the margins leave.
    DrawPrintHeader(GetViewDocument(), dc, RECT{page.left, page.top, page.right - 1, page.bottom - 1},
                    printTime, int(info->m_nCurPage));
    wxDC* target = dc->QoGetWxDC();
    control->FormatRange(true, pageStarts[index], printEnd, target, target, PrintTextRect(page),
                         wxRect(page.left, page.top, page.Width(), page.Height()));
    if (index + 1 >= pageStarts.size())
        info->m_bContinuePrinting = FALSE;
}
