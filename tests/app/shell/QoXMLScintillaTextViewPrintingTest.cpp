// The text view printed to a PDF file, read back by poppler's pdftotext and pdfinfo: every line once
// and in order, the pages as many as the layout counts; a selection prints only itself; a page
// range beyond the last page prints nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/stc/stc.h>

#include "app/shell/OntoforgeDoc.h"
#include "app/shell/QoXMLScintillaTextView.h"
#include "platform/mfc/PrintDc.h"
#include "platform/mfc/PrintPreview.h"
#include "tests/app/shell/TextViewFrameFixture.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PeerOutput.h"

namespace
{
// The non-blank lines of the text that pdftotext reads, trimmed; the page header and footer lines
// (the time, the notice and "Page n") are left out.
std::vector<std::string> PdfLines(const std::string& path)
{
    std::istringstream in(QoRunPeer("pdftotext -layout '" + path + "' - 2>/dev/null"));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.find("Page ") != std::string::npos || line.find(':') != std::string::npos)
            continue;
        const size_t first = line.find_first_not_of(" \t\f");
        if (first == std::string::npos)
            continue;
        const size_t last = line.find_last_not_of(" \t\f\r");
        lines.push_back(line.substr(first, last - first + 1));
    }
    return lines;
}

std::vector<std::string> Numbered(int from, int to)
{
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "line %03d <a/>", i);
        lines.push_back(text);
    }
    return lines;
}
} // namespace

class PrintingTest : public TextViewFrameFixture
{
protected:
    PrintingTest() : TextViewFrameFixture(u"PrintingTest", 800, 600) {}

    void SetUp() override
    {
        TextViewFrameFixture::SetUp();
        if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
            QO_SKIP_OR_FAIL_UNDER_CI() << "poppler-utils (pdftotext, pdfinfo) are not installed";
        folder = std::filesystem::temp_directory_path() / ("qo-print-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::u16string text;
        for (const std::string& line : Numbered(1, 150))
            text += std::u16string(line.begin(), line.end()) + u"\n";
        CFrameWnd* frame = OpenTextFrame(text, u"printing.rdf");
        ASSERT_NE(nullptr, frame);
        view = dynamic_cast<QoXMLScintillaTextView*>(frame->GetActiveView());
        ASSERT_NE(nullptr, view);
        // Line numbers would stand beside every printed line.
        view->settings.lineNumberMargin = false;
        view->HideLineNumberMargin();
    }
    void TearDown() override
    {
        QoSetPrintOutputPath(std::string());
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        TextViewFrameFixture::TearDown();
    }

    // The print command's steps with the choices the print dialog would give.
    std::string Print(const char* name, bool selectionOnly, UINT from, UINT to)
    {
        const std::string path = (folder / name).string();
        QoSetPrintOutputPath(path);
        CPrintInfo info;
        info.m_qoSelectionOnly = selectionOnly;
        info.m_qoFromPage = from;
        info.m_qoToPage = to;
        if (!view->OnPreparePrinting(&info))
            return path;
        const CSize page = QoPrintPageSize();
        QoPdfPrintDC dc(info.m_qoOutputPath, page);
        if (!dc.IsOpen())
            return path;
        view->OnBeginPrinting(&dc, &info);
        DOCINFOW document{};
        document.cbSize = sizeof document;
        dc.StartDoc(&document);
        for (UINT number = info.GetMinPage(); number <= info.GetMaxPage() && info.m_bContinuePrinting;
             ++number)
        {
            info.m_nCurPage = number;
            view->OnPrepareDC(&dc, &info);
            if (!info.m_bContinuePrinting)
                break;
            dc.StartPage();
            info.m_rectDraw = CRect(0, 0, page.cx, page.cy);
            view->OnPrint(&dc, &info);
            dc.EndPage();
        }
        dc.EndDoc();
        view->OnEndPrinting(&dc, &info);
        return path;
    }

    std::filesystem::path folder;
    SettingsSandbox sandbox;
    QoXMLScintillaTextView* view = nullptr;
};

TEST_F(PrintingTest, EveryLineOnceInOrderOnTheCountedPages)
{
    // The print command itself.
    const std::string path = (folder / "all.pdf").string();
    QoSetPrintOutputPath(path);
    view->OnFilePrint();
    EXPECT_EQ(Numbered(1, 150), PdfLines(path));
    const std::string text = QoRunPeer("pdftotext -layout '" + path + "' - 2>/dev/null");
    EXPECT_NE(text.find("Page 1"), std::string::npos) << "each page carries its number";
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    const int pages = view->GetPrintPageCount();
    EXPECT_GE(pages, 2) << "150 lines do not fit one page";
    EXPECT_EQ(pages, QoPdfPageCount(path));
}

TEST_F(PrintingTest, ASelectionPrintsOnlyItself)
{
    wxStyledTextCtrl* control = QoScintillaControl(view);
    control->SetSelection(control->PositionFromLine(9), control->PositionFromLine(12));
    const std::string path = Print("selection.pdf", true, 0, 0);
    EXPECT_EQ(Numbered(10, 12), PdfLines(path));
    EXPECT_EQ(1, QoPdfPageCount(path));
    // Without the choice the whole text prints.
    EXPECT_EQ(Numbered(1, 150), PdfLines(Print("whole.pdf", false, 0, 0)));
}

TEST_F(PrintingTest, PageRanges)
{
    Print("count.pdf", false, 0, 0);
    const UINT pages = static_cast<UINT>(view->GetPrintPageCount());
    ASSERT_GE(pages, 2u);
    const std::vector<std::string> all = PdfLines((folder / "count.pdf").string());
    // The second page alone: the lines after the first page's.
    const std::vector<std::string> second = PdfLines(Print("second.pdf", false, 2, 2));
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(1, QoPdfPageCount((folder / "second.pdf").string()));
    const auto at = std::search(all.begin(), all.end(), second.begin(), second.end());
    EXPECT_NE(all.end(), at) << "the second page holds lines of the text in order";
    EXPECT_NE(all.begin(), at) << "and not the first page's";
    // A range beyond the last page prints nothing.
    const std::string beyond = Print("beyond.pdf", false, pages + 1, pages + 3);
    EXPECT_TRUE(PdfLines(beyond).empty());
    EXPECT_LE(QoPdfPageCount(beyond), 1) << "no page of text";
}

#include <wx/image.h>

namespace
{
// The pages of a PDF file as poppler's pdftoppm rasterises them in grey at 96 pixels to the inch,
// one byte a pixel.
struct GreyPage
{
    int width = 0, height = 0;
    std::string pixels;
};

GreyPage ReadPgm(const std::filesystem::path& path)
{
    GreyPage page;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> page.width >> page.height >> maximum;
    in.get();
    if (magic != "P5" || maximum != 255 || page.width <= 0 || page.height <= 0)
        return GreyPage();
    page.pixels.resize(size_t(page.width) * size_t(page.height));
    in.read(page.pixels.data(), std::streamsize(page.pixels.size()));
    return page;
}

// The share of 8 x 8 blocks, over the area both images cover, whose mean grey differs by more than
// a sixth of the scale: the two renderers place and smooth glyph edges a little apart (hinting), a
// line of text that is missing or moved shows.
double InkDifference(const wxImage& image, const GreyPage& page)
{
    constexpr int block = 8;
    const int columns = std::min(image.GetWidth(), page.width) / block;
    const int rows = std::min(image.GetHeight(), page.height) / block;
    long long differing = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            int ours = 0, theirs = 0;
            for (int y = row * block; y < (row + 1) * block; ++y)
                for (int x = column * block; x < (column + 1) * block; ++x)
                {
                    ours += (299 * image.GetRed(x, y) + 587 * image.GetGreen(x, y) + 114 * image.GetBlue(x, y)) / 1000;
                    theirs += static_cast<unsigned char>(page.pixels[size_t(y) * size_t(page.width) + size_t(x)]);
                }
            if (std::abs(ours - theirs) > 42 * block * block)
                ++differing;
        }
    return columns > 0 && rows > 0 ? double(differing) / (double(columns) * double(rows)) : 1.0;
}

// Both pages as pictures for a look when they differ.
void KeepPages(const wxImage& shown, const GreyPage& printed, int number)
{
    const std::string base = ::testing::TempDir() + "preview-page-" + std::to_string(number);
    shown.SaveFile(base + "-preview.png", wxBITMAP_TYPE_PNG);
    std::ofstream out(base + "-printed.pgm", std::ios::binary);
    out << "P5\n" << printed.width << " " << printed.height << "\n255\n" << printed.pixels;
}

// The share of dark pixels of a page: a page with text has some.
double Ink(const GreyPage& page)
{
    long long dark = 0;
    for (char c : page.pixels)
        if (static_cast<unsigned char>(c) < 128)
            ++dark;
    return page.pixels.empty() ? 0.0 : double(dark) / double(page.pixels.size());
}
} // namespace

