#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/DcTextWidths.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"
#include "tests/support/GuiTestSupport.h"

// Lines of printable ASCII are measured as the sums of their words in a font that acts on nothing
// across a blank. These tests hold those widths against the toolkit's own measure (a whole Pango
// layout of the line) on the labels and comments of real ontologies, in several faces, single lines
// and wrapped, with texts of other scripts among them.

namespace
{
namespace fs = std::filesystem;

std::u16string FromUtf8(const std::string& text)
{
    const wxString wide = wxString::FromUTF8(text.data(), text.size());
    std::u16string out;
    for (wxUniChar c : wide)
    {
        const uint32_t v = c.GetValue();
        if (v >= 0x10000)
        {
            out += char16_t(0xD800 + ((v - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((v - 0x10000) & 0x3FF));
        }
        else
            out += char16_t(v);
    }
    return out;
}

std::string Unescape(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::char_traits<char>::length(from), to);
    return text;
}

// Every line of every label and comment of the shared ontologies, as it stands (blanks included),
// once each; and a few lines of other scripts, alone and beside ASCII.
std::vector<std::u16string> OntologyLines()
{
    std::set<std::u16string> lines = {
        u"Gr\u00f6\u00dfe property",     u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac label",
        u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439 \u0442\u0435\u043a\u0441\u0442 and text",
        u"\u0639\u0631\u0628\u064a text", u"\u65e5\u672c\u8a9e text \u3067\u3059",
        u"e\u0301t\u00e9 combined",       u"emoji \U0001F600 in a label",
        u"AV To Ty Wa yo",               u"  two  blanks  between  ",
        u"123 456",                      u"(a) [b] {c}",
    };
    const fs::path folder = fs::path(QO_TESTDATA_DIR) / "ontologies";
    if (!fs::exists(folder))
        return {};
    const std::regex element(R"(<rdfs:(label|comment)[^>]*>([^<]*)</rdfs:\1>)");
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string extension = entry.path().extension().string();
        if (extension != ".rdf" && extension != ".rdfs" && extension != ".owl")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string content = buffer.str();
        for (auto it = std::sregex_iterator(content.begin(), content.end(), element); it != std::sregex_iterator();
             ++it)
        {
            std::istringstream text(Unescape((*it)[2].str()));
            std::string line;
            while (std::getline(text, line))
                if (!line.empty() && line.size() < 2000)
                    lines.insert(FromUtf8(line));
        }
    }
    return {lines.begin(), lines.end()};
}

bool PrintableAscii(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7E; });
}

// DrawText's line layout with the toolkit's measure of each piece.
class ToolkitMeasure : public QoDrawTextMeasure
{
public:
    explicit ToolkitMeasure(CDC& dc) : m_dc(dc) {}
    int Width(std::u16string_view text) const override
    {
        return text.empty() ? 0 : int(m_dc.GetTextExtent(text.data(), int(text.size())).cx);
    }
    int LineHeight() const override { return int(m_dc.GetTextExtent(u"x", 1).cy); }
    int AverageCharWidth() const override { return 6; }

private:
    CDC& m_dc;
};

struct FaceCase
{
    const char16_t* face;
    int height;
    int weight;
    bool byWords; // the face acts on nothing across a blank
    int every;    // every how manieth line is measured
};

class DcWordWidths : public testing::TestWithParam<FaceCase>
{
};

// The case's face selected into the surface.
bool SelectFace(QoMemorySurface& surface, CFont& font, const FaceCase& c)
{
    LOGFONTW log{};
    log.lfHeight = c.height;
    log.lfWeight = c.weight;
    std::char_traits<char16_t>::copy(log.lfFaceName, c.face, std::char_traits<char16_t>::length(c.face) + 1);
    if (!font.CreateFontIndirect(&log))
        return false;
    surface.dc.SelectObject(&font);
    return true;
}

TEST_P(DcWordWidths, LinesMeasureAsTheToolkitMeasuresThem)
{
    const std::vector<std::u16string> lines = OntologyLines();
    if (lines.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no shared ontologies";
    const FaceCase& c = GetParam();
    QoMemorySurface surface(200, 100);
    CFont font;
    ASSERT_TRUE(SelectFace(surface, font, c));
    EXPECT_EQ(QoMeasuresLinesByWords(surface.dc), c.byWords);
    size_t ascii = 0;
    size_t other = 0;
    for (size_t i = 0; i < lines.size(); i += size_t(c.every))
    {
        const std::u16string& line = lines[i];
        (PrintableAscii(line) ? ascii : other) += 1;
        const int expected = int(surface.dc.GetTextExtent(line.c_str(), int(line.size())).cx);
        CRect rect(0, 0, 1, 1);
        surface.dc.DrawText(line.c_str(), int(line.size()), &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        ASSERT_EQ(rect.Width(), expected) << std::string(line.begin(), line.end());
    }
    EXPECT_GT(ascii, 100u);
    EXPECT_GT(other, 5u);
    surface.dc.SelectStockObject(SYSTEM_FONT);
}

// Wrapped as a diagram wraps its comments: the same lines, breaks and widths as with the toolkit's
// measure of every piece.
TEST_P(DcWordWidths, WrappedLinesBreakAsWithTheToolkitsWidths)
{
    const std::vector<std::u16string> lines = OntologyLines();
    if (lines.empty())
        QO_SKIP_OR_FAIL_UNDER_CI() << "no shared ontologies";
    const FaceCase& c = GetParam();
    QoMemorySurface surface(200, 100);
    CFont font;
    ASSERT_TRUE(SelectFace(surface, font, c));
    const ToolkitMeasure toolkit(surface.dc);
    const UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
    for (size_t i = 0; i < lines.size(); i += size_t(c.every) * 4)
        for (int width : {80, 200})
        {
            const std::u16string& line = lines[i];
            int widest = 0;
            const std::vector<QoDrawTextLine> expected = QoLayoutDrawText(line, width, format, toolkit);
            for (const QoDrawTextLine& each : expected)
                widest = std::max(widest, each.width);
            CRect rect(0, 0, width, 0);
            surface.dc.DrawText(line.c_str(), int(line.size()), &rect, format | DT_CALCRECT);
            ASSERT_EQ(rect.Width(), widest) << std::string(line.begin(), line.end()) << " in " << width;
            ASSERT_EQ(rect.Height(), int(expected.size()) * toolkit.LineHeight())
                << std::string(line.begin(), line.end()) << " in " << width;
        }
    surface.dc.SelectStockObject(SYSTEM_FONT);
}

// Liberation Sans kerns pairs with the blank: its lines are measured whole.
INSTANTIATE_TEST_SUITE_P(Faces, DcWordWidths,
                         testing::Values(FaceCase{u"DejaVu Sans", -12, FW_NORMAL, true, 1},
                                         FaceCase{u"DejaVu Sans", -12, FW_BOLD, true, 3},
                                         FaceCase{u"DejaVu Serif", -15, FW_NORMAL, true, 5},
                                         FaceCase{u"DejaVu Sans Mono", -13, FW_NORMAL, true, 5},
                                         FaceCase{u"Liberation Sans", -12, FW_NORMAL, false, 5},
                                         FaceCase{u"Nimbus Sans", -14, FW_NORMAL, true, 5}));
} // namespace
