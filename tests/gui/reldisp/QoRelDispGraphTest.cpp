// The graph canvas: boxes where the model puts them, the extent with its margin, the drawing order
// that the focus item's group heads, and FOAF's classes as boxes under Xvfb.
#include "tests/gui/reldisp/CatalogueTestSupport.h"
#include "tests/gui/reldisp/GraphTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// A box filled with its item's colour.
class BoxData : public BoxDataBase
{
public:
    COLORREF color = 0;

private:
    // The box is one flat colour without frame or text, so a single pixel tells which item was
    // drawn last at that place.
    void DrawBox(CDC* dc, const CRect& box) override { dc->FillSolidRect(&box, color); }
};

class BoxView : public SelfDrawingView
{
public:
    using SelfDrawingView::SelfDrawingView;
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                 POINT, CDC*) override;
    int GetKind() const override { return kind; }
    // Returned by GetKind. The window gives its second view the value 3, which makes the items of
    // that view waypoints for the canvas.
    int kind = 0;
};

// A model and its canvas in one: boxes, expansion and child order are plain containers that a test
// fills and reads, while the canvas asks for them through the overrides.
class GraphWindow : public BoxModelGraph
{
public:
    GraphWindow() : view(this), waypoint(this) { waypoint.kind = 3; }
    // The render data refer to the two views below, which are destroyed before the base class.
    // They are cleared while the views still exist.
    ~GraphWindow() override { graph.GetRenderData().Clear(); }

    QoRelDispItem Add(QoRelDispItem parent, RECT box, bool expanded = true)
    {
        // Items are expanded unless told otherwise, so their children are laid out too. Adding
        // changes the model only; the canvas shows the box after the next layout or
        // RecreateItemView.
        const QoRelDispItem item = AddBox(parent, box);
        if (expanded)
            expandedItems.insert(item);
        return item;
    }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem item) override
    {
        // The set is read when the layout asks for the view, so a waypoint has to be entered in it
        // before Create.
        return waypoints.count(item) != 0 ? &waypoint : &view;
    }
    bool IsItemExpanded(QoRelDispItem item) override { return expandedItems.count(item) != 0; }
    void SetItemExpanded(QoRelDispItem item, const bool& on) override
    {
        if (on)
            expandedItems.insert(item);
        else
            expandedItems.erase(item);
    }
    void OnChildOrderChanged(QoRelDispItem parent, const std::vector<QoRelDispItem>& order) override
    {
        // The canvas reports the new order when focusing moves an item. Keeping it in the model is
        // what lets a later plain layout build the same order again.
        children[parent] = order;
    }
    std::vector<QoRelDispItem> Order()
    {
        // First drawn comes first, so the last item of the list lies on top.
        std::vector<QoRelDispItem> order;
        for (const QoRelDispRenderItemDataBase* data : graph.GetRenderData())
            order.push_back(data->item);
        return order;
    }
    QoRelDispItem HitItem(POINT p)
    {
        // Zero stands for no box at this point; the tests also use it as the parent of the root
        // and for having no focus item.
        const QoRelDispRenderItemDataBase* data = graph.ItemAtPoint(p);
        return data != nullptr ? data->item : 0;
    }

    BoxView view;
    BoxView waypoint;
    std::set<QoRelDispItem> waypoints;
    std::set<QoRelDispItem> expandedItems;
};

COLORREF ColorOf(QoRelDispItem item)
{
    // Item 1 gives (73, 117, 51) and item 2 gives (126, 214, 82). Every channel lies between 20
    // and 219, so no box looks like the white background. As 53 and 200 share no factor, items 1
    // to 200 all differ in their red part.
    return RGB((item * 53) % 200 + 20, (item * 97) % 200 + 20, (item * 31) % 200 + 20);
}

QoRelDispRenderItemDataBase* BoxView::BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT origin,
                                                      POINT, CDC*)
{
    // The colour is fixed when the data is built and depends on the item number alone, so an
    // expected pixel can be worked out with ColorOf without looking at the canvas.
    auto* data = NewBoxData<BoxData>(this, item, parent, origin);
    data->color = ColorOf(item);
    return data;
}

