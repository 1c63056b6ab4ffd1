// The list actions and the predicate and object actions on small documents: the triples each adds
// and removes, what it leaves for the view to select, undo back to the exact snapshot and redo to the
// one after; the refusals (imported statements, malformed lists, drops outside the list, a first
// member without its statement, blank-node predicates) leave the model as it was.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFListActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "resources/resource.h"
#include "tests/rdf/editing/RDFEditActionSupport.h"

using namespace qordf_actions;

namespace
{

const char* const Lists = R"(
ex:A a owl:Class
ex:B a owl:Class
ex:C a owl:Class
ex:U a owl:Class
ex:U owl:unionOf _:l1
_:l1 rdf:first ex:A
_:l1 rdf:rest _:l2
_:l2 rdf:first ex:B
_:l2 rdf:rest _:l3
_:l3 rdf:first ex:C
_:l3 rdf:rest rdf:nil
ex:E a owl:Class
ex:E owl:intersectionOf rdf:nil
ex:Bad a owl:Class
ex:Bad owl:unionOf _:c1
_:c1 rdf:first ex:A
_:c1 rdf:rest _:c2
_:c2 rdf:first ex:B
_:c2 rdf:rest _:c1
ex:Open a owl:Class
ex:Open owl:unionOf _:o1
_:o1 rdf:first ex:A
_:o1 rdf:rest "end"
ex:x a ex:A
ex:x ex:p ex:y
ex:x ex:p ex:z
ex:x ex:p _:anon
_:anon a ex:B
ex:x ex:d "v"
ex:y a ex:A
ex:z a ex:A
ex:p a owl:ObjectProperty
ex:d a owl:DatatypeProperty
ex:w ex:p _:shared
ex:x ex:p _:shared
ex:S a owl:Class
ex:S rdfs:subClassOf ex:A
ex:T a owl:Class
ex:T a ex:A
)";

// A class whose union list comes from an imported document.
const char* const ImportedList = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
  <owl:Class rdf:about="http://example.org/g#Shared">
    <owl:unionOf rdf:parseType="Collection">
      <owl:Class rdf:about="http://example.org/g#A"/>
      <owl:Class rdf:about="http://example.org/g#B"/>
    </owl:unionOf>
  </owl:Class>
</rdf:RDF>
)";

} // namespace

// Holds the list reader and the import setup; the object action tests derive from it to use the
// same helpers.
class RDFListActionsTest : public RDFEditActionTestBase
{
protected:
    // The members of the list that the resource's statement with the predicate holds, in order.
    std::vector<std::string> Members(const std::string& local, const char16_t* predicate)
    {
        std::vector<std::string> members;
        const QoRDFResource owner = G(local);
        // The key statement has a predicate and no object, so the lookup matches by predicate,
        // whatever the object is.
        auto at = owner.GetStatements().find(QoRDFStatement(QoRDFResource(predicate)));
        // A missing statement and a list whose cells cannot be collected come back as one entry in
        // parentheses, so a comparison with expected members fails and its message shows the
        // cause.
        if (at == owner.GetStatements().end())
            return {"(no statement)"};
        std::vector<QoRDFResource> cells;
        if (!CollectListCells(at->GetObjectIfResource(), cells))
            return {"(malformed)"};
        for (const QoRDFResource& cell : cells)
            members.push_back(RDFShortTerm(GetListCell(cell).first.GetObject()));
        return members;
    }
    // The list of ex:Shared sits in the imported document alone, while ex:A and ex:B are declared
    // in both. main.rdf names the other file by its URL, so both are written before the load. The
    // method returns void, as ASSERT_TRUE requires.
    void LoadWithImport(QoRDFLanguageLevel level)
    {
        Write("imported.rdf", ImportedList);
        Write("main.rdf", std::string(R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
  <owl:Ontology rdf:about="http://example.org/g">
    <owl:imports rdf:resource=")") +
                              URL("imported.rdf") + R"("/>
  </owl:Ontology>
  <owl:Class rdf:about="http://example.org/g#A"/>
  <owl:Class rdf:about="http://example.org/g#B"/>
</rdf:RDF>
)");
        StartAtLevel(level);
        ASSERT_TRUE(Load("main.rdf", QoRDFNotation::RDFXML, 1).loaded);
    }
    static const std::vector<std::string> UnionABC;
};

