/*
 * Tests the mapping of RDF triples to the OWL abstract syntax, from whole graphs down to the
 * matching of a single statement. The table tests go through RunMappingCases and MapAll, which
 * load a graph, run CheckAbstractSyntaxAll with one reporter and compare the problems in full. The
 * last two tests look at what the mapping leaves behind: a syntax mark on recognised statements, a
 * bit on completely defined classes, and the counters and collectors that a pattern fills. Marks
 * and bits are kept in the model, so they can be read only after the mapping has run, with or
 * without a reporter.
 */
#include "rdf/semantics/QoRDFTripleToAbstractSyntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rdf/semantics/OWLSyntaxTestSupport.h"

namespace
{

// The load-time mapping over every resource, with one reporter.
QoRDFProblemList MapAll(OWLTestOntology& ontology)
{
    QoRDFProblemList problems;
    // The reporter writes into the list above, which is declared first so that it outlives the
    // reporter. One reporter serves all resources, so the list holds the problems of the whole
    // graph.
    QoRDFProblemReporter reporter(problems);
    CheckAbstractSyntaxAll(ontology.repository.get(), &reporter);
    return problems;
}

// Runs the mapping alone, not the whole syntax check. A graph that passes here may still be
// refused by the checks that follow the mapping, and the expected lists hold only what the mapping
// reports.
void RunMappingCases(const std::vector<OWLCheckCase>& cases)
{
    for (const OWLCheckCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        OWLTestOntology ontology(c.ntriples, c.level);
        // A text that does not load ends the whole table, as a failed ASSERT_TRUE returns from
        // this function. Otherwise a missing triple would look like a fault of the mapping.
        ASSERT_TRUE(ontology.loadProblems.empty()) << OWLProblemListing(ontology.loadProblems);
        const QoRDFProblemList problems = MapAll(ontology);
        EXPECT_EQ(OWLCompareProblems(problems, c.problems), "");
    }
}

// The argument must be a string literal, since it is joined with the text around it. The wording
// is that of OWL DL; the case at OWL Lite further down spells out its own message because the
// level is part of the text.
#define UNKNOWN_DL(x)                                                                                        \
    "Unknown Resource " x                                                                                    \
    ". In OWL DL a type for every individual is mandatory (beside 'owl:DeprecatedClass' or "                 \
    "'owl:DeprecatedProperty')."

// Covers how a resource is handled according to its type, and what is reported for a statement
// that no pattern accepts. Resources without a usable type, literals with invalid values and the
// different wording at OWL Lite belong here too.
TEST(RDFAbstractSyntaxTest, DispatchAndUnmatchedStatements)
{
    // With ex:i, ex:q and ex:j all untyped, the single triple gives four problems: one for the
    // statement and one for each resource. An annotation asks for less, as ex:anything is accepted
    // without a type. Literal values are checked for known datatypes even in annotations, so "1.5"
    // fails as xsd:int, but ex:ownType is accepted unchecked. At OWL Lite a specific problem
    // replaces the general "Invalid syntax" message: the literal range gives only the former, and
    // ex:q, where no Lite limit applies, gives the latter.
    RunMappingCases({
        {"well-formed class, property and individual",
         3,
         "<ex:C> <rdf:type> <owl:Class> .\n"
         "<ex:C> <rdfs:label> \"C\" .\n"
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "<ex:p> <rdfs:domain> <ex:C> .\n"
         "<ex:d> <rdf:type> <owl:DatatypeProperty> .\n"
         "<ex:d> <rdfs:range> <xsd:integer> .\n"
         "<ex:i> <rdf:type> <ex:C> .\n"
         "<ex:i> <ex:p> <ex:i> .\n"
         "<ex:i> <ex:d> \"5\"^^<xsd:integer> .\n"
         "<ex:o> <rdf:type> <owl:Ontology> .\n"
         "<ex:o> <owl:imports> <ex:o2> .\n"
         "<ex:o2> <rdf:type> <owl:Ontology> .\n"
         "<ex:a> <rdf:type> <owl:AnnotationProperty> .\n"
         "<ex:C> <ex:a> <ex:anything> .\n",
         {}},
        {"untyped individual with an undeclared property",
         3,
         "<ex:i> <ex:q> <ex:j> .\n",
         {{2, 2, UNKNOWN_DL("<ex:i>")},
          {2, 2, "Invalid OWL DL syntax in <ex:q>-statement: <ex:i> <ex:q> <ex:j>"},
          {2, 2, UNKNOWN_DL("<ex:q>")},
          {2, 2, UNKNOWN_DL("<ex:j>")}}},
        {"object property with a literal range",
         3,
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "<ex:p> <rdfs:range> \"x\" .\n",
         {{2, 2, "Invalid OWL DL syntax in rdfs:range-statement: <ex:p> rdfs:range \"x\""}}},
        {"type not allowed in context",
         3,
         "<ex:x> <rdf:type> <rdf:Property> .\n",
         {{9, 2, "The resource <ex:x> uses an incomplete type or the type is not allowed in this context."}}},
        {"rdfs:Class alone is passed over", 3, "<ex:x> <rdf:type> <rdfs:Class> .\n", {}},
        {"ontology importing a document that is not loaded",
         3,
         "<ex:o> <rdf:type> <owl:Ontology> .\n"
         "<ex:o> <owl:imports> <ex:other> .\n",
         {{2, 2, "Invalid OWL DL syntax in owl:imports-statement: <ex:o> owl:imports <ex:other>"},
          {2, 2, UNKNOWN_DL("<ex:other>")}}},
        {"resource typed only owl:OntologyProperty",
         3,
         "<ex:op> <rdf:type> <owl:OntologyProperty> .\n"
         "<ex:op> <rdfs:label> \"op\" .\n",
         {{2, 2, "Invalid OWL DL syntax in rdf:type-statement: <ex:op> rdf:type owl:OntologyProperty"},
          {2, 2, "Invalid OWL DL syntax in rdfs:label-statement: <ex:op> rdfs:label \"op\""}}},
        {"invalid literal of a datatype property and of an annotation",
         3,
         "<ex:d> <rdf:type> <owl:DatatypeProperty> .\n"
         "<ex:i> <rdf:type> <owl:Thing> .\n"
         "<ex:i> <ex:d> \"abc\"^^<xsd:integer> .\n"
         "<ex:i> <rdfs:comment> \"1.5\"^^<xsd:int> .\n"
         "<ex:i> <rdfs:label> \"free text\"^^<ex:ownType> .\n",
         {{29, 2,
           "Value \"abc\" is not valid for datatype 'http://www.w3.org/2001/XMLSchema#integer'  in a "
           "statement with "
           "subject <ex:i>."},
          {29, 2,
           "Value \"1.5\" is not valid for datatype 'http://www.w3.org/2001/XMLSchema#int'  in a statement "
           "with "
           "subject <ex:i>."}}},
        {"container membership property is skipped", 3, "<rdf:_1> <rdfs:label> \"one\" .\n", {}},
        {"unmatched statement at OWL Lite with an OWL Lite problem",
         4,
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "<ex:p> <rdfs:range> \"x\" .\n",
         {{20, 2, "In OWL Lite a class name is expected in rdfs:range-statement instead of \"x\"."}}},
        {"unmatched statement at OWL Lite without one",
         4,
         "<ex:i> <rdf:type> <owl:Thing> .\n"
         "<ex:q> <rdf:type> <owl:DatatypeProperty> .\n"
         "<ex:i> <ex:q> <ex:j> .\n",
         {{2, 2, "Invalid OWL Lite syntax in <ex:q>-statement: <ex:i> <ex:q> <ex:j>"},
          {2, 2,
           "Unknown Resource <ex:j>. In OWL Lite a type for every individual is mandatory (beside "
           "'owl:DeprecatedClass' or 'owl:DeprecatedProperty')."}}},
    });
}

// A restriction must be a blank node with one owl:onProperty and one value or cardinality
// statement. The cases break these rules one after the other and end with a literal that does not
// fit its datatype.
TEST(RDFAbstractSyntaxTest, Restrictions)
{
    // The six kinds of value statement share one limit. In the case with two of each, the
    // statement that comes first in predicate order is accepted: owl:allValuesFrom sorts before
    // owl:someValuesFrom, so the latter is refused although it is written first. A named
    // restriction is reported once and its statements are not reported separately. An empty
    // restriction gives two problems, one for the property and one for the value.
    RunMappingCases({
        {"well-formed restrictions",
         3,
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "<ex:d> <rdf:type> <owl:DatatypeProperty> .\n"
         "<ex:C> <rdf:type> <owl:Class> .\n"
         "_:r1 <rdf:type> <owl:Restriction> .\n"
         "_:r1 <owl:onProperty> <ex:p> .\n"
         "_:r1 <owl:someValuesFrom> <ex:C> .\n"
         "_:r2 <rdf:type> <owl:Restriction> .\n"
         "_:r2 <owl:onProperty> <ex:d> .\n"
         "_:r2 <owl:maxCardinality> \"1\"^^<xsd:nonNegativeInteger> .\n"
         "_:r3 <rdf:type> <owl:Restriction> .\n"
         "_:r3 <owl:onProperty> <ex:d> .\n"
         "_:r3 <owl:allValuesFrom> <xsd:string> .\n",
         {}},
        {"named restriction",
         3,
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "<ex:C> <rdf:type> <owl:Class> .\n"
         "<ex:R> <rdf:type> <owl:Restriction> .\n"
         "<ex:R> <owl:onProperty> <ex:p> .\n"
         "<ex:R> <owl:someValuesFrom> <ex:C> .\n",
         {{30, 2, "A blank node is expected for 'owl:Restriction' instead of <ex:R>."}}},
        {"two onProperty and two values",
         3,
         "<ex:p> <rdf:type> <owl:ObjectProperty> .\n"
         "<ex:q> <rdf:type> <owl:ObjectProperty> .\n"
         "<ex:C> <rdf:type> <owl:Class> .\n"
         "_:r <rdf:type> <owl:Restriction> .\n"
         "_:r <owl:onProperty> <ex:p> .\n"
         "_:r <owl:onProperty> <ex:q> .\n"
         "_:r <owl:someValuesFrom> <ex:C> .\n"
         "_:r <owl:allValuesFrom> <ex:C> .\n",
         {{2, 2, "Invalid OWL DL syntax in owl:onProperty-statement: _:r owl:onProperty <ex:q>"},
          {2, 2, "Invalid OWL DL syntax in owl:someValuesFrom-statement: _:r owl:someValuesFrom <ex:C>"}}},
        {"no onProperty and no value",
         3,
         "_:r <rdf:type> <owl:Restriction> .\n",
         {{3, 2, "Missing Statement: expected 'owl:onProperty'"},
          {4, 2,
           "Missing or incomplete Statement: expected one of 'owl:cardinality', 'owl:minCardinality', "
           "'owl:maxCardinality', 'owl:allValuesFrom', 'owl:someValuesFrom', 'owl:hasValue'"}}},
        {"invalid hasValue literal",
         3,
         "<ex:d> <rdf:type> <owl:DatatypeProperty> .\n"
         "_:r <rdf:type> <owl:Restriction> .\n"
         "_:r <owl:onProperty> <ex:d> .\n"
         "_:r <owl:hasValue> \"x\"^^<xsd:boolean> .\n",
         {{29, 2,
           "Value \"x\" is not valid for datatype 'http://www.w3.org/2001/XMLSchema#boolean'  in a statement "
           "with "
           "subject _:r."}}},
    });
}

// Walks lists from the statements that refer to them: unions, intersections, enumerations, data
// ranges and owl:AllDifferent. The faults are either in the chain of nodes or in a member that
// does not fit the kind of list.
TEST(RDFAbstractSyntaxTest, ListsOfClassDescriptionsDataRangesAndAllDifferent)
{
    const char* classes = "<ex:C> <rdf:type> <owl:Class> .\n"
                          "<ex:D> <rdf:type> <owl:Class> .\n"
                          "<ex:E> <rdf:type> <owl:Class> .\n";
    // Puts the class declarations in front of a text. The data range, owl:AllDifferent and
    // unreferenced list texts do without it because they use none of these classes.
    auto with = [&](const char* text) { return std::string(classes) + text; };
    // The cases pick these texts by index, and the order differs in one place: the last text,
    // index 14, is used right after index 7 to set the two wrongly typed nodes side by side. The
    // vector is a const local so that the c_str() pointers stay valid while the cases run.
    const std::vector<std::string> texts = {
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> _:b .\n"
             "_:b <rdf:first> <ex:E> .\n_:b <rdf:rest> <rdf:nil> .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <owl:Thing> .\n_:a <rdf:rest> _:b .\n"
             "_:b <rdf:first> <ex:E> .\n_:b <rdf:rest> <rdf:nil> .\n"),
        with("<ex:C> <owl:intersectionOf> _:a .\n_:a <rdf:first> _:m .\n_:a <rdf:rest> <rdf:nil> .\n"
             "_:m <rdf:first> <ex:D> .\n_:m <rdf:rest> <rdf:nil> .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> \"x\" .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> _:b .\n"
             "_:b <rdf:type> <rdf:List> .\n_:b <rdf:first> <ex:E> .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> _:b .\n_:b <rdf:first> "
             "<ex:E> .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> _:b .\n"
             "_:b <rdf:first> <ex:E> .\n_:b <rdf:rest> _:a .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:rest> _:b .\n"
             "_:b <rdf:type> <rdf:Seq> .\n_:b <rdf:first> <ex:E> .\n_:b <rdf:rest> <rdf:nil> .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:first> <ex:D> .\n_:a <rdf:first> <ex:E> .\n"
             "_:a <rdf:rest> <rdf:nil> .\n"),
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:type> <rdf:List> .\n_:a <rdf:rest> <rdf:nil> .\n"),
        with("<ex:C> <owl:oneOf> _:a .\n_:a <rdf:first> <ex:i> .\n_:a <rdf:rest> _:b .\n"
             "_:b <rdf:first> <ex:D> .\n_:b <rdf:rest> <rdf:nil> .\n<ex:i> <rdf:type> <owl:Thing> .\n"),
        "_:dr <rdf:type> <owl:DataRange> .\n_:dr <owl:oneOf> _:a .\n_:a <rdf:first> \"1\"^^<xsd:integer> .\n"
        "_:a <rdf:rest> _:b .\n_:b <rdf:first> <ex:x> .\n_:b <rdf:rest> _:c .\n"
        "_:c <rdf:first> \"x\"^^<xsd:integer> .\n_:c <rdf:rest> <rdf:nil> .\n",
        "_:ad <rdf:type> <owl:AllDifferent> .\n_:ad <owl:distinctMembers> _:a .\n_:a <rdf:first> <ex:i> .\n"
        "_:a <rdf:rest> <rdf:nil> .\n<ex:i> <rdf:type> <owl:Thing> .\n",
        "_:a <rdf:type> <rdf:List> .\n_:a <rdf:first> <ex:i> .\n_:a <rdf:rest> <rdf:nil> .\n"
        "<ex:i> <rdf:type> <owl:Thing> .\n",
        with("<ex:C> <owl:unionOf> _:a .\n_:a <rdf:type> <rdf:Seq> .\n_:a <rdf:first> <ex:D> .\n"
             "_:a <rdf:rest> <rdf:nil> .\n"),
    };
    // A failed walk often brings a second problem. In texts[4] the node _:b has the type rdf:List
    // but no rdf:rest; the walk reports that, and _:b, left unrecognised, is then reported for its
    // type. In texts[5] the same node has no type and is not taken for a list, so only _:a is
    // named. In texts[6] the walk goes from _:a to _:b and back, and stops at _:a as recursion. In
    // texts[9] the member is missing, so its name in the message is empty.
    RunMappingCases({
        {"well-formed union", 3, texts[0].c_str(), {}},
        {"owl:Thing in a union",
         3,
         texts[1].c_str(),
         {{26, 2, "A class description is expected instead of owl:Thing."}}},
        {"list of lists",
         3,
         texts[2].c_str(),
         {{42, 2, "List of lists at _:m."}, {26, 2, "A class description is expected instead of _:m."}}},
        {"literal as rdf:rest", 3, texts[3].c_str(), {{45, 2, "Unknown object of 'rdf:rest' at \"x\"."}}},
        {"list node without rdf:rest",
         3,
         texts[4].c_str(),
         {{46, 2, "Missing 'rdf:rest' at _:b."},
          {9, 2, "The resource _:b uses an incomplete type or the type is not allowed in this context."}}},
        {"rdf:rest to a node that is no list", 3, texts[5].c_str(), {{44, 2, "Missing 'rdf:nil' at _:a."}}},
        {"cyclic list", 3, texts[6].c_str(), {{41, 2, "Recursion within rdf:List at _:a."}}},
        {"list typed otherwise",
         3,
         texts[7].c_str(),
         {{47, 2, "Wrong 'rdf:type' rdf:Seq for list."},
          {9, 2, "The resource _:b uses an incomplete type or the type is not allowed in this context."}}},
        {"list head typed otherwise is no list",
         3,
         texts[14].c_str(),
         {{2, 2, "Invalid OWL DL syntax in owl:unionOf-statement: <ex:C> owl:unionOf _:a"},
          {9, 2, "The resource _:a uses an incomplete type or the type is not allowed in this context."}}},
        {"two different rdf:first", 3, texts[8].c_str(), {{18, 2, "Unexpected list value <ex:D>."}}},
        {"list node without rdf:first",
         3,
         texts[9].c_str(),
         {{43, 2, "Missing 'rdf:first' at _:a."},
          {26, 2, "A class description is expected instead of ."},
          {9, 2, "The resource _:a uses an incomplete type or the type is not allowed in this context."}}},
        {"class in an enumeration of individuals",
         3,
         texts[10].c_str(),
         {{27, 2, "An individual is expected instead of <ex:D>."}}},
        {"resource and invalid literal in a data range",
         3,
         texts[11].c_str(),
         {{28, 2, "A datatype is expected instead of <ex:x>."},
          {29, 2,
           "Value \"x\" is not valid for datatype 'http://www.w3.org/2001/XMLSchema#integer'  in a statement "
           "with "
           "subject _:dr."}}},
        {"AllDifferent", 3, texts[12].c_str(), {}},
        {"typed list that nothing refers to",
         3,
         texts[13].c_str(),
         {{9, 2, "The resource _:a uses an incomplete type or the type is not allowed in this context."}}},
    });
}

