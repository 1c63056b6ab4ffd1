// The ontology, annotation, comment and label actions, the member actions with the names of new
// resources, the literal actions and the document-level create and selection lists: the triples each
// adds, what it leaves for the view, undo and redo to the exact snapshots, and the refusals.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFAnnotationActions.h"
#include "rdf/editing/QoRDFCreateActions.h"
#include "rdf/editing/QoRDFLiteralActions.h"
#include "rdf/editing/QoRDFMemberActions.h"
#include "rdf/editing/QoRDFObjectActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "resources/resource.h"
#include "tests/rdf/editing/RDFEditActionSupport.h"

namespace
{

// The graph most tests here load, one triple per line. ex:P has three restrictions (at least two
// ex:name, at least one ex:knows, at most one ex:age), which drive the statements a new instance
// gets. ex:Huge asks for 2^64 - 1 names to reach the cap. ex:L holds an empty list and ex:M a list
// of one cell, the two starting points for adding a member. ex:x, ex:y and ex:z are the instances
// for the selection test. The expected diffs depend on these triples, so an edit here changes
// results in several tests.
const char* const Members = R"(
ex:O a owl:Ontology
ex:A a owl:Class
ex:P a owl:Class
ex:P rdfs:subClassOf _:r
_:r a owl:Restriction
_:r owl:onProperty ex:name
_:r owl:minCardinality "2"^^xsd:nonNegativeInteger
ex:P rdfs:subClassOf _:s
_:s a owl:Restriction
_:s owl:onProperty ex:knows
_:s owl:minCardinality "1"^^xsd:nonNegativeInteger
ex:P rdfs:subClassOf _:t
_:t a owl:Restriction
_:t owl:onProperty ex:age
_:t owl:maxCardinality "1"^^xsd:nonNegativeInteger
ex:Huge a owl:Class
ex:Huge rdfs:subClassOf _:h
_:h a owl:Restriction
_:h owl:onProperty ex:name
_:h owl:minCardinality "18446744073709551615"^^xsd:nonNegativeInteger
ex:name a owl:DatatypeProperty
ex:age a owl:DatatypeProperty
ex:knows a owl:ObjectProperty
ex:L ex:items rdf:nil
ex:M ex:items _:m1
_:m1 rdf:first ex:A
_:m1 rdf:rest rdf:nil
ex:x a ex:A
ex:y a ex:A
ex:z a ex:A
)";

} // namespace

// The actions here run on small graphs written as text, where the base's Top, G and the printed
// triples use the ex: prefix. RunAndCheck leaves the document undone, so a test that wants to look
// at the result afterwards calls undo.Redo() first and undo.Undo() when finished.
class RDFMemberActionsTest : public RDFEditActionTestBase
{
protected:
    // Returns the lines added and removed by the callback and, unlike RunAndCheck, leaves the
    // change in place. It suits results too long to spell out, which the caller counts instead.
    std::vector<std::string> Diff(const std::function<void()>& run)
    {
        const std::vector<std::string> before = GTriples();
        run();
        return RDFDiff(before, GTriples());
    }
};

using RDF = QoRDFVocabularyRDF;
using RDFS = QoRDFVocabularyRDFS;
using OWL = QoRDFVocabularyOWL;