const std::vector<std::string> RDFListActionsTest::UnionABC = {"ex:A", "ex:B", "ex:C"};

using RDF = QoRDFVocabularyRDF;
using OWL = QoRDFVocabularyOWL;

// Seven appends run against one loaded graph, so each case must leave it as it found it; the undo
// at the end of the loop does that.
TEST_F(RDFListActionsTest, AppendToEmptyAndFilledLists)
{
    LoadTriples(Lists, 3);
    struct Case
    {
        const char* name;
        const char* top;
        // A row is written as type/kind: 6/41 is the row of type 6 and kind 41,
        // owl:intersectionOf, and 6/40 is owl:unionOf.
        const char* row;
        std::function<QoRDFGUIActionImpl*(const QoRDFGUINode&)> make;
        int32_t category;
        int32_t commandId;
        std::vector<std::string> diff;
        std::vector<std::string> members;
        const char16_t* predicate;
    };
    // Blank nodes print as _:b, so the diffs compare counts of equal lines. Appending to U turns
    // the last cell's rdf:rest from rdf:nil to the new cell, and the new cell ends in rdf:nil: the
    // rdf:nil line stays and one more _:b rdf:rest _:b appears. E has no cell to extend, so its
    // owl:intersectionOf statement is exchanged for one that points at the new cell.
    const Case cases[] = {
        {"class into rdf:nil",
         "E",
         "6/41",
         [](const QoRDFGUINode& n) { return new ListAppendClass(n); },
         1,
         15567,
         {"+ _:b rdf:first owl:Class", "+ _:b rdf:rest rdf:nil", "+ ex:E owl:intersectionOf _:b",
          "- ex:E owl:intersectionOf rdf:nil"},
         {"owl:Class"},
         OWL::psz_intersectionOf},
        {"class behind three",
         "U",
         "6/40",
         [](const QoRDFGUINode& n) { return new ListAppendClass(n); },
         1,
         15567,
         {"+ _:b rdf:first owl:Class", "+ _:b rdf:rest _:b"},
         {"ex:A", "ex:B", "ex:C", "owl:Class"},
         OWL::psz_unionOf},
        {"property",
         "U",
         "6/40",
         [](const QoRDFGUINode& n) { return new ListAppendProperty(n); },
         1,
         15568,
         {"+ _:b rdf:first owl:ObjectProperty", "+ _:b rdf:rest _:b"},
         {"ex:A", "ex:B", "ex:C", "owl:ObjectProperty"},
         OWL::psz_unionOf},
        {"instance",
         "E",
         "6/41",
         [](const QoRDFGUINode& n) { return new ListAppendInstance(n); },
         1,
         15570,
         {"+ _:b rdf:first owl:Thing", "+ _:b rdf:rest rdf:nil", "+ ex:E owl:intersectionOf _:b",
          "- ex:E owl:intersectionOf rdf:nil"},
         {"owl:Thing"},
         OWL::psz_intersectionOf},
        {"anonymous class",
         "E",
         "6/41",
         [](const QoRDFGUINode& n) { return new ListAppendAnonymousClass(n); },
         0,
         15585,
         {"+ _:b rdf:first _:b", "+ _:b rdf:rest rdf:nil", "+ _:b rdf:type owl:Class",
          "+ ex:E owl:intersectionOf _:b", "- ex:E owl:intersectionOf rdf:nil"},
         {"_:b"},
         OWL::psz_intersectionOf},
        {"restriction",
         "U",
         "6/40",
         [](const QoRDFGUINode& n) { return new ListAppendRestriction(n); },
         1,
         15586,
         {"+ _:b owl:onProperty owl:ObjectProperty", "+ _:b rdf:first _:b", "+ _:b rdf:rest _:b",
          "+ _:b rdf:type owl:Restriction"},
         {"ex:A", "ex:B", "ex:C", "_:b"},
         OWL::psz_unionOf},
        {"literal",
         "E",
         "6/41",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_list_append_literal(n); },
         1,
         15593,
         {"+ _:b rdf:first \"\"", "+ _:b rdf:rest rdf:nil", "+ ex:E owl:intersectionOf _:b",
          "- ex:E owl:intersectionOf rdf:nil"},
         {"\"\""},
         OWL::psz_intersectionOf},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoRDFGUIAction action(c.make(Find(c.top, c.row)));
        EXPECT_EQ(action->GetCategory(), c.category);
        EXPECT_EQ(action->commandId, c.commandId);
        EXPECT_FALSE(action->NeedsValue());
        const std::vector<std::string> before = Members(c.top, c.predicate);
        // RunAndCheck ends with the action undone, so the redo below brings the new member back
        // for the check, and the last undo restores the list for the next case.
        RunAndCheck(action, c.diff);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Members(c.top, c.predicate), c.members);
        ASSERT_FALSE(action->created.empty());
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Members(c.top, c.predicate), before);
    }
}

