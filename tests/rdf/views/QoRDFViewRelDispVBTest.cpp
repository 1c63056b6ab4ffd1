// The detail diagram's item views over a real model: the render data of every kind (cells and their
// ids, the labels table, rows, anchors, flags, sizes with fixed fonts), the in-place editing hooks
// (element kinds, what a commit runs, choices, the tab order), the characteristic toggles run as
// every other edit, data tips, and pixel probes of drawn items, off screen and as the X server shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "rdf/editing/QoRDFItemViewQueries.h"
#include "rdf/views/QoRDFView_CommonGDI.h"
#include "tests/rdf/views/RelDispVBTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowGrab.h"

#include <wx/uiaction.h>

namespace
{

const char* const kVBZoo = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#"
         xmlns:xsd="http://www.w3.org/2001/XMLSchema#"
         xmlns:zoo="http://example.org/zoo#">
  <owl:Ontology rdf:about="http://example.org/zoo"/>
  <owl:Class rdf:about="http://example.org/zoo#Animal">
    <rdfs:label xml:lang="en">Animal</rdfs:label>
    <rdfs:label xml:lang="de">Tier</rdfs:label>
    <rdfs:comment>Any living beast of the zoo.</rdfs:comment>
  </owl:Class>
  <owl:Class rdf:about="http://example.org/zoo#Plain"/>
  <owl:Class rdf:about="http://example.org/zoo#AVeryLongClassNameThatCannotFitIntoTheNarrowestOfBoxesAtAllReally"/>
  <owl:Class rdf:about="http://example.org/zoo#Keeper">
    <rdfs:subClassOf>
      <owl:Restriction>
        <owl:onProperty rdf:resource="http://example.org/zoo#feeds"/>
        <owl:minCardinality rdf:datatype="http://www.w3.org/2001/XMLSchema#nonNegativeInteger">0</owl:minCardinality>
      </owl:Restriction>
    </rdfs:subClassOf>
    <rdfs:subClassOf>
      <owl:Restriction>
        <owl:onProperty rdf:resource="http://example.org/zoo#feeds"/>
        <owl:maxCardinality rdf:datatype="http://www.w3.org/2001/XMLSchema#nonNegativeInteger">5</owl:maxCardinality>
      </owl:Restriction>
    </rdfs:subClassOf>
  </owl:Class>
  <owl:Class rdf:about="http://example.org/zoo#Colour">
    <owl:oneOf rdf:parseType="Collection">
      <zoo:Colour rdf:about="http://example.org/zoo#Red"/>
      <zoo:Colour rdf:about="http://example.org/zoo#Green"/>
    </owl:oneOf>
  </owl:Class>
  <owl:ObjectProperty rdf:about="http://example.org/zoo#feeds">
    <rdfs:domain rdf:resource="http://example.org/zoo#Keeper"/>
  </owl:ObjectProperty>
  <owl:DatatypeProperty rdf:about="http://example.org/zoo#age"/>
  <zoo:Animal rdf:about="http://example.org/zoo#Rex">
    <zoo:age rdf:datatype="http://www.w3.org/2001/XMLSchema#integer">4</zoo:age>
    <zoo:nick xml:lang="en">Rexy</zoo:nick>
  </zoo:Animal>
</rdf:RDF>
)";

class VBItemTest : public RelDispVBTest
{
protected:
    void SetUp() override
    {
        RelDispVBTest::SetUp();
        Open(kVBZoo);
    }
    // Every group of the item expanded, and the nodes laid out.
    void ExpandAll(const QoRDFGUINode& node)
    {
        diagram->ExpandAll(QoRDFView_ItemOfNode(node));
        Relayout();
    }
    QoRDFGUINode Find(const std::function<bool(const QoRDFGUINode&)>& wanted)
    {
        for (const QoRDFGUINode& node : rendering.GetLaidOutNodes())
            if (!node.IsNull() && wanted(node))
                return node;
        return QoRDFGUINode();
    }
    QoRDFGUINode FindDrawType(int32_t type)
    {
        return Find([type](const QoRDFGUINode& n) { return QoRDFView_DrawType(n) == type; });
    }
    QoRDFGUINode FindKind(int32_t kind)
    {
        return Find([kind](const QoRDFGUINode& n) { return n.GetKind() == kind; });
    }
    static LONG Width(const RECT& r) { return r.right - r.left; }
};

TEST_F(VBItemTest, AClassWithALabelInTheChosenLanguageShowsItAsItsNameAndTheOthersInTheTable)
{
    host.settings.ShowLabelAsNameLangTag = QoString(u"de");
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* data = Data(animal);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(CellText(data, {1, 9}), "de");
    EXPECT_EQ(CellText(data, {2, 9}), "Tier");
    EXPECT_EQ(CellText(LayOut(animal).get(), {0, 0}), "Tier")
        << "the title cell shows the label shown as the name";
    // The diagram's layout empties the child lists of a laid-out item; its table keeps its rows.
    data->ClearChildren();
    // The table: the name row (caption "uri", a space, the name) and the English label; the German
    // label keeps its row number but has no cells.
    EXPECT_EQ(CellText(data, {0, 30}), "uri");
    EXPECT_EQ(CellText(data, {1, 30}), " ");
    EXPECT_EQ(CellText(data, {2, 30}), "zoo:Animal");
    EXPECT_EQ(CellText(data, {0, 31}), "label");
    EXPECT_EQ(CellText(data, {1, 31}), "en");
    EXPECT_EQ(CellText(data, {2, 31}), "Animal");
    EXPECT_EQ(data->FindCell({0, 32}), nullptr);
    EXPECT_EQ(CellText(data, {4, 33}), "Any living beast of the zoo.");
    EXPECT_FALSE(data->GetRowNode(31).IsNull());
    EXPECT_FALSE(data->GetRowNode(33).IsNull());
    EXPECT_TRUE(data->GetRowNode(30).IsNull());
    // The table is a grid; its first row's top is the first separator.
    ASSERT_EQ(data->rowSeparators.size(), 3u);
    EXPECT_GT(data->rowSeparators[0], 0);
    EXPECT_EQ(data->rowSeparators[2], 0) << "the skipped row draws no line";
    EXPECT_EQ(data->FindCell({1, 30})->elementRect.left, data->languageColumn);
    EXPECT_EQ(data->FindCell({1, 31})->elementRect.left, data->languageColumn);
    EXPECT_EQ(data->FindCell({2, 31})->elementRect.left, data->textColumn);
    // Label texts and the label shown as the name end at the box's content edge.
    QoRDFView_CommonGDI& gdi = diagram->GetCommonGDI();
    const LONG contentRight = data->rect.right - 1 - gdi.shadowWidth;
    EXPECT_EQ(data->FindCell({2, 31})->elementRect.right, contentRight);
    EXPECT_EQ(data->FindCell({2, 9})->elementRect.right, contentRight);
    // The comment lies below the box, at least the minimum comment width wide.
    const auto* comment = data->FindCell({4, 33});
    EXPECT_GT(comment->elementRect.top, data->rect.bottom);
    EXPECT_GE(Width(comment->elementRect), gdi.commentMinWidth);
    EXPECT_GE(data->outer.bottom, comment->elementRect.bottom);
    EXPECT_EQ(data->size.cx, Width(data->rect));
}

