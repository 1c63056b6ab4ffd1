#include "tests/gui/reldisp/RelDispTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
class RenderingBaseTest : public testing::Test
{
protected:
    void Layout() { w.Relayout(nullptr, true); }
    QoRelDispItem Hit(LONG x, LONG y)
    {
        QoRelDispRenderItemDataBase* d = w.rendering.ItemAtPoint(POINT{x, y});
        return d != nullptr ? d->item : 0;
    }
    void TearDown() override
    {
        QoOverrideKeyState(VK_SHIFT, -1);
        QoOverrideKeyState(VK_CONTROL, -1);
    }
    TableWindow w;
};

TEST_F(RenderingBaseTest, HitTestsAreHalfOpenAndTheLaterObjectWins)
{
    w.items = {{1, 0, {0, 0, 100, 50}}, {2, 0, {50, 25, 150, 75}}};
    Layout();
    const struct
    {
        LONG x, y;
        QoRelDispItem item;
    } cases[] = {{0, 0, 1}, {99, 24, 1}, {60, 30, 2}, {100, 10, 0}, {10, 50, 0}, {149, 74, 2}, {150, 74, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Hit(c.x, c.y), c.item) << c.x << "," << c.y;
    w.SelectionVector() = {2};
    EXPECT_EQ(w.rendering.UnselectedItemAtPoint(POINT{60, 30})->item, 1u);
    // ItemAtY excludes both edges.
    EXPECT_EQ(w.rendering.ItemAtY(0), nullptr);
    EXPECT_EQ(w.rendering.ItemAtY(1)->item, 1u);
    EXPECT_EQ(w.rendering.ItemAtY(50)->item, 2u);
    EXPECT_EQ(w.rendering.ItemAtY(75), nullptr);
}

TEST_F(RenderingBaseTest, HiddenAndLockedLayersAreNotHit)
{
    w.items = {{1, 0, Row(0)}, {2, 0, Row(1)}};
    Layout();
    QoRelDispLayer hidden;
    hidden.visible = false;
    w.rendering.GetRenderData()[0]->layer = &hidden;
    // Layers off: every item is accessible.
    EXPECT_EQ(Hit(5, 5), 1u);
    EXPECT_EQ(w.rendering.FindRenderData(1, false, true, true), nullptr);
    EXPECT_NE(w.rendering.FindRenderData(1, false, false, false), nullptr);
}

// Items placed around a start item 1 at (100..120, 100..120).
TEST_F(RenderingBaseTest, ItemInDirectionWeighsSidewaysDistanceAndBreaksTies)
{
    struct Case
    {
        std::vector<TestItem> others;
        UINT key;
        QoRelDispItem expected;
    };
    const Case cases[] = {
        // Nothing to the left.
        {{{2, 0, {200, 100, 220, 120}}}, VK_LEFT, 0},
        {{{2, 0, {200, 100, 220, 120}}}, VK_RIGHT, 2},
        // The nearer straight ahead beats the nearer one far to the side.
        {{{2, 0, {150, 100, 170, 120}}, {3, 0, {125, 300, 145, 320}}}, VK_RIGHT, 2},
        // A tall item whose left edge is left of the start point and right edge right of it counts.
        {{{2, 0, {50, 0, 110, 300}}}, VK_LEFT, 2},
        // Equal cost: the smaller sideways distance wins (3 straight ahead over 2 diagonal).
        {{{2, 0, {126, 104, 140, 106}}, {3, 0, {130, 110, 140, 112}}}, VK_RIGHT, 3},
        // Equal in both: the smaller handle wins, whatever the layout order.
        {{{5, 0, {130, 100, 140, 120}}, {4, 0, {130, 100, 140, 120}}}, VK_RIGHT, 4},
        {{{90001, 0, {130, 100, 140, 120}},
          {70003, 0, {130, 100, 140, 120}},
          {80002, 0, {130, 100, 140, 120}},
          {60004, 0, {130, 100, 140, 120}},
          {60005, 0, {130, 100, 140, 120}}},
         VK_RIGHT,
         60004},
        {{{2, 0, {100, 0, 120, 20}}, {3, 0, {100, 200, 120, 220}}}, VK_UP, 2},
        {{{2, 0, {100, 0, 120, 20}}, {3, 0, {100, 200, 120, 220}}}, VK_DOWN, 3},
        // Far sideways: the 32-bit cost wrapped beyond about 92,700 px and picked item 2.
        {{{2, 0, {130, 100100, 140, 100120}}, {3, 0, {400000000, 100, 400000010, 120}}}, VK_RIGHT, 3},
        // Other keys answer nothing.
        {{{2, 0, {200, 100, 220, 120}}}, VK_HOME, 0},
    };
    for (const Case& c : cases)
    {
        w.items = {{1, 0, {100, 100, 120, 120}}};
        w.items.insert(w.items.end(), c.others.begin(), c.others.end());
        Layout();
        EXPECT_EQ(w.rendering.ItemInDirection(1, c.key), c.expected)
            << "key " << c.key << ", " << c.others.size();
    }
    EXPECT_EQ(w.rendering.ItemInDirection(0, VK_RIGHT), 0u);
    EXPECT_EQ(w.rendering.ItemInDirection(99, VK_RIGHT), 0u);
}

TEST_F(RenderingBaseTest, ItemInDirectionSkipsTheRootConnectionsAndSecondaries)
{
    w.root = 2;
    w.items = {{1, 0, {100, 100, 120, 120}},
               {2, 0, {130, 100, 140, 120}},
               {3, 0, {300, 100, 310, 120}},
               {4, 0, {150, 100, 160, 120}},
               {4, 0, {125, 100, 128, 120}, true, true}};
    Layout();
    // 2 is the root, 4's expander is nearer than 4 itself but secondary objects are never targets.
    EXPECT_EQ(w.rendering.ItemInDirection(1, VK_RIGHT), 4u);
    w.keyboardReachesRoot = true;
    EXPECT_EQ(w.rendering.ItemInDirection(1, VK_RIGHT), 2u);
}

TEST_F(RenderingBaseTest, ArrowKeysAtTheEdgeKeepTheSelectionAndCountAsHandled)
{
    // Touching rows are not below one another (the candidate's top must lie beyond the bottom).
    w.items = {{1, 0, Row(0)}, {2, 0, {0, 25, 100, 45}}};
    Layout();
    w.SelectItem(1, true, false);
    EXPECT_TRUE(w.rendering.OnKeyDown(VK_UP, 1, 0));
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{1});
    EXPECT_TRUE(w.rendering.OnKeyDown(VK_DOWN, 1, 0));
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{2});
    EXPECT_EQ(w.GetFocusItem(), 2u);
    // With Ctrl and multiple selection the focus moves and the selection stays.
    w.SetMultiSelect(true);
    QoOverrideKeyState(VK_CONTROL, 1);
    // Ctrl-multi needs a window handle; without one the arrows select.
    EXPECT_TRUE(w.rendering.OnKeyDown(VK_UP, 1, 0));
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{1});
}

