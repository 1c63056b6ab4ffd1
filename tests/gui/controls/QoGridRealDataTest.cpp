// Grids over real documents, read with the project's parser: the test catalogues of the XML
// conformance suite (a row per test) and the elements of the schema.org vocabulary (a tall grid).
// Each state is checked on the screen and left as a PNG picture in the build folder.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "platform/win32/PathText.h"
#include "tests/gui/controls/CatalogueRows.h"
#include "tests/gui/controls/GridTestSupport.h"
#include "tests/support/XmlconfCollections.h"
#include "tests/support/TestPaths.h"

namespace
{
namespace fs = std::filesystem;
using qo_catalogue_rows::AllText;
using qo_catalogue_rows::LoadCatalogues;
using qo_catalogue_rows::RealRow;

// Column layout and looks of the catalogue grid: the id as fixed first column, the type centred,
// the sections right-aligned, the description wrapped with the row as high as its text.
class CatalogueView : public QoGridTextView
{
public:
    // Indexed by column + 1, so the fixed column -1 takes 90 and column 3, the description, takes
    // 330. Together they make 700, the width the catalogue test gives the grid window.
    static constexpr int kWidths[5] = {90, 60, 70, 150, 330};

    int GetSize(int index, bool vertical) override
    {
        if (!vertical)
            return kWidths[index + 1];
        // The base height is the least a row gets; a description can raise it but not lower it.
        int height = QoGridTextView::GetSize(index, true);
        // The header row, index -1, has no wrapped description and keeps the base height.
        if (index >= 0)
        {
            QoGridCellPos cell{3, index};
            QoGridMargins m = GetMargins(cell);
            // The text must be measured at the width left between the side margins: with 2 on each
            // side the description wraps at 326, not 330. The top and bottom margins are added
            // afterwards, as the measured height covers the text alone.
            height = std::max(height, GetTextHeight(cell, kWidths[4] - m.left - m.right) + m.top + m.bottom);
        }
        return height;
    }
    int GetLineMode(QoGridCellPos cell) override { return cell.column == 3 && cell.row >= 0 ? 1 : 0; }
    std::pair<int, int> GetAlignment(QoGridCellPos cell) override
    {
        // The header row is tested first, so the headings over columns 0 and 1 do not pick up the
        // alignment of their data. In each pair the first number is horizontal: 0 centres, 1 goes
        // right, -1 left.
        if (cell.row < 0)
            return {0, 0};
        if (cell.column == 0)
            return {0, -1};
        if (cell.column == 1)
            return {1, -1};
        return {-1, -1};
    }
};

// One object answers for the whole grid, finding the text from the position it is given. Column -1
// is slot 0 of a row, and a negative row selects the header texts. Positions are not
// range-checked, so the grid's size must match rows and its fixed column count must stay 1.
class RealCells : public QoGridCell
{
public:
    explicit RealCells(QoGridCellView& view) : m_view(view) {}
    const void* GetData(QoGridCellPos cell, size_t& size) override
    {
        const std::u16string& text = cell.row < 0 ? header[size_t(cell.column + 1)]
                                                  : rows[size_t(cell.row)].cells[size_t(cell.column + 1)];
        // The size is in bytes and takes in the terminating null: "Type" has 4 units of 2 bytes
        // and gives 10.
        size = text.size() * 2 + 2;
        // The pointer leads straight into rows or header, so changing those strings or resizing
        // rows makes it invalid.
        return text.c_str();
    }
    QoGridCellView* GetCellView(QoGridCellPos) override { return &m_view; }

