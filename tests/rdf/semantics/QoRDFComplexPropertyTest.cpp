/*
 * Runs cardinality values and small property ontologies through the checks of the semantics
 * library and compares the answers with tables. The cardinality tests hand a statement, or a range
 * of them, to a check that changes a record in place and adds its problems to a list through a
 * reporter. The complex-property tests build an ontology for a case, ask about ex:p with an empty
 * visited set, and hold the cached form against the plain one for each resource. The visited set
 * carries state from call to call, so an independent answer needs a new set.
 */
#include "rdf/semantics/QoRDFComplexProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/rdf/semantics/OWLSyntaxTestSupport.h"

namespace
{

// The one cardinality statement of a restriction _:r whose value is the given text.
struct CardinalityCase
{
    // The bare text of the literal. The test puts the N-Triples quotes around it, so a text with a
    // quote or a backslash would have to be escaped here.
    const char* text;
    QoRDFLanguageLevel level;
    // The answer of the check, which is not the same as valid: "2" at level 4 gives false and
    // still leaves valid true.
    bool result;
    bool valid;
    // The species left in the record, which starts at the level of the case. "2" at level 4 lowers
    // it to 3, while "-1" at level 4 leaves it at 4.
    int32_t species;
    // 5 selects the nonNegativeInteger message in the test below and any other number the 'OWL
    // Lite' one, so a further problem number needs its own text there.
    int problem; // 0 for none
};

TEST(RDFCardinalityValueTest, ValuesAtOWLDLAndOWLLite)
{
    // Three kinds of false have to be kept apart. "-1" clears valid and reports 5. "2" at level 4
    // keeps valid, lowers the species to 3 and reports 6. "1 more" changes nothing in the record
    // and reports nothing. 4294967295 is the largest unsigned 32-bit number and 4294967296 the
    // first beyond it, so a value that wrapped round to 0 would wrongly pass at level 4.
    const CardinalityCase cases[] = {
        {"2", 3, true, true, 3, 0},
        {"2", 4, false, true, 3, 6},
        {"1", 4, true, true, 4, 0},
        {"0", 4, true, true, 4, 0},
        {"+1", 4, true, true, 4, 0},
        {" 1", 4, true, true, 4, 0},
        // Beyond 32 bits: read as a large number.
        {"99999999999", 3, true, true, 3, 0},
        {"99999999999", 4, false, true, 3, 6},
        {"4294967295", 3, true, true, 3, 0},
        {"4294967296", 4, false, true, 3, 6},
        {"-1", 3, false, false, 3, 5},
        {"-1", 4, false, false, 4, 5},
        {"", 3, false, false, 3, 5},
        {"abc", 4, false, false, 4, 5},
        // A valid number followed by more text is left alone.
        {"1 more", 4, false, true, 4, 0},
        {"2 more", 4, false, true, 4, 0},
        {"1.5", 3, false, true, 3, 0},
    };
    for (const CardinalityCase& c : cases)
    {
        SCOPED_TRACE(std::string("value \"") + c.text + "\" at level " + std::to_string(c.level));
        OWLTestOntology ontology("_:r <owl:cardinality> \"" + std::string(c.text) + "\" .\n", c.level);
        const QoRDFResource restriction = ontology.Get("_:r");
        ASSERT_FALSE(restriction.IsNull());
        // The next line dereferences begin(), so any other count must stop here. A failed ASSERT
        // leaves the whole test, and the rows after this one are then not run.
        ASSERT_EQ(restriction.GetStatements().size(), 1u);
        const QoRDFStatement statement = *restriction.GetStatements().begin();

        QoRDFProblemList problems;
        QoRDFProblemReporter reporter(problems);
        // The species starts at the level and valid starts true, so whatever differs afterwards
        // was changed by the check.
        QoRDFCardinalityValueTest record{c.level, c.level, true, &reporter};
        EXPECT_EQ(CheckCardinalityValue(record, statement), c.result);
        EXPECT_EQ(record.valid, c.valid);
        EXPECT_EQ(record.species, c.species);
        // Rows without a problem end here; the run without a reporter further down is made for
        // rows that report something.
        if (c.problem == 0)
        {
            EXPECT_TRUE(problems.empty()) << OWLProblemListing(problems);
            continue;
        }
        const std::string value = "\"" + std::string(c.text) + "\"";
        const std::string text = c.problem == 5
                                     ? "The value of " + value + " must be W3C Schema 'nonNegativeInteger'."
                                     : "In 'OWL Lite' the value of " + value + " must be '0' or '1'.";
        // An empty answer means that the reported list and the expected one agree. The count below
        // also makes sure that the problem was reported once.
        EXPECT_EQ(OWLCompareProblems(problems, {{c.problem, 2, text}}), "");
        EXPECT_EQ(reporter.count, 1u);

        // Without a reporter the record changes the same way and nothing is reported.
        QoRDFCardinalityValueTest silent{c.level, c.level, true, nullptr};
        EXPECT_EQ(CheckCardinalityValue(silent, statement), c.result);
        EXPECT_EQ(silent.valid, c.valid);
        EXPECT_EQ(silent.species, c.species);
    }
}

TEST(RDFCardinalityValueTest, ValuesOfTheThreeTermsOnlyAndLiteralsOnly)
{
    // Two of the six statements may yield a problem. The ex:other value "5" would be reported as 6
    // at level 4 if the predicate were not looked at, and the owl:cardinality statement has a
    // resource as its value, which is passed over.
    OWLTestOntology ontology("_:r <rdf:type> <owl:Restriction> .\n"
                             "_:r <owl:onProperty> <ex:p> .\n"
                             "_:r <owl:minCardinality> \"7\" .\n"
                             "_:r <owl:maxCardinality> \"-2\" .\n"
                             "_:r <owl:cardinality> <ex:notALiteral> .\n"
                             "_:r <ex:other> \"5\" .\n",
                             4);
    const QoRDFResource restriction = ontology.Get("_:r");
    QoRDFProblemList problems;
    QoRDFProblemReporter reporter(problems);
    // One record serves the whole range, so the effects add up: "-2" clears valid, "7" lowers the
    // species from 4 to 3, and neither undoes the other.
    QoRDFCardinalityValueTest record{4, 4, true, &reporter};
    const QoRDFSemanticRepositoryHook* hook = ontology.hook;
    CheckCardinalityValues(restriction.GetStatements().begin(), restriction.GetStatements().end(),
                           hook->GetTermResource(TERM_OWL_CARDINALITY),
                           hook->GetTermResource(TERM_OWL_MINCARDINALITY),
                           hook->GetTermResource(TERM_OWL_MAXCARDINALITY), record);
    EXPECT_FALSE(record.valid);
    EXPECT_EQ(record.species, 3);
    // Statement order: by predicate URI (maxCardinality before minCardinality).
    EXPECT_EQ(
        OWLCompareProblems(problems, {{5, 2, "The value of \"-2\" must be W3C Schema 'nonNegativeInteger'."},
                                      {6, 2, "In 'OWL Lite' the value of \"7\" must be '0' or '1'."}}),
        "");
}

// p is the property under test in every ontology.
struct ComplexCase
{
    const char* name;
    const char* ntriples;
    // The answer expected for ex:p, whatever the other properties of the ontology are.
    bool complex;
};

TEST(RDFComplexPropertyTest, ComplexThroughFlagsRestrictionsInversesAndSuperProperties)
{
    // The cases fix the direction in which each link is followed. An inverse counts when it is the
    // subject of owl:inverseOf with p as the object, and a super-property when p is the subject of
    // rdfs:subPropertyOf. Links combine: in the minCardinality case p leads to its inverse q, q to
    // its super-property s, and the restriction on s makes p complex. Cyclic cases with no complex
    // member must end with false.
    const ComplexCase cases[] = {
        {"plain transitive property", "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n", false},
        {"functional itself", "<ex:p> <rdf:type> <owl:FunctionalProperty> .\n", true},
        {"inverse functional itself", "<ex:p> <rdf:type> <owl:InverseFunctionalProperty> .\n", true},
        {"functional inverse stated on it",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:q> <rdf:type> <owl:FunctionalProperty> .\n"
         "<ex:q> <owl:inverseOf> <ex:p> .\n",
         true},
        {"only p inverseOf q stated",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:q> <rdf:type> <owl:FunctionalProperty> .\n"
         "<ex:p> <owl:inverseOf> <ex:q> .\n",
         false},
        {"inverse functional super-property",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:p> <rdfs:subPropertyOf> <ex:q> .\n"
         "<ex:q> <rdf:type> <owl:InverseFunctionalProperty> .\n",
         true},
        {"functional sub-property does not count",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:q> <rdfs:subPropertyOf> <ex:p> .\n"
         "<ex:q> <rdf:type> <owl:FunctionalProperty> .\n",
         false},
        {"maxCardinality restriction",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "_:r <rdf:type> <owl:Restriction> .\n"
         "_:r <owl:onProperty> <ex:p> .\n"
         "_:r <owl:maxCardinality> \"1\" .\n",
         true},
        {"cardinality restriction whatever the value",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "_:r <owl:onProperty> <ex:p> .\n"
         "_:r <owl:cardinality> \"junk\" .\n",
         true},
        {"minCardinality restriction on the super-property of an inverse",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:q> <owl:inverseOf> <ex:p> .\n"
         "<ex:q> <rdfs:subPropertyOf> <ex:s> .\n"
         "_:r <owl:onProperty> <ex:s> .\n"
         "_:r <owl:minCardinality> \"0\" .\n",
         true},
        {"only the first onProperty of a restriction counts",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "_:r <owl:onProperty> <ex:q> .\n"
         "_:r <owl:onProperty> <ex:p> .\n"
         "_:r <owl:maxCardinality> \"1\" .\n",
         false},
        {"allValuesFrom restriction is not a cardinality",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "_:r <owl:onProperty> <ex:p> .\n"
         "_:r <owl:allValuesFrom> <ex:C> .\n",
         false},
        {"cycle of super-properties without a complex member",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:p> <rdfs:subPropertyOf> <ex:q> .\n"
         "<ex:q> <rdfs:subPropertyOf> <ex:s> .\n"
         "<ex:s> <rdfs:subPropertyOf> <ex:p> .\n",
         false},
        {"cycle of super-properties with a complex member",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:p> <rdfs:subPropertyOf> <ex:q> .\n"
         "<ex:q> <rdfs:subPropertyOf> <ex:p> .\n"
         "<ex:q> <rdfs:subPropertyOf> <ex:s> .\n"
         "<ex:s> <rdf:type> <owl:FunctionalProperty> .\n",
         true},
        {"self-inverse and self-super property",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:p> <owl:inverseOf> <ex:p> .\n"
         "<ex:p> <rdfs:subPropertyOf> <ex:p> .\n",
         false},
        {"cycle of inverses",
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:q> <owl:inverseOf> <ex:p> .\n"
         "<ex:p> <owl:inverseOf> <ex:q> .\n",
         false},
    };
    for (const ComplexCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        OWLTestOntology ontology(c.ntriples, 3);
        // Has to start empty, because properties already in the set are passed over and an old set
        // could hide the one that makes p complex.
        QoRDFComplexPropertyVisited visited;
        EXPECT_EQ(IsComplexProperty(ontology.Get("ex:p"), visited), c.complex);
        // The same answer again with a fresh set.
        QoRDFComplexPropertyVisited again;
        EXPECT_EQ(IsComplexProperty(ontology.Get("ex:p"), again), c.complex);

        // The cached test answers as the plain one for every resource, in either order, with one
        // cache shared by all tests of the ontology.
        std::vector<QoRDFResource> all(ontology.repository->GetResources().begin(),
                                       ontology.repository->GetResources().end());
        for (int order = 0; order < 2; ++order)
        {
            // Each order starts with an empty cache, so answers are stored in a different
            // sequence. In the cycle of p and q with the functional s above q, p must come out
            // complex whether p, q or s was asked first; an answer stored halfway round a cycle
            // would show up here.
            QoRDFComplexPropertyCache cache;
            for (const QoRDFResource& resource : all)
            {
                // The plain test gets a new set for each resource, or the resources walked for an
                // earlier one would be skipped.
                QoRDFComplexPropertyVisited fresh;
                EXPECT_EQ(IsComplexPropertyCached(resource, cache), IsComplexProperty(resource, fresh))
                    << RDFNarrowURI(resource) << " order " << order;
            }
            std::reverse(all.begin(), all.end());
        }
    }
}

TEST(RDFComplexPropertyTest, VocabularyPropertiesAndMissingTermsAreNotComplex)
{
    OWLTestOntology ontology("<ex:p> <rdfs:subPropertyOf> <rdfs:label> .\n", 3);
    QoRDFComplexPropertyVisited visited;
    EXPECT_FALSE(IsComplexProperty(ontology.Get("rdfs:label"), visited));
    EXPECT_FALSE(IsComplexProperty(ontology.Get("ex:p"), visited));
    // A null resource is a permitted argument and answers false.
    EXPECT_FALSE(IsComplexProperty(QoRDFResource(), visited));
    const QoRDFStatementSet& index = ontology.repository->GetPredicateIndex();
    // No owl:cardinality and no owl:inverseOf in this repository: both tests answer false.
    EXPECT_FALSE(HasCardinalityRestrictionOn(ontology.Get("ex:p"), QoRDFResource(), index));
    EXPECT_FALSE(HasComplexInverse(ontology.Get("ex:p"), QoRDFResource(), index, visited));
}

TEST(RDFComplexPropertyTest, HasComplexInverseSkipsVisitedInverses)
{
    OWLTestOntology ontology("<ex:q> <rdf:type> <owl:FunctionalProperty> .\n"
                             "<ex:q> <owl:inverseOf> <ex:p> .\n",
                             3);
    const QoRDFStatementSet& index = ontology.repository->GetPredicateIndex();
    const QoRDFResource inverseOf = ontology.hook->GetTermResource(TERM_OWL_INVERSEOF);
    QoRDFComplexPropertyVisited visited;
    // The statement has ex:p as its object, so its subject ex:q is taken as the inverse. It is
    // functional, which gives true, and it stays in the visited set.
    EXPECT_TRUE(HasComplexInverse(ontology.Get("ex:p"), inverseOf, index, visited));
    // The set is keyed by the implementation object behind a resource, not by its URI text.
    EXPECT_EQ(visited.count(ontology.Get("ex:q").GetImpl()), 1u);
    // q is visited now: a second test with the same set passes it over.
    EXPECT_FALSE(HasComplexInverse(ontology.Get("ex:p"), inverseOf, index, visited));
    // q as subject of its own inverse statement: p is not q's inverse in that direction.
    QoRDFComplexPropertyVisited fresh;
    EXPECT_FALSE(HasComplexInverse(ontology.Get("ex:q"), inverseOf, index, fresh));
}

// A chain of super-properties as long as a large ontology file can give: walked without recursion.
TEST(RDFComplexPropertyTest, LongSuperPropertyChainEndsWithoutStackOverflow)
{
    // 100000 links join 100001 properties, ex:p0 to ex:p100000.
    constexpr int links = 100000;
    OWLTestOntology ontology;
    ontology.Add("ex:p0", "rdf:type", "owl:TransitiveProperty");
    for (int i = 0; i < links; ++i)
        ontology.Add("ex:p" + std::to_string(i), "rdfs:subPropertyOf", "ex:p" + std::to_string(i + 1));
    // The statements were added one by one after the ontology was built, so the type flags are
    // computed here before the first question.
    ComputeAllTypeFlags(ontology.repository.get());
    QoRDFComplexPropertyVisited visited;
    EXPECT_FALSE(IsComplexProperty(ontology.Get("ex:p0"), visited));
    // A false answer means that the walk reached the far end, and each property of the chain is
    // entered once: 100000 + 1.
    EXPECT_EQ(visited.size(), static_cast<size_t>(links + 1));

    // The last link made functional.
    ontology.Add("ex:p" + std::to_string(links), "rdf:type", "owl:FunctionalProperty");
    // The functional type was added after the flags had been computed, so they are reset and
    // computed anew before the second walk.
    ResetAllTypeFlags(ontology.repository.get());
    ComputeAllTypeFlags(ontology.repository.get());
    // The first set already holds the whole chain, so a walk with it could not reach the
    // functional end again.
    QoRDFComplexPropertyVisited second;
    EXPECT_TRUE(IsComplexProperty(ontology.Get("ex:p0"), second));
}

} // namespace