TEST_F(RDFMemberActionsTest, OntologyAndAnnotationActions)
{
    LoadTriples(Members, 3);
    struct Case
    {
        // The action is stored as a factory, not as an object, because it needs a node of the
        // loaded graph; the loop hands it a new Top("O") for each row.
        const char* name;
        std::function<QoRDFGUIActionImpl*(const QoRDFGUINode&)> make;
        int32_t category;
        int32_t commandId;
        std::vector<std::string> diff;
    };
    // Makes a factory for the actions that differ only in command and property. The inner lambda
    // captures id and uri by value because it is called in the loop, long after this call has
    // returned.
    auto ontology = [](unsigned id, const char16_t* uri)
    {
        return [id, uri](const QoRDFGUINode& n)
        { return new QoRDFGUIActionImpl_add_ontology_property(n, id, uri); };
    };
    // In the expected diffs "(none)" stands for a statement whose object is not set yet: these
    // actions add the row and leave the value to be filled in later. The comment and label rows
    // get a literal at once.
    const Case cases[] = {
        {"imports", ontology(15395, OWL::psz_imports), 0, 15395, {"+ ex:O owl:imports (none)"}},
        {"priorVersion",
         ontology(15396, OWL::psz_priorVersion),
         0,
         15396,
         {"+ ex:O owl:priorVersion (none)"}},
        {"versionInfo", ontology(15397, OWL::psz_versionInfo), 0, 15397, {"+ ex:O owl:versionInfo (none)"}},
        {"incompatibleWith",
         ontology(15399, OWL::psz_incompatibleWith),
         0,
         15399,
         {"+ ex:O owl:incompatibleWith (none)"}},
        {"ontology property",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_Add_OntologyProperty(n); },
         1,
         15495,
         {"+ ex:O owl:OntologyProperty (none)"}},
        {"annotation property",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_Add_AnnotationProperty(n); },
         1,
         15494,
         {"+ ex:O owl:AnnotationProperty (none)"}},
        {"default comment",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_Add_comment(n, QoSymbol(), QoSymbol()); },
         2,
         15590,
         {"+ ex:O rdfs:comment \"New Comment\""}},
        {"default label",
         [](const QoRDFGUINode& n) { return new QoRDFGUIActionImpl_Add_label(n, QoSymbol(), QoSymbol()); },
         2,
         15591,
         {"+ ex:O rdfs:label \"New Label\""}},
        // The default text only when text and language are both empty.
        {"comment with a language only",
         [](const QoRDFGUINode& n)
         { return new QoRDFGUIActionImpl_Add_comment(n, QoSymbol(), QoSymbol(u"de")); },
         2,
         15590,
         {"+ ex:O rdfs:comment \"\"@de"}},
        {"label with text and language",
         [](const QoRDFGUINode& n)
         { return new QoRDFGUIActionImpl_Add_label(n, QoSymbol(u"Ont"), QoSymbol(u"en")); },
         2,
         15591,
         {"+ ex:O rdfs:label \"Ont\"@en"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QoRDFGUIAction action(c.make(Top("O")));
        EXPECT_EQ(action->GetCategory(), c.category);
        EXPECT_EQ(action->commandId, c.commandId);
        // No value is asked for, so the texts "New Comment" and "New Label" have to come from the
        // action itself.
        EXPECT_FALSE(action->NeedsValue());
        RunAndCheck(action, c.diff);
        // What is recorded as created is the new statement, not a resource. The record is still
        // there although RunAndCheck has undone the change.
        ASSERT_EQ(action->created.size(), 1u);
        EXPECT_TRUE(action->created[0].IsClass(QoRDFStatement::GetClassRecord()));
    }
}

TEST_F(RDFMemberActionsTest, NewResourceNames)
{
    LoadTriples(Members, 3);
    // Asks for the repository on each call, so the same lambda also serves the second document
    // loaded near the end of the test.
    auto name = [&](bool capitalised)
    { return RDFUtf8(MakeNewResourceName(Repository(), capitalised).GetURI()); };
    EXPECT_EQ(name(true), "urn:Unnamed-1");
    EXPECT_EQ(name(false), "urn:unnamed-1");
    // Not reserved: asked twice, the same name.
    EXPECT_EQ(name(false), "urn:unnamed-1");
    // Occupies a name by giving the resource a type statement. The lambda returns void because
    // ASSERT_FALSE can only leave a void function; a failure ends this call, not the test.
    auto take = [&](const char16_t* uri)
    {
        ASSERT_FALSE(
            CreateStatement(Repository(), QoRDFResource(uri), QoRDFResource(RDF::psz_type), G("A"), nullptr)
                .IsNull());
    };
    take(u"urn:unnamed-2");
    // The lowest free number is chosen, not the one after the highest: with only 2 taken the
    // answer is 1, and once 1 is taken as well it is 3.
    EXPECT_EQ(name(false), "urn:unnamed-1");
    take(u"urn:unnamed-1");
    EXPECT_EQ(name(false), "urn:unnamed-3");
    // The capitalised names are numbered apart: urn:unnamed-1 and urn:unnamed-2 do not use up
    // urn:Unnamed-1.
    EXPECT_EQ(name(true), "urn:Unnamed-1");
    // Names that only look like ours take no number; the numbers sort as text (1, 10, 11, 12, 2, ...),
    // so a gap lies between names of other lengths.
    for (const char16_t* uri : {u"urn:unnamed-03", u"urn:unnamed-3x", u"urn:unnamed-", u"urn:unnamed-30",
                                u"urn:unnamed-18446744073709551615", u"urn:unnamed-99999999999999999999"})
        take(uri);
    // Still 3: "03" and "3x" are not the number 3, and 30 leaves the gap below it open. The two
    // long names are the largest 64-bit value, where adding one would wrap to 0, and a number that
    // does not fit in 64 bits.
    EXPECT_EQ(name(false), "urn:unnamed-3");
    for (const char16_t* uri :
         {u"urn:unnamed-3", u"urn:unnamed-4", u"urn:unnamed-5", u"urn:unnamed-6", u"urn:unnamed-7",
          u"urn:unnamed-8", u"urn:unnamed-9", u"urn:unnamed-10", u"urn:unnamed-12"})
        take(uri);
    // Now 1 to 10, 12 and 30 are taken. As text, 10 and 12 sort before 2, so a scan that stopped
    // at the first jump in text order would miss that 2 to 9 exist; the lowest free number is 11.
    EXPECT_EQ(name(false), "urn:unnamed-11");
    take(u"urn:unnamed-11");
    EXPECT_EQ(name(false), "urn:unnamed-13");
    // A document that binds the prefix "urn" names them in its namespace.
    Write("urn.rdf", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:urn="http://example.org/new#">
  <rdf:Description rdf:about="http://example.org/new#unnamed-1"><urn:p>1</urn:p></rdf:Description>
</rdf:RDF>
)");
    LoadFile(Path("urn.rdf"), 3);
    // Loading replaced the graph, so the urn: names taken above no longer count. Only unnamed-1 in
    // the new namespace is in use, which gives 2 in lower case and 1 for the capitalised form.
    EXPECT_EQ(name(false), "http://example.org/new#unnamed-2");
    EXPECT_EQ(name(true), "http://example.org/new#Unnamed-1");
}

