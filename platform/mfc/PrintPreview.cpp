/*
 * Drives a view's printing callbacks toward three targets: a PDF file, the toolkit's printer and
 * an on-screen preview. On each route the view is prepared, told that printing begins, then asked
 * through OnPrepareDC and OnPrint for a page at a time, with one CPrintInfo carrying the page
 * number and the continue flag between the calls. The PDF file and the preview take their page
 * size from the shared print setup, and drawing units are 96 to the inch on all three. The preview
 * keeps its own info and DC from SetPrintView until it closes, when OnEndPrintPreview gives the
 * frame back to its old view.
 */
#include "platform/mfc/PrintPreview.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <wx/dcgraph.h>
#include <wx/paper.h>
#include <wx/dcprint.h>
#include <wx/graphics.h>
#include <wx/printdlg.h>
#include <wx/toplevel.h>

#include <wx/weakref.h>
#include <wx/window.h>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/PrintDc.h"
#include "platform/win32/PathText.h"

namespace
{
// The path stays set after a print, so later prints go to the same file until QoSetPrintOutputPath
// changes it.
std::string& OutputPath()
{
    static std::string path;
    return path;
}

// The windows each frame hid for its preview.
std::map<const CFrameWnd*, std::vector<wxWeakRef<wxWindow>>>& HiddenForPreview()
{
    // Weak references, because a hidden window can be destroyed while the preview is up; its entry
    // then reads as null.
    static std::map<const CFrameWnd*, std::vector<wxWeakRef<wxWindow>>> hidden;
    return hidden;
}
} // namespace

// Swaps the frame between its own windows and the preview's. An unchanged mode returns early: a
// second TRUE would otherwise hide the preview's windows too and add them to the list to restore.
void CFrameWnd::OnSetPreviewMode(BOOL preview, CPrintPreviewState* state)
{
    (void)state;
    wxWindow* host = QoGetWxWindow();
    if (host == nullptr || bool(preview) == m_qoPreviewMode)
        return;
    auto& hidden = HiddenForPreview()[this];
    // Moving the old view to the saved id frees AFX_IDW_PANE_FIRST, the id under which
    // QoLayoutPreview looks for the pane to place below the bar.
    if (preview)
    {
        // The frame's own view steps aside for the preview's window, which comes after this call.
        if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST)))
            pane->SetDlgCtrlID(int(AFX_IDW_PANE_SAVE));
        // Only windows visible now are recorded, so one that was already hidden stays hidden when
        // the preview ends.
        for (wxWindow* child : host->GetChildren())
            if (child->IsShown() && !child->IsTopLevel())
            {
                hidden.emplace_back(child);
                child->Hide();
            }
        m_qoPreviewMode = true;
        return;
    }
    m_qoPreviewMode = false;
    if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_SAVE)))
        pane->SetDlgCtrlID(int(AFX_IDW_PANE_FIRST));
    for (wxWeakRef<wxWindow>& window : hidden)
        if (window)
            window->Show();
    // Erasing the entry ends the life of the list behind the reference above, so it has to come
    // after the loop.
    HiddenForPreview().erase(this);
}

// Gives the bar the top strip and the first pane the rest. A client area 600 high leaves the pane
// 568 from y = 32; without a bar the pane starts at 0. The maximum keeps the height from going
// negative in a frame lower than the bar.
void CFrameWnd::QoLayoutPreview()
{
    CRect client;
    GetClientRect(&client);
    int top = 0;
    if (CWnd* bar = GetDlgItem(int(AFX_IDW_PREVIEW_BAR)))
    {
        bar->MoveWindow(0, 0, client.Width(), QoPreviewBar::kHeight);
        top = QoPreviewBar::kHeight;
    }
    if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST)))
        pane->MoveWindow(0, top, client.Width(), std::max(0, int(client.Height()) - top));
}

void QoSetPrintOutputPath(const std::string& path)
{
    OutputPath() = path;
}

namespace
{
std::function<bool(wxPageSetupDialogData&)>& SetupRunner()
{
    static std::function<bool(wxPageSetupDialogData&)> runner;
    return runner;
}
} // namespace

// Handed out by reference: Print Setup and a finished print write their choices back here, and
// QoPrintPageSize reads them at its next call.
wxPrintData& QoPrintSetupData()
{
    static wxPrintData data;
    return data;
}

void QoSetPrintSetupRunner(std::function<bool(wxPageSetupDialogData&)> runner)
{
    SetupRunner() = std::move(runner);
}