// The three appends are not undone: the last one meets a list of U that already has four members.
TEST_F(RDFListActionsTest, WhatTheAppendsLeaveSelected)
{
    LoadTriples(Lists, 3);
    QoRDFGUIAction restriction(new ListAppendRestriction(Find("U", "6/40")));
    ASSERT_TRUE(Run(restriction).succeeded);
    ASSERT_EQ(restriction->created.size(), 3u);
    // Three entries for one new member: the first two are equal, and the third is
    // owl:ObjectProperty, the object the append gives to owl:onProperty.
    EXPECT_TRUE(restriction->created[0] == restriction->created[1]);
    EXPECT_EQ(RDFShortTerm(restriction->created[2]), "owl:ObjectProperty");
    EXPECT_EQ(G("U").GetStatements().begin()->GetObjectKind(), QoRDFStatement::OBJECT_RESOURCE);

    QoRDFGUIAction literal(new QoRDFGUIActionImpl_list_append_literal(Find("E", "6/41")));
    ASSERT_TRUE(Run(literal).succeeded);
    ASSERT_EQ(literal->created.size(), 1u);
    // For a literal member the entry is the rdf:first statement of the new cell, because the value
    // is no resource that could be named by itself.
    const QoRDFStatement first(literal->created[0]);
    EXPECT_EQ(RDFShortTerm(first.GetPredicate()), "rdf:first");
    EXPECT_EQ(first.GetObjectKind(), QoRDFStatement::OBJECT_LITERAL);

    QoRDFGUIAction anonymous(new ListAppendAnonymousClass(Find("U", "6/40")));
    ASSERT_TRUE(Run(anonymous).succeeded);
    ASSERT_EQ(anonymous->created.size(), 1u);
    EXPECT_EQ(QoRDFResource::Of(anonymous->created[0]).GetKind(), QoRDFResource::KIND_ANONYMOUS);
}

// Bad goes from _:c1 to _:c2 and back, so the walk over the cells has to end on a repeated cell.
// Both refusals carry the same message id as an append to an imported list.
TEST_F(RDFListActionsTest, AppendRefusesMalformedAndImportedLists)
{
    LoadTriples(Lists, 3);
    // A cycle and an rdf:rest with a literal: the walk never reaches rdf:nil.
    RunAndRefuse(QoRDFGUIAction(new ListAppendClass(Find("Bad", "6/40"))), IDS_RDF_EDIT_IMPORTED_STATEMENT);
    RunAndRefuse(QoRDFGUIAction(new ListAppendClass(Find("Open", "6/40"))), IDS_RDF_EDIT_IMPORTED_STATEMENT);
}

// The refusal depends on where the list's own statements come from: the owner's statement and the
// cells are imported, although both members are declared in the main document too.
TEST_F(RDFListActionsTest, AppendToAnImportedListIsRefused)
{
    LoadWithImport(3);
    RunAndRefuse(QoRDFGUIAction(new ListAppendClass(Find("Shared", "6/40"))),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_list_append_literal(Find("Shared", "6/40"))),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT);
}

