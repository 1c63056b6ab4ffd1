// What the nodes show: superclasses and restrictions by property, restriction nodes, list members,
// labels and comments, the type row and the property rows of individuals with their empty rows.

#include <gtest/gtest.h>

#include <sstream>

#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/editing/QoRDFStatementActions.h"
#include "tests/rdf/editing/RDFNodeTreeSupport.h"

namespace
{

const char* const OntologyFixture = R"(
ex:A a owl:Class
ex:A rdfs:subClassOf ex:B
ex:A rdfs:subClassOf _:r1
ex:A rdfs:subClassOf _:r2
ex:A rdfs:subClassOf _:r3
ex:A owl:equivalentClass _:r4
ex:A rdfs:label "Aye"
ex:A rdfs:comment "First"
ex:A a ex:Meta
ex:Meta a owl:Class
ex:B a owl:Class
_:r1 a owl:Restriction
_:r1 owl:onProperty ex:p
_:r1 owl:allValuesFrom ex:B
_:r2 a owl:Restriction
_:r2 owl:onProperty ex:p
_:r2 owl:someValuesFrom ex:B
_:r3 a owl:Restriction
_:r3 owl:onProperty ex:q
_:r3 owl:cardinality "1"^^xsd:nonNegativeInteger
_:r4 a owl:Restriction
_:r4 owl:onProperty ex:q
_:r4 owl:hasValue ex:i
ex:C a owl:Class
ex:C rdfs:subClassOf _:r5
_:r5 a owl:Restriction
_:r5 owl:onProperty ex:q
_:r5 owl:minCardinality "1"^^xsd:nonNegativeInteger
_:r5 owl:maxCardinality "2"^^xsd:nonNegativeInteger
ex:p a owl:ObjectProperty
ex:q a owl:ObjectProperty
ex:U a owl:Class
ex:U owl:unionOf _:l1
_:l1 rdf:first ex:A
_:l1 rdf:rest _:l2
_:l2 rdf:first ex:B
_:l2 rdf:rest rdf:nil
ex:V a owl:Class
ex:V owl:unionOf _:m1
_:m1 rdf:first ex:A
_:m1 rdf:rest ex:m2
ex:m2 rdf:first ex:B
ex:m2 rdf:rest rdf:nil
ex:holder ex:items _:L
_:L a rdf:List
_:L rdf:first ex:i
_:L rdf:rest _:n2
_:n2 rdf:first ex:j
_:n2 rdf:rest rdf:nil
ex:i a ex:B
)";

const char* const PersonFixture = R"(
ex:Person a owl:Class
ex:Person rdfs:subClassOf _:r
_:r a owl:Restriction
_:r owl:onProperty ex:name
_:r owl:minCardinality "2"^^xsd:nonNegativeInteger
ex:name a owl:DatatypeProperty
ex:age a owl:DatatypeProperty
ex:age rdfs:domain ex:Person
ex:Huge a owl:Class
ex:Huge rdfs:subClassOf _:h
_:h a owl:Restriction
_:h owl:onProperty ex:name
_:h owl:minCardinality "4294967295"^^xsd:nonNegativeInteger
ex:one a ex:Person
ex:one ex:name "Ann"
ex:one ex:age "40"
ex:none a ex:Person
ex:both a ex:Person
ex:both a owl:Class
ex:huge a ex:Huge
)";

} // namespace

class RDFGUINodeGroupsTest : public RDFEditingTestBase
{
protected:
    void LoadTriples(const char* triples, QoRDFLanguageLevel level)
    {
        Write("g.nt", RDFCompactNTriples(triples));
        LoadFile(Path("g.nt"), level);
    }
    QoRDFResource L(const std::string& local) const { return Resource("http://example.org/g#" + local); }
    QoRDFGUINode G(const std::string& local) const
    {
        return QoRDFGUINode::Create(Resource("http://example.org/g#" + local), 0, 0);
    }
    // The only child of the group whose line starts with the text.
    static QoRDFGUINode Find(const QoRDFGUINodeList& group, const std::string& start)
    {
        QoRDFGUINode found;
        for (const QoRDFGUINode& node : group)
        {
            if (RDFNodeLine(node).rfind(start, 0) == 0)
            {
                EXPECT_TRUE(found.IsNull()) << "twice: " << start;
                found = node;
            }
        }
        EXPECT_FALSE(found.IsNull()) << "missing: " << start;
        return found;
    }
    static std::vector<std::string> Lines(const QoRDFGUINodeList& group) { return RDFGroupLines(group); }
};