TEST_F(RDFMemberActionsTest, AddListMember)
{
    LoadTriples(Members, 3);
    // The nodes as the views nest them: the owner, its statement, the list.
    auto listNode = [&](const std::string& owner) -> QoRDFGUINode
    {
        // Takes the owner's first statement as the list statement, which holds only because ex:L
        // and ex:M have a single statement each. The row and the list node are also put in roots,
        // so they are still held after the lambda returns, when the child has been given just a
        // bare pointer to its parent.
        const QoRDFGUINode top = Top(owner);
        const QoRDFStatement statement = *G(owner).GetStatements().begin();
        QoRDFGUINode row = QoRDFGUINode::Create(statement, 0, 0);
        row->SetParent(top.GetPointer());
        QoRDFGUINode list = QoRDFGUINode::Create(statement.GetObjectResource(), 0, 0);
        list->SetParent(row.GetPointer());
        roots.push_back(row);
        roots.push_back(list);
        return list;
    };
    const QoRDFGUINode empty = listNode("L");
    QoRDFGUIAction add(new QoRDFGUIActionImpl_Add_list_member(15592, empty, OWL::psz_Thing));
    EXPECT_EQ(add->GetCategory(), QO_ACTION_ADD);
    EXPECT_EQ(add->commandId, 15592);
    // An empty list is rdf:nil itself and has no cell to extend, so the owner's statement is
    // replaced: ex:L pointed to rdf:nil and now points to a new cell holding owl:Thing, whose rest
    // is rdf:nil.
    RunAndCheck(add, {"+ _:b rdf:first owl:Thing", "+ _:b rdf:rest rdf:nil", "+ ex:L ex:items _:b",
                      "- ex:L ex:items rdf:nil"});
    // The node shows the new list.
    ASSERT_TRUE(undo.Redo());
    // The node was built for rdf:nil, so the action has to move it to the new cell; otherwise the
    // view would go on showing the empty list.
    EXPECT_TRUE(empty.GetResource() == G("L").GetStatements().begin()->GetObject());
    EXPECT_EQ(QoRDFResource::Of(empty.GetResource()).GetKind(), QoRDFResource::KIND_ANONYMOUS);
    ASSERT_TRUE(undo.Undo());
    ASSERT_EQ(add->created.size(), 1u);
    EXPECT_EQ(RDFShortTerm(add->created[0]), "owl:Thing");

    // A null URI makes the new member a blank node. Blank nodes all print as _:b, so the diff has
    // only the extra rdf:first and the extra link between cells; lines that read the same before
    // and after, such as the closing rdf:rest rdf:nil, cancel out.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_Add_list_member(15592, listNode("M"), nullptr)),
                {"+ _:b rdf:first _:b", "+ _:b rdf:rest _:b"});
}

