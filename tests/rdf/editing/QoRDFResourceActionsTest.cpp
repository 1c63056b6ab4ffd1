// Renaming and deleting resources: partial deletion by node type, deep deletion of anonymous blank
// nodes that ends on cycles and long chains, deletes each node once, and keeps a blank node that
// another resource names too; refusals leave the model as it was.

#include <gtest/gtest.h>

#include "rdf/editing/QoRDFResourceActions.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "resources/resource.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"

class RDFResourceActionsTest : public RDFEditingTestBase
{
protected:
    std::vector<std::string> RunDelete(const QoRDFGUINode& node, bool expectSuccess)
    {
        const std::string before = Snapshot();
        const std::vector<std::string> triples = Triples();
        QoRDFGUIAction action(new QoRDFGUIActionImpl_delete_resource(node));
        EXPECT_EQ(action->GetCategory(), QO_ACTION_DELETE);
        const QoRDFActionRun run = Run(action);
        EXPECT_EQ(run.succeeded, expectSuccess) << Utf8(action->message.View());
        if (!expectSuccess)
        {
            QoString expected;
            expected.LoadString(IDS_RDF_EDIT_CANNOT_DELETE);
            EXPECT_EQ(Utf8(action->message.View()), Utf8(expected.View()));
            EXPECT_EQ(Snapshot(), before);
            return {};
        }
        const std::vector<std::string> diff = RDFDiff(triples, Triples());
        const std::string after = Snapshot();
        EXPECT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(undo.Redo());
        EXPECT_EQ(Snapshot(), after);
        return diff;
    }

    // Writes an ontology of the test's own and loads it at OWL DL.
    void LoadText(const std::string& body)
    {
        Write("doc.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                         "xmlns:rdfs='http://www.w3.org/2000/01/rdf-schema#' "
                         "xmlns:owl='http://www.w3.org/2002/07/owl#' xmlns:ex='http://example.org/people#'>" +
                             body + "</rdf:RDF>");
        StartAtLevel(3);
        ASSERT_TRUE(Load("doc.rdf", QoRDFNotation::RDFXML).loaded);
    }
};

TEST_F(RDFResourceActionsTest, DeleteByNodeType)
{
    LoadPeople(3);
    // A class node strips only the class types of a resource that has another one.
    {
        QoRDFGUIAction add(new qordf_actions::AddTypeThing(Node("Course")));
        ASSERT_TRUE(Run(add).succeeded);
        undo.manager.ClearAll();
    }
    EXPECT_EQ(RunDelete(Node("Course", QO_NODE_CLASS), true),
              (std::vector<std::string>{"- ex:Course rdf:type owl:Class"}));
    // An individual nothing refers to goes with its statements; a class a subclass refers to stays.
    EXPECT_EQ(RunDelete(Node("bob"), true),
              (std::vector<std::string>{"- ex:bob ex:knows ex:alice", "- ex:bob ex:name \"Bob\"@de",
                                        "- ex:bob rdf:type ex:Employee"}));
    EXPECT_TRUE(Ex("bob").IsNull());
    RunDelete(Node("Person", QO_NODE_CLASS), false);
    // knows has a statement of the import: it cannot go.
    RunDelete(Node("knows", QO_NODE_INDIVIDUAL), false);
    // A class with a restriction below: the restriction goes with its statements.
    // Student is alice's type: the reference keeps it.
    RunDelete(Node("Student", QO_NODE_CLASS), false);
}

