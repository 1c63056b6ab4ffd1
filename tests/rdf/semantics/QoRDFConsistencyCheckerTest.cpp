/*
 * Checks small ontologies, written out as triples, at three depths: single calls about membership
 * and class marks, the problem lines of one individual, and the problem lines of a whole document.
 * A test builds a ConsistencyModel from the text, looks resources up by their short names and
 * compares verdicts, marks or lines with what it expects. The membership rules are rows of one
 * table, run by a parameterised test with a new model per row. Marks on resources, the membership
 * state and two global trace flags outlast a single call, so several tests repeat a check or look
 * for leftovers.
 */
#include "rdf/semantics/QoRDFConsistencyChecker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/rdf/semantics/ConsistencyCheckTestSupport.h"

namespace
{

using ConsistencyLines = std::vector<std::string>;

// The membership state: an assumed membership answers at once, with the same mark true, with the
// other mark false, and is not expanded again.
TEST(RDFConsistencyCheckerTest, AssumedMembershipAnswersByItsMark)
{
    // C's expansion would fail: it is a subclass of owl:Nothing.
    ConsistencyModel model(R"(
ex:C rdf:type owl:Class .
ex:C rdfs:subClassOf owl:Nothing .
ex:x rdf:type ex:C .
)");
    const QoRDFResource x = model.Get("x");
    const QoRDFResource c = model.Get("C");
    // Any mark other than null stands for the complement here.
    const QoRDFResource complement(u"" CC_OWL "complementOf");
    // A new state holds no assumption, so the first answer below has to come from expanding the
    // class.
    QoRDFConsistencyState state;
    // Expanding C leads to owl:Nothing, hence false, although x is declared a member of C. The two
    // expectations that follow make sure that the expansion took its own entries back and returned
    // to depth 0; a leftover entry would answer the next question about C without any test.
    EXPECT_FALSE(QoRDFConsistencyChecker::TestMembership(x, {c, {}}, state, model.hook, nullptr));
    EXPECT_TRUE(state.namedClasses.empty());
    EXPECT_EQ(state.depth, 0u);
    {
        // The guard ties the assumption to this block: the entry pushed through it stays in the
        // state until the guard is destroyed at the closing brace.
        QoRDFMembershipGuard guard(state);
        QoRDFConsistencyChecker::PushMembership(guard, {c, {}});
        // The state was empty, so the entry for C is new and the guard counts as having inserted
        // it.
        EXPECT_TRUE(guard.inserted);
        // The same call gave false a few lines above. Only the assumed entry can turn it into
        // true, which shows that the class is not expanded here.
        EXPECT_TRUE(QoRDFConsistencyChecker::TestMembership(x, {c, {}}, state, model.hook, nullptr));
        // The entry was pushed with a null mark. Asking about the same class with another mark
        // contradicts the assumption and gives false.
        EXPECT_FALSE(QoRDFConsistencyChecker::TestMembership(x, {c, complement}, state, model.hook, nullptr));
        // Both questions were answered from the one entry; neither of them added another.
        EXPECT_EQ(state.namedClasses.size(), 1u);
    }
    // The guard took its entry back on the way out.
    EXPECT_TRUE(state.namedClasses.empty());
}

// Which resources the type closure marks, in each mode, and that mode 3 clears both marks.
TEST(RDFConsistencyCheckerTest, TypeClosureMarksSuperSubAndEquivalentClasses)
{
    // Seen from x, whose type is A: B lies above A and C above B. D is a second subclass of B, and
    // F a subclass of D. E is equivalent to B and H to C. G has no link to the others.
    ConsistencyModel model(R"(
ex:A rdf:type owl:Class .
ex:B rdf:type owl:Class .
ex:C rdf:type owl:Class .
ex:D rdf:type owl:Class .
ex:E rdf:type owl:Class .
ex:F rdf:type owl:Class .
ex:G rdf:type owl:Class .
ex:H rdf:type owl:Class .
ex:A rdfs:subClassOf ex:B .
ex:B rdfs:subClassOf ex:C .
ex:D rdfs:subClassOf ex:B .
ex:F rdfs:subClassOf ex:D .
ex:E owl:equivalentClass ex:B .
ex:C owl:equivalentClass ex:H .
ex:x rdf:type ex:A .
)");
    const QoRDFResource x = model.Get("x");
    // The closure goes up from A to B and C, takes in their equivalents E and H, and also marks D,
    // which stands directly below the superclass B. It does not go further down, so F, two links
    // below B, stays unmarked, as does the unconnected G.
    const std::vector<std::pair<std::string, bool>> expected = {{"A", true},  {"B", true}, {"C", true},
                                                                {"D", true},  {"E", true}, {"F", false},
                                                                {"G", false}, {"H", true}};
    for (uint32_t mode : {1u, 2u})
    {
        // Clearing both marks gives each round a clean start. Otherwise the marks of round 1 would
        // still be there in round 2 and break its checks on the other mark.
        ClearMarks(model.repository.get(), 3);
        MarkTypeClosure(x, mode);
        // Gives the mark not under test: 3 - 1 = 2 and 3 - 2 = 1.
        const uint32_t other = 3 - mode;
        for (const auto& [name, marked] : expected)
        {
            EXPECT_EQ(HasClassMark(model.Get(name), mode), marked) << name << " mode " << mode;
            EXPECT_FALSE(HasClassMark(model.Get(name), other)) << name << " mode " << mode;
        }
        // The closure starts at the individual but marks its classes, not the individual itself.
        EXPECT_FALSE(HasClassMark(x, mode));
    }
    // Mark 2 is still set from the last round of the loop. Adding mark 1 means that both marks are
    // present when the call with 3 has to remove them.
    MarkTypeClosure(x, 1);
    ClearMarks(model.repository.get(), 3);
    for (const QoRDFResource& resource : model.repository->GetResources())
        EXPECT_FALSE(HasClassMark(resource, 1) || HasClassMark(resource, 2))
            << Utf8(resource.GetURI().c_str());
}

// Under a scope the checker takes back only its own marks; a scope does not hide a mark that was set
// before it opened.
TEST(RDFConsistencyCheckerTest, ScopedClearTakesBackEveryMark)
{
    ConsistencyModel model(R"(
ex:A rdf:type owl:Class .
ex:B rdf:type owl:Class .
ex:A rdfs:subClassOf ex:B .
ex:x rdf:type ex:A .
ex:y rdf:type ex:B .
)");
    // These marks are set by hand and before the scope opens, so they cannot be among those that
    // the scope sees being set. The first clear inside the scope must remove them all the same.
    QoRDFResource outsider = model.Get("y");
    outsider.SetMarked(true);
    outsider.SetWorkBit(0, true);
    {
        QoRDFConsistencyChecker::Scope scope(model.repository.get());
        ClearMarks(model.repository.get(), 3);
        EXPECT_FALSE(HasClassMark(outsider, 1));
        EXPECT_FALSE(HasClassMark(outsider, 2));
        // x is typed A, so mark 1 goes to A and to its superclass B. The clear that follows names
        // mark 1 alone and has to reach both classes.
        MarkTypeClosure(model.Get("x"), 1);
        EXPECT_TRUE(HasClassMark(model.Get("B"), 1));
        ClearMarks(model.repository.get(), 1);
        EXPECT_FALSE(HasClassMark(model.Get("A"), 1));
        EXPECT_FALSE(HasClassMark(model.Get("B"), 1));
        // y is typed B, so this closure starts one class higher than the one before and comes to A
        // as a direct subclass of B. It uses mark 2, to show that the scope keeps track of a
        // second mark after the first was cleared.
        MarkTypeClosure(model.Get("y"), 2);
        EXPECT_TRUE(HasClassMark(model.Get("B"), 2));
        EXPECT_TRUE(HasClassMark(model.Get("A"), 2));
        // Setting mark 2 on A must not bring back mark 1, which was cleared above.
        EXPECT_FALSE(HasClassMark(model.Get("A"), 1));
        ClearMarks(model.repository.get(), 2);
        EXPECT_FALSE(HasClassMark(model.Get("A"), 2));
        EXPECT_FALSE(HasClassMark(model.Get("B"), 2));
    }
}

// One row of the rule table: a document, the individual to check in it, and the verdict and
// problem lines expected for that individual. In the rows below, a true verdict goes with an empty
// list and a false one with at least one line.
struct ConsistencyRuleCase
{
    // Becomes part of the test's name after characters other than letters and digits are replaced
    // by underscores. Two rows therefore have to differ in more than spaces and punctuation,
    // because Google Test does not accept duplicate test names.
    const char* name;
    const char* triples;
    // The individual checked, and the problems of the whole document in order.
    const char* individual;
    bool verdict;
    // The order of the lines counts, and so does their exact wording, including the spelling of
    // the messages as the checker writes them.
    ConsistencyLines individualProblems;
};

// An enumeration whose second item is a literal.
const char* const g_consistencyOneOfWithLiteral = R"(
ex:C rdf:type owl:Class .
ex:C owl:oneOf _:l1 .
_:l1 rdf:first ex:x .
_:l1 rdf:rest _:l2 .
_:l2 rdf:first "lit" .
_:l2 rdf:rest _:l3 .
_:l3 rdf:first ex:y .
_:l3 rdf:rest rdf:nil .
ex:x rdf:type ex:C .
ex:y rdf:type ex:C .
)";

