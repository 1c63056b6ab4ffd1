// The details pane over real models: the rows of a class, a property, an instance and a literal at the
// RDF and OWL levels, the column borders under the mouse, every in-place edit as one undo step of its
// action (judged by python3-rdflib where the graphs differ in form only), the type row of an instance
// with two classes, and the pane following the grid's focus item.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rdf/views/QoRDFView_Details_Graph.h"
#include "rdf/views/QoRDFView_Details_ViewBase.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"
#include "tests/rdf/views/GlobalsGridTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace
{

using Part = QoRDFView_Details_ViewBase::Part;

const char* const kPeople = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#"
         xmlns:owl="http://www.w3.org/2002/07/owl#"
         xmlns:ex="http://example.org/people#">
  <owl:Class rdf:about="http://example.org/people#A">
    <rdfs:label xml:lang="en">Class A</rdfs:label>
    <rdfs:comment>The first class</rdfs:comment>
  </owl:Class>
  <owl:Class rdf:about="http://example.org/people#B">
    <rdfs:comment>A comment far too long for the pane: it goes on and on about the class B, its members, their habits, their places and whatever else one might want to say about them in one long line.</rdfs:comment>
  </owl:Class>
  <owl:Class rdf:about="http://example.org/people#C"/>
  <owl:DatatypeProperty rdf:about="http://example.org/people#age">
    <rdfs:label>age</rdfs:label>
  </owl:DatatypeProperty>
  <owl:ObjectProperty rdf:about="http://example.org/people#knows"/>
  <rdf:Description rdf:about="http://example.org/people#x">
    <rdf:type rdf:resource="http://example.org/people#A"/>
    <rdf:type rdf:resource="http://example.org/people#B"/>
    <ex:age rdf:datatype="http://www.w3.org/2001/XMLSchema#int">42</ex:age>
    <ex:knows rdf:resource="http://example.org/people#y"/>
  </rdf:Description>
  <owl:Thing rdf:about="http://example.org/people#y">
    <rdfs:comment xml:lang="en">Why</rdfs:comment>
  </owl:Thing>
  <owl:Thing rdf:about="http://example.org/people#lonely"/>
  <rdf:Description rdf:about="http://example.org/people#z">
    <ex:knows rdf:resource="http://example.org/people#y"/>
  </rdf:Description>
</rdf:RDF>
)";

constexpr const char* kEx = "http://example.org/people#";

class DetailsTest : public GlobalsGridTest
{
protected:
    void TearDown() override
    {
        // The pane holds nodes of the model and the history refers to it: both go before it.
        graph.ShowNode(nullptr, QoRDFGUINode());
        if (graph.GetSafeHwnd())
            graph.DestroyWindow();
        view.undo.manager.ClearAll();
        GlobalsGridTest::TearDown();
    }

    void OpenAt(int32_t level, const std::string& name, const std::string& text)
    {
        StartAtLevel(level);
        Open(name, text);
        // The pane takes the frame's place; the grids keep working out of sight.
        upper.ShowWindow(SW_HIDE);
        lower.ShowWindow(SW_HIDE);
        ASSERT_TRUE(graph.Create(&frame, 0, 0, 500, 440, true, true, 1, false));
        graph.ShowWindow(SW_SHOW);
        upper.SetDetailsBar(&graph);
        lower.SetDetailsBar(&graph);
        QoPumpFor(30);
    }

    QoRDFResource Resource(const std::string& uri) const
    {
        return context->GetRepository()->FindResourceByText(QoString::FromUTF8(uri).c_str());
    }
    QoRDFGUINode NodeOf(const std::string& uri, int32_t type = 0) const
    {
        return QoRDFGUINode::Create(Resource(uri), type, 0);
    }
    void Show(const std::string& uri, int32_t type = 0)
    {
        graph.ShowNode(&view, NodeOf(uri, type));
        QoPumpFor(20);
    }