TEST_F(RDFMemberActionsTest, AddClassMember)
{
    LoadTriples(Members, 3);
    // The repeated ex:name line in the diff is intended: repeats are counted, so the minimum of
    // two must give two separate empty statements and not one shared by both.
    QoRDFGUIAction add = MakeAddClassMemberAction(Top("P"));
    EXPECT_EQ(add->GetCategory(), QO_ACTION_ADD_AND_RENAME);
    EXPECT_EQ(add->commandId, IDS_RDF_ACTION_ADD_NEW_INSTANCE);
    EXPECT_EQ(Utf8(add->caption.View()), "Add &new instance");
    // Two empty values of the datatype property, one owl:Thing of the object property, nothing for a
    // maximum alone.
    RunAndCheck(add, {"+ <urn:unnamed-1> ex:knows owl:Thing", "+ <urn:unnamed-1> ex:name \"\"",
                      "+ <urn:unnamed-1> ex:name \"\"", "+ <urn:unnamed-1> rdf:type ex:P"});
    EXPECT_EQ(RDFShortTerm(add->focus), "<urn:unnamed-1>");
}

TEST_F(RDFMemberActionsTest, NewInstanceStopsAtTheCap)
{
    LoadTriples(Members, 3);
    // A minimum of 2^64 - 1 cannot be met one statement at a time, so the action has to stop by
    // itself and still report success.
    const std::vector<std::string> diff =
        Diff([&] { ASSERT_TRUE(Run(MakeAddClassMemberAction(Top("Huge"))).succeeded); });
    EXPECT_EQ(std::count(diff.begin(), diff.end(), "+ <urn:unnamed-1> ex:name \"\""),
              static_cast<long>(QO_NEW_INSTANCE_STATEMENT_CAP));
    // The cap applies to the value statements; the one line more is the rdf:type statement of the
    // new instance.
    EXPECT_EQ(diff.size(), QO_NEW_INSTANCE_STATEMENT_CAP + 1);
}

TEST_F(RDFMemberActionsTest, CreateListsByKindAndLevel)
{
    struct Case
    {
        int32_t kind;
        // Indexed by the level passed to LoadTriples, so each case needs five lists. The order of
        // the ids matters, since the actions are compared in the order they are offered and the
        // next test picks them by index.
        std::vector<std::vector<int32_t>> byLevel; // RDF, RDFS, OWL Full, OWL DL, OWL Lite
    };
    // The plain rdfs:Class action, 15578, is offered at RDFS and OWL Full but not at OWL DL or
    // Lite, where owl:Class, 15571, stands alone. Kind 5 has nothing to create at any level.
    const Case cases[] = {
        {1, {{}, {15578}, {15571, 15578}, {15571}, {15571}}},
        {2,
         {{},
          {15577},
          {15572, 15573, 15391, 15392, 15577},
          {15572, 15573, 15391, 15392},
          {15572, 15573, 15391, 15392}}},
        {3, {{15335}, {15335}, {15574}, {15574}, {15574}}},
        {14, {{}, {}, {15576}, {15576}, {15576}}},
        {17, {{}, {}, {15575}, {15575}, {15575}}},
        {5, {{}, {}, {}, {}, {}}},
    };
    for (int level = 0; level <= 4; ++level)
    {
        LoadTriples(Members, level);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " level " << level);
            // Starts with one null entry to show that GetCreateActions appends and returns the
            // size of the whole vector: two actions for kind 1 at level 2 give 3. The loop below
            // therefore begins at 1.
            std::vector<QoRDFGUIAction> out(1);
            EXPECT_EQ(GetCreateActions(*context, c.kind, out),
                      static_cast<int64_t>(c.byLevel[level].size() + 1));
            std::vector<int32_t> ids;
            for (size_t i = 1; i < out.size(); ++i)
            {
                ids.push_back(out[i]->commandId);
                // Kind 17 makes an owl:AllDifferent blank node, which has no name to edit, so it
                // is a plain add; the others go on to renaming.
                EXPECT_EQ(out[i]->GetCategory(), c.kind == 17 ? QO_ACTION_ADD : QO_ACTION_ADD_AND_RENAME);
                QoString caption;
                // The caption is expected to be the string resource with the same number as the
                // command, so the two must be kept in step.
                caption.FormatResource(static_cast<unsigned>(out[i]->commandId));
                EXPECT_EQ(Utf8(out[i]->caption.View()), Utf8(caption.View()));
            }
            EXPECT_EQ(ids, c.byLevel[level]);
        }
    }
}

