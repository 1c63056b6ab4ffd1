// The detail diagram: its layout of the three child groups in both directions, frames, pass-through
// and hidden nodes, keep mode while an item is edited, centring; focus notifications, the way back
// to the grids, the drag line and the move it drops, expanding everything and walking a path. The
// geometry runs over hand-made nodes with boxes of known sizes; real ontologies check that boxes
// never overlap and that expanding everything ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/views/QoRDFView_RelDisp.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRDFView_RelDispRenderingbase.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/GuiTestSupport.h"

namespace
{
// A node of a hand-made tree: its display type, its box's size (without the shadow reserve) and its
// three groups, which a grower may make on first use (trees that go on for ever).
class FakeNode : public QoRDFGUINodeImpl
{
public:
    // The base class takes the kind before the display type, the reverse of the order of these
    // parameters. Boxes keep kind 0; the row test passes 46 and 47 for nodes that stand for label
    // and comment rows and have no size.
    FakeNode(const char16_t* name, int32_t type, LONG w, LONG h, int32_t kind = 0)
        : QoRDFGUINodeImpl(kind, type), resource(name), width(w), height(h)
    {
    }
    bool IsStructuralPredicate() const override { return false; }
    bool CanEdit() const override { return true; }
    // The comma operator runs Grown() before the flag is read, here and in the five accessors
    // below. Without it a node with a grower would report no groups until some other call had
    // filled it.
    bool HasChildGroupA() override { return Grown(), hasA; }
    bool HasChildGroupB() override { return Grown(), hasB; }
    bool HasChildGroupC() override { return Grown(), hasC; }
    const QoRDFGUINodeList& GetChildGroupA() override { return Grown(), a; }
    const QoRDFGUINodeList& GetChildGroupB() override { return Grown(), b; }
    const QoRDFGUINodeList& GetChildGroupC() override { return Grown(), c; }
    const QoRDFGUINodeList& GetLabels(bool) override { return EmptyList(); }
    const QoRDFGUINodeList& GetComments(bool) override { return EmptyList(); }
    int32_t GetNameForm() const override { return 1; }
    QoSymbol GetResource() const override { return resource; }
    QoRDFResource GetPredicate() const override { return QoRDFResource(); }
    void CollectRestrictionConstraints(const QoRDFResource&, QoRDFGUINodeImpl*, QoRDFGUINodeList&) override {}
    QoRDFGUINode Clone() override { return QoRDFGUINode(); }
    bool IsDeprecated() const override { return false; }
    // Tests set the flag on a node already on display to play a resource that left the model; the
    // diagram learns of it by asking here again.
    bool IsDetached() const override { return detached; }
    bool AttachResource(const QoRDFResource&) override { return false; }
    bool AttachStatement(const QoRDFStatement&) override { return false; }
    bool IsLink() const override { return false; }

    // Runs the grower at most once. It is moved out and the member set to null before the call,
    // because a moved-from std::function is in an unspecified state and because the grower may ask
    // this same node for its groups, which would otherwise run it again without end.
    void Grown()
    {
        if (grow)
        {
            auto once = std::move(grow);
            grow = nullptr;
            once(*this);
        }
    }

    // The node's identity for the tests: GetResource returns it, the path and row lookups are
    // given the same names, and the details events print it.
    QoSymbol resource;
    LONG width;
    LONG height;
    // Adds the extra shadow width to the right and the bottom of the box, on top of the ordinary
    // shadow reserve.
    bool multiple = false;
    // Drawn with a dotted outline and connector, or in silver.
    bool optional = false;
    bool deprecated = false;
    bool detached = false;
    // Rows below the box (comments) reaching this far below it and beyond its right edge.
    LONG below = 0;
    LONG beyond = 0;
    // A minimum cardinality cell at (5, 5)-(25, 15) of the box.
    bool cardinality = false;
    // Label and comment rows of the box.
    std::map<int32_t, QoRDFGUINode> rows;
    // The flags are kept apart from the lists, so both have to be set together, as AddA, AddB and
    // AddC do. A grower that pushes into a list must set the flag itself.
    bool hasA = false;
    bool hasB = false;
    bool hasC = false;
    QoRDFGUINodeList a;
    QoRDFGUINodeList b;
    QoRDFGUINodeList c;
    std::function<void(FakeNode&)> grow;
};

// The cast is unchecked: it holds for handles made by Make or directly from a new FakeNode. It
// gives access to sizes and flags that the node interface does not show.
FakeNode* Fake(const QoRDFGUINode& node)
{
    return static_cast<FakeNode*>(node.GetPointer());
}

// The handle takes over the pointer from new, and nothing in these tests deletes a node. Defaults
// give a type 1 box of 60 by 20, which most expected numbers below build on.
QoRDFGUINode Make(const char16_t* name, int32_t type = 1, LONG width = 60, LONG height = 20)
{
    return QoRDFGUINode(new FakeNode(name, type, width, height));
}

// Appends, so the order of calls is the order of the group's children in the layout. Neither this
// nor its two siblings expands the parent; a parent other than the root needs Open or one of its
// setters as well.
void AddA(const QoRDFGUINode& parent, const QoRDFGUINode& child)
{
    Fake(parent)->a.push_back(child);
    Fake(parent)->hasA = true;
}
void AddB(const QoRDFGUINode& parent, const QoRDFGUINode& child)
{
    Fake(parent)->b.push_back(child);
    Fake(parent)->hasB = true;
}
void AddC(const QoRDFGUINode& parent, const QoRDFGUINode& child)
{
    Fake(parent)->c.push_back(child);
    Fake(parent)->hasC = true;
}
// Group C has a switch of its own, while groups A and B share one. The root's groups are laid out
// without this call; deeper nodes need it for their children to get boxes.
void Open(const QoRDFGUINode& node)
{
    node.SetGroupCExpanded(1);
    node.SetGroupsABExpanded(1);
}

// Boxes of the hand-made nodes' sizes: the shadow reserve on the right and bottom, the group C
// anchor on the far edge's middle, the group A anchor on the near one, a title cell 12 high.
class FakeBoxView : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;

    // Places the box with its top left corner at p; the second point and the device context play
    // no part, as the sizes come from the node. With a shadow of 5, a 60 by 20 node at (0, 0) gets
    // the rectangle (0, 0)-(65, 25), and with below = 50 an outer rectangle that reaches down to
    // 75.
    ItemData* LayoutItem(const QoRDFGUINode& node, QoRelDispItem parentKey, POINT p, POINT, CDC*) override
    {
        FakeNode* fake = Fake(node);
        const QoRelDispItem key = QoRDFView_ItemOfNode(node);
        QoRDFView_RelDispVB_Common_RenderData* data = nullptr;
        // In keep mode the record of the last layout is filled again, so pointers to it stay good
        // and the edit test can compare them. An item without a record yet falls through to the
        // creation below.
        if (keepRecords)
            data = diagram->GetItemData(key);
        if (data == nullptr)
            data = static_cast<ItemData*>(CreateRenderData(key, parentKey, 2));
        ++built;
        const LONG S = gdi->shadowWidth;
        const LONG E = fake->multiple ? gdi->extraShadowWidth : 0;
        data->multiple = fake->multiple ? 1 : 0;
        data->optional = fake->optional ? 1 : 0;
        data->deprecated = fake->deprecated ? 1 : 0;
        // The rectangle includes the shadow reserve, so the tests subtract S() wherever they want
        // the middle or the end of the visible box.
        data->rect = RECT{p.x, p.y, p.x + fake->width + S + E, p.y + fake->height + S + E};
        data->outer = data->rect;
        // The rows extend the rectangle that already holds the shadow, not the bare box, so below
        // and beyond are distances from its bottom and right edges.
        data->outer.bottom += fake->below;
        data->outer.right += fake->beyond;
        data->size = SIZE{data->rect.right - data->rect.left, data->rect.bottom - data->rect.top};
        // The middles are taken from the box without its shadow, so that connectors meet the drawn
        // edges. For 60 by 20 at (0, 0) the middle is (30, 10): horizontally anchorC is (60, 10)
        // and anchorA (30, 0), vertically anchorC is (30, 20) and anchorA (60, 10).
        const bool vertical = gdi->vertical;
        const POINT middle{p.x + fake->width / 2, p.y + fake->height / 2};
        data->anchorC = vertical ? POINT{middle.x, p.y + fake->height} : POINT{p.x + fake->width, middle.y};
        data->anchorA = vertical ? POINT{p.x + fake->width, middle.y} : POINT{middle.x, p.y};
        // Cell {0, 0} is what the frame code moves out of the box and what a double click is
        // tested against. Its height of 12 is the 12 that the frame test adds above a titled
        // reference.
        Cell& title = data->cells[0];
        title.id = QoRelDispCell{0, 0};
        title.type = 1;
        title.element = GetCachedElement(1);
        title.elementRect = RECT{p.x, p.y, p.x + 40, p.y + 12};
        title.hitRect = title.elementRect;
        if (fake->cardinality)
        {
            // The hover test relies on these offsets: (10, 10) in the box falls into the cell,
            // (50, 20) does not.
            Cell& minimum = data->cells[1];
            minimum.id = QoRelDispCell{0, 3};
            minimum.type = 1;
            minimum.element = GetCachedElement(1);
            minimum.elementRect = RECT{p.x + 5, p.y + 5, p.x + 25, p.y + 15};
            minimum.hitRect = minimum.elementRect;
        }
        // The map's keys become the second part of a cell's id: a row stored under 31 is later
        // found as {2, 31}.
        data->rowMap = fake->rows;
        return data;
    }
    void DrawOutline(CDC* dc, const RECT& rect) override { dc->Rectangle(&rect); }