TEST_F(RenderingBaseTest, FindInsertPosition)
{
    // A parent 1 with children 2 and 3, then a sibling 4, rows of 20.
    w.items = {{1, 0, Row(0)}, {2, 1, Row(1)}, {3, 1, Row(2)}, {4, 0, Row(3)}};
    Layout();
    struct Case
    {
        int tolerance;
        LONG y;
        QoRelDispItem before, after;
    };
    const Case cases[] = {
        {4, 10, 0, 0}, // the middle of an item
        {4, 18, 0, 2}, // trailing band of the expanded parent: before none, after its first child
        {4, 21, 0, 2}, // leading band of the first child: its parent's first place
        {4, 41, 2, 3}, // leading band of 3: between the siblings 2 and 3
        {4, 58, 3, 0}, // trailing band of the last child: 4 has another parent
        {4, 62, 1, 4}, // leading band of 4: the sibling rule steps back to 1
        {4, 90, 4, 0}, // beyond the last item
        {0, 10, 0, 0}, // tolerance 0: only points beyond the last item
        {0, 30, 0, 0}, {0, 90, 4, 0},
    };
    for (const Case& c : cases)
    {
        w.dropTolerance = c.tolerance;
        QoRelDispRenderItemDataBase* before = reinterpret_cast<QoRelDispRenderItemDataBase*>(1);
        QoRelDispRenderItemDataBase* after = before;
        w.rendering.FindInsertPosition(before, after, POINT{5, c.y});
        EXPECT_EQ(before != nullptr ? before->item : 0, c.before) << c.tolerance << " y " << c.y;
        EXPECT_EQ(after != nullptr ? after->item : 0, c.after) << c.tolerance << " y " << c.y;
    }
}

