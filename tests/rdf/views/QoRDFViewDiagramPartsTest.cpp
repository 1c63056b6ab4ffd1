// The parts the detail diagram is made of: its drawing resources (lengths and fonts that follow the
// zoom factor and the settings, the icons drawn for the program) and the buffered item view (cells
// that answer hit tests and queries without measuring again, the cell adders, moving an item).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/reldisp/QoRelDispItemDataSource.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Icons.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "rdf/views/QoRDFView_Icons.h"
#include "rdf/views/QoRDFView_RelDispHost.h"
#include "rdf/views/QoRelDispItemViewBase_Buffered.h"

namespace
{
// Host with fixed answers, which stands in for the view behind QoRDFView_CommonGDI. Only settings
// and restrictionsHeight are meant to be changed by a test. A change shows up in the drawing
// resources at the next Rescale, not when it is assigned.
class SettingsHost : public QoRDFView_RelDispHost
{
public:
    bool IsGlobalsMode() const override { return false; }
    bool GetShowBlankNodes() const override { return false; }
    void ShowDetails(const QoRDFGUINode&) override {}
    bool RunActionAt(const QoRDFGUINode&, int32_t, const QoString&, bool) override { return false; }
    void ShowGridBackgroundMenu(CPoint) override {}
    void OnDelete() override {}
    QoRDFView_GlobalsGrid* GetSiblingGrid(const QoRDFView_GlobalsGrid*) override { return nullptr; }
    bool GetNamespaceColor(const QoSymbol&, COLORREF&) const override { return false; }
    void GetViewFont(int32_t entry, LOGFONTW& font, COLORREF& colour) const override
    {
        // Clearing the whole structure first also ends the face name: the copy below writes the
        // characters of the name without a terminating zero and relies on the zeros already there.
        font = LOGFONTW{};
        // Entry 1 is the one font a test can resize on its own; the other entries stay at -12. A
        // negative lfHeight asks for a character height rather than a cell height.
        font.lfHeight = entry == 1 ? restrictionsHeight : -12;
        const std::u16string face = u"DejaVu Sans";
        std::copy(face.begin(), face.end(), font.lfFaceName);
        // Each entry gets its own colour, with unequal channels except for entry 0. Entry 3 gives
        // RGB(3, 6, 9), so a mixed-up entry or swapped channel fails the comparison.
        colour = RGB(entry, 2 * entry, 3 * entry);
    }
    void ShowGlobals(bool) override {}
    bool HasAction(const QoRDFGUINode&, int32_t) override { return false; }
    bool RunValueAction(const QoRDFGUINode&, int32_t, const QoString&) override { return false; }
    bool RunMoveAction(const QoRDFGUINode&, int32_t, const QoRDFGUINode&) override { return false; }
    bool FillActionChoices(const QoRDFGUINode&, int32_t, QoRDFView_ChoiceSet&) override { return false; }
    void ShowActionMessage(const QoString&) override {}
    QoRDFDocumentContext* GetDocumentContext() const override { return nullptr; }
    int32_t GetLanguageLevel() const override { return 2; }
    QoRDFView_RelDispSettings GetDiagramSettings() const override { return settings; }