    bool keepRecords = false;
    int built = 0;
};

class FakeDiagram : public QoRDFView_RelDisp
{
public:
    // The box view is given the diagram's own drawing values rather than a copy, so shadow width,
    // zoom and direction in LayoutItem are those the layout itself uses.
    FakeDiagram(QoRDFView_RelDispRenderingbase* rendering) : QoRDFView_RelDisp(rendering), boxes(this)
    {
        boxes.SetCommonGDI(&GetCommonGDI());
    }
    // The real choice of view is asked first and its null answer is kept, so an item that has no
    // view in the real diagram gets no fake box either. With useBoxes off the real views do the
    // work, as real ontology nodes need.
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem item) override
    {
        if (!useBoxes)
            return QoRDFView_RelDisp::GetItemView(item);
        return QoRDFView_RelDisp::GetItemView(item) != nullptr ? &boxes : nullptr;
    }
    FakeBoxView boxes;
    bool useBoxes = true;
};

// One call of RunMoveAction: the dragged node, the index of the action and the node it is to stand
// before, which is null for the end of the list.
struct Move
{
    QoRDFGUINode node;
    int32_t index;
    QoRDFGUINode target;
};

// Answers the diagram's questions from plain members that the tests set, and records the two calls
// they check, ShowGlobals and RunMoveAction. The remaining actions are stubs that refuse or do
// nothing.
class TestHost : public QoRDFView_RelDispHost
{
public:
    bool IsGlobalsMode() const override { return globals; }
    bool GetShowBlankNodes() const override { return false; }
    void ShowDetails(const QoRDFGUINode&) override {}
    bool RunActionAt(const QoRDFGUINode&, int32_t, const QoString&, bool) override { return false; }
    void ShowGridBackgroundMenu(CPoint) override {}
    void OnDelete() override {}
    QoRDFView_GlobalsGrid* GetSiblingGrid(const QoRDFView_GlobalsGrid*) override { return nullptr; }
    bool GetNamespaceColor(const QoSymbol&, COLORREF&) const override { return false; }
    // Gives the diagram a fixed font per entry. Zeroing the structure first also ends the face
    // name, since std::copy writes no terminator. The height is negative, which in a LOGFONT means
    // the height of the characters and not of the line cell.
    void GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const override
    {
        font = LOGFONTW{};
        font.lfHeight = fontHeight;
        font.lfWeight = entry == 0 ? 700 : 400;
        const std::u16string face = u"DejaVu Sans";
        std::copy(face.begin(), face.end(), font.lfFaceName);
        colour = RGB(0, 0, 10 * entry);
        if (entry == 1)
            font.lfHeight = restrictionsHeight;
    }
    // Switches the mode as well as recording the call, so IsGlobalsMode follows at once. A test
    // that goes on to show another root has to set globals back to false.
    void ShowGlobals(bool on) override
    {
        globalsCalls.push_back(on);
        globals = on;
    }
    // Index 3 is the move entry, the one action this host admits to. Clearing movable is how a
    // test makes an item impossible to drag.
    bool HasAction(const QoRDFGUINode&, int32_t index) override { return index == 3 && movable; }
    bool RunValueAction(const QoRDFGUINode&, int32_t, const QoString&) override { return false; }
    // Reports success without touching the tree. After a drop the items therefore still stand
    // where they were, and the drag test can go on using their boxes.
    bool RunMoveAction(const QoRDFGUINode& node, int32_t index, const QoRDFGUINode& target) override
    {
        moves.push_back(Move{node, index, target});
        return true;
    }
    bool FillActionChoices(const QoRDFGUINode&, int32_t, QoRDFView_ChoiceSet&) override { return false; }
    void ShowActionMessage(const QoString&) override {}
    QoRDFDocumentContext* GetDocumentContext() const override { return context; }
    int32_t GetLanguageLevel() const override { return 2; }
    QoRDFView_RelDispSettings GetDiagramSettings() const override { return settings; }

    // The tests change these before calling Start, which builds a diagram that reads them afresh.
    QoRDFView_RelDispSettings settings;
    LONG fontHeight = -12;
    LONG restrictionsHeight = -12;
    bool globals = false;
    bool movable = true;
    std::vector<bool> globalsCalls;
    std::vector<Move> moves;
    QoRDFDocumentContext* context = nullptr;
};

class TestDetails : public QoRDFView_DetailsBar
{
public:
    bool IsEditing() const override { return false; }
    // Turns each notification into a short text, so that one vector shows both the number and the
    // order of calls: \"lost\" for a null view or node, otherwise \"gained\" and the node's name.
    void ShowNode(QoRDFView_GlobalsGridHost* view, const QoRDFGUINode& node) override
    {
        events.push_back(view == nullptr || node.IsNull()
                             ? std::string("lost")
                             : "gained " + Utf8(std::u16string_view(Fake(node)->resource.c_str())));
    }
    std::vector<std::string> events;
};

// The diagram's drawing that, when asked, draws every item on the screen as well, the ones far out
// of sight included: the picture that leaving them out must not change.
class EveryItemRendering : public QoRDFView_RelDispRenderingbase
{
public:
    bool everything = false;
    // The visible parts the paints asked for, in content coordinates.
    std::vector<RECT> drawnParts;
    // Only records the rectangle and passes it on. The scroll test tells from these rectangles
    // whether a paint drew the whole window or just the strips a scroll uncovered.
    void DrawItems(CDC* dc, const RECT& visibleRect) override
    {
        drawnParts.push_back(visibleRect);
        QoRDFView_RelDispRenderingbase::DrawItems(dc, visibleRect);
    }

protected:
    // The real answer is asked first even when everything is set, so both modes run the same code
    // and differ only in which items are drawn.
    bool ReachesInto(const Reach& reach, const RECT& area) const override
    {
        return QoRDFView_RelDispRenderingbase::ReachesInto(reach, area) || everything;
    }
};