TEST_F(RenderingBaseTest, SelectRangeIsTheSameFromEitherEnd)
{
    w.items = {{1, 0, Row(0)}, {2, 0, Row(1)}, {2, 0, Row(1, 100, 5), true, true},
               {3, 0, Row(2)}, {4, 0, Row(3)}, {5, 0, Row(4)}};
    Layout();
    w.SetMultiSelect(true);
    for (auto [anchor, clicked] : {std::pair<QoRelDispItem, QoRelDispItem>{2, 4}, {4, 2}})
    {
        w.SelectionVector().clear();
        w.SetAnchorItem(0);
        w.SelectionVector() = {5};
        w.SetAnchorItem(anchor);
        w.TakeLog();
        w.rendering.SelectRange(clicked);
        std::vector<QoRelDispItem> sorted = w.GetSelection();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<QoRelDispItem>{2, 3, 4, 5}));
        EXPECT_EQ(w.GetFocusItem(), clicked);
        EXPECT_EQ(w.GetSelection().back(), clicked);
    }
    // No anchor: nothing happens.
    w.SetAnchorItem(0);
    w.SelectionVector() = {1};
    w.rendering.SelectRange(3);
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{1});
}

TEST_F(RenderingBaseTest, SelectAllTakesEachItemOnceAndNeedsMultipleSelection)
{
    w.items = {{1, 0, Row(0)}, {1, 0, Row(0, 100, 5), true, true}, {2, 0, Row(1)}};
    Layout();
    w.rendering.SelectAll();
    EXPECT_TRUE(w.GetSelection().empty());
    w.SetMultiSelect(true);
    w.rendering.SelectAll();
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{1, 2}));
}

TEST_F(RenderingBaseTest, ExtentsAndNeighbours)
{
    EXPECT_EQ(w.rendering.GetDisplayExtent().left, -1);
    EXPECT_EQ(w.rendering.GetDisplayExtent().right, 1);
    EXPECT_EQ(w.rendering.GetDisplayExtent().top, 0);
    EXPECT_EQ(w.rendering.GetDisplayExtent().bottom, 0);
    // An inverted rectangle is normalised when added.
    w.items = {{1, 0, {100, 40, 10, 20}},
               {2, 0, {0, 60, 50, 80}},
               {2, 0, {60, 60, 65, 65}, true, true},
               {3, 0, Row(5)}};
    Layout();
    const RECT e = w.rendering.GetDisplayExtent();
    EXPECT_EQ(e.left, -1);
    EXPECT_EQ(e.top, 20);
    EXPECT_EQ(e.right, 101);
    EXPECT_EQ(e.bottom, 120);
    EXPECT_EQ(w.rendering.NextItem(1), 2u);
    EXPECT_EQ(w.rendering.NextItem(2), 3u); // over its secondary object
    EXPECT_EQ(w.rendering.NextItem(3), 0u);
    EXPECT_EQ(w.rendering.PreviousItem(1), 0u);
    EXPECT_EQ(w.rendering.PreviousItem(3), 2u);
    EXPECT_EQ(w.rendering.NextItemFromPosition(POINT{0, 20})->item, 2u);
    const RECT b = w.rendering.GetItemsBoundingRect({2});
    EXPECT_EQ(b.right, 65);
    EXPECT_EQ(b.bottom, 80);
}

TEST_F(RenderingBaseTest, CharactersExpandCollapseAndReachTheFocusItemsView)
{
    w.items = {{1, 0, Row(0)}, {2, 1, Row(1)}, {3, 2, Row(2)}};
    Layout();
    w.SelectItem(1, true, false);
    EXPECT_TRUE(w.rendering.OnChar(u'-', 1, 0));
    EXPECT_FALSE(w.IsItemExpanded(1));
    EXPECT_EQ(w.rendering.GetRenderData().size(), 1u);
    EXPECT_TRUE(w.rendering.OnChar(u'+', 1, 0));
    EXPECT_TRUE(w.IsItemExpanded(1));
    EXPECT_EQ(w.rendering.GetRenderData().size(), 3u);
    // "/" with the collapse-all key off goes to the item view.
    EXPECT_TRUE(w.rendering.OnChar(u'/', 1, 0));
    EXPECT_EQ(w.view.chars, (std::vector<std::pair<QoRelDispItem, UINT>>{{1, u'/'}}));
    w.collapseAllKey = true;
    EXPECT_TRUE(w.rendering.OnChar(u'/', 1, 0));
    EXPECT_FALSE(w.IsItemExpanded(1));
    EXPECT_FALSE(w.IsItemExpanded(2));
    EXPECT_EQ(w.view.chars.size(), 1u);
    // Without a focus item "+" still counts as handled; other characters do not.
    w.SetFocusItem(0);
    EXPECT_TRUE(w.rendering.OnChar(u'+', 1, 0));
    EXPECT_FALSE(w.rendering.OnChar(u'a', 1, 0));
}