TEST_F(VBItemTest, WithoutAChosenLanguageTheFirstLabelIsTheNameAndWithoutLabelsAPrefixStandsBeforeIt)
{
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    EXPECT_EQ(CellText(Data(animal), {2, 9}), "Animal");
    EXPECT_EQ(CellText(Data(animal), {2, 31}), "<none>") << "the first label is the name";
    const QoRDFGUINode plain = Show("http://example.org/zoo#Plain");
    auto* data = Data(plain);
    EXPECT_EQ(CellText(data, {0, 7}), "uri:");
    EXPECT_EQ(CellText(data, {2, 8}), "zoo:Plain");
    EXPECT_TRUE(data->rowSeparators.empty());
    // The name follows the prefix on its line; the prefix has no right margin. A short name fits
    // its box whole: the shadow reserve lies outside the content.
    EXPECT_EQ(data->FindCell({2, 8})->elementRect.left, data->FindCell({0, 7})->elementRect.right);
    QoString cut;
    EXPECT_FALSE(ViewOf(plain)->GetTruncatedCellTip(plain, {2, 8}, cut)) << Utf8(cut.View());
    EXPECT_LE(data->FindCell({2, 8})->elementRect.bottom,
              data->rect.bottom - 1 - diagram->GetCommonGDI().shadowWidth);
    // Labels as name off: no prefix, the labels in the table.
    host.settings.ShowLabelsAsName = false;
    diagram->RefreshSettings();
    const QoRDFGUINode again = Show("http://example.org/zoo#Animal");
    auto* off = Data(again);
    EXPECT_EQ(off->FindCell({0, 7}), nullptr);
    EXPECT_EQ(CellText(off, {2, 8}), "zoo:Animal");
    EXPECT_EQ(CellText(off, {2, 31}), "Animal");
    EXPECT_EQ(CellText(off, {2, 32}), "Tier");
}

TEST_F(VBItemTest, CommentsFollowTheSettingAndNamesAreCutAtTheMaximumWidth)
{
    host.settings.ShowComments = false;
    host.settings.MaxWidth = 120;
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    for (const std::string& id : CellIds(Data(animal)))
        EXPECT_NE(id.substr(0, 2), "4,") << id;
    const QoRDFGUINode longName =
        Show("http://example.org/zoo#AVeryLongClassNameThatCannotFitIntoTheNarrowestOfBoxesAtAllReally");
    auto* data = Data(longName);
    QoRDFView_CommonGDI& gdi = diagram->GetCommonGDI();
    EXPECT_EQ(Width(data->rect), gdi.maxWidth + 1 + gdi.shadowWidth);
    const auto* name = data->FindCell({2, 8});
    EXPECT_EQ(name->elementRect.right, data->rect.left + gdi.maxWidth);
    EXPECT_GT(name->size.cx, Width(name->elementRect)) << "the name is cut, drawn with an ellipsis";
    // Its data tip is its full text.
    auto* view = ViewOf(longName);
    QoString tip;
    EXPECT_TRUE(view->GetTruncatedCellTip(longName, {2, 8}, tip));
    EXPECT_EQ(Utf8(tip.View()), "zoo:AVeryLongClassNameThatCannotFitIntoTheNarrowestOfBoxesAtAllReally");
    // A minimum above the maximum: the maximum wins.
    host.settings.MinWidth = 300;
    diagram->RefreshSettings();
    const QoRDFGUINode plain = Show("http://example.org/zoo#Plain");
    EXPECT_EQ(Width(Data(plain)->rect), gdi.maxWidth + 1 + gdi.shadowWidth);
}

TEST_F(VBItemTest, ARestrictedPropertyShowsItsTypeAndCardinalitiesAndIsOptionalAndMultiple)
{
    const QoRDFGUINode keeper = Show("http://example.org/zoo#Keeper");
    // The property of the superclass restrictions, with the bounds of both.
    const QoRDFGUINode restricted = Walk(keeper, [](const QoRDFGUINode& n)
                                         { return QoRDFView_DrawType(n) == QO_NODE_RESTRICTION_PROPERTY; });
    ASSERT_FALSE(restricted.IsNull());
    const auto owned = LayOut(restricted);
    auto* data = owned.get();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(CellText(data, {0, 6}), "restr. ");
    EXPECT_EQ(CellText(data, {0, 3}), "0");
    EXPECT_EQ(CellText(data, {0, 4}), "..");
    EXPECT_EQ(CellText(data, {0, 5}), "5");
    EXPECT_TRUE(data->optional);
    EXPECT_TRUE(data->multiple);
    // The name follows the type on its line; the cardinality row ends at the box's right edge,
    // below the box, and counts to the item's height.
    EXPECT_EQ(data->FindCell({0, 7})->elementRect.left, data->FindCell({0, 6})->elementRect.right);
    EXPECT_EQ(data->FindCell({2, 8})->elementRect.left, data->FindCell({0, 7})->elementRect.right);
    EXPECT_EQ(data->FindCell({0, 5})->elementRect.right, data->rect.right);
    EXPECT_GT(data->FindCell({0, 3})->elementRect.top, data->rect.bottom);
    EXPECT_GT(data->size.cy, data->rect.bottom - data->rect.top);
    EXPECT_GE(data->outer.bottom, data->FindCell({0, 5})->elementRect.bottom);
    // A multiple item reserves the extra shadow as well.
    QoRDFView_CommonGDI& gdi = diagram->GetCommonGDI();
    EXPECT_EQ(data->rect.right - data->FindCell({2, 8})->elementRect.right,
              1 + gdi.shadowWidth + gdi.extraShadowWidth);
    // Editing: the cardinalities run entries 11 and 12 even when unchanged.
    auto* view = ViewOf(restricted);
    EXPECT_EQ(view->GetCellElementKind(restricted, {0, 5}), 1);
    EXPECT_FALSE(view->AllowsTyping({0, 5}));
    view->CommitCellText(restricted, {0, 5}, QoString(u"5"));
    ASSERT_EQ(host.valueRuns.size(), 1u);
    EXPECT_EQ(host.valueRuns[0].index, 12);
    EXPECT_EQ(host.valueRuns[0].value, "5");
    EXPECT_LE(host.undo.manager.GetUndoDepth(), 1);
}

TEST_F(VBItemTest, PropertiesShowTheCharacteristicsThatApplyWithTheSetOnesInTheirOtherForm)
{
    const QoRDFGUINode feeds = Show("http://example.org/zoo#feeds");
    auto* data = Data(feeds);
    std::vector<std::string> icons;
    for (const std::string& id : CellIds(data))
        if (id == "0,11" || id == "0,12" || id == "0,13" || id == "0,14")
            icons.push_back(id);
    EXPECT_EQ(icons, (std::vector<std::string>{"0,11", "0,12", "0,13", "0,14"}));
    // 8·z + ⌊2·z⌋ apart, 2 pixels below the box's top.
    const auto* first = data->FindCell({0, 11});
    const auto* second = data->FindCell({0, 12});
    EXPECT_EQ(second->elementRect.left - first->elementRect.left, 10);
    EXPECT_EQ(first->elementRect.top, data->rect.top + 2);
    auto* view = dynamic_cast<QoRDFView_RelDispVB_Property*>(ViewOf(feeds));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(first->handle, reinterpret_cast<uintptr_t>(view->GetCharacteristicIcon(11, false)));
    EXPECT_NE(view->GetCharacteristicIcon(11, false), view->GetCharacteristicIcon(11, true));
    // Tips name the characteristic's class.
    const RECT r = first->elementRect;
    const POINT inside{r.left + 1, r.top + 1};
    EXPECT_EQ(view->GetCharacteristicAt(data, inside), 11);
    EXPECT_NE(view->GetCharacteristicAt(data, POINT{r.right, r.top}), 11) << "right edges are outside";
    QoString text;
    QoString title;
    int icon = 0;
    COLORREF a = 0;
    COLORREF b = 0;
    EXPECT_TRUE(view->HasDataTip(data->item, data, inside));
    EXPECT_TRUE(view->GetDataTipText(data->item, data, inside, text, title, icon, a, b));
    EXPECT_EQ(Utf8(text.View()), "http://www.w3.org/2002/07/owl#FunctionalProperty");
    // A datatype property offers only functional (at OWL DL).
    const QoRDFGUINode age = Show("http://example.org/zoo#age");
    auto* ageData = Data(age);
    EXPECT_NE(ageData->FindCell({0, 11}), nullptr);
    EXPECT_EQ(ageData->FindCell({0, 12}), nullptr);
}