// Each test gets a 600 by 400 popup window with a diagram as its child. The usual course is to set
// the host's settings, call Start or Vertical, build a tree, Show it, and then read boxes through
// Box and Data.
class RelDispTest : public RDFEditingTestBase
{
protected:
    void SetUp() override
    {
        RDFEditingTestBase::SetUp();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"diagram", WS_POPUP | WS_VISIBLE, CRect(20, 20, 620, 420),
                                   nullptr, 0));
        // The diagram is created as a child of the frame, so the frame must exist by now.
        Start();
    }
    void TearDown() override
    {
        // The diagram goes before the frame that is its parent window; the messages still waiting
        // are then pumped before the base class takes its own state down.
        diagram.reset();
        if (frame.GetSafeHwnd())
            frame.DestroyWindow();
        QoPumpFor(5);
        RDFEditingTestBase::TearDown();
    }
    // A new diagram over the host's settings.
    void Start()
    {
        // The old diagram must be gone before the new one is built, since both use the same
        // rendering object. Assigning alone would construct the new one while the old still lived.
        diagram.reset();
        diagram = std::make_unique<FakeDiagram>(&rendering);
        diagram->SetView(&host);
        diagram->SetDetailsGraph(&details);
        ASSERT_TRUE(diagram->CreateDiagram(&frame, RECT{0, 0, 600, 400}, 0x7001));
        diagram->ShowWindow(SW_SHOW);
    }
    // Builds a new diagram, so root, focus, zoom and scroll position are lost, and records taken
    // before must not be used after. Trees survive, as the tests hold them by their own handles.
    void Vertical(bool on)
    {
        host.settings.vertical = on;
        Start();
    }
    // Setting the root also gives it the focus, so the details pane has already heard \"gained\"
    // when this returns. Tests that watch later events clear the list first.
    void Show(const QoRDFGUINode& root)
    {
        diagram->SetRoot(root);
        Relayout();
    }
    // Requests a layout and carries it out at once instead of waiting for a paint, so boxes can be
    // read on the next line. A changed node size or expansion shows up in the records only after
    // this.
    void Relayout()
    {
        diagram->RequestLayout(true);
        diagram->EnsureLayout(nullptr);
    }
    // Null for a node without a box, such as a pass-through or hidden one. Outside keep mode a
    // layout makes new records, so the pointer must not be held across Relayout.
    QoRDFView_RelDispVB_Common_RenderData* Data(const QoRDFGUINode& node)
    {
        return diagram->GetItemData(QoRDFView_ItemOfNode(node));
    }
    RECT Box(const QoRDFGUINode& node)
    {
        // A missing record is reported as a failure, but the test goes on with an empty rectangle
        // instead of reading through null.
        auto* data = Data(node);
        EXPECT_NE(data, nullptr);
        return data != nullptr ? data->rect : RECT{};
    }
    // The three distances are read from the current diagram at each call, because zooming changes
    // them and Start replaces the diagram they come from.
    LONG P() { return diagram->GetCommonGDI().parentChildDist; }
    LONG C() { return diagram->GetCommonGDI().childChildDist; }
    LONG S() { return diagram->GetCommonGDI().shadowWidth; }
    // An item with its buttons and rows around the box.
    static RECT Whole(QoRelDispRenderItemDataBase* base)
    {
        auto* data = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(base);
        RECT r = data->rect;
        // An outer rectangle without extent is left out, so an item without rows counts with its
        // box alone.
        if (data->outer.right > data->outer.left || data->outer.bottom > data->outer.top)
            UnionRect(&r, &r, &data->outer);
        return r;
    }
    // Every pair of laid-out items, whether any two meet.
    std::string Overlap()
    {
        // Compares each pair once, 820 pairs for 41 records, and stops at the first that meets. An
        // empty string means that none do, which lets a failing EXPECT_EQ print the report by
        // itself.
        auto& records = rendering.GetRenderData();
        for (size_t i = 0; i < records.size(); ++i)
            for (size_t j = i + 1; j < records.size(); ++j)
            {
                RECT meet;
                const RECT a = Whole(records[i]);
                const RECT b = Whole(records[j]);
                // Rectangles are half open here: two that merely share an edge have an empty
                // intersection and do not count as overlapping.
                if (IntersectRect(&meet, &a, &b))
                {
                    std::string text =
                        "boxes " + std::to_string(i) + " and " + std::to_string(j) + " overlap";
                    // The whole layout, to see where it went wrong.
                    for (size_t k = 0; k < records.size(); ++k)
                    {
                        auto* d = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(records[k]);
                        const RECT& r = d->rect;
                        // A record found in no child list, such as the root, keeps the number of
                        // records as its parent and \"-\" as its group. The records are searched
                        // for the parent because the child lists show the group too.
                        size_t parent = records.size();
                        std::string group = "-";
                        for (size_t q = 0; q < records.size(); ++q)
                        {
                            auto* pd = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(records[q]);
                            for (auto* x : pd->childrenA)
                                if (x == d)
                                {
                                    parent = q;
                                    group = "A";
                                }
                            for (auto* x : pd->childrenB)
                                if (x == d)
                                {
                                    parent = q;
                                    group = "B";
                                }
                            for (auto* x : pd->childrenC)
                                if (x == d)
                                {
                                    parent = q;
                                    group = "C";
                                }
                        }
                        // A line reads like \"3 parent 0C 115,0 170,25\". These are the boxes
                        // alone, while the comparison used Whole, so an overlap caused by rows may
                        // not be visible in the printed numbers.
                        text += "\n" + std::to_string(k) + " parent " + std::to_string(parent) + group + " " +
                                std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                                std::to_string(r.right) + "," + std::to_string(r.bottom);
                    }
                    return text;
                }
            }
        return std::string();
    }

    CWnd frame;
    TestHost host;
    TestDetails details;
    EveryItemRendering rendering;
    // Declared last so that it is destroyed first: it was handed pointers to the host, the details
    // pane and the rendering above.
    std::unique_ptr<FakeDiagram> diagram;
};

// --- group C ---

TEST_F(RelDispTest, GroupCStandsTwoDistancesBeyondItsParentInBothDirections)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        // The three children together are longer than this root in both directions, so it is the
        // root that has to move to the middle of the group. The next test has the opposite case.
        QoRDFGUINode root = Make(u"root", 1, 80, 30);
        std::vector<QoRDFGUINode> kids = {Make(u"k1", 2, 50, 20), Make(u"k2", 2, 70, 40),
                                          Make(u"k3", 2, 40, 20)};
        for (auto& kid : kids)
            AddC(root, kid);
        Show(root);
        const RECT parent = Box(root);
        LONG previousFar = 0;
        for (size_t i = 0; i < kids.size(); ++i)
        {
            const RECT r = Box(kids[i]);
            const auto* data = Data(kids[i]);
            if (vertical)
            {
                // The gap is counted from the parent's rectangle with its shadow. Horizontally,
                // with a shadow of 5 and a distance of 15, a parent of width 80 at 0 ends at 85
                // and its children start at 115.
                EXPECT_EQ(r.top, parent.bottom + 2 * P()) << i;
                EXPECT_EQ(data->anchorIn.y, r.top);
                // The incoming connector ends on the near edge at the same cross position as the
                // outgoing anchor, so a line through the item runs straight.
                EXPECT_EQ(data->anchorIn.x, data->anchorC.x);
                if (i > 0)
                {
                    EXPECT_EQ(r.left, previousFar + C()) << i;
                }
                previousFar = r.right;
            }
            else
            {
                EXPECT_EQ(r.left, parent.right + 2 * P()) << i;
                EXPECT_EQ(data->anchorIn.x, r.left);
                EXPECT_EQ(data->anchorIn.y, data->anchorC.y);
                if (i > 0)
                {
                    EXPECT_EQ(r.top, previousFar + C()) << i;
                }
                previousFar = r.bottom;
            }
        }
        // The parent stands centred on its children (their span without the shadows).
        const RECT first = Box(kids.front());
        // The span runs from the first child's near edge to the last one's far edge; just the last
        // shadow is taken off, as those in between are part of the span.
        const LONG spanFrom = vertical ? first.left : first.top;
        const LONG spanTo = vertical ? Box(kids.back()).right - S() : Box(kids.back()).bottom - S();
        const LONG centre = vertical ? parent.left + (parent.right - parent.left - S()) / 2
                                     : parent.top + (parent.bottom - parent.top - S()) / 2;
        // One pixel is allowed because both middles come from integer halves that may round
        // differently.
        EXPECT_NEAR(centre, (spanFrom + spanTo) / 2, 1);
        EXPECT_EQ(Data(root)->childrenC.size(), 3u);
        EXPECT_EQ(Overlap(), "");
    }
}

TEST_F(RelDispTest, ASmallGroupCMovesUnderItsParentsAnchor)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        // The child is far smaller than the root, so the root stays at the origin and the child
        // moves. Horizontally the root's anchor is at y = 60, and a child 10 high has to start at
        // 55 for its own middle to meet it.
        QoRDFGUINode root = Make(u"root", 1, 200, 120);
        QoRDFGUINode kid = Make(u"kid", 2, 30, 10);
        AddC(root, kid);
        Show(root);
        const POINT anchor = Data(root)->anchorC;
        const POINT in = Data(kid)->anchorIn;
        EXPECT_EQ(vertical ? in.x : in.y, vertical ? anchor.x : anchor.y);
        EXPECT_EQ(Box(root).left, 0);
        EXPECT_EQ(Box(root).top, 0);
    }
}

TEST_F(RelDispTest, WhatFollowsAnItemKeepsClearOfTheRowsBelowItsBox)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        // A narrow box with wide comment rows under it, and a sibling after it.
        QoRDFGUINode root = Make(u"root", 1, 40, 20);
        // Rows reaching 50 down and 150 to the right of a small box: spacing that looked at the
        // box alone would put the next item on top of them.
        Fake(root)->below = 50;
        Fake(root)->beyond = 150;
        QoRDFGUINode first = Make(u"first", 2, 40, 20);
        Fake(first)->below = 60;
        Fake(first)->beyond = 120;
        QoRDFGUINode second = Make(u"second", 2, 40, 20);
        AddC(root, first);
        AddC(root, second);
        Show(root);
        const auto* rootData = Data(root);
        const auto* firstData = Data(first);
        // Each direction needs the outer rectangle twice, once for the step from parent to child
        // and once for the step between siblings, and the two steps use different edges of it.
        if (vertical)
        {
            EXPECT_EQ(Box(first).top, rootData->outer.bottom + 2 * P());
            EXPECT_EQ(Box(second).left, firstData->outer.right + C());
        }
        else
        {
            EXPECT_EQ(Box(first).left, rootData->outer.right + 2 * P());
            EXPECT_EQ(Box(second).top, firstData->outer.bottom + C());
        }
        EXPECT_EQ(Overlap(), "");
    }
}

// --- group A ---

TEST_F(RelDispTest, GroupAStandsAboveHorizontallyAndInARowVertically)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        QoRDFGUINode root = Make(u"root", 1, 60, 20);
        QoRDFGUINode wide = Make(u"wide", 1, 140, 30);
        QoRDFGUINode narrow = Make(u"narrow", 1, 40, 20);
        QoRDFGUINode kid = Make(u"kid", 2, 50, 20);
        // The narrow item comes first on purpose. Its place is settled before the wide one is
        // known, which is why the checks below allow its middle to lie short of the common line.
        AddA(root, narrow);
        AddA(root, wide);
        AddC(root, kid);
        Show(root);
        const RECT parent = Box(root);
        const RECT n = Box(narrow);
        const RECT w = Box(wide);
        // The middle along the axis on which the group is lined up, y in the vertical layout and x
        // in the horizontal one, measured without the shadow.
        auto centreMain = [&](const RECT& r)
        { return vertical ? r.top + (r.bottom - r.top - S()) / 2 : r.left + (r.right - r.left - S()) / 2; };
        if (vertical)
        {
            // A row to the right of the parent and its group C, on one horizontal line.
            EXPECT_GE(n.left, std::max(parent.right, Box(kid).right) + C());
            EXPECT_EQ(w.left, n.right + C());
        }
        else
        {
            // Stacked above the parent, which comes below them.
            EXPECT_EQ(w.top, n.bottom + C());
            EXPECT_EQ(parent.top, w.bottom + C());
        }
        // The later, larger item sets the common line; the parent follows it.
        EXPECT_EQ(centreMain(w), centreMain(parent));
        // Horizontally the wide item's middle is 70 from its left edge, so the 60 wide parent
        // starts 40 to the right of that edge. The narrow item may stand further left but never
        // beyond the line.
        EXPECT_GE(centreMain(w), centreMain(n));
        EXPECT_EQ(Overlap(), "");
        // Their connectors end in their middles.
        EXPECT_EQ(Data(wide)->anchorIn.x, (w.left + w.right - S()) / 2);
        EXPECT_EQ(Data(wide)->anchorIn.y, (w.top + w.bottom - S()) / 2);
    }
}

