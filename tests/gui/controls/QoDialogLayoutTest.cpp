#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "gui/controls/QoDialogLayout.h"
#include "tests/gui/controls/DialogLayoutTestSupport.h"

namespace
{
// --- sharing growth along a container's axis (no windows needed: the growths are recorded) ---

struct ShareCase
{
    const char* name;
    std::vector<int> weights;
    std::vector<int> maxima; // along the axis; INT_MAX for none
    int growth;
    std::vector<int> shares;
};

const ShareCase kShareCases[] = {
    // Running totals: 10/3 = 3, then 2*7/2 - 7/2 = 4, then 3*3 - 2*3 = 3.
    {"three equal weights", {1, 1, 1}, {INT_MAX, INT_MAX, INT_MAX}, 10, {3, 4, 3}},
    // 10/4 = 2; 2*2*8/3 - 2*8/3 = 10 - 5 = 5; 3*3 - 2*3 = 3.
    {"unequal weights", {1, 2, 1}, {INT_MAX, INT_MAX, INT_MAX}, 10, {2, 5, 3}},
    // 1/3 = 0; 2*1/2 - 1/2 = 1; nothing is left for the last.
    {"one pixel over three", {1, 1, 1}, {INT_MAX, INT_MAX, INT_MAX}, 1, {0, 1, 0}},
    // The capped middle child is served first: min(10/3, 2) = 2; then 2*8/2 - 8/2 = 4 and 3*4 - 2*4 = 4.
    {"capped maximum passes the rest on", {1, 1, 1}, {INT_MAX, 2, INT_MAX}, 10, {4, 2, 4}},
    // The container itself cannot grow by more than 3 + 5: 8/2 = 4 capped to 3, then the 5 left.
    {"all capped", {1, 1}, {3, 5}, 20, {3, 5}},
    // Unweighted children come first in the order and take nothing: 3*7/2 - 2*7/2 = 3, then 4*4 - 3*4 = 4.
    {"unweighted children keep their size",
     {0, 1, 0, 1},
     {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
     7,
     {0, 3, 0, 4}},
    {"no growth", {1, 1, 1}, {INT_MAX, INT_MAX, INT_MAX}, 0, {0, 0, 0}},
    // Smaller than designed: the minimum growth 0 wins.
    {"shrinking", {1, 1, 1}, {INT_MAX, INT_MAX, INT_MAX}, -25, {0, 0, 0}},
    // Products beyond 32 bits still share exactly.
    {"large growth", {1000, 1000, 1000}, {INT_MAX, INT_MAX, INT_MAX}, 2000000, {666666, 666667, 666667}},
};

class ShareTest : public testing::TestWithParam<bool>
{
};

TEST_P(ShareTest, GrowthIsSharedByWeightInDeclarationOrderAndAddsUp)
{
    bool vertical = GetParam();
    for (const ShareCase& c : kShareCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<QoDialogLayoutItem*> items;
        QoDialogLayoutContainer* line =
            vertical ? static_cast<QoDialogLayoutContainer*>(new QoDialogLayoutContainerVer)
                     : new QoDialogLayoutContainerHor;
        for (size_t i = 0; i < c.weights.size(); ++i)
        {
            auto* item = NewLayoutItem(100 + int(i), c.weights[i]);
            if (vertical)
                item->SetMaxHeight(c.maxima[i]);
            else
                item->SetMaxWidth(c.maxima[i]);
            items.push_back(item);
            line->AddChild(item);
        }
        QoDialogLayout layout(WithWeight(line, 1));
        layout.Init(nullptr);
        layout.Place(vertical ? 17 : c.growth, vertical ? c.growth : 17);

        int run = 0;
        int total = 0;
        for (size_t i = 0; i < items.size(); ++i)
        {
            SIZE size = items[i]->GetSize();
            POINT at = items[i]->GetPosition();
            EXPECT_EQ(vertical ? size.cy : size.cx, c.shares[i]) << "child " << i;
            // Each child moves by the growth of the children before it.
            EXPECT_EQ(vertical ? at.y : at.x, run) << "child " << i;
            // Across the axis every child gets the whole growth.
            EXPECT_EQ(vertical ? size.cx : size.cy, 17) << "child " << i;
            run += c.shares[i];
            total += c.shares[i];
        }
        EXPECT_EQ(vertical ? line->GetOuterSize().cy : line->GetOuterSize().cx, total);
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, ShareTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("Vertical") : std::string("Horizontal"); });

// --- rectangles of real controls ---

class DialogLayoutTest : public testing::Test
{
protected:
    QoTestDialog dlg{300, 200};
};

TEST_F(DialogLayoutTest, UnweightedRowInAColumnMovesDownButNeverGrowsInHeight)
{
    dlg.Add(201, CRect(10, 10, 290, 150));
    dlg.Add(202, CRect(150, 160, 210, 185));
    dlg.Add(203, CRect(220, 160, 280, 185));
    QoDialogLayout layout(WithWeight(
        NewLayoutVer(NewLayoutItem(201, 1),
                     WithWeight(NewLayoutHor(NewLayoutSpacer(), NewLayoutItem(202), NewLayoutItem(203)), 0)),
        1));
    layout.Init(&dlg.dialog);
    EXPECT_EQ(CRect(layout.GetRoot()->GetDesignRect()), CRect(10, 10, 290, 185));

    layout.Place(40, 30);
    // The list takes the extra width (across the column) and all the extra height.
    EXPECT_EQ(dlg.RectOf(201), CRect(10, 10, 330, 180));
    // The row moves down by 30, keeps its height, and its spacer pushes the buttons right by 40.
    EXPECT_EQ(dlg.RectOf(202), CRect(190, 190, 250, 215));
    EXPECT_EQ(dlg.RectOf(203), CRect(260, 190, 320, 215));
    EXPECT_EQ(CRect(layout.GetRoot()->GetCurrentRect()), CRect(10, 10, 330, 215));

    // Back to a smaller size: nothing is laid out from scratch, the design is the base again.
    layout.Place(4, 2);
    EXPECT_EQ(dlg.RectOf(201), CRect(10, 10, 294, 152));
    EXPECT_EQ(dlg.RectOf(202), CRect(154, 162, 214, 187));
    EXPECT_EQ(dlg.RectOf(203), CRect(224, 162, 284, 187));

    // Smaller than designed: every control is back at its designed rectangle.
    layout.Place(-50, -20);
    EXPECT_EQ(dlg.RectOf(201), CRect(10, 10, 290, 150));
    EXPECT_EQ(dlg.RectOf(202), CRect(150, 160, 210, 185));
    EXPECT_EQ(dlg.RectOf(203), CRect(220, 160, 280, 185));
}

TEST_F(DialogLayoutTest, OverlayChildrenMoveAndGrowTogetherAndTheFirstStaysErasable)
{
    dlg.Add(401, CRect(10, 10, 100, 100));
    dlg.Add(402, CRect(110, 10, 200, 100)); // group box
    dlg.Add(403, CRect(120, 30, 190, 50));
    dlg.Add(404, CRect(120, 60, 190, 80));
    QoDialogLayout layout(WithWeight(
        NewLayoutHor(
            NewLayoutItem(401, 1),
            WithWeight(NewLayoutOvr(NewLayoutItem(402, 1), NewLayoutItem(403, 1), NewLayoutItem(404)), 1)),
        1));
    layout.Init(&dlg.dialog);
    // 20 over two weights: 10 each; the overlay hands its 10 and the 10 of height to every child,
    // weighted or not.
    layout.Place(20, 10);
    EXPECT_EQ(dlg.RectOf(401), CRect(10, 10, 110, 110));
    EXPECT_EQ(dlg.RectOf(402), CRect(120, 10, 220, 110));
    EXPECT_EQ(dlg.RectOf(403), CRect(130, 30, 210, 60));
    EXPECT_EQ(dlg.RectOf(404), CRect(130, 60, 210, 90));

    ASSERT_TRUE(QoPumpUntil([&] { return dlg.Control(403)->IsWindowVisible() != FALSE; }));
    QoMemorySurface surface(300, 200);
    layout.ExcludeFromClip(&surface.dc);
    surface.dc.FillSolidRect(0, 0, 300, 200, RGB(0, 0, 0));
    wxImage image = surface.Image();
    // Controls are left out of the erased area, the group box is not (its inside is erased).
    EXPECT_EQ(QoImagePixel(image, 50, 50), RGB(255, 255, 255));
    EXPECT_EQ(QoImagePixel(image, 150, 40), RGB(255, 255, 255));
    EXPECT_EQ(QoImagePixel(image, 125, 20), RGB(0, 0, 0));
    EXPECT_EQ(QoImagePixel(image, 215, 100), RGB(0, 0, 0));
    EXPECT_EQ(QoImagePixel(image, 250, 150), RGB(0, 0, 0));
}

TEST_F(DialogLayoutTest, TrackSizesNeverGoBelowTheDesignAndFollowTheMaxima)
{
    dlg.Add(301, CRect(10, 10, 100, 40));
    dlg.Add(302, CRect(110, 10, 200, 40));
    const SIZE window{316, 239};

    QoDialogLayout unset(NewLayoutItem(301));
    EXPECT_EQ(CSize(unset.GetMinTrackSize()), CSize(0, 0));
    EXPECT_EQ(CSize(unset.GetMaxTrackSize()), CSize(INT_MAX, INT_MAX));

    struct
    {
        const char* name;
        QoDialogLayoutElem* root;
        SIZE max;
    } cases[] = {
        // Only unweighted children: the dialog cannot grow along the row, nor across it (no weight).
        {"fixed row", NewLayoutHor(NewLayoutItem(301), NewLayoutItem(302)), {316, 239}},
        // A weighted row with a weighted control grows both ways without limit.
        {"weighted row",
         WithWeight(NewLayoutHor(WithWeight(NewLayoutItem(301), 1), NewLayoutItem(302)), 1),
         {INT_MAX, INT_MAX}},
        {"cap", WithWeight(NewLayoutHor(NewLayoutItem(301, 1)), 1), {316 + 50, INT_MAX}},
        // Sums beyond INT_MAX mean no limit.
        {"huge cap", WithWeight(NewLayoutHor(NewLayoutItem(301, 1)), 1), {INT_MAX, INT_MAX}},
        // A weighted column holding one weighted, height-capped control.
        {"height cap",
         WithWeight(NewLayoutVer(NewLayoutItem(301, 1), NewLayoutItem(302)), 1),
         {INT_MAX, 239 + 12}},
    };
    static_cast<QoDialogLayoutContainer*>(cases[2].root)->GetChild(0)->SetMaxWidth(50);
    static_cast<QoDialogLayoutContainer*>(cases[3].root)->GetChild(0)->SetMaxWidth(INT_MAX - 100);
    static_cast<QoDialogLayoutContainer*>(cases[4].root)->GetChild(0)->SetMaxHeight(12);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoDialogLayout layout(c.root);
        layout.Init(&dlg.dialog);
        layout.ComputeTrackSizes(&window);
        EXPECT_EQ(CSize(layout.GetMinTrackSize()), CSize(window));
        EXPECT_EQ(CSize(layout.GetMaxTrackSize()), CSize(c.max));
        EXPECT_EQ(CSize(layout.GetMinSize()), CSize(0, 0));
    }
}

TEST_F(DialogLayoutTest, SwitchShowsOnePageAndOnlyTheShownPageIsLaidOut)
{
    dlg.Add(501, CRect(10, 10, 200, 150));
    dlg.Add(502, CRect(10, 10, 200, 120));
    dlg.Add(503, CRect(10, 125, 200, 150));
    dlg.Add(510, CRect(10, 160, 200, 180));
    QoDialogLayout layout(WithWeight(
        NewLayoutVer(WithWeight(NewLayoutSwitch(
                                    -1, WithWeight(NewLayoutVer(NewLayoutItem(501, 1)), 1),
                                    WithWeight(NewLayoutVer(NewLayoutItem(502, 1), NewLayoutItem(503)), 1)),
                                1),
                     NewLayoutItem(510)),
        1));
    layout.Init(&dlg.dialog);
    layout.SelectPage(-1, 1, true);
    layout.Place(20, 30);
    EXPECT_FALSE(dlg.Shown(501));
    EXPECT_TRUE(dlg.Shown(502));
    EXPECT_TRUE(dlg.Shown(503));
    EXPECT_EQ(dlg.RectOf(502), CRect(10, 10, 220, 150));
    EXPECT_EQ(dlg.RectOf(503), CRect(10, 155, 220, 180));
    EXPECT_EQ(dlg.RectOf(510), CRect(10, 190, 220, 210));
    // The hidden page was not placed.
    EXPECT_EQ(dlg.RectOf(501), CRect(10, 10, 200, 150));

    // Selecting with apply places the new page at once with the switch's growth.
    layout.SelectPage(-1, 0, true);
    EXPECT_TRUE(dlg.Shown(501));
    EXPECT_FALSE(dlg.Shown(502));
    EXPECT_FALSE(dlg.Shown(503));
    EXPECT_EQ(dlg.RectOf(501), CRect(10, 10, 220, 180));

    // Another switch's id changes nothing; an index out of range shows no page.
    layout.SelectPage(7, 1, true);
    EXPECT_TRUE(dlg.Shown(501));
    layout.SelectPage(-1, 2, true);
    EXPECT_FALSE(dlg.Shown(501));
    EXPECT_FALSE(dlg.Shown(502));
    EXPECT_EQ(static_cast<QoDialogLayoutSwitch*>(layout.GetRoot()->FindById(-1))->GetSelected(), -1);
    // With no page, the switch still takes its share, so the control below keeps moving.
    layout.Place(0, 10);
    EXPECT_EQ(dlg.RectOf(510), CRect(10, 170, 200, 190));
}

TEST_F(DialogLayoutTest, SwitchInsideAHiddenPageIsNotReached)
{
    dlg.Add(601, CRect(10, 10, 100, 30));
    dlg.Add(602, CRect(10, 40, 100, 60));
    dlg.Add(603, CRect(10, 70, 100, 90));
    QoDialogLayout layout(
        NewLayoutSwitch(-1, NewLayoutItem(601), NewLayoutSwitch(9, NewLayoutItem(602), NewLayoutItem(603))));
    auto* inner = static_cast<QoDialogLayoutSwitch*>(layout.GetRoot()->FindById(9));
    ASSERT_NE(inner, nullptr);
    layout.Init(&dlg.dialog);
    layout.SelectPage(-1, 0, true);
    layout.SelectPage(9, 1, true);
    EXPECT_EQ(inner->GetSelected(), -1);
    EXPECT_TRUE(dlg.Shown(601));
    EXPECT_FALSE(dlg.Shown(603));

    layout.SelectPage(-1, 1, true);
    layout.SelectPage(9, 1, true);
    EXPECT_EQ(inner->GetSelected(), 1);
    EXPECT_FALSE(dlg.Shown(601));
    EXPECT_FALSE(dlg.Shown(602));
    EXPECT_TRUE(dlg.Shown(603));
    // Showing the pages again keeps each switch's choice.
    layout.ApplyPages();
    EXPECT_FALSE(dlg.Shown(601));
    EXPECT_TRUE(dlg.Shown(603));
}

TEST_F(DialogLayoutTest, ReplacedControlTakesThePlaceholdersPlaceAndFollowsTheLayout)
{
    dlg.Add(701, CRect(10, 10, 200, 180), false); // hidden placeholder
    dlg.Add(702, CRect(210, 10, 290, 35));
    QoDialogLayout layout(
        WithWeight(NewLayoutHor(NewLayoutItem(701, 1), WithWeight(NewLayoutVer(NewLayoutItem(702)), 0)), 1));
    layout.Init(&dlg.dialog);
    CWnd* grid = dlg.Add(0xFFFF, CRect(0, 0, 20, 20), false);

    EXPECT_FALSE(layout.ReplaceControl(999, grid));
    EXPECT_TRUE(layout.ReplaceControl(701, grid));
    EXPECT_TRUE(dlg.Shown(0xFFFF));
    EXPECT_FALSE(dlg.Shown(701));
    EXPECT_EQ(dlg.RectOf(0xFFFF), CRect(10, 10, 200, 180));

    layout.Place(30, 20);
    EXPECT_EQ(dlg.RectOf(0xFFFF), CRect(10, 10, 230, 200));
    EXPECT_EQ(dlg.RectOf(701), CRect(10, 10, 200, 180));
    EXPECT_EQ(dlg.RectOf(702), CRect(240, 10, 320, 35));
}

TEST_F(DialogLayoutTest, ReparentedControlKeepsItsPlaceOnTheScreen)
{
    dlg.Add(801, CRect(10, 10, 280, 190));
    dlg.Add(802, CRect(60, 50, 140, 75));
    QoDialogLayout layout(WithWeight(NewLayoutOvr(NewLayoutItem(801, 1), NewLayoutItem(802, 1)), 1));
    layout.Init(&dlg.dialog);
    CWnd* panel = dlg.Control(801);

    EXPECT_FALSE(layout.Reparent(802, static_cast<CWnd*>(nullptr)));
    EXPECT_FALSE(layout.Reparent(999, panel));
    ASSERT_TRUE(layout.Reparent(802, panel));
    EXPECT_EQ(dlg.Control(802)->GetParent(), panel);
    auto* item = static_cast<QoDialogLayoutItem*>(layout.GetRoot()->FindById(802));
    EXPECT_EQ(CRect(item->GetDesignRect()), CRect(50, 40, 130, 65));
    EXPECT_EQ(CRect(item->GetCurrentRect()), CRect(50, 40, 130, 65));

    // From now on it is placed in the panel's coordinates.
    layout.Place(10, 5);
    EXPECT_EQ(dlg.RectOf(802), CRect(50, 40, 140, 70));
    EXPECT_EQ(dlg.RectOf(801), CRect(10, 10, 290, 195));
}

TEST_F(DialogLayoutTest, OffsetsAndExtrasAdjustOneElementUntilReset)
{
    dlg.Add(901, CRect(10, 10, 60, 30));
    dlg.Add(902, CRect(70, 10, 120, 30));
    QoDialogLayout layout(WithWeight(NewLayoutHor(NewLayoutItem(901, 1), NewLayoutItem(902, 1)), 1));
    layout.Init(&dlg.dialog);
    // 5 each: the second also moves by the first one's 5.
    layout.Place(10, 0);
    EXPECT_EQ(dlg.RectOf(901), CRect(10, 10, 65, 30));
    EXPECT_EQ(dlg.RectOf(902), CRect(75, 10, 130, 30));

    QoDialogLayoutElem* root = layout.GetRoot();
    root->SetOffset(902, POINT{3, 4});
    EXPECT_EQ(dlg.RectOf(902), CRect(78, 14, 133, 34));
    root->SetExtra(901, SIZE{6, 2});
    EXPECT_EQ(dlg.RectOf(901), CRect(10, 10, 71, 32));
    // An extra grows the element itself only; its neighbour does not move.
    EXPECT_EQ(dlg.RectOf(902), CRect(78, 14, 133, 34));
    root->ResetAdjustments(902);
    EXPECT_EQ(dlg.RectOf(902), CRect(75, 10, 130, 30));
    EXPECT_EQ(dlg.RectOf(901), CRect(10, 10, 71, 32));
    root->ResetAllAdjustments();
    EXPECT_EQ(dlg.RectOf(901), CRect(10, 10, 65, 30));
    // Placed at a non-negative position, an offset from a rectangle counts from its far corner.
    RECT r{1, 2, 3, 4};
    root->SetOffsetFromRect(901, &r);
    EXPECT_EQ(CPoint(root->FindById(901)->GetOffset()), CPoint(-3, -4));
}

TEST_F(DialogLayoutTest, MissingControlsAndClosedDialogsAreHarmless)
{
    dlg.Add(1001, CRect(10, 10, 100, 40));
    QoDialogLayout layout(WithWeight(NewLayoutHor(NewLayoutItem(1001, 1), NewLayoutItem(1002, 1)), 1));
    layout.Init(&dlg.dialog);
    auto* missing = static_cast<QoDialogLayoutItem*>(layout.GetRoot()->FindById(1002));
    EXPECT_EQ(missing->GetWindow(), nullptr);
    EXPECT_TRUE(missing->IsPresent());
    layout.Place(10, 10);
    // Still present, so it takes its share of the growth, but it moves nothing.
    EXPECT_EQ(CSize(missing->GetSize()), CSize(5, 10));
    EXPECT_EQ(dlg.RectOf(1001), CRect(10, 10, 105, 50));
    EXPECT_EQ(layout.ReplaceControl(1002, static_cast<CWnd*>(nullptr)), true);

    // The layout outlives its dialog: calls after the controls are gone touch nothing.
    dlg.controls.clear();
    layout.Place(20, 20);
    layout.SelectPage(-1, 0, true);
    layout.ApplyPages();
    EXPECT_FALSE(layout.Reparent(1001, &dlg.dialog));

    // The next opening finds the controls of the new dialog.
    QoTestDialog second(300, 200);
    second.Add(1001, CRect(20, 20, 50, 50));
    second.Add(1002, CRect(60, 20, 90, 50));
    layout.Init(&second.dialog);
    layout.Place(10, 0);
    EXPECT_EQ(second.RectOf(1001), CRect(20, 20, 55, 50));
    EXPECT_EQ(second.RectOf(1002), CRect(65, 20, 100, 50));
}

TEST(DialogLayoutDeclarationTest, FactoriesSkipNullsAndKeepTheWeightsTotalled)
{
    auto* a = NewLayoutItem(1, 2);
    auto* spacer = NewLayoutSpacer();
    QoDialogLayout layout(NewLayoutVer(nullptr, a, nullptr, spacer, NewLayoutItem(3)));
    auto* column = static_cast<QoDialogLayoutContainer*>(layout.GetRoot());
    EXPECT_EQ(column->GetChildCount(), 3);
    EXPECT_EQ(column->GetChild(0), a);
    EXPECT_EQ(spacer->GetId(), 0);
    EXPECT_EQ(spacer->GetWeight(), 1);
    EXPECT_FALSE(spacer->IsPresent());
    EXPECT_EQ(column->GetTotalWeight(), 3);
    a->SetWeight(5);
    EXPECT_EQ(column->GetTotalWeight(), 6);

    // An element already owned elsewhere is refused: a second owner would free it twice.
    QoDialogLayoutContainerHor other;
    other.AddChild(a);
    EXPECT_EQ(other.GetChildCount(), 0);
    column->AddChild(column);
    EXPECT_EQ(column->GetChildCount(), 3);

    column->RemoveChild(a);
    EXPECT_EQ(column->GetChildCount(), 2);
    EXPECT_EQ(column->GetTotalWeight(), 1);
    EXPECT_EQ(a->GetParent(), nullptr);
    other.AddChild(a);
    EXPECT_EQ(other.GetTotalWeight(), 5);
}

TEST(DialogLayoutDeclarationTest, RemovingPagesKeepsTheSelectedPage)
{
    auto* p0 = NewLayoutItem(10);
    auto* p1 = NewLayoutItem(11);
    auto* p2 = NewLayoutItem(12);
    QoDialogLayout layout(NewLayoutSwitch(-1, p0, p1, p2));
    auto* pages = static_cast<QoDialogLayoutSwitch*>(layout.GetRoot());
    pages->Select(2, false);
    pages->RemoveChild(p0);
    EXPECT_EQ(pages->GetSelected(), 1);
    EXPECT_EQ(pages->GetChild(1), p2);
    pages->RemoveChild(p2);
    EXPECT_EQ(pages->GetSelected(), 0);
    delete p0;
    delete p2;
}

TEST(DialogLayoutDeclarationTest, TheInitialRectangleRemembersPlaceAndSize)
{
    QoDialogLayout plain(NewLayoutSpacer());
    EXPECT_EQ(CRect(*plain.GetInitialRect()), CRect(INT_MIN, INT_MIN, INT_MIN, INT_MIN));
    EXPECT_TRUE(plain.IsFirstLayoutPending());
    plain.ClearFirstLayoutPending();
    EXPECT_FALSE(plain.IsFirstLayoutPending());

    QoDialogLayout sized(SIZE{420, 310}, NewLayoutSpacer());
    EXPECT_EQ(CRect(*sized.GetInitialRect()), CRect(INT_MIN, INT_MIN, 420, 310));
    sized.SetInitialSize(SIZE{500, 400});
    EXPECT_EQ(CRect(*sized.GetInitialRect()), CRect(INT_MIN, INT_MIN, 500, 400));
    // Closing a dialog stores its window rectangle; sizes then count from its corner.
    RECT closed{100, 80, 520, 390};
    sized.SetInitialRect(&closed);
    EXPECT_EQ(CRect(*sized.GetInitialRect()), CRect(closed));
    sized.SetInitialSize(SIZE{300, 200});
    EXPECT_EQ(CRect(*sized.GetInitialRect()), CRect(100, 80, 400, 280));
    EXPECT_EQ(sized.FindSeparatorAt(POINT{150, 100}), nullptr);
}
} // namespace