TEST_F(RDFMemberActionsTest, CreateActionsRun)
{
    // OWL Full is needed here: it is the one level whose class list holds both owl:Class and
    // rdfs:Class.
    LoadTriples(Members, 2);
    std::vector<QoRDFGUIAction> classes, properties, instances, sets;
    GetCreateActions(*context, 1, classes);
    GetCreateActions(*context, 2, properties);
    GetCreateActions(*context, 3, instances);
    GetCreateActions(*context, 17, sets);
    // An owl:Class gets the capitalised name, while an rdfs:Class and the other named resources
    // get the lower-case one. The number stays 1 throughout because each run ends undone and frees
    // its name.
    RunAndCheck(classes[0], {"+ <urn:Unnamed-1> rdf:type owl:Class"});
    RunAndCheck(classes[1], {"+ <urn:unnamed-1> rdf:type rdfs:Class"});
    RunAndCheck(properties[1], {"+ <urn:unnamed-1> rdf:type owl:DatatypeProperty"});
    RunAndCheck(instances[0], {"+ <urn:unnamed-1> rdf:type owl:Thing"});
    RunAndCheck(sets[0], {"+ _:b owl:distinctMembers rdf:nil", "+ _:b rdf:type owl:AllDifferent"});
    // Two statements are added, but the set is the only thing recorded as created.
    ASSERT_EQ(sets[0]->created.size(), 1u);

    // At the RDF level a new resource has no type and no statement: it is registered only.
    LoadTriples(Members, 0);
    // A new vector, because the call appends and the earlier ones hold actions made for the
    // previous graph.
    std::vector<QoRDFGUIAction> plain;
    GetCreateActions(*context, 3, plain);
    ASSERT_EQ(plain.size(), 1u);
    // The diff is empty, so it cannot show that anything happened. The redo, lookup and undo below
    // prove that the resource appears and goes away again.
    RunAndCheck(plain[0], {});
    ASSERT_TRUE(undo.Redo());
    EXPECT_FALSE(Resource("urn:unnamed-1").IsNull());
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(Resource("urn:unnamed-1").IsNull());
}