// Converts millimetres to pixels with 25.4 mm to the inch: A4 gives 210 * 96 / 25.4 = 793.7, so
// 794, and 297 gives 1122.5, so 1123.
CSize QoPrintPageSize()
{
    const wxPrintData& data = QoPrintSetupData();
    // The paper's size in millimetres; A4 (210 x 297 mm) when the data names none.
    wxSize millimetres = data.GetPaperSize();
    // The paper database counts in tenths of a millimetre, so 2100 x 2970 becomes 210 x 297. A
    // paper it does not know has size zero and falls through to A4 below.
    if ((millimetres.x <= 0 || millimetres.y <= 0) && wxThePrintPaperDatabase != nullptr)
    {
        const wxSize tenths = wxThePrintPaperDatabase->GetSize(data.GetPaperId());
        millimetres = wxSize(tenths.x / 10, tenths.y / 10);
    }
    if (millimetres.x <= 0 || millimetres.y <= 0)
        millimetres = wxSize(210, 297);
    CSize size(int(std::lround(millimetres.x * 96 / 25.4)), int(std::lround(millimetres.y * 96 / 25.4)));
    // The size so far is that of the upright sheet; landscape turns 794 x 1123 into 1123 x 794.
    if (data.GetOrientation() == wxLANDSCAPE)
        std::swap(size.cx, size.cy);
    return size;
}

// Edits a copy of the shared setup, so a cancelled dialog leaves the setup as it was.
void CWinApp::OnFilePrintSetup()
{
    wxPageSetupDialogData setup(QoPrintSetupData());
    bool accepted = false;
    if (SetupRunner())
        accepted = SetupRunner()(setup);
    else
    {
        wxWindow* parent = m_pMainWnd != nullptr ? m_pMainWnd->QoGetWxWindow() : nullptr;
        wxPageSetupDialog dialog(parent != nullptr ? wxGetTopLevelParent(parent) : nullptr, &setup);
        accepted = dialog.ShowModal() == wxID_OK;
        if (accepted)
            setup = dialog.GetPageSetupDialogData();
    }
    if (accepted)
        QoPrintSetupData() = setup.GetPrintData();
}

// --- printing of a view ---

BOOL CView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info);
}

// QoViewPrintout's page counting also relies on this: page 1 passes, page 2 clears the flag, and
// the count is 1.
void CView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    (void)dc;
    // Without a known page count one page is printed.
    if (info != nullptr && info->GetMaxPage() == 0xFFFF && info->m_nCurPage != 1)
        info->m_bContinuePrinting = FALSE;
}

void CView::OnPrint(CDC* dc, CPrintInfo* info)
{
    (void)info;
    OnDraw(dc);
}

// An output path left empty here is what sends OnFilePrint to the toolkit's printer. A preview
// needs no path and returns before it is set.
BOOL CView::DoPreparePrinting(CPrintInfo* info)
{
    if (info == nullptr)
        return FALSE;
    if (info->m_bPreview)
        return TRUE;
    // A file set for the next print takes the pages; otherwise the toolkit's print dialog asks for
    // the printer (or its file) when printing starts.
    info->m_qoOutputPath = OutputPath();
    return TRUE;
}

// Takes one of two routes: with no output path wxPrinter runs the pages through QoViewPrintout,
// otherwise the loop below writes them to the PDF file itself.
void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;
    if (info.m_qoOutputPath.empty())
    {
        QoViewPrintout printout(this, &info);
        wxPrintDialogData data(QoPrintSetupData());
        wxPrinter printer(&data);
        wxWindow* host = QoGetWxWindow();
        // The dialog's choices become the shared setup only after a successful print.
        if (printer.Print(host != nullptr ? wxGetTopLevelParent(host) : nullptr, &printout, true))
            QoPrintSetupData() = printer.GetPrintDialogData().GetPrintData();
        return;
    }
    const CSize page = QoPrintPageSize();
    QoPdfPrintDC dc(info.m_qoOutputPath, page);
    if (!dc.IsOpen())
        return;
    // Comes before the page range is read, because a view can set its last page in this call.
    OnBeginPrinting(&dc, &info);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    if (dc.StartDoc(&document) <= 0)
    {
        // The view has already been told that printing begins, so it gets the matching end call
        // even though no document was started.
        OnEndPrinting(&dc, &info);
        return;
    }
    // The maximum is read again on each pass, so the view may still change it while printing. If
    // it stays at 0xFFFF, the flag cleared by OnPrepareDC ends the loop.
    for (UINT number = info.GetMinPage(); number <= info.GetMaxPage() && info.m_bContinuePrinting; ++number)
    {
        info.m_nCurPage = number;
        // The view is asked before StartPage, so a refused page adds no empty sheet to the file.
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        dc.StartPage();
        // Set anew for each page, so a rectangle the view narrowed on one page does not carry over
        // to the next.
        info.m_rectDraw = CRect(0, 0, page.cx, page.cy);
        OnPrint(&dc, &info);
        dc.EndPage();
    }
    dc.EndDoc();
    OnEndPrinting(&dc, &info);
}

