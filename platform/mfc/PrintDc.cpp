/*
 * Presents cairo surfaces as device contexts whose page size is counted in units of 96 to the
 * inch, so the same drawing code serves a PDF or PostScript file, a page image and pure measuring.
 * Each DC wraps a cairo context in a wx DC and hands that to its CDC base as the print surface.
 * Page commands arrive as numbers and drive the cairo page; the file DC closes itself at the end
 * of the document. Teardown runs from the wx DC to the cairo context to the surface. A wxPrintout
 * takes a separate route, with its own page loop and a resolution chosen by the caller.
 */
#include "platform/mfc/PrintDc.h"

#include <cmath>
#include <cstdint>

#include "platform/mfc/PrintPreview.h"
#include "platform/mfc/WinApp.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/print.h>

namespace
{
// Text on a page image or the layout's surface measures as on the PDF page, a vector surface
// without hinted metrics: hinted, every line's height rounded up, and the preview's pages held
// fewer lines than the printed ones and broke elsewhere.
void MeasureAsPrinted(cairo_t* cairo)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cairo, options);
    cairo_font_options_destroy(options);
}
} // namespace

// With an empty page size or a surface that can't be made, m_surface stays null and QoPageCommand
// answers SP_ERROR.
QoPdfPrintDC::QoPdfPrintDC(const std::string& path, CSize pageSize) : m_pageSize(pageSize)
{
    if (pageSize.cx <= 0 || pageSize.cy <= 0)
        return;
    // PDF and PostScript units are points: 72 to the inch against the device's 96.
    const double width = pageSize.cx * 72.0 / 96.0;
    // A page 816 by 1056 units becomes 612 by 792 points.
    const double height = pageSize.cy * 72.0 / 96.0;
    // The match is case-sensitive and needs a character before the extension: "a.ps" gives
    // PostScript, "a.PS" gives PDF.
    const bool postScript = path.size() > 3 && path.compare(path.size() - 3, 3, ".ps") == 0;
    cairo_surface_t* surface = postScript ? cairo_ps_surface_create(path.c_str(), width, height)
                                          : cairo_pdf_surface_create(path.c_str(), width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return;
    }
    m_surface = surface;
    m_cairo = cairo_create(surface);
    // Callers draw in device units: 96 of them come out as 72 points, one inch.
    cairo_scale(m_cairo, 72.0 / 96.0, 72.0 / 96.0);
    wxGraphicsContext* context =
        wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(m_cairo);
    context->SetAntialiasMode(wxANTIALIAS_NONE);
    // Pictures keep their pixels sharp when a page enlarges them.
    context->SetInterpolationQuality(wxINTERPOLATION_NONE);
    QoSetPrintSurface(new wxGCDC(context), pageSize);
}

QoPdfPrintDC::~QoPdfPrintDC()
{
    Close();
}

// Runs at the end of a document and again from the destructor; the nulled pointers make the second
// run skip the cairo steps. The wx DC goes first because it draws through m_cairo.
void QoPdfPrintDC::Close()
{
    DeleteDC();
    if (m_cairo != nullptr)
        cairo_destroy(m_cairo);
    m_cairo = nullptr;
    if (m_surface != nullptr)
    {
        // Finishing completes the file now, even if something else still holds a reference to the
        // surface.
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }
    m_surface = nullptr;
}

int QoPdfPrintDC::QoPageCommand(int command)
{
    if (m_surface == nullptr)
        return SP_ERROR;
    switch (command)
    {
    case 0: // StartDoc
        return 1;
    case 1: // StartPage
        m_inPage = true;
        return 1;
    case 2: // EndPage
        // An end without a start is refused, so it adds no blank page.
        if (!m_inPage)
            return SP_ERROR;
        cairo_show_page(m_cairo);
        m_inPage = false;
        ++m_pages;
        return 1;
    case 3: // EndDoc
        // A page still open is ended first, so it is emitted and counted in m_pages.
        if (m_inPage)
            QoPageCommand(2);
        Close();
        return 1;
    default: // AbortDoc
        m_inPage = false;
        Close();
        return 1;
    }
}

struct QoDcAccess
{
    static void SetPrintSurface(CDC& dc, wxDC* surface, CSize size) { dc.QoSetPrintSurface(surface, size); }
};

namespace
{
// A wx DC drawing through the cairo context (the DC holds its own reference to it).
wxDC* SurfaceDC(cairo_t* cairo)
{
    wxGraphicsContext* context =
        wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cairo);
    context->SetAntialiasMode(wxANTIALIAS_NONE);
    context->SetInterpolationQuality(wxINTERPOLATION_NONE);
    // The wxGCDC owns the graphics context and deletes it with itself.
    return new wxGCDC(context);
}
} // namespace

QoImagePrintDC::QoImagePrintDC(CSize pageSize) : m_pageSize(pageSize)
{
    if (pageSize.cx <= 0 || pageSize.cy <= 0)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pageSize.cx, pageSize.cy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return;
    }
    m_surface = surface;
    m_cairo = cairo_create(surface);
    MeasureAsPrinted(m_cairo);
    // Needs m_surface and m_cairo set already. A new image surface is all zero, which is black, so
    // the page is painted white before the first drawing.
    QoPageCommand(1);
    QoSetPrintSurface(SurfaceDC(m_cairo), pageSize);
}