// --- group B ---

TEST_F(RelDispTest, GroupBStandsBelowHorizontallyAndLeftVertically)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        QoRDFGUINode root = Make(u"root", 3, 60, 20);
        QoRDFGUINode b1 = Make(u"b1", 4, 50, 20);
        QoRDFGUINode b2 = Make(u"b2", 4, 50, 20);
        // Taller than the root, so horizontally it is this child's bottom, not the root's, that
        // group B has to clear.
        QoRDFGUINode kid = Make(u"kid", 2, 50, 60);
        AddB(root, b1);
        AddB(root, b2);
        AddC(root, kid);
        Show(root);
        const RECT parent = Box(root);
        if (vertical)
        {
            EXPECT_EQ(Box(b1).left, 0);
            EXPECT_EQ(Box(b2).left, Box(b1).right + C());
            EXPECT_GE(parent.left, Box(b2).right + C());
        }
        else
        {
            EXPECT_EQ(Box(b1).left, parent.left);
            // At least, not exactly: the test fixes the side and the minimum distance, while the
            // step between the two items of the group below is exact.
            EXPECT_GE(Box(b1).top, std::max(parent.bottom, Box(kid).bottom) + C());
            EXPECT_EQ(Box(b2).top, Box(b1).bottom + C());
        }
        EXPECT_EQ(Data(root)->childrenB.size(), 2u);
        EXPECT_EQ(Overlap(), "");
    }
}

// --- frames, pass-through and hidden nodes ---

TEST_F(RelDispTest, AReferenceWithItsOwnGroupsStandsInAFrameWithOrWithoutATitle)
{
    for (bool titled : {true, false})
    {
        SCOPED_TRACE(titled ? "title" : "no title");
        host.settings.ShowReferenceName = titled;
        // The settings changed for this round take effect through a new diagram.
        Start();
        QoRDFGUINode root = Make(u"root", 1, 60, 20);
        QoRDFGUINode ref = Make(u"ref", 1, 60, 20);
        QoRDFGUINode inner = Make(u"inner", 2, 50, 20);
        QoRDFGUINode plain = Make(u"plain", 1, 50, 20);
        AddC(root, ref);
        AddC(root, plain);
        AddC(ref, inner);
        ref.SetGroupCExpanded(1);
        Show(root);
        const auto* data = Data(ref);
        const RECT frame = data->frame;
        // A frame exists when its left is less than its right. Items without one are recognised
        // further down by the opposite relation.
        ASSERT_LT(frame.left, frame.right);
        // The frame starts where the item would have, with C around the item and its group C.
        EXPECT_EQ(frame.left, Box(root).right + 2 * P());
        EXPECT_EQ(data->rect.left, frame.left + C());
        EXPECT_GE(frame.right, Box(inner).right + C());
        EXPECT_GE(frame.bottom, Box(inner).bottom + C());
        const auto* title = data->FindCell(QoRelDispCell{0, 0});
        ASSERT_NE(title, nullptr);
        if (titled)
        {
            // The title is taken out of the box and put into the frame's margin at half the
            // distance from its corner, and the box moves down by the title's height of 12.
            EXPECT_EQ(data->rect.top, frame.top + C() + 12);
            EXPECT_EQ(title->elementRect.left, frame.left + C() / 2);
            EXPECT_EQ(title->elementRect.top, frame.top + C() / 2);
            EXPECT_NE(title->element, nullptr);
        }
        else
        {
            // Without the title the box keeps the plain distance, and the cell is emptied instead
            // of removed: it is still found under its id, but has no element and no area.
            EXPECT_EQ(data->rect.top, frame.top + C());
            EXPECT_EQ(title->element, nullptr);
            EXPECT_EQ(title->elementRect.right, 0);
        }
        // No frame for the root, nor for a reference without open groups.
        EXPECT_GE(Data(root)->frame.left, Data(root)->frame.right);
        // The plain reference has the display type of the framed one but no groups, and the root
        // has open groups but is the root. Both conditions are therefore needed for a frame.
        EXPECT_GE(Data(plain)->frame.left, Data(plain)->frame.right);
        EXPECT_GE(Box(plain).top, frame.bottom + C());
        EXPECT_EQ(Overlap(), "");
    }
    // The loop ended with titles off. They are switched on again so that the missing frame below
    // can be put down to the class option alone.
    host.settings.ShowReferenceName = true;
    // The option for classes off: the same reference has no frame.
    host.settings.ShowReferenceClass = false;
    Start();
    QoRDFGUINode root = Make(u"root", 1);
    QoRDFGUINode ref = Make(u"ref", 1);
    AddC(root, ref);
    AddC(ref, Make(u"inner", 2));
    ref.SetGroupCExpanded(1);
    Show(root);
    EXPECT_GE(Data(ref)->frame.left, Data(ref)->frame.right);
}

TEST_F(RelDispTest, APassThroughNodeShowsItsFirstChildAndAHiddenNodeNothing)
{
    // Type 15 passes its place on to its first child, type 16 takes no place at all; neither gets
    // a record of its own.
    QoRDFGUINode root = Make(u"root", 1);
    QoRDFGUINode through = Make(u"through", 15);
    QoRDFGUINode shown = Make(u"shown", 8);
    QoRDFGUINode hidden = Make(u"hidden", 16);
    AddC(through, shown);
    AddC(through, Make(u"second", 8));
    AddC(root, through);
    AddC(root, hidden);
    Show(root);
    EXPECT_EQ(Data(through), nullptr);
    EXPECT_EQ(Data(hidden), nullptr);
    ASSERT_NE(Data(shown), nullptr);
    // The child names the root as its parent item, not the node it was reached through, so
    // connectors are drawn from a box that exists.
    EXPECT_EQ(Data(shown)->parentItem, QoRDFView_ItemOfNode(root));
    EXPECT_EQ(Data(root)->childrenC.size(), 1u);
    // The root and the first child. The second child of the pass-through node is dropped without a
    // trace.
    EXPECT_EQ(rendering.GetRenderData().size(), 2u);

    // As the root: a pass-through node shows its first child, a hidden one nothing.
    Show(through);
    ASSERT_NE(Data(shown), nullptr);
    EXPECT_EQ(rendering.GetRenderData().size(), 1u);
    EXPECT_EQ(rendering.GetRootData(), Data(shown));
    Show(hidden);
    EXPECT_EQ(rendering.GetRenderData().size(), 0u);
    diagram->SetRoot(QoRDFGUINode());
    Relayout();
    EXPECT_EQ(rendering.GetRenderData().size(), 0u);
}

// --- keep mode, centring ---

TEST_F(RelDispTest, AnOpenInPlaceEditKeepsTheRecordsOfTheLayout)
{
    QoRDFGUINode root = Make(u"root", 1);
    QoRDFGUINode kid = Make(u"kid", 2);
    AddC(root, kid);
    Show(root);
    auto* rootData = Data(root);
    auto* kidData = Data(kid);
    // A copy, because in keep mode the layout writes into the record that kidData points to;
    // comparing the record with itself would prove nothing.
    const RECT before = kidData->rect;
    // The kid's name is edited in place: the window is in its edit state on the kid.
    diagram->boxes.keepRecords = true;
    // The edit state has two sides, the view that knows which item it edits and the diagram that
    // knows which view is editing. Both are set here and both are cleared again below.
    diagram->boxes.SetEditing(true, QoRDFView_ItemOfNode(kid));
    diagram->editingView = &diagram->boxes;
    Relayout();
    EXPECT_EQ(Data(root), rootData);
    EXPECT_EQ(Data(kid), kidData);
    EXPECT_EQ(kidData->rect.left, before.left);
    EXPECT_EQ(kidData->rect.top, before.top);
    // The child list of a kept record is built anew. If the layout merely appended to it, the
    // count would be 2 here.
    EXPECT_EQ(Data(root)->childrenC.size(), 1u);
    diagram->boxes.SetEditing(false, 0);
    diagram->editingView = nullptr;
    diagram->boxes.keepRecords = false;
    // Outside the edit every record is new.
    Relayout();
    // Only the position is compared after the edit: the old record pointers no longer belong to
    // the layout and must not be read.
    EXPECT_EQ(Data(kid)->rect.left, before.left);
}