TEST_F(RDFListActionsTest, MoveReordersMembersInPlace)
{
    LoadTriples(Lists, 3);
    struct Case
    {
        size_t dragged;
        int target; // -1: no target resource
        std::vector<std::string> order;
    };
    // The moved row ends up in front of the row it is dropped on, or last when there is no target.
    // Dragging 0 onto 2 takes out ex:A, leaves ex:B and ex:C, and puts ex:A before ex:C.
    const Case cases[] = {
        {2, 0, {"ex:C", "ex:A", "ex:B"}},
        {0, 2, {"ex:B", "ex:A", "ex:C"}},
        {0, -1, {"ex:B", "ex:C", "ex:A"}},
        {1, 1, {"ex:A", "ex:B", "ex:C"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.dragged << " onto " << c.target);
        const QoRDFGUINode list = Find("U", "6/40");
        const QoRDFGUINodeList rows = list->GetChildGroupC();
        ASSERT_EQ(rows.size(), 3u);
        QoRDFGUIAction move(new QoRDFGUIActionImpl_move_list_item(rows[c.dragged]));
        EXPECT_EQ(move->GetCategory(), QO_ACTION_MOVE);
        EXPECT_TRUE(move->NeedsValue());
        EXPECT_FALSE(IsListedInMenu(move));
        // Without a target the node is null, so its resource is asked of the handle with a dot
        // below, not through ->, which would need an object.
        const QoRDFGUINode target = c.target < 0 ? QoRDFGUINode() : rows[c.target];
        const std::string before = Snapshot();
        const QoRDFActionRun run =
            RunRDFGUIAction(move, &undo, 0, QoRDFActionPath::Drop, QoSymbol(), target, target.GetResource());
        ASSERT_TRUE(run.succeeded);
        EXPECT_EQ(Members("U", OWL::psz_unionOf), c.order);
        // The cells stay; only their members change.
        EXPECT_EQ(GTriples().size(), RDFShortTriples(Repository()).size());
        // The row dropped onto itself must also succeed and leave a step to undo, though its order
        // does not change.
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Members("U", OWL::psz_unionOf), c.order);
        ASSERT_TRUE(undo.Undo());
    }
}

// A message id of 0 stands for a refusal that reports nothing to the user.
TEST_F(RDFListActionsTest, MoveRefusesDropsOutsideTheListAndBrokenLists)
{
    LoadTriples(Lists + std::string("ex:W a owl:Class\nex:W owl:unionOf _:w1\n_:w1 rdf:first ex:A\n"
                                    "_:w1 rdf:rest _:w2\n_:w2 rdf:first ex:B\n_:w2 rdf:rest rdf:nil\n"),
                3);
    // The two lists share ex:A and ex:B but no cell, so a target looked up by its class alone
    // would be found in U.
    const QoRDFGUINodeList rows = Find("U", "6/40")->GetChildGroupC();
    const QoRDFGUINodeList other = Find("W", "6/40")->GetChildGroupC();
    // A row of another list, even one showing the same class, is no position in this one.
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_move_list_item(rows[0])), 0, QoRDFActionPath::Drop,
                 u"", other[1], other[1].GetResource());
    EXPECT_EQ(Members("U", OWL::psz_unionOf), UnionABC);
    // A cycle: nothing moves.
    const QoRDFGUINode bad = Find("Bad", "6/40");
    const QoRDFGUINodeList badRows = bad->GetChildGroupC();
    // How many rows a looping list shows is left open here; without a row there is nothing to
    // drag.
    if (!badRows.empty())
        RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_move_list_item(badRows[0])), 0,
                     QoRDFActionPath::Drop, u"", QoRDFGUINode(), QoSymbol());
}

// The drop stays within one list and would be a legal move, so the refusal comes from the import,
// and it carries a message, unlike a drop outside the list.
TEST_F(RDFListActionsTest, MoveInAnImportedListIsRefused)
{
    LoadWithImport(3);
    const QoRDFGUINodeList rows = Find("Shared", "6/40")->GetChildGroupC();
    ASSERT_EQ(rows.size(), 2u);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_move_list_item(rows[1])),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT, QoRDFActionPath::Drop, u"", rows[0], rows[0].GetResource());
}