TEST_F(VBItemTest, ACharacteristicClickRunsItsToggleAsOneUndoableEdit)
{
    const QoRDFGUINode feeds = Show("http://example.org/zoo#feeds");
    auto* view = ViewOf(feeds);
    const auto before = RDFMainTriples(context->GetRepository());
    const RECT r = Data(feeds)->FindCell({0, 13})->elementRect;
    EXPECT_TRUE(view->OnLButtonDown(QoRDFView_ItemOfNode(feeds), 0, POINT{r.left + 2, r.top + 2}));
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].index, 6) << "the transitive toggle's role";
    EXPECT_EQ(host.undo.manager.GetUndoDepth(), 1);
    const auto after = RDFMainTriples(context->GetRepository());
    EXPECT_EQ(RDFDiff(before, after).size(), 1u);
    const QoRDFGUINode shown = diagram->GetRoot();
    EXPECT_TRUE(IsTransitiveShown(shown));
    Relayout();
    EXPECT_EQ(Data(shown)->FindCell({0, 13})->handle,
              reinterpret_cast<uintptr_t>(
                  static_cast<QoRDFView_RelDispVB_Property*>(view)->GetCharacteristicIcon(13, true)));
}

TEST_F(VBItemTest, AFailingToggleLeavesNoUndoEntryTheModelUnchangedAndItsMessageShown)
{
    const QoRDFGUINode feeds = Show("http://example.org/zoo#feeds");
    auto* view = ViewOf(feeds);
    host.failRuns = true;
    const auto before = RDFMainTriples(context->GetRepository());
    const RECT r = Data(feeds)->FindCell({0, 11})->elementRect;
    view->OnLButtonDown(QoRDFView_ItemOfNode(feeds), 0, POINT{r.left + 1, r.top + 1});
    ASSERT_EQ(host.runs.size(), 1u) << "the toggle goes through the view's runner";
    EXPECT_EQ(host.runs[0].index, 4);
    EXPECT_EQ(host.undo.manager.GetUndoDepth(), 0);
    EXPECT_EQ(RDFMainTriples(context->GetRepository()), before);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"The action failed."}));
}

TEST_F(VBItemTest, LiteralsShowTheirValueTypeAndLanguageOrDatatype)
{
    const QoRDFGUINode rex = Show("http://example.org/zoo#Rex");
    ExpandAll(rex);
    const QoRDFGUINode typed =
        Find([](const QoRDFGUINode& n)
             { return n.GetType() == QO_NODE_LITERAL && RDFUtf8(GetNodeLiteralText(n)) == "4"; });
    const QoRDFGUINode tagged =
        Find([](const QoRDFGUINode& n)
             { return n.GetType() == QO_NODE_LITERAL && RDFUtf8(GetNodeLiteralText(n)) == "Rexy"; });
    ASSERT_FALSE(typed.IsNull());
    ASSERT_FALSE(tagged.IsNull());
    auto* t = Data(typed);
    EXPECT_EQ(CellText(t, {0, 6}), "=");
    EXPECT_EQ(CellText(t, {2, 8}), "4");
    EXPECT_NE(CellText(t, {2, 11}), "<none>");
    EXPECT_EQ(t->FindCell({1, 8}), nullptr);
    EXPECT_EQ(t->FindCell({0, 7}), nullptr) << "a literal has no name prefix";
    auto* literalView = dynamic_cast<QoRDFView_RelDispVB_Literal*>(ViewOf(typed));
    ASSERT_NE(literalView, nullptr);
    EXPECT_EQ(t->FindCell({0, 8})->handle, reinterpret_cast<uintptr_t>(literalView->GetLiteralIcon(true)));
    EXPECT_EQ(t->FindCell({0, 8})->size.cx, 16);
    auto* g = Data(tagged);
    EXPECT_EQ(CellText(g, {1, 8}), "en");
    EXPECT_EQ(g->FindCell({2, 11}), nullptr);
    EXPECT_EQ(g->FindCell({0, 8})->handle, reinterpret_cast<uintptr_t>(literalView->GetLiteralIcon(false)));
    // The icon and the value share the top line; the value sits below it.
    EXPECT_LT(t->FindCell({0, 8})->elementRect.top, t->FindCell({2, 8})->elementRect.top);
    // Element kinds and the tab order.
    auto* view = ViewOf(typed);
    EXPECT_EQ(view->GetCellElementKind(typed, {0, 8}), 4);
    EXPECT_EQ(view->GetCellElementKind(typed, {2, 11}), 3);
    EXPECT_EQ(view->GetCellElementKind(typed, {1, 8}), 3);
    EXPECT_EQ(view->GetCellElementKind(typed, {2, 8}), 1);
    const QoRelDispCell none = view->GetNoCell();
    EXPECT_EQ(view->StepEditableCell(typed, none, true), (QoRelDispCell{2, 8}));
    EXPECT_EQ(view->StepEditableCell(typed, {2, 8}, true), none);
    EXPECT_EQ(view->StepEditableCell(typed, {2, 8}, false), (QoRelDispCell{1, 8}));
    EXPECT_EQ(view->StepEditableCell(typed, {1, 8}, false), (QoRelDispCell{2, 11}));
    EXPECT_EQ(view->StepEditableCell(typed, {2, 11}, false), none);
    EXPECT_EQ(view->StepEditableCell(typed, {2, 11}, true), (QoRelDispCell{1, 8}));
    // Commits: an unchanged value runs nothing, a new one entry 8; the datatype entry 9.
    view->CommitCellText(typed, {2, 8}, QoString(u"4"));
    EXPECT_TRUE(host.runs.empty());
    view->CommitCellText(typed, {2, 8}, QoString(u"5"));
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].index, 8);
    EXPECT_EQ(host.runs[0].value, "5");
    // The datatype's choices come from category 7.
    EXPECT_GT(view->FillCellChoices(typed, {2, 11}), 0);
    EXPECT_EQ(host.categories.back(), 7);
}

TEST_F(VBItemTest, TheIconOfALiteralSwitchesBetweenDatatypeAndLanguage)
{
    const QoRDFGUINode rex = Show("http://example.org/zoo#Rex");
    ExpandAll(rex);
    const QoRDFGUINode typed =
        Find([](const QoRDFGUINode& n)
             { return n.GetType() == QO_NODE_LITERAL && RDFUtf8(GetNodeLiteralText(n)) == "4"; });
    ASSERT_FALSE(typed.IsNull());
    auto* view = ViewOf(typed);
    const RECT r = Data(typed)->FindCell({0, 8})->elementRect;
    EXPECT_TRUE(view->OnLButtonDown(QoRDFView_ItemOfNode(typed), 0, POINT{r.left + 9, r.top + 5}));
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].index, 9);
    EXPECT_EQ(host.runs[0].value, "") << "with a datatype the click removes it";
    EXPECT_EQ(host.undo.manager.GetUndoDepth(), 1);
    const QoRDFGUINode tagged =
        Find([](const QoRDFGUINode& n)
             { return n.GetType() == QO_NODE_LITERAL && RDFUtf8(GetNodeLiteralText(n)) == "Rexy"; });
    ASSERT_FALSE(tagged.IsNull());
    const RECT t = Data(tagged)->FindCell({0, 8})->elementRect;
    ViewOf(tagged)->OnLButtonDown(QoRDFView_ItemOfNode(tagged), 0, POINT{t.left + 9, t.top + 5});
    ASSERT_EQ(host.runs.size(), 2u);
    EXPECT_EQ(host.runs[1].index, 9);
    EXPECT_FALSE(host.runs[1].value.empty()) << "without one the first offered datatype is set";
}

