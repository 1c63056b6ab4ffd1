// The WebOnt consistency and inconsistency cases, loaded and checked through the document context at
// the OWL DL level and, for OWL Lite documents, at the OWL Lite level too. A consistent document must
// give no error; what the checks decide otherwise on purpose is listed by cause, and the share of the
// inconsistent documents that the partial check finds is printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "rdf/context/QoRDFDocumentContext.h"
#include "tests/rdf/context/RDFContextTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

namespace
{
struct OwlSuiteCase
{
    std::string test;
    bool consistent = true;
    std::string input;
    std::string documentLevel;
};

std::vector<std::string> OwlSuiteSplit(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

std::vector<OwlSuiteCase> OwlSuiteReadCases(const std::string& folder)
{
    std::map<std::string, std::string> levels;
    std::ifstream documents(folder + "/documents.tsv");
    for (std::string line; std::getline(documents, line);)
    {
        const std::vector<std::string> fields = OwlSuiteSplit(line);
        if (fields.size() >= 2 && line[0] != '#')
            levels[fields[0]] = fields[1];
    }
    std::vector<OwlSuiteCase> cases;
    std::ifstream tests(folder + "/tests.tsv");
    for (std::string line; std::getline(tests, line);)
    {
        const std::vector<std::string> f = OwlSuiteSplit(line);
        if (f.size() < 10 || line[0] == '#' || f[2] == "OBSOLETED" || f[9] != "yes")
            continue;
        if (f[1] != "ConsistencyTest" && f[1] != "InconsistencyTest")
            continue;
        // Cases for the OWL DL semantics only.
        if (f[3].find("DL") == std::string::npos && f[3].find("Lite") == std::string::npos)
            continue;
        cases.push_back({f[0], f[1] == "ConsistencyTest", f[6], levels[f[6]]});
    }
    return cases;
}

// Cases whose verdict differs from the suite's on purpose, by cause. Each entry is "test@level".
const std::map<std::string, std::set<std::string>>& OwlSuiteListed()
{
    static const std::map<std::string, std::set<std::string>> listed = {
        // The imported document is not loaded ("OnOpenAction" 0), so its ontology is unknown here.
        {"owl:imports of a document that was not loaded",
         {"miscellaneous/Manifest001@DL", "miscellaneous/Manifest002@DL"}},
        // The check is partial and tableau-like: it does not try every alternative.
        {"partial consistency check",
         {"description-logic/Manifest005@DL", "description-logic/Manifest501@DL"}},
        // XML literals are compared by their text, not by their canonical form.
        {"XML literal values compared as written",
         {"miscellaneous/Manifest202@DL", "miscellaneous/Manifest202@Lite", "miscellaneous/Manifest205@DL",
          "miscellaneous/Manifest205@Lite"}},
        // Vocabulary terms may be subjects only in the fixed forms of the syntax check.
        {"vocabulary term used as a subject",
         {"Thing/Manifest004@DL", "I5.2/Manifest010@DL", "I5.2/Manifest010@Lite",
          "description-logic/Manifest016@DL", "description-logic/Manifest024@DL",
          "description-logic/Manifest028@DL", "description-logic/Manifest616@DL",
          "description-logic/Manifest624@DL", "description-logic/Manifest628@DL"}},
        // The OWL Lite limits take class names only as objects of these statements.
        {"OWL Lite: class name expected (owl:equivalentClass, owl:someValuesFrom)",
         {"I5.2/Manifest003@Lite", "I5.2/Manifest005@Lite", "Restriction/Manifest004@Lite",
          "description-logic/Manifest605@Lite", "description-logic/Manifest606@Lite",
          "description-logic/Manifest609@Lite", "description-logic/Manifest616@Lite",
          "description-logic/Manifest624@Lite", "description-logic/Manifest625@Lite",
          "description-logic/Manifest628@Lite", "description-logic/Manifest631@Lite",
          "description-logic/Manifest634@Lite"}},
    };
    return listed;
}
} // namespace

class RDFContextOwlSuiteTest : public RDFContextTestBase
{
};

TEST_F(RDFContextOwlSuiteTest, ConsistencyCasesAtOWLDLAndLite)
{
    const std::string folder = std::string(QO_TESTDATA_DIR) + "/owl-tests/owl1";
    if (!std::filesystem::exists(folder + "/tests.tsv"))
        GTEST_SKIP() << "the WebOnt cases are not in " << folder;
    const std::vector<OwlSuiteCase> cases = OwlSuiteReadCases(folder);
    ASSERT_GT(cases.size(), 100u);

    std::map<std::string, std::vector<std::string>> listedFound;
    std::vector<std::string> unlisted;
    std::set<std::string> seenListed;
    size_t inconsistent = 0, found = 0, illFormedInconsistent = 0;
    std::vector<std::string> foundNames;
    for (const OwlSuiteCase& c : cases)
    {
        std::vector<QoRDFLanguageLevel> levels = {3};
        if (c.documentLevel == "Lite")
            levels.push_back(4);
        for (const QoRDFLanguageLevel level : levels)
        {
            const std::string name = c.test + "@" + (level == 3 ? "DL" : "Lite");
            context.reset();
            StartAtLevel(level);
            QoRDFLoadRequest request;
            request.storage = &storage;
            request.location = QoString::FromUTF8(folder + "/" + c.input);
            const QoRDFLoadOutcome outcome = LoadRDFDocument(context, request);
            ASSERT_TRUE(outcome.loaded) << name;
            QoRDFProblemList list;
            const bool consistent = context->CheckConsistency(&list);
            const bool errors = std::any_of(list.begin(), list.end(),
                                            [](const QoRDFProblemEntry& e)
                                            { return e.kind == QoRDFProblemEntry::KIND_ERROR; });
            const std::vector<std::string> texts = RDFContextProblemTexts(list);
            const bool wellFormed =
                std::find(texts.begin(), texts.end(), RDFContextNotWellFormed) == texts.end();
            if (!c.consistent)
            {
                ++inconsistent;
                if (!consistent && wellFormed)
                    foundNames.push_back(name);
                found += !consistent && wellFormed ? 1 : 0;
                illFormedInconsistent += wellFormed ? 0 : 1;
                continue;
            }
            const bool differs = errors || !consistent;
            const char* cause = nullptr;
            for (const auto& [listedCause, names] : OwlSuiteListed())
            {
                if (names.count(name))
                    cause = listedCause.c_str();
            }
            if (cause)
                seenListed.insert(name);
            if (differs && cause)
                listedFound[cause].push_back(name);
            else if (differs)
            {
                std::string first;
                for (const QoRDFProblemEntry& e : list)
                {
                    if (e.kind == QoRDFProblemEntry::KIND_ERROR)
                    {
                        first = RDFContextProblemText(e);
                        break;
                    }
                }
                unlisted.push_back(name + ": " + first);
            }
            else if (cause)
                unlisted.push_back(name + ": listed as \"" + cause + "\" but gives no error now");
        }
    }
    std::cout << "  consistent documents with errors, by cause:\n";
    QoXmlconfPrintListedByCause(listedFound);
    std::cout << "  inconsistency cases: " << found << " of " << inconsistent << " found (recall "
              << (inconsistent ? 100.0 * static_cast<double>(found) / static_cast<double>(inconsistent) : 0.0)
              << " %), " << illFormedInconsistent << " not well-formed at the level\n";
    for (const std::string& name : foundNames)
        std::cout << "        found: " << name << "\n";
    for (const std::string& line : unlisted)
        ADD_FAILURE() << line;
}
