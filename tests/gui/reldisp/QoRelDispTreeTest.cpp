#include "gui/reldisp/QoRelDispGdiObjects.h"
#include "tests/gui/reldisp/TreeTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
std::vector<LONG> TreeEdges(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

std::string TreeLines(const QoRelDispRenderingBase_Tree& tree)
{
    std::vector<std::string> lines;
    for (const TreeLineSegment& s : tree.GetTreeLines())
        lines.push_back(std::to_string(s.box.left) + "," + std::to_string(s.box.top) + "-" +
                        std::to_string(s.box.right) + "," + std::to_string(s.box.bottom));
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines)
        all += (all.empty() ? "" : " ") + l;
    return all;
}

class TreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        r = w.Add(0, u"R");
        a = w.Add(r, u"A");
        a1 = w.Add(a, u"A1", false);
        a2 = w.Add(a, u"A2", false);
        b = w.Add(r, u"B", false);
    }
    void TearDown() override
    {
        QoOverrideKeyState(VK_CONTROL, -1);
        QoOverrideKeyState(VK_SHIFT, -1);
        QoRelDispRenderingBase_Tree::ResetTypeAhead();
        // A killed timer is freed by the next turn of the event loop.
        QoPumpFor(1);
    }
    // A full layout; the window's "full" relayout only moves the render data it has.
    void Layout() { w.RelayoutAll(nullptr); }
    RECT RectOf(QoRelDispItem item)
    {
        QoRelDispRenderItemDataBase* data = w.tree.FindRenderData(item, false, false, false);
        return data != nullptr ? data->rect : RECT{-1, -1, -1, -1};
    }
    TreeWindow w;
    QoRelDispItem r = 0, a = 0, a1 = 0, a2 = 0, b = 0;
};

// Items are 62 x 26 (a 50 x 14 cell, margins 5 and 1); a level indents by the expander (9) and a
// gap of 2; one pixel between items.
TEST_F(TreeTest, ItemsIndentByLevelWithExpandersAndDottedLines)
{
    Layout();
    EXPECT_EQ(TreeEdges(RectOf(r)), (std::vector<LONG>{11, 0, 73, 26}));
    EXPECT_EQ(TreeEdges(RectOf(a)), (std::vector<LONG>{22, 27, 84, 53}));
    EXPECT_EQ(TreeEdges(RectOf(a1)), (std::vector<LONG>{33, 54, 95, 80}));
    EXPECT_EQ(TreeEdges(RectOf(a2)), (std::vector<LONG>{33, 81, 95, 107}));
    // Leaves keep the expander's room by default.
    EXPECT_EQ(TreeEdges(RectOf(b)), (std::vector<LONG>{22, 108, 84, 134}));
    // The expanders of R and A, as secondary render data linked to their items.
    QoRelDispRenderItemDataBase* expander = w.tree.FindRenderData(a, true, false, false);
    ASSERT_NE(expander, nullptr);
    EXPECT_TRUE(expander->secondary);
    EXPECT_EQ(TreeEdges(expander->rect), (std::vector<LONG>{11, 36, 20, 45}));
    EXPECT_EQ(w.tree.GetRenderData().size(), 7u);
    // Stubs to the expanders and the leaves, and the trunks down to each last child.
    EXPECT_EQ(TreeLines(w.tree),
              "0,13-0,13 15,45-15,94 15,67-33,67 15,94-33,94 4,121-22,121 4,18-4,121 4,40-11,40");

    // Collapsed: A's children get no render data; A keeps its expander; the trunk of R ends at B.
    w.SetItemExpanded(a, false);
    Layout();
    EXPECT_EQ(RectOf(a1).left, -1);
    EXPECT_EQ(TreeEdges(RectOf(b)), (std::vector<LONG>{22, 54, 84, 80}));
    EXPECT_EQ(w.tree.GetRenderData().size(), 5u);
    // Without reserved room the leaf B moves left by a level.
    w.tree.SetReserveExpanderSpace(false);
    Layout();
    EXPECT_EQ(RectOf(b).left, 11);
}