TEST(QoRelDispGraphRendering, TheExtentKeepsAMarginAndTheOrigin)
{
    struct Case
    {
        RECT box;
        RECT extent;
    };
    // The margin is 30, and one more at the left and right: the box (10, 10, 50, 50) gives 10 - 31
    // = -21, 10 - 30 = -20, 50 + 31 = 81 and 50 + 30 = 80. The extent also takes in the origin:
    // for the box at 100 the left edge would be 69 and becomes 0.
    const Case cases[] = {
        {{10, 10, 50, 50}, {-21, -20, 81, 80}},
        {{100, 100, 150, 150}, {0, 0, 181, 180}},
        {{-60, 40, -10, 90}, {-91, 0, 21, 120}},
    };
    for (const Case& c : cases)
    {
        GraphWindow w;
        // The root has an empty rectangle and only carries the box. The layout runs without a
        // window being created.
        w.Add(w.Add(0, RECT{}), c.box);
        w.graph.SetWindow(&w);
        w.graph.LayoutItems(nullptr, RECT{}, false);
        w.graph.UpdateExtent();
        const RECT e = w.graph.GetDisplayExtent();
        EXPECT_EQ(std::vector<LONG>({e.left, e.top, e.right, e.bottom}),
                  std::vector<LONG>({c.extent.left, c.extent.top, c.extent.right, c.extent.bottom}))
            << c.box.left << "," << c.box.top;
        // With true the origin is not taken in: the box at 100 now starts at 69 and not at 0.
        const RECT m = w.graph.GetDisplayExtent(true);
        EXPECT_EQ(m.left, c.box.left - 1 - 30);
        EXPECT_EQ(m.bottom, c.box.bottom + 30);
    }
}

struct Canvas : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(
            frame.CreateEx(0, nullptr, u"graph", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    // Separate from SetUp because the model must be filled first: the layout here takes in only
    // the items that are already there.
    void Create()
    {
        ASSERT_TRUE(w.Create(&frame, 0, 0, 400, 300, true, true, 1, false));
        w.RelayoutAll(nullptr);
    }
    void TearDown() override
    {
        w.DestroyWindow();
        frame.DestroyWindow();
    }
    // The colour drawn at a content point.
    COLORREF PixelAt(POINT p)
    {
        // Has the window print itself into memory, so the result does not depend on what is
        // visible on the screen. Each call draws everything anew, and so shows the current order
        // and selection.
        RECT client;
        w.GetClientRect(&client);
        QoMemorySurface surface(client.right, client.bottom);
        w.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
        // Content coordinates become client coordinates by taking off the scroll offset. Zoom is
        // not considered, so the tests call this at normal size with points that are scrolled into
        // view.
        POINT offset;
        w.GetScrollOffset(offset, false);
        return QoImagePixel(surface.Image(), p.x - offset.x, p.y - offset.y);
    }
    CWnd frame;
    GraphWindow w;
};

TEST_F(Canvas, FocusBringsTheGroupToTheFrontOfDrawingAndHitting)
{
    // root: a (with a1, a2), b; b overlaps a and a1 at (60, 60).
    const QoRelDispItem root = w.Add(0, RECT{});
    const QoRelDispItem a = w.Add(root, RECT{10, 10, 100, 100});
    const QoRelDispItem a1 = w.Add(a, RECT{40, 40, 120, 120});
    const QoRelDispItem a2 = w.Add(a, RECT{200, 10, 260, 60});
    const QoRelDispItem b = w.Add(root, RECT{50, 50, 150, 150});
    Create();
    // The first layout runs depth first: a parent before its children, and a whole group before
    // the next sibling. The root itself is not listed as a box.
    EXPECT_EQ(w.Order(), (std::vector<QoRelDispItem>{a, a1, a2, b}));
    const POINT overlap{60, 60};
    EXPECT_EQ(w.HitItem(overlap), b);
    EXPECT_EQ(PixelAt(overlap), ColorOf(b));

    // Focusing a1 moves it last among a's children, and a's whole group over b.
    w.SetFocusItem(a1);
    EXPECT_EQ(w.Order(), (std::vector<QoRelDispItem>{b, a, a2, a1}));
    // The model was told of both moves, one among the children of a and one among those of the
    // root. Without them the order would be lost at the next plain layout.
    EXPECT_EQ(w.children[a], (std::vector<QoRelDispItem>{a2, a1}));
    EXPECT_EQ(w.children[root], (std::vector<QoRelDispItem>{b, a}));
    EXPECT_EQ(w.HitItem(overlap), a1);
    EXPECT_EQ(PixelAt(overlap), ColorOf(a1));

    // A full layout keeps the order; a plain one builds it again from the children's new order.
    w.RequestLayout(true, false);
    // The focus moved the items before this layout, so the same order afterwards shows that the
    // layout does not fall back to the order in which the items were added.
    w.graph.LayoutItems(nullptr, RECT{}, true);
    EXPECT_EQ(w.Order(), (std::vector<QoRelDispItem>{b, a, a2, a1}));
    // Now b moves behind the whole group of a, which gives a, a2, a1, b: the order that the
    // recreation below has to keep.
    w.SetFocusItem(b);
    EXPECT_EQ(w.HitItem(overlap), b);
    EXPECT_EQ(PixelAt(overlap), ColorOf(b));
    w.SetFocusItem(0);
    EXPECT_EQ(w.HitItem(overlap), b) << "no focus item changes nothing";

    // Recreated: an item in the list keeps its place, a new one comes last under the root.
    w.bounds[a] = RECT{0, 0, 90, 90};
    QoRelDispRenderItemDataBase* again = w.RecreateItemView(a, nullptr, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rect.left, 0);
    EXPECT_EQ(w.Order(), (std::vector<QoRelDispItem>{a, a2, a1, b}));
    // Item c is in the model but was never laid out, so recreating its view has to add it, with
    // the parent taken from the model.
    const QoRelDispItem c = w.Add(root, RECT{300, 200, 350, 250});
    QoRelDispRenderItemDataBase* added = w.RecreateItemView(c, nullptr, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parentItem, root);
    EXPECT_EQ(w.Order().back(), c);
}

TEST_F(Canvas, SelectionRangeWaypointsAndPrintingTheSelection)
{
    const QoRelDispItem root = w.Add(0, RECT{});
    const QoRelDispItem a = w.Add(root, RECT{10, 10, 60, 60});
    const QoRelDispItem way = w.Add(root, RECT{100, 10, 120, 30});
    w.Add(way, RECT{150, 10, 200, 60});
    const QoRelDispItem b = w.Add(root, RECT{10, 100, 60, 150});
    // Entered before Create, so the first layout already leaves out both the waypoint and the box
    // added below it.
    w.waypoints.insert(way);
    Create();
    EXPECT_EQ(w.Order(), (std::vector<QoRelDispItem>{a, b})) << "a waypoint and its items are not boxes";

    w.SetFocusItem(a);
    // The focus is on a and the range goes to b, yet only b is selected: the canvas has no row
    // order that could fill a range.
    w.graph.SelectRange(b);
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{b}));
    EXPECT_EQ(w.GetFocusItem(), b);
    // A range to no item keeps the selection and takes away only the focus.
    w.graph.SelectRange(0);
    EXPECT_EQ(w.GetSelection(), (std::vector<QoRelDispItem>{b}));
    EXPECT_EQ(w.GetFocusItem(), 0u);

    // PixelAt goes through the print message, so the flag acts on it. Box a is not selected and
    // leaves white paper at (30, 30) until the flag is off again.
    w.printSelectionOnly = true;
    EXPECT_EQ(PixelAt(POINT{30, 120}), ColorOf(b));
    EXPECT_EQ(PixelAt(POINT{30, 30}), RGB(255, 255, 255));
    w.printSelectionOnly = false;
    EXPECT_EQ(PixelAt(POINT{30, 30}), ColorOf(a));
}