    QoRDFView_RelDispSettings settings;
    LONG restrictionsHeight = -12;
};

// The lengths of one rescale.
struct Lengths
{
    // Snapshot fills these members by position, so their order must stay the same as in its
    // initialiser list. All have the same type, and two swapped members would compile without a
    // complaint.
    int32_t parentChildDist, halfParentChildDist, childChildDist, commentMinWidth, minWidth, maxWidth,
        shadowWidth, extraShadowWidth, length10, length15, length9, length8, length2, length4, length19,
        length6, connectiveWidth, arrowDiagonal, restrictionLabelWidth, labelTextHeight, markHeight,
        restrictionRowHeight;
};

// Copies the values out, because the next Rescale overwrites them in the same object. Tests take
// one snapshot before and one after a rescale and compare the two.
Lengths Snapshot(const QoRDFView_CommonGDI& g)
{
    return Lengths{g.parentChildDist,
                   g.halfParentChildDist,
                   g.childChildDist,
                   g.commentMinWidth,
                   g.minWidth,
                   g.maxWidth,
                   g.shadowWidth,
                   g.extraShadowWidth,
                   g.length10,
                   g.length15,
                   g.length9,
                   g.length8,
                   g.length2,
                   g.length4,
                   g.length19,
                   g.length6,
                   g.connectiveWidth,
                   g.arrowDiagonal,
                   g.restrictionLabelWidth,
                   g.labelTextHeight,
                   g.markHeight,
                   g.restrictionRowHeight};
}

// Reads the height back from the font object itself, so it shows what was really created. The sign
// is kept, and comparing one height with twice another still works for negative values.
LONG FontHeight(QoRDFView_CommonGDI& gdi, int32_t entry)
{
    LOGFONTW log{};
    gdi.GetFont(entry)->GetLogFont(&log);
    return log.lfHeight;
}

TEST(RDFViewCommonGDITest, ConstructionHoldsItsOwnValuesUntilTheFirstRescaleOfTheOwner)
{
    // No host is set yet, so the values checked first come from construction alone, without
    // settings or zoom.
    QoRDFView_CommonGDI gdi;
    EXPECT_TRUE(gdi.GetShowComments());
    EXPECT_EQ(gdi.commentMinWidth, 20);
    EXPECT_TRUE(gdi.GetShowLabelsAsName());
    EXPECT_TRUE(gdi.GetLabelLanguage().IsEmpty());
    EXPECT_EQ(gdi.markHeight, 0);
    EXPECT_FALSE(gdi.GetShowBlankNodes());
    EXPECT_EQ(gdi.shadowWidth, 5);
    EXPECT_EQ(gdi.extraShadowWidth, 3);

    SettingsHost host;
    host.settings.ShowComments = false;
    host.settings.ShowLabelAsNameLangTag = QoString(u"de");
    host.settings.vertical = true;
    // Set before the host and the first rescale on purpose: the check further down then proves
    // that Rescale leaves this switch alone while it replaces the other settings.
    gdi.SetShowBlankNodes(true);
    gdi.SetHost(&host);
    gdi.Rescale(1.0f);
    EXPECT_FALSE(gdi.GetShowComments());
    // The constructed value was 20; the first rescale at zoom 1 replaces it with 120, which the
    // zoom test sees doubled to 240.
    EXPECT_EQ(gdi.commentMinWidth, 120);
    EXPECT_EQ(gdi.GetLabelLanguage(), QoString(u"de"));
    EXPECT_TRUE(gdi.vertical);
    EXPECT_FALSE(gdi.horizontal);
    EXPECT_GT(gdi.markHeight, 0);
    // The blank-node switch is the view's command's, not the settings'.
    EXPECT_TRUE(gdi.GetShowBlankNodes());
    // The entries' colours, also for every item view of the process.
    for (int32_t entry = 0; entry < QoRDFView_FontCount; ++entry)
    {
        EXPECT_EQ(gdi.GetFontColor(entry), RGB(entry, 2 * entry, 3 * entry));
        // Read through the class and not through gdi: the rescale of one object has set colours
        // that are shared by the whole process.
        EXPECT_EQ(QoRDFView_CommonGDI::GetPublishedColor(entry), RGB(entry, 2 * entry, 3 * entry));
    }
}

TEST(RDFViewCommonGDITest, AtZoomTwoEveryLengthAndFontDoubles)
{
    SettingsHost host;
    // An odd distance makes the order of scaling and halving visible: 15 at zoom 2 gives 30 and
    // then half of that, 15, whereas halving 15 first in whole numbers would give 7 and then 14.
    host.settings.ParentChildDist = 15;
    host.settings.ChildChildDist = 12;
    host.settings.MinWidth = 50;
    host.settings.MaxWidth = 200;
    QoRDFView_CommonGDI gdi;
    gdi.SetHost(&host);
    gdi.Rescale(1.0f);
    const Lengths one = Snapshot(gdi);
    const LONG nameHeight = FontHeight(gdi, QoRDFView_FontName);
    gdi.Rescale(2.0f);
    const Lengths two = Snapshot(gdi);
    EXPECT_EQ(two.parentChildDist, 30);
    EXPECT_EQ(two.halfParentChildDist, 15);
    EXPECT_EQ(two.childChildDist, 24);
    EXPECT_EQ(two.minWidth, 100);
    EXPECT_EQ(two.maxWidth, 400);
    EXPECT_EQ(two.commentMinWidth, 240);
    // These lengths must double without any rounding difference. Lengths that depend on measured
    // text or on a truncated root are left out of the list and checked separately below.
    for (auto [a, b] :
         {std::pair{one.shadowWidth, two.shadowWidth}, std::pair{one.extraShadowWidth, two.extraShadowWidth},
          std::pair{one.length10, two.length10}, std::pair{one.length15, two.length15},
          std::pair{one.length9, two.length9}, std::pair{one.length8, two.length8},
          std::pair{one.length2, two.length2}, std::pair{one.length4, two.length4},
          std::pair{one.length19, two.length19}, std::pair{one.length6, two.length6}})
        EXPECT_EQ(b, 2 * a);
    EXPECT_EQ(FontHeight(gdi, QoRDFView_FontName), 2 * nameHeight);
    // The arrow diagonal: sqrt((5z)^2 / 2) - 1, truncated.
    EXPECT_EQ(one.arrowDiagonal, 2);
    // The diagonal does not simply double, because 1 is subtracted after the scaling. At zoom 1
    // the root of 12.5 is 3.54, less 1 is 2.54, truncated to 2; at zoom 2 the root of 50 is 7.07,
    // less 1 is 6.07, truncated to 6.
    EXPECT_EQ(two.arrowDiagonal, 6);
    // Measured lengths follow the doubled font.
    EXPECT_GT(two.restrictionLabelWidth, one.restrictionLabelWidth * 3 / 2);
    // Text measured in a font of twice the height need not be exactly twice as large, so the test
    // asks for more than one and a half times the old value.
    EXPECT_GT(two.labelTextHeight, one.labelTextHeight * 3 / 2);
    // The connective has a least width of 25 at zoom 1, which scales to 50 here. Wider text may
    // push it beyond that, hence a lower bound and not an exact value.
    EXPECT_GE(two.connectiveWidth, 50);
    EXPECT_GE(two.restrictionRowHeight, two.labelTextHeight + two.shadowWidth);
}

TEST(RDFViewCommonGDITest, ALargerRestrictionsFontWidensTheConnectiveAndTheRestrictionLabels)
{
    SettingsHost host;
    QoRDFView_CommonGDI gdi;
    gdi.SetHost(&host);
    gdi.Rescale(1.0f);
    const Lengths before = Snapshot(gdi);
    EXPECT_GE(before.connectiveWidth, 25);
    // Only the height of font entry 1 changes and the zoom stays at 1, so whatever grows in the
    // second snapshot grows because of the measured text.
    host.restrictionsHeight = -40;
    gdi.Rescale(1.0f);
    const Lengths after = Snapshot(gdi);
    EXPECT_GT(after.connectiveWidth, before.connectiveWidth);
    EXPECT_GT(after.connectiveWidth, 25);
    EXPECT_GT(after.restrictionLabelWidth, before.restrictionLabelWidth);
    EXPECT_GT(after.markHeight, before.markHeight);
}

TEST(RDFViewCommonGDITest, TheIconsAreDrawnForTheProgramAtTheirSizes)
{
    // Neither a host nor a rescale is needed here: the icons are there as soon as the object is
    // constructed.
    QoRDFView_CommonGDI gdi;
    for (HICON icon : gdi.characteristicIcons)
    {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(QoGetIconSize(icon).cx, 8);
        EXPECT_EQ(QoGetIconSize(icon).cy, 8);
    }
    ASSERT_NE(gdi.languagePropertyIcon, nullptr);
    EXPECT_EQ(QoGetIconSize(gdi.datatypePropertyIcon).cx, 16);
    HICON back = QoRDFView_LoadIcon(u"IDI_EDIT_BACKTOGLOBALS", 20, 21);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QoGetIconSize(back).cx, 20);
    EXPECT_EQ(QoGetIconSize(back).cy, 21);
    // The icon loaded by name belongs to the caller, who has to destroy it. The icons held by gdi
    // are not destroyed here.
    DestroyIcon(back);
    // An unknown name gives a null handle, so a caller has to test the result before using it.
    EXPECT_EQ(QoRDFView_LoadIcon(u"IDI_NO_SUCH_PICTURE", 8, 8), nullptr);
    EXPECT_EQ(QoRDFView_LoadIcon(u"IDI_PROPERTY_FUNCTIONAL", 16, 16), nullptr);
}