// Runs on the original view when the preview closes. The DC and the info belong to the preview, so
// OnEndPrinting has to use them before the preview's window is destroyed, and the saved state is
// read before that too.
void CView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CPreviewView* preview)
{
    (void)point;
    OnEndPrinting(dc, info);
    CFrameWnd* frame = GetParentFrame();
    if (frame != nullptr && preview != nullptr)
    {
        frame->OnSetPreviewMode(FALSE, preview->m_pPreviewState);
        if (preview->m_pPreviewState != nullptr && preview->m_pPreviewState->pViewActiveOld != nullptr)
            frame->SetActiveView(preview->m_pPreviewState->pViewActiveOld);
    }
    if (preview != nullptr)
        preview->DestroyWindow();
    // Layout comes last, when the frame's old windows are back and the preview's is gone.
    if (frame != nullptr)
        frame->RecalcLayout();
}

// --- the preview ---

IMPLEMENT_DYNCREATE(CPreviewView, CView)

BEGIN_MESSAGE_MAP(CPreviewView, CView)
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
END_MESSAGE_MAP()

CPreviewView::CPreviewView() : m_pPreviewInfo(new CPrintInfo), m_pPreviewDC(new CDC)
{
    // DoPreparePrinting takes this flag as the sign for a preview, so it is set before any view
    // sees the info.
    m_pPreviewInfo->m_bPreview = TRUE;
}

// The preview owns its state as well, though the pointer is assigned from outside: it has to come
// from new and must not be deleted elsewhere.
CPreviewView::~CPreviewView()
{
    delete m_pPreviewState;
    delete m_pPreviewInfo;
    delete m_pPreviewDC;
}

// Works in the order printing does: prepare, obtain a DC, begin. On a FALSE return OnBeginPrinting
// has not been called.
BOOL CPreviewView::SetPrintView(CView* printView)
{
    if (printView == nullptr)
        return FALSE;
    m_pPrintView = printView;
    m_pOrigView = printView;
    if (!printView->OnPreparePrinting(m_pPreviewInfo))
        return FALSE;
    // The preview paginates on the printer's page, as printing does.
    if (!QoCreatePrinterInfoDC(*m_pPreviewDC))
        return FALSE;
    printView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
    return TRUE;
}

void CPreviewView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(128, 128, 128));
    // The margins take 16 pixels of each dimension, so a smaller window leaves nothing to scale
    // into.
    if (m_pPrintView == nullptr || client.Width() <= 16 || client.Height() <= 16)
        return;
    // The page drawn as the printer draws it, then scaled into the window with a margin.
    const CSize page = QoPrintPageSize();
    const wxImage image = DrawPage(page);
    if (!image.IsOk())
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(dc, page.cx, page.cy))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.QoWritePixels(image, 0, 0);
    // Fits by height first, then by width if that is too wide. A page of 794 x 1123 in a window of
    // 1000 x 800 becomes 554 x 784 at (223, 8); in one of 400 x 800 the width 554 exceeds 384, so
    // it becomes 384 x 543 at (8, 128).
    const int available = client.Height() - 16;
    int height = available;
    int width = int((long long)page.cx * height / page.cy);
    if (width > client.Width() - 16)
    {
        width = client.Width() - 16;
        height = int((long long)page.cy * width / page.cx);
    }
    const int x = (client.Width() - width) / 2;
    const int y = (client.Height() - height) / 2;
    dc->StretchBlt(x, y, width, height, &memory, 0, 0, page.cx, page.cy, SRCCOPY);
    // The bitmap is declared after the memory DC and so destroyed before it; it must not be
    // selected there any more.
    memory.SelectObject(old);
}

// Draws whatever page m_nCurPage names. When the view refuses that page, OnPrint is skipped and
// the image still comes back.
wxImage CPreviewView::DrawPage(CSize page)
{
    QoImagePrintDC printed(page);
    if (!printed.IsOpen())
        return wxImage();
    // An earlier refusal may have left the flag cleared.
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    m_pPrintView->OnPrepareDC(&printed, m_pPreviewInfo);
    m_pPreviewInfo->m_rectDraw = CRect(0, 0, page.cx, page.cy);
    if (m_pPreviewInfo->m_bContinuePrinting)
        m_pPrintView->OnPrint(&printed, m_pPreviewInfo);
    return printed.GetImage();
}