// What the mapping leaves in the model: recognised marks and the complete-class bit.
TEST(RDFAbstractSyntaxTest, MarksAndCompleteClasses)
{
    // ex:C has one definition, a union. ex:D has a complement and a superclass, ex:E two
    // complements, and the blank _:x one complement. ex:R is a restriction with a name, and
    // _:orphan is a list that no statement refers to.
    OWLTestOntology ontology("<ex:C> <rdf:type> <owl:Class> .\n"
                             "<ex:C> <owl:unionOf> _:a .\n"
                             "_:a <rdf:first> <ex:D> .\n"
                             "_:a <rdf:rest> <rdf:nil> .\n"
                             "<ex:D> <rdf:type> <owl:Class> .\n"
                             "<ex:D> <rdfs:subClassOf> <ex:E> .\n"
                             "<ex:D> <owl:complementOf> <ex:E> .\n"
                             "<ex:E> <rdf:type> <owl:Class> .\n"
                             "<ex:E> <owl:complementOf> <ex:C> .\n"
                             "<ex:E> <owl:complementOf> <ex:D> .\n"
                             "_:x <rdf:type> <owl:Class> .\n"
                             "_:x <owl:complementOf> <ex:C> .\n"
                             "<ex:R> <rdf:type> <owl:Restriction> .\n"
                             "<ex:R> <owl:onProperty> <ex:p> .\n"
                             "_:orphan <rdf:first> <ex:C> .\n"
                             "_:orphan <rdf:rest> <rdf:nil> .\n",
                             3);
    // A mark set earlier must be cleared by the named restriction.
    for (const QoRDFStatement& statement : ontology.Get("ex:R").GetStatements())
        QoRDFStatement(statement).SetSyntaxMark(true);
    QoRDFProblemList problems;
    QoRDFProblemReporter reporter(problems);
    // The mapping must run before the type flags and marks are read, because it is what sets the
    // complete bit and the marks.
    CheckAbstractSyntaxAll(ontology.repository.get(), &reporter);

    // One complete definition: C (a union), not D (also a subclass), not E (two), not the blank _:x.
    EXPECT_EQ(ontology.Get("ex:C").GetTypeFlags(), TF_OWL_CLASS | TF_COMPLETE);
    EXPECT_EQ(ontology.Get("ex:D").GetTypeFlags(), TF_OWL_CLASS);
    EXPECT_EQ(ontology.Get("ex:E").GetTypeFlags(), TF_OWL_CLASS);
    EXPECT_EQ(ontology.Get("_:x").GetTypeFlags(), TF_OWL_CLASS);

    EXPECT_TRUE(AreAllStatementsRecognized(ontology.Get("ex:C")));
    // The list node is recognised through the union of ex:C, whose walk marks the node's own
    // rdf:first and rdf:rest statements.
    EXPECT_TRUE(AreAllStatementsRecognized(ontology.Get("_:a")));
    QoRDFStatement first;
    // The second argument receives the first statement without a mark. For ex:R that is rdf:type,
    // because statements are ordered by predicate URI and the rdf namespace sorts before the owl
    // one. Even the type is unmarked, so the marks set by hand above have been cleared and not
    // just left incomplete.
    EXPECT_FALSE(AreAllStatementsRecognized(ontology.Get("ex:R"), &first));
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(RDFNarrowURI(first.GetPredicate()), OWLT_RDF "type");
    // A list nobody refers to stays unrecognised, and reports nothing by itself.
    EXPECT_FALSE(AreAllStatementsRecognized(ontology.Get("_:orphan"), &first));
    // The same variable is filled again, this time with the rdf:first statement of the orphan,
    // which sorts before rdf:rest.
    EXPECT_EQ(RDFNarrowURI(first.GetPredicate()), OWLT_RDF "first");

    // Without a reporter the same marks and bits, and nothing reported.
    OWLTestOntology silent("<ex:C> <rdf:type> <owl:Class> .\n"
                           "<ex:C> <owl:unionOf> _:a .\n"
                           "_:a <rdf:first> <owl:Thing> .\n"
                           "_:a <rdf:rest> <rdf:nil> .\n",
                           3);
    CheckAbstractSyntaxAll(silent.repository.get(), nullptr);
    // The complete bit depends on the form of the definition, not on its members: ex:C has exactly
    // one union and keeps the bit, although owl:Thing is not accepted in it.
    EXPECT_EQ(silent.Get("ex:C").GetTypeFlags(), TF_OWL_CLASS | TF_COMPLETE);
    QoRDFStatement member;
    // With no reporter the refused member can be seen only in its mark. The rdf:first statement
    // that holds owl:Thing stays unmarked, so the node as a whole counts as unrecognised.
    EXPECT_FALSE(AreAllStatementsRecognized(silent.Get("_:a"), &member));
    EXPECT_EQ(RDFNarrowURI(member.GetPredicate()), OWLT_RDF "first");
}

