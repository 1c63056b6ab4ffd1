#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/controls/QoDialogLayout.h"
#include "gui/controls/QoDialogLayoutTables.h"
#include "tests/gui/controls/DialogLayoutTestSupport.h"
#include "tests/gui/controls/GridTestSupport.h"

// The start-up layouts over controls at hand-made design rectangles: every expected rectangle below
// is the design rectangle moved and grown as the layout's tree says, worked out by hand.

namespace
{
constexpr int kGrid = 0xFFFF; // the table dialogs' grid, put in place of control 15559

struct Step
{
    int dx;
    int dy;
    std::map<int, CRect> expected; // controls not listed stay at their design rectangles
};

struct TableCase
{
    const char* name;
    std::function<QoDialogLayout&()> layout;
    CSize client;
    std::map<int, CRect> design;
    int page;             // page of switch -1 to select, or -2 for none
    bool hiddenGrid;      // 15559 is a hidden placeholder that a grid replaces
    std::set<int> hidden; // controls of the pages not shown
    std::vector<Step> steps;
};

// The file-alert dialog: comment, list (page 0) or checked list with a second comment (page 1), a
// third comment, and the button row.
std::map<int, CRect> FileAlertDesign(bool withCheckBox)
{
    std::map<int, CRect> design{
        {18126, CRect(10, 10, 390, 30)},   {18123, CRect(10, 40, 390, 200)},
        {18122, CRect(10, 40, 390, 170)},  {18127, CRect(10, 175, 390, 200)},
        {18128, CRect(10, 210, 390, 230)}, {2, CRect(315, 250, 390, 280)},
    };
    if (withCheckBox)
    {
        design[18119] = CRect(150, 250, 230, 280);
        design[18120] = CRect(235, 250, 310, 280);
    }
    else
        design[18119] = CRect(235, 250, 310, 280);
    return design;
}

std::map<int, CRect> TableDesign(int addId, int deleteId)
{
    return {{15559, CRect(10, 10, 300, 290)},
            {1, CRect(310, 10, 390, 35)},
            {2, CRect(310, 40, 390, 65)},
            {addId, CRect(310, 200, 390, 225)},
            {deleteId, CRect(310, 230, 390, 255)}};
}

// Root H(stretch grid, V w0(OK, Cancel, spacer, Add, Delete, spacer)): the grid takes all width and
// height; the column moves right and shares the height between its two spacers.
std::vector<Step> TableSteps(int addId, int deleteId)
{
    return {
        // dy 90 over two spacers: 5*90/2 - 4*90/2 = 45, then 45.
        {50,
         90,
         {{kGrid, CRect(10, 10, 350, 380)},
          {1, CRect(360, 10, 440, 35)},
          {2, CRect(360, 40, 440, 65)},
          {addId, CRect(360, 245, 440, 270)},
          {deleteId, CRect(360, 275, 440, 300)}}},
        // dy 7: 5*7/2 - 4*7/2 = 17 - 14 = 3, then 4 below Delete.
        {11,
         7,
         {{kGrid, CRect(10, 10, 311, 297)},
          {1, CRect(321, 10, 401, 35)},
          {2, CRect(321, 40, 401, 65)},
          {addId, CRect(321, 203, 401, 228)},
          {deleteId, CRect(321, 233, 401, 258)}}},
        {-40, -25, {{kGrid, CRect(10, 10, 300, 290)}}},
    };
}

const std::map<int, CRect> kURLDesign{
    {18203, CRect(10, 12, 80, 28)},     {15503, CRect(85, 10, 490, 30)},
    {15516, CRect(10, 40, 240, 110)},   {15506, CRect(20, 55, 100, 70)},
    {15501, CRect(20, 72, 100, 87)},    {15502, CRect(20, 89, 100, 104)},
    {15512, CRect(250, 40, 490, 110)},  {15504, CRect(260, 55, 480, 70)},
    {15505, CRect(260, 80, 480, 95)},   {18204, CRect(10, 115, 490, 175)},
    {18212, CRect(20, 130, 80, 145)},   {15514, CRect(85, 128, 250, 148)},
    {18206, CRect(260, 130, 330, 145)}, {15511, CRect(335, 128, 480, 148)},
    {15515, CRect(20, 152, 200, 168)},  {18205, CRect(10, 180, 490, 350)},
    {18208, CRect(20, 197, 90, 213)},   {15507, CRect(95, 195, 400, 215)},
    {15517, CRect(405, 195, 480, 215)}, {15513, CRect(20, 220, 480, 315)},
    {18219, CRect(20, 324, 200, 340)},  {15500, CRect(300, 320, 385, 342)},
    {15518, CRect(390, 320, 480, 342)},
    {18215, CRect(10, 360, 120, 385)},  {18214, CRect(125, 360, 260, 385)},
    {18216, CRect(10, 360, 160, 385)},  {1, CRect(330, 360, 405, 385)},
    {2, CRect(415, 360, 490, 385)},
};

const TableCase kTables[] = {
    {"FileAlert",
     &QoFileAlertDlgLayout,
     CSize(400, 300),
     FileAlertDesign(true),
     1,
     false,
     {18123},
     {
         // The switch takes all extra height (the page's checked list), the comments and the button
         // row keep theirs and move down; the row's spacer pushes the buttons right.
         {60,
          40,
          {{18126, CRect(10, 10, 450, 30)},
           {18122, CRect(10, 40, 450, 210)},
           {18127, CRect(10, 215, 450, 240)},
           {18128, CRect(10, 250, 450, 270)},
           {18119, CRect(210, 290, 290, 320)},
           {18120, CRect(295, 290, 370, 320)},
           {2, CRect(375, 290, 450, 320)}}},
         {7,
          3,
          {{18126, CRect(10, 10, 397, 30)},
           {18122, CRect(10, 40, 397, 173)},
           {18127, CRect(10, 178, 397, 203)},
           {18128, CRect(10, 213, 397, 233)},
           {18119, CRect(157, 253, 237, 283)},
           {18120, CRect(242, 253, 317, 283)},
           {2, CRect(322, 253, 397, 283)}}},
         {-30, -20, {}},
     }},
    {"FileAlertWithoutCheckBox",
     &QoFileAlertDlgWithoutCheckBoxLayout,
     CSize(400, 300),
     FileAlertDesign(false),
     0,
     false,
     {18122, 18127},
     {
         {60,
          40,
          {{18126, CRect(10, 10, 450, 30)},
           {18123, CRect(10, 40, 450, 240)},
           {18128, CRect(10, 250, 450, 270)},
           {18119, CRect(295, 290, 370, 320)},
           {2, CRect(375, 290, 450, 320)}}},
         {7,
          3,
          {{18126, CRect(10, 10, 397, 30)},
           {18123, CRect(10, 40, 397, 203)},
           {18128, CRect(10, 213, 397, 233)},
           {18119, CRect(242, 253, 317, 283)},
           {2, CRect(322, 253, 397, 283)}}},
         {-30, -20, {}},
     }},
    {"URL",
     &QoURLDlgLayout,
     CSize(500, 400),
     kURLDesign,
     0,
     false,
     {18216},
     {
         // Top: only the location combo widens (the groups' overlays have no weight, so their rows
         // cannot grow); nothing in the top grows in height. Middle: all the extra height, its
         // list and group box grow, Browse and the folder buttons move right. Bottom: moves down;
         // its 100 go 3*100/2 - 2*100/2 = 50 to the switch page (25 and 25 to its two buttons) and
         // 50 to the spacer, so Open and Cancel move right by 100.
         {100,
          60,
          {{15503, CRect(85, 10, 590, 30)},
           {18205, CRect(10, 180, 590, 410)},
           {15507, CRect(95, 195, 500, 215)},
           {15517, CRect(505, 195, 580, 215)},
           {15513, CRect(20, 220, 580, 375)},
           {18219, CRect(20, 384, 200, 400)},
           {15500, CRect(400, 380, 485, 402)},
           {15518, CRect(490, 380, 580, 402)},
           {18215, CRect(10, 420, 145, 445)},
           {18214, CRect(150, 420, 310, 445)},
           {1, CRect(430, 420, 505, 445)},
           {2, CRect(515, 420, 590, 445)}}},
         // 9 in the bottom row: 3*9/2 - 2*9/2 = 13 - 9 = 4 to the page (2 and 2), 5 to the spacer.
         {9,
          5,
          {{15503, CRect(85, 10, 499, 30)},
           {18205, CRect(10, 180, 499, 355)},
           {15507, CRect(95, 195, 409, 215)},
           {15517, CRect(414, 195, 489, 215)},
           {15513, CRect(20, 220, 489, 320)},
           {18219, CRect(20, 329, 200, 345)},
           {15500, CRect(309, 325, 394, 347)},
           {15518, CRect(399, 325, 489, 347)},
           {18215, CRect(10, 365, 122, 390)},
           {18214, CRect(127, 365, 264, 390)},
           {1, CRect(339, 365, 414, 390)},
           {2, CRect(424, 365, 499, 390)}}},
         {-10, -10, {}},
     }},
    {"URLSecondPage",
     &QoURLDlgLayout,
     CSize(500, 400),
     kURLDesign,
     1,
     false,
     {18215, 18214},
     {
         // The single button of the second page takes the switch's 50.
         {100,
          60,
          {{15503, CRect(85, 10, 590, 30)},
           {18205, CRect(10, 180, 590, 410)},
           {15507, CRect(95, 195, 500, 215)},
           {15517, CRect(505, 195, 580, 215)},
           {15513, CRect(20, 220, 580, 375)},
           {18219, CRect(20, 384, 200, 400)},
           {15500, CRect(400, 380, 485, 402)},
           {15518, CRect(490, 380, 580, 402)},
           {18216, CRect(10, 420, 210, 445)},
           {1, CRect(430, 420, 505, 445)},
           {2, CRect(515, 420, 590, 445)}}},
     }},
    {"NamespaceColors",
     &QoNamespaceColorsDlgLayout,
     CSize(400, 300),
     TableDesign(15582, 15583),
     -2,
     true,
     {},
     TableSteps(15582, 15583)},
    {"NamespaceImports",
     &QoNamespaceImportsDlgLayout,
     CSize(400, 300),
     TableDesign(15582, 15583),
     -2,
     true,
     {},
     TableSteps(15582, 15583)},
    {"Abbreviation",
     &QoAbbreviationDlgLayout,
     CSize(400, 300),
     TableDesign(15527, 15560),
     -2,
     true,
     {},
     TableSteps(15527, 15560)},
};

void PrintTo(const TableCase& table, std::ostream* out)
{
    *out << table.name;
}

class DialogLayoutTablesTest : public testing::TestWithParam<TableCase>
{
};

namespace
{
// The shown controls' rectangles drawn where the layout put them, to look at: pictures/layout-<name>.png.
void SaveLayoutPicture(const std::string& name, const QoTestDialog& dlg, int width, int height)
{
    wxBitmap bitmap(width, height);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        for (const auto& [id, control] : dlg.controls)
        {
            if (!dlg.Shown(id))
                continue;
            const CRect r = dlg.RectOf(id);
            dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
            dc.DrawText(std::to_string(id), r.left + 2, r.top + 1);
        }
    }
    bitmap.SaveFile(QoPictureFolder() + "/layout-" + name + ".png", wxBITMAP_TYPE_PNG);
}
} // namespace