TEST_F(RDFListActionsTest, RemoveListMembers)
{
    LoadTriples(Lists, 3);
    struct Case
    {
        size_t row;
        std::vector<std::string> diff;
        std::vector<std::string> members;
    };
    // The diffs show no added line although a link changes. Taking out the middle cell turns _:l1
    // rdf:rest _:l2 into _:l1 rdf:rest _:l3, which prints the same, so just the two statements of
    // the lost cell are missing. For the last cell _:l2 takes over rdf:nil, so again one _:b
    // rdf:rest _:b is gone and the rdf:nil line stays.
    const Case cases[] = {
        // The middle cell goes; the first cell's rdf:rest points at the third.
        {1, {"- _:b rdf:first ex:B", "- _:b rdf:rest _:b"}, {"ex:A", "ex:C"}},
        // The first cell goes; the owl:unionOf statement points at the second.
        {0, {"- _:b rdf:first ex:A", "- _:b rdf:rest _:b"}, {"ex:B", "ex:C"}},
        {2, {"- _:b rdf:first ex:C", "- _:b rdf:rest _:b"}, {"ex:A", "ex:B"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        const QoRDFGUINodeList rows = Find("U", "6/40")->GetChildGroupC();
        QoRDFGUIAction remove(new QoRDFGUIActionImpl_remove_object(rows[c.row]));
        EXPECT_EQ(remove->GetCategory(), QO_ACTION_DELETE);
        RunAndCheck(remove, c.diff);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Members("U", OWL::psz_unionOf), c.members);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Members("U", OWL::psz_unionOf), UnionABC);
    }
}

// The removed member is a blank node that nothing else names, so its own two statements go with
// the cell. ex:B, the object of its owl:complementOf, is a named class and stays.
TEST_F(RDFListActionsTest, RemovingAnAnonymousMemberDeletesIt)
{
    LoadTriples(Lists + std::string("ex:K a owl:Class\nex:K owl:unionOf _:k1\n_:k1 rdf:first ex:A\n"
                                    "_:k1 rdf:rest _:k2\n_:k2 rdf:first _:anonClass\n_:k2 rdf:rest rdf:nil\n"
                                    "_:anonClass a owl:Class\n_:anonClass owl:complementOf ex:B\n"),
                3);
    const QoRDFGUINodeList rows = Find("K", "6/40")->GetChildGroupC();
    ASSERT_EQ(rows.size(), 2u);
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(rows[1])),
                {"- _:b owl:complementOf ex:B", "- _:b rdf:first _:b", "- _:b rdf:rest _:b",
                 "- _:b rdf:type owl:Class"});
}

TEST_F(RDFListActionsTest, FirstMemberOfAListWithoutItsStatementIsRefused)
{
    LoadTriples(Lists, 3);
    // The list shown on its own: no statement holds it, so its first cell cannot go.
    const QoRDFResource head =
        G("U").GetStatements().find(QoRDFStatement(QoRDFResource(OWL::psz_unionOf)))->GetObjectResource();
    // Made from the head cell itself, the node has no owl:unionOf statement above it. Removing the
    // first member would mean pointing that statement at the second cell.
    QoRDFGUINode list = QoRDFGUINode::Create(head, 0, 0);
    roots.push_back(list);
    ASSERT_EQ(list->GetKind(), 26);
    const QoRDFGUINodeList rows = list->GetChildGroupC();
    ASSERT_EQ(rows.size(), 3u);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(rows[0])), IDS_RDF_EDIT_LIST_BASE);
    // A later member needs no such statement.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(rows[2])),
                {"- _:b rdf:first ex:C", "- _:b rdf:rest _:b"});
}

// Removing the second member would rewrite the rdf:rest of the first cell, and that cell is
// imported as well.
TEST_F(RDFListActionsTest, RemovingFromAnImportedListIsRefused)
{
    LoadWithImport(3);
    const QoRDFGUINodeList rows = Find("Shared", "6/40")->GetChildGroupC();
    ASSERT_EQ(rows.size(), 2u);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(rows[1])),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT);
}

// Derives from the list fixture for its helpers. TEST_F registers tests by suite name, so the list
// tests are not run a second time.
class RDFObjectActionsTest : public RDFListActionsTest
{
};