TEST_F(VBItemTest, TheEditingHooksAnswerByCell)
{
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* view = ViewOf(animal);
    struct Case
    {
        QoRelDispCell cell;
        int kind;
        bool typing;
    };
    const Case cases[] = {
        {{0, 1}, 5, true},  {{0, 2}, 5, true},  {{2, 8}, 1, true},  {{1, 8}, 3, true},   {{1, 9}, 3, true},
        {{2, 9}, 1, true},  {{1, 31}, 3, true}, {{2, 31}, 1, true}, {{3, 33}, 3, false}, {{4, 33}, 1, false},
        {{0, 3}, 1, false}, {{0, 4}, 1, false}, {{0, 0}, 1, false}, {{0, 6}, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        EXPECT_EQ(view->GetCellElementKind(animal, c.cell), c.kind);
        EXPECT_EQ(view->AllowsTyping(c.cell), c.typing);
    }
    const QoRelDispItem item = QoRDFView_ItemOfNode(animal);
    EXPECT_EQ(view->GetCellEditStyle(item, {4, 33}), 0x50000144u);
    EXPECT_EQ(view->GetCellEditStyle(item, {2, 8}), 0x50000184u);
    EXPECT_EQ(view->GetCellTextFormat(item, {4, 33}), 0x2810u);
    EXPECT_EQ(view->GetCellTextFormat(item, {2, 8}), 0x8800u);
    EXPECT_EQ(view->GetCellTextFormat(item, {2, 31}), 0xA814u);
    EXPECT_EQ(view->GetCellMeasureFormat(item, {2, 31}), 0x2C14u);
    EXPECT_FALSE(view->ShowsDropButton(item, {2, 8}));
    EXPECT_TRUE(view->ShowsDropButton(item, {1, 31}));
    EXPECT_TRUE(view->CommitOnFocusLoss(item, {2, 8}));
    const RECT combo = view->GetEditInsets(item, {1, 31});
    EXPECT_EQ(combo.left, 3);
    EXPECT_EQ(combo.right, 5);
    // Margins: buttons none, the prefix none on the right, comments none above and below.
    EXPECT_EQ(view->GetCellMargins(item, {0, 1}).left, 0);
    EXPECT_EQ(view->GetCellMargins(item, {0, 7}).right, 0);
    EXPECT_EQ(view->GetCellMargins(item, {4, 33}).top, 0);
    EXPECT_EQ(view->GetCellMargins(item, {2, 8}).left, 8);
    EXPECT_EQ(view->GetCellMargins(item, {0, 3}).right, 2);
}

TEST_F(VBItemTest, CommitsRunTheEntryOfTheRightNodeWithTheTypedText)
{
    host.settings.ShowLabelsAsName = false;
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* view = ViewOf(animal);
    EXPECT_TRUE(view->CanEditCell(animal, {2, 8}));
    EXPECT_FALSE(view->CanEditCell(animal, {0, 31})) << "a row's caption is not edited";
    // The same name changes nothing; a new one runs entry 1 (a typed name).
    view->CommitCellText(animal, {2, 8}, QoString(u"zoo:Animal"));
    EXPECT_TRUE(host.runs.empty());
    EXPECT_EQ(host.undo.manager.GetUndoDepth(), 0);
    auto* data = Data(diagram->GetRoot());
    const QoRDFGUINode label = data->GetRowNode(31);
    ASSERT_FALSE(label.IsNull());
    ASSERT_FALSE(data->GetRowNode(33).IsNull());
    view->CommitCellText(data->GetNode(), {2, 31}, QoString(u"Beast"));
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].index, 8);
    EXPECT_EQ(host.runs[0].node.GetPointer(), label.GetPointer());
    EXPECT_EQ(host.runs[0].value, "Beast");
    const QoRDFGUINode root = diagram->GetRoot();
    Relayout();
    view->CommitCellText(root, {3, 33}, QoString(u"en"));
    ASSERT_EQ(host.runs.size(), 2u);
    EXPECT_EQ(host.runs[1].index, 10);
    EXPECT_EQ(host.undo.manager.GetUndoDepth(), 2);
    Relayout();
    EXPECT_EQ(CellText(Data(diagram->GetRoot()), {2, 31}), "Beast");
    EXPECT_EQ(CellText(Data(diagram->GetRoot()), {3, 33}), "en");
    view->CommitCellText(diagram->GetRoot(), {2, 8}, QoString(u"http://example.org/zoo#Creature"));
    ASSERT_EQ(host.runs.size(), 3u);
    EXPECT_EQ(host.runs[2].index, 1);
}

TEST_F(VBItemTest, TheTabOrderWalksTheEditableTextAndComboCells)
{
    host.settings.ShowLabelsAsName = false;
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* view = ViewOf(animal);
    std::vector<std::string> order;
    QoRelDispCell cell = view->GetNoCell();
    for (int i = 0; i < 20; ++i)
    {
        cell = view->StepEditableCell(animal, cell, true);
        if (cell == view->GetNoCell())
            break;
        order.push_back(std::to_string(cell.x) + "," + std::to_string(cell.y));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"2,8", "1,31", "2,31", "1,32", "2,32", "3,33", "4,33"}));
    EXPECT_EQ(view->StepEditableCell(animal, view->GetNoCell(), false), view->GetNoCell());
    EXPECT_EQ(view->StepEditableCell(animal, {1, 31}, false), (QoRelDispCell{2, 8}));
}

TEST_F(VBItemTest, LanguageChoicesComeFromTheDocumentAndANameTipShowsTheFullURI)
{
    host.settings.ShowLabelsAsName = false;
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* view = ViewOf(animal);
    const int count = view->FillCellChoices(animal, {1, 31});
    EXPECT_GT(count, 100);
    EXPECT_EQ(static_cast<size_t>(count), view->GetChoices().size());
    EXPECT_NE(view->GetChoices().find(QoString(u"de")), view->GetChoices().end());
    // Ascending by code unit.
    EXPECT_LT(view->GetChoiceText(0).View(), view->GetChoiceText(1).View());
    EXPECT_TRUE(view->GetChoiceText(count).IsEmpty());
    // A typed name takes its candidates from the rename entries' category, a chosen one from the
    // change-resource category.
    view->FillCellChoices(animal, {2, 8});
    EXPECT_EQ(host.categories.back(), 4);
    const QoRelDispItem item = QoRDFView_ItemOfNode(animal);
    EXPECT_FALSE(view->EditorHasDropButton(item, {2, 8}) && view->GetChoices().empty());
    EXPECT_FALSE(view->ReservesDropButtonSpace(item, {2, 8}));
    QoString tip;
    EXPECT_FALSE(view->GetCellTip(animal, {2, 31}, tip));
    // A name shown with its prefix tips the full URI (a class tips its display text instead).
    const QoRDFGUINode feeds = Show("http://example.org/zoo#feeds");
    EXPECT_TRUE(ViewOf(feeds)->GetCellTip(feeds, {2, 8}, tip));
    EXPECT_EQ(Utf8(tip.View()), "http://example.org/zoo#feeds");
}

TEST_F(VBItemTest, ConnectivesAndRestrictionsTipTheirDisplayNameAndKeepTheirShapes)
{
    const QoRDFGUINode keeper = Show("http://example.org/zoo#Keeper");
    const QoRDFGUINode connective = Walk(keeper, [](const QoRDFGUINode& n) { return n.GetKind() == 38; });
    ASSERT_FALSE(connective.IsNull());
    const auto owned = LayOut(connective);
    auto* data = owned.get();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->FindCell({2, 8}), nullptr) << "a connective has no name row";
    EXPECT_GE(Width(data->rect), 25 + 1 + diagram->GetCommonGDI().shadowWidth);
    auto* view = ViewOf(connective);
    EXPECT_TRUE(view->HasDataTip(data->item, data, POINT{data->rect.left + 2, data->rect.top + 2}));
    QoString text;
    QoString title;
    int icon = 0;
    COLORREF a = 0;
    COLORREF b = 0;
    EXPECT_TRUE(view->GetDataTipText(data->item, data, POINT{}, text, title, icon, a, b));
    EXPECT_EQ(Utf8(text.View()), RDFUtf8(connective->GetDisplayName()));
}

TEST_F(VBItemTest, AnInPlaceEditCommitsThroughTheItemWindowsHooks)
{
    host.settings.ShowLabelsAsName = false;
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* view = ViewOf(animal);
    const QoRelDispItem item = QoRDFView_ItemOfNode(animal);
    const auto before = RDFMainTriples(context->GetRepository());
    ASSERT_TRUE(view->BeginEditCell(item, {2, 31}));
    CWnd* editor = view->GetTextEditWindow();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(reinterpret_cast<LPCWSTR>(u"Beast"));
    view->EndCurrentEdit(true);
    QoPumpFor(10);
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].index, 8);
    EXPECT_EQ(host.runs[0].value, "Beast");
    EXPECT_EQ(host.undo.manager.GetUndoDepth(), 1);
    const auto diff = RDFDiff(before, RDFMainTriples(context->GetRepository()));
    EXPECT_EQ(diff.size(), 2u) << "the old label out, the new one in";
    EXPECT_EQ(CellText(Data(diagram->GetRoot()), {2, 31}), "Beast") << "the diagram shows the model again";
    // Cancelling changes nothing.
    ASSERT_TRUE(view->BeginEditCell(QoRDFView_ItemOfNode(diagram->GetRoot()), {2, 31}));
    view->GetTextEditWindow()->SetWindowText(reinterpret_cast<LPCWSTR>(u"Other"));
    view->EndCurrentEdit(false);
    EXPECT_EQ(host.runs.size(), 1u);
}