TEST_F(RDFResourceActionsTest, DeepDeleteTakesTheRestrictionAndKeepsASharedOne)
{
    LoadText(
        "<owl:Class rdf:about='http://example.org/people#A'>"
        "  <rdfs:subClassOf><owl:Restriction rdf:nodeID='r'><owl:onProperty rdf:resource="
        "'http://example.org/people#p'/></owl:Restriction></rdfs:subClassOf>"
        "  <rdfs:subClassOf><owl:Restriction><owl:onProperty rdf:resource="
        "'http://example.org/people#q'/></owl:Restriction></rdfs:subClassOf>"
        "</owl:Class>"
        "<owl:Class rdf:about='http://example.org/people#B'><rdfs:subClassOf rdf:nodeID='r'/></owl:Class>"
        "<owl:ObjectProperty rdf:about='http://example.org/people#p'/>"
        "<owl:ObjectProperty rdf:about='http://example.org/people#q'/>");
    // r is a named blank node: only the anonymous one below A goes; B keeps r with its statements.
    EXPECT_EQ(RunDelete(Node("A", QO_NODE_CLASS), true),
              (std::vector<std::string>{"- _:b owl:onProperty ex:q", "- _:b rdf:type owl:Restriction",
                                        "- ex:A rdf:type owl:Class", "- ex:A rdfs:subClassOf _:b",
                                        "- ex:A rdfs:subClassOf _:b"}));
}

TEST_F(RDFResourceActionsTest, DeepDeleteKeepsAnAnonymousNodeAnotherResourceNames)
{
    // Two classes share one anonymous restriction (written with a node ID, then made anonymous).
    LoadText("<owl:Class rdf:about='http://example.org/people#A'>"
             "  <rdfs:subClassOf><owl:Restriction><owl:onProperty rdf:resource="
             "'http://example.org/people#p'/></owl:Restriction></rdfs:subClassOf></owl:Class>"
             "<owl:Class rdf:about='http://example.org/people#B'/>"
             "<owl:ObjectProperty rdf:about='http://example.org/people#p'/>");
    QoRDFResource restriction =
        FindNodeStatement(Node("A"), QoRDFResource(QoRDFVocabularyRDFS::psz_subClassOf), QoSymbol())
            .GetSubject();
    for (const QoRDFStatement& statement : Ex("A").GetStatements())
    {
        if (!statement.GetObjectIfResource().IsNull() &&
            statement.GetObjectResource().GetKind() == QoRDFResource::KIND_ANONYMOUS)
            restriction = statement.GetObjectResource();
    }
    ASSERT_EQ(restriction.GetKind(), QoRDFResource::KIND_ANONYMOUS);
    ASSERT_FALSE(
        CreateStatement(Repository(), Ex("B"),
                        Repository()->RegisterResource(QoRDFResource(QoRDFVocabularyRDFS::psz_subClassOf)),
                        restriction, nullptr)
            .IsNull());
    EXPECT_EQ(RunDelete(Node("A", QO_NODE_CLASS), true),
              (std::vector<std::string>{"- ex:A rdf:type owl:Class", "- ex:A rdfs:subClassOf _:b"}));
    EXPECT_NE(restriction.GetRepository(), nullptr);
    EXPECT_EQ(restriction.GetStatements().size(), 2u);
}

// Only the graph's statements keep a blank node: one held outside it (as an undo history holds a
// removed statement) makes the deletion read the whole graph for the references, and the
// restriction still goes with the class.
TEST_F(RDFResourceActionsTest, DeepDeleteCountsOnlyTheGraphsReferences)
{
    LoadText("<owl:Class rdf:about='http://example.org/people#A'>"
             "  <rdfs:subClassOf><owl:Restriction><owl:onProperty rdf:resource="
             "'http://example.org/people#p'/></owl:Restriction></rdfs:subClassOf></owl:Class>"
             "<owl:ObjectProperty rdf:about='http://example.org/people#p'/>");
    QoRDFResource restriction;
    for (const QoRDFStatement& statement : Ex("A").GetStatements())
    {
        if (!statement.GetObjectIfResource().IsNull() &&
            statement.GetObjectResource().GetKind() == QoRDFResource::KIND_ANONYMOUS)
            restriction = statement.GetObjectResource();
    }
    ASSERT_FALSE(restriction.IsNull());
    QoRDFStatement holder;
    holder.SetObjectResource(restriction);
    EXPECT_EQ(RunDelete(Node("A", QO_NODE_CLASS), true),
              (std::vector<std::string>{"- _:b owl:onProperty ex:p", "- _:b rdf:type owl:Restriction",
                                        "- ex:A rdf:type owl:Class", "- ex:A rdfs:subClassOf _:b"}));
    EXPECT_EQ(restriction.GetRepository(), nullptr);
}

