// The statement actions on a small ontology: every instance of the template families with the
// triples it adds and removes, its category and what it leaves for the view to select; undo gives
// back exactly the snapshot before, redo the one after; the refusals leave the model as it was.

#include <gtest/gtest.h>

#include <functional>

#include "rdf/editing/QoRDFStatementActions.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "resources/resource.h"
#include "tests/rdf/editing/RDFEditingTestSupport.h"

using namespace qordf_actions;

// Adds two checks to the shared editing fixture, one for actions that must work and one for
// actions that must refuse. Both leave the model as they found it, so a test can run many actions
// after loading once.
class RDFStatementActionsTest : public RDFEditingTestBase
{
public:
    using RDFEditingTestBase::Group;
    using RDFEditingTestBase::Node;
    // The owners of group nodes, for as long as the action runs.
    std::vector<QoRDFGUINode> keep;

protected:
    // Runs the action in a step of its own and checks the triples it changed, the snapshot after
    // undo (exactly the one before) and after redo (exactly the one after the run).
    void RunAndCheck(const QoRDFGUIAction& action, const std::vector<std::string>& expected,
                     QoRDFActionPath path = QoRDFActionPath::NodeMenu, const std::u16string& value = u"")
    {
        // The snapshot covers the type flags as well as the statements and serves for the undo and
        // redo checks; the plain triples serve for the readable diff.
        const std::string before = Snapshot();
        const std::vector<std::string> triples = Triples();
        const QoRDFActionRun run = Run(action, path, value);
        // A failed ASSERT leaves only this helper, not the test that called it, so the calling
        // test goes on with its next step.
        ASSERT_TRUE(run.succeeded) << Utf8(action->message.View());
        EXPECT_EQ(RDFDiff(triples, Triples()), expected);
        const std::string after = Snapshot();
        // The type flags of the run are those a fresh computation gives.
        EXPECT_EQ(after, RDFFreshFlagsSnapshot(Repository()));
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Snapshot(), after);
        // After the redo a second undo is needed, so that the caller gets the model back
        // unchanged. The tests that run case after case on one loaded model depend on it.
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
    }

    // Runs an action that must fail: its message, and the model as before once the step ran back.
    void RunAndRefuse(const QoRDFGUIAction& action, unsigned messageId, QoRDFActionPath path,
                      const std::u16string& value = u"")
    {
        const std::string before = Snapshot();
        const QoRDFActionRun run = Run(action, path, value);
        // The action must have been started and then failed. An action that its path does not
        // allow never runs at all, which is a different result.
        EXPECT_TRUE(run.ran);
        EXPECT_FALSE(run.succeeded);
        QoString expected;
        // With id 0 the expected text stays empty, so the action must fail without a message.
        // Otherwise the message is built with the typed value as its argument.
        if (messageId != 0)
            expected.FormatResource(messageId, value.c_str());
        EXPECT_EQ(Utf8(action->message.View()), Utf8(expected.View()));
        EXPECT_EQ(Snapshot(), before);
        // The step is left empty.
        EXPECT_EQ(undo.manager.GetUndoTop()->GetPartCount(), 0);
    }
};