    QoRDFView_Details_ViewBase& Box() { return *graph.GetDetailsView(); }
    QoRelDispItem Item() { return graph.GetShownItem(); }
    std::string CellText(LONG part, LONG row)
    {
        return Utf8(Box().GetCellText(Item(), QoRelDispCell{part, row}).View());
    }
    using Cell = QoRelDispItemViewBase_Buffered::Cell;
    const Cell* CellAt(LONG part, LONG row)
    {
        QoRelDispItemViewBase_Buffered::RenderData* data = Box().GetRenderData(Item());
        return data ? data->FindCell(QoRelDispCell{part, row}) : nullptr;
    }
    // The row whose cell of the part shows the text; -1 when none does.
    LONG RowWith(LONG part, const std::string& text)
    {
        for (LONG row = 0; row < LONG(Box().GetRows().size()); ++row)
            if (CellText(part, row) == text)
                return row;
        return -1;
    }
    // The texts of the row's cells in the order they were laid out, "part:text" each.
    std::string RowText(LONG row)
    {
        std::string text;
        QoRelDispItemViewBase_Buffered::RenderData* data = Box().GetRenderData(Item());
        for (const Cell& cell : data->cells)
            if (cell.id.y == row)
            {
                text += (text.empty() ? "" : " | ") + std::to_string(cell.id.x) + ":";
                text +=
                    cell.type == QO_CELL_ICON ? (cell.handle ? "<icon>" : "<none>") : Utf8(cell.text.View());
            }
        return text;
    }
    std::vector<std::string> Triples() { return RDFShortTriples(context->GetRepository()); }
    std::string Graph() { return RDFPeer::NTriples(RDFPeer::ModelGraph(context->GetRepository())); }

    QoRDFView_Details_RenderingBase rendering;
    QoRDFView_Details_Graph graph{&rendering};
};

