#pragma once

// The header and footer of every printed page, the same for the text view's pages and the RDF
// view's diagram: the document's path (shortened in the middle when too long) and the print time on
// a line that sits at the middle of the logo band, the logo centred above, a rule under that line;
// at the bottom the product notice on the left, "Page n" on the right and a rule above them. The
// logo and the notice appear only with the view setting "ShowLogoOnPrint".

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "platform/mfc/Dc.h"

class QoDocument;

// Where the pieces went, in the page's logical units; for callers that lay out below the header.
struct QoPrintHeaderLayout
{
    // The logo's size in page units (its pixel size divided by 7), also when it is not drawn.
    SIZE logo{0, 0};
    int textHeight = 0;
    // The header text line's top, and the two rules' heights.
    int textTop = 0;
    int headerRule = 0;
    int footerRule = 0;
    // The rectangle the path was shortened into.
    RECT pathRect{0, 0, 0, 0};
    bool logoDrawn = false;
};

// Draws the header and footer onto the page rectangle (logical units of the DC). printTime is in
// seconds since 1970, shown as local time in the process locale's "%c" form; pageNumber counts from 1.
QoPrintHeaderLayout DrawPrintHeader(CDC* dc, const RECT& rect, const QoString& path, int64_t printTime,
                                    int pageNumber, bool showLogo);
// The same for a document: its full path, and the logo as the view settings say.
QoPrintHeaderLayout DrawPrintHeader(QoDocument* document, CDC* dc, const RECT& rect, int64_t printTime,
                                    int pageNumber);
