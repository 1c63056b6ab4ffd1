// The globals grids over real models: the lists of each mode, the cells' texts, joins, fonts and
// colours, the lower grid following the upper one, the buttons, and renaming in place with the
// keyboard and the mouse.

#include <gtest/gtest.h>

#include <algorithm>

#include "rdf/editing/QoRDFResourceListing.h"
#include "tests/rdf/views/GlobalsGridTestSupport.h"

namespace
{

const char* const kZoo = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#"
         xmlns:zoo="http://example.org/zoo#">
  <owl:Class rdf:about="http://example.org/zoo#Animal"/>
  <owl:Class rdf:about="http://example.org/zoo#Keeper"/>
  <rdfs:Class rdf:about="http://example.org/zoo#Place"/>
  <owl:Class rdf:about="http://example.org/zoo#Beast">
    <rdf:type rdf:resource="http://www.w3.org/2002/07/owl#DeprecatedClass"/>
  </owl:Class>
  <owl:ObjectProperty rdf:about="http://example.org/zoo#feeds">
    <rdfs:domain rdf:resource="http://example.org/zoo#Keeper"/>
  </owl:ObjectProperty>
  <owl:DatatypeProperty rdf:about="http://example.org/zoo#age"/>
  <rdf:Property rdf:about="http://example.org/zoo#near"/>
  <zoo:Animal rdf:about="http://example.org/zoo#rex"/>
  <zoo:Keeper rdf:about="http://example.org/zoo#ann"/>
  <zoo:Keeper rdf:about="http://example.org/zoo#bob"/>
  <zoo:Keeper rdf:nodeID="k1"/>
</rdf:RDF>
)";

constexpr const char* kZooNS = "http://example.org/zoo#";

class GlobalsGridZooTest : public GlobalsGridTest
{
protected:
    void SetUp() override
    {
        GlobalsGridTest::SetUp();
        Open("zoo.rdf", kZoo);
    }
    std::string Zoo(const char* local) { return std::string(kZooNS) + local; }
};