// --- buffered item view ---

class TestSource : public QoRelDispItemDataSource
{
public:
    CWnd* GetWindow() override { return nullptr; }
    QoRelDispItemViewBase_NoCellId* GetItemView(QoRelDispItem) override { return view; }
    void ResetItemViewCaches() override {}
    QoRelDispRenderItemDataBase* HitTest(POINT) override { return nullptr; }
    // Knows the single item whose data the fixture has set and answers null for any other, which
    // gives the tests an item without render data. The three flags make no difference here.
    QoRelDispRenderItemDataBase* FindRenderData(QoRelDispItem item, bool, bool, bool) override
    {
        return data != nullptr && data->item == item ? data : nullptr;
    }
    bool IsItemSelected(QoRelDispItem) override { return false; }
    bool IsItemExpanded(QoRelDispItem) override { return false; }
    void SetItemExpanded(QoRelDispItem, const bool&) override {}
    void RelayoutAll(CDC*) override {}
    // Does no layout but notes the item, so that a test can see both whether and how often a
    // refresh was asked for.
    void RefreshItem(QoRelDispItem item, CDC*, bool) override { refreshed.push_back(item); }
    void InvalidateAll() override {}

    // Both pointers are borrowed from the fixture, which sets them in SetUp and keeps the objects
    // alive.
    QoRelDispItemViewBase_NoCellId* view = nullptr;
    QoRelDispRenderItemDataBase* data = nullptr;
    std::vector<QoRelDispItem> refreshed;
};