TEST_F(RDFStatementActionsTest, EveryTemplateInstanceAtOWLDL)
{
    LoadPeople(3);
    using Make = std::function<QoRDFGUIAction(RDFStatementActionsTest&)>;
    // The tag carries the action class as a value, so one lambda serves them all. It returns a
    // maker and not an action, so that the node is created only when its case runs.
    auto on = [](const char* local, auto tag) -> Make
    {
        using Action = typename decltype(tag)::type;
        return [local](RDFStatementActionsTest& t) { return QoRDFGUIAction(new Action(t.Node(local))); };
    };
    // Set actions run on the predicate group under the resource, as the views offer them.
    auto under = [](const char* local, const char16_t* predicate, auto tag) -> Make
    {
        using Action = typename decltype(tag)::type;
        // The maker is called later, from the loop; capturing the two pointers is enough because
        // they point to string literals and vocabulary constants.
        return [local, predicate](RDFStatementActionsTest& t)
        {
            auto [owner, group] = t.Group(local, predicate);
            QoRDFGUIAction action(new Action(group));
            // The group needs its owner node alive while the action runs, and the owner would
            // otherwise end with this lambda. The loop clears keep after each case.
            t.keep.push_back(owner);
            return action;
        };
    };
    // One row of the table: a name for the failure trace, the maker, and what the finished action
    // must report and change.
    struct Case
    {
        const char* name;
        Make make;
        int32_t category;
        // The toggles have no command id of their own and expect 0; several set actions share one
        // id, such as 15567 for those that put in a class.
        int32_t commandId;
        std::vector<std::string> diff;
    };
    using RDFS = QoRDFVocabularyRDFS;
    using OWL = QoRDFVocabularyOWL;
    // The add actions make a statement without an object, or one with rdf:nil where the predicate
    // takes a list, as with owl:unionOf. The set actions put a placeholder such as owl:Class in as
    // the object, and the blank ones a new blank node typed owl:Class. A toggle goes by what is
    // there: ex:enrolledIn is functional and loses the type, ex:name is not and gains it.
    const Case cases[] = {
        {"AddSubClassOf",
         on("Person", std::type_identity<AddSubClassOf>()),
         0,
         15550,
         {"+ ex:Person rdfs:subClassOf (none)"}},
        {"AddIntersectionOf",
         on("Person", std::type_identity<AddIntersectionOf>()),
         0,
         15551,
         {"+ ex:Person owl:intersectionOf rdf:nil"}},
        {"AddEquivalentClass",
         on("Person", std::type_identity<AddEquivalentClass>()),
         0,
         15552,
         {"+ ex:Person owl:equivalentClass (none)"}},
        {"AddUnionOf",
         on("Person", std::type_identity<AddUnionOf>()),
         0,
         15553,
         {"+ ex:Person owl:unionOf rdf:nil"}},
        {"AddComplementOf",
         on("Person", std::type_identity<AddComplementOf>()),
         0,
         15554,
         {"+ ex:Person owl:complementOf (none)"}},
        {"AddOneOf",
         on("Course", std::type_identity<AddOneOf>()),
         0,
         15555,
         {"+ ex:Course owl:oneOf rdf:nil"}},
        {"AddDisjointWith",
         on("Person", std::type_identity<AddDisjointWith>()),
         0,
         15556,
         {"+ ex:Person owl:disjointWith (none)"}},
        {"AddSubPropertyOf",
         on("knows", std::type_identity<AddSubPropertyOf>()),
         0,
         15557,
         {"+ ex:knows rdfs:subPropertyOf (none)"}},
        {"AddDomain",
         on("knows", std::type_identity<AddDomain>()),
         0,
         15558,
         {"+ ex:knows rdfs:domain (none)"}},
        {"AddRange", on("knows", std::type_identity<AddRange>()), 0, 15559, {"+ ex:knows rdfs:range (none)"}},
        {"AddEquivalentProperty",
         on("knows", std::type_identity<AddEquivalentProperty>()),
         0,
         15560,
         {"+ ex:knows owl:equivalentProperty (none)"}},
        {"AddInverseOf",
         on("knows", std::type_identity<AddInverseOf>()),
         0,
         15561,
         {"+ ex:knows owl:inverseOf (none)"}},
        {"AddSameAs",
         on("alice", std::type_identity<AddSameAs>()),
         0,
         15345,
         {"+ ex:alice owl:sameAs (none)"}},
        {"AddDifferentFrom",
         on("alice", std::type_identity<AddDifferentFrom>()),
         0,
         15346,
         {"+ ex:alice owl:differentFrom (none)"}},
        {"AddDistinctMembers",
         on("alice", std::type_identity<AddDistinctMembers>()),
         0,
         15492,
         {"+ ex:alice owl:distinctMembers rdf:nil"}},
        {"AddTypeThing",
         on("alice", std::type_identity<AddTypeThing>()),
         0,
         15597,
         {"+ ex:alice rdf:type owl:Thing"}},
        {"ToggleFunctional add",
         on("name", std::type_identity<ToggleFunctional>()),
         0,
         0,
         {"+ ex:name rdf:type owl:FunctionalProperty"}},
        {"ToggleFunctional remove",
         on("enrolledIn", std::type_identity<ToggleFunctional>()),
         0,
         0,
         {"- ex:enrolledIn rdf:type owl:FunctionalProperty"}},
        {"ToggleInverseFunctional",
         on("enrolledIn", std::type_identity<ToggleInverseFunctional>()),
         0,
         0,
         {"+ ex:enrolledIn rdf:type owl:InverseFunctionalProperty"}},
        {"ToggleTransitive",
         on("enrolledIn", std::type_identity<ToggleTransitive>()),
         0,
         0,
         {"+ ex:enrolledIn rdf:type owl:TransitiveProperty"}},
        {"ToggleSymmetric remove",
         on("knows", std::type_identity<ToggleSymmetric>()),
         0,
         0,
         {"- ex:knows rdf:type owl:SymmetricProperty"}},
        {"ToggleDeprecatedClass",
         on("Person", std::type_identity<ToggleDeprecatedClass>()),
         0,
         0,
         {"+ ex:Person rdf:type owl:DeprecatedClass"}},
        {"ToggleDeprecatedProperty",
         on("name", std::type_identity<ToggleDeprecatedProperty>()),
         0,
         0,
         {"+ ex:name rdf:type owl:DeprecatedProperty"}},
        {"SetSubClassOfClass",
         under("Person", RDFS::psz_subClassOf, std::type_identity<SetSubClassOfClass>()),
         1,
         15567,
         {"+ ex:Person rdfs:subClassOf owl:Class"}},
        {"SetSubClassOfRDFSClass",
         under("Person", RDFS::psz_subClassOf, std::type_identity<SetSubClassOfRDFSClass>()),
         1,
         15567,
         {"+ ex:Person rdfs:subClassOf rdfs:Class"}},
        {"SetEquivalentClassClass",
         under("Person", OWL::psz_equivalentClass, std::type_identity<SetEquivalentClassClass>()),
         1,
         15567,
         {"+ ex:Person owl:equivalentClass owl:Class"}},
        {"SetComplementOfClass",
         under("Person", OWL::psz_complementOf, std::type_identity<SetComplementOfClass>()),
         1,
         15567,
         {"+ ex:Person owl:complementOf owl:Class"}},
        {"SetDisjointWithClass",
         under("Person", OWL::psz_disjointWith, std::type_identity<SetDisjointWithClass>()),
         1,
         15567,
         {"+ ex:Person owl:disjointWith owl:Class"}},
        {"SetDomainClass",
         under("knows", RDFS::psz_domain, std::type_identity<SetDomainClass>()),
         1,
         15567,
         {"+ ex:knows rdfs:domain owl:Class"}},
        {"SetDomainRDFSClass",
         under("knows", RDFS::psz_domain, std::type_identity<SetDomainRDFSClass>()),
         1,
         15567,
         {"+ ex:knows rdfs:domain rdfs:Class"}},
        {"SetRangeClass",
         under("knows", RDFS::psz_range, std::type_identity<SetRangeClass>()),
         1,
         15567,
         {"+ ex:knows rdfs:range owl:Class"}},
        {"SetRangeRDFSClass",
         under("knows", RDFS::psz_range, std::type_identity<SetRangeRDFSClass>()),
         1,
         15567,
         {"+ ex:knows rdfs:range rdfs:Class"}},
        {"SetRangeDatatype",
         under("name", RDFS::psz_range, std::type_identity<SetRangeDatatype>()),
         1,
         15497,
         {"+ ex:name rdfs:range rdfs:Datatype"}},
        {"SetSubPropertyOfObject",
         under("knows", RDFS::psz_subPropertyOf, std::type_identity<SetSubPropertyOfObject>()),
         1,
         15568,
         {"+ ex:knows rdfs:subPropertyOf owl:ObjectProperty"}},
        {"SetSubPropertyOfDatatype",
         under("name", RDFS::psz_subPropertyOf, std::type_identity<SetSubPropertyOfDatatype>()),
         1,
         15568,
         {"+ ex:name rdfs:subPropertyOf owl:DatatypeProperty"}},
        {"SetSubPropertyOfAnnotation",
         under("name", RDFS::psz_subPropertyOf, std::type_identity<SetSubPropertyOfAnnotation>()),
         1,
         15568,
         {"+ ex:name rdfs:subPropertyOf owl:AnnotationProperty"}},
        {"SetSubPropertyOfOntology",
         under("name", RDFS::psz_subPropertyOf, std::type_identity<SetSubPropertyOfOntology>()),
         1,
         15568,
         {"+ ex:name rdfs:subPropertyOf owl:OntologyProperty"}},
        {"SetSubPropertyOfProperty",
         under("name", RDFS::psz_subPropertyOf, std::type_identity<SetSubPropertyOfProperty>()),
         1,
         15568,
         {"+ ex:name rdfs:subPropertyOf rdf:Property"}},
        {"SetEquivalentPropertyObject",
         under("knows", OWL::psz_equivalentProperty, std::type_identity<SetEquivalentPropertyObject>()),
         1,
         15568,
         {"+ ex:knows owl:equivalentProperty owl:ObjectProperty"}},
        {"SetEquivalentPropertyDatatype",
         under("name", OWL::psz_equivalentProperty, std::type_identity<SetEquivalentPropertyDatatype>()),
         1,
         15568,
         {"+ ex:name owl:equivalentProperty owl:DatatypeProperty"}},
        {"SetInverseOfObject",
         under("knows", OWL::psz_inverseOf, std::type_identity<SetInverseOfObject>()),
         1,
         15568,
         {"+ ex:knows owl:inverseOf owl:ObjectProperty"}},
        {"SetInverseOfDatatype",
         under("name", OWL::psz_inverseOf, std::type_identity<SetInverseOfDatatype>()),
         1,
         15568,
         {"+ ex:name owl:inverseOf owl:DatatypeProperty"}},
        {"BlankSubClassOf",
         under("Person", RDFS::psz_subClassOf, std::type_identity<BlankSubClassOf>()),
         0,
         15585,
         {"+ _:b rdf:type owl:Class", "+ ex:Person rdfs:subClassOf _:b"}},
        {"BlankEquivalentClass",
         under("Person", OWL::psz_equivalentClass, std::type_identity<BlankEquivalentClass>()),
         0,
         15585,
         {"+ _:b rdf:type owl:Class", "+ ex:Person owl:equivalentClass _:b"}},
        {"BlankComplementOf",
         under("Person", OWL::psz_complementOf, std::type_identity<BlankComplementOf>()),
         0,
         15585,
         {"+ _:b rdf:type owl:Class", "+ ex:Person owl:complementOf _:b"}},
        {"BlankDisjointWith",
         under("Person", OWL::psz_disjointWith, std::type_identity<BlankDisjointWith>()),
         0,
         15585,
         {"+ _:b rdf:type owl:Class", "+ ex:Person owl:disjointWith _:b"}},
        {"RestrictionSubClassOf",
         under("Employee", RDFS::psz_subClassOf, std::type_identity<RestrictionSubClassOf>()),
         1,
         15586,
         {"+ _:b owl:onProperty owl:ObjectProperty", "+ _:b rdf:type owl:Restriction",
          "+ ex:Employee rdfs:subClassOf _:b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made from the model as it is now, which the previous case has put back by its last undo.
        const QoRDFGUIAction action = c.make(*this);
        EXPECT_EQ(action->GetCategory(), c.category);
        EXPECT_EQ(action->commandId, c.commandId);
        // Every action in the table is offered in a menu, so each needs a caption, even those
        // whose command id is 0.
        EXPECT_FALSE(action->caption.IsEmpty());
        EXPECT_TRUE(IsListedInMenu(action));
        RunAndCheck(action, c.diff);
        // The action of this case has finished, so the owners of its group nodes may go.
        keep.clear();
    }
}

TEST_F(RDFStatementActionsTest, WhatTheViewSelectsAfterAnAdd)
{
    // The relation's predicate group where the level groups it, else the new statement.
    struct Case
    {
        // The level decides whether the view groups the predicate: at 0 the new statement comes
        // first in created, at 1 and 3 the predicate group does.
        QoRDFLanguageLevel level;
        bool groupFirst;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, true}})
    {
        SCOPED_TRACE(c.level);
        LoadPeople(c.level, false);
        QoRDFGUIAction add(new AddSubClassOf(Node("Person")));
        ASSERT_TRUE(Run(add).succeeded);
        // Two entries: the group or statement to select, then the object of the new statement.
        ASSERT_EQ(add->created.size(), 2u);
        // The first entry is a statement exactly when the level does not group the relation.
        EXPECT_EQ(add->created[0].IsClass(QoRDFStatement::GetClassRecord()), !c.groupFirst);
        if (c.groupFirst)
        {
            EXPECT_EQ(RDFUtf8(QoRDFResource::Of(add->created[0]).GetURI()),
                      "http://www.w3.org/2000/01/rdf-schema#subClassOf");
        }
        // The new statement has no object yet, so the second entry is null.
        EXPECT_TRUE(add->created[1].IsNull());
        // The steps belong to the model of this round, and the next round loads another. After the
        // last round the model of level 3 stays loaded and is used by the rest of the test.
        undo.manager.ClearAll();
    }
    // A list-valued predicate starts with rdf:nil, second in created; intersectionOf is no group.
    QoRDFGUIAction union_(new AddIntersectionOf(Node("Person")));
    // union_ holds an owl:intersectionOf action here. Its first entry is the statement itself even
    // though level 3 is loaded.
    ASSERT_TRUE(Run(union_).succeeded);
    EXPECT_TRUE(union_->created[0].IsClass(QoRDFStatement::GetClassRecord()));
    EXPECT_EQ(RDFUtf8(QoRDFResource::Of(union_->created[1]).GetURI()),
              "http://www.w3.org/1999/02/22-rdf-syntax-ns#nil");

    // "Add &Restriction" selects the placeholder property; "Add &Class" the placeholder class.
    auto [owner, group] = Group("Employee", QoRDFVocabularyRDFS::psz_subClassOf);
    QoRDFGUIAction restriction(new RestrictionSubClassOf(group));
    ASSERT_TRUE(Run(restriction).succeeded);
    // Unlike the adds above, this gives one entry, the placeholder property, and mentions neither
    // the statement nor the new restriction.
    ASSERT_EQ(restriction->created.size(), 1u);
    EXPECT_EQ(RDFUtf8(QoRDFResource::Of(restriction->created[0]).GetURI()),
              "http://www.w3.org/2002/07/owl#ObjectProperty");
    // Runs on the same group with the restriction still in place: the action adds a statement of
    // its own beside the existing ones.
    QoRDFGUIAction cls(new SetSubClassOfClass(group));
    ASSERT_TRUE(Run(cls).succeeded);
    EXPECT_EQ(RDFUtf8(QoRDFResource::Of(cls->created.at(0)).GetURI()), "http://www.w3.org/2002/07/owl#Class");
}