TEST_F(VBItemTest, TheTwoExpandButtonsOfAnItemSetTheirOwnGroups)
{
    const QoRDFGUINode keeper = Show("http://example.org/zoo#Keeper");
    auto* data = Data(keeper);
    ASSERT_NE(data->FindCell({0, 1}), nullptr);
    ASSERT_NE(data->FindCell({0, 2}), nullptr);
    // Horizontal: group C's button on the right edge, group A's on the top edge.
    const RECT c = data->FindCell({0, 1})->elementRect;
    const RECT a = data->FindCell({0, 2})->elementRect;
    QoRDFView_CommonGDI& gdi = diagram->GetCommonGDI();
    EXPECT_EQ(c.left, data->rect.right - gdi.shadowWidth);
    EXPECT_EQ(a.bottom, data->rect.top + 1);
    EXPECT_EQ(data->anchorC.x, (c.left + c.right) / 2);
    EXPECT_EQ(data->anchorC.y, (c.top + c.bottom) / 2);
    EXPECT_EQ(data->anchorA.x, (a.left + a.right) / 2);
    EXPECT_EQ(data->anchorA.y, a.top);
    EXPECT_LE(data->outer.top, a.top);
    auto* view = ViewOf(keeper);
    const QoRelDispItem item = QoRDFView_ItemOfNode(keeper);
    keeper.SetGroupCExpanded(0);
    keeper.SetGroupsABExpanded(0);
    QoRelDispBasisGuiElement* button = view->GetCachedElement(5);
    ASSERT_NE(button, nullptr);
    button->Attach(item, {0, 2});
    view->SetItemExpanded(item, true);
    EXPECT_TRUE(keeper.AreGroupsABExpanded());
    EXPECT_FALSE(keeper.IsGroupCExpanded());
    EXPECT_TRUE(view->IsItemExpanded(item));
    button->Attach(item, {0, 1});
    EXPECT_FALSE(view->IsItemExpanded(item));
    view->SetItemExpanded(item, true);
    EXPECT_TRUE(keeper.IsGroupCExpanded());
}

TEST_F(VBItemTest, DrawnDownwardsTheButtonsSitAtTheBottomAndOnTheRight)
{
    host.settings.vertical = true;
    diagram->RefreshSettings();
    const QoRDFGUINode keeper = Show("http://example.org/zoo#Keeper");
    auto* data = Data(keeper);
    ASSERT_NE(data, nullptr);
    const LONG S = diagram->GetCommonGDI().shadowWidth;
    const RECT c = data->FindCell({0, 1})->elementRect;
    const RECT a = data->FindCell({0, 2})->elementRect;
    EXPECT_EQ(c.top, data->rect.bottom - S);
    EXPECT_LE(std::abs((c.left + c.right) / 2 - (data->rect.left + data->rect.right - S) / 2), 1);
    EXPECT_EQ(a.left, data->rect.right - S);
    EXPECT_EQ(data->anchorA.x, (a.left + a.right) / 2);
    EXPECT_EQ(data->anchorA.y, (a.top + a.bottom) / 2);
    EXPECT_GE(data->outer.right, a.right);
}

TEST_F(VBItemTest, AtZoomTwoMarginsIconsAndTheMinimumWidthDouble)
{
    const QoRDFGUINode plain = Show("http://example.org/zoo#Plain");
    const LONG width1 = Data(plain)->rect.right - Data(plain)->rect.left;
    auto* view = ViewOf(plain);
    diagram->SetZoom(2.0f, true);
    QoPumpFor(10);
    const QoRDFGUINode root = diagram->GetRoot();
    auto* data = Data(root);
    ASSERT_NE(data, nullptr);
    const RECT margins = view->GetCellMargins(data->item, {2, 8});
    EXPECT_EQ(margins.left, 16);
    EXPECT_EQ(margins.top, 4);
    EXPECT_EQ(margins.right, 10);
    EXPECT_EQ(view->GetCellMargins(data->item, {0, 3}).right, 2) << "the cardinality's side margins stay";
    QoRDFView_CommonGDI& gdi = diagram->GetCommonGDI();
    EXPECT_EQ(gdi.shadowWidth, 10);
    EXPECT_GE(data->rect.right - data->rect.left, 2 * width1 - 2);
    const QoRDFGUINode feeds = Show("http://example.org/zoo#feeds");
    auto* property = Data(feeds);
    const RECT icon = property->FindCell({0, 11})->elementRect;
    EXPECT_EQ(icon.right - icon.left, 16);
    EXPECT_EQ(property->FindCell({0, 12})->elementRect.left - icon.left, 20);
}

TEST_F(VBItemTest, ContainersRelationsAndOntologiesKeepTheirOwnRows)
{
    // An anonymous list: no name row, room for its symbol, its tip the display name.
    const QoRDFGUINode colour = Show("http://example.org/zoo#Colour");
    const QoRDFGUINode list = Walk(colour, [](const QoRDFGUINode& n) { return n.GetKind() == 28; });
    ASSERT_FALSE(list.IsNull());
    const auto listData = LayOut(list);
    ASSERT_NE(dynamic_cast<QoRDFView_RelDispVB_Container*>(ViewOf(list)), nullptr);
    QoRDFView_CommonGDI& gdi = diagram->GetCommonGDI();
    EXPECT_EQ(QoRDFView_NamingKind(list), 2);
    EXPECT_EQ(listData->FindCell({2, 8}), nullptr);
    EXPECT_GE(listData->rect.right - listData->rect.left, gdi.connectiveWidth + 10 + 1 + gdi.shadowWidth);
    EXPECT_GE(listData->rect.bottom - listData->rect.top, 19 + 1 + gdi.shadowWidth);
    QoString tip;
    EXPECT_TRUE(ViewOf(list)->GetCellTip(list, {0, 0}, tip));
    EXPECT_EQ(Utf8(tip.View()), RDFUtf8(list->GetDisplayName()));
    // A domain relation: its caption as the name, not edited.
    const QoRDFGUINode feeds = Show("http://example.org/zoo#feeds");
    const QoRDFGUINode domain = Walk(feeds, [](const QoRDFGUINode& n) { return n.GetKind() == 32; });
    ASSERT_FALSE(domain.IsNull());
    const auto domainData = LayOut(domain);
    EXPECT_EQ(CellText(domainData.get(), {2, 8}), "domain");
    EXPECT_EQ(domainData->FindCell({0, 7}), nullptr) << "no prefix";
    auto* relation = ViewOf(domain);
    EXPECT_FALSE(relation->CanEditCell(domain, {2, 8}));
    EXPECT_EQ(relation->GetCellTextFormat(0, {2, 8}) & DT_CENTER, DT_CENTER);
    // An ontology's name starts right of its cube.
    const QoRDFGUINode ontology = Show("http://example.org/zoo");
    auto* data = Data(ontology);
    ASSERT_NE(data, nullptr);
    const auto* name = data->FindCell({0, 7}) ? data->FindCell({0, 7}) : data->FindCell({2, 8});
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->elementRect.left, data->rect.left + 1 + 10);
}