// A text field that records where it was drawn.
class CountingField : public QoRelDispBasisGuiElement_TextField
{
public:
    // Calls that do not paint are left out, so the size of drawn is the number of times the field
    // was really painted. The rectangle is stored as it was passed in, after any shift by the
    // scroll origin.
    void Draw(RECT& rect, CDC*, bool paint) override
    {
        if (paint)
            drawn.push_back(rect);
    }
    std::vector<RECT> drawn;
};

class TestCells : public QoRelDispItemViewBase_Buffered
{
public:
    using QoRelDispItemViewBase_Buffered::QoRelDispItemViewBase_Buffered;
    // Makes the view use recording fields for its text cells; the clipping test relies on this
    // when it casts a cell's element to CountingField.
    QoRelDispBasisGuiElement* CreateTextField() override { return new CountingField; }
    QoRelDispRenderItemDataBase* BuildRenderData(QoRelDispItem item, QoRelDispItem parent, POINT, POINT,
                                                 CDC*) override
    {
        return CreateRenderData(item, parent, 4);
    }
    // Gives row 9 a least width of 100 and the other rows none, so that one test can tell a
    // widened cell from a measured one.
    int GetCellMinWidth(QoRelDispItem, const QoRelDispCell& cell) override { return cell.y == 9 ? 100 : 0; }
};

class BufferedViewTest : public ::testing::Test
{
protected:
    // Connects the objects in both directions: the view already holds the source, and here the
    // source learns the view and the data. Without the data pointer, the view's queries by item
    // would find no cells.
    void SetUp() override
    {
        source.view = &view;
        // CreateRenderData hands over a new object, which the fixture owns from here on; the
        // source gets just the plain pointer. The 4 is the number of cells, so tests may use
        // indexes 0 to 3.
        data.reset(view.CreateRenderData(kItem, 0, 4));
        source.data = data.get();
        // A memory device context compatible with the screen lets the adders measure text although
        // there is no window.
        dc.CreateCompatibleDC(nullptr);
    }
    using Cell = QoRelDispItemViewBase_Buffered_RenderData_Cell;
    // Fills a cell directly, without an adder, an element or any measuring. Tests of hit testing
    // and moving can thus work with exact rectangles that do not depend on a font.
    static void Place(Cell& cell, QoRelDispCell id, RECT r)
    {
        cell.id = id;
        cell.type = QO_CELL_TEXT;
        cell.elementRect = r;
        cell.hitRect = r;
    }