TEST_F(RDFStatementActionsTest, ToggleTwiceAndUndoRestoreTheTypeFlags)
{
    LoadPeople(3);
    const QoRDFResource name = Ex("name");
    // Kept as a whole word, not just the functional bit, so that a change to some other flag by
    // the two toggles would show too.
    const uint32_t flags = name.GetTypeFlags();
    const std::string original = Snapshot();
    QoRDFGUIAction on(new ToggleFunctional(Node("name")));
    ASSERT_TRUE(Run(on).succeeded);
    EXPECT_NE(name.GetTypeFlags() & TF_OWL_FUNCTIONAL, 0u);
    // A toggle leaves nothing new for the view to select.
    EXPECT_TRUE(on->created.empty());
    QoRDFGUIAction off(new ToggleFunctional(Node("name")));
    ASSERT_TRUE(Run(off).succeeded);
    // The second toggle finds the type and takes it out again, so both the flags and the full
    // snapshot must match the start.
    EXPECT_EQ(name.GetTypeFlags(), flags);
    EXPECT_EQ(Snapshot(), original);
    // The first undo takes back the removal, so the property is functional again; the second takes
    // back the addition and reaches the start.
    ASSERT_TRUE(undo.Undo());
    EXPECT_NE(name.GetTypeFlags() & TF_OWL_FUNCTIONAL, 0u);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Snapshot(), original);
    // Both steps are redone, first the addition and then the removal, which cancel each other out.
    ASSERT_TRUE(undo.Redo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(Snapshot(), original);
}