// The rows of each kind of node at the OWL level, the property table of an instance with its literal
// and resource values, and the placeholders of new entries.
TEST_F(DetailsTest, RowsOfEachKindAtTheOwlLevel)
{
    OpenAt(2, "people.rdf", kPeople);
    struct Case
    {
        const char* uri;
        std::vector<std::string> rows;
        bool table;
    } cases[] = {
        {"A",
         {"1:uri | 8:ex:A", "1:type | 5:Class", "1:label | 2:en | 8:Class A",
          "1:label | 2: | 8:edit to add new", "1:comment | 2: | 8:The first class",
          "1:comment | 2: | 8:edit to add new"},
         false},
        {"age",
         {"1:uri | 8:ex:age", "1:type | 5:Property", "1:label | 2: | 8:age",
          "1:label | 2: | 8:edit to add new", "1:comment | 2: | 8:edit to add new"},
         false},
        {"y",
         {"1:uri | 8:ex:y", "1:type | 5:Individual ( | 8:owl:Thing | 6:<icon> | 9:)",
          "1:label | 2: | 8:edit to add new", "1:comment | 2:en | 8:Why",
          "1:comment | 2: | 8:edit to add new", "1:Property | 8:Value"},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uri);
        Show(kEx + std::string(c.uri));
        ASSERT_NE(Item(), 0u);
        std::vector<std::string> rows;
        for (LONG row = 0; row < LONG(Box().GetRows().size()); ++row)
            rows.push_back(RowText(row));
        ASSERT_GE(rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(rows[i], c.rows[i]) << "row " << i;
        EXPECT_EQ(Box().GetMark(2) >= 0, c.table);
        EXPECT_EQ(Box().GetMark(0), Box().GetRowBottoms()[1]);
        // Every row starts where the one before ends, and the table covers the window's width.
        const QoRelDispItemViewBase_Buffered::RenderData* data = Box().GetRenderData(Item());
        EXPECT_GE(data->rect.right, 480);
        EXPECT_EQ(data->rect.bottom, Box().GetRowBottoms().back());
    }

    // The instance: its second class shown, its literal with the datatype and its resource object.
    Show(std::string(kEx) + "x");
    EXPECT_EQ(RowText(1), "1:type | 5:Individual ( | 8:ex:B | 6:<icon> | 9:)");
    const LONG age = RowWith(Part::PartCaption, "ex:age");
    ASSERT_GE(age, 0);
    EXPECT_EQ(RowText(age),
              "0:<icon> | 1:ex:age | 4:<icon> | 3:http://www.w3.org/2001/XMLSchema#int | 5:= | 8:42");
    EXPECT_TRUE(Box().GetRows()[size_t(age)].literal);
    const LONG knows = RowWith(Part::PartCaption, "ex:knows");
    ASSERT_GE(knows, 0);
    EXPECT_EQ(RowText(knows), "0:<icon> | 1:ex:knows | 8:ex:y | 6:<icon>");
    // The arrow sits at the bottom left of its value, inside the value's left margin.
    const Cell* value = CellAt(Part::PartValue, knows);
    const Cell* arrow = CellAt(Part::PartArrow, knows);
    ASSERT_TRUE(value && arrow);
    EXPECT_EQ(arrow->elementRect.left, value->elementRect.left);
    EXPECT_EQ(arrow->elementRect.bottom, value->elementRect.bottom - 3);
    // Captions are cut at the first column, values start there.
    EXPECT_EQ(CellAt(Part::PartCaption, 0)->elementRect.right, Box().GetColumn1());
    EXPECT_EQ(CellAt(Part::PartValue, 0)->elementRect.left, Box().GetColumn1());
    EXPECT_EQ(CellAt(Part::PartLanguage, 2)->elementRect.right, Box().GetColumn1() + Box().GetColumn2());

    // Tab goes through the editable text and combo cells in order, and back.
    Show(std::string(kEx) + "A");
    std::vector<std::string> order;
    for (QoRelDispCell cell = Box().NextCell(Item(), Box().GetNoCell()); cell != Box().GetNoCell();
         cell = Box().NextCell(Item(), cell))
        order.push_back(std::to_string(cell.x) + "," + std::to_string(cell.y));
    EXPECT_EQ(order,
              (std::vector<std::string>{"8,0", "2,2", "8,2", "2,3", "8,3", "2,4", "8,4", "2,5", "8,5"}));
    EXPECT_EQ(Box().PreviousCell(Item(), QoRelDispCell{8, 0}), Box().GetNoCell());
    EXPECT_EQ(Box().PreviousCell(Item(), QoRelDispCell{2, 2}), (QoRelDispCell{8, 0}));

    // A text cut at its column shows whole in a data tip; one that fits has none. A long value widens
    // the box instead.
    const int column1 = Box().GetColumn1();
    Box().SetColumn1(20);
    Show(std::string(kEx) + "B");
    const LONG comment = RowWith(Part::PartCaption, "comment");
    ASSERT_GE(comment, 0);
    const CRect caption(CellAt(Part::PartCaption, comment)->elementRect);
    QoString tip, title;
    int tipIcon = 0;
    COLORREF ink = 0, back = 0;
    QoRelDispRenderItemDataBase* data = Box().GetRenderData(Item());
    ASSERT_TRUE(Box().GetDataTipText(Item(), data, caption.CenterPoint(), tip, title, tipIcon, ink, back));
    EXPECT_EQ(Utf8(tip.View()), "comment");
    const CRect longText(CellAt(Part::PartValue, comment)->elementRect);
    EXPECT_FALSE(Box().HasDataTip(Item(), data, longText.CenterPoint()));
    EXPECT_GT(data->rect.right, 500) << "the long comment widens the box";
    Box().SetColumn1(column1);

    // A literal: its text as the name, the kind "Literal", no labels.
    Show(std::string(kEx) + "x");
    const QoRDFGUINode literal = Box().GetRows()[size_t(age)].object;
    graph.ShowNode(&view, literal);
    EXPECT_EQ(RowText(1), "1:type | 5:Literal");
    EXPECT_EQ(Box().GetRows().size(), 2u);
    EXPECT_EQ(Box().GetMark(2), -1);

    // An instance without a class: the kind, an empty combo box, no arrow, ")".
    Show(std::string(kEx) + "z", QO_NODE_INDIVIDUAL);
    const std::string lonely = RowText(1);
    EXPECT_NE(lonely.find("5:Individual ("), std::string::npos) << lonely;
    EXPECT_EQ(lonely.find("6:"), std::string::npos) << lonely;
}

// At the RDF level the box has the URI row and the label and comment rows only: no kind, no class
// and no property table, though the type row keeps its number.
TEST_F(DetailsTest, RdfLevelShowsNoTypeRowOrTable)
{
    OpenAt(0, "people.rdf", kPeople);
    Show(std::string(kEx) + "x");
    ASSERT_NE(Item(), 0u);
    EXPECT_EQ(RowText(0), "1:uri | 8:ex:x");
    EXPECT_EQ(RowText(1), "");
    EXPECT_EQ(Box().GetRowBottoms()[1], Box().GetRowBottoms()[0]) << "the type row has no height";
    EXPECT_EQ(Box().GetMark(2), -1);
    EXPECT_EQ(RowWith(Part::PartCaption, "Property"), -1);
}

// foaf.rdf: the labels and comments of a few terms are those python3-rdflib reads from the file.
TEST_F(DetailsTest, FoafTermsAgainstRdflib)
{
    const std::string path = std::string(QO_TESTDATA_DIR) + "/ontologies/foaf.rdf";
    if (!std::ifstream(path) || !PythonPeer::Available())
        QO_SKIP_OR_FAIL_UNDER_CI() << "foaf.rdf or python3-rdflib is not there";
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    OpenAt(2, "foaf.rdf", text.str());
    const std::vector<std::string> terms = {"Person", "knows", "name", "Document"};
    static const char program[] = R"PY(
import rdflib
g = rdflib.Graph().parse(bytes.fromhex(lines[0]).decode('utf-8'), format='xml')
RDFS = rdflib.RDFS
for term in lines[1:]:
    s = rdflib.URIRef('http://xmlns.com/foaf/0.1/' + term)
    labels = sorted(str(o) for o in g.objects(s, RDFS.label))
    comments = sorted(str(o) for o in g.objects(s, RDFS.comment))
    print(hexunits('\x1f'.join(labels)) + ' ' + hexunits('\x1f'.join(comments)))
)PY";
    std::vector<std::string> input = {RDFPeer::Hex(path)};
    input.insert(input.end(), terms.begin(), terms.end());
    const std::vector<std::string> peer = PythonPeer::Run(program, input);
    ASSERT_EQ(peer.size(), terms.size());
    for (size_t i = 0; i < terms.size(); ++i)
    {
        SCOPED_TRACE(terms[i]);
        Show("http://xmlns.com/foaf/0.1/" + terms[i]);
        ASSERT_NE(Item(), 0u);
        std::vector<std::string> labels, comments;
        for (LONG row = 0; row < LONG(Box().GetRows().size()); ++row)
        {
            const QoRDFView_Details_ViewBase::Row& record = Box().GetRows()[size_t(row)];
            if (record.text.IsNull() || record.text->IsPlaceholder())
                continue;
            (CellText(Part::PartCaption, row) == "label" ? labels : comments)
                .push_back(CellText(Part::PartValue, row));
        }
        std::sort(labels.begin(), labels.end());
        std::sort(comments.begin(), comments.end());
        auto join = [](const std::vector<std::string>& texts)
        {
            std::string all;
            for (const std::string& t : texts)
                all += (all.empty() ? "" : "\x1f") + t;
            return all;
        };
        const size_t space = peer[i].find(' ');
        EXPECT_EQ(join(labels), Utf8(PythonPeer::UnitsFromHex(peer[i].substr(0, space))));
        EXPECT_EQ(join(comments), Utf8(PythonPeer::UnitsFromHex(peer[i].substr(space + 1))));
        EXPECT_EQ(CellText(Part::PartValue, 0), "foaf:" + terms[i]);
    }
}