    static constexpr QoRelDispItem kItem = 0x1234;
    TestSource source;
    // Takes the address of source, so source has to stay declared before it: members are
    // constructed in this order and destroyed in the reverse one.
    TestCells view{&source};
    std::unique_ptr<QoRelDispItemViewBase_Buffered_RenderData> data;
    CDC dc;
};

TEST_F(BufferedViewTest, HitTestsAreHalfOpenAndTheLaterCellWins)
{
    Place(data->cells[0], QoRelDispCell{0, 1}, RECT{0, 0, 50, 20});
    // Overlaps the first cell for x from 40 to 49 and y from 10 to 19. The point (49, 19) lies in
    // both and belongs to this later cell, while (39, 19) lies in the first alone. The point (50,
    // 5) is on the first cell's excluded right edge and above this one, so it hits nothing.
    Place(data->cells[1], QoRelDispCell{2, 8}, RECT{40, 10, 90, 30});
    const struct
    {
        POINT point;
        QoRelDispCell cell;
    } cases[] = {
        {{0, 0}, {0, 1}},   {{39, 19}, {0, 1}}, {{49, 19}, {2, 8}},           {{50, 5}, kQoRelDispNoCell},
        {{45, 15}, {2, 8}}, {{89, 29}, {2, 8}}, {{90, 29}, kQoRelDispNoCell}, {{60, 30}, kQoRelDispNoCell},
    };
    for (const auto& c : cases)
    {
        const QoRelDispCell got = view.GetCellAt(kItem, data.get(), c.point);
        EXPECT_EQ(got, c.cell) << c.point.x << "," << c.point.y;
    }
}

TEST_F(BufferedViewTest, AMissingCellAnswersEmptyTextRectangleDefaultFontAndNoColour)
{
    CFont font;
    LOGFONTW log{};
    log.lfHeight = -20;
    font.CreateFontIndirect(&log);
    POINT grown{0, 0};
    view.AddTextCell(kItem, QoRelDispCell{2, 8}, data->cells[0], QoString(u"Person"), POINT{10, 10},
                     POINT{0, 0}, grown, &font, RGB(1, 2, 3), &dc, false, false);
    EXPECT_EQ(view.GetCellText(kItem, QoRelDispCell{2, 8}), QoString(u"Person"));
    EXPECT_EQ(view.GetCellFont(kItem, QoRelDispCell{2, 8}), &font);
    EXPECT_EQ(view.GetCellTextColor(kItem, QoRelDispCell{2, 8}), RGB(1, 2, 3));
    // Two ways to miss a cell must give the same defaults: kItem has data but no cell with this
    // id, and item 99 has no data at all.
    for (QoRelDispItem item : {kItem, QoRelDispItem(99)})
    {
        const QoRelDispCell missing{5, 5};
        EXPECT_TRUE(view.GetCellText(item, missing).IsEmpty());
        const RECT r = view.GetCellRect(item, missing);
        // The combined bits are zero only if all four edges are zero.
        EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
        EXPECT_EQ(view.GetCellFont(item, missing), view.GetViewFont());
        EXPECT_EQ(view.GetCellTextColor(item, missing), 0u);
    }
    // Without the own-colour flag the cells' colours are not used.
    data->flags = 0;
    // The cell still exists and was added with RGB(1, 2, 3); the flag on the item decides whether
    // that colour is handed out.
    EXPECT_EQ(view.GetCellTextColor(kItem, QoRelDispCell{2, 8}), 0u);
}