TEST_F(TreeTest, AHiddenRootShowsItsChildrenAsTheFirstLevel)
{
    w.findRoot = false;
    w.tree.SetNoRootExpanders(true);
    w.tree.SetNoRootLines(true);
    Layout();
    EXPECT_EQ(RectOf(r).left, -1);
    EXPECT_EQ(TreeEdges(RectOf(a)), (std::vector<LONG>{11, 0, 73, 26}));
    EXPECT_EQ(RectOf(b).left, 11);
    // No expander for root-level items; A's children hang from a trunk right of its box's place.
    EXPECT_EQ(w.tree.FindRenderData(a, true, false, false), nullptr);
    EXPECT_EQ(TreeEdges(RectOf(a1)), (std::vector<LONG>{33, 27, 95, 53}));
    EXPECT_EQ(TreeLines(w.tree), "17,19-17,67 17,40-33,40 17,67-33,67");
    // Left on a top-level item of a hidden root selects nothing.
    w.SelectItem(b, true, false);
    w.tree.OnKeyDown(VK_LEFT, 1, 0);
    EXPECT_EQ(w.GetFocusItem(), b);
    EXPECT_EQ(w.GetSelectedCount(), 1u);
}

TEST_F(TreeTest, NegativeDirectionsStartAtTheFarEdgesOfTheItemArea)
{
    QoRelDispItem leaf = 0;
    TreeWindow single;
    leaf = single.Add(0, u"only");
    single.tree.SetReserveExpanderSpace(false);
    CWnd frame;
    ASSERT_TRUE(
        frame.CreateEx(0, nullptr, u"tree", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(single.Create(&frame, 0, 0, 200, 100, false, false, 1, false));
    single.SetAxisDirection(0, -1);
    single.SetAxisDirection(1, -1);
    single.RelayoutAll(nullptr);
    const RECT rect = single.tree.FindRenderData(leaf, false, false, false)->rect;
    EXPECT_EQ(rect.right, 201);
    EXPECT_EQ(rect.bottom, 100);
    EXPECT_EQ(rect.left, 201 - 62);
    single.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(TreeTest, ArrowKeysWalkCollapseExpandAndClimb)
{
    Layout();
    w.SelectItem(r, true, false);
    // Home and End go on to the selected item's view, which does not take them.
    const struct
    {
        UINT key;
        QoRelDispItem focus;
        bool aExpanded;
        bool handled;
    } steps[] = {
        {VK_DOWN, a, true, true},   {VK_DOWN, a1, true, true},
        {VK_LEFT, a, true, true},  // a leaf: to its parent
        {VK_LEFT, a, false, true}, // expanded: collapses
        {VK_DOWN, b, false, true},  {VK_UP, a, false, true},
        {VK_RIGHT, a, true, true},  // collapsed: expands
        {VK_RIGHT, a1, true, true}, // expanded: first child
        {VK_END, b, true, false},   {VK_HOME, r, true, false},
        {VK_UP, r, true, true}, // at the top: stays
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ(w.tree.OnKeyDown(s.key, 1, 0), s.handled) << s.key;
        if (w.IsLayoutPending())
            Layout();
        EXPECT_EQ(w.GetFocusItem(), s.focus) << "after key " << s.key;
        EXPECT_EQ(w.IsItemExpanded(a), s.aExpanded) << "after key " << s.key;
        EXPECT_EQ(w.GetSelectedCount(), 1u);
    }
    // With Ctrl the focus moves alone, and Ctrl+Space adds the focus item to the selection.
    w.SetMultiSelect(true);
    QoOverrideKeyState(VK_CONTROL, 1);
    EXPECT_TRUE(w.tree.OnKeyDown(VK_DOWN, 1, 0));
    EXPECT_EQ(w.GetFocusItem(), a);
    EXPECT_EQ(w.GetSelection(), std::vector<QoRelDispItem>{r});
    EXPECT_TRUE(w.tree.OnKeyDown(VK_SPACE, 1, 0));
    EXPECT_EQ(w.GetSelectedCount(), 2u);
    EXPECT_TRUE(w.IsItemSelected(a));
}

TEST_F(TreeTest, TypeAheadFindsTheNextTextWithTheTypedBeginning)
{
    TreeWindow list;
    const QoRelDispItem top = list.Add(0, u"fruit");
    const QoRelDispItem apple = list.Add(top, u"Apple");
    const QoRelDispItem avocado = list.Add(top, u"avocado");
    const QoRelDispItem banana = list.Add(top, u"Banana");
    const QoRelDispItem blueberry = list.Add(top, u"blueberry");
    list.tree.typeAhead = true;
    list.RelayoutAll(nullptr);
    list.SelectItem(apple, true, false);
    const struct
    {
        char16_t ch;
        bool reset;
        QoRelDispItem focus;
    } steps[] = {
        {u'b', false, banana},   {u'b', false, blueberry}, // the same letter again: the next match
        {u'a', true, apple},                               // afresh from blueberry, round the end
        {u'a', false, avocado},  {u'A', false, apple},
        {u'b', true, banana},    {u'l', false, blueberry}, // two letters: from the focus item on
        {u'x', true, blueberry},                           // nothing begins with it
    };
    for (const auto& s : steps)
    {
        if (s.reset)
            QoRelDispRenderingBase_Tree::ResetTypeAhead();
        EXPECT_TRUE(list.tree.OnChar(s.ch, 1, 0));
        EXPECT_EQ(list.GetFocusItem(), s.focus) << char(s.ch);
    }
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(QoRelDispRenderingBase_Tree::GetTypeAheadBuffer())),
              u"X");
    // A single render data: the character is not handled.
    TreeWindow alone;
    alone.Add(0, u"one");
    alone.tree.typeAhead = true;
    alone.RelayoutAll(nullptr);
    EXPECT_FALSE(alone.tree.OnChar(u'o', 1, 0));
    (void)top;
}

TEST_F(TreeTest, HotTrackingFollowsTheRowAndWaitsForAPendingLayout)
{
    Layout();
    w.tree.SetHotTracking(true, RGB(1, 2, 3));
    w.tree.OnMouseHover(POINT{500, 60});
    EXPECT_EQ(w.tree.GetHotItem(), a1);
    // A row hit anywhere along it.
    EXPECT_EQ(w.tree.ItemAtPoint(POINT{500, 30})->item, a);
    w.RequestLayout();
    w.tree.OnMouseHover(POINT{500, 110});
    EXPECT_EQ(w.tree.GetHotItem(), 0u);
    Layout();
    w.tree.OnMouseHover(POINT{500, 110});
    EXPECT_EQ(w.tree.GetHotItem(), b);
    w.tree.OnMouseLeave();
    EXPECT_EQ(w.tree.GetHotItem(), 0u);
}

TEST_F(TreeTest, DoubleClickTogglesAnItemWithChildren)
{
    Layout();
    EXPECT_TRUE(w.tree.OnLButtonDblClk(0, POINT{30, 40}));
    EXPECT_FALSE(w.IsItemExpanded(a));
    w.tree.doubleClickToggles = false;
    Layout();
    w.tree.OnLButtonDblClk(0, POINT{30, 40});
    EXPECT_FALSE(w.IsItemExpanded(a));
}

TEST_F(TreeTest, ACycleInTheModelIsNotFollowedRound)
{
    // A1 lists A (its own parent) as a child.
    w.children[a1].push_back(a);
    w.tree.GetRenderData().Clear();
    Layout();
    size_t mains = 0;
    for (QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        mains += data->secondary ? 0 : 1;
    EXPECT_EQ(mains, 5u);
}

TEST_F(TreeTest, ALongTrunkDrawnInPartKeepsItsDots)
{
    for (int i = 0; i < 40; ++i)
        w.Add(b, u"leaf", false);
    w.expandedItems.insert(b);
    Layout();
    const COLORREF grey = RGB(0x80, 0x80, 0x80);
    const int height = 1300;
    auto column = [&](const RECT& update, int x)
    {
        QoMemorySurface surface(120, height);
        ResetDrawCache();
        w.tree.DrawItems(&surface.dc, update);
        return QoImageColumn(surface.Image(), x, 600, 700, grey);
    };
    // B's trunk runs at x 15 from its box down to its last leaf.
    const std::string whole = column(RECT{0, 0, 120, height}, 15);
    EXPECT_NE(whole.find("#.#.#"), std::string::npos) << whole;
    EXPECT_EQ(column(RECT{0, 610, 120, 690}, 15).substr(10, 80), whole.substr(10, 80));
    EXPECT_EQ(column(RECT{0, 611, 120, 690}, 15).substr(11, 79), whole.substr(11, 79));
}
} // namespace

namespace
{
// Rows of heights that vary from item to item; every item drawn is noted with its visibility.
class RowView : public TreeItemView
{
public:
    using TreeItemView::TreeItemView;
    bool GetFixedCellSize(QoRelDispItem item, const QoRelDispCell&, SIZE& size) override
    {
        size = SIZE{50, LONG(1 + (item * 7) % 23)};
        return true;
    }
    SIZE GetItemInfo(QoRelDispItem item, QoRelDispItem, POINT, POINT, CDC*, bool& mayBePlaceholder) override
    {
        mayBePlaceholder = true;
        SIZE cell{};
        GetFixedCellSize(item, QoRelDispCell{0, 0}, cell);
        return SIZE{cell.cx + 12, cell.cy + 12};
    }
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT direction, CDC* dc) override
    {
        QoRelDispRenderItemDataBase* data =
            TreeItemView::BuildRenderData(item, parent, origin, direction, dc);
        if (data != nullptr && hosting.count(item) != 0)
            data->hostsWindows = 1;
        return data;
    }
    void DrawItem(CDC* dc, QoRelDispRenderItemDataBase* data, POINT offset, const RECT* clip,
                  bool visible) override
    {
        drawn.emplace_back(data, visible);
        TreeItemView::DrawItem(dc, data, offset, clip, visible);
    }
    std::vector<std::pair<const QoRelDispRenderItemDataBase*, bool>> drawn;
    std::set<QoRelDispItem> hosting;
};

class RowTree : public TreeWindow
{
public:
    // The render data point to the view, which goes before the base class.
    ~RowTree() override { tree.GetRenderData().Clear(); }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return &rows; }
    RowView rows{this};
};