// The action adds a statement with a general predicate and no object: rdf:Property at the RDFS
// level, owl:ObjectProperty at the two OWL levels tried.
TEST_F(RDFObjectActionsTest, AddPredicateByLevel)
{
    for (const auto& [level, line] :
         std::vector<std::pair<int, std::string>>{{1, "+ ex:x rdf:Property (none)"},
                                                  {2, "+ ex:x owl:ObjectProperty (none)"},
                                                  {3, "+ ex:x owl:ObjectProperty (none)"}})
    {
        SCOPED_TRACE(level);
        LoadTriples(Lists, level);
        QoRDFGUIAction add(new QoRDFGUIActionImpl_Add_Predicate(Top("x")));
        EXPECT_EQ(add->GetCategory(), QO_ACTION_ADD_AND_RENAME);
        EXPECT_EQ(add->commandId, 15587);
        RunAndCheck(add, {line});
        ASSERT_EQ(add->created.size(), 1u);
        EXPECT_TRUE(add->created[0].IsClass(QoRDFStatement::GetClassRecord()));
        // The next round loads the graph anew at another level, so the nodes and undo steps of
        // this one are dropped first.
        roots.clear();
        undo.manager.ClearAll();
    }
}

TEST_F(RDFObjectActionsTest, RenamePredicate)
{
    LoadTriples(Lists, 3);
    // A statement row.
    QoRDFGUIAction rename(new QoRDFGUIActionImpl_Rename_Predicate(Find("x", "2/9 [ex:p ex:y]")));
    EXPECT_EQ(rename->GetCategory(), QO_ACTION_CHANGE_REFERENCE);
    EXPECT_TRUE(rename->NeedsValue());
    // ex:d is a datatype property and ex:y a resource; the rename is accepted all the same and
    // keeps the object. Afterwards the focus is the subject.
    RunAndCheck(rename, {"+ ex:x ex:d ex:y", "- ex:x ex:p ex:y"}, QoRDFActionPath::InPlaceEdit,
                u"http://example.org/g#d");
    EXPECT_TRUE(rename->focus == G("x"));
    // A group row: every statement of the predicate.
    QoRDFGUIAction group(new QoRDFGUIActionImpl_Rename_Predicate(Find("S", "6/38")));
    RunAndCheck(group, {"+ ex:S owl:equivalentClass ex:A", "- ex:S rdfs:subClassOf ex:A"},
                QoRDFActionPath::InPlaceEdit, u"http://www.w3.org/2002/07/owl#equivalentClass");
}

// At level 3 the new predicate must exist in the model, and a blank node label is turned down with
// a message of its own. Both runs use the same row, as a refusal leaves it unchanged.
TEST_F(RDFObjectActionsTest, RenamePredicateRefusals)
{
    LoadTriples(Lists, 3);
    const QoRDFGUINode row = Find("x", "2/9 [ex:p ex:y]");
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_Rename_Predicate(row)), IDS_RDF_EDIT_BLANK_PREDICATE,
                 QoRDFActionPath::InPlaceEdit, u"_:label");
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_Rename_Predicate(row)), IDS_RDF_EDIT_TARGET_MISSING,
                 QoRDFActionPath::InPlaceEdit, u"http://example.org/g#nothing");
}

// At level 0 a URI unknown to the model is accepted as predicate, and no declaration is added for
// it: the diff has just the exchanged statement. The row has kind 0 because ex:p is not classified
// as an object property at this level.
TEST_F(RDFObjectActionsTest, RenamePredicateToANewNameAtTheRDFLevel)
{
    LoadTriples(Lists, 0);
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_Rename_Predicate(Find("x", "10/0 [ex:p ex:y]"))),
                {"+ ex:x ex:new ex:y", "- ex:x ex:p ex:y"}, QoRDFActionPath::InPlaceEdit,
                u"http://example.org/g#new");
}