TEST_F(BufferedViewTest, TheAddersMeasureOnceAndWidenTheExtent)
{
    POINT extent{0, 0};
    const POINT spacing{6, 6};
    Cell& cell = data->cells[0];
    view.AddTextCell(kItem, QoRelDispCell{2, 8}, cell, QoString(u"foaf:Person"), POINT{10, 20}, spacing,
                     extent, nullptr, 0, &dc, true, false);
    EXPECT_TRUE(view.LastAddMeasured());
    // A copy is needed because the same cell is filled again below and its size is compared with
    // this first one.
    const SIZE measured = cell.size;
    EXPECT_GT(measured.cx, 0);
    EXPECT_GT(measured.cy, 0);
    const RECT margins = view.GetCellMargins(kItem, QoRelDispCell{2, 8});
    // The element's rectangle starts at the given position and covers the text size plus the
    // margins on both sides; cell.size itself holds the text without margins.
    EXPECT_EQ(cell.elementRect.right, 10 + measured.cx + margins.left + margins.right);
    EXPECT_EQ(cell.elementRect.bottom, 20 + measured.cy + margins.top + margins.bottom);
    // The extent started at zero and is widened to the cell's far corner less the spacing. With a
    // spacing of 6, a cell ending at 110 would give an extent of 104.
    EXPECT_EQ(extent.x, cell.elementRect.right - spacing.x);
    EXPECT_EQ(extent.y, cell.elementRect.bottom - spacing.y);
    // Laid out again with the same element and id: the stored size, no measuring.
    view.AddTextCell(kItem, QoRelDispCell{2, 8}, cell, QoString(u"foaf:Person"), POINT{0, 0}, spacing, extent,
                     nullptr, 0, &dc, true, false);
    // The position differs from the first call, yet the size is reused: moving a cell is no reason
    // to measure it again.
    EXPECT_FALSE(view.LastAddMeasured());
    EXPECT_EQ(cell.size.cx, measured.cx);
    // Another id measures.
    view.AddTextCell(kItem, QoRelDispCell{2, 9}, cell, QoString(u"foaf:Person"), POINT{0, 0}, spacing, extent,
                     nullptr, 0, &dc, true, false);
    EXPECT_TRUE(view.LastAddMeasured());
    // Row 9 is at least 100 wide.
    EXPECT_GE(cell.size.cx, 100);
    // An empty text is 0 wide; collapsed it is 0 high too.
    view.AddTextCell(kItem, QoRelDispCell{2, 10}, cell, QoString(), POINT{0, 0}, spacing, extent, nullptr, 0,
                     &dc, false, false);
    EXPECT_EQ(cell.elementRect.right - cell.elementRect.left, 0);
    EXPECT_GT(cell.elementRect.bottom - cell.elementRect.top, 0);
    view.AddTextCell(kItem, QoRelDispCell{2, 10}, cell, QoString(), POINT{0, 0}, spacing, extent, nullptr, 0,
                     &dc, false, true);
    // The two calls differ in the last argument alone. The collapsed height takes effect although
    // cell, id and text are the same as before, so the reuse of sizes must not hide it.
    EXPECT_EQ(cell.elementRect.bottom - cell.elementRect.top, 0);
    // A nested diagram takes the size it is given.
    view.AddDiagramCell(kItem, QoRelDispCell{0, 20}, data->cells[1], &source, SIZE{33, 44}, POINT{1, 2},
                        POINT{0, 0}, extent);
    EXPECT_EQ(data->cells[1].size.cx, 33);
    EXPECT_EQ(data->cells[1].type, QO_CELL_DIAGRAM);
}

TEST_F(BufferedViewTest, RichTextCellsJoinTheirRuns)
{
    // The runs have to be set on the view before the cell is added. The adder's last argument then
    // makes it take these runs, and the text argument stays empty.
    view.SetTextRuns({{QoString(u"ab"), 1, 2, 3}, {QoString(u"cd"), 0, 0, 0}});
    POINT extent{0, 0};
    view.AddTextCell(kItem, QoRelDispCell{4, 31}, data->cells[2], QoString(), POINT{0, 0}, POINT{0, 0},
                     extent, nullptr, 0, &dc, false, false, true);
    EXPECT_EQ(data->cells[2].type, QO_CELL_RICHTEXT);
    EXPECT_EQ(data->cells[2].runs.size(), 2u);
    EXPECT_EQ(view.GetCellText(kItem, QoRelDispCell{4, 31}), QoString(u"abcd"));
}