TEST_F(RelDispTest, ASmallDiagramIsCentredAcrossTheWindowButNotWhenPrinted)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        QoRDFGUINode root = Make(u"root", 1, 60, 20);
        Show(root);
        RECT area{};
        diagram->GetItemAreaRect(area);
        // The extent grows to fill the window across the main axis, up to two pixels that halving
        // the free space can lose. Along the main axis it stays at the box and the margins of 5
        // and 30.
        const RECT extent = rendering.ComputeExtent();
        const LONG client = vertical ? area.right - area.left : area.bottom - area.top;
        const LONG size = vertical ? extent.right - extent.left : extent.bottom - extent.top;
        EXPECT_GE(size, client - 2);
        EXPECT_LE(size, client);
        // Along the main axis only the margins.
        if (vertical)
            EXPECT_EQ(extent.bottom - extent.top, Box(root).bottom + 30 + 5);
        else
            EXPECT_EQ(extent.right - extent.left, Box(root).right + 5 + 30);
        // Printing has no window to centre in, so the margins are all that is left. With a shadow
        // of 5 the 60 by 20 root gives (-5, -30)-(95, 30); the flag is reset before the checks so
        // that later layouts are ordinary ones.
        diagram->printing = true;
        Relayout();
        const RECT printed = rendering.ComputeExtent();
        diagram->printing = false;
        EXPECT_EQ(printed.left, -5);
        EXPECT_EQ(printed.top, -30);
        EXPECT_EQ(printed.right, Box(root).right + 30);
        EXPECT_EQ(printed.bottom, Box(root).bottom + 5);
    }
}

// --- no overlaps on random trees ---