TEST_F(RDFGUINodeGroupsTest, SuperclassesAndRestrictionsByProperty)
{
    LoadTriples(OntologyFixture, 3);
    QoRDFGUINode a = G("A");
    ASSERT_EQ(a->GetType(), QO_NODE_CLASS);
    // One predicate node however many statements; no owl:equivalentClass in group A.
    EXPECT_EQ(Lines(a->GetChildGroupA()), std::vector<std::string>{"6/38 rdfs:subClassOf"});
    QoRDFGUINode sub = a->GetChildGroupA()[0];
    // A named superclass as a class; the restrictions by property, one node per property, in the
    // order their restrictions come.
    const std::vector<std::string> objects = Lines(sub->GetChildGroupC());
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), "1/3 ex:B"), 1);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), "13/60 ex:p"), 1);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), "13/60 ex:q"), 1);
    // Both constraints on ex:p under its one node, in statement order.
    QoRDFGUINode p = Find(sub->GetChildGroupC(), "13/60 ex:p");
    EXPECT_EQ(Lines(p->GetChildGroupB()),
              (std::vector<std::string>{"8/35 [owl:allValuesFrom ex:B]", "8/36 [owl:someValuesFrom ex:B]"}));
    EXPECT_TRUE(p->HasChildGroupB());
    EXPECT_TRUE(p->GetChildGroupA().empty());
    EXPECT_TRUE(p->GetChildGroupC().empty());
    // A cardinality alone: a constraint row of type 16 that counts as no visible child.
    QoRDFGUINode q = Find(sub->GetChildGroupC(), "13/60 ex:q");
    EXPECT_EQ(Lines(q->GetChildGroupB()),
              std::vector<std::string>{"16/56 [owl:cardinality \"1\"^^xsd:nonNegativeInteger]"});
    EXPECT_FALSE(q->HasChildGroupB());

    // Group C: the equivalent restriction as a restriction node holding its property, then the other
    // types; the owl:Class type, labels and comments are not shown.
    const std::vector<std::string> c = Lines(a->GetChildGroupC());
    EXPECT_EQ(std::count(c.begin(), c.end(), "9/49 owl:equivalentClass"), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), "10/1 rdf:type"), 1);
    EXPECT_EQ(c.size(), 2u) << ::testing::PrintToString(c);
    QoRDFGUINode equivalent = Find(a->GetChildGroupC(), "9/49");
    EXPECT_EQ(Lines(equivalent->GetChildGroupC()), std::vector<std::string>{"15/59 _:b"});
    QoRDFGUINode restriction = equivalent->GetChildGroupC()[0];
    EXPECT_EQ(Lines(restriction->GetChildGroupC()), std::vector<std::string>{"13/60 ex:q"});
    EXPECT_EQ(Lines(restriction->GetChildGroupC()[0]->GetChildGroupB()),
              std::vector<std::string>{"8/34 [owl:hasValue ex:i]"});
    // Under rdf:type the defining owl:Class is left out, another type stays.
    QoRDFGUINode type = Find(a->GetChildGroupC(), "10/1");
    EXPECT_EQ(Lines(type->GetChildGroupC()), std::vector<std::string>{"1/3 ex:Meta"});

    EXPECT_EQ(Lines(a->GetLabels(false)), std::vector<std::string>{"4/46 [rdfs:label \"Aye\"]"});
    EXPECT_EQ(Lines(a->GetComments(false)), std::vector<std::string>{"4/47 [rdfs:comment \"First\"]"});
    // With the template row: an empty label row that is not in the model, without parent.
    const QoRDFGUINodeList& withTemplate = a->GetLabels(true);
    ASSERT_EQ(withTemplate.size(), 2u);
    EXPECT_EQ(RDFNodeLine(withTemplate[1]), "4/46 [rdfs:label (none)] *");
    EXPECT_TRUE(withTemplate[1]->GetParent().IsNull());
    EXPECT_TRUE(withTemplate[1]->IsDetached());
}

