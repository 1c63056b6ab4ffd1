// The syntax and semantics commands of the document context: which checks run at which level, the
// summary entries they end with, and the verdicts with and without a problem list.

#include <gtest/gtest.h>

#include "rdf/context/QoRDFDocumentContext.h"
#include "tests/rdf/context/RDFContextTestSupport.h"

namespace
{
// N-Triples lines of small ontologies, with the usual namespaces abbreviated.
std::string RDFContextNT(const std::vector<std::string>& lines)
{
    // The result is plain N-Triples, one statement to a line. Literals and blank nodes such as _:r
    // pass through unchanged, because a prefix is expanded only where it directly follows an
    // opening angle bracket.
    std::string text;
    // Taken by value on purpose: the line is edited in place below, and the shared ontology
    // constants must stay as they are for the next test.
    for (std::string line : lines)
    {
        // The order of the pairs does not matter. The colon belongs to the prefix, so "<rdf:" does
        // not match inside "<rdfs:".
        for (const auto& [prefix, uri] :
             {std::pair<std::string, std::string>{"rdf:", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
              {"rdfs:", "http://www.w3.org/2000/01/rdf-schema#"},
              {"owl:", "http://www.w3.org/2002/07/owl#"},
              {"ex:", "http://c.example/#"}})
        {
            for (size_t at = line.find("<" + prefix); at != std::string::npos;
                 at = line.find("<" + prefix, at))
                line.replace(at + 1, prefix.size(), uri);
        }
        text += line + " .\n";
    }
    return text;
}

// The smallest ontology that passes at both OWL levels: one declared class and one member of it.
const std::vector<std::string> ConsistentOntology = {
    "<ex:C> <rdf:type> <owl:Class>",
    "<ex:i> <rdf:type> <ex:C>",
};
// Two values of a functional property that are declared different.
const std::vector<std::string> InconsistentOntology = {
    "<ex:C> <rdf:type> <owl:Class>",
    "<ex:p> <rdf:type> <owl:ObjectProperty>",
    "<ex:p> <rdf:type> <owl:FunctionalProperty>",
    "<ex:i> <rdf:type> <ex:C>",
    "<ex:a> <rdf:type> <ex:C>",
    "<ex:b> <rdf:type> <ex:C>",
    "<ex:a> <owl:differentFrom> <ex:b>",
    "<ex:i> <ex:p> <ex:a>",
    "<ex:i> <ex:p> <ex:b>",
};
// A restriction without its property: no OWL DL ontology.
const std::vector<std::string> IllFormedOntology = {
    "<ex:C> <rdf:type> <owl:Class>",   "<ex:D> <rdf:type> <owl:Class>", "_:r <rdf:type> <owl:Restriction>",
    "_:r <owl:someValuesFrom> <ex:C>", "<ex:D> <rdfs:subClassOf> _:r",  "<ex:i> <rdf:type> <ex:D>",
};
} // namespace

// Shared steps for the checks: each test loads one of the small ontologies at a chosen level and
// then runs the syntax or consistency command on the resulting context.
class RDFDocumentChecksTest : public RDFContextTestBase
{
protected:
    // Builds a context for the lines at the given level and leaves its own problem list empty. The
    // level has to be set before the load, because the load takes it from the context it replaces.
    void LoadAt(const std::vector<std::string>& lines, QoRDFLanguageLevel level)
    {
        // A name of its own each time: the file store keeps the text of a location it has read.
        const std::string name = "o" + std::to_string(++documents) + ".nt";
        Write(name, RDFContextNT(lines));
        StartAtLevel(level);
        // A failed assertion here returns from this helper only. The calling test records the
        // failure and runs on.
        ASSERT_TRUE(Load(name, QoRDFNotation::NTriples).loaded);
        // Whatever the load reported is dropped, so that later looks at the context's list see
        // only what the commands put there.
        context->GetProblems().clear();
    }