TEST_F(VBItemTest, TheFocusCellsRowGivesItsStatementAndTheArrowIsHitOnlyInItsSquare)
{
    host.settings.ShowLabelsAsName = false;
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* view = ViewOf(animal);
    auto* data = Data(animal);
    view->SetFocusCell(data->item, {2, 31});
    EXPECT_EQ(GetRowNodeOfFocusCell(data).GetPointer(), data->GetRowNode(31).GetPointer());
    view->SetFocusCell(data->item, {2, 8});
    EXPECT_TRUE(GetRowNodeOfFocusCell(data).IsNull());
    view->SetFocusCell(data->item, view->GetNoCell());
    EXPECT_TRUE(GetRowNodeOfFocusCell(data).IsNull());
    // The reference arrow's square: 5 pixels from ⌊2·z⌋ right of the left edge, ending ⌊z·⌊2·z⌋⌋
    // above the first table row.
    data->reference = 1;
    const LONG y0 = data->rect.top + data->rowSeparators.front() - 2;
    const LONG x = data->rect.left + 2;
    EXPECT_TRUE(view->HitsReferenceArrow(data, POINT{x, y0 - 5}));
    EXPECT_TRUE(view->HitsReferenceArrow(data, POINT{x + 4, y0 - 1}));
    EXPECT_FALSE(view->HitsReferenceArrow(data, POINT{x + 5, y0 - 1})) << "one pixel right of the square";
    EXPECT_FALSE(view->HitsReferenceArrow(data, POINT{x, y0}));
    data->reference = 0;
    EXPECT_FALSE(view->HitsReferenceArrow(data, POINT{x, y0 - 5}));
}

// --- drawing ---

class VBPaintTest : public VBItemTest
{
protected:
    wxImage Paint(QoRDFView_RelDispVB_Common_RenderData* data, const char* name, int selected = -1)
    {
        // The surface goes before the diagram's fonts that drawing selected into it.
        std::unique_ptr<QoMemorySurface> surface = std::make_unique<QoMemorySurface>(400, 300);
        origin = POINT{data->outer.left - 10, data->outer.top - 10};
        auto* view = ViewOf(data->GetNode());
        if (selected < 0)
            view->DrawItemAlone(&surface->dc, data, origin);
        else
            view->DrawItemShape(&surface->dc, data, origin, nullptr, selected != 0, true);
        wxImage image = surface->Image();
        image.SaveFile(QoPictureFolder() + "/vb-item-" + name + ".png", wxBITMAP_TYPE_PNG);
        return image;
    }
    POINT At(LONG x, LONG y) const { return POINT{x - origin.x, y - origin.y}; }
    POINT origin{};
};

TEST_F(VBPaintTest, AClassIsACutBoxWithAShadowAndTheNamespaceColourDarkensWhenSelected)
{
    const QoRDFGUINode plain = Show("http://example.org/zoo#Plain");
    auto* data = Data(plain);
    const RECT r = data->rect;
    const LONG S = diagram->GetCommonGDI().shadowWidth;
    wxImage image = Paint(data, "class");
    POINT p = At(r.left, r.top);
    EXPECT_EQ(QoImagePixel(image, p.x, p.y), RGB(255, 255, 255)) << "the cut corner";
    p = At(r.left + S, r.top);
    EXPECT_EQ(QoImagePixel(image, p.x, p.y), RGB(0, 0, 0)) << "the outline's top";
    p = At(r.right - 1, r.bottom - 1);
    EXPECT_EQ(QoImagePixel(image, p.x, p.y), RGB(192, 192, 192)) << "the shadow";
    // Without a namespace colour: white, or light blue or grey when selected.
    p = At(r.left + S + 2, r.bottom - S - 3);
    image = Paint(data, "class-unselected", 0);
    EXPECT_EQ(QoImagePixel(image, p.x, p.y), RGB(255, 255, 255));
    image = Paint(data, "class-selected", 1);
    const COLORREF selected = QoImagePixel(image, p.x, p.y);
    EXPECT_TRUE(selected == RGB(220, 220, 255) || selected == RGB(220, 220, 220)) << selected;
    host.colours[u"http://example.org/zoo#"] = RGB(200, 100, 50);
    image = Paint(data, "class-coloured", 0);
    EXPECT_EQ(QoImagePixel(image, p.x, p.y), RGB(200, 100, 50));
    image = Paint(data, "class-coloured-selected", 1);
    EXPECT_EQ(QoImagePixel(image, p.x, p.y), RGB(160, 80, 40));
}

TEST_F(VBPaintTest, AnOptionalMultiplePropertyIsDottedAndStacked)
{
    const QoRDFGUINode keeper = Show("http://example.org/zoo#Keeper");
    // The property of the superclass restrictions, with the bounds of both.
    const QoRDFGUINode restricted = Walk(keeper, [](const QoRDFGUINode& n)
                                         { return QoRDFView_DrawType(n) == QO_NODE_RESTRICTION_PROPERTY; });
    ASSERT_FALSE(restricted.IsNull());
    const auto owned = LayOut(restricted);
    auto* data = owned.get();
    const LONG S = diagram->GetCommonGDI().shadowWidth;
    const LONG E = diagram->GetCommonGDI().extraShadowWidth;
    const wxImage image = Paint(data, "restricted");
    const RECT r = data->rect;
    // The outline's top edge is dotted: black and gap pixels alternate along it.
    const POINT top = At(r.left + 10, r.top);
    const std::string row = QoImageRow(image, top.y, top.x, top.x + 12, RGB(0, 0, 0));
    EXPECT_NE(row.find('#'), std::string::npos) << row;
    EXPECT_NE(row.find('.'), std::string::npos) << row;
    // The stacked box: its right edge E beyond the item's, its fill white, then the shadow.
    const POINT edge = At(r.right - S - E + E, r.top + E + 10);
    EXPECT_NE(QoImagePixel(image, edge.x - 1, edge.y), RGB(192, 192, 192));
    const POINT shadow = At(r.right - 1, r.top + S + E + 10);
    EXPECT_EQ(QoImagePixel(image, shadow.x, shadow.y), RGB(192, 192, 192));
    // The multiple mark runs down from the outline's bottom edge, 2·(S + E) left of its right end.
    const LONG o = S + E;
    const POINT mark = At(r.right - S - E - 2 * o, r.bottom - S - E);
    int ink = 0;
    for (LONG k = 1; k < o; ++k)
        ink += QoImagePixel(image, mark.x + k, mark.y + k) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GT(ink, 0);
}

TEST_F(VBPaintTest, GroupCConnectorsBendBeyondTheItemAndTheTrunkIsDottedOnlyWhenEveryChildIs)
{
    const QoRDFGUINode plain = Show("http://example.org/zoo#Plain");
    auto* view = ViewOf(plain);
    const LONG P = diagram->GetCommonGDI().parentChildDist;
    auto make = [&](RECT rect, bool optional)
    {
        auto* data = static_cast<QoRDFView_RelDispVB_Common_RenderData*>(view->CreateRenderData(1, 0, 1));
        data->rect = rect;
        data->size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
        data->optional = optional;
        data->anchorIn = POINT{rect.left, (rect.top + rect.bottom) / 2};
        return std::unique_ptr<QoRDFView_RelDispVB_Common_RenderData>(data);
    };
    for (bool allOptional : {false, true})
    {
        SCOPED_TRACE(allOptional);
        auto parent = make(RECT{10, 40, 60, 60}, false);
        auto first = make(RECT{120, 10, 170, 30}, allOptional);
        auto second = make(RECT{120, 80, 170, 100}, true);
        parent->anchorC = POINT{55, 50};
        parent->childrenC = {first.get(), second.get()};
        QoMemorySurface surface(200, 120);
        surface.dc.FillSolidRect(0, 0, 200, 120, RGB(255, 255, 255));
        view->DrawConnectors(&surface.dc, parent.get(), POINT{0, 0}, nullptr, false, true);
        const wxImage image = surface.Image();
        image.SaveFile(QoPictureFolder() + (allOptional ? "/vb-connectors-dotted.png" : "/vb-connectors.png"),
                       wxBITMAP_TYPE_PNG);
        const LONG bend = 10 + 50 + P;
        // The trunk from the anchor to the bend line.
        const std::string trunk = QoImageRow(image, 50, 56, bend, RGB(0, 0, 0));
        if (allOptional)
            EXPECT_NE(trunk.find('.'), std::string::npos) << trunk;
        else
            EXPECT_EQ(trunk.find('.'), std::string::npos) << trunk;
        // Along the bend line to each child's height, then to its incoming anchor.
        EXPECT_EQ(QoImagePixel(image, bend, 20), RGB(0, 0, 0));
        EXPECT_EQ(QoImagePixel(image, bend + 1, 20),
                  allOptional ? QoImagePixel(image, bend + 1, 20) : RGB(0, 0, 0));
        const std::string toSecond = QoImageRow(image, 90, bend + 1, 120, RGB(0, 0, 0));
        EXPECT_NE(toSecond.find('.'), std::string::npos) << "an optional child's line is dotted";
        EXPECT_NE(toSecond.find('#'), std::string::npos);
    }
}