// The preview's pages, drawn as the preview draws each page before it scales it into its window,
// are the printed ones: as many, and each with the ink of the PDF page that pdftoppm rasterises.
TEST_F(PrintingTest, PreviewPagesEqualThePrintedOnes)
{
    if (std::system("command -v pdftoppm >/dev/null") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "pdftoppm (poppler-utils) is not installed";
    const std::string pdf = Print("preview.pdf", false, 0, 0);
    const int pages = QoPdfPageCount(pdf);
    ASSERT_GE(pages, 2);
    QoRunPeer("pdftoppm -r 96 -gray '" + pdf + "' '" + (folder / "page").string() + "' 2>/dev/null");

    CPreviewView preview;
    ASSERT_TRUE(preview.SetPrintView(view));
    for (int number = 1; number <= pages; ++number)
    {
        std::filesystem::path file;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("page-", 0) == 0 && std::atoi(name.c_str() + 5) == number)
                file = entry.path();
        }
        const GreyPage printed = ReadPgm(file);
        ASSERT_GT(printed.width, 0) << "page " << number << " rasterised";
        const wxImage shown = preview.QoPageImage(UINT(number));
        ASSERT_TRUE(shown.IsOk()) << "the preview has page " << number;
        EXPECT_NEAR(shown.GetWidth(), printed.width, 1);
        EXPECT_NEAR(shown.GetHeight(), printed.height, 1);
        EXPECT_GT(Ink(printed), 0.001) << "page " << number << " holds text";
        const double difference = InkDifference(shown, printed);
        EXPECT_LT(difference, 0.002) << "page " << number;
        if (difference >= 0.002)
            KeepPages(shown, printed, number);
    }
    EXPECT_FALSE(preview.QoPageImage(UINT(pages + 1)).IsOk()) << "no page after the printed ones";
}