TEST_F(RDFObjectActionsTest, ObjectsOfAGroupRow)
{
    LoadTriples(Lists, 3);
    struct Case
    {
        const char* name;
        std::function<QoRDFGUIActionImpl*(const QoRDFGUINode&)> make;
        int32_t category;
        int32_t commandId;
        std::vector<std::string> diff;
        // The entry in created as text; brackets mark a statement, named by its predicate, as
        // opposed to a resource.
        std::string created;
    };
    // S already has the superclass ex:A, and the expected diffs add a second object beside it
    // without taking that away. With a null URI and id 0 the action makes a blank node and reports
    // command 15588; with a URI it reports the id passed in. A new list starts as rdf:nil, with no
    // cell yet.
    const Case cases[] = {
        {"blank node object",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_AddObjectResource(n, nullptr, 0); },
         0,
         15588,
         {"+ ex:S rdfs:subClassOf _:b"},
         "_:b"},
        {"owl:Class",
         [](const QoRDFGUINode& n)
         { return new QoRDFGUIActionImpl_AddObjectResource(n, OWL::psz_Class, 15567); },
         1,
         15567,
         {"+ ex:S rdfs:subClassOf owl:Class"},
         "owl:Class"},
        {"owl:Thing",
         [](const QoRDFGUINode& n)
         { return new QoRDFGUIActionImpl_AddObjectResource(n, OWL::psz_Thing, 15592); },
         1,
         15592,
         {"+ ex:S rdfs:subClassOf owl:Thing"},
         "owl:Thing"},
        {"literal",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_AddObjectLiteral(n); },
         1,
         15593,
         {"+ ex:S rdfs:subClassOf \"\""},
         "[rdfs:subClassOf]"},
        {"list",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_AddObjectList(n); },
         0,
         15348,
         {"+ ex:S rdfs:subClassOf rdf:nil"},
         "rdf:nil"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoRDFGUIAction action(c.make(Find("S", "6/38")));
        EXPECT_EQ(action->GetCategory(), c.category);
        EXPECT_EQ(action->commandId, c.commandId);
        RunAndCheck(action, c.diff);
        ASSERT_EQ(action->created.size(), 1u);
        const QoSymbol created = action->created[0];
        const std::string text = created.IsClass(QoRDFStatement::GetClassRecord())
                                     ? "[" + RDFShortTerm(QoRDFStatement(created).GetPredicate()) + "]"
                                     : RDFShortTerm(created);
        EXPECT_EQ(text, c.created);
    }
}

TEST_F(RDFObjectActionsTest, DeletePredicateRows)
{
    LoadTriples(Lists +
                    std::string("ex:S rdfs:subClassOf _:r\n_:r a owl:Restriction\n_:r owl:onProperty ex:p\n"
                                "_:r owl:someValuesFrom ex:B\n"),
                3);
    struct Case
    {
        const char* name;
        const char* top;
        const char* row;
        std::vector<std::string> diff;
    };
    // Deleting a group row deletes the statements of one predicate together. For S these are the
    // link to ex:A, which itself stays, and the link to the blank restriction, whose three own
    // statements go too: five lines in all. T keeps rdf:type owl:Class, or it would stop being a
    // class.
    const Case cases[] = {
        // Only the type that does not make the node a class goes.
        {"type group of a class", "T", "10/1", {"- ex:T rdf:type ex:A"}},
        {"type group of an individual", "x", "10/1", {"- ex:x rdf:type ex:A"}},
        // A named superclass and an anonymous restriction with its own statements.
        {"superclass group",
         "S",
         "6/38",
         {"- _:b owl:onProperty ex:p", "- _:b owl:someValuesFrom ex:B", "- _:b rdf:type owl:Restriction",
          "- ex:S rdfs:subClassOf _:b", "- ex:S rdfs:subClassOf ex:A"}},
        {"statement row", "x", "2/9 [ex:p ex:y]", {"- ex:x ex:p ex:y"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoRDFGUIAction action(new QoRDFGUIActionImpl_delete_predicate_reference(Child(c.top, c.row)));
        EXPECT_EQ(action->GetCategory(), QO_ACTION_DELETE);
        EXPECT_EQ(action->commandId, 0);
        RunAndCheck(action, c.diff);
    }
}

TEST_F(RDFObjectActionsTest, DeletingAStatementRowTakesItsBlankObject)
{
    LoadTriples(Lists, 3);
    QoRDFGUINode row;
    // Two blank objects hang on ex:x, and the loop keeps the last row that matches. The expected
    // diff has an rdf:type ex:B line, so it must be the row of _:anon; _:shared has no statements
    // of its own. Another blank object under ex:x in Lists could change which row is found.
    for (const QoRDFGUINode& child : Top("x")->GetChildGroupC())
    {
        const QoSymbol own = child->GetResource();
        if (own.IsClass(QoRDFStatement::GetClassRecord()) &&
            QoRDFStatement(own).GetObjectIfResource().GetKind() == QoRDFResource::KIND_ANONYMOUS)
            row = child;
    }
    ASSERT_FALSE(row.IsNull()) << Tree("x");
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_delete_predicate_reference(row)),
                {"- _:b rdf:type ex:B", "- ex:x ex:p _:b"});
}