TEST_F(RDFMemberActionsTest, SelectionActions)
{
    LoadTriples(Members, 3);
    // Deliberately out of alphabetical order, so that a list built in sorted order would fail the
    // check of the members further down.
    const std::vector<QoRDFGUINode> instances = {Top("z"), Top("x"), Top("y")};
    std::vector<QoRDFGUIAction> out;
    ASSERT_EQ(GetSelectionActions(*context, instances, out), 1);
    EXPECT_EQ(out[0]->commandId, 15394);
    EXPECT_EQ(out[0]->GetCategory(), QO_ACTION_MULTI_SELECTION);
    // Three members make three cells: two rdf:rest links to another blank cell and one to rdf:nil.
    // The diff says nothing about their order, which is why the list is walked afterwards.
    RunAndCheck(out[0],
                {"+ _:b owl:distinctMembers _:b", "+ _:b rdf:first ex:x", "+ _:b rdf:first ex:y",
                 "+ _:b rdf:first ex:z", "+ _:b rdf:rest _:b", "+ _:b rdf:rest _:b", "+ _:b rdf:rest rdf:nil",
                 "+ _:b rdf:type owl:AllDifferent"},
                QoRDFActionPath::MultiSelection);
    EXPECT_EQ(out[0]->overviewTab, 4);
    // The members in selection order.
    ASSERT_TRUE(undo.Redo());
    const QoRDFResource set = QoRDFResource::Of(out[0]->focus);
    QoRDFResource cell = set.GetStatements()
                             .find(QoRDFStatement(QoRDFResource(OWL::psz_distinctMembers)))
                             ->GetObjectResource();
    // The limit of five keeps a list that loops back on itself from hanging the test. GetListCell
    // gives the rdf:first statement and then the rdf:rest statement, and the walk ends at rdf:nil.
    std::vector<std::string> order;
    while (!cell.IsNull() && order.size() < 5)
    {
        order.push_back(RDFShortTerm(GetListCell(cell).first.GetObject()));
        cell = GetListCell(cell).second.GetObjectIfResource();
        if (RDFShortTerm(cell) == "rdf:nil")
            break;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ex:z", "ex:x", "ex:y"}));
    ASSERT_TRUE(undo.Undo());

    out.clear();
    // Nothing is offered when a class is among the nodes, when just one instance is selected, or
    // when a node is null.
    EXPECT_EQ(GetSelectionActions(*context, {Top("A"), Top("x")}, out), 0);
    EXPECT_EQ(GetSelectionActions(*context, {Top("x")}, out), 0);
    EXPECT_EQ(GetSelectionActions(*context, {QoRDFGUINode(), Top("x")}, out), 0);
    // Below OWL there is no owl:AllDifferent to create, so even two instances offer nothing.
    LoadTriples(Members, 1);
    EXPECT_EQ(GetSelectionActions(*context, {Top("x"), Top("y")}, out), 0);
}

// Most of these tests work on the people document and find their nodes by the text a row shows.
// Nodes found this way are kept in roots, so the rows handed to the actions outlive the helper
// that looked them up.
class RDFLiteralActionsTest : public RDFEditActionTestBase
{
protected:
    // The first node under the people resource whose line starts with the text.
    QoRDFGUINode Under(const std::string& local, const std::string& start)
    {
        QoRDFGUINode top = Node(local);
        roots.push_back(top);
        QoRDFGUINode found;
        // The walk visits the whole tree, so the null test is what keeps the first match from
        // being overwritten by a later one. When nothing matches, the failure is recorded and a
        // null node is returned.
        RDFWalkTree(top,
                    [&](const QoRDFGUINode& node, int)
                    {
                        if (found.IsNull() && RDFNodeLine(node).rfind(start, 0) == 0)
                            found = node;
                    });
        EXPECT_FALSE(found.IsNull()) << start;
        return found;
    }
    // The value cell of the individual's empty row for the property.
    QoRDFGUINode EmptyRow(const std::string& local, const std::string& property)
    {
        QoRDFGUINode top = Node(local);
        roots.push_back(top);
        std::vector<QoRDFGUINodeRow> rows;
        top->CollectPropertyRows(rows, true);
        for (const QoRDFGUINodeRow& row : rows)
        {
            if (row.predicate->IsPlaceholder() &&
                RDFShortTerm(row.predicate.GetPredicate()) == "ex:" + property)
            {
                roots.push_back(row.predicate);
                return row.value;
            }
        }
        // With no matching row the failure message lists the rows that were there, and the caller
        // gets a null node.
        std::string lines;
        for (const QoRDFGUINodeRow& row : rows)
            lines += RDFNodeLine(row.predicate) + " | " + RDFNodeLine(row.value) + "\n";
        ADD_FAILURE() << "no empty row for " << property << "\n" << lines;
        return QoRDFGUINode();
    }
    // Runs an in-place edit, compares the triples, then checks undo and redo against full
    // snapshots. It ends undone, so several calls in a row can use the same node and each starts
    // from the same document.
    void RunValue(const QoRDFGUIAction& action, const std::u16string& value,
                  const std::vector<std::string>& diff)
    {
        SCOPED_TRACE(Utf8(std::u16string_view(value)));
        const std::string before = Snapshot();
        const std::vector<std::string> triples = Triples();
        const QoRDFActionRun run = Run(action, QoRDFActionPath::InPlaceEdit, value);
        ASSERT_TRUE(run.succeeded) << Utf8(action->message.View());
        EXPECT_EQ(RDFDiff(triples, Triples()), diff);
        const std::string after = Snapshot();
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Snapshot(), after);
        ASSERT_TRUE(undo.Undo());
    }
};