TEST_F(RDFStatementActionsTest, ImportedStatementsAreNeverChanged)
{
    LoadPeople(3);
    // The property must already be transitive, or the toggle would add a statement of its own
    // instead of trying to remove the imported one.
    ASSERT_NE(Ex("knows").GetTypeFlags() & TF_OWL_TRANSITIVE, 0u); // from the import
    RunAndRefuse(QoRDFGUIAction(new ToggleTransitive(Node("knows"))), IDS_RDF_EDIT_IMPORTED_STATEMENT,
                 QoRDFActionPath::NodeMenu);
    // The general remove action, aimed at the same triple, must refuse for the same reason as the
    // toggle.
    QoRDFGUIAction remove(new QoRDFGUIActionImpl_remove_resource_statement(
        Node("knows"), 0, 0x3, QoRDFVocabularyRDF::psz_type, QoRDFVocabularyOWL::psz_TransitiveProperty));
    RunAndRefuse(remove, IDS_RDF_EDIT_IMPORTED_STATEMENT, QoRDFActionPath::NodeMenu);

    // Re-pointing the imported rdf:type statement.
    auto [owner, group] = Group("knows", QoRDFVocabularyRDF::psz_type);
    // Stands for the object as the view shows it, under the rdf:type group of ex:knows. The action
    // finds the statement to change through this parent.
    QoRDFGUINode object =
        QoRDFGUINode::Create(Resource("http://www.w3.org/2002/07/owl#TransitiveProperty"), 0, 0);
    object->SetParent(group.GetPointer());
    RunAndRefuse(QoRDFGUIAction(new QoRDFGUIActionImpl_change_statement_resource(object, false)),
                 IDS_RDF_EDIT_IMPORTED_STATEMENT, QoRDFActionPath::TypedValue, u"owl:SymmetricProperty");
}