// Each edit runs its action in one undo step: the statements it adds and removes, one entry of the
// history, undo giving back a graph that rdflib finds isomorphic to the one before. An edit to the
// text the cell shows runs nothing.
TEST_F(DetailsTest, EachEditIsOneUndoStep)
{
    OpenAt(2, "people.rdf", kPeople);
    // clang-format off
    struct Case
    {
        const char* name;
        const char* uri;
        LONG part;
        // The row: the one whose cell of the part shows this text, or the row number.
        const char* rowText;
        LONG row;
        const char16_t* text;
        std::vector<std::string> diff;
    } cases[] = {
        {"rename", "A", Part::PartValue, nullptr, 0, u"http://example.org/people#Alpha",
         {"+ ex:Alpha rdf:type owl:Class", "+ ex:Alpha rdfs:comment \"The first class\"",
          "+ ex:Alpha rdfs:label \"Class A\"@en", "+ ex:x rdf:type ex:Alpha", "- ex:A rdf:type owl:Class",
          "- ex:A rdfs:comment \"The first class\"", "- ex:A rdfs:label \"Class A\"@en",
          "- ex:x rdf:type ex:A"}},
        {"label text", "A", Part::PartValue, "Class A", -1, u"Klasse A",
         {"+ ex:A rdfs:label \"Klasse A\"@en", "- ex:A rdfs:label \"Class A\"@en"}},
        {"label language", "A", Part::PartLanguage, "en", -1, u"de",
         {"+ ex:A rdfs:label \"Class A\"@de", "- ex:A rdfs:label \"Class A\"@en"}},
        {"new label", "A", Part::PartValue, "edit to add new", -1, u"Alpha", {"+ ex:A rdfs:label \"Alpha\""}},
        {"comment", "y", Part::PartValue, "Why", -1, u"Because",
         {"+ ex:y rdfs:comment \"Because\"@en", "- ex:y rdfs:comment \"Why\"@en"}},
        {"literal value", "x", Part::PartValue, "42", -1, u"43",
         {"+ ex:x ex:age \"43\"^^xsd:int", "- ex:x ex:age \"42\"^^xsd:int"}},
        {"resource object", "x", Part::PartValue, "ex:y", -1, u"http://example.org/people#lonely",
         {"+ ex:x ex:knows ex:lonely", "- ex:x ex:knows ex:y"}},
        // Only the class the row shows is replaced: the instance keeps its other class.
        {"type row", "x", Part::PartValue, nullptr, 1, u"http://example.org/people#C",
         {"+ ex:x rdf:type ex:C", "- ex:x rdf:type ex:B"}},
        // A choice of the combo box names the resource as the document shows it.
        {"class by its shown name", "x", Part::PartValue, nullptr, 1, u"ex:C",
         {"+ ex:x rdf:type ex:C", "- ex:x rdf:type ex:B"}},
        // An instance without a class gets one.
        {"first class", "z", Part::PartValue, nullptr, 1, u"http://example.org/people#C",
         {"+ ex:z rdf:type ex:C"}},
    };
    // clang-format on
    RDFPeer::IsomorphismBatch batch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Show(kEx + std::string(c.uri));
        const LONG row = c.rowText ? RowWith(c.part, c.rowText) : c.row;
        ASSERT_GE(row, 0);
        const QoRelDispCell cell{c.part, row};
        ASSERT_TRUE(Box().IsCellEditable(Item(), cell));
        const std::vector<std::string> before = Triples();
        const std::string graphBefore = Graph();
        const int32_t steps = view.undo.manager.GetUndoDepth();

        // The text shown runs nothing (a placeholder shows none of its own).
        if (!c.rowText || std::string(c.rowText) != "edit to add new")
        {
            EXPECT_FALSE(Box().CommitCell(Item(), cell, Box().GetCellText(Item(), cell)));
            EXPECT_EQ(view.undo.manager.GetUndoDepth(), steps);
        }
        EXPECT_TRUE(Box().CommitCell(Item(), cell, QoString(c.text))) << Utf8(QoString(c.text).View());
        EXPECT_EQ(view.messages, std::vector<std::string>());
        view.messages.clear();
        EXPECT_EQ(RDFDiff(before, Triples()), c.diff);
        EXPECT_EQ(view.undo.manager.GetUndoDepth(), steps + 1);
        // The pane shows the edited node rebuilt.
        EXPECT_NE(Item(), 0u);
        ASSERT_TRUE(view.undo.Undo());
        graph.RefreshShownNode();
        EXPECT_EQ(Triples(), before);
        batch.Add(c.name, graphBefore, Graph());
    }
    if (PythonPeer::Available())
    {
        EXPECT_EQ(batch.Failures(), std::vector<std::string>());
    }
}