TEST_F(RDFObjectActionsTest, DeletePredicateRowRefusals)
{
    LoadTriples(Lists, 3);
    // Every type of a plain class makes it a class: nothing to delete, no message.
    RunAndRefuse(
        QoRDFGUIAction(new QoRDFGUIActionImpl_delete_predicate_reference(GroupUnder("A", RDF::psz_type))), 0);
    // An anonymous object that another resource names too (as an RDF-level reference change can
    // make it) cannot go whole: the row stays as it was instead of losing its statement and leaving
    // the blank node half deleted.
    QoRDFGUINode row;
    for (const QoRDFGUINode& child : Top("x")->GetChildGroupC())
    {
        const QoSymbol own = child->GetResource();
        if (own.IsClass(QoRDFStatement::GetClassRecord()) &&
            QoRDFStatement(own).GetObjectIfResource().GetKind() == QoRDFResource::KIND_ANONYMOUS)
            row = child;
    }
    ASSERT_FALSE(row.IsNull()) << Tree("x");
    const QoRDFResource anonymous = QoRDFStatement(row->GetResource()).GetObjectResource();
    ASSERT_FALSE(CreateStatement(Repository(), G("w"), G("p"), anonymous, nullptr).IsNull());
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_delete_predicate_reference(row)), 0);
}

TEST_F(RDFObjectActionsTest, RemoveObjects)
{
    // With two superclasses the statement can go, since the group row still has the other one.
    // Index 0 must be ex:A, as the diff expects.
    LoadTriples(Lists + std::string("ex:S rdfs:subClassOf ex:B\n"), 3);
    // One of two superclasses: its statement goes; the last one leaves the row without object.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(Find("S", "6/38")->GetChildGroupC()[0])),
                {"- ex:S rdfs:subClassOf ex:A"});
    // The reload takes ex:B away again, so ex:A is now the last superclass. Deleting its statement
    // outright would make the row vanish, so it is exchanged for one without object, shown as
    // (none).
    LoadTriples(Lists, 3);
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(Find("S", "6/38")->GetChildGroupC()[0])),
                {"+ ex:S rdfs:subClassOf (none)", "- ex:S rdfs:subClassOf ex:A"});
    // The object of a statement row: the statement keeps its predicate.
    RunAndCheck(QoRDFGUIAction(
                    new QoRDFGUIActionImpl_remove_object(Find("x", "2/9 [ex:p ex:y]")->GetChildGroupC()[0])),
                {"+ ex:x ex:p (none)", "- ex:x ex:p ex:y"});
}

// The blank node has a second owner, as in the refusal for the predicate row, but removing the
// object reports a message where deleting the row stays silent.
TEST_F(RDFObjectActionsTest, AnAnonymousObjectThatCannotGoWholeIsRefused)
{
    LoadTriples(Lists, 3);
    QoRDFGUINode row;
    for (const QoRDFGUINode& child : Top("x")->GetChildGroupC())
    {
        const QoSymbol own = child->GetResource();
        if (own.IsClass(QoRDFStatement::GetClassRecord()) &&
            QoRDFStatement(own).GetObjectIfResource().GetKind() == QoRDFResource::KIND_ANONYMOUS)
            row = child;
    }
    ASSERT_FALSE(row.IsNull()) << Tree("x");
    // The action takes the object's node, the first child of the statement row, not the row
    // itself; an empty group would have no element 0 to take.
    ASSERT_FALSE(row->GetChildGroupC().empty());
    const QoRDFGUINode object = row->GetChildGroupC()[0];
    // Another resource names the blank node too.
    ASSERT_FALSE(
        CreateStatement(Repository(), G("w"), G("p"), QoRDFResource::Of(object.GetResource()), nullptr)
            .IsNull());
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_object(object)), IDS_RDF_EDIT_CANNOT_DELETE);
}