TEST_F(RDFGUINodeGroupsTest, RestrictionsThatAreNotSimpleShowTheirStatements)
{
    LoadTriples(OntologyFixture, 3);
    QoRDFGUINode c = G("C");
    QoRDFGUINode sub = c->GetChildGroupA().at(0);
    ASSERT_EQ(Lines(sub->GetChildGroupC()), std::vector<std::string>{"1/59 _:b"});
    QoRDFGUINode restriction = sub->GetChildGroupC()[0];
    // onProperty and both bounds as statement rows, beside the rdf:type group (owl:Restriction is not
    // a type that the class kind hides).
    const std::vector<std::string> rows = Lines(restriction->GetChildGroupC());
    EXPECT_EQ(rows, (std::vector<std::string>{"10/1 rdf:type",
                                              "10/57 [owl:maxCardinality \"2\"^^xsd:nonNegativeInteger]",
                                              "10/58 [owl:minCardinality \"1\"^^xsd:nonNegativeInteger]",
                                              "10/0 [owl:onProperty ex:q]"}))
        << ::testing::PrintToString(rows);
}

TEST_F(RDFGUINodeGroupsTest, ListsShowTheirMembersOnlyWhenWellFormed)
{
    LoadTriples(OntologyFixture, 3);
    QoRDFGUINode u = G("U");
    EXPECT_EQ(Lines(u->GetChildGroupA()), std::vector<std::string>{"6/40 [owl:unionOf _:b]"});
    EXPECT_EQ(Lines(u->GetChildGroupA()[0]->GetChildGroupC()),
              (std::vector<std::string>{"1/3 ex:A", "1/3 ex:B"}));
    // The second cell a named resource: the list head as one object, no member left behind.
    QoRDFGUINode v = G("V");
    EXPECT_EQ(Lines(v->GetChildGroupA()[0]->GetChildGroupC()), std::vector<std::string>{"5/26 _:b"});
    EXPECT_TRUE(v->GetChildGroupA()[0]->GetChildGroupC()[0]->GetChildGroupC().size() > 0);
    // An rdf:List node lists its members in order.
    QoRDFGUINode items = Find(G("holder")->GetChildGroupC(), "10/0 [ex:items");
    ASSERT_EQ(items->GetChildGroupC().size(), 1u);
    QoRDFGUINode list = items->GetChildGroupC()[0];
    EXPECT_EQ(list->GetKindAndType(), std::make_pair(26, int32_t(QO_NODE_CONTAINER)));
    EXPECT_EQ(Lines(list->GetChildGroupC()), (std::vector<std::string>{"3/6 ex:i", "3/0 ex:j"}));
    EXPECT_EQ(list->GetNamespaceText(), QoSymbol(QoRDFVocabularyRDF::psz_Namespace));
}

TEST_F(RDFGUINodeGroupsTest, AtTheRDFLevelLabelsAreStatements)
{
    LoadTriples(OntologyFixture, 0);
    QoRDFGUINode a = G("A");
    EXPECT_EQ(a->GetType(), QO_NODE_INDIVIDUAL);
    EXPECT_TRUE(a->GetChildGroupA().empty());
    EXPECT_TRUE(a->GetLabels(true).empty());
    const std::vector<std::string> c = Lines(a->GetChildGroupC());
    EXPECT_EQ(std::count(c.begin(), c.end(), "10/0 [rdfs:label \"Aye\"]"), 1) << ::testing::PrintToString(c);
    EXPECT_EQ(std::count(c.begin(), c.end(), "10/0 [rdfs:subClassOf ex:B]"), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), "10/1 rdf:type"), 1);
}

TEST_F(RDFGUINodeGroupsTest, TypeRowsOfferTheLevelsRootClass)
{
    struct Case
    {
        QoRDFLanguageLevel level;
        const char* statement;
        const char* value;
    };
    for (const Case& c : {Case{1, "0/0 [rdf:type rdfs:Resource] *", "3/0 rdfs:Resource *"},
                          Case{3, "0/0 [rdf:type owl:Thing] *", "1/6 owl:Thing *"}})
    {
        LoadTriples("ex:x ex:p ex:y\n", c.level);
        EXPECT_FALSE(Has("http://www.w3.org/2002/07/owl#Thing"));
        QoRDFGUINode x = G("x");
        const QoRDFGUINodeRow row = x->MakeTypeRow();
        EXPECT_EQ(RDFNodeLine(row.predicate), c.statement);
        EXPECT_EQ(RDFNodeLine(row.value), c.value);
        EXPECT_EQ(row.value->GetParentPointer(), row.predicate.GetPointer());
        EXPECT_EQ(row.predicate->GetParentPointer(), x.GetPointer());
        // The root class is registered; the statement is not added.
        EXPECT_FALSE(row.value->IsDetached());
        EXPECT_EQ(RDFMainTriples(Repository()),
                  std::vector<std::string>{
                      "<http://example.org/g#x> <http://example.org/g#p> <http://example.org/g#y> ."});
    }
}