// A set action fills in only an object-less statement of its own predicate: on the row of a
// statement that has its object, or of another predicate (the rdf:type row of a property), it
// refuses, and no type flags go stale.
TEST_F(RDFStatementActionsTest, SetActionsFillInOnlyAnObjectlessStatementOfTheirPredicate)
{
    LoadPeople(3);
    // Finds the statement by subject, predicate and full object URI and wraps it in a row under
    // its subject, as a view would show it.
    auto row = [&](const std::string& subject, const char16_t* predicate, const std::string& object)
    {
        const QoRDFResource owner = Ex(subject);
        for (const QoRDFStatement& statement : owner.GetStatements())
        {
            // The object is compared as text in angle brackets, the form in which a URI term is
            // written, so a literal with the same characters does not match.
            if (statement.GetPredicate().GetURI().EqualsText(predicate) &&
                RDFTermText(statement.GetObject()) == "<" + object + ">")
            {
                // The owner is stored before the row is returned, because the row gets only a bare
                // pointer to it as its parent.
                keep.push_back(Node(subject));
                QoRDFGUINode node = QoRDFGUINode::Create(statement, 0, 0);
                node->SetParent(keep.back().GetPointer());
                return node;
            }
        }
        // Records the failure and goes on. An ASSERT cannot be used here, since it returns without
        // a value and this lambda has to return a node.
        ADD_FAILURE() << "no row " << subject << " " << object;
        return QoRDFGUINode();
    };
    const std::string ex = "http://example.org/people#";
    const std::string owl = "http://www.w3.org/2002/07/owl#";
    const QoRDFGUINode typeRow = row("enrolledIn", QoRDFVocabularyRDF::psz_type, owl + "ObjectProperty");
    const QoRDFGUINode subClassRow = row("Employee", QoRDFVocabularyRDFS::psz_subClassOf, ex + "Person");
    const QoRDFGUINode domainRow = row("enrolledIn", QoRDFVocabularyRDFS::psz_domain, ex + "Student");
    // The first three actions meet a row of another predicate, the last three a row of their own
    // predicate whose object is already set. Neither may be overwritten.
    const std::pair<const char*, QoRDFGUIAction> cases[] = {
        {"type row, subPropertyOf", QoRDFGUIAction(new SetSubPropertyOfOntology(typeRow))},
        {"type row, range", QoRDFGUIAction(new SetRangeDatatype(typeRow))},
        {"type row, blank", QoRDFGUIAction(new BlankSubClassOf(typeRow))},
        {"subClassOf row with its object", QoRDFGUIAction(new SetSubClassOfClass(subClassRow))},
        {"subClassOf row, restriction", QoRDFGUIAction(new RestrictionSubClassOf(subClassRow))},
        {"domain row with its object", QoRDFGUIAction(new SetDomainClass(domainRow))},
    };
    for (const auto& [what, action] : cases)
    {
        SCOPED_TRACE(what);
        // These refusals have no message, hence the id 0.
        RunAndRefuse(action, 0, QoRDFActionPath::NodeMenu);
    }
    // After all the refusals the flags must still agree with the statements; an object replaced
    // without an update of the flags would show here.
    EXPECT_EQ(Snapshot(), RDFFreshFlagsSnapshot(Repository()));
}