TEST_F(RDFResourceActionsTest, CyclesAndLongChainsEnd)
{
    // A 3-cycle of blank nodes below a class, closed through node IDs and then made anonymous, and a
    // chain of 10,000 blank nodes below another class.
    std::string chain = "<owl:Class rdf:about='http://example.org/people#Long'>"
                        "<rdfs:seeAlso rdf:nodeID='c0'/></owl:Class>";
    const int length = std::getenv("QO_CHAIN") ? std::atoi(std::getenv("QO_CHAIN")) : 10000;
    for (int i = 0; i < length; ++i)
    {
        chain += "<rdf:Description rdf:nodeID='c" + std::to_string(i) + "'>";
        if (i + 1 < length)
            chain += "<rdfs:seeAlso rdf:nodeID='c" + std::to_string(i + 1) + "'/>";
        else
            chain += "<rdfs:label>end</rdfs:label>";
        chain += "</rdf:Description>";
    }
    LoadText(
        "<owl:Class rdf:about='http://example.org/people#Ring'><rdfs:seeAlso rdf:nodeID='x'/></owl:Class>"
        "<rdf:Description rdf:nodeID='x'><rdfs:seeAlso rdf:nodeID='y'/></rdf:Description>"
        "<rdf:Description rdf:nodeID='y'><rdfs:seeAlso rdf:nodeID='z'/></rdf:Description>"
        "<rdf:Description rdf:nodeID='z'><rdfs:seeAlso rdf:nodeID='x'/></rdf:Description>" +
        chain);
    // The deletion walks anonymous nodes: make every named blank node anonymous.
    std::vector<QoRDFResource> blanks;
    for (const QoRDFResource& resource : Repository()->GetResources())
    {
        if (resource.GetKind() == QoRDFResource::KIND_NODE_ID)
            blanks.push_back(resource);
    }
    ASSERT_EQ(blanks.size(), static_cast<size_t>(length + 3));
    for (QoRDFResource& blank : blanks)
    {
        Repository()->UnregisterResourceByURI(blank);
        blank.MakeAnonymous(Repository());
        blank = Repository()->RegisterResource(blank);
    }
    const size_t resources = Repository()->GetResources().size();

    // The climb from the chain's last node ends at the class; from the ring, at the class too.
    std::vector<QoSymbol> path;
    QoRDFResource chainEnd, ringNode;
    for (const QoRDFResource& blank : blanks)
    {
        for (const QoRDFStatement& statement : blank.GetStatements())
        {
            if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
                chainEnd = blank;
        }
    }
    ringNode = Ex("Ring").GetStatements().rbegin()->GetObjectResource();
    const QoRDFProblemTarget last = CollectProblemTargets(*context, chainEnd, path);
    EXPECT_FALSE(last.detached);
    EXPECT_TRUE(last.root == QoSymbol(Ex("Long")));
    EXPECT_TRUE(CollectProblemTargets(*context, ringNode, path).root == QoSymbol(Ex("Ring")));

    const std::vector<std::string> ring = RunDelete(Node("Ring", QO_NODE_CLASS), true);
    EXPECT_EQ(ring.size(), 5u); // the class's two statements and the ring's three
    const std::vector<std::string> removed = RunDelete(Node("Long", QO_NODE_CLASS), true);
    EXPECT_EQ(removed.size(), static_cast<size_t>(length + 2));
    EXPECT_EQ(Repository()->GetResources().size(), resources - 2 - 3 - length);
}

