#include <gtest/gtest.h>

#include <cairo.h>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/DcTextWidths.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowGrab.h"

// Lines of text drawn through the layer keep their layouts between draws: every pixel must still be
// the toolkit's own. Each line is drawn once through CDC and once straight through the DC's graphics
// context, as the toolkit draws a line, and the two pictures are compared pixel for pixel.
namespace qo_dc_text_layout_test
{
namespace
{
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kLineHeight = 30;

struct FontCase
{
    const char* name;
    const char16_t* face;
    int height;
    int weight;
    bool italic;
    bool underline;
    bool strikeOut;
};

const FontCase kFonts[] = {
    {"dialog", u"MS Shell Dlg", -11, FW_NORMAL, false, false, false},
    {"large bold", u"MS Shell Dlg", -24, FW_BOLD, false, false, false},
    {"italic serif", u"Times New Roman", -15, FW_NORMAL, true, false, false},
    {"underlined", u"MS Shell Dlg", -13, FW_NORMAL, false, true, false},
    {"struck out", u"Courier New", -12, FW_NORMAL, false, false, true},
};

struct LineCase
{
    std::u16string text;
    COLORREF colour;
};

std::vector<LineCase> Lines()
{
    return {
        {u"The class has no label: ", RGB(0, 0, 0)},
        {u"ex:Class42", RGB(0, 0, 255)},
        {u"\u00c4rger \u00fcber \u00df, na\u00efve caf\u00e9 (jgpq)", RGB(160, 0, 0)},
        {u" leading and trailing spaces ", RGB(0, 128, 0)},
        {u"e\u0301 combining, \u4e2d\u6587\u5b57\u7b26, \u05e2\u05d1\u05e8\u05d9\u05ea mixed", RGB(0, 0, 0)},
        {u"tab\there", RGB(90, 90, 90)},
        // Past what is kept, and with a surrogate pair: the toolkit's own path.
        {std::u16string(300, u'i'), RGB(0, 0, 0)},
        {u"pair \U0001F600 here", RGB(0, 0, 0)},
        {u"ex:Class42", RGB(255, 0, 255)},
    };
}

CFont* MakeFont(const FontCase& c)
{
    LOGFONTW log{};
    log.lfHeight = c.height;
    log.lfWeight = c.weight;
    log.lfItalic = c.italic;
    log.lfUnderline = c.underline;
    log.lfStrikeOut = c.strikeOut;
    std::char_traits<char16_t>::copy(log.lfFaceName, c.face, std::char_traits<char16_t>::length(c.face) + 1);
    auto* font = new CFont;
    EXPECT_TRUE(font->CreateFontIndirect(&log));
    return font;
}

// The lines one under the other from (left, top): through the layer, or as the toolkit draws them.
void DrawLines(CDC& dc, CFont& font, int left, int top, bool toolkit)
{
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    const std::vector<LineCase> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int y = top + int(i) * kLineHeight;
        const std::u16string& text = lines[i].text;
        if (!toolkit)
        {
            dc.SetTextColor(lines[i].colour);
            dc.TextOut(left, y, text.c_str(), int(text.size()));
            continue;
        }
        wxDC* wx = dc.QoGetWxDC();
        wx->SetFont(static_cast<HFONT>(font.m_hObject)->font);
        wx->SetTextForeground(QoWxColour(lines[i].colour));
        ASSERT_NE(wx->GetGraphicsContext(), nullptr);
        wx->GetGraphicsContext()->DrawText(QoWxString(text.c_str(), (long long)text.size()), left, y);
    }
    dc.SelectObject(old);
}

// The number of pixels that differ between two pictures of the same size. Read from their red,
// green and blue bytes: through a call a pixel, the pictures' millions of pixels cost this suite most
// of its time under the sanitizers.
int Differences(const wxImage& a, const wxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    const size_t bytes = size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3;
    const unsigned char* left = a.GetData();
    const unsigned char* right = b.GetData();
    if (std::memcmp(left, right, bytes) == 0)
        return 0;
    int count = 0;
    for (size_t i = 0; i < bytes; i += 3)
        count += left[i] != right[i] || left[i + 1] != right[i + 1] || left[i + 2] != right[i + 2] ? 1 : 0;
    return count;
}

// The pixels that are not white.
int Ink(const wxImage& image)
{
    const size_t bytes = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
    const unsigned char* rgb = image.GetData();
    int count = 0;
    for (size_t i = 0; i < bytes; i += 3)
        count += (rgb[i] & rgb[i + 1] & rgb[i + 2]) != 0xFF ? 1 : 0;
    return count;
}

// Sets the font options of the DC's cairo context (antialiasing, hinting of metrics).
void SetFontOptions(CDC& dc, cairo_antialias_t antialias, cairo_hint_metrics_t metrics)
{
    auto* cr = static_cast<cairo_t*>(dc.QoGetWxDC()->GetGraphicsContext()->GetNativeContext());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr, options);
    cairo_font_options_set_antialias(options, antialias);
    cairo_font_options_set_hint_metrics(options, metrics);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

struct Pass
{
    const char* name;
    double scale;
    bool plainOptions;
};

// Each font on fresh surfaces, in turn: plain, drawn again (the kept layouts), doubled in size,
// without smoothing and metrics unhinted, and plain again. Each font is deleted after its passes, so
// that the next one may come to the same address.
TEST(DcTextLayouts, LinesAreDrawnAsTheToolkitDrawsThem)
{
    const Pass passes[] = {{"plain", 1.0, true},
                           {"again", 1.0, true},
                           {"doubled", 2.0, true},
                           {"other font options", 1.0, false},
                           {"plain once more", 1.0, true}};
    constexpr int kWidth = 2400;
    const int height = int(Lines().size()) * kLineHeight * 2 + 8;
    for (const FontCase& font : kFonts)
    {
        SCOPED_TRACE(font.name);
        CFont* made = MakeFont(font);
        for (const Pass& pass : passes)
        {
            SCOPED_TRACE(pass.name);
            QoMemorySurface ours(kWidth, height);
            QoMemorySurface theirs(kWidth, height);
            for (QoMemorySurface* surface : {&ours, &theirs})
            {
                surface->dc.QoGetWxDC()->SetUserScale(pass.scale, pass.scale);
                if (!pass.plainOptions)
                    SetFontOptions(surface->dc, CAIRO_ANTIALIAS_NONE, CAIRO_HINT_METRICS_OFF);
            }
            DrawLines(ours.dc, *made, 4, 4, false);
            DrawLines(theirs.dc, *made, 4, 4, true);
            for (QoMemorySurface* surface : {&ours, &theirs})
                surface->dc.QoGetWxDC()->SetUserScale(1.0, 1.0);
            const wxImage ourImage = ours.Image();
            const wxImage theirImage = theirs.Image();
            EXPECT_EQ(Differences(ourImage, theirImage), 0);
            EXPECT_GT(Ink(ourImage), 1000);
        }
        delete made;
    }
}

// The background of an opaque line spans exactly the width the line measures, whether its layout
// is new or kept: each line is drawn opaque once, and once as that width filled and the line drawn
// over it transparently, and the two pictures are compared pixel for pixel.
TEST(DcTextLayouts, OpaqueBackgroundIsAsWideAsTheLineMeasures)
{
    std::vector<std::u16string> texts;
    for (const LineCase& line : Lines())
        texts.push_back(line.text);
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        texts.push_back(std::u16string{c, u'f', c, u'j', u'W', c});
    const Pass passes[] = {{"new", 1.0, true}, {"kept", 1.0, true}, {"doubled", 2.0, true}};
    constexpr int kWidth = 2400;
    constexpr COLORREF kBack = RGB(255, 0, 0);
    const int height = int(texts.size()) * kLineHeight * 2 + 8;
    for (const FontCase& font : kFonts)
    {
        SCOPED_TRACE(font.name);
        CFont* made = MakeFont(font);
        for (const Pass& pass : passes)
        {
            SCOPED_TRACE(pass.name);
            QoMemorySurface opaque(kWidth, height);
            QoMemorySurface filled(kWidth, height);
            for (QoMemorySurface* surface : {&opaque, &filled})
            {
                surface->dc.QoGetWxDC()->SetUserScale(pass.scale, pass.scale);
                surface->dc.SelectObject(made);
                surface->dc.SetBkColor(kBack);
                surface->dc.SetTextColor(RGB(0, 0, 0));
            }
            TEXTMETRICW metrics{};
            ASSERT_TRUE(filled.dc.GetTextMetrics(&metrics));
            for (size_t i = 0; i < texts.size(); ++i)
            {
                const std::u16string& text = texts[i];
                const int y = 4 + int(i) * kLineHeight;
                opaque.dc.SetBkMode(OPAQUE);
                opaque.dc.TextOut(4, y, text.c_str(), int(text.size()));
                const CSize extent = filled.dc.GetTextExtent(text.c_str(), int(text.size()));
                filled.dc.FillSolidRect(4, y, extent.cx, metrics.tmHeight, kBack);
                filled.dc.SetBkMode(TRANSPARENT);
                filled.dc.TextOut(4, y, text.c_str(), int(text.size()));
            }
            for (QoMemorySurface* surface : {&opaque, &filled})
            {
                surface->dc.SelectStockObject(SYSTEM_FONT);
                surface->dc.QoGetWxDC()->SetUserScale(1.0, 1.0);
            }
            const wxImage opaqueImage = opaque.Image();
            EXPECT_EQ(Differences(opaqueImage, filled.Image()), 0);
            EXPECT_GT(Ink(opaqueImage), 1000);
        }
        delete made;
    }
}

// Lines of printable ASCII in a font that acts on nothing across a blank are put together from the
// glyphs kept for their words and blanks. The steps share words across fonts, sizes (as a diagram
// zooms, in a font of another height), scales and texts, each drawn through the layer after all
// steps before it and compared with the toolkit's own drawing; the words' glyphs of one step must
// not leak into another.
TEST(DcTextLayouts, LinesFromKeptWordsFollowTheFontTheZoomAndTheText)
{
    const std::vector<std::u16string> first = {u"p12  property 12  The value number 12 that every hub has",
                                               u"property 12", u"  12 34 56  ", u"(12) [34] {56} -+*/ 7.5e3",
                                               u"Wij fj AV To Ty LT jjj"};
    // The same words in other lines, words grown and shrunk, and new words.
    const std::vector<std::u16string> second = {u"The value number 123 that every hub had", u"property 1",
                                                u"12 34 56 property", u"hub has every that 12",
                                                u"Wij fjord AVA Toy"};
    struct Step
    {
        const char* name;
        FontCase font;
        double scale;
        const std::vector<std::u16string>* lines;
        bool byWords;
    };
    const FontCase sans{"sans", u"DejaVu Sans", -12, FW_NORMAL, false, false, false};
    const FontCase bold{"bold", u"DejaVu Sans", -12, FW_BOLD, false, false, false};
    const FontCase zoomed{"zoomed", u"DejaVu Sans", -19, FW_NORMAL, false, false, false};
    const FontCase serif{"serif", u"DejaVu Serif", -15, FW_NORMAL, true, false, false};
    const FontCase underlined{"underlined", u"DejaVu Sans", -12, FW_NORMAL, false, true, false};
    const Step steps[] = {
        {"sans", sans, 1.0, &first, true},
        {"sans again", sans, 1.0, &first, true},
        {"other texts", sans, 1.0, &second, true},
        {"bold", bold, 1.0, &first, true},
        {"zoomed font", zoomed, 1.0, &second, true},
        {"scaled", sans, 1.5, &first, false},
        {"serif italic", serif, 1.0, &second, true},
        {"underlined", underlined, 1.0, &first, false},
        {"sans once more", sans, 1.0, &second, true},
    };
    std::vector<CFont*> fonts;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        CFont* font = MakeFont(step.font);
        fonts.push_back(font);
        const std::vector<std::u16string>& lines = *step.lines;
        const int height = int(lines.size()) * kLineHeight * 2 + 8;
        QoMemorySurface ours(900, height);
        QoMemorySurface theirs(900, height);
        for (QoMemorySurface* surface : {&ours, &theirs})
            surface->dc.QoGetWxDC()->SetUserScale(step.scale, step.scale);
        ours.dc.SelectObject(font);
        EXPECT_EQ(QoDrawsLinesByWords(ours.dc), step.byWords);
        ours.dc.SetBkMode(TRANSPARENT);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const int y = 4 + int(i) * kLineHeight;
            ours.dc.SetTextColor(RGB(0, 0, 40 * int(i)));
            ours.dc.TextOut(4, y, lines[i].c_str(), int(lines[i].size()));
            wxDC* wx = theirs.dc.QoGetWxDC();
            wx->SetFont(static_cast<HFONT>(font->m_hObject)->font);
            wx->SetTextForeground(QoWxColour(RGB(0, 0, 40 * int(i))));
            wx->GetGraphicsContext()->DrawText(QoWxString(lines[i].c_str(), (long long)lines[i].size()), 4,
                                               y);
        }
        ours.dc.SelectStockObject(SYSTEM_FONT);
        for (QoMemorySurface* surface : {&ours, &theirs})
            surface->dc.QoGetWxDC()->SetUserScale(1.0, 1.0);
        const wxImage ourImage = ours.Image();
        EXPECT_EQ(Differences(ourImage, theirs.Image()), 0);
        EXPECT_GT(Ink(ourImage), 1000);
    }
    for (CFont* font : fonts)
        delete font;
}