    // Number of the last document written. The test framework makes a new fixture for each test,
    // so the names start again at o1.nt.
    int documents = 0;
};

// The ill-formed ontology is used because it fails at level 3: a well-formed answer at levels 0 to
// 2 shows that the OWL rules were not applied.
TEST_F(RDFDocumentChecksTest, BelowOWLDLBothCommandsAnswerWellFormedWithoutChecking)
{
    for (const QoRDFLanguageLevel level : {0, 1, 2})
    {
        SCOPED_TRACE(level);
        LoadAt(IllFormedOntology, level);
        QoRDFProblemList list;
        EXPECT_TRUE(context->CheckSyntax(&list));
        EXPECT_EQ(RDFContextProblemTexts(list), std::vector<std::string>{RDFContextWellFormed});
        // The commands append to the list they are given, so it is emptied before the second one
        // to compare its entries alone.
        list.clear();
        EXPECT_TRUE(context->CheckConsistency(&list));
        EXPECT_EQ(RDFContextProblemTexts(list), std::vector<std::string>{RDFContextWellFormed});
        EXPECT_TRUE(context->CheckConsistency(nullptr));
    }
}

// Runs three ontologies at two levels, six loads in all, and checks both the returned verdict and
// the shape of the list behind it.
TEST_F(RDFDocumentChecksTest, SummariesAndVerdictsAtOWLDLAndLite)
{
    struct Case
    {
        const char* name;
        const std::vector<std::string>* ontology;
        bool wellFormed;
        bool consistent;
    };
    // The ill-formed row expects false from the consistency command as well: an ontology that
    // fails the syntax check gets no positive verdict on its semantics.
    const Case cases[] = {
        {"consistent", &ConsistentOntology, true, true},
        {"inconsistent", &InconsistentOntology, true, false},
        {"ill-formed", &IllFormedOntology, false, false},
    };
    for (const QoRDFLanguageLevel level : {3, 4})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
            LoadAt(*c.ontology, level);
            QoRDFProblemList list;
            EXPECT_EQ(context->CheckSyntax(&list), c.wellFormed);
            ASSERT_FALSE(list.empty());
            EXPECT_EQ(RDFContextProblemTexts(list).back(),
                      c.wellFormed ? RDFContextWellFormed : RDFContextNotWellFormed)
                << ::testing::PrintToString(RDFContextProblemTexts(list));
            // A well-formed ontology gives the summary and nothing else. An ill-formed one must
            // name at least one problem ahead of the summary.
            EXPECT_EQ(list.size() == 1, c.wellFormed);

            list.clear();
            EXPECT_EQ(context->CheckConsistency(&list), c.consistent);
            const std::vector<std::string> texts = RDFContextProblemTexts(list);
            ASSERT_FALSE(texts.empty());
            if (!c.wellFormed)
            {
                // The syntax problems end the command: no consistency text follows.
                EXPECT_EQ(texts.back(), RDFContextNotWellFormed);
                continue;
            }
            // The consistency command runs the syntax check first and keeps its summary, so a
            // well-formed ontology yields that text once and then the consistency summary at the
            // end.
            EXPECT_EQ(std::count(texts.begin(), texts.end(), RDFContextWellFormed), 1);
            EXPECT_EQ(texts.back(), c.consistent ? RDFContextConsistent : RDFContextNotConsistent);
            if (!c.consistent)
            {
                // A negative verdict must be backed by at least one error entry, so that the user
                // sees what is wrong and not just the summary.
                EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                                        [](const QoRDFProblemEntry& e)
                                        { return e.kind == QoRDFProblemEntry::KIND_ERROR; }));
            }
            // The summary entries have no subject.
            EXPECT_TRUE(list.back().subject.IsNull());
        }
    }
}

// Separates warnings from errors: ex:j is only known to be an ex:C while the range asks for ex:D,
// which gets reported but does not turn the verdict.
TEST_F(RDFDocumentChecksTest, FindingsAloneLeaveTheOntologyConsistent)
{
    // The value's class is not the range: a finding (kind 9), not an error.
    const std::vector<std::string> ontology = {
        "<ex:C> <rdf:type> <owl:Class>",
        "<ex:D> <rdf:type> <owl:Class>",
        "<ex:p> <rdf:type> <owl:ObjectProperty>",
        "<ex:p> <rdfs:range> <ex:D>",
        "<ex:i> <rdf:type> <ex:C>",
        "<ex:j> <rdf:type> <ex:C>",
        "<ex:i> <ex:p> <ex:j>",
    };
    LoadAt(ontology, 3);
    QoRDFProblemList list;
    const bool consistent = context->CheckConsistency(&list);
    const std::vector<std::string> texts = RDFContextProblemTexts(list);
    // More than two entries means that something stands between the two summaries. Without this
    // the loop below could pass without looking at a single finding.
    ASSERT_GT(texts.size(), 2u) << ::testing::PrintToString(texts);
    // Skips the syntax summary at index 0 and the consistency summary at the end. With three
    // entries only index 1 is examined.
    for (size_t i = 1; i + 1 < list.size(); ++i)
        EXPECT_EQ(list[i].kind, QoRDFProblemEntry::KIND_CONSISTENCY_WARNING) << texts[i];
    EXPECT_TRUE(consistent);
    EXPECT_EQ(texts.back(), RDFContextConsistent);
    EXPECT_EQ(context->CheckConsistency(nullptr), consistent);
}