// Borrows the preview's info for another page and puts the current page number back afterwards, so
// the page on screen does not change.
wxImage CPreviewView::QoPageImage(UINT page)
{
    if (m_pPrintView == nullptr)
        return wxImage();
    const UINT current = m_pPreviewInfo->m_nCurPage;
    m_pPreviewInfo->m_nCurPage = page;
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    // DrawPage returns an image even for a refused page, so the view is first asked on a separate
    // DC whether the page exists.
    QoImagePrintDC probe(QoPrintPageSize());
    m_pPrintView->OnPrepareDC(&probe, m_pPreviewInfo);
    const bool exists = m_pPreviewInfo->m_bContinuePrinting;
    const wxImage image = exists ? DrawPage(QoPrintPageSize()) : wxImage();
    m_pPreviewInfo->m_nCurPage = current;
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    return image;
}

void CPreviewView::OnPreviewClose()
{
    if (m_pToolBar != nullptr)
    {
        m_pToolBar->DestroyWindow();
        m_pToolBar = nullptr;
    }
    // This ends in the destruction of the preview's window, so no member is used after the call.
    if (m_pOrigView != nullptr)
        m_pOrigView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, POINT{0, 0}, this);
}

// The view and its frame are copied to locals first, since closing destroys the preview. The print
// command is sent once the frame has left preview mode.
void CPreviewView::OnPreviewPrint()
{
    CView* view = m_pOrigView;
    CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr;
    OnPreviewClose();
    if (frame != nullptr)
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

// DrawPage reads m_nCurPage when the window repaints, so changing the number and invalidating is
// enough to turn the page.
void CPreviewView::OnNextPage()
{
    if (m_pPreviewInfo->m_nCurPage < m_pPreviewInfo->GetMaxPage())
        ++m_pPreviewInfo->m_nCurPage;
    Invalidate();
}

void CPreviewView::OnPrevPage()
{
    if (m_pPreviewInfo->m_nCurPage > m_pPreviewInfo->GetMinPage())
        --m_pPreviewInfo->m_nCurPage;
    Invalidate();
}

// Defined here because the header only forward-declares CButton, and destroying the button
// pointers needs the complete type.
QoPreviewBar::QoPreviewBar() = default;
QoPreviewBar::~QoPreviewBar() = default;

BOOL QoPreviewBar::Create(CFrameWnd* frame, UINT id)
{
    CRect client;
    frame->GetClientRect(&client);
    if (!CWnd::CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, client.Width(), kHeight), frame,
                        id))
        return FALSE;
    struct Button
    {
        const char16_t* text;
        UINT id;
    };
    const Button buttons[] = {{u"&Print...", AFX_ID_PREVIEW_PRINT},
                              {u"&Previous Page", AFX_ID_PREVIEW_PREV},
                              {u"&Next Page", AFX_ID_PREVIEW_NEXT},
                              {u"&Close", AFX_ID_PREVIEW_CLOSE}};
    int x = 4;
    for (const Button& b : buttons)
    {
        // The vector owns the button objects, which last until the bar deletes itself in
        // PostNcDestroy.
        m_buttons.push_back(std::make_unique<CButton>());
        if (!m_buttons.back()->Create(b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                      CRect(x, 3, x + 110, kHeight - 3), this, b.id))
            return FALSE;
        // Buttons 110 wide with a gap of 4 start at x = 4, 118, 232 and 346.
        x += 114;
    }
    return TRUE;
}

// --- printing through the toolkit ---

QoViewPrintout::QoViewPrintout(CView* view, CPrintInfo* info)
    : wxPrintout(wxString::FromUTF8("Ontoforge")), m_view(view), m_info(info), m_dc(std::make_unique<CDC>())
{
}

// Covers a run that stopped after GetPageInfo: the view still gets the end call that matches its
// OnBeginPrinting.
QoViewPrintout::~QoViewPrintout()
{
    if (m_begun)
        OnEndPrinting();
}

// Harmless with nothing attached. The context belongs to the surface that m_dc owns, so its
// transformation is restored before DeleteDC and the pointer is cleared.
void QoViewPrintout::DetachSurface()
{
    // The printer's context is shared with the pages to come: it gets back its own transformation.
    if (m_context != nullptr)
        m_context->SetTransform(m_contextTransform);
    m_context = nullptr;
    m_dc->DeleteDC();
}