// The type row of an instance with two classes: the edit changes the class shown and leaves the
// other, by the mouse and the keyboard as the user does it.
TEST_F(DetailsTest, TypeRowEditByRealInput)
{
    OpenAt(2, "people.rdf", kPeople);
    Show(std::string(kEx) + "x");
    const Cell* cls = CellAt(Part::PartValue, 1);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(Utf8(cls->text.View()), "ex:B");
    // The combo boxes offer the classes for the class, the datatypes for a literal's datatype.
    auto offered = [&](LONG part, LONG row, const std::string& text)
    {
        Box().FillCellChoices(Item(), QoRelDispCell{part, row});
        for (const QoString& choice : Box().GetChoices())
            if (Utf8(choice.View()) == text)
                return true;
        return false;
    };
    EXPECT_TRUE(offered(Part::PartValue, 1, "ex:C"));
    EXPECT_FALSE(offered(Part::PartValue, 1, "ex:age"));
    const LONG age = RowWith(Part::PartCaption, "ex:age");
    ASSERT_GE(age, 0);
    EXPECT_GT(Box().FillCellChoices(Item(), QoRelDispCell{Part::PartDatatype, age}), 30);

    const std::vector<std::string> before = Triples();
    const CRect rect(cls->elementRect);
    QoMovePointerTo(input, graph, CPoint(rect.left + 12, rect.CenterPoint().y));
    input.MouseDblClick();
    QoPumpUntil([&] { return graph.QoRelDisp::IsEditing(); }, 2000);
    ASSERT_TRUE(graph.QoRelDisp::IsEditing());
    CWnd* editor = CWnd::GetFocus();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(u"http://example.org/people#C");
    input.Char(WXK_RETURN);
    QoPumpUntil([&] { return !graph.QoRelDisp::IsEditing(); }, 2000);
    EXPECT_EQ(RDFDiff(before, Triples()),
              (std::vector<std::string>{"+ ex:x rdf:type ex:C", "- ex:x rdf:type ex:B"}));
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), 1);
    ASSERT_NE(Item(), 0u);
    EXPECT_EQ(CellText(Part::PartValue, 1), "ex:C");
}