TEST_F(RenderingBaseTest, ClickOnASelectedItemOfAMultipleSelectionWaitsForTheRelease)
{
    w.items = {{1, 0, Row(0)}, {2, 0, Row(1)}, {3, 0, Row(2)}};
    Layout();
    w.SetMultiSelect(true);
    w.SelectionVector() = {1, 2};
    w.rendering.OnLButtonDown(MK_LBUTTON, POINT{5, 25});
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{1, 2}));
    EXPECT_EQ(w.GetPendingSelect(), 2u);
    w.rendering.OnLButtonUp(0, POINT{5, 25});
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{2});
    EXPECT_EQ(w.GetPendingSelect(), 0u);
    // Ctrl on a selected item of several: deselected at the release.
    w.SelectionVector() = {1, 2};
    w.rendering.OnLButtonDown(MK_LBUTTON | MK_CONTROL, POINT{5, 5});
    EXPECT_EQ(w.GetPendingDeselect(), 1u);
    w.rendering.OnLButtonUp(MK_CONTROL, POINT{5, 5});
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{2});
    // Ctrl on an unselected item adds it.
    w.rendering.OnLButtonDown(MK_LBUTTON | MK_CONTROL, POINT{5, 45});
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{2, 3}));
    // A click on nothing clears only with the setting on.
    w.rendering.OnLButtonDown(MK_LBUTTON, POINT{5, 500});
    EXPECT_EQ(w.GetSelection().size(), 2u);
    w.clearOnEmptyClick = true;
    w.rendering.OnLButtonDown(MK_LBUTTON, POINT{5, 500});
    EXPECT_TRUE(w.GetSelection().empty());
}

TEST_F(RenderingBaseTest, SelectItemHooksInSingleAndMultipleSelection)
{
    w.items = {{1, 0, Row(0)}, {2, 0, Row(1)}, {3, 0, Row(2)}};
    Layout();
    w.SelectItem(1, true, false);
    EXPECT_EQ(w.TakeLog(), "+1 f1");
    w.SelectItem(2, true, false);
    // The deselected focus item is forgotten without a hook, so no item is left.
    EXPECT_EQ(w.TakeLog(), "-1 +2 f2");
    // The selected focus item again: nothing.
    w.SelectItem(2, true, false);
    EXPECT_EQ(w.TakeLog(), "");
    w.SetMultiSelect(true);
    w.SelectItem(3, false, false);
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{2, 3}));
    EXPECT_EQ(w.TakeLog(), "+3 f3 l2");
    // Clearing the others from the selected focus item: the focus goes to 0 and back.
    w.SelectItem(3, true, false);
    EXPECT_EQ(w.TakeLog(), "-2 f0 l3 f3");
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{3});
    // SetSelection changes the selection without hooks.
    w.SetSelection(1, false, false, false);
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{3, 1}));
    EXPECT_EQ(w.TakeLog(), "");
}

TEST_F(RenderingBaseTest, CollapsingRemovesTheDescendantsAndTheirSelection)
{
    w.items = {{1, 0, Row(0)}, {2, 1, Row(1)}, {3, 2, Row(2)}, {4, 0, Row(3)}};
    Layout();
    w.SetMultiSelect(true);
    w.SelectionVector() = {3, 4};
    // Still expanded in the model: nothing changes.
    w.OnItemCollapsed(1);
    EXPECT_EQ(w.rendering.GetRenderData().size(), 4u);
    w.SetItemExpanded(1, false);
    w.TakeLog();
    w.OnItemCollapsed(1);
    EXPECT_EQ(w.rendering.GetRenderData().size(), 2u);
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{4});
    EXPECT_EQ(w.TakeLog(), "-3");
    EXPECT_EQ(w.rendering.FindRenderData(3, false, false, false), nullptr);
}

TEST_F(RenderingBaseTest, ManyLayoutRequestsMakeOneRelayout)
{
    w.items = {{1, 0, Row(0)}};
    EXPECT_FALSE(w.HasLaidOutOnce());
    w.RequestLayout();
    w.RequestLayout(true);
    w.RequestLayout(false, true);
    EXPECT_EQ(w.rendering.layouts, 0);
    EXPECT_TRUE(w.EnsureLayout(nullptr));
    EXPECT_TRUE(w.EnsureLayout(nullptr));
    EXPECT_EQ(w.rendering.layouts, 1);
    EXPECT_TRUE(w.HasLaidOutOnce());
}