TEST_F(RDFResourceActionsTest, Rename)
{
    LoadPeople(3);
    const std::string before = Snapshot();
    QoRDFGUIAction rename(new QoRDFGUIActionImpl_rename_resource(Node("Person")));
    EXPECT_TRUE(rename->NeedsValue());
    EXPECT_EQ(rename->GetCategory(), QO_ACTION_RENAME);
    ASSERT_TRUE(Run(rename, QoRDFActionPath::TypedValue, u"ex:Human").succeeded);
    // Every statement that named the resource names it by its new name.
    EXPECT_TRUE(Ex("Person").IsNull());
    EXPECT_FALSE(Ex("Human").IsNull());
    EXPECT_TRUE(rename->focus == QoSymbol(Ex("Human")));
    const std::vector<std::string> triples = Triples();
    EXPECT_NE(std::find(triples.begin(), triples.end(), "ex:Student rdfs:subClassOf ex:Human"),
              triples.end());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Snapshot(), before);

    // The name of another resource: the parser's message, nothing changed.
    QoRDFGUIAction taken(new QoRDFGUIActionImpl_rename_resource(Node("Person")));
    EXPECT_FALSE(Run(taken, QoRDFActionPath::TypedValue, u"ex:Student").succeeded);
    QoString expected;
    expected.FormatResource(IDS_RDF_RENAME_URI_TAKEN, u"ex:Student");
    EXPECT_EQ(Utf8(taken->message.View()), Utf8(expected.View()));
    EXPECT_EQ(Snapshot(), before);
}

// A resource that an imported statement names keeps its name: the import is not written, so the next
// load would give the old name back to its statements and split the resource in two.
TEST_F(RDFResourceActionsTest, RenameRefusesAResourceAnImportNames)
{
    LoadPeople(3);
    const std::string before = Snapshot();
    QoString imported;
    imported.LoadString(IDS_RDF_EDIT_IMPORTED_STATEMENT);
    const struct
    {
        const char* uri;
        bool renames;
    } cases[] = {
        // Declared in the main document and made transitive by the import.
        {"http://example.org/people#knows", false},
        // Known from the import only.
        {"http://example.org/imported#Shared", false},
        {"http://example.org/people#Person", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uri);
        const QoRDFGUINode node = QoRDFGUINode::Create(Resource(c.uri), 0, 0);
        ASSERT_FALSE(node.IsNull());
        QoRDFGUIAction rename(new QoRDFGUIActionImpl_rename_resource(node));
        EXPECT_EQ(Run(rename, QoRDFActionPath::InPlaceEdit, u"http://example.org/people#Renamed").succeeded,
                  c.renames);
        if (c.renames)
        {
            ASSERT_TRUE(undo.Undo());
        }
        else
        {
            EXPECT_EQ(Utf8(rename->message.View()), Utf8(imported.View()));
        }
        EXPECT_EQ(Snapshot(), before);
    }
}

// The import may name a resource of the main document only as the object or the predicate of its
// own statements: the rename is refused all the same.
TEST_F(RDFResourceActionsTest, RenameRefusesAResourceAnImportUsesAsObjectOrPredicate)
{
    Write("imported.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                          "xmlns:ex='http://example.org/people#'>"
                          "<rdf:Description rdf:about='http://example.org/imported#x'>"
                          "<ex:worksWith rdf:resource='http://example.org/people#Target'/>"
                          "</rdf:Description></rdf:RDF>");
    Write("people.rdf", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                        "xmlns:owl='http://www.w3.org/2002/07/owl#' xmlns:ex='http://example.org/people#'>"
                        "<owl:Ontology rdf:about='http://example.org/people'>"
                        "<owl:imports rdf:resource='" +
                            URL("imported.rdf") +
                            "'/></owl:Ontology>"
                            "<owl:ObjectProperty rdf:about='http://example.org/people#worksWith'/>"
                            "<owl:Thing rdf:about='http://example.org/people#Target'/>"
                            "<owl:Thing rdf:about='http://example.org/people#Other'>"
                            "<ex:worksWith rdf:resource='http://example.org/people#Target'/></owl:Thing>"
                            "</rdf:RDF>");
    StartAtLevel(3);
    ASSERT_TRUE(Load("people.rdf", QoRDFNotation::RDFXML, 1).loaded);
    ASSERT_FALSE(Resource("http://example.org/imported#x").IsNull()) << "the import was read";
    const std::string before = Snapshot();
    const struct
    {
        const char* uri;
        bool renames;
    } cases[] = {
        {"http://example.org/people#Target", false},    // object of the import's statement
        {"http://example.org/people#worksWith", false}, // its predicate
        {"http://example.org/people#Other", true},      // named in the main document only
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uri);
        const QoRDFGUINode node = QoRDFGUINode::Create(Resource(c.uri), 0, 0);
        ASSERT_FALSE(node.IsNull());
        QoRDFGUIAction rename(new QoRDFGUIActionImpl_rename_resource(node));
        EXPECT_EQ(Run(rename, QoRDFActionPath::InPlaceEdit, u"http://example.org/people#Renamed").succeeded,
                  c.renames);
        if (c.renames)
        {
            ASSERT_TRUE(undo.Undo());
        }
        EXPECT_EQ(Snapshot(), before);
    }
}

