#include "platform/mfc/PrintDc.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

QoPdfPrintDC::QoPdfPrintDC(const std::string& path, CSize pageSize) : m_pageSize(pageSize)
{
    if (pageSize.cx <= 0 || pageSize.cy <= 0)
        return;
    // PDF units are points: 72 to the inch against the device's 96.
    cairo_surface_t* surface =
        cairo_pdf_surface_create(path.c_str(), pageSize.cx * 72.0 / 96.0, pageSize.cy * 72.0 / 96.0);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return;
    }
    m_surface = surface;
    m_cairo = cairo_create(surface);
    cairo_scale(m_cairo, 72.0 / 96.0, 72.0 / 96.0);
    wxGraphicsContext* context =
        wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(m_cairo);
    context->SetAntialiasMode(wxANTIALIAS_NONE);
    QoSetPrintSurface(new wxGCDC(context), pageSize);
}

QoPdfPrintDC::~QoPdfPrintDC()
{
    Close();
}

void QoPdfPrintDC::Close()
{
    DeleteDC();
    if (m_cairo != nullptr)
        cairo_destroy(m_cairo);
    m_cairo = nullptr;
    if (m_surface != nullptr)
    {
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
        if (!m_inPage)
            return SP_ERROR;
        cairo_show_page(m_cairo);
        m_inPage = false;
        ++m_pages;
        return 1;
    case 3: // EndDoc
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