TEST_F(RDFLiteralActionsTest, SetValueTypeAndLanguage)
{
    LoadPeople(3);
    const QoRDFGUINode alice = Under("alice", "4/43 [ex:name \"Alice\"]");
    const QoRDFGUINode bob = Under("bob", "4/43 [ex:name \"Bob\"@de]");
    using V = QoRDFGUIActionImpl_set_literal_value;
    using T = QoRDFGUIActionImpl_set_literal_type;
    using L = QoRDFGUIActionImpl_set_literal_language;
    EXPECT_EQ(QoRDFGUIAction(new V(alice))->GetCategory(), QO_ACTION_SET_VALUE);
    EXPECT_EQ(QoRDFGUIAction(new T(alice))->GetCategory(), QO_ACTION_SET_DATATYPE);
    EXPECT_EQ(QoRDFGUIAction(new L(alice))->GetCategory(), QO_ACTION_SET_LANGUAGE);
    RunValue(QoRDFGUIAction(new V(alice)), u"Alicia",
             {"+ ex:alice ex:name \"Alicia\"", "- ex:alice ex:name \"Alice\""});
    // A datatype replaces a language tag; undo gives the tag back.
    RunValue(QoRDFGUIAction(new T(bob)), u"xsd:integer",
             {"+ ex:bob ex:name \"Bob\"^^xsd:integer", "- ex:bob ex:name \"Bob\"@de"});
    // The type can be given as a full URI as well as a prefixed name; both end up as a full
    // datatype and print with xsd:.
    RunValue(QoRDFGUIAction(new T(bob)), u"http://www.w3.org/2001/XMLSchema#string",
             {"+ ex:bob ex:name \"Bob\"^^xsd:string", "- ex:bob ex:name \"Bob\"@de"});
    // An empty language removes the tag and leaves a plain literal.
    RunValue(QoRDFGUIAction(new L(bob)), u"", {"+ ex:bob ex:name \"Bob\"", "- ex:bob ex:name \"Bob\"@de"});
    RunValue(QoRDFGUIAction(new L(alice)), u"en",
             {"+ ex:alice ex:name \"Alice\"@en", "- ex:alice ex:name \"Alice\""});
    // An empty datatype makes a typed literal plain.
    ASSERT_TRUE(Run(QoRDFGUIAction(new T(alice)), QoRDFActionPath::InPlaceEdit, u"xsd:string").succeeded);
    // The run just before is not undone, so the literal starts as xsd:string here. RunValue takes
    // back only its own step.
    RunValue(QoRDFGUIAction(new T(alice)), u"",
             {"+ ex:alice ex:name \"Alice\"", "- ex:alice ex:name \"Alice\"^^xsd:string"});
}

TEST_F(RDFLiteralActionsTest, EmptyRowsBecomeStatements)
{
    // ex:w is a P, whose restriction asks for two names: two empty rows.
    LoadTriples(std::string(Members) + "ex:w a ex:P\n", 3);
    // Binds xsd in the repository for the "xsd:integer" typed in below.
    Repository()->AddPrefix(
        QoRDFPrefixEntry(QoSymbol(u"xsd"), QoSymbol(u"http://www.w3.org/2001/XMLSchema#")));
    // The row is looked up again for each action, so each one starts from a placeholder and not
    // from a node that an earlier action has used.
    auto emptyName = [&]
    {
        QoRDFGUINode top = Top("w");
        std::vector<QoRDFGUINodeRow> rows;
        top->CollectPropertyRows(rows, true);
        for (const QoRDFGUINodeRow& row : rows)
        {
            if (row.value->IsPlaceholder() && RDFShortTerm(row.predicate.GetPredicate()) == "ex:name")
            {
                roots.push_back(row.predicate);
                return row.value;
            }
        }
        ADD_FAILURE() << "no empty row";
        return QoRDFGUINode();
    };
    // Only one of the two empty rows is filled, and nothing is removed, because a placeholder has
    // no statement behind it.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_value(emptyName())),
                {"+ ex:w ex:name \"Al\""}, QoRDFActionPath::InPlaceEdit, u"Al");
    // The typed name is resolved as for an existing literal: "xsd:integer" names the XML Schema type.
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_type(emptyName())),
                {"+ ex:w ex:name \"\"^^xsd:integer"}, QoRDFActionPath::InPlaceEdit, u"xsd:integer");
    RunAndCheck(QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_language(emptyName())),
                {"+ ex:w ex:name \"\"@fr"}, QoRDFActionPath::InPlaceEdit, u"fr");
}

TEST_F(RDFLiteralActionsTest, TheTemplateLabelRowBecomesALabel)
{
    LoadPeople(3);
    // The template label row.
    QoRDFGUINode person = Node("Person");
    roots.push_back(person);
    // With true the template row is included, after the real labels, which is why back() is used.
    // Person already has a label, and the diff shows that it is left alone.
    const QoRDFGUINodeList labels = person->GetLabels(true);
    ASSERT_FALSE(labels.empty());
    ASSERT_TRUE(labels.back()->IsPlaceholder());
    RunValue(QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_value(labels.back())), u"Human",
             {"+ ex:Person rdfs:label \"Human\""});
}