// The document's checks mark a class defined by one intersection as complete; an edit of its
// statements recomputes its word without the mark, and undo gives the word back with it.
TEST_F(RDFStatementActionsTest, UndoGivesBackTheMarksOfTheChecks)
{
    LoadFile(std::string(QO_TESTDATA_DIR) + "/owl-tests/owl1/miscellaneous/consistent001.rdf", 3);
    const QoRDFResource redWine =
        Resource("http://www.w3.org/2002/03owlt/miscellaneous/consistent001#RedWine");
    // Without the mark at the start, the checks after undo would prove nothing.
    ASSERT_NE(redWine.GetTypeFlags() & TF_COMPLETE, 0u);
    const QoRDFGUINode node = QoRDFGUINode::Create(redWine, 0, 0);
    // One action adds a statement without an object, the other a type, so the flags are recomputed
    // after two different kinds of edit.
    for (const QoRDFGUIAction& action :
         {QoRDFGUIAction(new AddDisjointWith(node)), QoRDFGUIAction(new ToggleDeprecatedClass(node))})
    {
        const std::string before = Snapshot();
        ASSERT_TRUE(Run(action).succeeded);
        const std::string after = Snapshot();
        ASSERT_TRUE(undo.Undo());
        // Computing the flags again would not bring the mark back, so undo has to restore the
        // stored word itself.
        EXPECT_NE(redWine.GetTypeFlags() & TF_COMPLETE, 0u);
        EXPECT_EQ(Snapshot(), before);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Snapshot(), after);
        // Undone once more, so that the second action also starts from the marked class.
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(RDFStatementActionsTest, ChangeReference)
{
    LoadPeople(3);
    // Employee rdfs:subClassOf Person, seen as Employee > rdfs:subClassOf > Person.
    auto [owner, group] = Group("Employee", QoRDFVocabularyRDFS::psz_subClassOf);
    // The parent chain tells the action which statement is meant: the node of ex:Person lies under
    // the rdfs:subClassOf group, and the group under ex:Employee.
    QoRDFGUINode person = Node("Person");
    person->SetParent(group.GetPointer());
    // Gives a new action for each attempt, so that no message or result of an earlier run is
    // carried over.
    auto change = [&](const QoRDFGUINode& node)
    { return QoRDFGUIAction(new QoRDFGUIActionImpl_change_statement_resource(node, false)); };
    const QoRDFGUIAction first = change(person);
    // The new target has to be typed, so the action asks for a value and is kept out of the menus,
    // and with no menu entry its command id is 0.
    EXPECT_TRUE(first->NeedsValue());
    EXPECT_FALSE(IsListedInMenu(first));
    EXPECT_EQ(first->GetCategory(), QO_ACTION_CHANGE_REFERENCE);
    EXPECT_EQ(first->commandId, 0);
    // A menu path does not run a category-3 action.
    EXPECT_FALSE(Run(first, QoRDFActionPath::NodeMenu).ran);

    RunAndCheck(change(person),
                {"+ ex:Employee rdfs:subClassOf ex:Course", "- ex:Employee rdfs:subClassOf ex:Person"},
                QoRDFActionPath::TypedValue, u"ex:Course");
    // To the object it has: success, nothing recorded.
    EXPECT_TRUE(Run(change(person), QoRDFActionPath::TypedValue, u"ex:Person").succeeded);
    // Naming the object it already has counts as success, but leaves a step without parts.
    EXPECT_EQ(undo.manager.GetUndoTop()->GetPartCount(), 0);
    // A vocabulary term is made when the document lacks it.
    RunAndCheck(change(person),
                {"+ ex:Employee rdfs:subClassOf owl:Nothing", "- ex:Employee rdfs:subClassOf ex:Person"},
                QoRDFActionPath::TypedValue, u"owl:Nothing");
    // Refusals: a name no resource has, a blank node, a malformed name.
    RunAndRefuse(change(person), IDS_RDF_EDIT_TARGET_MISSING, QoRDFActionPath::TypedValue, u"ex:Nobody");
    // The text has the form in which a blank node is displayed. Such a node cannot be chosen by
    // typing, and the message differs from the one for an unknown name.
    RunAndRefuse(change(person), IDS_RDF_EDIT_BLANK_TARGET, QoRDFActionPath::TypedValue, u"blank node 1");
    // An empty text fails as a missing name, before any target could be looked up.
    RunAndRefuse(change(person), IDS_RDF_RENAME_NAME_REQUIRED, QoRDFActionPath::TypedValue, u"");

    // Under a statement node: bob ex:knows alice.
    const QoRDFStatement knows = FindNodeStatement(Node("bob"), Ex("knows"), Ex("alice"));
    // The rows below are built on this statement, so the test stops here if the loaded data lacks
    // it.
    ASSERT_FALSE(knows.IsNull());
    QoRDFGUINode bob = Node("bob");
    // Here a statement row stands between object and subject instead of a predicate group, so the
    // chain is ex:alice, the row, ex:bob. The action has to find the statement from either kind of
    // parent.
    QoRDFGUINode row = QoRDFGUINode::Create(knows, 0, 0);
    row->SetParent(bob.GetPointer());
    QoRDFGUINode alice = Node("alice");
    alice->SetParent(row.GetPointer());
    RunAndCheck(change(alice), {"+ ex:bob ex:knows ex:cs101", "- ex:bob ex:knows ex:alice"},
                QoRDFActionPath::TypedValue, u"ex:cs101");

    // An ontology property may name a document the model does not hold.
    const QoRDFResource ontology = Resource("http://example.org/people");
    // A statement that holds only the predicate serves as the search key, and the first match is
    // taken. The result is used unchecked, so the loaded ontology must have at least one
    // owl:imports statement.
    const QoRDFStatement imports =
        *ontology.GetStatements()
             .equal_range(QoRDFStatement(QoRDFResource(QoRDFVocabularyOWL::psz_imports)))
             .first;
    QoRDFGUINode ontologyNode = QoRDFGUINode::Create(ontology, 0, 0);
    QoRDFGUINode importsRow = QoRDFGUINode::Create(imports, 0, 0);
    // Created with 0, 0, the node works out its kind and type from the statement. The pair shows
    // that it is taken for an ontology property and not for an ordinary one.
    EXPECT_EQ(importsRow->GetKindAndType(), std::make_pair(18, 10));
    importsRow->SetParent(ontologyNode.GetPointer());
    QoRDFGUINode target = QoRDFGUINode::Create(imports.GetObjectResource(), 0, 0);
    target->SetParent(importsRow.GetPointer());
    const QoRDFGUIAction repoint = change(target);
    // The same kind of unknown name was refused for rdfs:subClassOf, with ex:Nobody. For
    // owl:imports the run succeeds and makes the resource, as the last line confirms.
    const QoRDFActionRun run = Run(repoint, QoRDFActionPath::TypedValue, u"http://other.example/onto");
    EXPECT_TRUE(run.succeeded) << Utf8(repoint->message.View());
    EXPECT_FALSE(Resource("http://other.example/onto").IsNull());
}