// Tests MatchTriplePattern by itself. A pattern has one mask each for subject, predicate and
// object; a word matches when all its bits lie within the mask, and a word of 0 matches only a
// mask of 0.
TEST(RDFAbstractSyntaxTest, PatternMasksCountersAndCollectors)
{
    OWLTestOntology ontology("<ex:i> <rdf:type> <owl:Thing> .\n"
                             "<ex:i> <ex:untyped> <ex:j> .\n"
                             "<ex:i> <rdfs:label> \"x\" .\n",
                             3);
    // The statements are copied into a vector so that they can be picked by position. The copies
    // still refer to the statements of the ontology, which has to outlive them.
    std::vector<QoRDFStatement> statements(ontology.Get("ex:i").GetStatements().begin(),
                                           ontology.Get("ex:i").GetStatements().end());
    // The references below index the vector directly, so a wrong count has to stop the test here.
    ASSERT_EQ(statements.size(), 3u);
    // Statement order is by predicate URI: the example namespace sorts first.
    const QoRDFStatement& untyped = statements[0];
    const QoRDFStatement& type = statements[1];
    const QoRDFStatement& label = statements[2];
    // The rows rely on this order, so the first position is verified. Behind it rdf:type sorts
    // before rdfs:label.
    ASSERT_EQ(RDFNarrowURI(untyped.GetPredicate()), OWLT_EX "untyped");

    struct Row
    {
        uint32_t s, p, o;
        const QoRDFStatement* statement;
        bool match;
    };
    // The third row shows the subset rule: the subject word 0x40004000 has the bit 0x40000000,
    // which the mask 0x4000 lacks, so the pattern fails although the other bit agrees. The fourth
    // row shows that a mask with all bits set is no wildcard, as it does not accept the word 0.
    // Rows for the same statement follow one another, so each call finds the mark left by the one
    // before.
    const Row rows[] = {
        {0x40004000, 0x3, 0x4000, &type, true},
        {0x40004000, 0x3, 0x0, &type, false},         // object word is not 0
        {0x4000, 0x3, 0x4000, &type, false},          // subject word 0x40004000 is no subset
        {0x40004000, 0xFFFFFFFF, 0, &untyped, false}, // predicate word 0 needs a mask of 0
        {0x40004000, 0, 0, &untyped, true},           // both words 0
        {0x40004000, 0x20020001, 0x80000000, &label, true},
    };
    for (const Row& row : rows)
    {
        // The two null pointers are the counter and the collector. Without them a pattern has no
        // limit on its matches and gathers nothing.
        QoRDFTriplePattern pattern{row.s, row.p, row.o, nullptr, nullptr};
        EXPECT_EQ(MatchTriplePattern(pattern, *row.statement), row.match)
            << std::hex << row.s << " " << row.p;
        // The mark has to follow the latest result in both directions. The first row marks the
        // type statement, and the second, which does not match, must take that mark away again.
        EXPECT_EQ(row.statement->GetSyntaxMark(), row.match);
    }

    // A counter of maximum 1: the second match is refused, and still collected and counted.
    QoRDFPatternCounter counter{1, 0};
    std::vector<QoRDFStatement> collected;
    // Both calls below use this pattern and therefore the same counter and collector, which is how
    // a limit can span several statements. The masks are those of the first row, so only the
    // counter can refuse the statement.
    QoRDFTriplePattern limited{0x40004000, 0x3, 0x4000, &counter, &collected};
    EXPECT_TRUE(MatchTriplePattern(limited, type));
    EXPECT_FALSE(MatchTriplePattern(limited, type));
    // The first match had marked the statement; the refusal clears the mark, so a statement beyond
    // the limit counts as unrecognised.
    EXPECT_FALSE(type.GetSyntaxMark());
    // The count goes to 2 although the maximum is 1. It therefore tells how many statements fitted
    // the masks, not how many were accepted, and the collector likewise holds the same statement
    // twice.
    EXPECT_EQ(counter.count, 2u);
    EXPECT_EQ(collected.size(), 2u);
}

#undef UNKNOWN_DL

} // namespace