TEST_F(VBPaintTest, TheFocusItemsFocusRowIsFramed)
{
    host.settings.ShowLabelsAsName = false;
    diagram->RefreshSettings();
    const QoRDFGUINode animal = Show("http://example.org/zoo#Animal");
    auto* data = Data(animal);
    auto* view = ViewOf(animal);
    diagram->SetFocusItem(data->item);
    view->SetFocusCell(data->item, {2, 31});
    const RECT language = data->FindCell({1, 31})->elementRect;
    const RECT text = data->FindCell({2, 31})->elementRect;
    auto draw = [&]()
    {
        QoMemorySurface surface(400, 300);
        surface.dc.FillSolidRect(0, 0, 400, 300, RGB(255, 255, 255));
        view->DrawRowFocus(&surface.dc, data, POINT{0, 0});
        return surface.Image();
    };
    wxImage image = draw();
    // From the language's left to the text's right, one pixel above and below the row.
    EXPECT_EQ(QoImagePixel(image, language.left, language.top - 1), RGB(0, 0, 0));
    EXPECT_EQ(QoImagePixel(image, language.left + 1, language.top - 1), RGB(255, 255, 255));
    EXPECT_EQ(QoImagePixel(image, text.right - 1 - ((text.right - 1 - language.left) % 2), language.top - 1),
              RGB(0, 0, 0));
    EXPECT_EQ(QoImagePixel(image, language.left, text.bottom), RGB(0, 0, 0));
    // The name row and other items get no frame.
    view->SetFocusCell(data->item, {2, 8});
    image = draw();
    EXPECT_EQ(QoImagePixel(image, language.left, language.top - 1), RGB(255, 255, 255));
}

// The window as the X server shows it after its own paint: the selected root's namespace colour at 0.8,
// a box of the same namespace not selected in the colour itself, the optional one's outline dotted;
// the pointer on an optional
// property's minimum cardinality frames that cell, and off it the frame goes.
TEST_F(VBPaintTest, OnScreenTheSelectionDarkensAndTheHoveredCardinalityIsFramed)
{
    host.colours[u"http://example.org/zoo#"] = RGB(200, 100, 50);
    const QoRDFGUINode keeper = Show("http://example.org/zoo#Keeper");
    ExpandAll(keeper);
    const QoRDFGUINode restricted = Walk(keeper, [](const QoRDFGUINode& n)
                                         { return QoRDFView_DrawType(n) == QO_NODE_RESTRICTION_PROPERTY; });
    ASSERT_FALSE(restricted.IsNull());
    QoRDFView_RelDispVB_Common_RenderData* root = Data(keeper);
    QoRDFView_RelDispVB_Common_RenderData* property = Data(restricted);
    ASSERT_TRUE(root != nullptr && property != nullptr);
    ASSERT_TRUE(diagram->IsItemSelected(root->item));
    ASSERT_FALSE(diagram->IsItemSelected(property->item));
    const LONG S = diagram->GetCommonGDI().shadowWidth;
    POINT offset{};
    diagram->GetScrollOffset(offset, true);
    auto client = [&](LONG x, LONG y) { return CPoint(x - offset.x, y - offset.y); };
    auto grab = [&](const char* name)
    {
        diagram->Invalidate(TRUE);
        diagram->UpdateWindow();
        QoPumpFor(30);
        const wxImage image = QoGrabClient(*diagram);
        image.SaveFile(QoPictureFolder() + "/vb-screen-" + name + ".png", wxBITMAP_TYPE_PNG);
        return image;
    };
    // The colour of most pixels inside the box's outline.
    const LONG E = diagram->GetCommonGDI().extraShadowWidth;
    auto fill = [&](const wxImage& image, const QoRDFView_RelDispVB_Common_RenderData* data)
    {
        std::map<COLORREF, int> counts;
        const RECT& r = data->rect;
        for (LONG y = r.top + 2; y < r.bottom - S - E - 2; ++y)
            for (LONG x = r.left + S + 2; x < r.right - S - E - 2; ++x)
            {
                const CPoint at = client(x, y);
                ++counts[QoImagePixel(image, at.x, at.y)];
            }
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    const wxImage still = grab("still");
    EXPECT_EQ(fill(still, root), RGB(160, 80, 40)) << "selected: the colour at 0.8";
    EXPECT_EQ(fill(still, property), RGB(200, 100, 50));
    // The optional property's outline is dotted along its top edge, the root's solid.
    auto topEdge = [&](const QoRDFView_RelDispVB_Common_RenderData* data)
    {
        const CPoint from = client(data->rect.left + S + 4, data->rect.top);
        return QoImageRow(still, from.y, from.x, from.x + 12, RGB(0, 0, 0));
    };
    EXPECT_EQ(topEdge(root), "############");
    const std::string dotted = topEdge(property);
    EXPECT_TRUE(dotted.find('#') != std::string::npos && dotted.find('.') != std::string::npos) << dotted;

    // The pixels around the minimum cardinality that differ from the still picture.
    const auto* minimum = property->FindCell(QoRelDispCell{0, 3});
    ASSERT_NE(minimum, nullptr);
    const CRect cell(minimum->elementRect);
    auto changed = [&](const wxImage& image)
    {
        int count = 0;
        for (LONG y = cell.top - 2; y < cell.bottom + 2; ++y)
            for (LONG x = cell.left - 2; x < cell.right + 2; ++x)
            {
                const CPoint at = client(x, y);
                count += QoImagePixel(image, at.x, at.y) != QoImagePixel(still, at.x, at.y) ? 1 : 0;
            }
        return count;
    };
    wxUIActionSimulator input;
    QoMovePointerTo(input, *diagram, client(cell.CenterPoint().x, cell.CenterPoint().y));
    ASSERT_TRUE(QoPumpUntil([&] { return diagram->IsHotCell(property->item, QoRelDispCell{0, 3}); }));
    const wxImage hovered = grab("hovered");
    EXPECT_GT(changed(hovered), 2 * (cell.Width() + cell.Height()) / 3) << "a frame round the cell";
    QoMovePointerTo(input, *diagram, client(root->rect.left + S + 2, root->rect.top + 2));
    ASSERT_TRUE(QoPumpUntil([&] { return !diagram->IsHotCell(property->item, QoRelDispCell{0, 3}); }));
    EXPECT_EQ(changed(grab("left")), 0);
}

// On screen a reference's arrow, drawn by the window's own paint in its colour, spans A = 5 pixels at
// zoom 1 and 10 at zoom 2, at the lower left of the box's name area.
TEST_F(VBPaintTest, OnScreenTheReferenceArrowSpansFiveAndTenAtZoomTwo)
{
    const COLORREF arrow = RGB(204, 208, 128);
    const QoRDFGUINode keeper = Show("http://example.org/zoo#Keeper");
    ExpandAll(keeper);
    for (int zoom : {1, 2})
    {
        SCOPED_TRACE(zoom);
        diagram->SetZoom(float(zoom), true);
        Relayout();
        QoRDFView_RelDispVB_Common_RenderData* reference = nullptr;
        for (const QoRDFGUINode& node : rendering.GetLaidOutNodes())
            if (QoRDFView_RelDispVB_Common_RenderData* data = Data(node); data != nullptr && data->reference)
                reference = data;
        ASSERT_NE(reference, nullptr);
        diagram->BringItemIntoView(reference->item, nullptr);
        diagram->Invalidate(TRUE);
        diagram->UpdateWindow();
        QoPumpFor(30);
        const wxImage image = QoGrabClient(*diagram);
        image.SaveFile(QoPictureFolder() + "/vb-screen-arrow-zoom" + std::to_string(zoom) + ".png",
                       wxBITMAP_TYPE_PNG);
        POINT offset{};
        diagram->GetScrollOffset(offset, true);
        // The arrow's pixels inside the box, in content coordinates.
        CRect box(reference->rect);
        box.OffsetRect(-offset.x, -offset.y);
        CRect span;
        bool any = false;
        for (LONG y = std::max<LONG>(0, box.top); y < std::min<LONG>(image.GetHeight(), box.bottom); ++y)
            for (LONG x = std::max<LONG>(0, box.left); x < std::min<LONG>(image.GetWidth(), box.right); ++x)
                if (QoImagePixel(image, x, y) == arrow)
                {
                    span = any ? CRect(std::min(span.left, x), std::min(span.top, y),
                                       std::max(span.right, x + 1), std::max(span.bottom, y + 1))
                               : CRect(x, y, x + 1, y + 1);
                    any = true;
                }
        ASSERT_TRUE(any) << "no arrow in the box";
        EXPECT_EQ(span.Width(), 5 * zoom);
        EXPECT_EQ(span.Height(), 5 * zoom);
        EXPECT_LE(span.left - box.left, 3 * zoom) << "at the left of the box";
        EXPECT_GT(span.top - box.top, box.Height() / 3) << "low in the name area";
    }
}

TEST_F(VBPaintTest, DrawnForTheOverviewAnItemIsOnlyItsOutline)
{
    const QoRDFGUINode feeds = Show("http://example.org/zoo#feeds");
    auto* data = Data(feeds);
    const LONG S = diagram->GetCommonGDI().shadowWidth;
    // The pixels inside the outline that are not the fill: symbol, icons, texts and table lines.
    auto marks = [&](const wxImage& image)
    {
        const POINT a = At(data->rect.left + 2, data->rect.top + 2);
        const POINT b = At(data->rect.right - S - 2, data->rect.bottom - S - 2);
        const COLORREF fill = QoImagePixel(image, b.x - 1, b.y - 1);
        int n = 0;
        for (LONG y = a.y; y < b.y; ++y)
            for (LONG x = a.x; x < b.x; ++x)
                n += QoImagePixel(image, x, y) != fill ? 1 : 0;
        return n;
    };
    const wxImage full = Paint(data, "overview-off");
    EXPECT_GT(marks(full), 20);
    diagram->SetPaintWholeExtent(true);
    const wxImage outline = Paint(data, "overview-on");
    diagram->SetPaintWholeExtent(false);
    EXPECT_EQ(marks(outline), 0);
    const POINT corner = At(data->rect.left, data->rect.top);
    EXPECT_EQ(QoImagePixel(outline, corner.x, corner.y), RGB(0, 0, 0)) << "the outline is drawn";
}

TEST_F(VBPaintTest, TheTitleCellIsShownOnlyAsTheCaptionOfAReferenceFrame)
{
    const QoRDFGUINode plain = Show("http://example.org/zoo#Plain");
    auto* data = Data(plain);
    auto* title = data->FindCell({0, 0});
    ASSERT_NE(title, nullptr);
    title->text = QoString(u"zoo:Plain");
    title->element = ViewOf(plain)->GetCachedElement(1);
    title->type = QO_CELL_TEXT;
    auto grey = [](const wxImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                const COLORREF c = QoImagePixel(image, x, y);
                n += GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) > 40 &&
                             GetRValue(c) < 180
                         ? 1
                         : 0;
            }
        return n;
    };
    const int without = grey(Paint(data, "title-unframed"));
    data->frame = RECT{data->rect.left - 5, data->rect.top - 25, data->rect.right + 5, data->rect.bottom + 5};
    data->outer.top = data->frame.top;
    title->elementRect = RECT{data->rect.left, data->rect.top - 22, data->rect.right, data->rect.top - 4};
    title->hitRect = title->elementRect;
    title->font = diagram->GetCommonGDI().GetFont(QoRDFView_FontName);
    title->textColor = RGB(128, 128, 128);
    const int with = grey(Paint(data, "title-framed"));
    EXPECT_GT(with, without) << "the grey caption appears above the box";
}

} // namespace