// One small ontology per class-membership rule, with the problems of one individual in order
// (problem 50 first, then the detailed problems of the failing type test, most recent first).
const ConsistencyRuleCase g_consistencyRuleCases[] = {
    {"plain member of its class",
     R"(
ex:C rdf:type owl:Class .
ex:x rdf:type ex:C .
)",
     "x",
     true,
     {}},
    {"disjoint with its own superclass",
     R"(
ex:C rdf:type owl:Class .
ex:D rdf:type owl:Class .
ex:C rdfs:subClassOf ex:D .
ex:D owl:disjointWith ex:C .
ex:x rdf:type ex:C .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:C.",
      "36 2: The class description ex:C is disjointWith from another class description used by this "
      "individual."}},
    {"union holds though one member reported",
     R"(
ex:A rdf:type owl:Restriction .
ex:A owl:onProperty ex:p .
ex:A owl:hasValue ex:v .
ex:p rdf:type owl:ObjectProperty .
ex:B rdf:type owl:Class .
ex:C rdf:type owl:Class .
ex:C owl:unionOf _:l1 .
_:l1 rdf:first ex:A .
_:l1 rdf:rest _:l2 .
_:l2 rdf:first ex:B .
_:l2 rdf:rest rdf:nil .
ex:x rdf:type ex:C .
ex:x rdf:type ex:B .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:C.",
      "57 9: The hasValue constraint for property ex:p does not hold because there is no such property with "
      "value "
      "ex:v."}},
    {"member of a class and its complement",
     R"(
ex:C rdf:type owl:Class .
ex:D rdf:type owl:Class .
ex:C owl:complementOf ex:D .
ex:x rdf:type ex:C .
ex:x rdf:type ex:D .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:C.",
      "37 2: ex:x cannot be a member of the class ex:C and it's complement at ex:D."}},
    {"oneOf stops at a literal item, the first item holds", g_consistencyOneOfWithLiteral, "x", true, {}},
    {"oneOf does not reach past a literal item",
     g_consistencyOneOfWithLiteral,
     "y",
     false,
     {"50 9: ex:y is not a member of class description ex:C.",
      "48 2: ex:y must be oneOf the individuals in _:l1."}},
    {"maxCardinality 1 with two values not declared different",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:maxCardinality "1"^^xsd:nonNegativeInteger .
ex:x rdf:type ex:R .
ex:x ex:p ex:a .
ex:x ex:p ex:b .
)",
     "x",
     true,
     {}},
    {"maxCardinality 1 with two values declared different",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:maxCardinality "1"^^xsd:nonNegativeInteger .
ex:x rdf:type ex:R .
ex:x ex:p ex:a .
ex:x ex:p ex:b .
ex:a owl:differentFrom ex:b .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "38 9: The maxCardinality constraint ex:p does not hold beause individual ex:x has \"2\" occurrences "
      "of ex:p instead of \"1\"."}},
    {"minCardinality 2 with two equal integer values",
     R"(
ex:d rdf:type owl:DatatypeProperty .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:d .
ex:R owl:minCardinality "2"^^xsd:nonNegativeInteger .
ex:x rdf:type ex:R .
ex:x ex:d "1"^^xsd:int .
ex:x ex:d "01"^^xsd:int .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "59 9: The minCardinality constraint ex:d does not hold beause individual ex:x has \"1\" occurrences "
      "of ex:d instead of \"2\"."}},
    {"cardinality beyond 32 bits",
     R"(
ex:d rdf:type owl:DatatypeProperty .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:d .
ex:R owl:cardinality "99999999999"^^xsd:nonNegativeInteger .
ex:x rdf:type ex:R .
ex:x ex:d "1"^^xsd:int .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "58 9: The cardinality constraint ex:d does not hold beause individual ex:x has \"1\" occurrences of "
      "ex:d instead of \"99999999999\"."}},
    {"hasValue with a sameAs value does not hold",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:hasValue ex:v .
ex:x rdf:type ex:R .
ex:x ex:p ex:w .
ex:w owl:sameAs ex:v .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "57 9: The hasValue constraint for property ex:p does not hold because there is no such property with "
      "value "
      "ex:v."}},
    {"hasValue through a sub-property",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:q rdf:type owl:ObjectProperty .
ex:q rdfs:subPropertyOf ex:p .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:hasValue ex:v .
ex:x rdf:type ex:R .
ex:x ex:q ex:v .
)",
     "x",
     true,
     {}},
    {"allValuesFrom with a value outside the class",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:B rdf:type owl:Class .
ex:A rdf:type owl:Class .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:allValuesFrom ex:B .
ex:x rdf:type ex:R .
ex:x ex:p ex:y .
ex:x ex:p ex:z .
ex:y rdf:type ex:B .
ex:z rdf:type ex:A .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "55 9: The allValuesFrom restriction for ex:z does not hold for ex:p and value ex:B"}},
    {"allValuesFrom over a datatype",
     R"(
ex:d rdf:type owl:DatatypeProperty .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:d .
ex:R owl:allValuesFrom xsd:integer .
ex:x rdf:type ex:R .
ex:x ex:d "12" .
ex:x ex:d "abc" .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "55 9: The allValuesFrom restriction for \"abc\" does not hold for ex:d and value "
      "<http://www.w3.org/2001/XMLSchema#integer>"}},
    {"someValuesFrom without a qualifying value",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:q rdfs:range ex:A .
ex:B rdf:type owl:Class .
ex:A rdf:type owl:Class .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:someValuesFrom ex:B .
ex:x rdf:type ex:R .
ex:x ex:p ex:z .
ex:z rdf:type ex:A .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "56 9: The someValuesFrom restriction for ex:p does not hold because ex:x has no such property with at "
      "least "
      "one value that is an instance of ex:B."}},
    {"someValuesFrom with one qualifying value",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:q rdfs:range ex:A .
ex:B rdf:type owl:Class .
ex:A rdf:type owl:Class .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:someValuesFrom ex:B .
ex:x rdf:type ex:R .
ex:x ex:p ex:z .
ex:x ex:p ex:y .
ex:z rdf:type ex:A .
ex:y rdf:type ex:B .
)",
     "x",
     true,
     {}},
    {"superclass restriction fails",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:C rdf:type owl:Class .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:hasValue ex:v .
ex:C rdfs:subClassOf ex:R .
ex:x rdf:type ex:C .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:C.",
      "51 9: The individual ex:x is no instance of the class description ex:R. ex:C is declared to be an "
      "rdfs:subClassOf of ex:R.",
      "57 9: The hasValue constraint for property ex:p does not hold because there is no such property with "
      "value "
      "ex:v."}},
    {"equivalent restriction fails",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:C rdf:type owl:Class .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:hasValue ex:v .
ex:C owl:equivalentClass ex:R .
ex:x rdf:type ex:C .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:C.",
      "52 9: The class decscription ex:C is declared to be an owl:equivalentClass of ex:R but the statement "
      "does "
      "not hold.",
      "57 9: The hasValue constraint for property ex:p does not hold because there is no such property with "
      "value "
      "ex:v."}},
    {"intersection of a class and a failing restriction",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:A rdf:type owl:Class .
ex:C rdf:type owl:Class .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:minCardinality "1"^^xsd:nonNegativeInteger .
ex:C owl:intersectionOf _:l1 .
_:l1 rdf:first ex:A .
_:l1 rdf:rest _:l2 .
_:l2 rdf:first ex:R .
_:l2 rdf:rest rdf:nil .
ex:x rdf:type ex:C .
ex:x rdf:type ex:A .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:C.",
      "59 9: The minCardinality constraint ex:p does not hold beause individual ex:x has \"0\" occurrences "
      "of ex:p instead of \"1\"."}},
    {"sameAs and differentFrom",
     R"(
ex:C rdf:type owl:Class .
ex:x rdf:type ex:C .
ex:x owl:sameAs ex:y .
ex:x owl:differentFrom ex:y .
)",
     "x",
     false,
     {"35 2: ex:y is the sameAs and differentFrom/AllDifferent to ex:x."}},
    {"failing property values end the check before the types",
     R"(
ex:A rdf:type owl:Class .
ex:B rdf:type owl:Class .
ex:p rdf:type owl:ObjectProperty .
ex:q rdf:type owl:ObjectProperty .
ex:p rdfs:subPropertyOf ex:q .
ex:q rdfs:domain ex:A .
ex:x rdf:type ex:B .
ex:x ex:p ex:y .
)",
     "x",
     false,
     {"60 9: The property ex:p is declared to be a subPropertyOf ex:q but the statement does not hold when "
      "using this individual.",
      "53 9: The individual ex:x is no instance of the domain class description ex:A of property ex:q."}},
    {"a failed alternative among the property values fails the first type",
     R"(
ex:A rdf:type owl:Class .
ex:B rdf:type owl:Class .
ex:U rdf:type owl:Class .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:hasValue ex:v .
ex:U owl:unionOf _:l1 .
_:l1 rdf:first ex:R .
_:l1 rdf:rest _:l2 .
_:l2 rdf:first ex:B .
_:l2 rdf:rest rdf:nil .
ex:p rdf:type owl:ObjectProperty .
ex:p rdfs:domain ex:U .
ex:x rdf:type ex:B .
ex:x rdf:type ex:U .
ex:x ex:p ex:y .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:B."}},
    {"first failing type ends the test",
     R"(
ex:p rdf:type owl:ObjectProperty .
ex:R rdf:type owl:Restriction .
ex:R owl:onProperty ex:p .
ex:R owl:hasValue ex:v .
ex:S rdf:type owl:Restriction .
ex:S owl:onProperty ex:p .
ex:S owl:hasValue ex:w .
ex:x rdf:type ex:R .
ex:x rdf:type ex:S .
)",
     "x",
     false,
     {"50 9: ex:x is not a member of class description ex:R.",
      "57 9: The hasValue constraint for property ex:p does not hold because there is no such property with "
      "value "
      "ex:v."}},
};