TEST_F(RelDispTest, NoTwoBoxesMeetInRandomTreesOfAllGroups)
{
    // A fixed seed, so a failing tree comes up again on the next run. It runs on through both
    // directions, which therefore see different trees.
    uint32_t seed = 12345;
    auto next = [&](uint32_t bound)
    {
        // Unsigned arithmetic wraps by definition. The upper half of the state is used because the
        // low bits of such a generator repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (bool vertical : {false, true})
        for (int tree = 0; tree < 12; ++tree)
        {
            SCOPED_TRACE((vertical ? "vertical " : "horizontal ") + std::to_string(tree));
            Vertical(vertical);
            std::vector<std::u16string> names;
            // The 40 names fit the reserve, so a later push does not move the strings whose
            // pointers went to Make.
            names.reserve(200);
            QoRDFGUINode root = Make(u"root", 1, 60, 20);
            std::vector<QoRDFGUINode> open = {root};
            for (int i = 0; i < 40; ++i)
            {
                names.push_back(u"n" + std::u16string(1, char16_t(u'a' + i % 26)));
                // A copy of the handle, since the push_back at the end of the loop may move the
                // elements of the list. Picking among all earlier nodes yields deep and broad
                // trees alike.
                const QoRDFGUINode parent = open[next(uint32_t(open.size()))];
                // Types 1 to 3 only, as pass-through and hidden types would have no box and break
                // the count of 41 below.
                const int32_t type = int32_t(1 + next(3));
                QoRDFGUINode child =
                    Make(names.back().c_str(), type, LONG(20 + next(120)), LONG(10 + next(50)));
                Fake(child)->multiple = next(5) == 0;
                if (next(3) == 0)
                {
                    Fake(child)->below = LONG(next(60));
                    Fake(child)->beyond = LONG(next(150));
                }
                switch (next(3))
                {
                case 0:
                    AddA(parent, child);
                    break;
                case 1:
                    AddB(parent, child);
                    break;
                default:
                    AddC(parent, child);
                    break;
                }
                // Opened while still empty, so that children it gets in later rounds are laid out
                // too.
                Open(child);
                open.push_back(child);
            }
            Show(root);
            // The root and its 40 descendants. The count is checked first, because a layout that
            // lost items would pass the overlap check too easily.
            EXPECT_EQ(rendering.GetRenderData().size(), 41u);
            EXPECT_EQ(Overlap(), "");
        }
}

// --- zoom, hover, cells, titles ---

TEST_F(RelDispTest, AtZoomTwoTheDistancesDouble)
{
    QoRDFGUINode root = Make(u"root", 1, 60, 20);
    QoRDFGUINode kid = Make(u"kid", 2, 50, 20);
    AddC(root, kid);
    Show(root);
    const LONG gap = Box(kid).left - Box(root).right;
    // Fixes the parent distance at zoom 1 as 15. The fake boxes do not grow with the zoom, so the
    // gap below changes through the distances alone.
    EXPECT_EQ(gap, 2 * 15);
    diagram->SetZoom(2.0f, true);
    Relayout();
    EXPECT_EQ(P(), 30);
    EXPECT_EQ(Box(kid).left - Box(root).right, 2 * 30);
    EXPECT_EQ(S(), 10);
}

TEST_F(RelDispTest, TheHotCellIsTheCardinalityUnderThePointer)
{
    QoRDFGUINode root = Make(u"root", 1, 80, 30);
    QoRDFGUINode restricted = Make(u"restricted", 13, 80, 30);
    Fake(restricted)->cardinality = true;
    AddC(root, restricted);
    Show(root);
    const RECT r = Box(restricted);
    const QoRelDispItem key = QoRDFView_ItemOfNode(restricted);
    // The point is in content coordinates, 10 by 10 into the box and so within the cell from (5,
    // 5) to (25, 15).
    diagram->OnHover(POINT{r.left + 10, r.top + 10});
    EXPECT_TRUE(diagram->IsHotCell(key, QoRelDispCell{0, 3}));
    // Elsewhere in the box, and in another box, nothing is hot.
    diagram->OnHover(POINT{r.left + 50, r.top + 20});
    EXPECT_FALSE(diagram->IsHotCell(key, QoRelDispCell{0, 3}));
    EXPECT_EQ(diagram->GetHotItem(), 0u);
    // Makes the cell hot again, so that leaving the window has something to clear.
    diagram->OnHover(POINT{r.left + 10, r.top + 10});
    diagram->OnMouseLeft();
    EXPECT_EQ(diagram->GetHotItem(), 0u);
    EXPECT_EQ(diagram->GetHotCell(), kQoRelDispNoCell);
}

TEST_F(RelDispTest, TheCellOfARowIsFoundByItsStatementsResource)
{
    QoRDFGUINode root = Make(u"root");
    // The first part of the cell found comes from the row node's kind and the second from its key
    // in the map: kind 46 under 31 gives {2, 31}, kind 47 under 33 gives {4, 33}.
    Fake(root)->rows[31] = QoRDFGUINode(new FakeNode(u"label-1", 0, 0, 0, 46));
    Fake(root)->rows[33] = QoRDFGUINode(new FakeNode(u"comment-1", 0, 0, 0, 47));
    Show(root);
    EXPECT_EQ(diagram->FindCellForObject(root, QoSymbol(u"label-1")), (QoRelDispCell{2, 31}));
    EXPECT_EQ(diagram->FindCellForObject(root, QoSymbol(u"comment-1")), (QoRelDispCell{4, 33}));
    EXPECT_EQ(diagram->FindCellForObject(root, QoSymbol(u"other")), kQoRelDispNoCell);
    // The node has no box, so the search ends without a cell although the name exists on another
    // item.
    EXPECT_EQ(diagram->FindCellForObject(Make(u"not-shown"), QoSymbol(u"label-1")), kQoRelDispNoCell);
}

TEST_F(RelDispTest, ADoubleClickOnAReferencesTitleMakesItTheRoot)
{
    QoRDFGUINode root = Make(u"root");
    QoRDFGUINode ref = Make(u"ref", 1);
    AddC(root, ref);
    AddC(ref, Make(u"inner", 2));
    // The open group is what gives the reference a frame and puts its title there, outside the
    // box, where a double click counts as one on the background.
    ref.SetGroupCExpanded(1);
    Show(root);
    const auto* title = Data(ref)->FindCell(QoRelDispCell{0, 0});
    ASSERT_NE(title, nullptr);
    const POINT onTitle{title->elementRect.left + 2, title->elementRect.top + 2};
    // A right double click, or one beside every title, changes nothing.
    EXPECT_FALSE(diagram->OnBackgroundDoubleClick(false, onTitle));
    EXPECT_FALSE(diagram->OnBackgroundDoubleClick(true, POINT{5000, 5000}));
    EXPECT_TRUE(diagram->GetRoot().IsSame(root));
    EXPECT_TRUE(diagram->OnBackgroundDoubleClick(true, onTitle));
    // The root has changed but not yet the boxes; the layout shows that the new root stands up to
    // one as well.
    Relayout();
    EXPECT_TRUE(diagram->GetRoot().IsSame(ref));
    EXPECT_TRUE(diagram->GetFocusNode().IsSame(ref));
}

// --- the way back to the grids ---

TEST_F(RelDispTest, TheBackToGlobalsIconTakesPressesInItsTwentyByTwentyOnePixels)
{
    Show(Make(u"root"));
    // Points in window pixels on both sides of the edges: x = 18 and y = 19 still hit, x = 19 and
    // y = 20 no longer do.
    const struct
    {
        POINT point;
        bool back;
    } cases[] = {{{18, 19}, true}, {{0, 0}, true}, {{19, 10}, false}, {{10, 20}, false}, {{200, 200}, false}};
    for (const auto& c : cases)
    {
        host.globalsCalls.clear();
        // The icon stays in the window's corner while the handler takes content coordinates, so
        // the point is converted. A small centred diagram already has an offset between the two.
        rendering.OnLButtonDown(0, diagram->ToContent(c.point));
        EXPECT_EQ(host.globalsCalls.size(), c.back ? 1u : 0u) << c.point.x << "," << c.point.y;
    }
    EXPECT_NE(rendering.GetBackToGlobalsIcon(), nullptr);
}

TEST_F(RelDispTest, ARootThatLeftTheModelSendsTheViewBackToItsGrids)
{
    QoRDFGUINode root = Make(u"root");
    AddC(root, Make(u"kid", 2));
    Show(root);
    details.events.clear();
    Fake(root)->detached = true;
    // It is the layout that finds the root gone: it clears the root, drops the records, sends the
    // host back to its grids once and reports the focus as lost.
    Relayout();
    EXPECT_TRUE(diagram->GetRoot().IsNull());
    EXPECT_EQ(rendering.GetRenderData().size(), 0u);
    EXPECT_EQ(host.globalsCalls, std::vector<bool>{true});
    EXPECT_EQ(details.events, std::vector<std::string>{"lost"});

    // The same when an edit refreshes the root.
    QoRDFGUINode other = Make(u"other");
    // The first half left the host in globals mode, which is undone before another root is shown.
    host.globals = false;
    host.globalsCalls.clear();
    Show(other);
    details.events.clear();
    Fake(other)->detached = true;
    // The checks that follow come before a layout, so the refresh alone has to notice the missing
    // root. The later Relayout just shows that no boxes remain.
    diagram->RefreshRoot();
    EXPECT_TRUE(diagram->GetRoot().IsNull());
    EXPECT_EQ(host.globalsCalls, std::vector<bool>{true});
    EXPECT_EQ(details.events, std::vector<std::string>{"lost"});
    Relayout();
    EXPECT_EQ(rendering.GetRenderData().size(), 0u);
}

// --- focus ---

TEST_F(RelDispTest, FocusChangesTellTheDetailsPaneLostBeforeGainedAndNothingForTheSameItem)
{
    QoRDFGUINode root = Make(u"root");
    QoRDFGUINode a = Make(u"a", 2);
    QoRDFGUINode b = Make(u"b", 2);
    AddC(root, a);
    AddC(root, b);
    Show(root);
    // The root took the focus when it was set.
    EXPECT_EQ(details.events, std::vector<std::string>{"gained root"});
    details.events.clear();
    // The second call names the item that already has the focus and must add no event. The two
    // real changes give two each, the old item's loss coming first.
    diagram->SetFocusItem(QoRDFView_ItemOfNode(a));
    diagram->SetFocusItem(QoRDFView_ItemOfNode(a));
    diagram->SetFocusItem(QoRDFView_ItemOfNode(b));
    EXPECT_EQ(details.events, (std::vector<std::string>{"lost", "gained a", "lost", "gained b"}));
    EXPECT_TRUE(diagram->GetFocusNode().IsSame(b));
}

// --- drag and drop in a list ---

TEST_F(RelDispTest, TheDragLinePointsAtTheInsertionPlaceAndTheDropRunsTheMove)
{
    QoRDFGUINode root = Make(u"list", 5, 60, 20);
    std::vector<QoRDFGUINode> items = {Make(u"i1", 4), Make(u"i2", 4), Make(u"i3", 4)};
    for (auto& item : items)
        AddC(root, item);
    // A list of type 5 with items of type 4, stacked below one another since the layout is
    // horizontal by default.
    Show(root);
    // The root cannot be dragged without its move entry; an item can.
    host.movable = false;
    EXPECT_EQ(diagram->GetDragEffects(QoRDFView_ItemOfNode(items[2]), POINT{}, POINT{}), DROPEFFECT_NONE);
    host.movable = true;
    // This also starts the drag: the item is remembered here, and the later drop passes it to the
    // host without being told again.
    EXPECT_EQ(diagram->GetDragEffects(QoRDFView_ItemOfNode(items[2]), POINT{}, POINT{}), DROPEFFECT_MOVE);
    // Dropping before any line is shown does nothing.
    EXPECT_FALSE(diagram->DropDragged());
    EXPECT_TRUE(host.moves.empty());

    // The drag handler takes window coordinates, so the content point is converted. The boxes are
    // 20 high plus the shadow, so 30 below the top edge of the last one is past its end.
    auto at = [&](const QoRDFGUINode& node, LONG dy)
    {
        const RECT r = Box(node);
        return diagram->ToClient(POINT{r.left + 10, r.top + dy});
    };
    // Above the first item's top edge: before the first; in the first: before the second; past the
    // last: at the end.
    EXPECT_EQ(diagram->DragOverAt(at(items[0], -3)), DROPEFFECT_MOVE);
    EXPECT_TRUE(diagram->GetDragBefore().IsSame(items[0]));
    EXPECT_TRUE(diagram->GetDragParent().IsSame(root));
    diagram->DragOverAt(at(items[0], 5));
    EXPECT_TRUE(diagram->GetDragBefore().IsSame(items[1]));
    diagram->DragOverAt(at(items[2], 30));
    EXPECT_TRUE(diagram->GetDragBefore().IsNull());
    // On the second item the line stands before the third, which is the dragged item itself. The
    // drop still reaches the host, whose part it is to judge the move; hence node and target are
    // the same below.
    diagram->DragOverAt(at(items[1], 2));
    EXPECT_TRUE(diagram->GetDragBefore().IsSame(items[2]));
    EXPECT_TRUE(diagram->IsDragLineShown());
    EXPECT_TRUE(diagram->DropDragged());
    ASSERT_EQ(host.moves.size(), 1u);
    EXPECT_TRUE(host.moves[0].node.IsSame(items[2]));
    EXPECT_EQ(host.moves[0].index, 3);
    EXPECT_TRUE(host.moves[0].target.IsSame(items[2]));
    EXPECT_FALSE(diagram->IsDragLineShown());

    // In globals mode nothing is dropped.
    diagram->GetDragEffects(QoRDFView_ItemOfNode(items[0]), POINT{}, POINT{});
    // A drag is under way again, so the refusal comes from the mode and not from a missing item.
    // The count of moves stays at one.
    host.globals = true;
    EXPECT_EQ(diagram->DragOverAt(at(items[1], 2)), DROPEFFECT_NONE);
    EXPECT_FALSE(diagram->DropDragged());
    EXPECT_EQ(host.moves.size(), 1u);
}

// --- expand all ---

TEST_F(RelDispTest, ExpandAllEndsOnAClassThatIsItsOwnSuperclass)
{
    // Every node of "A" has a superclass "A" again, made when asked: the tree has no end.
    std::function<void(FakeNode&)> grow = [&grow](FakeNode& node)
    {
        // Each new node carries the same grower but does not run it until asked, so the tree is
        // endless in principle while a finite part of it exists.
        QoRDFGUINode super = Make(u"A", 1);
        Fake(super)->grow = grow;
        node.a.push_back(super);
        node.hasA = true;
        QoRDFGUINode property = Make(u"p", 2);
        node.c.push_back(property);
        node.hasC = true;
    };
    QoRDFGUINode root = Make(u"A", 1);
    Fake(root)->grow = grow;
    Show(root);
    diagram->ExpandAll(QoRDFView_ItemOfNode(root));
    Relayout();
    // The grower has run by now, so the list has its one entry; before the first question it would
    // have been empty.
    const QoRDFGUINode super = Fake(root)->a.front();
    EXPECT_TRUE(root.AreGroupsABExpanded());
    EXPECT_FALSE(super.AreGroupsABExpanded());
    // The root, its superclass and its property. The superclass has a box but stays closed,
    // because its resource already occurs above it on the way from the root.
    EXPECT_EQ(rendering.GetRenderData().size(), 3u);
}

// --- paths ---

TEST_F(RelDispTest, ExpandPathOpensTheGroupsAlongThePathAndSelectsTheEnd)
{
    QoRDFGUINode root = Make(u"root");
    QoRDFGUINode super = Make(u"super");
    QoRDFGUINode prop = Make(u"prop", 2);
    QoRDFGUINode restriction = Make(u"restr", 15);
    QoRDFGUINode value = Make(u"value", 8);
    QoRDFGUINode gone = Make(u"gone", 2);
    AddA(root, super);
    AddC(super, prop);
    // The path given below does not name this pass-through node, so the walk has to look through
    // it to reach the value.
    AddC(prop, restriction);
    AddC(restriction, value);
    AddC(super, gone);
    Fake(gone)->detached = true;
    Show(root);
    // The root's groups are open after it is set. They are closed here so that the walk itself has
    // to open them for its first step.
    root.SetGroupsABExpanded(0);
    Relayout();
    details.events.clear();
    // super by group A, prop by group C, then through the only child of prop to value.
    const QoRDFGUINode end =
        diagram->ExpandPath(root, {QoSymbol(u"super"), QoSymbol(u"prop"), QoSymbol(u"value")});
    EXPECT_TRUE(end.IsSame(value));
    EXPECT_TRUE(root.AreGroupsABExpanded());
    EXPECT_TRUE(super.IsGroupCExpanded());
    EXPECT_TRUE(prop.IsGroupCExpanded());
    EXPECT_TRUE(diagram->GetFocusNode().IsSame(value));
    EXPECT_EQ(details.events.back(), "gained value");
    // A step that is not there ends at the node reached; a child gone from the model ends with none.
    EXPECT_TRUE(diagram->ExpandPath(root, {QoSymbol(u"super"), QoSymbol(u"nowhere")}).IsSame(super));
    EXPECT_TRUE(diagram->ExpandPath(root, {QoSymbol(u"super"), QoSymbol(u"gone")}).IsNull());
    // The path of a laid-out resource starts at its item.
    EXPECT_TRUE(diagram->FindNodeForResource(QoSymbol(u"prop")).IsSame(prop));
    EXPECT_TRUE(diagram->ShowResourcePath(QoSymbol(u"super"), {QoSymbol(u"prop")}).IsSame(prop));
    EXPECT_TRUE(diagram->GetRoot().IsSame(root));
    EXPECT_TRUE(diagram->ShowProblemTarget(nullptr, QoSymbol(u"prop")).IsNull());
}

// --- painting ---

TEST_F(RelDispTest, APaintThatLeavesOutTheItemsOutOfSightDrawsTheSamePixels)
{
    // A long group C of plain, optional, deprecated and stacked boxes; every fifth child a framed
    // reference with groups of its own, so that lines, frames and titles cross the window's edges.
    auto build = []
    {
        QoRDFGUINode root = Make(u"root", 1, 80, 30);
        for (int i = 0; i < 60; ++i)
        {
            // Widths run through 50, 57, 64 and 71 and heights through 20, 23 and 26, with
            // different periods from the styles below, so that many combinations meet the window's
            // edges. Type 1 is what lets an open child stand in a frame.
            QoRDFGUINode child = Make(u"child", i % 5 == 0 ? 1 : 2, 50 + 7 * (i % 4), 20 + 3 * (i % 3));
            Fake(child)->optional = i % 3 == 1;
            Fake(child)->deprecated = i % 7 == 2;
            Fake(child)->multiple = i % 4 == 3;
            if (i % 5 == 0)
            {
                AddA(child, Make(u"super", 1, 40, 20));
                AddB(child, Make(u"restriction", 5, 40, 20));
                AddB(child, Make(u"restriction", 5, 30, 20));
                AddC(child, Make(u"inner", 2, 40, 20));
                Open(child);
            }
            AddC(root, child);
        }
        Open(root);
        return root;
    };
    struct Scroll
    {
        UINT code;
        int count;
    };
    // The positions build on one another, each entry scrolling on from where the last one stopped.
    // The counts 3 and 7 give edges that cut through boxes at different places.
    const Scroll scrolls[] = {{SB_TOP, 1},      {SB_LINEDOWN, 3}, {SB_LINEDOWN, 7},
                              {SB_PAGEDOWN, 2}, {SB_PAGEDOWN, 1}, {SB_BOTTOM, 1}};
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        Show(build());
        // Group C runs across the window in the vertical layout, so that is the axis to scroll.
        // The same codes serve both messages, because the horizontal ones have the same values as
        // their vertical counterparts.
        const UINT message = vertical ? WM_HSCROLL : WM_VSCROLL;
        int step = 0;
        for (const Scroll& scroll : scrolls)
        {
            for (int i = 0; i < scroll.count; ++i)
                diagram->SendMessage(message, MAKEWPARAM(scroll.code, 0), 0);
            SCOPED_TRACE("step " + std::to_string(step++));
            wxImage pictures[2];
            for (bool everything : {false, true})
            {
                rendering.everything = everything;
                // The size of the diagram's window, so each of its pixels is compared.
                QoMemorySurface surface(600, 400);
                diagram->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
                pictures[everything ? 1 : 0] = surface.Image();
            }
            rendering.everything = false;
            ASSERT_TRUE(pictures[0].IsOk() && pictures[1].IsOk());
            // The total and the first place are gathered and reported once, instead of one failure
            // for each of 240000 pixels.
            int differing = 0;
            POINT first{-1, -1};
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 600; ++x)
                    if (QoImagePixel(pictures[0], x, y) != QoImagePixel(pictures[1], x, y))
                    {
                        if (differing++ == 0)
                            first = POINT{x, y};
                    }
            EXPECT_EQ(differing, 0) << "first at " << first.x << "," << first.y;
        }
        // The scrolls went somewhere: the last picture is not the first.
        EXPECT_GT(diagram->GetScrollPos(vertical ? SB_HORZ : SB_VERT), 0);
    }
}