// Typed into the pane: a label's text replaced, Tab commits it and opens the next cell, the language of
// the new label's placeholder; Tab again leaves that unchanged without a step and opens the
// placeholder's text, where Enter adds the label typed. One undo step for each change, undone in turn.
TEST_F(DetailsTest, LabelsTypedWithTabBetweenTheCells)
{
    OpenAt(2, "people.rdf", kPeople);
    Show(std::string(kEx) + "A");
    const LONG label = RowWith(Part::PartValue, "Class A");
    ASSERT_GE(label, 0);
    EXPECT_EQ(RowWith(Part::PartValue, "edit to add new"), label + 1);
    const std::vector<std::string> before = Triples();
    const CRect rect(CellAt(Part::PartValue, label)->elementRect);
    QoMovePointerTo(input, graph, CPoint(rect.left + 12, rect.CenterPoint().y));
    input.MouseDblClick();
    ASSERT_TRUE(QoPumpUntil([&] { return graph.QoRelDisp::IsEditing(); }));
    input.Char('A', wxMOD_CONTROL);
    input.Text("Klasse");
    QoPumpFor(30);
    input.Char(WXK_TAB);
    ASSERT_TRUE(QoPumpUntil([&] { return view.undo.manager.GetUndoDepth() == 1; }));
    ASSERT_TRUE(QoPumpUntil([&] { return graph.QoRelDisp::IsEditing(); })) << "Tab opens the next cell";
    // The language's editor is a combo box, the text's an edit field: the focus moves between them.
    ASSERT_TRUE(QoPumpUntil([&] { return CWnd::GetFocus() != nullptr && CWnd::GetFocus() != &graph; }));
    const CWnd* language = CWnd::GetFocus();
    input.Char(WXK_TAB);
    ASSERT_TRUE(QoPumpUntil(
        [&]
        {
            const CWnd* focus = CWnd::GetFocus();
            return graph.QoRelDisp::IsEditing() && focus != nullptr && focus != language && focus != &graph;
        }));
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), 1) << "an unchanged cell makes no step";
    input.Text("Alpha");
    QoPumpFor(30);
    input.Char(WXK_RETURN);
    ASSERT_TRUE(QoPumpUntil([&] { return !graph.QoRelDisp::IsEditing(); }));
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), 2);
    EXPECT_EQ(RDFDiff(before, Triples()),
              (std::vector<std::string>{"+ ex:A rdfs:label \"Alpha\"", "+ ex:A rdfs:label \"Klasse\"@en",
                                        "- ex:A rdfs:label \"Class A\"@en"}));
    EXPECT_EQ(view.messages, std::vector<std::string>());
    ASSERT_TRUE(view.undo.Undo());
    EXPECT_EQ(RDFDiff(before, Triples()), (std::vector<std::string>{"+ ex:A rdfs:label \"Klasse\"@en",
                                                                    "- ex:A rdfs:label \"Class A\"@en"}));
    ASSERT_TRUE(view.undo.Undo());
    EXPECT_EQ(Triples(), before);
}

