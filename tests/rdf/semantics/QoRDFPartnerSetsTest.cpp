/*
 * Checks the partner-set queries against small ontologies written as triples: which resources are
 * the same as, different from or disjoint with a subject, which sub-properties or equivalents it
 * has, and how many distinct values it carries. Two case tables drive the collectors and the value
 * count, both with and without a QoRDFPartnerIndex; separate tests cover set operations, list
 * walking, inherited flags, datatypes, very long chains and stable order. A test loads a
 * PartnerOntology, builds the index on its repository where wanted, looks up resources by short
 * name, then runs the code through the ontology's hook.
 */
#include "rdf/semantics/QoRDFPartnerSets.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "tests/rdf/semantics/PartnerOntology.h"

namespace
{

// One row of the collector table: load the triples, run the named query on the subject, compare
// the collected parts as text.
struct PartnerCase
{
    const char* name;
    std::vector<std::string> triples;
    // Must be one of the keys in PartnerQueryNamed; another name is reported as a test failure.
    const char* query;
    const char* subject;
    // Partners in URI order, separated by spaces, each as name@side. The side tells where the
    // partner stands in the statement that names it: 0 for subject, 2 for object. With "ex:b
    // owl:sameAs ex:a" and subject ex:a the partner is the statement's subject, hence "b@0". An
    // empty string means that no partner is expected.
    const char* expected;
};

using PartnerCollect = size_t (*)(const QoRDFResource&, QoRDFPartSet&, const QoRDFSemanticRepositoryHook*);

// Gives CollectPartners the same signature as the other collectors, so that it fits in the query
// table. The term comes from the hook, which therefore must not be null here.
size_t PartnerEquivalentClasses(const QoRDFResource& x, QoRDFPartSet& out,
                                const QoRDFSemanticRepositoryHook* hook)
{
    // Starts empty for each call, so a second query on the same subject walks the classes afresh.
    QoRDFVisitedSet visited;
    return CollectPartners(x, hook->GetTermResource(QoRDFPartnerTermCodes::owlEquivalentClass), out, visited);
}

// Finds the collector by comparing the name with each table key in turn. An unknown name still
// yields a callable function, so the caller needs no null check.
PartnerCollect PartnerQueryNamed(const std::string& name)
{
    static const std::pair<const char*, PartnerCollect> queries[] = {
        {"sameAs", CollectSameAs},
        {"differentFrom", CollectDifferentFrom},
        {"allDifferent", CollectAllDifferentPartners},
        {"declaredDifferent", CollectDeclaredDifferent},
        {"disjoint", CollectDisjointClasses},
        {"disjointOfTypes", CollectDisjointClassesOfTypes},
        {"subProperties", CollectSubPropertiesOf},
        {"valueProperties", CollectValueProperties},
        {"equivalentClass", PartnerEquivalentClasses},
    };
    for (const auto& [queryName, collect] : queries)
        if (name == queryName)
            return collect;
    // ADD_FAILURE records the failure but does not leave the function, so a return value is still
    // needed below.
    ADD_FAILURE() << "no query " << name;
    // Leaves the set as it was. The lambda captures nothing, which is what lets it convert to the
    // plain function pointer type.
    return [](const QoRDFResource&, QoRDFPartSet& out, const QoRDFSemanticRepositoryHook*)
    { return out.Size(); };
}

// Some results need a trace. For disjointOfTypes, ex:i has types D and C: "C disjointWith E" gives
// E@2 and "F disjointWith D" gives F@0. In the sub-property cycle the walk from p reaches q and
// then p again, so p is listed among its own sub-properties. In the declaredDifferent case _:d has
// no rdf:type, so owl:distinctMembers alone must be enough to make A and B different. Cases with a
// cycle also check that the walk ends at all.
const PartnerCase partnerCases[] = {
    {"sameAs stated from the other side", {"ex:b owl:sameAs ex:a"}, "sameAs", "ex:a", "b@0"},
    {"sameAs is not closed transitively",
     {"ex:a owl:sameAs ex:b", "ex:b owl:sameAs ex:c"},
     "sameAs",
     "ex:a",
     "b@2"},
    {"sameAs both ways keeps the first part",
     {"ex:a owl:sameAs ex:b", "ex:b owl:sameAs ex:a"},
     "sameAs",
     "ex:a",
     "b@2"},
    {"no sameAs term", {"ex:a ex:p ex:b"}, "sameAs", "ex:a", ""},
    {"differentFrom in URI order whatever the statement order",
     {"ex:a owl:differentFrom ex:z", "ex:y owl:differentFrom ex:a", "ex:a owl:differentFrom ex:x"},
     "differentFrom",
     "ex:a",
     "x@2 y@0 z@2"},
    {"disjoint through a superclass",
     {"ex:C rdf:type owl:Class", "ex:D rdf:type owl:Class", "ex:E rdf:type owl:Class",
      "ex:C rdfs:subClassOf ex:D", "ex:D owl:disjointWith ex:E"},
     "disjoint",
     "ex:C",
     "E@2"},
    {"disjoint through a subclass cycle ends",
     {"ex:C rdf:type owl:Class", "ex:D rdf:type owl:Class", "ex:E rdf:type owl:Class",
      "ex:C rdfs:subClassOf ex:D", "ex:D rdfs:subClassOf ex:C", "ex:E owl:disjointWith ex:D"},
     "disjoint",
     "ex:C",
     "E@0"},
    {"disjoint of an unnamed description is empty",
     {"_:r rdf:type owl:Restriction", "_:r owl:disjointWith ex:E", "ex:E rdf:type owl:Class"},
     "disjoint",
     "_:r",
     ""},
    {"disjoint classes of an individual's types",
     {"ex:C rdf:type owl:Class", "ex:D rdf:type owl:Class", "ex:E rdf:type owl:Class",
      "ex:F rdf:type owl:Class", "ex:C owl:disjointWith ex:E", "ex:F owl:disjointWith ex:D",
      "ex:i rdf:type ex:D", "ex:i rdf:type ex:C"},
     "disjointOfTypes",
     "ex:i",
     "E@2 F@0"},
    {"AllDifferent names the other members",
     {"_:d rdf:type owl:AllDifferent", "_:d owl:distinctMembers _:l1", "_:l1 rdf:first ex:A",
      "_:l1 rdf:rest _:l2", "_:l2 rdf:first ex:B", "_:l2 rdf:rest _:l3", "_:l3 rdf:first ex:C",
      "_:l3 rdf:rest rdf:nil"},
     "allDifferent",
     "ex:B",
     "A@2 C@2"},
    {"AllDifferent says nothing of a non-member",
     {"_:d rdf:type owl:AllDifferent", "_:d owl:distinctMembers _:l1", "_:l1 rdf:first ex:A",
      "_:l1 rdf:rest _:l2", "_:l2 rdf:first ex:B", "_:l2 rdf:rest rdf:nil", "ex:Z ex:p ex:A"},
     "allDifferent",
     "ex:Z",
     ""},
    {"AllDifferent with a cyclic list ends",
     {"_:d rdf:type owl:AllDifferent", "_:d owl:distinctMembers _:l1", "_:l1 rdf:first ex:A",
      "_:l1 rdf:rest _:l2", "_:l2 rdf:first ex:B", "_:l2 rdf:rest _:l1"},
     "allDifferent",
     "ex:A",
     "B@2"},
    {"differentFrom then AllDifferent in one set",
     {"ex:A owl:differentFrom ex:D", "_:d owl:distinctMembers _:l1", "_:l1 rdf:first ex:A",
      "_:l1 rdf:rest _:l2", "_:l2 rdf:first ex:B", "_:l2 rdf:rest rdf:nil"},
     "declaredDifferent",
     "ex:A",
     "B@2 D@2"},
    {"sub-properties transitively",
     {"ex:p rdf:type owl:ObjectProperty", "ex:q rdf:type owl:ObjectProperty",
      "ex:r rdf:type owl:ObjectProperty", "ex:r rdfs:subPropertyOf ex:q", "ex:q rdfs:subPropertyOf ex:p"},
     "subProperties",
     "ex:p",
     "q@0 r@0"},
    {"sub-property cycle ends",
     {"ex:p rdf:type owl:ObjectProperty", "ex:q rdf:type owl:ObjectProperty", "ex:p rdfs:subPropertyOf ex:q",
      "ex:q rdfs:subPropertyOf ex:p"},
     "subProperties",
     "ex:p",
     "p@0 q@0"},
    {"no sub-properties of an rdf:Property",
     {"ex:p rdf:type rdf:Property", "ex:q rdfs:subPropertyOf ex:p"},
     "subProperties",
     "ex:p",
     ""},
    {"value properties: equivalents then sub-properties",
     {"ex:p rdf:type owl:DatatypeProperty", "ex:e rdf:type owl:DatatypeProperty",
      "ex:s rdf:type owl:DatatypeProperty", "ex:e owl:equivalentProperty ex:p",
      "ex:s rdfs:subPropertyOf ex:p"},
     "valueProperties",
     "ex:p",
     "e@0 s@0"},
    {"equivalent classes of superclasses",
     {"ex:C rdf:type owl:Class", "ex:D rdf:type owl:Class", "ex:C rdfs:subClassOf ex:D",
      "ex:D owl:equivalentClass ex:E", "ex:F owl:equivalentClass ex:C"},
     "equivalentClass",
     "ex:C",
     "E@2 F@0"},
};

// The parameter tells whether a QoRDFPartnerIndex exists while the queries run.
class PartnerSetTable : public ::testing::TestWithParam<bool>
{
};

// Every case gives the same answer with and without the index of a document-wide check.
TEST_P(PartnerSetTable, AnswersInURIOrder)
{
    for (const PartnerCase& c : partnerCases)
    {
        // Names the case in failure messages, since the whole table runs inside one test.
        SCOPED_TRACE(c.name);
        PartnerOntology ontology(c.triples);
        // The index is not passed to the query; the two runs differ only in that it exists during
        // the calls. It is declared after the ontology so that it is destroyed before the
        // repository it was built on.
        std::optional<QoRDFPartnerIndex> index;
        if (GetParam())
            index.emplace(*ontology.repository);
        const QoRDFResource subject = ontology.R(c.subject);
        // A failed ASSERT leaves the test function, so the remaining cases of the table would not
        // run either.
        ASSERT_FALSE(subject.IsNull());
        QoRDFPartSet result;
        PartnerQueryNamed(c.query)(subject, result, ontology.hook);
        EXPECT_EQ(PartnerOntology::Parts(result), c.expected);
        // Asked again (the index now built), the same answer.
        QoRDFPartSet again;
        // Needs its own set: in the first one the expected partners are already present, so a
        // second query that found nothing would go unnoticed.
        PartnerQueryNamed(c.query)(subject, again, ontology.hook);
        EXPECT_EQ(PartnerOntology::Parts(again), c.expected);
    }
}

// Runs the table twice and gives the runs readable name suffixes in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutIndex, PartnerSetTable, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Indexed" : "Walked"; });

// Here same is {a, b} and different is {b, c}, so exactly b is shared. As the expectations show,
// PartnerSetsOverlap returns true when the sets have no common member and false when they have
// one, which is the reverse of what its name suggests.
TEST(PartnerSets, OverlapAndContainment)
{
    PartnerOntology ontology({"ex:x owl:sameAs ex:a", "ex:x owl:sameAs ex:b", "ex:x owl:differentFrom ex:c",
                              "ex:x owl:differentFrom ex:b"});
    const QoRDFResource x = ontology.R("ex:x");
    QoRDFPartSet same;
    QoRDFPartSet different;
    QoRDFPartSet none;
    CollectSameAs(x, same, ontology.hook);
    CollectDifferentFrom(x, different, ontology.hook);
    QoSymbol out;
    EXPECT_TRUE(PartnerSetsOverlap(none, same, out));
    EXPECT_TRUE(PartnerSetsOverlap(different, none, out));
    // Without a common member the output stays null.
    EXPECT_TRUE(out.IsNull());
    // ASSERT, because the checks below read out, which is filled only when a common member is
    // found.
    ASSERT_FALSE(PartnerSetsOverlap(different, same, out));
    EXPECT_EQ(PartnerOntology::Short(QoRDFStatementPart::GetSideValue(out)), "b");
    // The reported part comes from the first argument: it belongs to the differentFrom statement,
    // not to the sameAs statement that also names b.
    EXPECT_TRUE(QoRDFStatementPart::GetStatement(out).IsSame(
        QoRDFStatementPart::GetStatement(different.Find(ontology.R("ex:b")))));

    // The first argument is the container and the second holds the members looked for, so an empty
    // second set is contained in any first set, even an empty one.
    EXPECT_TRUE(ContainsAllOf(none, none));
    EXPECT_FALSE(ContainsAllOf(none, same));
    EXPECT_TRUE(ContainsAllOf(same, none));
    QoRDFPartSet onlyB;
    // This b comes from a differentFrom statement, while the b in same comes from a sameAs
    // statement. Containment must therefore compare the resources, not the statements behind them.
    onlyB.Insert(different.Find(ontology.R("ex:b")));
    EXPECT_TRUE(ContainsAllOf(same, onlyB));
    EXPECT_FALSE(ContainsAllOf(onlyB, same));
}

// Members are told apart by the resource a part points to. Both statements have ex:a as object, so
// the second a is refused; the subject of the second statement is ex:y, a new member.
TEST(PartnerSets, InsertKeepsTheFirstPart)
{
    PartnerOntology ontology({"ex:x ex:p ex:a", "ex:y ex:q ex:a"});
    // ex:x and ex:y each occur in a single triple, so begin() can only give that one.
    const QoRDFStatement first = *ontology.R("ex:x").GetStatements().begin();
    const QoRDFStatement second = *ontology.R("ex:y").GetStatements().begin();
    QoRDFPartSet set;
    EXPECT_TRUE(set.Insert(QoRDFStatementPart::Create(first, 2)));
    EXPECT_FALSE(set.Insert(QoRDFStatementPart::Create(second, 2)));
    EXPECT_TRUE(set.Insert(QoRDFStatementPart::Create(second, 0)));
    EXPECT_EQ(set.Size(), 2u);
    // The refused insert must not have replaced the stored part: it still leads to the statement
    // of ex:x.
    EXPECT_TRUE(QoRDFStatementPart::GetStatement(set.Find(ontology.R("ex:a"))).IsSame(first));
    EXPECT_EQ(PartnerOntology::Parts(set), "a@2 y@0");
}

// A list (a b c) and a list whose last cell leads back to its first.
TEST(PartnerLists, CursorAndCellSearch)
{
    // Besides the two lists, _:n is a cell that has an item but no rdf:rest.
    PartnerOntology ontology({"_:l1 rdf:first ex:a", "_:l1 rdf:rest _:l2", "_:l2 rdf:first \"b\"",
                              "_:l2 rdf:rest _:l3", "_:l3 rdf:first ex:c", "_:l3 rdf:rest rdf:nil",
                              "_:c1 rdf:first ex:a", "_:c1 rdf:rest _:c2", "_:c2 rdf:first ex:b",
                              "_:c2 rdf:rest _:c1", "_:n rdf:first ex:a"});
    const QoRDFResource head = ontology.R("_:l1");
    {
        QoRDFListCursor cursor(head);
        std::string items;
        for (QoSymbol item = cursor.Next(); !item.IsNull(); item = cursor.Next())
            items += PartnerOntology::Short(item) + " ";
        // The quotes show that the second item is a literal, unlike the resources a and c.
        EXPECT_EQ(items, "a \"b\" c ");
        // Four calls of Next() were made, but the one that returned null at rdf:nil is not counted
        // as a step.
        EXPECT_EQ(cursor.GetStepCount(), 3u);
        // An exhausted cursor keeps returning null and does not start over.
        EXPECT_TRUE(cursor.Next().IsNull());
    }
    {
        QoRDFListCursor cursor(ontology.R("_:c1"));
        std::string items;
        for (QoSymbol item = cursor.Next(); !item.IsNull(); item = cursor.Next())
            items += PartnerOntology::Short(item) + " ";
        // The rest of _:c2 leads back to _:c1; each cell gives its item once and then the walk
        // stops.
        EXPECT_EQ(items, "a b ");
    }
    {
        // A cell without rdf:rest ends the walk after its item.
        QoRDFListCursor cursor(ontology.R("_:n"));
        EXPECT_EQ(PartnerOntology::Short(cursor.Next()), "a");
        EXPECT_TRUE(cursor.Next().IsNull());
    }

    // Receives the cell before the one found, which a caller would need in order to relink the
    // list.
    QoRDFResource previous;
    // Returns the rdf:first and rdf:rest statements of the cell that holds the item. For ex:c that
    // is _:l3, whose rest is rdf:nil, with _:l2 before it.
    auto [first, rest] = FindListCell(head, ontology.R("ex:c"), &previous);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(PartnerOntology::Short(first.GetSubject()), "_:l3");
    EXPECT_EQ(PartnerOntology::Short(rest.GetObject()), "nil");
    EXPECT_EQ(PartnerOntology::Short(previous), "_:l2");

    // A literal item is found by value.
    auto [literalFirst, literalRest] =
        FindListCell(head, QoRDFLiteral::Create(QoSymbol(u"b"), QoSymbol(), QoSymbol()));
    EXPECT_EQ(PartnerOntology::Short(literalFirst.GetSubject()), "_:l2");
    EXPECT_EQ(PartnerOntology::Short(literalRest.GetObject()), "_:l3");

    // The list contains the literal "b" but not the resource ex:b, so nothing matches and both
    // statements are null.
    auto notFound = FindListCell(head, ontology.R("ex:b"), &previous);
    EXPECT_TRUE(notFound.first.IsNull());
    EXPECT_TRUE(notFound.second.IsNull());
    // After a failed search previous is where the walk ended, here rdf:nil, and not a cell of the
    // list. Check the returned statements before using it.
    EXPECT_EQ(PartnerOntology::Short(previous), "nil");
    // A search for a missing item must also end on a cyclic list and on one that breaks off
    // without rdf:nil.
    EXPECT_TRUE(FindListCell(ontology.R("_:c1"), ontology.R("ex:c")).first.IsNull());
    EXPECT_TRUE(FindListCell(ontology.R("_:n"), ontology.R("ex:c")).first.IsNull());
}

// One row of the counting table. The individual is always ex:x; only the property varies.
struct PartnerCountCase
{
    const char* name;
    std::vector<std::string> triples;
    const char* property;
    // How many values are known to be distinct, which can be less than the number of statements.
    uint64_t expected;
};

// Two different URIs may name the same thing, so A and B count as 2 only when declared different,
// either directly or as members of one owl:distinctMembers list. Literals are compared by value
// within their type: "1.0" and "1" as decimals are one value and the untyped "1" is a second,
// giving 2. A language tag also separates values: "a"@en, "a" and "b" give 3.
const PartnerCountCase partnerCountCases[] = {
    {"two values not declared different",
     {"ex:p rdf:type owl:ObjectProperty", "ex:x ex:p ex:A", "ex:x ex:p ex:B"},
     "ex:p",
     1},
    {"two values declared different",
     {"ex:p rdf:type owl:ObjectProperty", "ex:x ex:p ex:A", "ex:x ex:p ex:B", "ex:B owl:differentFrom ex:A"},
     "ex:p",
     2},
    {"two distinct members of one AllDifferent",
     {"ex:p rdf:type owl:ObjectProperty", "ex:x ex:p ex:A", "ex:x ex:p ex:B", "_:d owl:distinctMembers _:l1",
      "_:l1 rdf:first ex:A", "_:l1 rdf:rest _:l2", "_:l2 rdf:first ex:B", "_:l2 rdf:rest rdf:nil"},
     "ex:p",
     2},
    // In URI order A, B, C: B is different from A, C from neither.
    {"a third value counts only when different from all counted",
     {"ex:p rdf:type owl:ObjectProperty", "ex:x ex:p ex:C", "ex:x ex:p ex:B", "ex:x ex:p ex:A",
      "ex:A owl:differentFrom ex:B"},
     "ex:p",
     2},
    {"values of a sub-property count",
     {"ex:p rdf:type owl:ObjectProperty", "ex:q rdf:type owl:ObjectProperty", "ex:q rdfs:subPropertyOf ex:p",
      "ex:x ex:p ex:A", "ex:x ex:q ex:B", "ex:A owl:differentFrom ex:B"},
     "ex:p",
     2},
    {"a property typed only rdf:Property counts nothing",
     {"ex:p rdf:type rdf:Property", "ex:x ex:p ex:A", "ex:x ex:p ex:B", "ex:A owl:differentFrom ex:B"},
     "ex:p",
     0},
    {"decimal 1.0 and 1 are one value, the untyped 1 another",
     {"ex:d rdf:type owl:DatatypeProperty", "ex:x ex:d \"1.0\"^^xsd:decimal", "ex:x ex:d \"1\"^^xsd:decimal",
      "ex:x ex:d \"1\""},
     "ex:d",
     2},
    {"int 1 and 01 are one value",
     {"ex:d rdf:type owl:DatatypeProperty", "ex:x ex:d \"1\"^^xsd:int", "ex:x ex:d \"01\"^^xsd:int"},
     "ex:d",
     1},
    {"a language-tagged text differs from the plain one",
     {"ex:d rdf:type owl:DatatypeProperty", "ex:x ex:d \"a\"@en", "ex:x ex:d \"a\"", "ex:x ex:d \"b\""},
     "ex:d",
     3},
};

TEST(PartnerCounting, DistinctValuesOfAnIndividual)
{
    // The count must not depend on whether the index exists, so each case runs both ways.
    for (const bool indexed : {false, true})
        for (const PartnerCountCase& c : partnerCountCases)
        {
            SCOPED_TRACE(std::string(c.name) + (indexed ? " (indexed)" : ""));
            PartnerOntology ontology(c.triples);
            std::optional<QoRDFPartnerIndex> index;
            if (indexed)
                index.emplace(*ontology.repository);
            const QoRDFResource x = ontology.R("ex:x");
            const QoRDFResource p = ontology.R(c.property);
            // The search key carries only the property. It finds a statement of ex:x with that
            // property, from which the predicate part is taken below.
            auto at = x.GetStatements().find(QoRDFStatement(p));
            // Must stop here on a miss, because the end iterator may not be dereferenced.
            ASSERT_TRUE(at != x.GetStatements().end());
            // Side 1 is the predicate. CountDistinctValues takes the property as a part of a
            // statement, not as a bare resource.
            const QoSymbol pp = QoRDFStatementPart::Create(*at, 1);
            EXPECT_EQ(
                CountDistinctValues(x.GetStatements().begin(), x.GetStatements().end(), pp, ontology.hook),
                c.expected);
        }
}

// The smallest sets need no declared difference: no member counts 0, a single member counts 1.
TEST(PartnerCounting, SmallSetsAndLiteralSets)
{
    PartnerOntology ontology({"ex:x ex:p ex:A"});
    QoRDFPartSet empty;
    EXPECT_EQ(CountDistinctIndividuals(empty, ontology.hook), 0u);
    QoRDFPartSet one;
    one.Insert(QoRDFStatementPart::Create(*ontology.R("ex:x").GetStatements().begin(), 2));
    EXPECT_EQ(CountDistinctIndividuals(one, ontology.hook), 1u);

    // This set tells literals apart by object: the same object is refused the second time, while a
    // new object with equal text is accepted.
    QoRDFLiteralSet literals;
    const QoRDFLiteral a = QoRDFLiteral::Create(QoSymbol(u"a"), QoSymbol(), QoSymbol());
    EXPECT_TRUE(literals.Insert(a));
    EXPECT_FALSE(literals.Insert(a));
    EXPECT_TRUE(literals.Insert(QoRDFLiteral::Create(QoSymbol(u"a"), QoSymbol(), QoSymbol())));
    // Two objects of one text: two literal objects, one value.
    EXPECT_EQ(literals.Size(), 2u);
    // Size() is therefore no substitute for the number of values; equal texts are merged only in
    // this count.
    EXPECT_EQ(CountDistinctLiterals(literals), 1u);
}

// ex:f carries the flag itself and ex:p reaches it in two steps, through ex:q. The pair c1 and c2
// forms a cycle without the flag, so the walk has to end with false.
TEST(PartnerFlags, InheritedPropertyFlag)
{
    PartnerOntology ontology({"ex:f rdf:type owl:FunctionalProperty", "ex:f rdf:type owl:ObjectProperty",
                              "ex:p rdf:type owl:ObjectProperty", "ex:p rdfs:subPropertyOf ex:q",
                              "ex:q rdf:type owl:ObjectProperty", "ex:q rdfs:subPropertyOf ex:f",
                              "ex:c1 rdf:type owl:ObjectProperty", "ex:c2 rdf:type owl:ObjectProperty",
                              "ex:c1 rdfs:subPropertyOf ex:c2", "ex:c2 rdfs:subPropertyOf ex:c1",
                              "ex:plain rdf:type rdf:Property", "ex:plain rdfs:subPropertyOf ex:f"});
    auto inherits = [&](const char* name)
    {
        // A new set for each question, so that resources recorded by one walk cannot cut the next
        // one short.
        QoRDFVisitedSet visited;
        return HasInheritedPropertyFlag(ontology.R(name), TF_OWL_FUNCTIONAL, ontology.hook, visited);
    };
    EXPECT_TRUE(inherits("ex:f"));
    EXPECT_TRUE(inherits("ex:p"));
    EXPECT_FALSE(inherits("ex:c1"));
    // Not an OWL property: its super-properties are not consulted.
    EXPECT_FALSE(inherits("ex:plain"));
}

// A datatype is returned only for a known name in the XSD namespace. An unknown XSD name, the name
// "integer" in another namespace and a null resource all give an empty pointer, which callers have
// to test for.
TEST(PartnerDatatypes, DatatypeOfResource)
{
    PartnerOntology ontology({"ex:x ex:p xsd:integer", "ex:x ex:p xsd:frobnicate", "ex:x ex:p ex:integer"});
    const std::unique_ptr<QoXSDatatype> integer = GetXSDDatatypeOfResource(ontology.R("xsd:integer"));
    // The type name is read through this pointer next, so a null must end the test here.
    ASSERT_TRUE(integer);
    EXPECT_EQ(Utf8(integer->GetTypeName().c_str()), "integer");
    EXPECT_FALSE(GetXSDDatatypeOfResource(ontology.R("xsd:frobnicate")));
    EXPECT_FALSE(GetXSDDatatypeOfResource(ontology.R("ex:integer")));
    EXPECT_FALSE(GetXSDDatatypeOfResource(QoRDFResource()));
}

// Chains read from a file can be far longer than the stack is deep.
TEST(PartnerChains, LongChainsAreWalkedWithoutRecursion)
{
    constexpr int links = 100000;
    std::string text;
    // Writes a full URI in angle brackets, because this text is loaded as it stands and not
    // through the short names of the triple lists. "<" CC_EX joins only if the macro is a string
    // literal.
    auto name = [](const char* stem, int i)
    { return "<" CC_EX + std::string(stem) + std::to_string(i) + ">"; };
    const std::string type = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>";
    const std::string subPropertyOf = "<http://www.w3.org/2000/01/rdf-schema#subPropertyOf>";
    const std::string subClassOf = "<http://www.w3.org/2000/01/rdf-schema#subClassOf>";
    const std::string owl = "http://www.w3.org/2002/07/owl#";
    // Builds two chains of 100001 nodes with number 0 at the top: each p and C points to the one
    // numbered one lower, and number 0 has nothing above it.
    for (int i = 0; i <= links; ++i)
    {
        text += name("p", i) + " " + type + " <" + owl + "ObjectProperty> .\n";
        text += name("C", i) + " " + type + " <" + owl + "Class> .\n";
        if (i > 0)
        {
            text += name("p", i) + " " + subPropertyOf + " " + name("p", i - 1) + " .\n";
            text += name("C", i) + " " + subClassOf + " " + name("C", i - 1) + " .\n";
        }
    }
    // The flag and the disjointness are stated only at the top, so a question asked at number
    // 100000 has to climb all the links to find them.
    text += name("p", 0) + " " + type + " <" + owl + "FunctionalProperty> .\n";
    text += name("C", 0) + " <" + owl + "disjointWith> " + name("D", 0) + " .\n";
    auto ontology = PartnerOntology::FromText(text);
    // Built after the whole text is loaded, and destroyed before the ontology that owns the
    // repository.
    QoRDFPartnerIndex index(*ontology->repository);

    QoRDFPartSet below;
    // Walks the chain downwards. ex:p0 is not its own sub-property here, so p1 to p100000 make
    // exactly 100000.
    EXPECT_EQ(CollectSubPropertiesOf(ontology->R("ex:p0"), below, ontology->hook),
              static_cast<size_t>(links));
    QoRDFVisitedSet visited;
    EXPECT_TRUE(HasInheritedPropertyFlag(ontology->R("ex:p" + std::to_string(links)), TF_OWL_FUNCTIONAL,
                                         ontology->hook, visited));
    QoRDFPartSet disjoint;
    CollectDisjointClasses(ontology->R("ex:C" + std::to_string(links)), disjoint, ontology->hook);
    // Only C0 names a disjoint class, so the long climb must produce this single partner.
    EXPECT_EQ(PartnerOntology::Parts(disjoint), "D0@2");
}

// Two loads of one document answer in the same order: the sets do not depend on where objects lie.
TEST(PartnerSets, SameOrderInEveryLoad)
{
    std::vector<std::string> triples;
    // 37 and 50 have no common factor, so i * 37 % 50 takes each value from 0 to 49 once, in mixed
    // order: 0, 37, 24, 11 and so on. The order of the statements thus differs from the expected
    // order.
    for (int i = 0; i < 50; ++i)
        triples.push_back("ex:x owl:differentFrom ex:v" + std::to_string((i * 37) % 50));
    std::string first;
    // Run 0 supplies the reference text; runs 1 and 2 are the real comparisons.
    for (int run = 0; run < 3; ++run)
    {
        // Objects of other sizes in between move the next load's objects elsewhere.
        std::vector<std::unique_ptr<char[]>> ballast;
        // Allocates 0, 100 and 200 blocks in the three runs, with sizes growing from 48 bytes.
        // They stay allocated while the ontology loads.
        for (int i = 0; i < run * 100; ++i)
            ballast.emplace_back(new char[48 + i]);
        PartnerOntology ontology(triples);
        QoRDFPartSet result;
        CollectDifferentFrom(ontology.R("ex:x"), result, ontology.hook);
        const std::string text = PartnerOntology::Parts(result);
        if (run == 0)
            first = text;
        EXPECT_EQ(text, first);
    }
    // Pins the order itself, since three loads could also agree on a wrong or empty answer. URIs
    // are ordered by character and not by number, so v10 comes before v2.
    EXPECT_EQ(first.substr(0, 20), "v0@2 v1@2 v10@2 v11@");
}

} // namespace