TEST_F(BufferedViewTest, MovingAnItemMovesItsPointsAndCellsAndAnchorsAtEitherCorner)
{
    data->rect = RECT{10, 10, 110, 60};
    data->point1 = POINT{20, 30};
    Place(data->cells[0], QoRelDispCell{2, 8}, RECT{15, 15, 50, 30});
    // A second point of (-1, -1) anchors the lower right corner. The item is 100 wide and 50 high,
    // so its left and top become 100 and 250, and everything inside shifts by (90, 240): point1
    // goes from (20, 30) to (110, 270).
    data->MoveTo(POINT{200, 300}, POINT{-1, -1});
    EXPECT_EQ(data->rect.right, 200);
    EXPECT_EQ(data->rect.bottom, 300);
    EXPECT_EQ(data->point1.x, 110);
    EXPECT_EQ(data->point1.y, 270);
    EXPECT_EQ(data->cells[0].elementRect.left, 105);
    EXPECT_EQ(data->cells[0].hitRect.top, 255);
    // With (0, 0) the upper left corner is the anchor. The shift is now (-100, -250), which takes
    // the cell's left edge from 105 to 5, the same distance from the item's edge as at the start.
    data->MoveTo(POINT{0, 0}, POINT{0, 0});
    EXPECT_EQ(data->rect.left, 0);
    EXPECT_EQ(data->rect.top, 0);
    EXPECT_EQ(data->cells[0].elementRect.left, 5);
}

TEST_F(BufferedViewTest, CellsAreClippedInContentCoordinatesAndDrawnAtTheOrigin)
{
    POINT extent{0, 0};
    view.AddTextCell(kItem, QoRelDispCell{2, 8}, data->cells[0], QoString(u"far down"), POINT{500, 900},
                     POINT{0, 0}, extent, nullptr, 0, &dc, false, false);
    auto* field = static_cast<CountingField*>(data->cells[0].element);
    ASSERT_NE(field, nullptr);
    // Scrolled down to it: the visible part of the content holds the cell.
    const POINT origin{450, 850};
    const RECT visible{450, 850, 850, 1250};
    // The cell at (500, 900) is compared with the visible part before the origin is subtracted.
    // Its shifted place, (50, 50), lies outside that rectangle, so clipping after the shift would
    // drop a cell that is in view.
    view.DrawItem(&dc, data.get(), origin, &visible, true);
    // Stops the test here if nothing was drawn, since the next lines read the first entry.
    ASSERT_EQ(field->drawn.size(), 1u);
    EXPECT_EQ(field->drawn[0].left, 50);
    EXPECT_EQ(field->drawn[0].top, 50);
    // Scrolled elsewhere, or the item not visible: nothing.
    const RECT elsewhere{0, 0, 400, 400};
    view.DrawItem(&dc, data.get(), POINT{0, 0}, &elsewhere, true);
    view.DrawItem(&dc, data.get(), origin, &visible, false);
    // The count is still the one from the first call, so neither of the two later calls painted
    // the field.
    EXPECT_EQ(field->drawn.size(), 1u);
}

TEST_F(BufferedViewTest, ChangesInsideAnItemLayItOutAgainUnlessQuiet)
{
    // The quiet call comes first, while the list is still empty; after the other call an unwanted
    // refresh would be harder to tell apart.
    view.OnItemContentChanged(kItem, true);
    EXPECT_TRUE(source.refreshed.empty());
    view.OnItemContentChanged(kItem, false);
    // Comparing with a list of one entry checks the item and also that it was refreshed exactly
    // once.
    EXPECT_EQ(source.refreshed, std::vector<QoRelDispItem>{kItem});
}

TEST_F(BufferedViewTest, BackgroundsAreWhiteAndSelectedOnesBlueOrGrey)
{
    EXPECT_EQ(view.GetCellBackColor(kItem, false), RGB(255, 255, 255));
    // No window has the focus here.
    EXPECT_EQ(view.GetCellBackColor(kItem, true), RGB(220, 220, 220));
    // Drawn for output, the focused colours hold.
    source.printing = true;
    // There is still no window with the focus; the printing flag on the source alone changes the
    // grey into the blue of a focused selection.
    EXPECT_EQ(view.GetCellBackColor(kItem, true), RGB(220, 220, 255));
}

} // namespace