TEST_F(RelDispTest, AScrolledPaintThatMovesTheKeptPixelsEqualsAFreshPaint)
{
    // The same long group as above, so that lines, frames, titles and the corner icon meet the strips
    // a scroll uncovers.
    std::vector<QoRDFGUINode> children;
    auto build = [&]
    {
        children.clear();
        QoRDFGUINode root = Make(u"root", 1, 80, 30);
        for (int i = 0; i < 60; ++i)
        {
            QoRDFGUINode child = Make(u"child", i % 5 == 0 ? 1 : 2, 50 + 7 * (i % 4), 20 + 3 * (i % 3));
            Fake(child)->optional = i % 3 == 1;
            Fake(child)->deprecated = i % 7 == 2;
            Fake(child)->multiple = i % 4 == 3;
            // Every other child reaches 14 below its box, so the strips a scroll uncovers also
            // meet items whose outer rectangle is larger than the box.
            Fake(child)->below = i % 2 == 0 ? 14 : 0;
            if (i % 5 == 0)
            {
                AddA(child, Make(u"super", 1, 40, 20));
                AddB(child, Make(u"restriction", 5, 40, 20));
                AddC(child, Make(u"inner", 2, 40, 20));
                Open(child);
            }
            AddC(root, child);
            children.push_back(child);
        }
        Open(root);
        return root;
    };
    // The window's paint through its kept bitmap, and one drawn straight onto the surface: nothing kept.
    auto paint = [&](bool kept)
    {
        // Off for the straight drawing and on again before returning, so that the next kept paint
        // continues from the bitmap of the one before.
        diagram->SetDoubleBuffer(kept);
        QoMemorySurface surface(600, 400);
        diagram->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
        diagram->SetDoubleBuffer(true);
        return surface.Image();
    };
    auto differing = [](const wxImage& a, const wxImage& b)
    {
        std::string where;
        int count = 0;
        // The count goes up only where the pixels differ, as the second condition is not evaluated
        // otherwise, and the place is noted while it is still 0. Equal pictures give \"0\", others
        // something like \"12 first at 40,7\".
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                if (QoImagePixel(a, x, y) != QoImagePixel(b, x, y) && count++ == 0)
                    where = " first at " + std::to_string(x) + "," + std::to_string(y);
        return std::to_string(count) + where;
    };
    struct Step
    {
        const char* what;
        UINT code;
        int count;
        // Whether the paint after it moves the kept pixels: nothing but scrolls since the last paint,
        // and less than a page (a page uncovers the whole window).
        bool moves;
    };
    // "select" and "change" happen before their scroll: the paint after them draws everything.
    const Step steps[] = {{"line down", SB_LINEDOWN, 1, true},  {"three lines down", SB_LINEDOWN, 3, true},
                          {"page down", SB_PAGEDOWN, 1, false}, {"line up", SB_LINEUP, 1, true},
                          {"page down", SB_PAGEDOWN, 1, false}, {"page up", SB_PAGEUP, 1, false},
                          {"select", SB_LINEDOWN, 2, false},    {"line down", SB_LINEDOWN, 1, true},
                          {"change", SB_LINEDOWN, 1, false},    {"line up", SB_LINEUP, 2, true},
                          {"page down", SB_PAGEDOWN, 2, false}, {"line down", SB_LINEDOWN, 5, true}};
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        Show(build());
        const UINT message = vertical ? WM_HSCROLL : WM_VSCROLL;
        const int axis = vertical ? SB_HORZ : SB_VERT;
        // Half a page in, so that the first steps uncover items on both sides.
        diagram->SendMessage(message, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        diagram->SendMessage(message, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        rendering.drawnParts.clear();
        // The first paint has nothing to move and draws the window in one piece. Its rectangle is
        // the measure for the strips later on.
        paint(true);
        ASSERT_EQ(rendering.drawnParts.size(), 1u);
        const RECT whole = rendering.drawnParts[0];
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            if (std::string(step.what) == "select")
                diagram->SelectItem(QoRDFView_ItemOfNode(children[12]), true, false);
            if (std::string(step.what) == "change")
            {
                // The node is widened and laid out again before the scroll, so kept pixels would
                // show boxes in their old places; the paint must not reuse them.
                Fake(children[14])->width += 30;
                Relayout();
            }
            const int before = diagram->GetScrollPos(axis);
            for (int i = 0; i < step.count; ++i)
                diagram->SendMessage(message, MAKEWPARAM(step.code, 0), 0);
            // A scroll that had already reached its end would leave nothing to move, and the
            // comparison below would pass without testing anything.
            ASSERT_NE(diagram->GetScrollPos(axis), before);
            rendering.drawnParts.clear();
            const wxImage scrolled = paint(true);
            // A moving paint draws only strips (and the corner), each narrower than the window.
            const bool moved = !rendering.drawnParts.empty() &&
                               std::all_of(rendering.drawnParts.begin(), rendering.drawnParts.end(),
                                           [&](const RECT& r)
                                           {
                                               return vertical ? r.right - r.left < whole.right - whole.left
                                                               : r.bottom - r.top < whole.bottom - whole.top;
                                           });
            EXPECT_EQ(moved, step.moves);
            // Drawn straight, the same position leaves the kept picture alone: the chain goes on.
            EXPECT_EQ(differing(scrolled, paint(false)), "0");
        }
        // At the end, against a paint drawn afresh through the bitmap.
        const wxImage last = paint(true);
        // Drops the kept picture, so the next paint must draw one full part. Equality with the
        // picture before shows that the chain of moved pixels gathered no errors.
        diagram->InvalidateAll();
        rendering.drawnParts.clear();
        const wxImage fresh = paint(true);
        ASSERT_EQ(rendering.drawnParts.size(), 1u);
        EXPECT_EQ(differing(last, fresh), "0");
    }
}