// Lines drawn in cells, each clipped to its cell after the cell is filled: a line inside its cell
// and a line running past its right edge, in turn. The picture equals the lines drawn unclipped
// with everything right of each cell painted out.
TEST(DcTextLayouts, LinesClippedToTheirCells)
{
    const std::u16string texts[] = {u"short", u"a line far longer than its cell is wide", u"Wij",
                                    u"jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj"};
    constexpr int kCellWidth = 120;
    constexpr int kRows = 12;
    CFont* made = MakeFont(kFonts[0]);
    QoMemorySurface clipped(400, kRows * kLineHeight);
    QoMemorySurface reference(400, kRows * kLineHeight);
    for (QoMemorySurface* surface : {&clipped, &reference})
    {
        surface->dc.SelectObject(made);
        surface->dc.SetBkMode(TRANSPARENT);
        surface->dc.SetTextColor(RGB(0, 0, 160));
    }
    for (int row = 0; row < kRows; ++row)
    {
        const std::u16string& text = texts[size_t(row) % std::size(texts)];
        const CRect cell(2, row * kLineHeight, 2 + kCellWidth, (row + 1) * kLineHeight);
        const int saved = clipped.dc.SaveDC();
        clipped.dc.IntersectClipRect(&cell);
        clipped.dc.FillSolidRect(&cell, RGB(230, 240, 255));
        clipped.dc.TextOut(cell.left + 2, cell.top + 4, text.c_str(), int(text.size()));
        clipped.dc.RestoreDC(saved);
        reference.dc.FillSolidRect(&cell, RGB(230, 240, 255));
        reference.dc.TextOut(cell.left + 2, cell.top + 4, text.c_str(), int(text.size()));
        reference.dc.FillSolidRect(cell.right, cell.top, 400 - cell.right, kLineHeight, kWhite);
    }
    for (QoMemorySurface* surface : {&clipped, &reference})
        surface->dc.SelectStockObject(SYSTEM_FONT);
    const wxImage image = clipped.Image();
    EXPECT_EQ(Differences(image, reference.Image()), 0);
    EXPECT_GT(Ink(image), 1000);
    delete made;
}