    std::vector<RealRow> rows;
    std::u16string header[5];

private:
    // Held by reference, so the view has to outlive the cells; the tests declare the view first.
    QoGridCellView& m_view;
};

// The checks every screenshot of a grid must pass.
void CheckScreen(QoGrid& grid, QoGridTextView& view, const wxImage& screen, const std::string& name)
{
    SCOPED_TRACE(name);
    screen.SaveFile(QoPictureFolder() + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    CRect client;
    grid.GetClientRect(&client);
    int checked = 0;
    QoGridCellPos first = grid.GetFirstVisible();
    // Both loops walk the fixed cells and then jump from -1 to the first visible one. With one
    // fixed row, first.row 40 and 10 visible rows, r runs -1, 40, 41 up to 49.
    for (int32_t r = -grid.GetFixedCount().cy; r < first.row + grid.GetVisibleCount(true);
         r = r == -1 ? first.row : r + 1)
        for (int32_t c = -grid.GetFixedCount().cx; c < first.column + grid.GetVisibleCount(false);
             c = c == -1 ? first.column : c + 1)
        {
            QoGridCellPos cell{c, r};
            CRect rect = grid.GetVisibleCellRect(cell, false);
            // Cells cut by the client edge are passed over. A cell whose right equals client.right
            // is left out too, because its grid line at that x would lie outside the picture.
            if (rect.right >= client.right || rect.bottom >= client.bottom || rect.left < 0 || rect.top < 0)
                continue;
            COLORREF back = view.GetBackColor(cell);
            auto [right, bottom] = view.GetGridLineColors(cell);
            // The rectangle's right and bottom are exclusive, so the grid lines lie exactly on
            // those coordinates, one pixel past the cell. A failing ASSERT leaves CheckScreen
            // only; the calling test goes on.
            ASSERT_EQ(QoImagePixel(screen, rect.right, rect.top), right) << c << "," << r;
            ASSERT_EQ(QoImagePixel(screen, rect.left, rect.bottom), bottom) << c << "," << r;
            ASSERT_EQ(QoImagePixel(screen, rect.left, rect.top), back) << c << "," << r;
            // The content rectangle is relative to the position GetCellRect reports. It is shifted
            // by the distance to the visible rectangle, or the ink test below would look in the
            // wrong place once the grid has scrolled.
            CRect content = view.GetContentRect(cell);
            content.OffsetRect(rect.left - grid.GetCellRect(cell, false).left,
                               rect.top - grid.GetCellRect(cell, false).top);
            for (int y = rect.top; y < rect.bottom; ++y)
                for (int x = rect.left; x < rect.right; ++x)
                {
                    // Anything that differs from the background counts as ink, antialiased edges
                    // included, and must stay within the margins.
                    if (QoImagePixel(screen, x, y) != back)
                    {
                        ASSERT_TRUE(content.PtInRect(CPoint(x, y)))
                            << "ink outside the content of " << c << "," << r;
                    }
                }
            ++checked;
        }
    // Without this the check would pass on a screen where each cell was skipped.
    EXPECT_GT(checked, 8);
}

// Each test gets a new frame and grid. The test creates the grid window itself, after its cells
// are filled and attached.
class RealDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // If this fails, googletest skips the test body but still runs TearDown.
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"real data", WS_POPUP | WS_VISIBLE, CRect(0, 0, 720, 520),
                                   nullptr, 0));
    }
    void TearDown() override
    {
        // The child window goes before its parent frame.
        grid.DestroyWindow();
        frame.DestroyWindow();
        QoPumpFor(5);
    }
    wxImage Screen()
    {
        // Painting is driven by messages, so the queue has to run before the picture is taken;
        // otherwise it could show the state before the last change.
        QoPumpFor(60);
        return QoGrabClient(grid);
    }

    CWnd frame;
    QoGrid grid;
};

TEST_F(RealDataTest, ConformanceCataloguesAsRowsPerTest)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the XML conformance suite is not in " << root;
    CatalogueView view;
    RealCells cells(view);
    view.Attach(&cells);
    cells.rows = LoadCatalogues(root);
    // Fatal because the lines below read row 0 and select row 3.
    ASSERT_GT(cells.rows.size(), 1000u);
    EXPECT_EQ(cells.rows[0].cells[1], u"valid") << "the first Sun case";
    const std::u16string header[5] = {u"ID", u"Type", u"Sections", u"URI", u"Description"};
    std::copy(std::begin(header), std::end(header), cells.header);
    cells.Attach(&grid);
    ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 700, 500), true, true, 1, true));
    grid.SetFixedCount(CSize(1, 1));
    // The fixed column is not counted here: five texts a row make one fixed column and four
    // others.
    grid.SetSize(CSize(4, int(cells.rows.size())));
    CheckScreen(grid, view, Screen(), "xmlconf-start");

    // Rows of wrapped descriptions are taller than single lines.
    const auto& rows = grid.GetSpanTable(true);
    // The extremes start reversed, so a table with no spans to compare fails the expectation, as
    // does one with equal heights.
    int lowest = INT_MAX;
    int highest = 0;
    for (size_t k = 1; k < rows.size(); ++k)
    {
        lowest = std::min(lowest, rows[k].end - rows[k].start);
        highest = std::max(highest, rows[k].end - rows[k].start);
    }
    EXPECT_GT(highest, lowest);

    grid.SetFocus();
    // Focus is waited for before the picture is taken, as the highlight colour is expected of a
    // grid that has it.
    ASSERT_TRUE(QoPumpUntil([&] { return grid.HasFocus(); }));
    grid.SelectOnly(QoGridCellPos{0, 3}, false);
    wxImage focused = Screen();
    CheckScreen(grid, view, focused, "xmlconf-selected-focused");
    // The selection was made at column 0 and is looked for at column 2, which shows that it
    // extends along the row.
    CRect selected = grid.GetVisibleCellRect(QoGridCellPos{2, 3}, false);
    EXPECT_EQ(QoImagePixel(focused, selected.left, selected.top), GetSysColor(COLOR_HIGHLIGHT));

    CRect corner = grid.GetCellRect(QoGridCellPos{-1, -1}, true);
    for (UINT code : {SB_PAGEDOWN, SB_LINEDOWN, SB_PAGEDOWN})
        grid.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so this moves one step to the right.
    grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    wxImage scrolled = Screen();
    CheckScreen(grid, view, scrolled, "xmlconf-scrolled");
    for (int y = corner.top; y < corner.bottom; ++y)
        for (int x = corner.left; x < corner.right; ++x)
            ASSERT_EQ(QoImagePixel(scrolled, x, y), QoImagePixel(focused, x, y)) << "the fixed corner stays";
    // The earlier picture came after scrolling, where a grid may reuse pixels already drawn.
    // Invalidating the whole client area forces a new drawing to compare it with.
    grid.Invalidate();
    const int width = scrolled.GetWidth();
    EXPECT_EQ(QoImageRow(Screen(), 200, 0, width, 0), QoImageRow(scrolled, 200, 0, width, 0))
        << "a full repaint draws what scrolling showed";
}

