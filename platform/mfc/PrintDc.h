#pragma once

// A printing DC whose pages go to a PDF file through cairo (a PostScript file when the name ends in
// ".ps"): IsPrinting is true, the device is 96 pixels to the inch, StartDoc/StartPage/EndPage/EndDoc
// make the document's pages.

#include <string>

#include <wx/image.h>

#include "platform/mfc/Dc.h"

struct _cairo_surface;
struct _cairo;

class QoPdfPrintDC : public CDC
{
public:
    // A page of the given size in device pixels (96 to the inch), written to the file.
    QoPdfPrintDC(const std::string& path, CSize pageSize);
    ~QoPdfPrintDC() override;
    bool IsOpen() const { return m_surface != nullptr; }
    int PagesDone() const { return m_pages; }

protected:
    int QoPageCommand(int command) override;

private:
    void Close();
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cairo = nullptr;
    CSize m_pageSize;
    int m_pages = 0;
    bool m_inPage = false;
};

// A printing DC over a picture of one page: the print preview draws each page into it as a printer
// would (the same scale, fonts and pens), then shows the picture. StartPage clears it to white.
class QoImagePrintDC : public CDC
{
public:
    explicit QoImagePrintDC(CSize pageSize);
    ~QoImagePrintDC() override;
    bool IsOpen() const { return m_surface != nullptr; }
    // The page as drawn so far.
    wxImage GetImage();

protected:
    int QoPageCommand(int command) override;

private:
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cairo = nullptr;
    CSize m_pageSize;
};

// The printer's information DC: a print surface of the printed page's size whose drawing goes
// nowhere, for measuring and paginating. FALSE when the surface cannot be made.
BOOL QoCreatePrinterInfoDC(CDC& dc);

class wxDC;
// A DC over a surface of the given page size in device pixels: printing, with the surface owned.
void QoAttachPrintSurface(CDC& dc, wxDC* surface, CSize pageSize);

class wxPrintout;
// Layer: runs a printout as the toolkit's printer does (page information, begin, pages, end) over
// a PDF file whose device has the given pixels to the inch, the pages of the print setup's size;
// the pages printed, or -1 when the file cannot be made.
int QoRunPrintoutToPdf(wxPrintout& printout, const std::string& path, int pixelsPerInch);
