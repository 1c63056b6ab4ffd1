/*
 * Draws the header and footer around a page rectangle and returns where the pieces went. The logo
 * comes first, since its height places the text line, and the text height in turn places both
 * rules. The logo is copied under a temporary finer scale; everything else uses the caller's page
 * units. Font, pen, colours and alignment are put back before returning. The document overload
 * only looks up the path and the logo setting.
 */
#include "app/shell/QoDocumentPrintHeader.h"

#include "app/shell/QoDocument.h"
#include "app/shell/QoRDFView_SettingsDetails.h"
#include "gui/controls/QoMemDC.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Time.h"
#include "resources/resource.h"

namespace
{
// The logo is drawn at 1/7 of the page's scale: its pixel size over 7 is its size in page units.
constexpr int kLogoScale = 7;
// The gap between the path (and the header rule) and the logo.
constexpr int kLogoGap = 15;

QoString PrintHeaderText(unsigned id)
{
    QoString text;
    text.LoadString(id);
    return text;
}
} // namespace

QoPrintHeaderLayout DrawPrintHeader(CDC* dc, const RECT& rect, const QoString& path, int64_t printTime,
                                    int pageNumber, bool showLogo)
{
    QoPrintHeaderLayout layout;
    // Without a DC nothing is drawn and the layout stays all zero.
    if (dc == nullptr)
        return layout;

    // The stock GUI font at 11 units, plain.
    LOGFONTW log{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof log, &log);
    // A negative height asks for the character height rather than the cell height.
    log.lfHeight = -11;
    log.lfWeight = 400;
    log.lfItalic = 0;
    log.lfUnderline = 0;
    log.lfStrikeOut = 0;
    CFont font;
    font.CreateFontIndirect(&log);

    QoBitmap logo;
    // Loaded even when the logo is not shown, because its size still positions the text line.
    if (logo.LoadResourceBitmap(u"IDB_PRINT_HEADER", dc))
    {
        if (showLogo)
        {
            // The bitmap at its own pixels: the page is scaled down by 7 while it is copied.
            RECT scaled = rect;
            // Going to device units under the old scale and back under the new one keeps the
            // rectangle in place on the page. With origins at 0, a page 0 to 700 wide becomes 0 to
            // 4900; a logo 350 pixels wide then starts at 2275, which is 325 in page units. The
            // mapping mode must allow its extents to change; MM_TEXT ignores the scaling.
            dc->LPtoDP(&scaled);
            const CSize saved = dc->ScaleViewportExt(1, kLogoScale, 1, kLogoScale);
            dc->DPtoLP(&scaled);
            const int x = (scaled.left + scaled.right) / 2 - logo.m_width / 2;
            DrawBitmap(&logo, dc, x, scaled.top, 0, 0, logo.m_width, logo.m_height, SRCCOPY);
            // The text and rules below count in page units, so the scale has to be restored first.
            dc->SetViewportExt(saved);
            layout.logoDrawn = true;
        }
        layout.logo = SIZE{logo.m_width / kLogoScale, logo.m_height / kLogoScale};
    }

    CFont* oldFont = dc->SelectObject(&font);
    // Measured only once the font is selected, as the extent depends on it.
    layout.textHeight = dc->GetTextExtent(u"?", 1).cy;
    const int h = layout.textHeight;
    // Centres the line on the logo's height: a logo 59 high and text 13 high put it 23 below the
    // top.
    const int y = rect.top + (layout.logo.cy - h) / 2;
    layout.textTop = y;
    const COLORREF oldColour = dc->SetTextColor(0);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // DrawText expects left and top alignment, whatever the caller had set.
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const int centre = (rect.left + rect.right) / 2;
    // For a page 0 to 700 wide and a logo 50 wide, the free band runs from 310 to 390.
    const int logoLeft = centre - layout.logo.cx / 2 - kLogoGap;
    const int logoRight = centre + layout.logo.cx / 2 + kLogoGap;

    // The path, shortened in the middle; it stops before the logo when there is one.
    RECT pathRect{rect.left, y, showLogo ? logoLeft : rect.right, y + h + 1};
    layout.pathRect = pathRect;
    // DT_NOPREFIX prints an ampersand in the path as it is.
    dc->DrawText(path.c_str(), int(path.GetLength()), &pathRect,
                 DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX);

    dc->SetTextAlign(TA_RIGHT);
    const QoString time = CTime(printTime).Format(u"%c");
    dc->TextOut(rect.right, y, time.c_str(), int(time.GetLength()));

    if (showLogo)
    {
        dc->SetTextAlign(TA_BOTTOM);
        const QoString notice = PrintHeaderText(IDS_PRINT_NOTICE);
        dc->TextOut(rect.left, rect.bottom, notice.c_str(), int(notice.GetLength()));
    }
    dc->SetTextAlign(TA_BOTTOM | TA_RIGHT);
    QoString page;
    // The resource text is itself the format string, so translations must keep its one integer
    // placeholder.
    page.Format(PrintHeaderText(IDS_PRINT_PAGE).c_str(), pageNumber);
    dc->TextOut(rect.right, rect.bottom, page.c_str(), int(page.GetLength()));

    // Width 0 gives a line one device pixel thick at any scale.
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    layout.headerRule = y + h + 3;
    // The rule is broken only around a logo that was really drawn; if the bitmap failed to load it
    // runs across.
    if (showLogo && layout.logoDrawn)
    {
        dc->MoveTo(rect.left, layout.headerRule);
        dc->LineTo(logoLeft, layout.headerRule);
        dc->MoveTo(logoRight, layout.headerRule);
        dc->LineTo(rect.right, layout.headerRule);
    }
    else
    {
        dc->MoveTo(rect.left, layout.headerRule);
        dc->LineTo(rect.right, layout.headerRule);
    }
    // With the bottom at 1000 and text 13 high, the rule lies at 984, three units above the footer
    // text.
    layout.footerRule = rect.bottom - h - 3;
    dc->MoveTo(rect.left, layout.footerRule);
    dc->LineTo(rect.right, layout.footerRule);

    // Pen and font must leave the DC before their objects are destroyed at the end of the
    // function.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    return layout;
}

QoPrintHeaderLayout DrawPrintHeader(QoDocument* document, CDC* dc, const RECT& rect, int64_t printTime,
                                    int pageNumber)
{
    // A null document still gets its time, page number and rules, with an empty path.
    return DrawPrintHeader(dc, rect, document != nullptr ? document->GetPathName() : QoString(), printTime,
                           pageNumber, QoRDFView_SettingsDetails::Instance().ShowLogoOnPrint);
}