TEST_F(RelDispTest, APaintAfterALayoutDrawsTheItemsWhereThatLayoutPutThem)
{
    // A long group seen from its middle. Children above the visible part grow, so that every box
    // and connector below them moves and boxes from above come into sight: what a paint kept of the
    // items from before (where they reach, where their connectors end) must not be drawn from.
    std::vector<QoRDFGUINode> children;
    QoRDFGUINode root = Make(u"root", 1, 80, 30);
    for (int i = 0; i < 40; ++i)
    {
        QoRDFGUINode child = Make(u"child", 2, 50 + 7 * (i % 4), 20 + 3 * (i % 3));
        Fake(child)->optional = i % 3 == 1;
        Fake(child)->deprecated = i % 7 == 2;
        AddC(root, child);
        children.push_back(child);
    }
    Open(root);
    auto print = [](CWnd& window)
    {
        QoMemorySurface surface(600, 400);
        window.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc.GetSafeHdc()), 0);
        return surface.Image();
    };
    auto differing = [](const wxImage& a, const wxImage& b)
    {
        int count = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                count += QoImagePixel(a, x, y) != QoImagePixel(b, x, y) ? 1 : 0;
        return count;
    };
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // Gives the children one size along the scrolled axis before each round, so that what the
        // other direction's tree looked like does not decide which of them are in sight.
        for (const QoRDFGUINode& child : children)
            (vertical ? Fake(child)->width : Fake(child)->height) = vertical ? 60 : 24;
        Vertical(vertical);
        Show(root);
        const UINT message = vertical ? WM_HSCROLL : WM_VSCROLL;
        const int axis = vertical ? SB_HORZ : SB_VERT;
        diagram->SendMessage(message, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        diagram->SendMessage(message, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        const wxImage before = print(*diagram);
        // Three children grow by 45, so what lies beyond the last of them moves by up to 135 along
        // the axis. They lie near the start, while the window has been scrolled two pages on.
        for (int i : {3, 5, 8})
            (vertical ? Fake(children[size_t(i)])->width : Fake(children[size_t(i)])->height) += 45;
        Relayout();
        const int position = diagram->GetScrollPos(axis);
        ASSERT_GT(position, 0);
        const wxImage after = print(*diagram);
        // The change must be visible, or the equality with the fresh diagram would say nothing
        // about stale positions.
        EXPECT_GT(differing(before, after), 0);
        // The same items laid out afresh by a diagram that drew nothing before.
        EveryItemRendering freshRendering;
        // It has a rendering of its own, so nothing kept by the other can reach it, but shares the
        // tree, the host and the parent window, which is why it gets another window id.
        FakeDiagram fresh(&freshRendering);
        fresh.SetView(&host);
        fresh.SetDetailsGraph(&details);
        ASSERT_TRUE(fresh.CreateDiagram(&frame, RECT{0, 0, 600, 400}, 0x7002));
        fresh.ShowWindow(SW_SHOW);
        fresh.SetRoot(root);
        fresh.RequestLayout(true);
        fresh.EnsureLayout(nullptr);
        // The position is read from the first diagram after its layout and set here directly, as
        // repeated scroll messages might end elsewhere.
        fresh.SetScrollPos(axis, position, false);
        ASSERT_EQ(fresh.GetScrollPos(axis), position);
        EXPECT_EQ(differing(after, print(fresh)), 0);
        fresh.DestroyWindow();
    }
}

// --- real ontologies ---

constexpr QoRDFLanguageLevel kOwlFull = 2;

class RelDispOntologyTest : public RelDispTest
{
protected:
    // Must come after Vertical or Start, because a new diagram begins with the fake boxes switched
    // on. A skip raised here leaves this function only, so callers check IsSkipped themselves.
    void Load(const std::string& name, QoRDFLanguageLevel level)
    {
        const std::string path = std::string(QO_TESTDATA_DIR) + "/ontologies/" + name;
        if (!std::ifstream(path).good())
            QO_SKIP_OR_FAIL_UNDER_CI() << "no " << path;
        LoadFile(path, level);
        // The host holds a plain pointer to the fixture's document, so it is set again after each
        // load.
        host.context = context.get();
        diagram->useBoxes = false;
    }
    // The document's classes as the globals grid lists them; the schema vocabularies' own classes
    // are built-in terms that it leaves out, so those come from their rdf:type statements.
    QoRDFGUINodeList Classes(bool builtIn)
    {
        QoRDFGUINodeList nodes;
        if (!builtIn)
        {
            ListClasses(*context, &nodes, false);
            return nodes;
        }
        std::vector<QoRDFResource> seen;
        for (const QoRDFStatement& statement : Repository()->GetPredicateIndex())
        {
            if (RDFUtf8(statement.GetPredicate().GetURI()) !=
                "http://www.w3.org/1999/02/22-rdf-syntax-ns#type")
                continue;
            // An object that is no resource, such as a literal, comes out null here and ends up as
            // an empty type, which matches neither class term.
            const QoRDFResource object = QoRDFResource::Of(statement.GetObject());
            const std::string type = object.IsNull() ? std::string() : RDFUtf8(object.GetURI());
            if (type != "http://www.w3.org/2000/01/rdf-schema#Class" &&
                type != "http://www.w3.org/2002/07/owl#Class")
                continue;
            const QoRDFResource subject = statement.GetSubject();
            // A subject typed both as rdfs:Class and as owl:Class has two statements but must be
            // listed once. It is noted before its node is made, so one that yields no node is not
            // tried again.
            if (std::find(seen.begin(), seen.end(), subject) != seen.end())
                continue;
            seen.push_back(subject);
            const QoRDFGUINode node = QoRDFGUINode::Create(subject, 0, 0);
            if (!node.IsNull())
                nodes.push_back(node);
        }
        return nodes;
    }
};

TEST_F(RelDispOntologyTest, ExpandAllEndsOnEveryClassOfTheSchemaVocabularies)
{
    for (const char* name : {"rdfs.rdfs", "owl.owl"})
    {
        SCOPED_TRACE(name);
        Load(name, kOwlFull);
        if (IsSkipped())
            return;
        const QoRDFGUINodeList classes = Classes(true);
        // Guards the loop below: with an empty list it would pass without expanding anything.
        ASSERT_GE(classes.size(), 10u);
        for (const QoRDFGUINode& node : classes)
        {
            diagram->SetRoot(node);
            diagram->ExpandAll(diagram->GetRootItem());
            Relayout();
            EXPECT_GT(rendering.GetRenderData().size(), 0u);
            // A bound far above what these vocabularies should need. An expansion that stops too
            // late shows as a failure with the class's name.
            EXPECT_LT(rendering.GetRenderData().size(), 20000u) << Utf8(node->GetDisplayText().View());
        }
        // Lets go of the last node while its document is still loaded, before the next round loads
        // another.
        diagram->SetRoot(QoRDFGUINode());
    }
}

TEST_F(RelDispOntologyTest, NoTwoBoxesMeetOnFoafExpandedInBothDirections)
{
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Vertical(vertical);
        Load("foaf.rdf", kOwlFull);
        if (IsSkipped())
            return;
        const QoRDFGUINodeList classes = Classes(false);
        // Counted because the classes are picked by display text: a changed prefix or spelling
        // would otherwise leave the loop with nothing to check.
        int shown = 0;
        for (const QoRDFGUINode& node : classes)
        {
            const std::string name = Utf8(node->GetDisplayText().View());
            if (name != "foaf:Person" && name != "foaf:Agent" && name != "foaf:Document")
                continue;
            ++shown;
            diagram->SetRoot(node);
            diagram->ExpandAll(diagram->GetRootItem());
            Relayout();
            // More than a root with a few neighbours, so the overlap check has a real layout with
            // the real views to work on.
            EXPECT_GT(rendering.GetRenderData().size(), 3u) << name;
            EXPECT_EQ(Overlap(), "") << name;
        }
        EXPECT_EQ(shown, 3);
        diagram->SetRoot(QoRDFGUINode());
    }
}

} // namespace
