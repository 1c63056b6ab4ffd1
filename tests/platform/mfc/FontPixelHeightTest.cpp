// Fonts made by pixel height: the point size the process's font tables find must be the one the
// toolkit's own search finds (wxFontInfo with a pixel size), and a font made through the layer must
// measure as one made with that search, whatever order the heights are asked in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/dcmemory.h>

#include "platform/mfc/GdiObjects.h"
#include "tests/support/GuiTestSupport.h"

namespace qo_font_pixel_height_test
{
namespace
{
struct StyleCase
{
    const char* face;
    bool bold;
    bool italic;
};

const StyleCase kStyles[] = {
    {"Liberation Sans", false, false},   {"Liberation Sans", true, false}, {"Liberation Serif", false, true},
    {"Liberation Mono", false, false},   {"DejaVu Sans", true, true},      {"URW Gothic", false, false},
    {"No Such Face Here", false, false},
};

// Heights out of order, so that a height is also found from the measurements of higher and of
// lower ones.
const int kHeights[] = {12, 1, 40, 11, 13, 2, 100, 9, 16, 24, 10, 14, 5, 64, 8, 20, 7, 33};

QoFontStyle StyleOf(const StyleCase& c)
{
    QoFontStyle style;
    style.face = c.face;
    style.bold = c.bold;
    style.italic = c.italic;
    return style;
}

// The font the toolkit's own search makes.
wxFont ToolkitFont(const QoFontStyle& style, int pixelHeight)
{
    return QoFontOfStyle(style, wxFontInfo(wxSize(0, pixelHeight)));
}

TEST(FontPixelHeight, TheFoundPointSizeIsTheToolkitSearchsForEveryFaceAndHeight)
{
    for (const StyleCase& c : kStyles)
        for (int height : kHeights)
        {
            const QoFontStyle style = StyleOf(c);
            const wxFont expected = ToolkitFont(style, height);
            const wxFont found = QoFontOfPixelHeight(style, height);
            EXPECT_EQ(found.GetPointSize(), expected.GetPointSize()) << c.face << " " << height;
            EXPECT_EQ(found.GetNativeFontInfoDesc(), expected.GetNativeFontInfoDesc())
                << c.face << " " << height;
            EXPECT_EQ(found.GetUnderlined(), expected.GetUnderlined());
            // Asked again: the same answer from the tables.
            EXPECT_EQ(QoFontOfPixelHeight(style, height).GetNativeFontInfoDesc(),
                      expected.GetNativeFontInfoDesc());
        }
}

// The lined fonts share the sizes found for the plain style (asked for by the test above, or, for
// most bold styles, not at all before): each still gets the toolkit search's size, with its lines.
TEST(FontPixelHeight, UnderlinedAndStruckOutFontsKeepTheirLines)
{
    struct Lines
    {
        const char* face;
        bool underlined;
        bool strikethrough;
    };
    const Lines cases[] = {
        {"Liberation Sans", true, true},
        {"Liberation Sans", true, false},
        {"Liberation Serif", false, true},
        {"Liberation Mono", true, false},
    };
    for (const Lines& c : cases)
        for (const bool bold : {false, true})
            for (int height : kHeights)
            {
                QoFontStyle style;
                style.face = c.face;
                style.bold = bold;
                style.underlined = c.underlined;
                style.strikethrough = c.strikethrough;
                const wxFont expected = ToolkitFont(style, height);
                const wxFont found = QoFontOfPixelHeight(style, height);
                EXPECT_EQ(found.GetPointSize(), expected.GetPointSize()) << c.face << " " << height;
                EXPECT_EQ(c.underlined, found.GetUnderlined()) << c.face << " " << height;
                EXPECT_EQ(c.strikethrough, found.GetStrikethrough()) << c.face << " " << height;
                if (c.underlined)
                {
                    style.underlined = style.strikethrough = false;
                    EXPECT_EQ(QoFontOfPixelHeight(style, height).GetPointSize(), expected.GetPointSize())
                        << "plain after lined " << c.face << " " << height;
                }
            }
}

// What a font made with the toolkit's search measured: the layer's measurement as it was made for
// every font, and for a positive height (a cell height) the same search for the cell.
struct Measured
{
    std::string description;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
};

Measured MeasureToolkitFont(const wxFont& font)
{
    Measured out;
    wxBitmap scratch(8, 8, 24);
    wxMemoryDC dc(scratch);
    QoUseScreenFontOptions(dc);
    dc.SetFont(font);
    const wxFontMetrics metrics = dc.GetFontMetrics();
    out.description = std::string(font.GetNativeFontInfoDesc().utf8_str());
    out.ascent = metrics.ascent;
    out.descent = metrics.descent;
    out.internalLeading = std::max(0, metrics.ascent + metrics.descent - font.GetPixelSize().GetHeight());
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetTextExtent("x", &w, &h);
    out.averageWidth = metrics.averageWidth > 0 ? metrics.averageWidth : w;
    dc.GetTextExtent("W", &w, &h);
    out.maxWidth = std::max<int>(w, out.averageWidth);
    return out;
}

Measured ToolkitFontOfLog(const LOGFONTW& log)
{
    const int height = log.lfHeight == 0 ? -12 : log.lfHeight;
    const int em = height < 0 ? -height : height;
    QoFontStyle style;
    style.face = QoMapFaceName(log.lfFaceName);
    style.bold = log.lfWeight >= 600;
    style.italic = log.lfItalic != 0;
    style.underlined = log.lfUnderline != 0;
    style.strikethrough = log.lfStrikeOut != 0;
    wxFont font = ToolkitFont(style, em);
    Measured measured = MeasureToolkitFont(font);
    if (height > 0 && measured.ascent + measured.descent != height && measured.ascent + measured.descent > 0)
    {
        int scaled = std::max(1, int((long long)em * height / (measured.ascent + measured.descent)));
        font.SetPixelSize(wxSize(0, scaled));
        measured = MeasureToolkitFont(font);
        while (scaled > 1 && measured.ascent + measured.descent > height)
        {
            font.SetPixelSize(wxSize(0, --scaled));
            measured = MeasureToolkitFont(font);
        }
    }
    return measured;
}

TEST(FontPixelHeight, FontsMadeThroughTheLayerMeasureAsTheToolkitSearchsFonts)
{
    struct LogCase
    {
        const char16_t* face;
        LONG height;
        LONG weight;
        BYTE italic;
    };
    const LogCase cases[] = {
        {u"MS Shell Dlg", -11, FW_NORMAL, 0},
        {u"MS Shell Dlg", -11, FW_NORMAL, 0},
        {u"Arial", -12, FW_BOLD, 0},
        {u"Tahoma", -9, FW_NORMAL, 0},
        {u"Times New Roman", -15, FW_NORMAL, 1},
        {u"Courier New", 16, FW_NORMAL, 0},
        {u"Arial", 13, FW_BOLD, 0},
        {u"Arial", 0, FW_NORMAL, 0},
        {u"DejaVu Sans Mono", 30, FW_NORMAL, 1},
        {u"Arial", 2, FW_NORMAL, 0},
        {u"Arial", -2048, FW_NORMAL, 0},
    };
    for (const LogCase& c : cases)
    {
        LOGFONTW log{};
        log.lfHeight = c.height;
        log.lfWeight = c.weight;
        log.lfItalic = c.italic;
        std::char_traits<char16_t>::copy(log.lfFaceName, c.face,
                                         std::char_traits<char16_t>::length(c.face) + 1);
        const Measured expected = ToolkitFontOfLog(log);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&log));
        const auto* made = static_cast<const HFONT__*>(font.GetSafeHandle());
        const std::string label = std::string(QoWxString(c.face).utf8_str()) + " " + std::to_string(c.height);
        EXPECT_EQ(std::string(made->font.GetNativeFontInfoDesc().utf8_str()), expected.description) << label;
        EXPECT_EQ(made->ascent, expected.ascent) << label;
        EXPECT_EQ(made->descent, expected.descent) << label;
        EXPECT_EQ(made->internalLeading, expected.internalLeading) << label;
        EXPECT_EQ(made->averageWidth, expected.averageWidth) << label;
        EXPECT_EQ(made->maxWidth, expected.maxWidth) << label;
        TEXTMETRICW metrics{};
        QoMemorySurface surface(4, 4);
        CFont* old = surface.dc.SelectObject(&font);
        surface.dc.GetTextMetrics(&metrics);
        surface.dc.SelectObject(old);
        EXPECT_EQ(metrics.tmAscent, expected.ascent) << label;
        EXPECT_EQ(metrics.tmHeight, expected.ascent + expected.descent) << label;
    }
}
} // namespace
} // namespace qo_font_pixel_height_test