// A window drawing the lines through the layer in its upper half and as the toolkit does in its
// lower half.
class LinesWindow : public CWnd
{
public:
    static constexpr int kWidth = 1200;
    static int Half() { return int(Lines().size()) * kLineHeight + 8; }
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, kWhite);
        DrawLines(dc, *font, 4, 4, false);
        DrawLines(dc, *font, 4, Half() + 4, true);
        ++paints;
    }
    CFont* font = nullptr;
    int paints = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LinesWindow, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// On a window's surface too, painted once and then again from the kept layouts.
TEST(DcTextLayouts, WindowPaintsAreTheToolkitsOwn)
{
    const int half = LinesWindow::Half();
    for (const FontCase& font : {kFonts[0], kFonts[3]})
    {
        SCOPED_TRACE(font.name);
        LinesWindow window;
        window.font = MakeFont(font);
        ASSERT_TRUE(window.CreateEx(0, nullptr, u"lines", WS_POPUP | WS_VISIBLE,
                                    CRect(0, 0, LinesWindow::kWidth, 2 * half), nullptr, 0));
        ASSERT_TRUE(QoPumpUntil([&] { return window.paints > 0; }));
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            const int before = window.paints;
            window.Invalidate();
            window.UpdateWindow();
            ASSERT_TRUE(QoPumpUntil([&] { return window.paints > before; }));
            QoPumpFor(50);
            const wxImage image = QoGrabClient(window);
            const wxImage upper = image.GetSubImage(wxRect(0, 0, LinesWindow::kWidth, half));
            const wxImage lower = image.GetSubImage(wxRect(0, half, LinesWindow::kWidth, half));
            EXPECT_EQ(Differences(upper, lower), 0);
            EXPECT_GT(Ink(upper), 1000);
        }
        window.DestroyWindow();
        delete window.font;
    }
}
} // namespace
} // namespace qo_dc_text_layout_test