// Whether a box touches the update rectangle: each axis overlaps, a box without width or height
// counting where it starts.
bool Touches(const RECT& r, const RECT& u)
{
    auto overlaps = [](LONG start, LONG end, LONG from, LONG to)
    { return start < from ? end > from : start < to; };
    return overlaps(r.left, r.right, u.left, u.right) && overlaps(r.top, r.bottom, u.top, u.bottom);
}

// A tree of 3 levels, some of it collapsed, with rows 13 to 35 pixels high.
class TreePaintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QoRelDispItem root = w.Add(0, u"root");
        for (int i = 0; i < 12; ++i)
        {
            const QoRelDispItem top = w.Add(root, u"top", i % 4 != 1);
            for (int j = 0; j < 5; ++j)
            {
                const QoRelDispItem mid = w.Add(top, u"mid", j % 2 == 0);
                for (int k = 0; k < 3; ++k)
                    w.Add(mid, u"leaf", false);
            }
        }
        w.RelayoutAll(nullptr);
    }
    // The items a walk over every render data draws for the update rectangle, in list order.
    std::vector<std::pair<const QoRelDispRenderItemDataBase*, bool>> Walked(const RECT& update)
    {
        std::vector<std::pair<const QoRelDispRenderItemDataBase*, bool>> out;
        for (const QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        {
            if (data->itemView != &w.rows)
                continue;
            const bool visible = Touches(data->rect, update);
            if (visible || data->hostsWindows != 0)
                out.emplace_back(data, visible);
        }
        return out;
    }
    // Paints at every row boundary (and a pixel either side) through update rectangles of several
    // heights; each paint draws what the walk draws, in its order.
    void ExpectPaintsDrawWhatTheWalkDraws()
    {
        std::set<LONG> edges;
        for (const QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
            for (LONG y : {data->rect.top, data->rect.bottom})
                for (LONG d : {-1, 0, 1})
                    edges.insert(y + d);
        QoMemorySurface surface(200, 200);
        for (LONG top : edges)
            for (LONG height : {0, 1, 23, 180})
            {
                const RECT update{0, top, 200, top + height};
                w.rows.drawn.clear();
                w.tree.DrawItems(&surface.dc, update);
                ASSERT_EQ(w.rows.drawn, Walked(update)) << "rows " << top << " to " << top + height;
            }
    }
    RowTree w;
};

TEST_F(TreePaintTest, APaintDrawsTheRowsInItsRectangleAsTheWalkDoes)
{
    ExpectPaintsDrawWhatTheWalkDraws();
    // Expanding and collapsing change the rows.
    const QoRelDispItem second = w.children[w.root][1];
    w.SetItemExpanded(second, true);
    w.OnItemExpansionChanged(second, true);
    ExpectPaintsDrawWhatTheWalkDraws();
    const QoRelDispItem first = w.children[w.root][0];
    w.SetItemExpanded(first, false);
    w.OnItemExpansionChanged(first, false);
    ExpectPaintsDrawWhatTheWalkDraws();
}

TEST_F(TreePaintTest, ItemsHostingWindowsAreDrawnOutOfSight)
{
    w.rows.hosting = {w.children[w.root][0], w.children[w.root].back()};
    w.RelayoutAll(nullptr);
    ExpectPaintsDrawWhatTheWalkDraws();
    // An open editor follows its cell out of sight.
    const QoRelDispItem edited = w.children[w.root][2];
    w.rows.SetEditing(true, edited);
    w.rows.drawn.clear();
    QoMemorySurface surface(200, 200);
    w.tree.DrawItems(&surface.dc, RECT{0, 5000, 200, 5100});
    bool found = false;
    for (const auto& [data, visible] : w.rows.drawn)
        found = found || (data->item == edited && !visible);
    EXPECT_TRUE(found);
    w.rows.SetEditing(false, 0);
}

TEST_F(TreePaintTest, PlaceholdersRealisedByAPaintKeepTheRowsFound)
{
    w.tree.placeholders = true;
    w.RelayoutAll(nullptr);
    size_t placeholders = 0;
    for (const QoRelDispRenderItemDataBase* data : w.tree.GetRenderData())
        placeholders += data->IsPlaceholder() ? 1 : 0;
    ASSERT_GT(placeholders, 20u);
    ExpectPaintsDrawWhatTheWalkDraws();
}

// A partial paint draws inside its rectangle what a paint of everything draws there: rows, expanders
// and the dotted lines of long trunks.
TEST_F(TreePaintTest, APartialPaintMatchesTheWholePaintInsideItsRectangle)
{
    const RECT extent = w.tree.GetDisplayExtent();
    const int width = 200;
    const int height = int(extent.bottom) + 10;
    QoMemorySurface whole(width, height);
    ResetDrawCache();
    w.tree.DrawItems(&whole.dc, RECT{0, 0, width, height});
    const wxImage all = whole.Image();
    for (LONG top : {LONG(0), LONG(97), LONG(398), LONG(1001), LONG(height - 150)})
    {
        QoMemorySurface part(width, height);
        ResetDrawCache();
        const RECT update{0, top, width, top + 140};
        w.tree.DrawItems(&part.dc, update);
        const wxImage some = part.Image();
        int differing = 0;
        for (int y = int(update.top); y < int(update.bottom) && y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += some.GetRed(x, y) != all.GetRed(x, y) || some.GetBlue(x, y) != all.GetBlue(x, y);
        EXPECT_EQ(differing, 0) << "rows from " << top;
    }
}
} // namespace