// A press on the switch icon of a literal turns a typed literal into a plain one and back into a
// typed one, one undo step each; a double click on a reference arrow shows its resource in the
// detail diagram.
TEST_F(DetailsTest, SwitchIconAndReferenceArrow)
{
    OpenAt(2, "people.rdf", kPeople);
    Show(std::string(kEx) + "x");
    auto press = [&](LONG part, const char* caption, bool twice)
    {
        const LONG row = RowWith(Part::PartCaption, caption);
        EXPECT_GE(row, 0);
        const Cell* cell = CellAt(part, row);
        EXPECT_NE(cell, nullptr);
        if (cell == nullptr)
            return false;
        const POINT point = CRect(cell->elementRect).CenterPoint();
        return twice ? Box().OnLButtonDblClk(Item(), 0, point)
                     : Box().OnLButtonDown(Item(), MK_LBUTTON, point);
    };
    const std::vector<std::string> before = Triples();
    EXPECT_TRUE(press(Part::PartSwitch, "ex:age", false));
    EXPECT_EQ(RDFDiff(before, Triples()),
              (std::vector<std::string>{"+ ex:x ex:age \"42\"", "- ex:x ex:age \"42\"^^xsd:int"}));
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), 1);
    EXPECT_EQ(RowText(RowWith(Part::PartCaption, "ex:age")),
              "0:<icon> | 1:ex:age | 4:<icon> | 2: | 5:= | 8:42");
    EXPECT_TRUE(press(Part::PartSwitch, "ex:age", false));
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), 2);
    const std::string typed = RowText(RowWith(Part::PartCaption, "ex:age"));
    EXPECT_NE(typed.find("| 3:"), std::string::npos) << typed;

    view.details.clear();
    EXPECT_TRUE(press(Part::PartArrow, "ex:knows", true));
    ASSERT_EQ(view.details.size(), 1u);
    EXPECT_EQ(Utf8(view.details.back()->GetDisplayText().View()), "ex:y");
}