// Every mode lists what the document context lists for it, one row per node, with the header row in
// the upper grid only; mode 8 is an empty grid.
TEST_F(GlobalsGridZooTest, EachModeListsTheContextsList)
{
    struct Case
    {
        int32_t mode;
        int64_t (*list)(const QoRDFDocumentContext&, QoRDFGUINodeList*, bool);
        size_t rows;
    } cases[] = {
        {QO_GLOBALS_INSTANCES, ListInstances, 4},   {QO_GLOBALS_CLASSES, ListClasses, 4},
        {QO_GLOBALS_PROPERTIES, ListProperties, 3}, {QO_GLOBALS_ALL_DIFFERENT, ListAllDifferent, 0},
        {QO_GLOBALS_ONTOLOGIES, ListOntologies, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        upper.Refill(c.mode);
        QoRDFGUINodeList nodes;
        c.list(*context, &nodes, true);
        std::vector<std::string> expected;
        for (const QoRDFGUINode& node : nodes)
            expected.push_back(Utf8(node->GetDisplayText().View()));
        EXPECT_EQ(RowTexts(upper), expected);
        EXPECT_EQ(upper.GetRows().size(), c.rows);
        EXPECT_EQ(upper.GetSize(), CSize(4, int(c.rows)));
        EXPECT_EQ(upper.GetFixedCount(), CSize(0, 1));
        for (size_t i = 0; i < upper.GetRows().size(); ++i)
            EXPECT_EQ(upper.GetRows()[i].index, int32_t(i));
    }
    lower.Refill(QO_GLOBALS_INSTANCES);
    EXPECT_EQ(lower.GetFixedCount(), CSize(0, 0)) << "the lower grid has no header row";
    upper.Refill(QO_GLOBALS_EMPTY);
    EXPECT_EQ(upper.GetSize(), CSize(0, 0));
    EXPECT_EQ(upper.GetFixedCount(), CSize(0, 0));

    view.blankNodes = false;
    upper.Refill(QO_GLOBALS_INSTANCES);
    QoRDFGUINodeList withoutBlank;
    ListInstances(*context, &withoutBlank, false);
    EXPECT_EQ(upper.GetRows().size(), withoutBlank.size()) << "the diagram's show-blank-nodes flag applies";
}

// Column 1 names the type in the class and property lists; the name spans columns 2 and 3 there and
// columns 1 to 3 elsewhere; only the name is edited, on a double click.
TEST_F(GlobalsGridZooTest, CellsTextsJoinsAndEditing)
{
    // At OWL Full every class is an owl:Class and every property an object or datatype property; at
    // RDFS the kinds are the schema's.
    constexpr QoRDFLanguageLevel kRDFS = 1;
    constexpr QoRDFLanguageLevel kOWLFull = 2;
    struct Case
    {
        QoRDFLanguageLevel level;
        int32_t mode;
        const char* uri;
        const char* type;
        QoGridCellPos nameOwner;
    } cases[] = {
        {kOWLFull, QO_GLOBALS_CLASSES, "Animal", "owl:Class", {2, 0}},
        {kOWLFull, QO_GLOBALS_CLASSES, "Place", "owl:Class", {2, 0}},
        {kOWLFull, QO_GLOBALS_PROPERTIES, "feeds", "owl:ObjectProperty", {2, 0}},
        {kOWLFull, QO_GLOBALS_PROPERTIES, "age", "owl:DatatypeProperty", {2, 0}},
        {kOWLFull, QO_GLOBALS_PROPERTIES, "near", "owl:ObjectProperty", {2, 0}},
        {kOWLFull, QO_GLOBALS_INSTANCES, "rex", nullptr, {1, 0}},
        {kRDFS, QO_GLOBALS_CLASSES, "Place", "rdfs (Schema):Class", {2, 0}},
        {kRDFS, QO_GLOBALS_PROPERTIES, "near", "rdf:Property", {2, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uri);
        if (context->GetLanguageLevel() != c.level)
            ChangeRDFLanguageLevel(*context, c.level);
        upper.Refill(c.mode);
        const int32_t row = RowOf(upper, Zoo(c.uri));
        ASSERT_GE(row, 0);
        const std::string name = Utf8(upper.GetRows()[size_t(row)].GetText().View());
        EXPECT_EQ(Text(upper, 0, row), "");
        EXPECT_EQ(Text(upper, 1, row), c.type ? c.type : name);
        EXPECT_EQ(Text(upper, 2, row), name);
        EXPECT_EQ(Text(upper, 3, row), name);
        const QoGridCellPos owner{c.nameOwner.column, row};
        auto& rules = upperModel.GetRulesView();
        for (int column = owner.column; column <= 3; ++column)
            EXPECT_EQ(rules.GetOwnerCell(QoGridCellPos{column, row}), owner) << column;
        EXPECT_EQ(upper.GetCellRect(QoGridCellPos{3, row}, false), upper.GetCellRect(owner, false));
        EXPECT_FALSE(rules.IsEditable(QoGridCellPos{0, row}));
        EXPECT_EQ(rules.IsEditable(QoGridCellPos{1, row}), c.type == nullptr);
        EXPECT_TRUE(rules.IsEditable(owner));
        EXPECT_EQ(rules.GetEditAction(owner), 4) << "a double click starts the edit";
        EXPECT_FALSE(rules.IsEditable(QoGridCellPos{1, -1}));
        EXPECT_EQ(rules.GetOwnerCell(QoGridCellPos{3, -1}), (QoGridCellPos{0, -1})) << "one header cell";
    }
    EXPECT_EQ(Text(upper, 3, 99), "") << "rows outside the list";
    EXPECT_EQ(Text(upper, 2, -1), "");
}

// An identified blank node shows "nodeID:" in the label font and colour and its id in column 3; the
// label cannot be edited, in the instance list (where it spans columns 1 and 2) as well.
TEST_F(GlobalsGridZooTest, IdentifiedBlankNode)
{
    upper.Refill(QO_GLOBALS_INSTANCES);
    int32_t row = -1;
    for (const auto& record : upper.GetRows())
        if (record.node->GetNameForm() == 3)
            row = record.index;
    ASSERT_GE(row, 0) << "k1 is listed";
    auto& rules = upperModel.GetRulesView();
    auto& text = upperModel.GetTextView();
    EXPECT_EQ(Text(upper, 1, row), "nodeID:");
    EXPECT_EQ(Text(upper, 2, row), "nodeID:");
    EXPECT_NE(Text(upper, 3, row).find("k1"), std::string::npos) << Text(upper, 3, row);
    EXPECT_EQ(rules.GetOwnerCell(QoGridCellPos{2, row}), (QoGridCellPos{1, row}));
    EXPECT_EQ(rules.GetOwnerCell(QoGridCellPos{3, row}), (QoGridCellPos{3, row}));
    EXPECT_FALSE(rules.IsEditable(QoGridCellPos{1, row})) << "the label, drawn by column 1";
    EXPECT_TRUE(rules.IsEditable(QoGridCellPos{3, row}));
    EXPECT_EQ(text.GetFont(QoGridCellPos{1, row}), upper.GetLabelFont());
    EXPECT_EQ(text.GetTextColor(QoGridCellPos{1, row}), GlobalsTestView::kLabelColour);
    EXPECT_EQ(text.GetFont(QoGridCellPos{3, row}), upper.GetNameFont());
    EXPECT_EQ(text.GetTextColor(QoGridCellPos{3, row}), GlobalsTestView::kNameColour);
    LOGFONTW label{};
    upper.GetLabelFont()->GetLogFont(&label);
    EXPECT_TRUE(label.lfItalic) << "made from the \"SublineLabel\" entry";

    // An ordinary instance has no label cell.
    const int32_t rex = RowOf(upper, Zoo("rex"));
    EXPECT_EQ(text.GetFont(QoGridCellPos{1, rex}), upper.GetNameFont());
    EXPECT_TRUE(rules.IsEditable(QoGridCellPos{1, rex}));
}

TEST_F(GlobalsGridZooTest, DeprecatedClassTypeIsStruckOut)
{
    const int32_t beast = RowOf(upper, Zoo("Beast"));
    const int32_t animal = RowOf(upper, Zoo("Animal"));
    ASSERT_GE(beast, 0);
    auto& text = upperModel.GetTextView();
    EXPECT_EQ(text.GetFont(QoGridCellPos{1, beast}), upper.GetStruckOutNameFont());
    EXPECT_EQ(text.GetFont(QoGridCellPos{1, animal}), upper.GetNameFont());
    EXPECT_EQ(text.GetFont(QoGridCellPos{2, beast}), upper.GetNameFont()) << "only the type name";
    LOGFONTW struck{};
    upper.GetStruckOutNameFont()->GetLogFont(&struck);
    EXPECT_TRUE(struck.lfStrikeOut);
}

// A namespace's colour marks its rows, darkened to four fifths when selected; selected rows without
// one are light blue with the focus and light grey without.
TEST_F(GlobalsGridZooTest, RowColours)
{
    view.colours[u"http://example.org/zoo#"] = RGB(200, 100, 50);
    const int32_t animal = RowOf(upper, Zoo("Animal"));
    const int32_t other = animal == 0 ? 1 : 0;
    upper.SelectOnly(QoGridCellPos{2, animal}, false);
    auto& rules = upperModel.GetRulesView();
    EXPECT_EQ(rules.GetBackColor(QoGridCellPos{2, animal}), RGB(160, 80, 40));
    EXPECT_EQ(rules.GetBackColor(QoGridCellPos{2, other}), RGB(200, 100, 50));

    view.colours.clear();
    upper.SetFocus();
    QoPumpUntil([&] { return upper.HasFocus(); });
    EXPECT_EQ(rules.GetBackColor(QoGridCellPos{2, animal}), RGB(220, 220, 255));
    frame.SetFocus();
    QoPumpUntil([&] { return !upper.HasFocus(); });
    EXPECT_EQ(rules.GetBackColor(QoGridCellPos{2, animal}), RGB(220, 220, 220));
    EXPECT_EQ(rules.GetBackColor(QoGridCellPos{2, other}), GetSysColor(COLOR_WINDOW));
}

// The grid as drawn: namespace colours of plain and selected rows, the details button's arrow, the
// header's create and delete buttons, and the "nodeID:" label in its colour.
TEST_F(GlobalsGridZooTest, DrawnOnTheScreen)
{
    view.colours[u"http://example.org/zoo#"] = RGB(200, 100, 50);
    const int32_t animal = RowOf(upper, Zoo("Animal"));
    const int32_t keeper = RowOf(upper, Zoo("Keeper"));
    upper.SelectOnly(QoGridCellPos{2, animal}, false);
    upper.RedrawWindow();
    QoPumpFor(60);
    wxImage picture = QoGrabClient(upper);
    picture.SaveFile(QoPictureFolder() + "/globals-classes.png", wxBITMAP_TYPE_PNG);
    auto inside = [&](QoGridCellPos cell)
    {
        const CRect rect = upper.GetCellRect(cell, false);
        return QoImagePixel(picture, rect.right - 4, rect.CenterPoint().y);
    };
    EXPECT_EQ(inside(QoGridCellPos{2, animal}), RGB(160, 80, 40));
    EXPECT_EQ(inside(QoGridCellPos{2, keeper}), RGB(200, 100, 50));
    auto count = [&](const CRect& rect, COLORREF ink)
    {
        int found = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                found += QoImagePixel(picture, x, y) == ink ? 1 : 0;
        return found;
    };
    const CRect header = upper.GetCellRect(QoGridCellPos{0, -1}, false);
    EXPECT_GT(count(CRect(0, 0, 20, 20), RGB(0, 128, 0)), 20) << "create";
    EXPECT_GT(count(CRect(header.right - 20, 0, header.right, 20), RGB(192, 0, 0)), 20) << "delete";
    EXPECT_EQ(count(CRect(40, 0, header.right - 40, 20), RGB(192, 0, 0)), 0);
    EXPECT_GT(count(upper.GetCellRect(QoGridCellPos{0, keeper}, false), RGB(0, 0, 128)), 10) << "details";

    upper.Refill(QO_GLOBALS_INSTANCES);
    upper.ClearSelection();
    upper.RedrawWindow();
    QoPumpFor(60);
    picture = QoGrabClient(upper);
    picture.SaveFile(QoPictureFolder() + "/globals-instances.png", wxBITMAP_TYPE_PNG);
    int32_t blank = -1;
    for (const auto& record : upper.GetRows())
        if (record.node->GetNameForm() == 3)
            blank = record.index;
    ASSERT_GE(blank, 0);
    auto greenish = [&](const CRect& rect)
    {
        int found = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const COLORREF c = QoImagePixel(picture, x, y);
                found += GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40 ? 1 : 0;
            }
        return found;
    };
    EXPECT_GT(greenish(upper.GetCellRect(QoGridCellPos{1, blank}, false)), 0) << "the label's colour";
    EXPECT_EQ(greenish(upper.GetCellRect(QoGridCellPos{3, blank}, false)), 0) << "the id in the name colour";
}

// Column widths: the type column only in the class and property lists, the label column, the button
// column as high as a row, and the name column taking the rest of the width as the window changes.
TEST_F(GlobalsGridZooTest, ColumnWidths)
{
    auto& rules = upperModel.GetRulesView();
    for (int32_t mode : {QO_GLOBALS_CLASSES, QO_GLOBALS_INSTANCES})
    {
        SCOPED_TRACE(mode);
        upper.Refill(mode);
        const int typeWidth = rules.GetSize(1, false);
        EXPECT_EQ(typeWidth > 0, mode == QO_GLOBALS_CLASSES);
        if (mode == QO_GLOBALS_CLASSES)
        {
            EXPECT_GT(typeWidth,
                      upperModel.GetTextView().GetTextWidth(QoGridCellPos{1, 0}, u"owl:DatatypeProperty"));
        }
        EXPECT_EQ(rules.GetSize(0, false), rules.GetSize(0, true));
        EXPECT_GT(rules.GetSize(2, false), 5);
        const CRect area = upper.GetScrollAreaRect(false, false);
        int sum = 0;
        for (int column = 0; column < 4; ++column)
            sum += rules.GetSize(column, false);
        EXPECT_EQ(sum, area.Width() - 3);
    }
    EXPECT_EQ(rules.GetSize(-1, true), 20) << "the header row";
    const int before = rules.GetSize(3, false);
    upper.SetWindowPos(nullptr, 0, 0, 400, 230, SWP_NOMOVE | SWP_NOZORDER);
    QoPumpFor(20);
    EXPECT_EQ(rules.GetSize(3, false), before - 80);
}

// "Instances for Class" is empty until a class is selected above and follows every change of the
// selection; the class's properties and a property's domains likewise.
TEST_F(GlobalsGridZooTest, LowerGridFollowsTheUpperSelection)
{
    upper.ClearSelection();
    lower.Refill(QO_GLOBALS_INSTANCES_FOR_CLASS);
    EXPECT_TRUE(upper.GetCurrentResource().IsNull());
    EXPECT_TRUE(lower.GetRows().empty());
    struct Step
    {
        int32_t upperMode;
        int32_t lowerMode;
        const char* selected;
        std::vector<std::string> rows;
    } steps[] = {
        {QO_GLOBALS_CLASSES, QO_GLOBALS_INSTANCES_FOR_CLASS, "Keeper", {"ann", "bob", "k1"}},
        {QO_GLOBALS_CLASSES, QO_GLOBALS_INSTANCES_FOR_CLASS, "Animal", {"rex"}},
        {QO_GLOBALS_CLASSES, QO_GLOBALS_INSTANCES_FOR_CLASS, "Place", {}},
        {QO_GLOBALS_CLASSES, QO_GLOBALS_CLASS_PROPERTIES, "Keeper", {"feeds"}},
        {QO_GLOBALS_PROPERTIES, QO_GLOBALS_DOMAINS_FOR_PROPERTY, "feeds", {"Keeper"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.selected);
        if (upper.GetMode() != step.upperMode)
            upper.Refill(step.upperMode);
        if (lower.GetMode() != step.lowerMode)
            lower.Refill(step.lowerMode);
        const int32_t row = RowOf(upper, Zoo(step.selected));
        ASSERT_GE(row, 0);
        upper.SelectOnly(QoGridCellPos{2, row}, false);
        EXPECT_EQ(CurrentURI(upper), Zoo(step.selected));
        std::vector<std::string> listed;
        for (const auto& record : lower.GetRows())
        {
            const std::string text = Utf8(record.GetText().View());
            const size_t colon = text.find_last_of(":#");
            listed.push_back(colon == std::string::npos ? text : text.substr(colon + 1));
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, step.rows);
    }
}

// The details bar hears of the current row unless the grid is quiet, the bar is editing or the view
// shows its diagram.
TEST_F(GlobalsGridZooTest, DetailsBarNotification)
{
    const int32_t animal = RowOf(upper, Zoo("Animal"));
    const int32_t keeper = RowOf(upper, Zoo("Keeper"));
    bar.shown.clear();
    upper.SelectOnly(QoGridCellPos{2, animal}, false);
    ASSERT_FALSE(bar.shown.empty());
    EXPECT_NE(bar.shown.back().find("Animal"), std::string::npos);

    struct Case
    {
        const char* name;
        bool quiet;
        bool editing;
        bool globals;
        bool notified;
    } cases[] = {
        {"plain", false, false, true, true},
        {"quiet", true, false, true, false},
        {"bar editing", false, true, true, false},
        {"details mode", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        upper.SetQuiet(c.quiet);
        bar.editing = c.editing;
        view.globals = c.globals;
        bar.shown.clear();
        upper.SelectOnly(QoGridCellPos{2, keeper}, false);
        upper.NotifyDetailsBar();
        EXPECT_EQ(!bar.shown.empty(), c.notified);
    }
    upper.SetQuiet(false);
    bar.editing = false;
    view.globals = true;
    bar.shown.clear();
    upper.SelectResourceQuietly(QoRDFResource::Of(upper.GetRows()[size_t(animal)].node.GetResource()), false);
    EXPECT_TRUE(bar.shown.empty());
    EXPECT_FALSE(upper.IsQuiet()) << "the flag comes back";
    EXPECT_EQ(CurrentURI(upper), Zoo("Animal"));
}

TEST_F(GlobalsGridZooTest, SelectionQueries)
{
    const int32_t animal = RowOf(upper, Zoo("Animal"));
    const int32_t keeper = RowOf(upper, Zoo("Keeper"));
    upper.SelectOnly(QoGridCellPos{2, keeper}, false);
    upper.SelectCell(QoGridCellPos{2, animal}, true);
    upper.SelectCell(QoGridCellPos{3, animal}, true);
    QoRDFGUINodeList nodes;
    nodes.push_back(QoRDFGUINode());
    EXPECT_EQ(upper.CollectSelectedResources(nodes), 3) << "appended, each row once";
    std::vector<int32_t> rows;
    for (size_t i = 1; i < nodes.size(); ++i)
        rows.push_back(RowOf(upper, RDFUtf8(QoRDFResource::Of(nodes[i].GetResource()).GetURI())));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int32_t>{std::min(animal, keeper), std::max(animal, keeper)}));

    // After a refill to a shorter list the selection lies beyond the rows: the first row is taken.
    upper.Refill(QO_GLOBALS_INSTANCES);
    upper.SelectOnly(QoGridCellPos{1, 4}, false);
    upper.Refill(QO_GLOBALS_PROPERTIES);
    upper.EnsureCurrentRow();
    ASSERT_TRUE(upper.HasSelection());
    EXPECT_EQ(upper.GetFirstSelected().row, 0);
    EXPECT_FALSE(upper.GetCurrentResource().IsNull());

    // Without a context a refill keeps the grid's size and shows nothing.
    upper.SetDocumentContext(nullptr);
    upper.Refill(QO_GLOBALS_CLASSES);
    EXPECT_TRUE(upper.GetRows().empty());
    EXPECT_EQ(Text(upper, 2, 0), "");
    EXPECT_TRUE(upper.GetCurrentResource().IsNull());
}

// The button cell opens its row in the details diagram; the header's buttons show the "create" menu
// below the left one and run Delete from the right one when a row is selected.
TEST_F(GlobalsGridZooTest, ButtonsUnderTheMouse)
{
    const int32_t keeper = RowOf(upper, Zoo("Keeper"));
    MoveTo(upper, QoGridCellPos{0, keeper});
    Click();
    QoPumpUntil([&] { return !view.details.empty(); });
    ASSERT_EQ(view.details.size(), 1u);
    EXPECT_EQ(RDFUtf8(QoRDFResource::Of(view.details[0].GetResource()).GetURI()), Zoo("Keeper"));

    const CRect header = upper.GetCellRect(QoGridCellPos{0, -1}, false);
    EXPECT_EQ(header.Height(), 20);
    MoveTo(upper, QoGridCellPos{0, -1}, CPoint(10, 10));
    Click();
    QoPumpUntil([&] { return !view.menus.empty(); });
    ASSERT_EQ(view.menus.size(), 1u);
    CPoint corner(header.left, header.top + 20);
    upper.ClientToScreen(&corner);
    EXPECT_EQ(view.menus[0], corner);

    // Delete only with a selected row.
    const QoGridCellPos cell{0, -1};
    const QoGridCellPos deleteButton{1, 0};
    auto& toolBar = upperModel.GetToolBarView();
    EXPECT_EQ(toolBar.HitButton(cell, CPoint(header.Width() - 10, 10)), deleteButton);
    upper.ClearSelection();
    toolBar.OnButtonClicked(cell, deleteButton);
    EXPECT_EQ(view.deletes, 0) << "nothing selected";
    upper.SelectOnly(QoGridCellPos{2, keeper}, false);
    toolBar.OnButtonClicked(cell, deleteButton);
    EXPECT_EQ(view.deletes, 1);
}

// The first build shows names in full, yet the edit of a prefixed name renames to the URI its prefix
// gives: with the keyboard after a double click, and with a full URI; the renamed row stays current,
// and an undo gives the old name back.
TEST_F(GlobalsGridZooTest, RenameInPlace)
{
    ASSERT_NE(context->GetExpandPrefixes(), 0) << "the first build's flag";
    struct Case
    {
        const char* from;
        const char* typed;
        std::string uri;
    } cases[] = {
        {"Animal", "zoo:Creature", Zoo("Creature")},
        {"Keeper", "http://example.org/other#Warden", "http://example.org/other#Warden"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const int32_t row = RowOf(upper, Zoo(c.from));
        ASSERT_GE(row, 0);
        MoveTo(upper, QoGridCellPos{3, row});
        input.MouseDblClick();
        ASSERT_TRUE(QoPumpUntil([&] { return upper.IsEditing(); }));
        EXPECT_EQ(upper.GetEditedCell(), (QoGridCellPos{2, row}));
        input.Char('A', wxMOD_CONTROL);
        QoPumpFor(30);
        input.Text(c.typed);
        QoPumpFor(30);
        input.Char(WXK_RETURN);
        ASSERT_TRUE(QoPumpUntil([&] { return !upper.IsEditing(); }));
        QoPumpFor(30);
        EXPECT_TRUE(view.messages.empty()) << (view.messages.empty() ? "" : view.messages.back());
        EXPECT_LT(RowOf(upper, Zoo(c.from)), 0);
        const int32_t renamed = RowOf(upper, c.uri);
        ASSERT_GE(renamed, 0);
        EXPECT_EQ(CurrentURI(upper), c.uri) << "the renamed row stays current";
    }
    ASSERT_TRUE(view.undo.Undo());
    view.RefillBoth();
    EXPECT_GE(RowOf(upper, Zoo("Keeper")), 0);
    EXPECT_LT(RowOf(upper, "http://example.org/other#Warden"), 0);

    // A refused rename leaves the model, the rows and the history as they were.
    const std::vector<std::string> rowsBefore = RowTexts(upper);
    const int32_t depth = view.undo.manager.GetUndoDepth();
    upperModel.SetText(QoGridCellPos{2, RowOf(upper, Zoo("Keeper"))}, QoString(u"zoo:Place"));
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(RowTexts(upper), rowsBefore);
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), depth);

    // An unchanged text runs nothing.
    const int32_t keeper = RowOf(upper, Zoo("Keeper"));
    const int32_t steps = view.undo.manager.GetUndoDepth();
    upperModel.SetText(QoGridCellPos{2, keeper}, upper.GetRows()[size_t(keeper)].GetText());
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), steps);
}

// foaf as it is published: every list the grid shows holds the context's nodes, the classes with
// their type names, and a rename of foaf:Person in place by its prefixed name.
class GlobalsGridFoafTest : public GlobalsGridTest
{
};

TEST_F(GlobalsGridFoafTest, FoafListsAndRename)
{
    OpenFile(std::string(QO_TESTDATA_DIR) + "/ontologies/foaf.rdf");
    ASSERT_GT(upper.GetRows().size(), 10u);
    const int32_t person = RowOf(upper, "http://xmlns.com/foaf/0.1/Person");
    ASSERT_GE(person, 0);
    EXPECT_FALSE(Text(upper, 1, person).empty()) << "a class's type name";
    lower.Refill(QO_GLOBALS_CLASS_PROPERTIES);
    upper.SelectOnly(QoGridCellPos{2, person}, false);
    EXPECT_FALSE(lower.GetRows().empty()) << "foaf:Person is the domain of properties";

    upperModel.SetText(QoGridCellPos{2, person}, QoString(u"foaf:Human"));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(CurrentURI(upper), "http://xmlns.com/foaf/0.1/Human");
    EXPECT_LT(RowOf(upper, "foaf:Human"), 0) << "never the URI \"foaf:Human\"";
}

} // namespace