// Adds a row for each element in document order, a parent before its children. Depth starts at 0
// for the top element and grows by one with each recursion; other kinds of node are passed over.
void CollectElements(const QoXMLData* node, int depth, std::vector<RealRow>& rows)
{
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (!child->IsElement())
            continue;
        std::string level = std::to_string(depth);
        std::u16string about = child->GetAttributeValue(u"rdf:about", u"");
        // An element without rdf:about shows the target of its rdf:resource instead; with neither,
        // the text stays empty.
        if (about.empty())
            about = child->GetAttributeValue(u"rdf:resource", u"");
        std::u16string text = AllText(child);
        // Keeps long texts to their first 200 UTF-16 units; a text of exactly 200 is left whole.
        if (text.size() > 200)
            text = text.substr(0, 200);
        rows.push_back(
            RealRow{{std::u16string(level.begin(), level.end()), child->GetName(), about, text, u""}});
        CollectElements(child, depth + 1, rows);
    }
}

TEST_F(RealDataTest, SchemaOrgElementsAsATallGrid)
{
    const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "schemaorg-current-https.rdf";
    if (!fs::exists(file))
        GTEST_SKIP() << "the schema.org vocabulary is not in " << file;
    std::ifstream in(file);
    std::stringstream body;
    body << in.rdbuf();
    std::u16string text = QoUTF8ToUTF16(body.str());
    QoXMLDataXMLDocStruct* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLScannerDriver driver(false);
    ASSERT_TRUE(driver.ParseStringIntoXMLData(document, text.c_str(), QoXMLScannerDriver::ProductionDocument,
                                              false, &QoXMLDataInitializer::Instance(), false, true));
    QoTestTextCells* unused = nullptr;
    (void)unused;
    // The plain view is used here, so rows are not measured for wrapped descriptions as in
    // CatalogueView.
    QoGridTextView view;
    RealCells cells(view);
    view.Attach(&cells);
    CollectElements(document, 0, cells.rows);
    // The grid reads from the collected rows, so the document can go before the grid is created.
    document->DeleteSelf();
    ASSERT_GT(cells.rows.size(), 10000u);
    const std::u16string header[5] = {u"#", u"Depth", u"Element", u"About", u"Text"};
    std::copy(std::begin(header), std::end(header), cells.header);
    cells.Attach(&grid);
    ASSERT_TRUE(grid.Create(&frame, CRect(0, 0, 700, 500), true, true, 1, true));
    grid.SetFixedCount(CSize(1, 1));
    grid.SetSize(CSize(4, int(cells.rows.size())));
    CheckScreen(grid, view, Screen(), "schemaorg-start");
    grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // At the bottom the last row is the last visible one: of 10000 rows with 20 visible, the first
    // would be 9980.
    EXPECT_EQ(grid.GetFirstVisible().row + grid.GetVisibleCount(true), int(cells.rows.size()));
    CheckScreen(grid, view, Screen(), "schemaorg-end");
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    grid.GetScrollInfo(SB_VERT, &info);
    // The scroll range counts rows, not pixels, and nMax is inclusive, so it is the index of the
    // last row.
    EXPECT_EQ(info.nMax, int(cells.rows.size()) - 1);
    EXPECT_EQ(info.nPos, grid.GetFirstVisible().row);
}
} // namespace