// Callers may pass null when they need the answer alone, so for each kind of ontology both
// commands must return the same with and without a list.
TEST_F(RDFDocumentChecksTest, VerdictWithoutAListIsTheVerdictWithOne)
{
    for (const auto* ontology : {&ConsistentOntology, &InconsistentOntology, &IllFormedOntology})
    {
        LoadAt(*ontology, 3);
        QoRDFProblemList list;
        const bool withList = context->CheckConsistency(&list);
        const bool syntaxWithList = context->CheckSyntax(&list);
        EXPECT_EQ(context->CheckConsistency(nullptr), withList);
        EXPECT_EQ(context->CheckSyntax(nullptr), syntaxWithList);
        // Neither form of the call may write to the context's own list: entries go to the list
        // passed in, or nowhere.
        EXPECT_TRUE(context->GetProblems().empty());
    }
}

// The verdict must depend on what the check itself finds. An error entry left by an earlier
// command must not make a consistent ontology fail.
TEST_F(RDFDocumentChecksTest, EntriesAlreadyInTheListDoNotChangeTheVerdict)
{
    LoadAt(ConsistentOntology, 3);
    QoRDFProblemList list;
    list.push_back(QoRDFProblemEntry(QoSymbol(), QoRDFProblemEntry::KIND_ERROR));
    list.push_back(QoRDFProblemEntry(QoSymbol(), QoRDFProblemEntry::KIND_CONSISTENCY_WARNING));
    EXPECT_TRUE(context->CheckConsistency(&list));
    EXPECT_EQ(RDFContextProblemTexts(list).back(), RDFContextConsistent);
    // The two entries put in beforehand are kept, and the syntax and consistency summaries are
    // added: 2 + 2 = 4.
    EXPECT_EQ(list.size(), 4u);
}

// The model is loaded once and stays the same; only the level changes, from 2 to 3 and then down
// to 1, and the answer changes with it.
TEST_F(RDFDocumentChecksTest, LevelChangeToOWLDLReportsTheSyntaxProblems)
{
    LoadAt(IllFormedOntology, 2);
    EXPECT_TRUE(ChangeRDFLanguageLevel(*context, 2));
    EXPECT_EQ(RDFContextProblemTexts(context->GetProblems()), std::vector<std::string>{RDFContextWellFormed});
    EXPECT_FALSE(ChangeRDFLanguageLevel(*context, 3));
    const std::vector<std::string> texts = RDFContextProblemTexts(context->GetProblems());
    // At least one problem and the summary, so that front and back below are different entries.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.back(), RDFContextNotWellFormed);
    EXPECT_EQ(texts.front().substr(0, 2), "2 ");
    // Back to RDFS: the list holds the new summary alone.
    EXPECT_TRUE(ChangeRDFLanguageLevel(*context, 1));
    EXPECT_EQ(RDFContextProblemTexts(context->GetProblems()), std::vector<std::string>{RDFContextWellFormed});
}

TEST_F(RDFDocumentChecksTest, ClassesAnnotatedWithDublinCoreAreWellFormedAtOWLDL)
{
    // The annotation sorts before the RDF namespace: the class must not count as an individual too.
    const std::vector<std::string> ontology = {
        "<http://c.example/> <rdf:type> <owl:Ontology>",
        "<http://purl.org/dc/elements/1.1/title> <rdf:type> <owl:AnnotationProperty>",
        "<http://purl.org/dc/terms/description> <rdf:type> <owl:AnnotationProperty>",
        "<ex:C> <rdf:type> <owl:Class>",
        "<ex:C> <http://purl.org/dc/elements/1.1/title> \"C\"",
        "<ex:C> <http://purl.org/dc/terms/description> \"a class\"",
        "<ex:D> <rdfs:subClassOf> <ex:C>",
        "<ex:D> <rdf:type> <owl:Class>",
        "<ex:D> <http://purl.org/dc/elements/1.1/title> \"D\"",
    };
    for (const QoRDFLanguageLevel level : {3, 4})
    {
        LoadAt(ontology, level);
        QoRDFProblemList list;
        EXPECT_TRUE(context->CheckConsistency(&list));
        // The exact list is compared, so a stray warning about the annotations would fail the test
        // even with a positive verdict.
        EXPECT_EQ(RDFContextProblemTexts(list),
                  (std::vector<std::string>{RDFContextWellFormed, RDFContextConsistent}));
        // Tests the single bit: other flags of the class may be set, but the one for individuals
        // must be clear.
        EXPECT_EQ(Word("http://c.example/#C") & TF_INDIVIDUAL, 0u);
    }
}