TEST_F(Canvas, ZoomToFitShowsTheBoxesWithTheirMargin)
{
    const QoRelDispItem root = w.Add(0, RECT{});
    w.Add(root, RECT{100, 100, 300, 200});
    w.Add(root, RECT{500, 300, 700, 500});
    // The factor to be found must lie inside the range, or it would be cut to a limit. An item
    // area of 400 x 300 would give 400 / 660 = 0.606 and 300 / 460 = 0.652, so 0.606 would be
    // taken.
    w.minZoom = 0.1f;
    w.maxZoom = 4.0f;
    Create();
    EXPECT_TRUE(w.ZoomToFitAll());
    // (70, 70, 730, 530) into the item area: the narrower ratio wins.
    RECT area;
    w.GetItemAreaRect(area);
    const float expected = std::min(float(area.right - area.left) / 660, float(area.bottom - area.top) / 460);
    EXPECT_FLOAT_EQ(w.GetZoomFactor(), expected);
}

// FOAF's classes as boxes, each subclass under its superclass: focusing any box brings its group to
// the front, and at a point of the box that no other box of its group covers, it is hit and drawn.
TEST_F(Canvas, FoafClassesComeToTheFrontWhenFocused)
{
    const fs::path file = fs::path(QO_TESTDATA_DIR) / "ontologies" / "foaf.rdf";
    if (std::system("command -v rapper >/dev/null 2>&1") != 0)
        QO_SKIP_OR_FAIL_UNDER_CI() << "rapper (raptor2-utils) is not installed";
    // The tool turns the RDF/XML into N-Triples with one statement per line, so the two line
    // patterns below are enough to read the classes.
    const std::string triples =
        QoRunPeer("rapper -q -i rdfxml -o ntriples '" + file.string() + "' 2>/dev/null");
    const std::string foaf = "http://xmlns.com/foaf/0.1/";
    // Takes classes declared in OWL as well as in RDF Schema. A class declared both ways gives two
    // lines, and the set keeps it once.
    const std::regex typed("^<" + foaf +
                           "([^>]*)> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                           "<http://www.w3.org/(2002/07/owl|2000/01/rdf-schema)#Class> \\.$");
    // The first group is the subclass and the second its superclass. Both must be FOAF terms: a
    // superclass from elsewhere does not match, so such a class starts a group of its own.
    const std::regex sub("^<" + foaf + "([^>]*)> <http://www.w3.org/2000/01/rdf-schema#subClassOf> <" + foaf +
                         "([^>]*)> \\.$");
    std::set<std::string> classes;
    std::map<std::string, std::vector<std::string>> subsOf;
    std::set<std::string> subclasses;
    std::istringstream in(triples);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_match(line, m, typed))
            classes.insert(m[1].str());
        else if (std::regex_match(line, m, sub))
        {
            subsOf[m[2].str()].push_back(m[1].str());
            subclasses.insert(m[1].str());
        }
    }
    // A guard against an empty or misread file, with which the loops below would pass without
    // checking anything.
    ASSERT_GE(classes.size(), 10u);
    const QoRelDispItem root = w.Add(0, RECT{});
    // Leads from each box to the ancestor directly under the root. All boxes with the same
    // ancestor form the group that moves together.
    std::map<QoRelDispItem, QoRelDispItem> topOf;
    int placed = 0;
    std::function<void(const std::string&, QoRelDispItem, QoRelDispItem)> add =
        [&](const std::string& name, QoRelDispItem parent, QoRelDispItem top)
    {
        // Boxes on a diagonal, each overlapping the two before it.
        const LONG x = 10 + 23 * (placed % 14), y = 10 + 17 * placed;
        ++placed;
        const QoRelDispItem item = w.Add(parent, RECT{x, y, x + 60, y + 45});
        // A top of 0 means that the box lies directly under the root and heads its own group.
        topOf[item] = top != 0 ? top : item;
        // A class with two superclasses gets a box under each. The recursion may add keys to
        // subsOf while this loop runs; a std::map keeps its elements in place, so the list being
        // walked stays valid. It ends only because the subclass relation has no circle.
        for (const std::string& s : subsOf[name])
            if (classes.count(s) != 0)
                add(s, item, topOf[item]);
    };
    for (const std::string& name : classes)
        if (subclasses.count(name) == 0)
            add(name, root, 0);
    ASSERT_GE(size_t(placed), classes.size()) << "every class at least once, under each of its superclasses";
    // The frame grows before the canvas is created in it, so the long diagonal of boxes fits
    // without scrolling.
    frame.MoveWindow(0, 0, 420, 700);
    ASSERT_TRUE(w.Create(&frame, 0, 0, 420, 700, true, true, 1, false));
    w.RelayoutAll(nullptr);

    for (const auto& [item, top] : topOf)
    {
        w.SetFocusItem(item);
        const std::vector<QoRelDispItem> order = w.Order();
        ASSERT_EQ(order.size(), topOf.size());
        // The group of the focused item's top class ends the list.
        size_t groupSize = 0;
        // Counted anew for each item, since the groups differ in size; a class without subclasses
        // forms a group of one.
        for (const auto& [other, otherTop] : topOf)
            groupSize += otherTop == top ? 1 : 0;
        for (size_t i = order.size() - groupSize; i < order.size(); ++i)
            EXPECT_EQ(topOf[order[i]], top);
        // Parents are drawn before their children, so the top class is the first of its group even
        // when another box of it has the focus.
        EXPECT_EQ(order[order.size() - groupSize], top);
        // A point of the box that no later box covers hits it and shows its colour.
        const auto at = std::find(order.begin(), order.end(), item);
        const RECT box = w.bounds[item];
        // Goes down the left edge of the box in steps of 3 and checks the first free point only.
        // Boxes earlier in the list lie underneath and cannot cover it.
        for (LONG y = box.top + 1; y < box.bottom - 1; y += 3)
        {
            const POINT p{box.left + 1, y};
            bool covered = false;
            for (auto later = at + 1; later != order.end(); ++later)
                covered = covered || QoRelDispPtInRect(w.bounds[*later], p);
            if (covered)
                continue;
            EXPECT_EQ(w.HitItem(p), item);
            EXPECT_EQ(PixelAt(p), ColorOf(item));
            break;
        }
    }
    // The canvas as it stands, for a look.
    const std::string folder = std::string(QO_BINARY_DIR) + "/pictures";
    fs::create_directories(folder);
    // Nothing is compared here; the picture is saved so that a person can see the overlaps after
    // the last focus change.
    QoMemorySurface surface(420, 700);
    w.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
    surface.Image().SaveFile(folder + "/graph-foaf-classes.png", wxBITMAP_TYPE_PNG);
}
} // namespace