TEST(QoRelDispMapArrowKey, HorizontalLayoutsAndDirections)
{
    struct Case
    {
        bool vertical;
        int xDirection, yDirection;
        UINT key, mapped;
    };
    const Case cases[] = {
        {true, 1, 1, VK_LEFT, VK_LEFT},   {true, 1, 1, VK_HOME, VK_HOME},   {false, 1, 1, VK_LEFT, VK_UP},
        {false, 1, 1, VK_UP, VK_LEFT},    {false, 1, 1, VK_RIGHT, VK_DOWN}, {false, 1, 1, VK_DOWN, VK_RIGHT},
        {false, 1, -1, VK_LEFT, VK_DOWN}, {true, -1, 1, VK_LEFT, VK_RIGHT}, {true, 1, -1, VK_DOWN, VK_UP},
        {false, -1, -1, VK_UP, VK_RIGHT},
    };
    for (const Case& c : cases)
    {
        TableWindow w;
        w.SetVertical(c.vertical, false);
        w.SetAxisDirection(0, c.xDirection);
        w.SetAxisDirection(1, c.yDirection);
        EXPECT_EQ(w.MapArrowKey(c.key), c.mapped)
            << c.vertical << c.xDirection << c.yDirection << " " << c.key;
    }
}
} // namespace

namespace
{
// A created window of 200 x 100 with a wanted vertical bar over 50 rows of 20 pixels.
class ScrollingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"reldisp", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        for (int i = 0; i < 50; ++i)
            w.items.push_back({QoRelDispItem(i + 1), 0, Row(i)});
        ASSERT_TRUE(w.Create(&frame, 0, 0, 200, 100, false, true, 1, false));
        w.Relayout(nullptr, true);
    }
    void TearDown() override
    {
        w.DestroyWindow();
        frame.DestroyWindow();
    }
    CWnd frame;
    TableWindow w;
};

TEST_F(ScrollingTest, BarsFollowTheExtentAndScrollCodesMoveByTheirSteps)
{
    ASSERT_TRUE(w.IsScrollBarShown(SB_VERT));
    EXPECT_FALSE(w.IsScrollBarVisible(SB_HORZ));
    RECT area;
    w.GetItemAreaRect(area);
    EXPECT_EQ(area.right, 200 - w.GetScrollBarSize());
    EXPECT_EQ(area.bottom, 100);
    SCROLLINFO info;
    w.GetScrollInfo(SB_VERT, info);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 1000);
    EXPECT_EQ(info.nPage, 100u);
    const struct
    {
        UINT code;
        int count;
        int from, to;
    } cases[] = {
        {SB_LINEDOWN, 3, 0, 51},
        {SB_LINEDOWN, 0, 0, 17},
        {SB_LINEUP, 1, 10, 0},
        {SB_PAGEDOWN, 1, 0, 100},
        {SB_PAGEUP, 1, 150, 50},
        {SB_BOTTOM, 1, 0, 901},
        {SB_TOP, 1, 500, 0},
        // Near the end a page stops at max - page + 1.
        {SB_PAGEDOWN, 1, 850, 901},
    };
    for (const auto& c : cases)
    {
        w.SetScrollPos(SB_VERT, c.from, false);
        w.Scroll(SB_VERT, c.code, c.count);
        EXPECT_EQ(w.GetScrollPos(SB_VERT), c.to) << c.code << " from " << c.from;
    }
    // The horizontal bar is not active: it rests at the display extent's start, one pixel left of
    // the items, and does not move.
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), -1);
    w.Scroll(SB_HORZ, SB_LINEDOWN, 1);
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), -1);
}

