/*
 * Runs the syntax check over small graphs written as triples and compares its verdict and reported
 * problems with the expected ones. Most tests are tables handed to RunDriverCases, which builds a
 * fresh ontology per case; others call inner steps such as Transform, CheckOWLLiteStatement or
 * IsComplexPropertyCached directly. The steps work together through the model: the mapping leaves
 * a syntax mark on every statement it recognises, and the OWL Lite and list steps read that mark,
 * so they only make sense after the mapping has run. The two long-chain tests add triples one by
 * one and must compute the type flags themselves before checking.
 */
#include "rdf/semantics/QoRDFSyntaxCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rdf/semantics/QoRDFTripleToAbstractSyntax.h"
#include "tests/rdf/semantics/OWLSyntaxTestSupport.h"

namespace
{

// The syntax check command over the whole repository: the verdict is well-formed exactly when
// nothing was reported.
void RunDriverCases(const std::vector<OWLCheckCase>& cases)
{
    for (const OWLCheckCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        OWLTestOntology ontology(c.ntriples, c.level);
        // ASSERT_TRUE returns from this function when it fails, so a case whose text does not load
        // also ends the cases after it. The expected problems below are those of the check alone;
        // load problems are kept in a list of their own.
        ASSERT_TRUE(ontology.loadProblems.empty()) << OWLProblemListing(ontology.loadProblems);
        // The cache belongs to no ontology and outlives a case. It is emptied here so that a
        // display name remembered for an earlier graph cannot turn up in the messages compared
        // below.
        ClearDisplayNameCache();
        QoRDFProblemList problems;
        // This run leaves its marks in the repository, and the run without a list further down
        // goes over the same repository. That second call therefore also shows that marks left by
        // an earlier run do not change the verdict.
        const bool wellFormed = CheckSyntaxOfRepository(ontology.repository.get(), c.level, &problems);
        EXPECT_EQ(OWLCompareProblems(problems, c.problems), "");
        EXPECT_EQ(wellFormed, c.problems.empty());
        // Without a list: the same verdict.
        EXPECT_EQ(CheckSyntaxOfRepository(ontology.repository.get(), c.level, nullptr), wellFormed);
    }
}

// Both arguments must be string literals, because the message is put together by joining adjacent
// literals. For example, "rdfs:domain" and "_:r" give "In OWL Lite a class name is expected in
// rdfs:domain-statement instead of _:r."
#define LITE_CLASS_NAME(statement, value)                                                                    \
    "In OWL Lite a class name is expected in " statement "-statement instead of " value "."

// The graph holds a resource of type rdf:Property, a restriction without a property or value, and
// an individual without a type. Levels 0, 1 and 2 must accept it unseen, while level 3, OWL DL,
// must refuse it.
TEST(RDFSyntaxCheckTest, LevelsBelowOWLDLExamineNothing)
{
    const char* broken = "<ex:x> <rdf:type> <rdf:Property> .\n"
                         "_:r <rdf:type> <owl:Restriction> .\n"
                         "<ex:i> <ex:q> \"v\" .\n";
    for (QoRDFLanguageLevel level : {0, 1, 2})
    {
        SCOPED_TRACE(level);
        OWLTestOntology ontology(broken, level);
        QoRDFProblemList problems;
        EXPECT_TRUE(CheckSyntaxOfRepository(ontology.repository.get(), level, &problems));
        EXPECT_TRUE(problems.empty());
        // An empty problem list alone would not prove that nothing was examined, since the mapping
        // could have run and recognised statements silently. A mark on any statement would give
        // that away.
        for (const QoRDFResource& resource : ontology.repository->GetResources())
        {
            for (const QoRDFStatement& statement : resource.GetStatements())
                EXPECT_FALSE(statement.GetSyntaxMark());
        }
    }
    // The same graph at OWL DL is not well-formed.
    OWLTestOntology ontology(broken, 3);
    // This guards the loop above: if the graph were acceptable at OWL DL too, passing at the lower
    // levels would prove nothing.
    EXPECT_FALSE(CheckSyntaxOfRepository(ontology.repository.get(), 3, nullptr));
}

// Each case gives a term of the RDF, RDFS, OWL or XML Schema vocabulary a type of its own. The
// statement is accepted when the type agrees with a use the term is allowed, and otherwise the
// term itself is reported, not the statement.
TEST(RDFSyntaxCheckTest, VocabularyTermsAsSubjects)
{
    // The message has two forms. A term with a permitted use names it: owl:Thing passes as
    // owl:Class, but as owl:Restriction it is told that it can only be a class ID. rdfs:Class and
    // rdfs:Datatype get the short form without such a hint. Terms like rdf:_1 are skipped
    // altogether, so even the type owl:Class raises nothing there.
    RunDriverCases({
        {"rdf:subject typed owl:ObjectProperty", 3, "<rdf:subject> <rdf:type> <owl:ObjectProperty> .\n", {}},
        {"rdf:subject typed owl:Class",
         3,
         "<rdf:subject> <rdf:type> <owl:Class> .\n",
         {{12, 2,
           "The use of resource rdf:subject is not allowed here. rdf:subject can only be used as "
           "datavaluedProperty "
           "ID, individualvaluedProperty ID or annotationProperty ID."}}},
        {"rdf:_1 with statements is never examined", 3, "<rdf:_1> <rdf:type> <owl:Class> .\n", {}},
        {"rdfs:Class typed owl:Class",
         3,
         "<rdfs:Class> <rdf:type> <owl:Class> .\n",
         {{19, 2, "The use of resource rdfs:Class is not allowed here."}}},
        {"owl:Thing typed owl:Class", 3, "<owl:Thing> <rdf:type> <owl:Class> .\n", {}},
        {"owl:Thing typed owl:Restriction",
         3,
         "<owl:Thing> <rdf:type> <owl:Restriction> .\n",
         {{13, 2,
           "The use of resource owl:Thing is not allowed here. owl:Thing can only be used as class ID."}}},
        {"rdf:Statement typed owl:Class", 3, "<rdf:Statement> <rdf:type> <owl:Class> .\n", {}},
        {"rdf:Bag typed rdfs:Datatype",
         3,
         "<rdf:Bag> <rdf:type> <rdfs:Datatype> .\n",
         {{10, 2, "The use of resource rdf:Bag is not allowed here. rdf:Bag can only be used as class ID."}}},
        {"XSD datatype typed owl:Class",
         3,
         "<xsd:string> <rdf:type> <owl:Class> .\n",
         {{11, 2,
           "The use of resource <" OWLT_XSD "string> is not allowed here. <" OWLT_XSD
           "string> can only be used as datatype ID."}}},
        // Declaring an XML Schema datatype is allowed; rdfs:Datatype itself stays a term.
        {"XSD datatype typed rdfs:Datatype", 3, "<xsd:string> <rdf:type> <rdfs:Datatype> .\n", {}},
        {"rdfs:Datatype typed rdfs:Datatype",
         3,
         "<rdfs:Datatype> <rdf:type> <rdfs:Datatype> .\n",
         {{19, 2, "The use of resource rdfs:Datatype is not allowed here."}}},
        {"built-in annotation property typed as datatype property",
         3,
         "<rdfs:label> <rdf:type> <owl:DatatypeProperty> .\n",
         {{15, 2,
           "The use of resource rdfs:label is not allowed here. rdfs:label can only be used as "
           "annotationProperty "
           "ID."}}},
        {"built-in annotation property typed owl:AnnotationProperty",
         3,
         "<rdfs:label> <rdf:type> <owl:AnnotationProperty> .\n",
         {}},
        {"built-in ontology property typed owl:AnnotationProperty",
         3,
         "<owl:imports> <rdf:type> <owl:AnnotationProperty> .\n",
         {{16, 2,
           "The use of resource owl:imports is not allowed here. owl:imports can only be used as "
           "ontologyProperty "
           "ID."}}},
    });
}

// OWL DL does not let a transitive property be complex, that is functional, inverse functional or
// bound by a cardinality, be it directly or through a super-property. The cases cover the direct
// way, the inherited way and a cycle that must neither hang nor report.
TEST(RDFSyntaxCheckTest, CardinalitiesAndTransitiveProperties)
{
    // In the inherited case the restriction _:r limits ex:q, not ex:p. The walk from ex:p along
    // rdfs:subPropertyOf reaches ex:q, finds the cardinality and reports ex:p. In the cycle the
    // walk comes back to ex:p without meeting anything complex, so both properties pass. The
    // untyped "-1" shows that a cardinality is checked by value even without a datatype.
    RunDriverCases({
        {"cardinality 2 at OWL DL",
         3,
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "_:r <rdf:type> <owl:Restriction> .\n"
         "_:r <owl:onProperty> <ex:p> .\n"
         "_:r <owl:cardinality> \"2\"^^<xsd:nonNegativeInteger> .\n",
         {}},
        {"negative cardinality",
         3,
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "_:r <rdf:type> <owl:Restriction> .\n"
         "_:r <owl:onProperty> <ex:p> .\n"
         "_:r <owl:minCardinality> \"-1\" .\n",
         {{5, 2, "The value of \"-1\" must be W3C Schema 'nonNegativeInteger'."}}},
        {"transitive and functional",
         3,
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:p> <rdf:type> <owl:FunctionalProperty> .\n",
         {{34, 2, "In OWL DL the complex property <ex:p> cannot be specified as being transitive."}}},
        {"transitive with a cardinality restriction on its super-property",
         3,
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:p> <rdfs:subPropertyOf> <ex:q> .\n"
         "<ex:q> <rdf:type> <owl:ObjectProperty> .\n"
         "_:r <rdf:type> <owl:Restriction> .\n"
         "_:r <owl:onProperty> <ex:q> .\n"
         "_:r <owl:maxCardinality> \"1\" .\n",
         {{34, 2, "In OWL DL the complex property <ex:p> cannot be specified as being transitive."}}},
        {"transitive in a cycle of super-properties",
         3,
         "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:p> <rdfs:subPropertyOf> <ex:q> .\n"
         "<ex:q> <rdf:type> <owl:TransitiveProperty> .\n"
         "<ex:q> <rdfs:subPropertyOf> <ex:p> .\n",
         {}},
    });
}

TEST(RDFSyntaxCheckTest, OWLLiteLimits)
{
    // These declarations come first in every text, so that ex:C, ex:D and ex:p are known and each
    // case reports only the limit it is about.
    const char* classes = "<ex:C> <rdf:type> <owl:Class> .\n"
                          "<ex:D> <rdf:type> <owl:Class> .\n"
                          "<ex:p> <rdf:type> <owl:ObjectProperty> .\n";
    // The cases refer to these texts by index, so a new text belongs at the end or the indexes
    // below have to move too. They also take c_str() pointers, which are valid only while the
    // vector exists unchanged; hence it is a const local declared before the call.
    const std::vector<std::string> texts = {
        std::string(classes) +
            "<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> <rdf:nil> .\n",
        std::string(classes) +
            "<ex:C> <owl:intersectionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> <rdf:nil> .\n",
        std::string(classes) + "_:r <rdf:type> <owl:Restriction> .\n_:r <owl:onProperty> <ex:p> .\n"
                               "_:r <owl:cardinality> \"2\" .\n_:r <rdf:type> <owl:Class> .\n",
        std::string(classes) + "_:x <rdf:type> <owl:Class> .\n<ex:C> <rdfs:subClassOf> _:x .\n"
                               "<ex:C> <owl:disjointWith> <ex:D> .\n",
        std::string(classes) + "_:x <rdf:type> <owl:Class> .\n_:x <rdfs:subClassOf> <ex:C> .\n",
        std::string(classes) + "_:r <rdf:type> <owl:Restriction> .\n_:r <owl:onProperty> <ex:p> .\n"
                               "_:r <owl:someValuesFrom> <ex:C> .\n<ex:p> <rdfs:domain> _:r .\n"
                               "<ex:C> <owl:equivalentClass> _:r .\n",
        std::string(classes) + "_:r <rdf:type> <owl:Restriction> .\n_:r <owl:onProperty> <ex:p> .\n"
                               "_:r <owl:allValuesFrom> _:s .\n_:s <rdf:type> <owl:Restriction> .\n"
                               "_:s <owl:onProperty> <ex:p> .\n_:s <owl:someValuesFrom> <ex:D> .\n",
        std::string(classes) + "<ex:C> <owl:intersectionOf> <ex:D> .\n",
        std::string(classes) +
            "<ex:C> <owl:intersectionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> _:b .\n"
            "_:b <rdf:first> _:x .\n_:b <rdf:rest> <rdf:nil> .\n_:x <rdf:type> <owl:Class> .\n",
        std::string(classes) + "<ex:p> <rdfs:range> _:x .\n_:x <rdf:type> <owl:Class> .\n",
    };
    // A resource stops at its first failing statement, and statements are ordered by predicate
    // URI. In texts[3] the rdfs namespace sorts before the owl one, so rdfs:subClassOf is reported
    // and owl:disjointWith is never reached. In texts[5] the two uses of _:r belong to different
    // subjects, ex:C and ex:p, so both are reported. The last two rows rerun texts at OWL DL to
    // show that the limits are those of OWL Lite only.
    RunDriverCases({
        {"union",
         4,
         texts[0].c_str(),
         {{24, 2, "In OWL Lite the use of owl:unionOf-statement is forbidden in <ex:C> owl:unionOf _:a."}}},
        {"intersection of one class",
         4,
         texts[1].c_str(),
         {{23, 2, "In OWL Lite the size of the list for owl:intersectionOf must be greater than one."}}},
        {"cardinality 2 skips the restriction's OWL Lite checks",
         4,
         texts[2].c_str(),
         {{6, 2, "In 'OWL Lite' the value of \"2\" must be '0' or '1'."}}},
        {"subclass of an anonymous class, later statements not examined",
         4,
         texts[3].c_str(),
         {{21, 2, LITE_CLASS_NAME("rdfs:subClassOf", "_:x")}}},
        {"anonymous class as subclass",
         4,
         texts[4].c_str(),
         {{20, 2, LITE_CLASS_NAME("rdfs:subClassOf", "_:x")}}},
        {"restriction as domain and in an equivalence",
         4,
         texts[5].c_str(),
         {{20, 2, LITE_CLASS_NAME("owl:equivalentClass", "_:r")},
          {20, 2, LITE_CLASS_NAME("rdfs:domain", "_:r")}}},
        {"restriction as value of allValuesFrom",
         4,
         texts[6].c_str(),
         {{20, 2, LITE_CLASS_NAME("owl:allValuesFrom", "_:s")}}},
        {"intersection of a class instead of a list",
         4,
         texts[7].c_str(),
         {{22, 2, "In OWL Lite a list was expected for owl:intersectionOf instead of <ex:D>."}}},
        {"anonymous class in an intersection",
         4,
         texts[8].c_str(),
         {{21, 2, LITE_CLASS_NAME("rdf:first", "_:x")}}},
        {"anonymous class as range of an object property",
         4,
         texts[9].c_str(),
         {{20, 2, LITE_CLASS_NAME("rdfs:range", "_:x")}}},
        // The same documents at OWL DL.
        {"union at OWL DL", 3, texts[0].c_str(), {}},
        {"restriction as domain at OWL DL", 3, texts[5].c_str(), {}},
    });
}

// What one OWL Lite statement test answers: false after a report, else the statement's mark; an
// intersection of two or more members answers its mark even after a member was reported.
TEST(RDFSyntaxCheckTest, OWLLiteStatementAnswers)
{
    // The intersection has two members, which satisfies the size limit, but the second is the
    // anonymous class _:x, which OWL Lite refuses. This gives a statement that is reported and
    // still answers true.
    OWLTestOntology ontology("<ex:C> <rdf:type> <owl:Class> .\n"
                             "<ex:D> <rdf:type> <owl:Class> .\n"
                             "_:x <rdf:type> <owl:Class> .\n"
                             "<ex:C> <owl:intersectionOf> _:a .\n"
                             "_:a <rdf:first> <ex:D> .\n"
                             "_:a <rdf:rest> _:b .\n"
                             "_:b <rdf:first> _:x .\n"
                             "_:b <rdf:rest> <rdf:nil> .\n"
                             "<ex:C> <owl:disjointWith> <ex:D> .\n"
                             "<ex:D> <rdfs:subClassOf> <ex:C> .\n",
                             4);
    // CheckOWLLiteStatement answers from the syntax marks, so the mapping must run first. It gets
    // no reporter here, which keeps its own findings out of the lists compared below.
    CheckAbstractSyntaxAll(ontology.repository.get(), nullptr);
    // Finds the first statement of a subject with the given predicate. If there is none, the
    // caller gets a default-constructed statement instead of a failure, so a misspelt name shows
    // up only in the expectations that follow.
    auto statementOf = [&](const char* subject, const char* predicate)
    {
        // The name is wrapped in angle brackets to be expanded, and the expanded text keeps them.
        // The predicate's URI is therefore wrapped in the same way before the two are compared.
        const std::string uri = OWLExpandNames(std::string("<") + predicate + ">");
        for (const QoRDFStatement& statement : ontology.Get(subject).GetStatements())
        {
            if ("<" + RDFNarrowURI(statement.GetPredicate()) + ">" == uri)
                return statement;
        }
        return QoRDFStatement();
    };
    ClearDisplayNameCache();
    QoRDFProblemList problems;
    QoRDFProblemReporter reporter(problems);
    const QoRDFStatement intersection = statementOf("ex:C", "owl:intersectionOf");
    // Without a mark the next expectation could not tell "answers its mark" from "answers false
    // after a report", so the mark is made a precondition.
    ASSERT_TRUE(intersection.GetSyntaxMark());
    EXPECT_TRUE(CheckOWLLiteStatement(intersection, &reporter));
    EXPECT_FALSE(CheckOWLLiteStatement(statementOf("ex:C", "owl:disjointWith"), &reporter));
    // A statement with no limit answers its mark, whichever it is.
    const QoRDFStatement subClass = statementOf("ex:D", "rdfs:subClassOf");
    EXPECT_TRUE(CheckOWLLiteStatement(subClass, &reporter));
    // The mark is set through a temporary copy because subClass is const. The copy and the
    // original refer to the same statement in the model, so the next call sees the change.
    QoRDFStatement(subClass).SetSyntaxMark(false);
    EXPECT_FALSE(CheckOWLLiteStatement(subClass, &reporter));
    // The mark is put back because ex:D is checked as a whole further down, where an unmarked
    // subclass statement would answer false again.
    QoRDFStatement(subClass).SetSyntaxMark(true);
    // Only two of the calls above reported anything. The subclass statement answered false once,
    // but because of its mark, and that adds no problem.
    EXPECT_EQ(
        OWLCompareProblems(
            problems, {{21, 2, "In OWL Lite a class name is expected in rdf:first-statement instead of _:x."},
                       {24, 2,
                        "In OWL Lite the use of owl:disjointWith-statement is forbidden in <ex:C> "
                        "owl:disjointWith <ex:D>."}}),
        "");
    // CheckOWLLiteStatements stops at the first failing statement of a resource and says so.
    QoRDFProblemList again;
    QoRDFProblemReporter second(again);
    // Here true means that a failing statement was found, the opposite sense of
    // CheckOWLLiteStatement. ex:C fails through owl:disjointWith, whereas the statements of ex:D
    // meet no limit and carry their marks.
    EXPECT_TRUE(CheckOWLLiteStatements(ontology.Get("ex:C"), &second));
    EXPECT_FALSE(CheckOWLLiteStatements(ontology.Get("ex:D"), &second));
}

// Lists come last, after the class descriptions that refer to them marked them: a list node whose
// walk failed is left alone, a well-formed one passes.
TEST(RDFSyntaxCheckTest, ListsAreCheckedAfterTheResourcesThatUseThem)
{
    OWLTestOntology ontology("<ex:C> <rdf:type> <owl:Class> .\n"
                             "<ex:D> <rdf:type> <owl:Class> .\n"
                             "<ex:E> <rdf:type> <owl:Class> .\n"
                             "<ex:C> <owl:unionOf> _:a .\n"
                             "_:a <rdf:first> <ex:D> .\n"
                             "_:a <rdf:rest> _:b .\n"
                             "_:b <rdf:first> <ex:E> .\n"
                             "_:b <rdf:rest> <rdf:nil> .\n",
                             3);
    // Fresh marks: a list node checked before its class would stop silently as unrecognised.
    QoRDFProblemReporter* none = nullptr;
    // _:b is mapped on its own, before ex:C has walked the union. Nothing has marked its rdf:first
    // and rdf:rest yet, so it must come out unrecognised. This is the state the whole check has to
    // avoid by its order.
    QoRDFTripleToAbstractSyntax::Transform(ontology.repository.get(), ontology.Get("_:b"), none);
    EXPECT_FALSE(AreAllStatementsRecognized(ontology.Get("_:b")));
    QoRDFProblemList problems;
    EXPECT_TRUE(CheckSyntaxOfRepository(ontology.repository.get(), 3, &problems));
    EXPECT_TRUE(problems.empty()) << OWLProblemListing(problems);
    // The walk that starts at the union of ex:C marks both nodes, including _:b, which was left
    // unmarked a moment ago.
    EXPECT_TRUE(AreAllStatementsRecognized(ontology.Get("_:a")));
    EXPECT_TRUE(AreAllStatementsRecognized(ontology.Get("_:b")));
}

// A document checked twice gives the same problems in the same order.
TEST(RDFSyntaxCheckTest, SecondRunGivesTheSameProblems)
{
    // The text gathers problems of several steps: a union and a list that refers to itself, a
    // named restriction, an individual without a type, and a transitive property that is also
    // inverse functional.
    OWLTestOntology ontology("<ex:C> <rdf:type> <owl:Class> .\n"
                             "<ex:C> <owl:unionOf> _:a .\n"
                             "_:a <rdf:first> <owl:Thing> .\n"
                             "_:a <rdf:rest> _:a .\n"
                             "<ex:R> <rdf:type> <owl:Restriction> .\n"
                             "<ex:i> <ex:q> <ex:j> .\n"
                             "<ex:p> <rdf:type> <owl:TransitiveProperty> .\n"
                             "<ex:p> <rdf:type> <owl:InverseFunctionalProperty> .\n",
                             4);
    QoRDFProblemList first;
    QoRDFProblemList second;
    EXPECT_FALSE(CheckSyntaxOfRepository(ontology.repository.get(), 4, &first));
    // The second run uses the same ontology on purpose: marks and type flags left by the first run
    // must not hide a problem or add one.
    EXPECT_FALSE(CheckSyntaxOfRepository(ontology.repository.get(), 4, &second));
    // Two empty listings would compare equal as well, so the first run has to report something for
    // the comparison to count.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(OWLProblemListing(first), OWLProblemListing(second));
}

// Chains as long as a large ontology file can give, through the whole check: no recursion on
// rdfs:subClassOf, and each transitive property of a long rdfs:subPropertyOf chain that ends in a
// cycle is decided without walking the chain again for each one (that would take 10^10 steps).
TEST(RDFSyntaxCheckLongClassChainTest, SubClassOfChain)
{
    // This gives 100001 classes, from ex:c0 to ex:c100000, joined by 100000 subclass statements.
    // The last class has no superclass.
    constexpr int links = 100000;
    OWLTestOntology ontology;
    for (int i = 0; i <= links; ++i)
    {
        const std::string name = "ex:c" + std::to_string(i);
        ontology.Add(name, "rdf:type", "owl:Class");
        if (i < links)
            ontology.Add(name, "rdfs:subClassOf", "ex:c" + std::to_string(i + 1));
    }
    ontology.hook->SetLanguageLevel(4);
    // The flags depend on the rdf:type statements, so they are computed once all triples have been
    // added and before the check uses them.
    ComputeAllTypeFlags(ontology.repository.get());
    QoRDFProblemList problems;
    EXPECT_TRUE(CheckSyntaxOfRepository(ontology.repository.get(), 4, &problems));
    // With this many classes a failure could list a huge number of problems, so the output is cut
    // to 2000 characters.
    EXPECT_TRUE(problems.empty()) << OWLProblemListing(problems).substr(0, 2000);
}

TEST(RDFSyntaxCheckLongPropertyChainTest, TransitiveSubPropertyOfChainEndingInACycle)
{
    constexpr int links = 100000;
    OWLTestOntology ontology;
    for (int i = 0; i <= links; ++i)
    {
        const std::string name = "ex:p" + std::to_string(i);
        ontology.Add(name, "rdf:type", "owl:TransitiveProperty");
        // The last property points back to ex:p0, so the whole chain is one cycle of 100001
        // properties. None of them is complex yet, and the check must accept them all.
        ontology.Add(name, "rdfs:subPropertyOf", i < links ? "ex:p" + std::to_string(i + 1) : "ex:p0");
    }
    ComputeAllTypeFlags(ontology.repository.get());
    QoRDFProblemList problems;
    EXPECT_TRUE(CheckSyntaxOfRepository(ontology.repository.get(), 3, &problems));
    EXPECT_TRUE(problems.empty()) << OWLProblemListing(problems).substr(0, 2000);

    // A functional property off the middle of the cycle makes every property of it complex; one
    // cache decides them all in one walk.
    ontology.Add("ex:q", "rdf:type", "owl:FunctionalProperty");
    ontology.Add("ex:p50000", "rdfs:subPropertyOf", "ex:q");
    // The flags computed above predate ex:q and its type. They are dropped and computed again so
    // that the functional property is taken into account.
    ResetAllTypeFlags(ontology.repository.get());
    ComputeAllTypeFlags(ontology.repository.get());
    // The cache must be shared by all the calls in the loop; a new one per property would walk the
    // cycle anew each time.
    QoRDFComplexPropertyCache cache;
    size_t complex = 0;
    for (int i = 0; i <= links; ++i)
        complex += IsComplexPropertyCached(ontology.Registered("ex:p" + std::to_string(i)), cache);
    // Every property reaches ex:p50000 and from there ex:q. ex:p50001, for example, goes up to
    // ex:p100000, on to ex:p0 and then up to ex:p50000. All 100001 are therefore complex; ex:q
    // itself is not counted.
    EXPECT_EQ(complex, static_cast<size_t>(links + 1));
}

#undef LITE_CLASS_NAME

} // namespace
