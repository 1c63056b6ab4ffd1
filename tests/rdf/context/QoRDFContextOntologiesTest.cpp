// Real ontologies loaded through the document context at every language level and checked there: the
// verdicts and problem counts are checked in (tests/data/rdf/context/ontology_checks.tsv), and at
// the checked levels a second run must give the same problems in the same order. QO_UPDATE_EXPECTED=1
// rewrites the file from the run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "rdf/context/QoRDFDocumentContext.h"
#include "tests/rdf/context/RDFContextTestSupport.h"
#include "tests/support/TestPaths.h"

namespace
{
const char* const OntologyExpectedFile = "/tests/data/rdf/context/ontology_checks.tsv";

// One run of a file at one level: the row of the expected file and every problem text.
struct OntologyRun
{
    std::string row;
    std::vector<std::string> problems;
};

std::map<std::string, std::string> OntologyReadExpected()
{
    std::map<std::string, std::string> rows;
    std::ifstream in(std::string(QO_SOURCE_DIR) + OntologyExpectedFile);
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t second = line.find('\t', line.find('\t') + 1);
        rows[line.substr(0, second)] = line;
    }
    return rows;
}
} // namespace

class RDFContextOntologiesTest : public RDFContextTestBase
{
protected:
    OntologyRun Run(const std::string& path, QoRDFLanguageLevel level)
    {
        const std::string name = std::filesystem::path(path).filename().string();
        context.reset();
        StartAtLevel(level);
        QoRDFLoadRequest request;
        request.storage = &storage;
        request.location = QoString::FromUTF8(path);
        request.notation = name.ends_with(".nt") ? QoRDFNotation::NTriples : QoRDFNotation::RDFXML;
        const QoRDFLoadOutcome outcome = LoadRDFDocument(context, request);
        OntologyRun run;
        run.problems = RDFContextProblemTexts(context->GetProblems());
        QoRDFProblemList syntax, semantics;
        const bool wellFormed = context->CheckSyntax(&syntax);
        const bool consistent = context->CheckConsistency(&semantics);
        for (const QoRDFProblemList* list : {&syntax, &semantics})
        {
            for (const std::string& text : RDFContextProblemTexts(*list))
                run.problems.push_back(text);
        }
        std::ostringstream row;
        row << name << '\t' << level << '\t' << (outcome.loaded ? "loaded" : "failed") << '\t'
            << context->GetProblems().size() << '\t' << (wellFormed ? "well-formed" : "not-well-formed")
            << '\t' << syntax.size() - 1 << '\t' << (consistent ? "consistent" : "not-consistent") << '\t'
            << semantics.size() << '\n';
        run.row = row.str();
        return run;
    }

    // Every level of the files; the rows are compared with the checked-in ones.
    void CheckFiles(const std::vector<std::string>& names)
    {
        const std::string folder = std::string(QO_TESTDATA_DIR) + "/ontologies";
        if (!std::filesystem::exists(folder))
            GTEST_SKIP() << "the real ontologies are not in " << folder;
        const std::map<std::string, std::string> expected = OntologyReadExpected();
        const bool update = std::getenv("QO_UPDATE_EXPECTED") != nullptr;
        std::string actualRows;
        for (const std::string& name : names)
        {
            for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
            {
                SCOPED_TRACE(name + " at level " + std::to_string(level));
                const OntologyRun first = Run(folder + "/" + name, level);
                // Below OWL DL nothing is checked; at OWL DL and Lite a second run gives the same.
                if (level >= 3)
                {
                    const OntologyRun second = Run(folder + "/" + name, level);
                    EXPECT_EQ(first.problems, second.problems);
                    EXPECT_EQ(first.row, second.row);
                }
                actualRows += first.row;
                const std::string key = name + "\t" + std::to_string(level);
                auto found = expected.find(key);
                if (!update)
                {
                    ASSERT_NE(found, expected.end()) << "no expected row for " << key;
                    EXPECT_EQ(first.row, found->second + "\n");
                }
            }
        }
        if (update)
            std::ofstream(std::string(QO_SOURCE_DIR) + OntologyExpectedFile, std::ios::app) << actualRows;
    }
};

// Columns: file, level, load, load problems, syntax verdict, syntax problems, consistency verdict,
// entries of the semantics command (its syntax summary and consistency summary included).
TEST_F(RDFContextOntologiesTest, SmallOntologiesAtEveryLevel)
{
    CheckFiles({"dc.rdfs", "dc11.nt", "dc11.rdf", "dcterms.nt", "dcterms.rdf", "eor.rdfs", "foaf.nt",
                "foaf.rdf", "owl.owl", "rdfs.rdfs", "skos.nt", "skos.rdf"});
}

class RDFContextSchemaOrgTest : public RDFContextOntologiesTest
{
};

TEST_F(RDFContextSchemaOrgTest, SchemaOrgAtEveryLevel)
{
    CheckFiles({"schemaorg-current-https.rdf"});
}

// The positions of a check's problems from one index agree with the walk over the statements, for
// the problems and for every resource and literal of the model.
TEST_F(RDFContextOntologiesTest, ProblemPositionsFromTheIndexAgreeWithTheWalk)
{
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/ontologies";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "the real ontologies are not in " << folder;
    using Position = std::pair<QoXMLData*, uint32_t>;
    for (const char* name : {"foaf.rdf", "owl.owl", "skos.nt"})
    {
        SCOPED_TRACE(name);
        const OntologyRun run = Run(folder + "/" + name, 3);
        QoRDFProblemList problems;
        context->CheckConsistency(&problems);
        ASSERT_FALSE(problems.empty());
        QoRDFRepository* repository = context->GetRepository();
        const std::vector<Position> positions = GetProblemSourcePositions(problems, repository);
        ASSERT_EQ(positions.size(), problems.size());
        size_t placed = 0;
        for (size_t i = 0; i < problems.size(); ++i)
        {
            EXPECT_EQ(positions[i], GetProblemSourcePosition(problems[i].subject)) << "problem " << i;
            placed += positions[i].first || positions[i].second;
        }
        EXPECT_GT(placed, 0u);
        const QoRDFProblemPositionIndex index(repository);
        std::vector<QoSymbol> values;
        for (const QoRDFStatement& statement : repository->GetPredicateIndex())
        {
            values.push_back(statement.GetSubject());
            values.push_back(statement.GetObject());
        }
        for (const QoSymbol& value : values)
            EXPECT_EQ(GetProblemSourcePosition(value, &index), GetProblemSourcePosition(value));
    }
}