// A vocabulary term keeps its name and no resource takes one, at every level: renaming rdf:type
// would leave the type flags of every typed resource computed from a name it no longer has (an
// edit and its undo then recompute them differently).
TEST_F(RDFResourceActionsTest, VocabularyTermsKeepTheirNames)
{
    for (QoRDFLanguageLevel level : {0, 1, 3})
    {
        SCOPED_TRACE(level);
        LoadPeople(level);
        // A resource without statements has the type word 0, which the name of a datatype would change.
        const QoRDFResource loose =
            Repository()->RegisterResource(QoRDFResource(u"http://example.org/people#Loose"));
        const std::string before = Snapshot();
        const struct
        {
            QoRDFGUINode node;
            const char16_t* name;
        } cases[] = {
            {QoRDFGUINode::Create(Resource("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"), 0, 0),
             u"http://example.org/people#kind"},
            {QoRDFGUINode::Create(Resource("http://www.w3.org/2002/07/owl#Class"), 0, 0),
             u"http://example.org/people#Sort"},
            {Node("Person"), u"http://www.w3.org/1999/02/22-rdf-syntax-ns#Seq"},
            {Node("Person"), u"http://www.w3.org/2000/01/rdf-schema#Datatype"},
        };
        for (const auto& c : cases)
        {
            ASSERT_FALSE(c.node.IsNull());
            QoRDFGUIAction rename(new QoRDFGUIActionImpl_rename_resource(c.node));
            EXPECT_FALSE(Run(rename, QoRDFActionPath::InPlaceEdit, c.name).succeeded)
                << Utf8(std::u16string_view(c.name));
            EXPECT_EQ(Snapshot(), before);
        }
        undo.manager.ClearAll();
    }
    // A resource without statements has the type word 0; the refused name of a datatype or of
    // owl:Thing gave it the term's word, which running the step back did not take away.
    LoadPeople(3);
    const QoRDFResource loose =
        Repository()->RegisterResource(QoRDFResource(u"http://example.org/people#Loose"));
    const std::string before = Snapshot();
    for (const char16_t* name :
         {u"http://www.w3.org/2001/XMLSchema#string", u"http://www.w3.org/2002/07/owl#Thing"})
    {
        QoRDFGUIAction rename(new QoRDFGUIActionImpl_rename_resource(QoRDFGUINode::Create(loose, 0, 0)));
        EXPECT_FALSE(Run(rename, QoRDFActionPath::InPlaceEdit, name).succeeded)
            << Utf8(std::u16string_view(name));
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(RDFResourceActionsTest, AClimbOnACycleNoNamedResourceNamesEndsThere)
{
    LoadText("<rdf:Description rdf:nodeID='x'><rdfs:seeAlso rdf:nodeID='y'/></rdf:Description>"
             "<rdf:Description rdf:nodeID='y'><rdfs:seeAlso rdf:nodeID='z'/></rdf:Description>"
             "<rdf:Description rdf:nodeID='z'><rdfs:seeAlso rdf:nodeID='x'/></rdf:Description>");
    QoRDFResource any;
    for (const QoRDFResource& resource : Repository()->GetResources())
    {
        if (resource.GetKind() == QoRDFResource::KIND_NODE_ID)
            any = resource;
    }
    ASSERT_FALSE(any.IsNull());
    std::vector<QoSymbol> path;
    const QoRDFProblemTarget target = CollectProblemTargets(*context, any, path);
    EXPECT_FALSE(target.detached);
    EXPECT_FALSE(target.root.IsNull());
}