TEST_F(RDFGUINodeGroupsTest, PropertyRowsWithEmptyRowsForRequiredValues)
{
    LoadTriples(PersonFixture, 3);
    std::vector<QoRDFGUINodeRow> rows;
    auto lines = [&rows]
    {
        std::vector<std::string> out;
        for (const QoRDFGUINodeRow& row : rows)
            out.push_back(RDFNodeLine(row.predicate) + " | " + RDFNodeLine(row.value));
        return out;
    };
    // One name of two: a value row and one empty row directly after it; the domain property always
    // offers one more.
    EXPECT_EQ(G("one")->CollectPropertyRows(rows, false), 4);
    EXPECT_EQ(lines(), (std::vector<std::string>{"2/10 [ex:age \"40\"] | 4/43 [ex:age \"40\"]",
                                                 "0/0 [ex:age -] * | 4/44 [ex:age -] *",
                                                 "2/10 [ex:name \"Ann\"] | 4/43 [ex:name \"Ann\"]",
                                                 "0/0 [ex:name -] * | 4/44 [ex:name -] *"}))
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(rows[1].predicate->IsDetached());
    EXPECT_EQ(rows[1].value->GetParentPointer(), rows[1].predicate.GetPointer());

    // No value: the two name rows at the end are one pair of node objects.
    rows.clear();
    EXPECT_EQ(G("none")->CollectPropertyRows(rows, false), 3);
    ASSERT_EQ(rows.size(), 3u);
    const size_t first = RDFNodeLine(rows[0].predicate).find("ex:name") != std::string::npos ? 0 : 1;
    EXPECT_EQ(rows[first].predicate.GetPointer(), rows[first + 1].predicate.GetPointer());
    EXPECT_EQ(rows[first].value.GetPointer(), rows[first + 1].value.GetPointer());

    // Also a class: its own statements give no rows, nor do the classes.
    rows.clear();
    EXPECT_EQ(G("both")->CollectPropertyRows(rows, false), 0);
    EXPECT_FALSE(G("both")->HasPropertyRows(false));
    // A class is no individual: nothing, the vector as it was.
    rows.resize(1);
    EXPECT_EQ(G("Person")->CollectPropertyRows(rows, false), 0);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(RDFGUINodeGroupsTest, AHugeMinimumEndsAtTheCap)
{
    LoadTriples(PersonFixture, 3);
    std::vector<QoRDFGUINodeRow> rows;
    EXPECT_EQ(G("huge")->CollectPropertyRows(rows, false), static_cast<int64_t>(QO_PROPERTY_ROW_CAP));
    for (const QoRDFGUINodeRow& row : rows)
        EXPECT_EQ(row.predicate.GetPointer(), rows[0].predicate.GetPointer());
}

TEST_F(RDFGUINodeGroupsTest, ProblemLinksDescendThroughTheGroups)
{
    LoadPeople(3, false);
    QoRDFResource restriction;
    for (const QoRDFStatement& statement : Ex("Student").GetStatements())
    {
        const QoRDFResource object = statement.GetObjectIfResource();
        if (!object.IsNull() && object.GetKind() == QoRDFResource::KIND_ANONYMOUS)
            restriction = object;
    }
    ASSERT_FALSE(restriction.IsNull());
    // A statement of the restriction: the subclass group, then the restricted property's node.
    std::vector<QoSymbol> path;
    const QoRDFProblemTarget target =
        CollectProblemTargets(*context, *restriction.GetStatements().begin(), path);
    EXPECT_TRUE(target.root == QoSymbol(Ex("Student")));
    std::vector<std::string> keys;
    for (const QoSymbol& key : path)
        keys.push_back(RDFShortTerm(key));
    EXPECT_EQ(keys, (std::vector<std::string>{"rdfs:subClassOf", "ex:enrolledIn"}));
    // Each key opens a child of the one before, as the view follows them.
    // The views keep every node they show: a node's parent must outlive the questions asked of it.
    QoRDFGUINodeList shown{QoRDFGUINode::Create(target.root, 0, 0)};
    QoRDFGUINode node = shown[0];
    for (const QoSymbol& key : path)
    {
        QoRDFGUINode next;
        for (const QoRDFGUINodeList* group :
             {&node->GetChildGroupA(), &node->GetChildGroupB(), &node->GetChildGroupC()})
        {
            for (const QoRDFGUINode& child : *group)
            {
                if (next.IsNull() && child->GetResource() == key)
                    next = child;
            }
        }
        ASSERT_FALSE(next.IsNull()) << RDFShortTerm(key);
        shown.push_back(next);
        node = next;
    }
    EXPECT_EQ(RDFNodeLine(node), "13/60 ex:enrolledIn");
    // A label's literal is found in the third group of its resource... at the RDF level, where labels
    // are statements.
    LoadPeople(0, false);
    QoRDFStatement label;
    for (const QoRDFStatement& statement : Ex("Person").GetStatements())
    {
        if (statement.GetObjectKind() == QoRDFStatement::OBJECT_LITERAL)
            label = statement;
    }
    path.clear();
    EXPECT_TRUE(CollectProblemTargets(*context, QoRDFStatementPart::Create(label, 2), path).root ==
                QoSymbol(Ex("Person")));
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.back() == QoSymbol(label));
}