TEST_P(DialogLayoutTablesTest, ControlsMoveAndGrowAsTheTableSays)
{
    const TableCase& table = GetParam();
    QoTestDialog dlg(table.client.cx, table.client.cy);
    for (const auto& [id, rect] : table.design)
        dlg.Add(id, rect, !(table.hiddenGrid && id == 15559));
    QoDialogLayout& layout = table.layout();

    // As the resizable dialog host does it: attach, limits, page, replacement, first placement.
    const SIZE window{table.client.cx + 16, table.client.cy + 39};
    layout.Init(&dlg.dialog);
    layout.ComputeTrackSizes(&window);
    if (table.page != -2)
    {
        layout.SelectPage(-1, table.page, true);
        layout.ComputeTrackSizes(&window);
    }
    if (table.hiddenGrid)
    {
        CWnd* grid = dlg.Add(kGrid, CRect(0, 0, 10, 10), false);
        ASSERT_TRUE(layout.ReplaceControl(15559, grid));
        EXPECT_TRUE(dlg.Shown(kGrid));
        EXPECT_FALSE(dlg.Shown(15559));
        EXPECT_EQ(dlg.RectOf(kGrid), table.design.at(15559));
    }
    layout.ApplyPages();
    layout.Place(0, 0);

    // Never smaller than designed; no limit to growing.
    EXPECT_EQ(CSize(layout.GetMinTrackSize()), CSize(window));
    EXPECT_EQ(CSize(layout.GetMaxTrackSize()), CSize(INT_MAX, INT_MAX));

    for (const Step& step : table.steps)
    {
        SCOPED_TRACE(testing::Message() << "growth " << step.dx << ", " << step.dy);
        layout.Place(step.dx, step.dy);
        for (const auto& [id, design] : table.design)
        {
            // The grid stands in for the placeholder, which stays where it was.
            auto found = step.expected.find(id);
            CRect expected = found != step.expected.end() ? found->second : design;
            EXPECT_EQ(dlg.RectOf(id), expected) << "control " << id;
            EXPECT_EQ(dlg.Shown(id), table.hidden.count(id) == 0 && !(table.hiddenGrid && id == 15559))
                << "control " << id;
        }
        if (table.hiddenGrid)
        {
            auto found = step.expected.find(kGrid);
            EXPECT_EQ(dlg.RectOf(kGrid),
                      found != step.expected.end() ? found->second : table.design.at(15559));
        }
        if (step.dx > 0 && step.dy > 0)
            SaveLayoutPicture(std::string(table.name) + "-grown", dlg, table.client.cx + step.dx,
                              table.client.cy + step.dy);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, DialogLayoutTablesTest, testing::ValuesIn(kTables),
                         [](const testing::TestParamInfo<TableCase>& info)
                         { return std::string(info.param.name); });

TEST(DialogLayoutTablesDeclarationTest, EachDialogKindHasALayoutOfItsOwn)
{
    // Each layout remembers its own last placement, so no two kinds share one.
    std::set<QoDialogLayout*> layouts{
        &QoFileAlertDlgLayout(),       &QoFileAlertDlgWithoutCheckBoxLayout(), &QoURLDlgLayout(),
        &QoNamespaceColorsDlgLayout(), &QoNamespaceImportsDlgLayout(),         &QoAbbreviationDlgLayout()};
    EXPECT_EQ(layouts.size(), 6u);
    for (QoDialogLayout* layout : layouts)
    {
        // Every switch of the tables has the id -1 and two pages.
        if (auto* pages = dynamic_cast<QoDialogLayoutSwitch*>(layout->GetRoot()->FindById(-1)))
        {
            EXPECT_EQ(pages->GetChildCount(), 2);
        }
    }
    EXPECT_EQ(QoAbbreviationDlgLayout().GetRoot()->FindById(15582), nullptr);
    EXPECT_NE(QoAbbreviationDlgLayout().GetRoot()->FindById(15527), nullptr);
    EXPECT_NE(QoNamespaceImportsDlgLayout().GetRoot()->FindById(15583), nullptr);
}
} // namespace
