#include "platform/mfc/PrintPreview.h"

#include <map>
#include <vector>

#include <wx/filedlg.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/DialogControls.h"
#include "platform/mfc/PrintDc.h"
#include "platform/win32/PathText.h"

namespace
{
std::string& OutputPath()
{
    static std::string path;
    return path;
}

// The windows each frame hid for its preview.
std::map<const CFrameWnd*, std::vector<wxWeakRef<wxWindow>>>& HiddenForPreview()
{
    static std::map<const CFrameWnd*, std::vector<wxWeakRef<wxWindow>>> hidden;
    return hidden;
}
} // namespace

void CFrameWnd::OnSetPreviewMode(BOOL preview, CPrintPreviewState* state)
{
    (void)state;
    wxWindow* host = QoGetWxWindow();
    if (host == nullptr || bool(preview) == m_qoPreviewMode)
        return;
    auto& hidden = HiddenForPreview()[this];
    if (preview)
    {
        // The frame's own view steps aside for the preview's window, which comes after this call.
        if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST)))
            pane->SetDlgCtrlID(int(AFX_IDW_PANE_SAVE));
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
    HiddenForPreview().erase(this);
}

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

CSize QoPrintPageSize()
{
    // A4, 210 x 297 mm.
    return CSize(794, 1123);
}

// --- printing of a view ---

BOOL CView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info);
}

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

BOOL CView::DoPreparePrinting(CPrintInfo* info)
{
    if (info == nullptr)
        return FALSE;
    if (info->m_bPreview)
        return TRUE;
    if (!OutputPath().empty())
    {
        info->m_qoOutputPath = OutputPath();
        return TRUE;
    }
    wxFileDialog dialog(nullptr, wxString::FromUTF8("Print to PDF file"), wxEmptyString, "print.pdf",
                        "PDF (*.pdf)|*.pdf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return FALSE;
    info->m_qoOutputPath = dialog.GetPath().utf8_string();
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info) || info.m_qoOutputPath.empty())
        return;
    const CSize page = QoPrintPageSize();
    QoPdfPrintDC dc(info.m_qoOutputPath, page);
    if (!dc.IsOpen())
        return;
    OnBeginPrinting(&dc, &info);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    if (dc.StartDoc(&document) <= 0)
    {
        OnEndPrinting(&dc, &info);
        return;
    }
    for (UINT number = info.GetMinPage(); number <= info.GetMaxPage() && info.m_bContinuePrinting; ++number)
    {
        info.m_nCurPage = number;
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        dc.StartPage();
        info.m_rectDraw = CRect(0, 0, page.cx, page.cy);
        OnPrint(&dc, &info);
        dc.EndPage();
    }
    dc.EndDoc();
    OnEndPrinting(&dc, &info);
}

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
    m_pPreviewInfo->m_bPreview = TRUE;
}

CPreviewView::~CPreviewView()
{
    delete m_pPreviewState;
    delete m_pPreviewInfo;
    delete m_pPreviewDC;
}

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
    memory.SelectObject(old);
}

wxImage CPreviewView::DrawPage(CSize page)
{
    QoImagePrintDC printed(page);
    if (!printed.IsOpen())
        return wxImage();
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
    m_pPrintView->OnPrepareDC(&printed, m_pPreviewInfo);
    m_pPreviewInfo->m_rectDraw = CRect(0, 0, page.cx, page.cy);
    if (m_pPreviewInfo->m_bContinuePrinting)
        m_pPrintView->OnPrint(&printed, m_pPreviewInfo);
    return printed.GetImage();
}

wxImage CPreviewView::QoPageImage(UINT page)
{
    if (m_pPrintView == nullptr)
        return wxImage();
    const UINT current = m_pPreviewInfo->m_nCurPage;
    m_pPreviewInfo->m_nCurPage = page;
    m_pPreviewInfo->m_bContinuePrinting = TRUE;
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
    if (m_pOrigView != nullptr)
        m_pOrigView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, POINT{0, 0}, this);
}

void CPreviewView::OnPreviewPrint()
{
    CView* view = m_pOrigView;
    CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr;
    OnPreviewClose();
    if (frame != nullptr)
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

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
        m_buttons.push_back(std::make_unique<CButton>());
        if (!m_buttons.back()->Create(b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                      CRect(x, 3, x + 110, kHeight - 3), this, b.id))
            return FALSE;
        x += 114;
    }
    return TRUE;
}