TEST_F(ScrollingTest, RectanglesAndItemsAreBroughtIntoView)
{
    const struct
    {
        int from;
        RECT rect;
        int to;
    } cases[] = {
        {0, {0, 200, 10, 220}, 120},   // below: its end meets the view's end
        {300, {0, 200, 10, 220}, 200}, // above: its start
        {150, {0, 200, 10, 220}, 150}, // inside: no change
        {300, {0, 250, 10, 500}, 300}, // taller than the page and covering it
        {300, {0, 350, 10, 500}, 350}, // taller, starting inside
        {300, {0, 200, 10, 350}, 250}, // taller, ending inside: the ends meet
    };
    for (const auto& c : cases)
    {
        w.SetScrollPos(SB_VERT, c.from, false);
        w.ScrollRectIntoView(c.rect);
        EXPECT_EQ(w.GetScrollPos(SB_VERT), c.to) << c.from << " " << c.rect.top;
    }
    w.SetScrollPos(SB_VERT, 0, false);
    EXPECT_TRUE(w.BringItemIntoView(30, nullptr));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 500);
    EXPECT_FALSE(w.BringItemIntoView(99, nullptr));
    // Selecting an item scrolls it into view along the main axis.
    w.SelectItem(2, true, false);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 20);
    EXPECT_EQ(w.GetRectVisibility(Row(2)), 2);
    EXPECT_EQ(w.GetRectVisibility(RECT{0, 110, 10, 130}), 1);
    EXPECT_EQ(w.GetRectVisibility(Row(30)), 0);
}

TEST_F(ScrollingTest, WheelScrollsLinesAndZoomsOnlyWithinItsBounds)
{
    QoOverrideKeyState(VK_CONTROL, 0);
    w.SetScrollPos(SB_VERT, 200, false);
    w.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 251);
    // Ctrl+wheel with both bounds at 1.0 changes nothing.
    w.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    EXPECT_FLOAT_EQ(w.GetZoom(), 1.0f);
    w.maxZoom = 2.0f;
    w.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    EXPECT_FLOAT_EQ(w.GetZoom(), 1.1f);
    QoOverrideKeyState(VK_CONTROL, -1);
}

TEST_F(ScrollingTest, ZoomToRectFitsWithinTheBounds)
{
    RECT area;
    w.GetItemAreaRect(area);
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    const RECT twiceAsWide{0, 0, 2 * width, height};
    EXPECT_FALSE(w.ZoomToRect(twiceAsWide));
    EXPECT_FLOAT_EQ(w.GetZoom(), 1.0f);
    w.minZoom = 0.25f;
    EXPECT_TRUE(w.ZoomToRect(twiceAsWide));
    EXPECT_FLOAT_EQ(w.GetZoom(), 0.5f);
    EXPECT_FALSE(w.ZoomToRect(RECT{5, 5, 5, 5}));
}

// The item map against an ordered map: inserts, overwrites, erasures that shift later entries of a
// run back (many keys share a home slot: they differ only in bits the hash drops), null entries
// dropped in bulk, and item 0.
TEST(QoRelDispItemMap, AgreesWithAnOrderedMap)
{
    QoRelDispItemMap map;
    std::map<QoRelDispItem, QoRelDispRenderItemDataBase*> expected;
    std::vector<QoRelDispItem> keys{0};
    for (QoRelDispItem k = 1; k <= 3000; ++k)
        keys.push_back(k % 3 == 0 ? k << 40 : k * 8);
    uint64_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    auto object = [](uint64_t n)
    { return reinterpret_cast<QoRelDispRenderItemDataBase*>(uintptr_t(n * 16 + 16)); };
    auto check = [&]
    {
        ASSERT_EQ(map.size(), expected.size());
        for (QoRelDispItem k : keys)
        {
            auto it = expected.find(k);
            ASSERT_EQ(map.Find(k), it != expected.end() ? it->second : nullptr) << k;
        }
        size_t visited = 0;
        map.ForEach(
            [&](QoRelDispItem k, QoRelDispRenderItemDataBase* d)
            {
                ++visited;
                EXPECT_EQ(expected.at(k), d);
            });
        EXPECT_EQ(visited, expected.size());
    };
    for (int round = 0; round < 4; ++round)
    {
        for (int i = 0; i < 6000; ++i)
        {
            const QoRelDispItem k = keys[next() % keys.size()];
            if (next() % 3 == 0)
            {
                map.Erase(k);
                expected.erase(k);
            }
            else
            {
                const uint64_t n = next() % 5;
                map.Set(k, n == 0 ? nullptr : object(n));
                expected[k] = n == 0 ? nullptr : object(n);
            }
        }
        check();
        map.EraseNull();
        std::erase_if(expected, [](const auto& e) { return e.second == nullptr; });
        check();
        if (QoRelDispRenderItemDataBase** slot = map.FindSlot(keys[1]))
        {
            *slot = object(9);
            expected[keys[1]] = object(9);
        }
        check();
    }
    map.Clear();
    expected.clear();
    check();
}
} // namespace
