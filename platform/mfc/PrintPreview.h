#pragma once

// Printing of views and their print preview. The printer is a PDF file (QoPdfPrintDC, A4 at 96
// pixels to the inch): the file printing writes next is set by QoSetPrintOutputPath, else asked for
// with a save dialog. The preview is a window in its frame's client area, under a bar with the
// buttons Print and Close, that shows the print view's current page scaled to fit; the frame hides
// its other windows while it shows one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/cmndata.h>
#include <wx/graphics.h>
#include <wx/print.h>

#include "platform/mfc/DocView.h"
#include "platform/mfc/Frames.h"

constexpr UINT AFX_IDD_PREVIEW_TOOLBAR = 30723;
constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;
constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;
constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;
constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;
constexpr UINT AFX_IDW_PREVIEW_BAR = 0xE802;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_SAVE = 0xEA21;
constexpr UINT AFX_IDP_COMMAND_FAILURE = 0xF109;

struct CPrintInfo
{
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    // The page's printable area in device pixels, set before each OnPrint.
    CRect m_rectDraw;
    LPVOID m_lpUserData = nullptr;
    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    // Layer: the PDF file the pages go to (UTF-8).
    std::string m_qoOutputPath;
    // Layer: what the print dialog's choices would give: the selection only, and a page range
    // (from 0: all pages).
    bool m_qoSelectionOnly = false;
    UINT m_qoFromPage = 0;
    UINT m_qoToPage = 0;

private:
    UINT m_nMinPage = 1;
    // Unknown: the pages go on until OnPrepareDC clears m_bContinuePrinting.
    UINT m_nMaxPage = 0xFFFF;
};

struct CPrintPreviewState
{
    CView* pViewActiveOld = nullptr;
};

// Layer: the PDF file the next print writes (empty: a save dialog asks).
void QoSetPrintOutputPath(const std::string& path);
// Layer: the size of a printed page in device pixels at 96 pixels to the inch: the paper and
// orientation of the print setup (A4 portrait until Print Setup chose another).
CSize QoPrintPageSize();
// Layer: the print setup: the paper, orientation and printer that Print Setup edits and prints use.
wxPrintData& QoPrintSetupData();
// Layer: shows the page setup dialog over the data; true after OK. Tests put a runner of their own
// in its place (an empty one puts the toolkit's dialog back).
void QoSetPrintSetupRunner(std::function<bool(wxPageSetupDialogData&)> runner);

// Layer: a view's printing over the toolkit's printing: the printer's DC becomes a print surface of
// 96 pixels to the inch, each page as the view prints into a PDF file. wxPrinter drives it; so can
// anything else that calls a printout the way it does.
class QoViewPrintout : public wxPrintout
{
public:
    QoViewPrintout(CView* view, CPrintInfo* info);
    ~QoViewPrintout() override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    bool OnPrintPage(int page) override;
    // The pages found: known when the view set its last page, else counted through OnPrepareDC.
    UINT GetPageCount() const { return m_pages; }

private:
    // The surface over the printout's DC for the next drawing; false when there is none.
    bool AttachSurface();
    void DetachSurface();

    CView* m_view;
    CPrintInfo* m_info;
    std::unique_ptr<CDC> m_dc;
    CSize m_page;
    wxGraphicsContext* m_context = nullptr;
    wxGraphicsMatrix m_contextTransform;
    UINT m_pages = 0;
    bool m_begun = false;
};

class CButton;
class wxImage;

class CPreviewView : public CView
{
    DECLARE_DYNCREATE(CPreviewView)
public:
    CPreviewView();
    ~CPreviewView() override;

    // Prepares the print view's printing for the preview; FALSE when it refuses.
    virtual BOOL SetPrintView(CView* printView);
    void OnDraw(CDC* dc) override;
    CView* QoGetPrintView() const { return m_pPrintView; }
    // Layer: a page drawn as the printer draws it, at the printed page's size, as the preview shows
    // it scaled; an empty image when the print view has no such page.
    wxImage QoPageImage(UINT page);

    CPrintPreviewState* m_pPreviewState = nullptr;
    // The bar made for the preview; destroyed when the preview closes.
    CWnd* m_pToolBar = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    virtual void OnPreviewClose();
    virtual void OnPreviewPrint();
    void OnNextPage();
    void OnPrevPage();
    // The current page drawn on an image of the page's size.
    wxImage DrawPage(CSize page);
    // Layer: the view printed and the last one active in the frame before the preview.
    CView* m_pPrintView = nullptr;
    CView* m_pOrigView = nullptr;
    CPrintInfo* m_pPreviewInfo = nullptr;
    CDC* m_pPreviewDC = nullptr;
    friend class CView;
};

// Layer: the preview's bar: a strip of buttons whose commands go on to its frame (and from there to
// the preview, the frame's active view).
class QoPreviewBar : public CWnd
{
public:
    // The bar at the top of the frame, with Print, Previous page, Next page and Close.
    QoPreviewBar();
    ~QoPreviewBar() override;
    BOOL Create(CFrameWnd* frame, UINT id);
    static constexpr int kHeight = 32;

protected:
    void PostNcDestroy() override { delete this; }

private:
    std::vector<std::unique_ptr<CButton>> m_buttons;
};