TEST_F(RDFLiteralActionsTest, RemoveLabelsAndComments)
{
    LoadPeople(3);
    QoRDFGUINode person = Node("Person");
    roots.push_back(person);
    // With false the template rows stay out, so the counts below are those of real statements.
    const QoRDFGUINodeList labels = person->GetLabels(false);
    const QoRDFGUINodeList comments = person->GetComments(false);
    ASSERT_EQ(labels.size(), 1u);
    ASSERT_EQ(comments.size(), 1u);
    QoRDFGUIAction roles[15];
    // The result is the number of slots filled, here 0, 8, 9 and 10, and not the highest index.
    // Slot 0 is the removal.
    ASSERT_EQ(CollectLiteralItemActions(labels[0], roles), 4);
    EXPECT_EQ(Utf8(roles[0]->caption.View()), "Remove &label");
    EXPECT_EQ(roles[0]->commandId, 0);
    EXPECT_FALSE(roles[8].IsNull());
    EXPECT_FALSE(roles[9].IsNull());
    EXPECT_FALSE(roles[10].IsNull());
    RunAndCheck(roles[0], {"- ex:Person rdfs:label \"Person\"@en"});
    QoRDFGUIAction commentRoles[15];
    ASSERT_EQ(CollectLiteralItemActions(comments[0], commentRoles), 4);
    EXPECT_EQ(Utf8(commentRoles[0]->caption.View()), "Remove &comment");
    RunAndCheck(commentRoles[0], {"- ex:Person rdfs:comment \"Someone.\""});
    // Any other literal row deletes its object.
    QoRDFGUIAction valueRoles[15];
    ASSERT_EQ(CollectLiteralItemActions(Under("alice", "4/43 [ex:name"), valueRoles), 4);
    EXPECT_NE(dynamic_cast<QoRDFGUIActionImpl_remove_object*>(valueRoles[0].GetPointer()), nullptr);
    // Unlike a label or comment, which goes away entirely, the row stays: the statement loses its
    // value and shows "(none)".
    RunAndCheck(valueRoles[0], {"+ ex:alice ex:name (none)", "- ex:alice ex:name \"Alice\""});
    // Under a restriction's property row: nothing.
    QoRDFGUINode property = QoRDFGUINode::Create(Ex("enrolledIn"), QO_NODE_RESTRICTION_PROPERTY, 60);
    // Built from the same label statement that offered four actions above, so the parent is what
    // makes the difference.
    QoRDFGUINode literal = CreateLiteralNode(QoRDFStatement(labels[0]->GetResource()), 0);
    literal->SetParent(property.GetPointer());
    QoRDFGUIAction none[15];
    EXPECT_EQ(CollectLiteralItemActions(literal, none), 0);
}

TEST_F(RDFLiteralActionsTest, ImportedLiteralsAreNeverChanged)
{
    Write("imported.rdf", R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:rdfs="http://www.w3.org/2000/01/rdf-schema#">
  <rdf:Description rdf:about="http://example.org/g#Shared"><rdfs:label>Shared</rdfs:label></rdf:Description>
</rdf:RDF>
)");
    Write("main.rdf", std::string(R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:owl="http://www.w3.org/2002/07/owl#">
  <owl:Ontology rdf:about="http://example.org/g">
    <owl:imports rdf:resource=")") +
                          URL("imported.rdf") + R"("/>
  </owl:Ontology>
</rdf:RDF>
)");
    StartAtLevel(3);
    ASSERT_TRUE(Load("main.rdf", QoRDFNotation::RDFXML, 1).loaded);
    const QoRDFStatement label = *G("Shared").GetStatements().begin();
    // A precondition for the rest: the refusals mean something only if the label really comes from
    // the imported file.
    ASSERT_TRUE(label.IsFromOtherDocument());
    QoRDFGUINode row = CreateLiteralNode(label, 46);
    roots.push_back(row);
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_value(row)),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT, QoRDFActionPath::InPlaceEdit, u"x", QoRDFGUINode(),
                 QoSymbol(), u"");
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_type(row)),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT, QoRDFActionPath::InPlaceEdit, u"xsd:string", QoRDFGUINode(),
                 QoSymbol(), u"");
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_set_literal_language(row)),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT, QoRDFActionPath::InPlaceEdit, u"en", QoRDFGUINode(),
                 QoSymbol(), u"");
    // Removal is refused with the same message as the three edits, though it takes no value.
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_remove_text(row, IDS_RDF_ACTION_REMOVE_LABEL)),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT);
}