// Has no state of its own; it only hands one row of the table to the test.
class RDFConsistencyRuleTest : public ::testing::TestWithParam<ConsistencyRuleCase>
{
};

// Checks the same individual three times: twice plainly and once under a scope. As an example, the
// row for minCardinality 2 gives ex:x the values "1" and "01", both xsd:int. They are equal by
// value and count as 1 occurrence, which is less than 2, so problem 50 is followed by problem 59
// with the counts 1 and 2.
TEST_P(RDFConsistencyRuleTest, ProblemsOfOneIndividual)
{
    const ConsistencyRuleCase& c = GetParam();
    ConsistencyModel model(c.triples);
    // The expected lines start with numbers, as in "50 9: ", so this is set before the first check
    // produces any line.
    model.withCodes = true;
    // Stops the test here, because the result for a document that did not load would say nothing
    // about the rule.
    ASSERT_TRUE(model.loaded) << c.name;
    // Starts as the opposite of the expected verdict, so a check that never writes the variable
    // cannot pass by chance.
    bool verdict = !c.verdict;
    const ConsistencyLines problems = model.Check(c.individual, &verdict);
    EXPECT_EQ(verdict, c.verdict) << c.name;
    // Joining the lines compares their number, order and wording in one step.
    EXPECT_EQ(ConsistencyJoin(problems), ConsistencyJoin(c.individualProblems)) << c.name;
    // The same again, and within a scope over the document.
    EXPECT_EQ(model.Check(c.individual), problems) << c.name;
    // The scope lasts to the end of the test and opens after two checks have already run, so the
    // third check also has to cope with whatever marks those left on the resources.
    QoRDFConsistencyChecker::Scope scope(model.repository.get());
    EXPECT_EQ(model.Check(c.individual), problems) << c.name;
}