TEST_F(RDFGUINodeGroupsTest, AStatementWhoseObjectIsASimpleRestrictionShowsItsProperty)
{
    const char* const fixture = R"(
ex:x ex:rel _:r
_:r a owl:Restriction
_:r owl:onProperty ex:p
_:r owl:allValuesFrom ex:B
ex:p a owl:ObjectProperty
ex:B a owl:Class
ex:O a owl:Class
ex:O owl:oneOf _:l
_:l rdf:first ex:i
_:l rdf:rest rdf:nil
)";
    LoadTriples(fixture, 3);
    QoRDFGUINode x = G("x");
    QoRDFGUINode rel = Find(x->GetChildGroupC(), "10/0 [ex:rel");
    EXPECT_EQ(rel->GetNameForm(), 1);
    EXPECT_EQ(Lines(rel->GetChildGroupC()), std::vector<std::string>{"13/60 ex:p"});
    EXPECT_EQ(Lines(rel->GetChildGroupC()[0]->GetChildGroupB()),
              std::vector<std::string>{"8/35 [owl:allValuesFrom ex:B]"});
    // owl:oneOf: an anonymous statement row with the members.
    QoRDFGUINode one = Find(G("O")->GetChildGroupC(), "5/28");
    EXPECT_EQ(one->GetNameForm(), 2);
    EXPECT_EQ(Lines(one->GetChildGroupC()), std::vector<std::string>{"3/0 ex:i"});
    EXPECT_TRUE(one.IsPropertyNode());
    EXPECT_FALSE(x.IsPropertyNode());
}

TEST_F(RDFGUINodeGroupsTest, RefreshAfterAnEditKeepsTheShownNodes)
{
    LoadTriples(OntologyFixture, 3);
    QoRDFGUINode a = G("A");
    QoRDFGUINode sub = a->GetChildGroupA().at(0);
    const QoRDFGUINodeList before = sub->GetChildGroupC();
    ASSERT_EQ(before.size(), 3u);
    sub->SetFlag(QoRDFGUINodeImpl::F_GROUP_C_EXPANDED, true);
    // A new superclass: the group node and the objects it showed stay, the new one joins.
    ASSERT_FALSE(CreateStatement(Repository(), L("A"),
                                 Resource("http://www.w3.org/2000/01/rdf-schema#subClassOf"), L("C"), nullptr)
                     .IsNull());
    ASSERT_TRUE(a->Refresh(true));
    ASSERT_EQ(a->GetChildGroupA().size(), 1u);
    EXPECT_EQ(a->GetChildGroupA()[0].GetPointer(), sub.GetPointer());
    EXPECT_TRUE(sub->GetFlags() & QoRDFGUINodeImpl::F_GROUP_C_EXPANDED);
    const QoRDFGUINodeList& after = sub->GetChildGroupC();
    EXPECT_EQ(after.size(), 4u);
    for (const QoRDFGUINode& old : before)
        EXPECT_NE(std::find_if(after.begin(), after.end(),
                               [&](const QoRDFGUINode& n) { return n.GetPointer() == old.GetPointer(); }),
                  after.end())
            << RDFNodeLine(old);
}
