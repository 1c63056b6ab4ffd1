/*
 * Checks the property values of single individuals against the rules their properties carry:
 * domain, range, super-, equivalent, inverse, symmetric, functional and inverse-functional. A
 * helper prepares the marks and the state by hand, runs the check with a reporter and, unless told
 * otherwise, again without one, then returns the answer and the problem lines for the tables to
 * compare in order. Marks are kept with the repository and outlast a run, so clearing, marking and
 * checking must follow in that order. One test runs the document-wide check instead, and the last
 * one reads entries of a membership set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rdf/model/QoRDFProblemReporter.h"
#include "rdf/semantics/QoRDFConsistencyChecker.h"
#include "tests/rdf/semantics/PartnerOntology.h"

namespace
{

struct PropertyRun
{
    bool result = true;
    // One line for each problem, with its number in front, in the order of reporting. The tables
    // compare that order too.
    std::vector<std::string> problems;
};

// The property values of one individual checked as the check of an individual does before its
// type tests.
PropertyRun PropertyCheckValuesOf(PartnerOntology& ontology, const char* individual, bool quietToo = true)
{
    // The cache of display names does not belong to this ontology, so it is emptied first to keep
    // names from an earlier ontology out of the texts.
    ClearDisplayNameCache();
    // Lives until the function returns and so covers the run with a reporter as well as the quiet
    // one.
    QoRDFConsistencyChecker::Scope scope(ontology.repository.get());
    const QoRDFResource x = ontology.R(individual);
    // Only records the failure and goes on, so a misspelt name in a table shows up here, ahead of
    // whatever the check then answers.
    EXPECT_FALSE(x.IsNull()) << individual;
    // The same ontology is checked several times, so marks of an earlier individual must go before
    // the types of this one are marked; otherwise those types would count for it as well.
    ClearMarks(ontology.repository.get(), 3);
    MarkTypeClosure(x, 1);
    QoRDFConsistencyState state;
    // The same 1 that was given to MarkTypeClosure above; the two belong together and have to be
    // changed together.
    state.markMode = 1;
    // Must be filled before the check. With ex:x typed ex:C and ex:C disjoint with ex:A, a domain
    // of ex:A is then found to clash with the types of ex:x and gives problem 36.
    CollectDisjointClassesOfTypes(x, state.disjointClasses, ontology.hook);
    QoRDFProblemList problems;
    QoRDFProblemReporter reporter(problems);
    PropertyRun run;
    run.result = QoRDFConsistencyChecker::CheckPropertyValues(x, state, ontology.hook, &reporter);
    // The reporter's count and the list must agree, so no problem is counted without being kept.
    EXPECT_EQ(reporter.count, problems.size());
    for (const QoRDFProblemEntry& entry : problems)
        run.problems.push_back(ConsistencyProblemLine(entry, true));
    // Every use of a property was taken back.
    EXPECT_EQ(state.depth, 0u);
    EXPECT_TRUE(state.otherDescriptions.empty());
    // With false the properties are walked once, which the long chain below uses.
    if (!quietToo)
        return run;
    // Without a reporter the answer is the same.
    QoRDFConsistencyState quiet;
    quiet.markMode = 1;
    CollectDisjointClassesOfTypes(x, quiet.disjointClasses, ontology.hook);
    EXPECT_EQ(QoRDFConsistencyChecker::CheckPropertyValues(x, quiet, ontology.hook, nullptr), run.result);
    ClearDisplayNameCache();
    return run;
}

struct PropertyCase
{
    const char* name;
    // Without the closing " .", which the PartnerOntology constructor adds to each line.
    std::vector<std::string> triples;
    const char* individual;
    bool result;
    // Inner causes come before the rules that led to them, for example 36 for the class, 53 for
    // the domain and 60 for the super-property.
    std::vector<std::string> problems;
};

// Classes A, B and C, with C disjoint with A; individuals typed with them as each case says.
std::vector<std::string> PropertyClasses(std::vector<std::string> more)
{
    // The disjointness is stated in one direction only, from ex:C to ex:A. ex:B is disjoint with
    // neither, so a case uses it for an individual whose type should not clash.
    std::vector<std::string> triples{"ex:A rdf:type owl:Class", "ex:B rdf:type owl:Class",
                                     "ex:C rdf:type owl:Class", "ex:C owl:disjointWith ex:A"};
    triples.insert(triples.end(), more.begin(), more.end());
    return triples;
}

// Rules reached through another property report twice, first what failed there and then the link
// to it. In the super-property case ex:x is a C and uses ex:p, ex:p leads to ex:q, and the domain
// ex:A of ex:q is disjoint with C: that gives 36 and 53 for ex:q and then 60 for ex:p. The inverse
// and symmetric cases exchange the two ends, so there it is the value ex:y that fails the domain.
// Two values of a functional property clash only if they are known to differ: by owl:differentFrom
// for resources and by value for literals, so "1" and "01" as xsd:int are one value.
const PropertyCase propertyCases[] = {
    {"a property typed only rdf:Property is not checked",
     PropertyClasses(
         {"ex:p rdf:type rdf:Property", "ex:p rdfs:domain ex:A", "ex:x rdf:type ex:C", "ex:x ex:p ex:y"}),
     "ex:x",
     true,
     {}},
    {"a deprecated property is accepted",
     PropertyClasses({"ex:p rdf:type owl:DeprecatedProperty", "ex:p rdfs:domain ex:A", "ex:x rdf:type ex:C",
                      "ex:x ex:p ex:y"}),
     "ex:x",
     true,
     {}},
    {"domain that holds",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:p rdfs:domain ex:A", "ex:x rdf:type ex:A",
                      "ex:x ex:p ex:y", "ex:y rdf:type ex:B"}),
     "ex:x",
     true,
     {}},
    {"domain of a disjoint class",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:p rdfs:domain ex:A", "ex:x rdf:type ex:C",
                      "ex:x ex:p ex:y", "ex:y rdf:type ex:B"}),
     "ex:x",
     false,
     {"36 2: The class description ex:A is disjointWith from another class description used by this "
      "individual.",
      "53 9: The individual ex:x is no instance of the domain class description ex:A of property ex:p."}},
    {"range of a disjoint class",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:p rdfs:range ex:A", "ex:x rdf:type ex:B",
                      "ex:x ex:p ex:y", "ex:y rdf:type ex:C"}),
     "ex:x",
     false,
     {"36 2: The class description ex:A is disjointWith from another class description used by this "
      "individual.",
      "54 9: The value ex:y of property ex:p is no instance of the range class description ex:A."}},
    {"datatype range with a text that is no integer",
     PropertyClasses({"ex:d rdf:type owl:DatatypeProperty", "ex:d rdfs:range xsd:integer",
                      "ex:x rdf:type ex:B", "ex:x ex:d \"abc\"^^xsd:integer"}),
     "ex:x",
     false,
     {"54 9: The value \"abc\" of property ex:d is no instance of the range class description xsd:integer."}},
    {"datatype range with an integer",
     PropertyClasses({"ex:d rdf:type owl:DatatypeProperty", "ex:d rdfs:range xsd:integer",
                      "ex:x rdf:type ex:B", "ex:x ex:d \"42\"^^xsd:integer"}),
     "ex:x",
     true,
     {}},
    {"super-property whose domain fails",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:q rdf:type owl:ObjectProperty",
                      "ex:p rdfs:subPropertyOf ex:q", "ex:q rdfs:domain ex:A", "ex:x rdf:type ex:C",
                      "ex:x ex:p ex:y"}),
     "ex:x",
     false,
     {"36 2: The class description ex:A is disjointWith from another class description used by this "
      "individual.",
      "53 9: The individual ex:x is no instance of the domain class description ex:A of property ex:q.",
      "60 9: The property ex:p is declared to be a subPropertyOf ex:q but the statement does not hold when "
      "using "
      "this individual."}},
    {"sub-property cycle ends",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:q rdf:type owl:ObjectProperty",
                      "ex:p rdfs:subPropertyOf ex:q", "ex:q rdfs:subPropertyOf ex:p", "ex:q rdfs:domain ex:A",
                      "ex:x rdf:type ex:A", "ex:x ex:p ex:y"}),
     "ex:x",
     true,
     {}},
    {"equivalent property whose domain fails",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:q rdf:type owl:ObjectProperty",
                      "ex:q owl:equivalentProperty ex:p", "ex:q rdfs:domain ex:A", "ex:x rdf:type ex:C",
                      "ex:x ex:p ex:y"}),
     "ex:x",
     false,
     {"36 2: The class description ex:A is disjointWith from another class description used by this "
      "individual.",
      "53 9: The individual ex:x is no instance of the domain class description ex:A of property ex:q.",
      "61 9: The property ex:p is declared to be equivalent to ex:q but the statement does not hold when "
      "using this "
      "property."}},
    {"inverse property whose domain the value fails",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:q rdf:type owl:ObjectProperty",
                      "ex:p owl:inverseOf ex:q", "ex:q rdfs:domain ex:A", "ex:x rdf:type ex:B",
                      "ex:x ex:p ex:y", "ex:y rdf:type ex:C"}),
     "ex:x",
     false,
     {"36 2: The class description ex:A is disjointWith from another class description used by this "
      "individual.",
      "53 9: The individual ex:y is no instance of the domain class description ex:A of property ex:q.",
      "62 9: The property ex:p is declared to be inverse to ex:q but the statement does not hold when using "
      "this "
      "property (with domain and range exchanged)."}},
    {"symmetric property whose domain the value fails",
     PropertyClasses({"ex:p rdf:type owl:ObjectProperty", "ex:p rdf:type owl:SymmetricProperty",
                      "ex:p rdfs:domain ex:A", "ex:x rdf:type ex:A", "ex:x ex:p ex:y", "ex:y rdf:type ex:C"}),
     "ex:x",
     false,
     {"36 2: The class description ex:A is disjointWith from another class description used by this "
      "individual.",
      "53 9: The individual ex:y is no instance of the domain class description ex:A of property ex:p.",
      "63 9: The property ex:p is declared to be a symmetric property, but the statement does not hold when "
      "domain "
      "and range are exchanged."}},
    {"functional property with two values not declared different",
     PropertyClasses({"ex:f rdf:type owl:ObjectProperty", "ex:f rdf:type owl:FunctionalProperty",
                      "ex:x ex:f ex:y", "ex:x ex:f ex:z"}),
     "ex:x",
     true,
     {}},
    {"functional property with two values declared different",
     PropertyClasses({"ex:f rdf:type owl:ObjectProperty", "ex:f rdf:type owl:FunctionalProperty",
                      "ex:x ex:f ex:y", "ex:x ex:f ex:z", "ex:y owl:differentFrom ex:z"}),
     "ex:x",
     false,
     {"39 2: Only one unique value is allowed for functional property ex:f but we have \"2\"."}},
    {"functional through a super-property",
     PropertyClasses({"ex:f rdf:type owl:ObjectProperty", "ex:f rdf:type owl:FunctionalProperty",
                      "ex:g rdf:type owl:ObjectProperty", "ex:g rdfs:subPropertyOf ex:f", "ex:x ex:g ex:y",
                      "ex:x ex:f ex:z", "ex:y owl:differentFrom ex:z"}),
     "ex:x",
     false,
     {"39 2: Only one unique value is allowed for functional property ex:f but we have \"2\"."}},
    {"functional datatype property with int 1 and 01",
     PropertyClasses({"ex:d rdf:type owl:DatatypeProperty", "ex:d rdf:type owl:FunctionalProperty",
                      "ex:x ex:d \"1\"^^xsd:int", "ex:x ex:d \"01\"^^xsd:int"}),
     "ex:x",
     true,
     {}},
    {"functional datatype property with two values",
     PropertyClasses({"ex:d rdf:type owl:DatatypeProperty", "ex:d rdf:type owl:FunctionalProperty",
                      "ex:x ex:d \"1\"^^xsd:int", "ex:x ex:d \"2\"^^xsd:int"}),
     "ex:x",
     false,
     {"39 2: Only one unique value is allowed for functional property ex:d but we have \"2\"."}},
};

TEST(PropertyValueRules, EdgeCasesOfEachRule)
{
    for (const PropertyCase& c : propertyCases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so statements and marks of one case cannot reach the next.
        PartnerOntology ontology(c.triples);
        const PropertyRun first = PropertyCheckValuesOf(ontology, c.individual);
        EXPECT_EQ(first.result, c.result);
        EXPECT_EQ(first.problems, c.problems);
        // A second run gives the same problems in the same order.
        const PropertyRun second = PropertyCheckValuesOf(ontology, c.individual);
        EXPECT_EQ(second.problems, first.problems);
    }
}

// Two individuals declared different that share a value of an inverse-functional property: the two
// of them fail, each naming the other; an individual whose value nobody else has does not.
struct PropertyInverseFunctionalCase
{
    const char* name;
    // All cases share one ontology; the individual selects the part of it that is tested.
    const char* individual;
    bool result;
    std::vector<std::string> problems;
};

TEST(PropertyValueRules, InverseFunctionalNamesTheIndividualsConcerned)
{
    // Each group uses its own value, so the groups do not disturb one another. The pair a and b is
    // declared different once, on a, yet b must fail too, so the declaration is read from both
    // ends. The pair c and d takes two indirect ways at once: the values w1 and w2 are one through
    // owl:sameAs, and the difference comes from the list _:l1, _:l2 under owl:distinctMembers.
    const std::vector<std::string> triples = PropertyClasses({
        "ex:id rdf:type owl:ObjectProperty",
        "ex:id rdf:type owl:InverseFunctionalProperty",
        "ex:alias rdf:type owl:ObjectProperty",
        "ex:alias rdfs:subPropertyOf ex:id",
        "ex:a ex:id ex:v",
        "ex:b ex:id ex:v",
        "ex:a owl:differentFrom ex:b",
        "ex:e ex:id ex:u",
        "ex:e owl:differentFrom ex:a",
        // The same value through owl:sameAs.
        "ex:c ex:id ex:w1",
        "ex:d ex:id ex:w2",
        "ex:w2 owl:sameAs ex:w1",
        "_:all owl:distinctMembers _:l1",
        "_:l1 rdf:first ex:c",
        "_:l1 rdf:rest _:l2",
        "_:l2 rdf:first ex:d",
        "_:l2 rdf:rest rdf:nil",
        // Through a sub-property.
        "ex:g ex:alias ex:t",
        "ex:h ex:id ex:t",
        "ex:h owl:differentFrom ex:g",
        // A shared value without a declaration of difference.
        "ex:m ex:id ex:s",
        "ex:n ex:id ex:s",
    });
    // The two spaces before "inverseFunctional" belong to the message and have to stay. For g and
    // h the text names ex:id, the property that carries the rule, although g states its value with
    // ex:alias.
    const PropertyInverseFunctionalCase cases[] = {
        {"a and b share v",
         "ex:a",
         false,
         {"40 2: ex:a must be the only individual for  inverseFunctional property ex:id but there is at "
          "least one "
          "other: ex:b."}},
        {"b and a share v",
         "ex:b",
         false,
         {"40 2: ex:b must be the only individual for  inverseFunctional property ex:id but there is at "
          "least one "
          "other: ex:a."}},
        {"e is different from a but shares nothing", "ex:e", true, {}},
        {"c and d share w1 through sameAs",
         "ex:c",
         false,
         {"40 2: ex:c must be the only individual for  inverseFunctional property ex:id but there is at "
          "least one "
          "other: ex:d."}},
        {"h shares t with g's sub-property value",
         "ex:h",
         false,
         {"40 2: ex:h must be the only individual for  inverseFunctional property ex:id but there is at "
          "least one "
          "other: ex:g."}},
        {"m and n are not declared different", "ex:m", true, {}},
    };
    // One ontology serves every case, so the helper has to clear the type marks between
    // individuals.
    PartnerOntology ontology(triples);
    for (const PropertyInverseFunctionalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PropertyRun run = PropertyCheckValuesOf(ontology, c.individual);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.problems, c.problems);
    }
}

// A sub-property chain read from a file, far deeper than the stack would allow recursion for.
TEST(PropertyValueRules, LongSubPropertyChain)
{
    constexpr int links = 100000;
    std::string text;
    const std::string type = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>";
    const std::string objectProperty = "<http://www.w3.org/2002/07/owl#ObjectProperty>";
    // Adjacent string literals are joined before the + is applied, so the result is one full URI
    // in angle brackets, ready for N-Triples.
    auto p = [](int i) { return "<" CC_EX "p" + std::to_string(i) + ">"; };
    // The loop includes links itself, giving 100001 properties. Each one is a sub-property of the
    // one numbered below it, so p(100000) is the lowest and p(0) the topmost.
    for (int i = 0; i <= links; ++i)
    {
        text += p(i) + " " + type + " " + objectProperty + " .\n";
        if (i > 0)
            text += p(i) + " <http://www.w3.org/2000/01/rdf-schema#subPropertyOf> " + p(i - 1) + " .\n";
    }
    // Only the topmost property has a domain, while ex:x uses the lowest one. The domain is thus
    // met after all 100000 links, and it holds because ex:x is typed ex:A.
    text += p(0) + " <http://www.w3.org/2000/01/rdf-schema#domain> <" CC_EX "A> .\n";
    text += "<" CC_EX "A> " + type + " <http://www.w3.org/2002/07/owl#Class> .\n";
    text += "<" CC_EX "x> " + type + " <" CC_EX "A> .\n";
    text += "<" CC_EX "x> " + p(links) + " <" CC_EX "y> .\n";
    // Inverses and equivalents elsewhere in the document: every property of the chain looks for its own.
    text += "<" CC_EX "u> <http://www.w3.org/2002/07/owl#inverseOf> <" CC_EX "w> .\n";
    text += "<" CC_EX "e1> <http://www.w3.org/2002/07/owl#equivalentProperty> <" CC_EX "e2> .\n";
    // The text is already complete, with full URIs and a " ." on each line, so it must not go
    // through the constructor for lines, which would add a second one.
    auto ontology = PartnerOntology::FromText(text);
    const PropertyRun run = PropertyCheckValuesOf(*ontology, "ex:x", false);
    EXPECT_TRUE(run.result);
    EXPECT_TRUE(run.problems.empty());
}

} // namespace

namespace
{

// A document of persons with functional and inverse-functional values, every other one declared
// different from the next; p3 and p4 share an identifier. Only those two fail, each naming the other,
// the same in every run and with or without the indexes of a check scope.
TEST(PropertyValueRules, DocumentCheckNamesOnlyTheIndividualsConcerned)
{
    // These lines close with their own " .", because the text goes to ConsistencyModel directly
    // and nothing is added to it.
    std::string text =
        "ex:Person rdf:type owl:Class .\n"
        "ex:knows rdf:type owl:ObjectProperty .\nex:knows rdf:type owl:FunctionalProperty .\n"
        "ex:knows rdfs:domain ex:Person .\n"
        "ex:id rdf:type owl:ObjectProperty .\nex:id rdf:type owl:InverseFunctionalProperty .\n";
    constexpr int persons = 20;
    for (int i = 0; i < persons; ++i)
    {
        const std::string p = "ex:p" + std::to_string(i);
        text += p + " rdf:type ex:Person .\n";
        // The remainder closes the ring, so p19 knows p0 and everyone has exactly one value of the
        // functional property.
        text += p + " ex:knows ex:p" + std::to_string((i + 1) % persons) + " .\n";
        // p4 takes t3 instead of t4 and so shares it with p3; the other identifiers are used once.
        text += p + " ex:id ex:t" + std::to_string(i == 4 ? 3 : i) + " .\n";
        // Odd numbers are declared different from the next one. For i = 3 this sets p3 apart from
        // p4, and without it the shared t3 would be no contradiction.
        if (i % 2 == 1)
            text += p + " owl:differentFrom ex:p" + std::to_string(i + 1) + " .\n";
    }
    ConsistencyModel model(text);
    ASSERT_TRUE(model.loaded);
    // CheckAll gives the lines without the problem number, so they start with "2:" where the
    // tables above have "40 2:".
    const std::vector<std::string> expected = {
        "2: ex:p3 must be the only individual for  inverseFunctional property ex:id but there is at least "
        "one "
        "other: ex:p4.",
        "2: ex:p4 must be the only individual for  inverseFunctional property ex:id but there is at least "
        "one "
        "other: ex:p3.",
    };
    EXPECT_EQ(model.CheckAll(), expected);
    // The same model is used again on purpose: marks or caches left by the check before must not
    // change the lines or their order.
    EXPECT_EQ(model.CheckAll(), expected);
    EXPECT_EQ(model.CheckAll(false), expected);
}

} // namespace

namespace
{

TEST(PropertyValueRules, MembershipAtAPositionOrTheEnd)
{
    PartnerOntology ontology({"ex:A rdf:type owl:Class", "ex:x rdf:type ex:A"});
    QoRDFMembershipSet set;
    // ex:x only fills the second field here, so that both fields are non-null and can be told from
    // the answer for the end.
    const QoRDFMembership stored{ontology.R("ex:A"), ontology.R("ex:x")};
    set.insert(stored);
    const QoRDFMembership first = MembershipAt(set, set.begin());
    EXPECT_TRUE(first.classResource.IsSame(stored.classResource));
    EXPECT_TRUE(first.complementMark.IsSame(stored.complementMark));
    // An end iterator must not be dereferenced, so the end position gives a membership with two
    // null resources, which a caller can test with IsNull.
    const QoRDFMembership end = MembershipAt(set, set.end());
    EXPECT_TRUE(end.classResource.IsNull());
    EXPECT_TRUE(end.complementMark.IsNull());
}

} // namespace