// The generator at the end names each test after its row, since Google Test takes only letters,
// digits and underscores there: "plain member of its class" becomes "plain_member_of_its_class".
INSTANTIATE_TEST_SUITE_P(Rules, RDFConsistencyRuleTest, ::testing::ValuesIn(g_consistencyRuleCases),
                         [](const ::testing::TestParamInfo<ConsistencyRuleCase>& info)
                         {
                             std::string name;
                             // The cast to unsigned char is needed because std::isalnum has
                             // undefined behaviour for negative values, which a plain char may
                             // hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A vocabulary term used only as an object is never checked; without a problem list the answers
// are the same.
TEST(RDFConsistencyCheckerTest, VocabularyTermsAndNoReporter)
{
    ConsistencyModel model(R"(
ex:C rdf:type owl:Class .
ex:C rdfs:subClassOf owl:Thing .
ex:D rdf:type owl:Class .
ex:D owl:disjointWith ex:C .
ex:x rdf:type ex:C .
ex:x rdf:type ex:D .
)");
    model.withCodes = true;
    // owl:Thing occurs in this document only as the object of a subClassOf statement, so there is
    // nothing to check and the answer is true.
    EXPECT_TRUE(QoRDFConsistencyChecker::CheckIndividual(model.Term(u"" CC_OWL "Thing"), 3, nullptr));
    // x is typed with two disjoint classes. The verdict has to be false even though there is no
    // list to take the problem.
    EXPECT_FALSE(QoRDFConsistencyChecker::CheckIndividual(model.Get("x"), 3, nullptr));
    EXPECT_TRUE(QoRDFConsistencyChecker::CheckIndividual(model.Get("C"), 3, nullptr));
    // Only x adds lines here. The disjointness is written on ex:D, yet the problem is reported for
    // ex:C, the first type of x, so the statement counts in both directions.
    const ConsistencyLines problems = model.CheckAll();
    EXPECT_EQ(ConsistencyJoin(problems),
              "50 9: ex:x is not a member of class description ex:C.\n"
              "36 2: The class description ex:C is disjointWith from another class description used by this "
              "individual.\n");
}

// One document gives the same problems in the same order in every run, from separately loaded
// copies (whose objects lie at other addresses) and with or without a scope over the check.
TEST(RDFConsistencyCheckerTest, SameProblemsInEveryRun)
{
    std::string triples = "ex:p rdf:type owl:ObjectProperty .\n";
    // Each round adds a class, a restriction on ex:p, and an individual of that class with two
    // values for ex:p.
    for (int i = 0; i < 40; ++i)
    {
        const std::string n = std::to_string(i);
        triples += "ex:C" + n + " rdf:type owl:Class .\n";
        triples += "ex:R" + n + " rdf:type owl:Restriction .\n";
        triples += "ex:R" + n + " owl:onProperty ex:p .\n";
        triples += "ex:R" + n + " owl:maxCardinality \"1\"^^xsd:nonNegativeInteger .\n";
        triples += "ex:C" + n + " rdfs:subClassOf ex:R" + n + " .\n";
        // Adds links between the classes that run in cycles: 0 leads to 3, 3 to 24, 24 to 11 (171
        // % 40) and 11 back to 0 (80 % 40). The check has to get through these cycles and still
        // report in a fixed order.
        triples += "ex:C" + n + " rdfs:subClassOf ex:C" + std::to_string((i * 7 + 3) % 40) + " .\n";
        triples += "ex:x" + n + " rdf:type ex:C" + n + " .\n";
        triples += "ex:x" + n + " ex:p ex:a" + n + " .\n";
        triples += "ex:x" + n + " ex:p ex:b" + n + " .\n";
        // Holds for 14 of the 40 rounds, 0, 3 and so on up to 39. Only there are the two values
        // known to be different and exceed maxCardinality 1; in the other rounds they may be the
        // same individual, and the restriction holds.
        if (i % 3 == 0)
            triples += "ex:a" + n + " owl:differentFrom ex:b" + n + " .\n";
    }
    ConsistencyLines first;
    {
        // Only the lines outlive this block. The model is checked repeatedly, so marks left by one
        // run would show up as a difference in the next.
        ConsistencyModel model(triples);
        first = model.CheckAll();
        EXPECT_EQ(model.CheckAll(), first);
        EXPECT_EQ(model.CheckAll(false), first);
    }
    // Without this, a check that found nothing at all would satisfy each comparison in this test.
    EXPECT_FALSE(first.empty());
    // Keeps the earlier copies alive while later ones are loaded, so that a new copy cannot be
    // placed in the memory of a previous one. Any order that depended on object addresses would
    // then have a chance to show.
    std::vector<std::unique_ptr<ConsistencyModel>> others;
    for (int run = 0; run < 3; ++run)
    {
        others.push_back(std::make_unique<ConsistencyModel>(triples));
        EXPECT_EQ(others.back()->CheckAll(), first) << "run " << run;
    }
}

// A subClassOf chain of 100,000 links read from a file is expanded without a stack overflow, and an
// individual at its foot is a member of every class above it.
TEST(RDFConsistencyLongChainTest, SubClassChainIsCheckedWithoutStackOverflow)
{
    const int links = 100000;
    std::string triples;
    triples.reserve(static_cast<size_t>(links) * 160);
    // Runs to links inclusive: 100,000 links need 100,001 classes. The last class, C100000, gets a
    // type but no superclass, which ends the chain.
    for (int i = 0; i <= links; ++i)
    {
        // Names are spelled out as full URIs in angle brackets, unlike the prefixed names in the
        // other tests.
        const std::string c = "<" CC_EX "C" + std::to_string(i) + ">";
        triples += c + " <" CC_RDF "type> <" CC_OWL "Class> .\n";
        if (i < links)
            triples += c + " <" CC_RDFS "subClassOf> <" CC_EX "C" + std::to_string(i + 1) + "> .\n";
    }
    triples += "<" CC_EX "x> <" CC_RDF "type> <" CC_EX "C0> .\n";
    ConsistencyModel model(triples, false);
    ASSERT_TRUE(model.loaded);
    // Starts as false, so the true expected below must have been written by the check.
    bool verdict = false;
    EXPECT_TRUE(model.Check("x", &verdict).empty());
    EXPECT_TRUE(verdict);
    // Relies on the marks still being there after the check has returned. Mark 1 on the topmost
    // class shows that the type closure climbed the whole chain and did not stop part of the way.
    EXPECT_TRUE(HasClassMark(model.Get("C" + std::to_string(links)), 1));
}

// A recursion through the stack segments: far deeper than one thread's stack would take, with its
// answer and an exception from the deepest level both reaching the top.
bool ConsistencyDeepStep(int level, int bottom, bool fail)
{
    // The last level either returns true or throws, and both have to travel back through every
    // nested call above it.
    if (level == bottom)
    {
        if (fail)
            throw std::runtime_error("bottom");
        return true;
    }
    // Gives each level a stack frame of real size. With 50,000 levels the arrays alone take
    // 12,800,000 bytes.
    char frame[256];
    // Leaves a byte that depends on the level: level 300 writes the value 44 at index 44, since
    // 300 % 256 = 44.
    frame[level % sizeof(frame)] = static_cast<char>(level);
    // The nested call runs first, and the byte is read back only after it has returned. A frame
    // overwritten by a deeper level would make the result false, and that false is passed up to
    // the top.
    return QoRDFConsistencyChecker::Nested([&] { return ConsistencyDeepStep(level + 1, bottom, fail); }) &&
           frame[level % sizeof(frame)] == static_cast<char>(level);
}

// The second call must deliver the exception with its own type, after it has crossed the same
// 50,000 levels.
TEST(RDFConsistencyStackTest, SegmentsCarryResultsAndExceptions)
{
    EXPECT_TRUE(ConsistencyDeepStep(0, 50000, false));
    EXPECT_THROW(ConsistencyDeepStep(0, 50000, true), std::runtime_error);
}

// The two diagnostic traces write their lines and leave the problems as they are; the subclass tree
// ends a branch where a cycle of subClassOf comes back.
TEST(RDFConsistencyCheckerTest, TracesLeaveTheProblemsAlone)
{
    // x reaches C through A and B and is also typed D, while C is the complement of D; this gives
    // the problem that both models must report. E and F are subclasses of each other and are there
    // for the tree output.
    const char* triples = R"(
ex:A rdf:type owl:Class .
ex:B rdf:type owl:Class .
ex:C rdf:type owl:Class .
ex:A rdfs:subClassOf ex:B .
ex:B rdfs:subClassOf ex:C .
ex:C owl:complementOf ex:D .
ex:D rdf:type owl:Class .
ex:x rdf:type ex:A .
ex:x rdf:type ex:D .
ex:E rdf:type owl:Class .
ex:F rdf:type owl:Class .
ex:E rdfs:subClassOf ex:F .
ex:F rdfs:subClassOf ex:E .
)";
    // Loaded and checked before tracing is switched on, so its lines can serve as the reference.
    ConsistencyModel quiet(triples);
    const ConsistencyLines expected = quiet.Check("x");
    ASSERT_FALSE(expected.empty());
    // A model of its own, so that marks from the quiet check cannot shorten what the trace shows.
    // It is loaded before the flags are set.
    ConsistencyModel traced(triples);
    g_semanticTrace = true;
    g_classExtensionTrace = true;
    ::testing::internal::CaptureStdout();
    const ConsistencyLines problems = traced.Check("x");
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The flags are global and would make later tests print too, so they are reset before any
    // result is compared.
    g_semanticTrace = false;
    g_classExtensionTrace = false;
    EXPECT_EQ(problems, expected);
    const std::string ex = CC_EX;
    // Each text has to occur somewhere in the output; their order among themselves is not tested.
    // The trees print a superclass with its subclasses indented in braces: C holds B and B holds
    // A. For the cycle, E holds F and F holds E again, but this second E has no braces of its own
    // and the branch ends.
    for (const std::string& line :
         {ex + "C\n{\n    " + ex + "B\n    {\n        " + ex + "A\n    }\n}\n", "CEXTI " + ex + "x\n",
          "\tMARK " + ex + "A\n", "PUSH " + ex + "A\n", "PUSH " + ex + "D complement\n",
          "POP " + ex + "A\n\n", ex + "E\n{\n    " + ex + "F\n    {\n        " + ex + "E\n    }\n}\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\nin\n" << output;
}

// A class with a statement the abstract-syntax check did not accept answers false without a report:
// the membership cannot be shown, and that alone fails nothing.
TEST(RDFConsistencyCheckerTest, UnrecognisedClassFailsNothing)
{
    ConsistencyModel model(R"(
ex:C rdf:type owl:Class .
ex:C rdfs:subClassOf ex:D .
ex:D rdf:type owl:Class .
ex:x rdf:type ex:C .
)");
    const QoRDFResource c = model.Get("C");
    // Takes the syntax mark off the first statement of C. The setter is called on a QoRDFStatement
    // made from the element, and the test relies on the change reaching the statement in the
    // model.
    QoRDFStatement(*c.GetStatements().begin()).SetSyntaxMark(false);
    QoRDFConsistencyState state;
    // Asked directly, the membership cannot be shown and the answer is false, even though x is
    // typed C. The check of x below must nevertheless give a true verdict and no problem.
    EXPECT_FALSE(
        QoRDFConsistencyChecker::TestMembership(model.Get("x"), {c, {}}, state, model.hook, nullptr));
    bool verdict = false;
    EXPECT_TRUE(model.Check("x", &verdict).empty());
    EXPECT_TRUE(verdict);
}

// Literals against enumerated data ranges, datatypes and literal values: typed literals by value,
// untyped ones by text, never a typed one equal to an untyped one.
TEST(RDFConsistencyCheckerTest, LiteralsAgainstDataRanges)
{
    // ex:v carries one literal per property, so that the property name can stand for the literal
    // in the table of cases.
    ConsistencyModel model(R"(
ex:Words rdf:type owl:DataRange .
ex:Words owl:oneOf _:w1 .
_:w1 rdf:first "a" .
_:w1 rdf:rest _:w2 .
_:w2 rdf:first "b" .
_:w2 rdf:rest rdf:nil .
ex:Ints rdf:type owl:DataRange .
ex:Ints owl:oneOf _:i1 .
_:i1 rdf:first "1"^^xsd:int .
_:i1 rdf:rest _:i2 .
_:i2 rdf:first "2"^^xsd:int .
_:i2 rdf:rest rdf:nil .
xsd:integer rdf:type rdfs:Datatype .
xsd:foo rdf:type rdfs:Datatype .
ex:C rdf:type owl:Class .
ex:v ex:b "b" .
ex:v ex:c "c" .
ex:v ex:int01 "01"^^xsd:int .
ex:v ex:plain1 "1" .
ex:v ex:int5 "5"^^xsd:int .
ex:v ex:int05 "05"^^xsd:int .
ex:v ex:text12 "12" .
ex:v ex:textabc "abc" .
)");
    // Finds a literal by the property that leads to it from ex:v. An unknown property name is
    // recorded as a test failure and gives an empty symbol, so a typing error in the table does
    // not go unnoticed.
    auto value = [&](const std::string& property) -> QoSymbol
    {
        const QoRDFResource predicate = model.Get(property);
        for (const QoRDFStatement& statement : model.Get("v").GetStatements())
            if (statement.GetPredicate().IsSame(predicate))
                return statement.GetObject();
        ADD_FAILURE() << property;
        return {};
    };
    struct Case
    {
        const char* literal;
        // May be an enumerated data range, a datatype, a class or a second literal, as the rows
        // below use all four.
        QoSymbol range;
        bool matches;
    };
    const QoSymbol integer = model.Term(u"" CC_XSD "integer");
    // "01" as xsd:int lies in Ints because its value equals that of "1", while the untyped "1"
    // does not. The untyped "12" fits xsd:integer by its form and "abc" does not. A declared but
    // unknown datatype and an OWL class match nothing. The last five rows compare one literal with
    // another: "05" equals "5" as xsd:int, but the untyped "1" differs from the typed "01".
    const Case cases[] = {
        {"b", model.Get("Words"), true},
        {"c", model.Get("Words"), false},
        {"int01", model.Get("Ints"), true},
        {"plain1", model.Get("Ints"), false},
        {"text12", integer, true},
        {"textabc", integer, false},
        {"text12", model.Term(u"" CC_XSD "foo"), false},
        {"text12", model.Get("C"), false},
        {"int05", value("int5"), true},
        {"int5", value("int01"), false},
        {"plain1", value("int01"), false},
        {"b", value("b"), true},
        {"b", value("c"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiteralMatchesDataRange(value(c.literal), c.range, model.hook), c.matches)
            << c.literal << " in " << Utf8(QoRDFResource::Of(c.range).GetURI().c_str());
}

} // namespace