// Detaches first, so the scale set for an earlier page is not applied a second time.
bool QoViewPrintout::AttachSurface()
{
    DetachSurface();
    wxDC* dc = GetDC();
    if (dc == nullptr || !dc->IsOk())
        return false;
    // A printer's DC gives the toolkit's own context over its page; any other DC its cairo context.
    wxGraphicsContext* context = nullptr;
    if (auto* printer = dynamic_cast<wxPrinterDC*>(dc))
        context = wxGraphicsContext::Create(*printer);
    else
    {
        void* cairo = dc->GetImpl()->GetCairoContext();
        if (cairo == nullptr)
            if (wxGraphicsContext* graphics = dc->GetGraphicsContext())
                cairo = graphics->GetNativeContext();
        if (cairo != nullptr)
            context = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cairo);
    }
    if (context == nullptr)
        return false;
    // One unit is a pixel of 96 to the inch, as on every printed page of the program.
    int ppiX = 0;
    int ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    // An unknown resolution counts as 96, which makes the scale below 1.
    if (ppiX <= 0 || ppiY <= 0)
        ppiX = ppiY = 96;
    m_context = context;
    // Saved before scaling, as this is what DetachSurface puts back.
    m_contextTransform = context->GetTransform();
    context->Scale(ppiX / 96.0, ppiY / 96.0);
    context->SetAntialiasMode(wxANTIALIAS_NONE);
    context->SetInterpolationQuality(wxINTERPOLATION_NONE);
    int width = 0;
    int height = 0;
    // At 600 pixels to the inch the scale is 6.25, and an A4 page of 4961 x 7016 printer pixels
    // measures 794 x 1123 units.
    GetPageSizePixels(&width, &height);
    m_page = width > 0 && height > 0 ? CSize(int(std::lround(width * 96.0 / ppiX)),
                                             int(std::lround(height * 96.0 / ppiY)))
                                     : QoPrintPageSize();
    // The wxGCDC takes over the context and m_dc the wxGCDC, so m_context is only a borrowed
    // pointer.
    QoAttachPrintSurface(*m_dc, new wxGCDC(context), m_page);
    return true;
}

void QoViewPrintout::OnBeginPrinting()
{
    // The view learned its pages in GetPageInfo, which the toolkit asks first.
}

// The four numbers stay 0 when there is no surface to paginate on.
void QoViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 0;
    if (m_view == nullptr || !AttachSurface())
        return;
    // The flag keeps a repeated query from beginning the view's printing twice.
    if (!m_begun)
    {
        m_begun = true;
        m_view->OnBeginPrinting(m_dc.get(), m_info);
    }
    // Without a last page the view says where its pages end: OnPrepareDC stops printing.
    m_pages = m_info->GetMaxPage();
    // Tries pages in turn until the view refuses one: if pages 1 to 3 pass and page 4 clears the
    // flag, the count is 3.
    if (m_pages == 0xFFFF)
    {
        m_pages = 0;
        for (UINT page = m_info->GetMinPage(); page < 0xFFFF; ++page)
        {
            m_info->m_nCurPage = page;
            m_info->m_bContinuePrinting = TRUE;
            m_view->OnPrepareDC(m_dc.get(), m_info);
            if (!m_info->m_bContinuePrinting)
                break;
            m_pages = page;
        }
        m_info->m_bContinuePrinting = TRUE;
    }
    *minPage = int(m_info->GetMinPage());
    *maxPage = int(m_pages);
    *pageFrom = *minPage;
    *pageTo = *maxPage;
}

// Depends on GetPageInfo, which fills in m_pages.
bool QoViewPrintout::HasPage(int page)
{
    return page >= int(m_info->GetMinPage()) && page <= int(m_pages);
}

// Attaches a fresh surface for each page, because the one before was detached when its page was
// done.
bool QoViewPrintout::OnPrintPage(int page)
{
    if (m_view == nullptr || !AttachSurface())
        return false;
    m_info->m_nCurPage = UINT(page);
    m_info->m_bContinuePrinting = TRUE;
    m_view->OnPrepareDC(m_dc.get(), m_info);
    if (!m_info->m_bContinuePrinting)
        return false;
    m_info->m_rectDraw = CRect(0, 0, m_page.cx, m_page.cy);
    m_view->OnPrint(m_dc.get(), m_info);
    // The view's clipping is removed while the surface is still attached, before the context goes
    // back to the printer.
    m_dc->SelectClipRgn(nullptr);
    DetachSurface();
    return true;
}

void QoViewPrintout::OnEndPrinting()
{
    if (!m_begun)
        return;
    // Cleared before the view is called, so a further call, such as the destructor's, does not end
    // the printing twice. After a printed page m_dc has no surface here.
    m_begun = false;
    m_view->OnEndPrinting(m_dc.get(), m_info);
    DetachSurface();
}