QoImagePrintDC::~QoImagePrintDC()
{
    DeleteDC();
    if (m_cairo != nullptr)
        cairo_destroy(m_cairo);
    if (m_surface != nullptr)
        cairo_surface_destroy(m_surface);
}

// There is one image for all pages: each StartPage (1) wipes it, so GetImage has to be called
// before the next one. Other commands succeed without effect.
int QoImagePrintDC::QoPageCommand(int command)
{
    if (m_surface == nullptr)
        return SP_ERROR;
    if (command == 1)
    {
        // The mapping and clip left by earlier drawing would confine the white to part of the
        // page; they are set aside for the paint and then put back.
        cairo_save(m_cairo);
        cairo_identity_matrix(m_cairo);
        cairo_reset_clip(m_cairo);
        cairo_set_source_rgb(m_cairo, 1, 1, 1);
        cairo_paint(m_cairo);
        cairo_restore(m_cairo);
    }
    return 1;
}

wxImage QoImagePrintDC::GetImage()
{
    if (m_surface == nullptr)
        return wxImage();
    // Pending drawing must reach the memory before its pixels are read directly.
    cairo_surface_flush(m_surface);
    const int width = cairo_image_surface_get_width(m_surface);
    const int height = cairo_image_surface_get_height(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    // Not cleared, since the loop writes every pixel.
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y)
    {
        // The stride counts bytes, so the row is found on the byte pointer before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x)
        {
            // Pixels are 32-bit values in native byte order, so shifts work on any machine:
            // 0x00FF8040 gives 255, 128, 64.
            const uint32_t pixel = row[x];
            *out++ = static_cast<unsigned char>((pixel >> 16) & 0xFF);
            *out++ = static_cast<unsigned char>((pixel >> 8) & 0xFF);
            *out++ = static_cast<unsigned char>(pixel & 0xFF);
        }
    }
    return image;
}

BOOL QoCreatePrinterInfoDC(CDC& dc)
{
    const CSize page = QoPrintPageSize();
    // Without extents the recording is unbounded; drawing is only recorded in memory, which is
    // enough to measure text.
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return FALSE;
    }
    cairo_t* cairo = cairo_create(surface);
    // The context keeps its own reference to the surface, as the wx DC below does to the context,
    // so both live until that DC is deleted.
    cairo_surface_destroy(surface);
    MeasureAsPrinted(cairo);
    wxDC* surfaceDc = SurfaceDC(cairo);
    cairo_destroy(cairo);
    QoDcAccess::SetPrintSurface(dc, surfaceDc, page);
    return TRUE;
}

void QoAttachPrintSurface(CDC& dc, wxDC* surface, CSize pageSize)
{
    QoDcAccess::SetPrintSurface(dc, surface, pageSize);
}

BOOL CWinApp::CreatePrinterDC(CDC& dc)
{
    return QoCreatePrinterInfoDC(dc);
}

// Gives the number of pages printed, 0 if the printout declines to begin, or -1 when the sizes are
// unusable or the file can't be made.
int QoRunPrintoutToPdf(wxPrintout& printout, const std::string& path, int pixelsPerInch)
{
    const CSize page = QoPrintPageSize();
    if (pixelsPerInch <= 0 || page.cx <= 0 || page.cy <= 0)
        return -1;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), page.cx * 72.0 / 96.0, page.cy * 72.0 / 96.0);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return -1;
    }
    cairo_t* cairo = cairo_create(surface);
    // The device's pixels, as a printer of that resolution has them.
    cairo_scale(cairo, 72.0 / pixelsPerInch, 72.0 / pixelsPerInch);
    int printed = 0;
    {
        // The block ends the DC's life before the cairo context and surface are released.
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cairo));
        printout.SetDC(&dc);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(pixelsPerInch, pixelsPerInch);
        // At 300 pixels per inch a width of 794 units is 2481.25, rounded to 2481.
        const int width = int(std::lround(page.cx * pixelsPerInch / 96.0));
        const int height = int(std::lround(page.cy * pixelsPerInch / 96.0));
        printout.SetPageSizePixels(width, height);
        printout.SetPaperRectPixels(wxRect(0, 0, width, height));
        printout.OnPreparePrinting();
        int minPage = 0;
        int maxPage = 0;
        int from = 0;
        int to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        printout.OnBeginPrinting();
        if (maxPage >= minPage && printout.OnBeginDocument(from, to))
        {
            for (int number = from; number <= to && printout.HasPage(number); ++number)
            {
                // A page that reports failure ends the run and is neither shown nor counted;
                // OnEndDocument and OnEndPrinting still follow.
                if (!printout.OnPrintPage(number))
                    break;
                cairo_show_page(cairo);
                ++printed;
            }
            printout.OnEndDocument();
        }
        printout.OnEndPrinting();
        // The printout outlives this local DC and must not keep a pointer to it.
        printout.SetDC(nullptr);
    }
    cairo_destroy(cairo);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return printed;
}