namespace
{
// A class that is the domain of many properties, some restricted to be optional, with a subclass
// restriction of its own: a long group C of solid and dotted connectors.
std::string WideClass(int properties)
{
    std::string text = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
  <owl:Class rdf:about="http://example.org/wide#Hub">
    <rdfs:subClassOf>
      <owl:Restriction>
        <owl:onProperty rdf:resource="http://example.org/wide#p3"/>
        <owl:minCardinality rdf:datatype="http://www.w3.org/2001/XMLSchema#nonNegativeInteger">0</owl:minCardinality>
      </owl:Restriction>
    </rdfs:subClassOf>
  </owl:Class>
)";
    for (int i = 0; i < properties; ++i)
        text += "  <owl:" + std::string(i % 5 == 0 ? "ObjectProperty" : "DatatypeProperty") +
                " rdf:about=\"http://example.org/wide#p" + std::to_string(i) +
                "\">\n    <rdfs:domain rdf:resource=\"http://example.org/wide#Hub\"/>\n  </owl:" +
                (i % 5 == 0 ? "ObjectProperty" : "DatatypeProperty") + ">\n";
    return text + "</rdf:RDF>\n";
}
} // namespace

// The connectors of a long group drawn for the visible part only give the same pixels as all of them
// drawn in full, at the top, in the middle and at the end of the group, in both directions.
TEST_F(RelDispVBTest, ConnectorsDrawnForTheVisiblePartMatchThemDrawnInFull)
{
    Open(WideClass(120));
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        host.settings.vertical = vertical;
        diagram->RefreshSettings();
        const QoRDFGUINode root = Show("http://example.org/wide#Hub");
        ASSERT_FALSE(root.IsNull());
        Relayout();
        QoRDFView_RelDispVB_Common_RenderData* data = Data(root);
        ASSERT_NE(data, nullptr);
        ASSERT_GT(data->childrenC.size(), 100u);
        QoRDFView_RelDispVB_Common* view = ViewOf(root);
        ASSERT_NE(view, nullptr);
        RECT extent = data->rect;
        for (const auto* child : data->childrenC)
            UnionRect(&extent, &extent, &child->rect);
        const LONG length = vertical ? extent.right : extent.bottom;
        for (LONG at : {LONG(0), length / 2 - 7, length - 300})
        {
            SCOPED_TRACE(at);
            const POINT origin = vertical ? POINT{at, 0} : POINT{0, at};
            const RECT visible{origin.x, origin.y, origin.x + 400, origin.y + 300};
            QoMemorySurface clipped(400, 300);
            QoMemorySurface full(400, 300);
            view->DrawConnectors(&clipped.dc, data, origin, &visible, false, true);
            view->DrawConnectors(&full.dc, data, origin, nullptr, false, true);
            const wxImage a = clipped.Image();
            const wxImage b = full.Image();
            ASSERT_EQ(a.GetWidth(), b.GetWidth());
            int differing = 0;
            int inked = 0;
            for (int y = 0; y < a.GetHeight(); ++y)
                for (int x = 0; x < a.GetWidth(); ++x)
                {
                    const bool same = a.GetRed(x, y) == b.GetRed(x, y) &&
                                      a.GetGreen(x, y) == b.GetGreen(x, y) &&
                                      a.GetBlue(x, y) == b.GetBlue(x, y);
                    differing += same ? 0 : 1;
                    inked +=
                        b.GetRed(x, y) != 255 || b.GetGreen(x, y) != 255 || b.GetBlue(x, y) != 255 ? 1 : 0;
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(inked, 100) << "the connectors cross the visible part";
            if (differing != 0)
            {
                a.SaveFile(QoPictureFolder() + "/connectors-clipped.png", wxBITMAP_TYPE_PNG);
                b.SaveFile(QoPictureFolder() + "/connectors-full.png", wxBITMAP_TYPE_PNG);
            }
        }
    }
}
