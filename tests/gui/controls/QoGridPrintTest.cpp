// Printing a grid through its view: column pages across and row pages down, the header row and
// column repeated on every page, cells moved whole to the next page, the fit to the page width;
// the pages are read back from PDF with poppler.

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "gui/controls/QoGridView.h"
#include "platform/mfc/PrintDc.h"
#include "platform/mfc/PrintPreview.h"
#include "tests/gui/controls/CatalogueRows.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PeerOutput.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace qo_grid_print_test
{
namespace fs = std::filesystem;

// Columns 100 wide, rows 20 high, the header column 60 wide; every text one word.
class SizedView : public QoGridTextView
{
public:
    int GetSize(int index, bool vertical) override
    {
        if (vertical)
            return 20;
        return index < 0 ? 60 : width;
    }
    int width = 100;
};

struct Table
{
    Table(int columns, int rows) : cells(columns, rows, 1, 1)
    {
        cells.m_custom = &view;
        view.Attach(&cells);
        cells.At(-1, -1) = u"X";
        for (int c = 0; c < columns; ++c)
            cells.At(c, -1) = u"C" + Text(c);
        for (int r = 0; r < rows; ++r)
        {
            cells.At(-1, r) = u"R" + Text(r);
            for (int c = 0; c < columns; ++c)
                cells.At(c, r) = u"r" + Text(r) + u"c" + Text(c);
        }
    }
    static std::u16string Text(int n)
    {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }
    SizedView view;
    QoTestTextCells cells;
};

std::set<std::string> PageWords(const std::string& pdf, int page)
{
    const std::string text = QoRunPeer("pdftotext -raw -f " + std::to_string(page) + " -l " +
                                       std::to_string(page) + " '" + pdf + "' - 2>/dev/null");
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

// A frame with a grid view; the view owns the grid.
struct Printer
{
    explicit Printer(QoGridCell& cells, CSize size, CSize fixed = CSize(1, 1))
    {
        frame.CreateEx(0, nullptr, u"grid print", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0);
        view = std::make_unique<QoGridView>();
        grid = new QoGrid;
        view->SetGrid(grid);
        cells.Attach(grid);
        created = grid->Create(&frame, CRect(0, 0, 480, 380), true, true, 1, true) != FALSE;
        grid->SetFixedCount(fixed);
        grid->SetSize(size);
    }
    ~Printer()
    {
        view.reset();
        frame.DestroyWindow();
    }
    void Print(const std::string& pdf)
    {
        QoSetPrintOutputPath(pdf);
        view->OnFilePrint();
        QoSetPrintOutputPath("");
    }
    CWnd frame;
    std::unique_ptr<QoGridView> view;
    QoGrid* grid = nullptr;
    bool created = false;
};

bool HavePoppler()
{
    return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

TEST(QoGridPrint, PagesRunAcrossThenDownWithTheHeadersRepeated)
{
    if (!HavePoppler())
        QO_SKIP_OR_FAIL_UNDER_CI() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    // A4 at 96 pixels to the inch is 793 x 1122 units: past the header column (60 and a line), 7
    // columns of 101 fit across and 52 rows of 21 down (past the header row).
    const int columns = 18;
    const int rows = 80;
    Table table(columns, rows);
    Printer printer(table.cells, CSize(columns, rows));
    ASSERT_TRUE(printer.created);
    TempFolder folder;
    const std::string pdf = folder / "grid.pdf";
    printer.Print(pdf);
    ASSERT_EQ(printer.view->GetColumnPages(), 3);
    ASSERT_EQ(printer.view->GetRowPages(), 2);
    EXPECT_EQ(printer.view->GetPages(false).first, (std::vector<int>{0, 7, 14}));
    EXPECT_EQ(printer.view->GetPages(false).count, (std::vector<int>{7, 7, 4}));
    EXPECT_EQ(printer.view->GetPages(true).first, (std::vector<int>{0, 52}));
    EXPECT_EQ(QoPdfPageCount(pdf), 6);
    // Each page holds its block of cells, its column and row headers and the corner: nothing else,
    // nothing twice over the document.
    std::map<std::string, int> seen;
    for (int page = 1; page <= 6; ++page)
    {
        SCOPED_TRACE(page);
        const int columnPage = (page - 1) % 3;
        const int rowPage = (page - 1) / 3;
        std::set<std::string> expected{"X"};
        const int c0 = columnPage * 7;
        const int r0 = rowPage * 52;
        for (int c = c0; c < std::min(columns, c0 + 7); ++c)
            expected.insert("C" + std::to_string(c));
        for (int r = r0; r < std::min(rows, r0 + 52); ++r)
        {
            expected.insert("R" + std::to_string(r));
            for (int c = c0; c < std::min(columns, c0 + 7); ++c)
                expected.insert("r" + std::to_string(r) + "c" + std::to_string(c));
        }
        const std::set<std::string> words = PageWords(pdf, page);
        EXPECT_EQ(words, expected);
        for (const std::string& word : words)
            ++seen[word];
    }
    // Page 4 is column page 0 of row page 1.
    const std::set<std::string> fourth = PageWords(pdf, 4);
    EXPECT_EQ(fourth.count("r52c0"), 1u);
    EXPECT_EQ(fourth.count("r0c0"), 0u);
    EXPECT_EQ(fourth.count("C0"), 1u);
    for (const auto& [word, count] : seen)
        if (word[0] == 'r')
        {
            EXPECT_EQ(count, 1) << word;
        }
    // The grid is as it was.
    EXPECT_FALSE(printer.grid->IsPrinting());
    EXPECT_EQ(printer.grid->GetFirstVisible(), (QoGridCellPos{0, 0}));
}

TEST(QoGridPrint, FitModeBitZeroPutsEveryColumnOnThePageWidth)
{
    if (!HavePoppler())
        QO_SKIP_OR_FAIL_UNDER_CI() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    const int columns = 18;
    const int rows = 300;
    Table table(columns, rows);
    Printer printer(table.cells, CSize(columns, rows));
    ASSERT_TRUE(printer.created);
    printer.grid->SetPrintFitMode(1);
    TempFolder folder;
    const std::string pdf = folder / "fit.pdf";
    printer.Print(pdf);
    EXPECT_EQ(printer.view->GetColumnPages(), 1);
    // Shrunk by the width: more rows fit a page, and they continue on further pages.
    const int rowPages = printer.view->GetRowPages();
    EXPECT_GT(rowPages, 1);
    EXPECT_LT(rowPages, (rows + 51) / 52);
    EXPECT_EQ(QoPdfPageCount(pdf), rowPages);
    for (int page = 1; page <= rowPages; ++page)
    {
        const std::set<std::string> words = PageWords(pdf, page);
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(words.count("C" + std::to_string(c)), 1u) << "page " << page << " column " << c;
    }
    std::set<std::string> all;
    for (int page = 1; page <= rowPages; ++page)
        for (const std::string& word : PageWords(pdf, page))
            all.insert(word);
    EXPECT_EQ(all.count("r299c17"), 1u);
    EXPECT_EQ(all.count("r0c0"), 1u);
}

// Marked records only: every fourth row is marked; the marked rows follow one another under the
// header row, 52 to a page, each once, and no unmarked row is printed.
TEST(QoGridPrint, MarkedRecordsOnlyPrintOneAfterAnother)
{
    if (!HavePoppler())
        QO_SKIP_OR_FAIL_UNDER_CI() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    const int columns = 3;
    const int rows = 300;
    Table table(columns, rows);
    Printer printer(table.cells, CSize(columns, rows));
    ASSERT_TRUE(printer.created);
    // The marks without a mark column: the first column keeps its texts.
    std::vector<int> marked;
    for (int r = 0; r < rows; r += 4)
    {
        printer.grid->MarkCell(QoGridCellPos{0, r}, true);
        marked.push_back(r);
    }
    printer.grid->SetPrintMarkedOnly(true);
    TempFolder folder;
    const std::string pdf = folder / "marked.pdf";
    printer.Print(pdf);
    ASSERT_EQ(printer.view->GetRowPages(), 2);
    ASSERT_EQ(QoPdfPageCount(pdf), 2);
    for (int page = 1; page <= 2; ++page)
    {
        SCOPED_TRACE(page);
        std::set<std::string> expected{"X", "C0", "C1", "C2"};
        for (size_t k = (page - 1) * 52; k < std::min(marked.size(), size_t(page) * 52); ++k)
        {
            const std::string r = std::to_string(marked[k]);
            expected.insert("R" + r);
            for (int c = 0; c < columns; ++c)
                expected.insert("r" + r + "c" + std::to_string(c));
        }
        EXPECT_EQ(PageWords(pdf, page), expected);
    }
    // One after another: the lines of the first page are the header and the marked rows in order.
    const std::string text = QoRunPeer("pdftotext -raw -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '\f')
            lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "R0 r0c0 r0c1 r0c2");
    EXPECT_EQ(lines[2], "R4 r4c0 r4c1 r4c2");
    // Unmarked, the same grid prints every row again.
    printer.grid->SetPrintMarkedOnly(false);
    const std::string all = folder / "all.pdf";
    printer.Print(all);
    EXPECT_EQ(printer.view->GetRowPages(), (rows + 51) / 52);
}

TEST(QoGridPrint, CellsWiderThanAPageAreCutOrMovedByThePageLimit)
{
    struct Case
    {
        const char* name;
        int limit;
        int width;
        std::vector<int> firsts;
        std::vector<int> offsets;
    };
    // Past the 61 units of the header column 732 are left on a page.
    const Case cases[] = {
        // Cut at the edge: every page full, the cut column going on at the part printed.
        {"cut, columns of 301", QoGrid::kPrintCutCells, 300, {0, 2, 4}, {0, 130, 260}},
        // Moved whole: two columns a page.
        {"moved, columns of 301", 0, 300, {0, 2, 4}, {0, 0, 0}},
        // A column wider than the page is cut whatever the limit, and goes on at the part printed.
        {"moved, a column of 1001", 0, 1000, {0, 0, 1, 1}, {0, 732, 0, 732}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Table table(c.width == 1000 ? 2 : 6, 3);
        table.view.width = c.width;
        Printer printer(table.cells, CSize(c.width == 1000 ? 2 : 6, 3));
        ASSERT_TRUE(printer.created);
        printer.grid->SetPrintPageLimit(c.limit, 0);
        CDC dc;
        ASSERT_TRUE(QoCreatePrinterInfoDC(dc));
        CPrintInfo info;
        ASSERT_TRUE(printer.view->StartPagination(&dc, &info));
        for (UINT page = 1; page <= 20 && printer.view->GetColumnPages() == 0; ++page)
        {
            info.m_nCurPage = page;
            printer.view->PaginateUpTo(&dc, &info);
        }
        std::vector<int> firsts = printer.view->GetPages(false).first;
        std::vector<int> offsets = printer.view->GetPages(false).offset;
        if (c.limit == QoGrid::kPrintCutCells)
        {
            // The cut pages go on until the last column is done: compare the first three.
            firsts.resize(std::min<size_t>(firsts.size(), 3));
            offsets.resize(firsts.size());
        }
        EXPECT_EQ(firsts, c.firsts);
        EXPECT_EQ(offsets, c.offsets);
        printer.grid->SetPrintDC(nullptr);
    }
}

TEST(QoGridPrint, TheConformanceCatalogueGridRepeatsItsHeaderRowOnEveryPage)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        QO_SKIP_OR_FAIL_UNDER_CI() << "the XML conformance suite is not in " << root;
    if (!HavePoppler())
        QO_SKIP_OR_FAIL_UNDER_CI() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    const std::vector<qo_catalogue_rows::RealRow> rows = qo_catalogue_rows::LoadCatalogues(root);
    ASSERT_GT(rows.size(), 1000u);
    // ID as the header column; type, sections, URI and description across.
    QoTestTextCells cells(4, int(rows.size()), 1, 1);
    const std::u16string header[5] = {u"ID", u"Type", u"Sections", u"URI", u"Description"};
    for (int c = -1; c < 4; ++c)
        cells.At(c, -1) = header[c + 1];
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = -1; c < 4; ++c)
            cells.At(c, int(r)) = rows[r].cells[c + 1];
    class Widths : public QoGridTextView
    {
    public:
        int GetSize(int index, bool vertical) override
        {
            static constexpr int kWidths[5] = {150, 70, 90, 330, 500};
            return vertical ? QoGridTextView::GetSize(index, true) : kWidths[index + 1];
        }
    } view;
    view.Attach(&cells);
    cells.m_custom = &view;
    Printer printer(cells, CSize(4, int(rows.size())));
    ASSERT_TRUE(printer.created);
    TempFolder folder;
    const std::string pdf = folder / "xmlconf.pdf";
    printer.Print(pdf);
    const int columnPages = printer.view->GetColumnPages();
    const int rowPages = printer.view->GetRowPages();
    EXPECT_EQ(columnPages, 2) << "the description goes to a page of its own";
    EXPECT_GT(rowPages, 10);
    ASSERT_EQ(QoPdfPageCount(pdf), columnPages * rowPages);
    // The header row is drawn first on each page: its cells make the page's first line.
    for (int page = 1; page <= columnPages * rowPages; ++page)
    {
        const std::string text = QoRunPeer("pdftotext -raw -f " + std::to_string(page) + " -l " +
                                           std::to_string(page) + " '" + pdf + "' - 2>/dev/null");
        const std::string line = text.substr(0, text.find('\n'));
        const bool first = (page - 1) % columnPages == 0;
        EXPECT_EQ(line, first ? "ID Type Sections URI" : "ID Description") << "page " << page;
    }
    // The last row's id is on the last row page, in its header column.
    const std::u16string& lastId = rows.back().cells[0];
    EXPECT_EQ(PageWords(pdf, columnPages * rowPages).count(std::string(lastId.begin(), lastId.end())), 1u);
}
} // namespace qo_grid_print_test