// The column borders: a press 1 pixel from a border starts a drag, 2 pixels do not; border 0 sets
// the first column, borders 1 and 2 the second, never below 30.
TEST_F(DetailsTest, ColumnBorderDrags)
{
    OpenAt(2, "people.rdf", kPeople);
    Show(std::string(kEx) + "x");
    const LONG c1 = Box().GetColumn1();
    const LONG c12 = c1 + Box().GetColumn2();
    const LONG inHeader = Box().GetRowBottoms()[0] / 2;
    const LONG inLabels = (Box().GetMark(0) + Box().GetMark(1)) / 2;
    const LONG inTable = (Box().GetMark(1) + Box().GetMark(2)) / 2 + 2;
    struct Case
    {
        LONG x, y;
        int border;
    } hits[] = {
        {c1, inHeader, 0},      {c1 - 1, inHeader, 0}, {c1 + 1, inLabels, 0},  {c1 + 2, inHeader, -1},
        {c1 - 2, inHeader, -1}, {c12, inHeader, -1},   {c12 + 1, inLabels, 1}, {c12 - 2, inLabels, -1},
        {c12, inTable, 2},      {c1, inTable, -1},
    };
    {
        const POINT content = graph.ToContent(POINT{0, 0});
        EXPECT_EQ(content.x, 0);
        EXPECT_EQ(content.y, 0);
    }
    for (const Case& c : hits)
        EXPECT_EQ(graph.HitColumnBorder(POINT{c.x, c.y}), c.border) << c.x << "," << c.y;

    // By the mouse: 2 pixels off starts nothing, 1 pixel off drags the border with the pointer. The
    // presses are further apart in time than a double click.
    for (LONG off : {2, 1})
    {
        SCOPED_TRACE(off);
        QoPumpFor(700);
        QoMovePointerTo(input, graph, CPoint(c12 + off, inLabels));
        input.MouseDown();
        QoPumpFor(30);
        EXPECT_EQ(graph.IsColumnDragging(), off == 1);
        if (off == 1)
        {
            QoMovePointerTo(input, graph, CPoint(c12 + 40, inLabels));
            QoPumpFor(30);
            EXPECT_EQ(Box().GetColumn2(), c12 + 40 - c1);
            // Left of the first column's edge the second column stays 30 wide.
            QoMovePointerTo(input, graph, CPoint(c1 + 3, inLabels));
            QoPumpFor(30);
            EXPECT_EQ(Box().GetColumn2(), 30);
            EXPECT_EQ(CellAt(Part::PartLanguage, 2)->elementRect.right, c1 + 30) << "laid out again";
        }
        input.MouseUp();
        QoPumpFor(30);
        EXPECT_FALSE(graph.IsColumnDragging());
    }
    const int second = Box().GetColumn2();
    QoPumpFor(700);
    QoMovePointerTo(input, graph, CPoint(c1, inHeader));
    input.MouseDown();
    QoPumpFor(20);
    QoMovePointerTo(input, graph, CPoint(c1 + 25, inHeader));
    input.MouseUp();
    QoPumpFor(30);
    EXPECT_EQ(Box().GetColumn1(), c1 + 25);
    EXPECT_EQ(Box().GetColumn2(), second);
    Box().SetColumn2(3);
    EXPECT_EQ(Box().GetColumn2(), 30);
}

// The pane follows the focus item of the grid, and after its resource is deleted it is empty at the
// next refresh; a failed edit leaves the model and the history as they were.
TEST_F(DetailsTest, FollowsTheGridAndTheModel)
{
    OpenAt(2, "people.rdf", kPeople);
    const int32_t a = RowOf(upper, std::string(kEx) + "A");
    const int32_t b = RowOf(upper, std::string(kEx) + "C");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    upper.SelectOnly(QoGridCellPos{2, a}, false);
    upper.NotifyDetailsBar();
    EXPECT_EQ(graph.GetRDFView(), &view);
    EXPECT_EQ(CellText(Part::PartValue, 0), "ex:A");
    upper.SelectOnly(QoGridCellPos{2, b}, false);
    upper.NotifyDetailsBar();
    EXPECT_EQ(CellText(Part::PartValue, 0), "ex:C");

    // An empty rename is refused by the action: nothing changes.
    const std::vector<std::string> before = Triples();
    EXPECT_FALSE(Box().CommitCell(Item(), QoRelDispCell{Part::PartValue, 0}, QoString()));
    EXPECT_EQ(Triples(), before);
    EXPECT_EQ(view.undo.manager.GetUndoDepth(), 0);
    view.messages.clear();

    // Deleted elsewhere: the next refresh empties the pane.
    ASSERT_TRUE(view.RunActionAt(graph.GetShownNode(), 0, QoString(), true))
        << ::testing::PrintToString(view.messages);
    graph.RefreshShownNode();
    EXPECT_EQ(Item(), 0u);
    EXPECT_TRUE(rendering.GetRenderData().empty());
    graph.ShowNode(nullptr, QoRDFGUINode());
    EXPECT_EQ(graph.GetRDFView(), nullptr);
}

} // namespace
