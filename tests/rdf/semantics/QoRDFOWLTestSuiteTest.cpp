// The W3C OWL test documents through the syntax check: each document's recorded level (Lite, DL,
// Full) against the verdict at OWL Lite and OWL DL; the OWL 2 test ontologies checked at every
// level, twice, for a stable result.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "rdf/readers/QoRDFXMLLoader.h"
#include "rdf/semantics/QoRDFSyntaxCheck.h"
#include "rdf/semantics/QoRDFTripleToAbstractSyntax.h"
#include "tests/rdf/semantics/OWLSyntaxTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ValidatorStartup.h"

namespace
{

// Checks a loaded document at one level as the editor does after a level change: type flags anew,
// the load-time mapping, then the syntax check command.
bool OWLSuiteCheckLoaded(OWLTestOntology& ontology, QoRDFLanguageLevel level, QoRDFProblemList& problems)
{
    // One ontology may be checked at several levels in turn, so the level is set first and
    // everything derived from it is built again afterwards, in this order.
    ontology.hook->SetLanguageLevel(level);
    // Drops the flags before they are computed again, so that none from the previous level
    // remains.
    ResetAllTypeFlags(ontology.repository.get());
    ComputeAllTypeFlags(ontology.repository.get());
    // Levels 3 and 4 are OWL DL and OWL Lite. The mapping to the abstract syntax runs only for
    // these two; RDF, RDFS and OWL Full go straight on to the check.
    if (level == 3 || level == 4)
        CheckAbstractSyntaxAll(ontology.repository.get(), nullptr);
    // The cache is not tied to the ontology passed in, so it is emptied here to let each check
    // start with the same conditions.
    ClearDisplayNameCache();
    // True means well-formed at the given level. The problems go into the caller's list, so a
    // caller that compares two runs has to pass a new list for each.
    return CheckSyntaxOfRepository(ontology.repository.get(), level, &problems);
}

bool OWLSuiteLoad(QoXMLFileStorage& storage, OWLTestOntology& ontology, const std::string& path,
                  QoRDFProblemList& problems)
{
    // The triples go into the ontology's repository and any loading problems into the caller's
    // list, which the document test then uses for the check as well.
    QoRDFXMLLoader loader(ontology.repository.get(), &problems);
    // The converted path is a temporary that lives until the call has returned, so its pointer
    // stays valid while the loader uses it.
    return loader.LoadFromLocation(&storage, QoString::FromUTF8(path).c_str(), false);
}

// One usable row of documents.tsv.
struct OWLSuiteDocument
{
    // Path below the root folder of the suite, including its four-character ending. The list of
    // known differences leaves that ending out.
    std::string name;
    // "Lite", "DL" or "Full". Rows with "-" have no recorded level and do not get this far.
    std::string level;
};

std::vector<OWLSuiteDocument> OWLSuiteDocuments(const std::filesystem::path& root)
{
    std::vector<OWLSuiteDocument> documents;
    // A file that cannot be opened gives an empty result and no error; the document test looks for
    // the file before it calls this.
    std::ifstream in(root / "documents.tsv");
    std::string line;
    while (std::getline(in, line))
    {
        // Skips blank lines, comments and the header row. rfind with position 0 looks at the start
        // of the line only, which makes it a test for a prefix.
        if (line.empty() || line[0] == '#' || line.rfind("document\t", 0) == 0)
            continue;
        std::istringstream fields(line);
        OWLSuiteDocument document;
        // Stays empty when a row has fewer than three fields, and such a row is then dropped.
        // Fields after the third are ignored.
        std::string present;
        std::getline(fields, document.name, '\t');
        std::getline(fields, document.level, '\t');
        std::getline(fields, present, '\t');
        // Leaves out documents that are not present or have no level to compare with. The caller
        // treats a document that fails to load as an error, so rows without a file must not come
        // through.
        if (present == "yes" && document.level != "-")
            documents.push_back(document);
    }
    return documents;
}

// Why the verdict on a document differs from its recorded level.
enum class OWLSuiteCause
{
    // What the check decides otherwise on purpose.
    ImportNotLoaded,
    LiteEquivalentClassNames,
    LiteDatatypeValues,
    LiteIntersectionOfOne,
    ThingAsSubject,
    TypedListNodes,
    RDFSClassTyping,
    EmptyEnumeration,
    NothingAsType,
    ContainerRedefined,
    RestrictionAsSubject,
    // OWL Full documents whose reason the check does not look for.
    RDFSClassAlone,
    // Like the cause before it and those after it, this stands for a Full document that the check
    // finds well-formed, the reverse of a Lite or DL document that it turns down.
    SharedBlankNodes,
    NilStatements,
    UndeclaredDatatype,
    IndividualCycle,
};

// The text serves as both the heading and the key of a group in the printed summary, so two causes
// with the same text would be merged into one group.
const char* OWLSuiteCauseText(OWLSuiteCause cause)
{
    // There is no default label, which lets compilers warn when a new cause has no text yet. The
    // empty string after the switch is for values outside the enumeration.
    switch (cause)
    {
    case OWLSuiteCause::ImportNotLoaded:
        return "an owl:imports of a document that is not loaded (its object has no type)";
    case OWLSuiteCause::LiteEquivalentClassNames:
        return "OWL Lite: owl:equivalentClass only between class names, not with a restriction";
    case OWLSuiteCause::LiteDatatypeValues:
        return "OWL Lite: allValuesFrom and someValuesFrom only with class names, not datatypes";
    case OWLSuiteCause::LiteIntersectionOfOne:
        return "OWL Lite: an owl:intersectionOf list of one member";
    case OWLSuiteCause::ThingAsSubject:
        return "owl:Thing as subject of anything but rdf:type owl:Class";
    case OWLSuiteCause::TypedListNodes:
        return "list nodes typed rdf:List (problem 9)";
    case OWLSuiteCause::RDFSClassTyping:
        return "rdf:type rdfs:Class beside an OWL class type";
    case OWLSuiteCause::EmptyEnumeration:
        return "owl:oneOf rdf:nil (rdf:nil is no list to the patterns)";
    case OWLSuiteCause::NothingAsType:
        return "an individual typed owl:Nothing";
    case OWLSuiteCause::ContainerRedefined:
        return "rdf:Bag given an annotation (container classes only typed owl:Class)";
    case OWLSuiteCause::RestrictionAsSubject:
        return "a restriction as subject of rdfs:subClassOf or owl:equivalentClass";
    case OWLSuiteCause::RDFSClassAlone:
        return "OWL Full accepted: a resource typed rdfs:Class only is passed over";
    case OWLSuiteCause::SharedBlankNodes:
        return "OWL Full accepted: blank class descriptions used twice are not looked for";
    case OWLSuiteCause::NilStatements:
        return "OWL Full accepted: statements of rdf:nil are never mapped or reported";
    case OWLSuiteCause::UndeclaredDatatype:
        return "OWL Full accepted: a literal of an undeclared datatype is not looked for";
    case OWLSuiteCause::IndividualCycle:
        return "OWL Full accepted: cycles of blank individuals are not looked for";
    }
    return "";
}

// The documents whose verdict differs from their level, each with its cause.
const std::map<std::string, OWLSuiteCause> OWLSuiteListed = {
    {"I5.2/consistent010", OWLSuiteCause::ContainerRedefined},
    {"Nothing/conclusions002", OWLSuiteCause::EmptyEnumeration},
    {"imports/main005", OWLSuiteCause::ImportNotLoaded},
    {"imports/main006", OWLSuiteCause::ImportNotLoaded},
    {"imports/main007", OWLSuiteCause::ImportNotLoaded},
    {"imports/premises011", OWLSuiteCause::ImportNotLoaded},
    {"imports/support003-A", OWLSuiteCause::ImportNotLoaded},
    {"miscellaneous/consistent001", OWLSuiteCause::ImportNotLoaded},
    {"miscellaneous/consistent002", OWLSuiteCause::ImportNotLoaded},
    {"miscellaneous/premises010", OWLSuiteCause::ImportNotLoaded},
    {"miscellaneous/premises011", OWLSuiteCause::ImportNotLoaded},
    {"I6.1/consistent001", OWLSuiteCause::IndividualCycle},
    {"I5.8/premises010", OWLSuiteCause::LiteDatatypeValues},
    {"Restriction/consistent004", OWLSuiteCause::LiteDatatypeValues},
    {"I5.2/consistent003", OWLSuiteCause::LiteEquivalentClassNames},
    {"I5.2/consistent005", OWLSuiteCause::LiteEquivalentClassNames},
    {"I5.2/premises004", OWLSuiteCause::LiteEquivalentClassNames},
    {"I5.2/premises006", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent605", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent606", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent609", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent616", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent624", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent625", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent628", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent631", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/consistent634", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent601", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent602", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent603", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent604", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent608", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent610", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent611", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent612", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent613", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent614", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent615", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent617", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent623", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent626", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent627", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent629", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent630", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent632", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent633", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent641", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent642", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent643", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent644", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent646", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/inconsistent650", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/premises661", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/premises662", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/premises663", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/premises664", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/premises665", OWLSuiteCause::LiteEquivalentClassNames},
    {"description-logic/premises667", OWLSuiteCause::LiteEquivalentClassNames},
    {"someValuesFrom/premises003", OWLSuiteCause::LiteEquivalentClassNames},
    {"equivalentClass/premises004", OWLSuiteCause::LiteIntersectionOfOne},
    {"I5.5/inconsistent003", OWLSuiteCause::NilStatements},
    {"I5.5/inconsistent004", OWLSuiteCause::NilStatements},
    {"Nothing/inconsistent001", OWLSuiteCause::NothingAsType},
    {"Class/conclusions003", OWLSuiteCause::RDFSClassAlone},
    {"Class/premises002", OWLSuiteCause::RDFSClassAlone},
    {"equivalentClass/premises007", OWLSuiteCause::RDFSClassAlone},
    {"imports/imports004", OWLSuiteCause::RDFSClassAlone},
    {"imports/imports008", OWLSuiteCause::RDFSClassAlone},
    {"Class/nonconclusions005", OWLSuiteCause::RDFSClassTyping},
    {"Restriction/nonconclusions005", OWLSuiteCause::RDFSClassTyping},
    {"Restriction/premises005", OWLSuiteCause::RDFSClassTyping},
    {"I5.26/conclusions009", OWLSuiteCause::RestrictionAsSubject},
    {"description-logic/inconsistent002", OWLSuiteCause::RestrictionAsSubject},
    {"description-logic/inconsistent909", OWLSuiteCause::RestrictionAsSubject},
    {"I5.26/consistent001", OWLSuiteCause::SharedBlankNodes},
    {"I5.26/consistent002", OWLSuiteCause::SharedBlankNodes},
    {"I5.26/consistent003", OWLSuiteCause::SharedBlankNodes},
    {"I5.26/consistent004", OWLSuiteCause::SharedBlankNodes},
    {"I5.26/consistent005", OWLSuiteCause::SharedBlankNodes},
    {"I5.26/consistent006", OWLSuiteCause::SharedBlankNodes},
    {"I5.26/consistent007", OWLSuiteCause::SharedBlankNodes},
    {"Restriction/consistent003", OWLSuiteCause::SharedBlankNodes},
    {"Restriction/inconsistent002", OWLSuiteCause::SharedBlankNodes},
    {"disjointWith/consistent004", OWLSuiteCause::SharedBlankNodes},
    {"disjointWith/consistent006", OWLSuiteCause::SharedBlankNodes},
    {"disjointWith/consistent008", OWLSuiteCause::SharedBlankNodes},
    {"I5.24/conclusions003", OWLSuiteCause::ThingAsSubject},
    {"I5.24/premises004", OWLSuiteCause::ThingAsSubject},
    {"Thing/consistent004", OWLSuiteCause::ThingAsSubject},
    {"Thing/inconsistent003", OWLSuiteCause::ThingAsSubject},
    {"description-logic/consistent016", OWLSuiteCause::ThingAsSubject},
    {"description-logic/consistent024", OWLSuiteCause::ThingAsSubject},
    {"description-logic/consistent028", OWLSuiteCause::ThingAsSubject},
    {"description-logic/inconsistent017", OWLSuiteCause::ThingAsSubject},
    {"description-logic/inconsistent026", OWLSuiteCause::ThingAsSubject},
    {"description-logic/inconsistent029", OWLSuiteCause::ThingAsSubject},
    {"description-logic/inconsistent030", OWLSuiteCause::ThingAsSubject},
    {"description-logic/inconsistent035", OWLSuiteCause::ThingAsSubject},
    {"I5.5/conclusions005", OWLSuiteCause::TypedListNodes},
    {"oneOf/premises004", OWLSuiteCause::TypedListNodes},
    {"I5.8/consistent016", OWLSuiteCause::UndeclaredDatatype},
};

// Runs its tests with the validator restarted together with the XML validator, and restarts it in
// the usual way afterwards. The suites for the OWL 2 ontologies derive from this class and share
// that set-up.
class RDFOWLSuiteTest : public ::testing::Test
{
protected:
    // Google Test constructs the fixture before it calls SetUp, so the storage already exists when
    // the validator is restarted.
    RDFOWLSuiteTest() : storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()) {}
    void SetUp() override { RestartValidatorWithXMLValidator(); }
    // Runs after a failed assertion too, so later suites in the same process do not inherit the
    // changed validator.
    void TearDown() override { RestartValidator(); }

    // Used for every load within one test; each test has its own, because Google Test builds a new
    // fixture per test.
    QoXMLFileStorage storage;
};

// A Lite document well-formed at OWL Lite, a DL document at OWL DL, a Full document not well-formed
// at OWL DL; every other outcome is listed by cause.
TEST_F(RDFOWLSuiteTest, DocumentLevelsAgainstTheVerdicts)
{
    const std::filesystem::path root = std::filesystem::path(QO_TESTDATA_DIR) / "owl-tests" / "owl1";
    // The test data is optional: without the table the test is reported as skipped, not as failed.
    if (!std::filesystem::exists(root / "documents.tsv"))
        GTEST_SKIP() << "the W3C OWL tests are not in " << root;
    // Being a sorted map, it prints the causes in the same order in each run.
    std::map<std::string, std::vector<std::string>> listedByCause;
    std::map<std::string, int> counts;
    size_t checked = 0;
    for (const OWLSuiteDocument& document : OWLSuiteDocuments(root))
    {
        SCOPED_TRACE(document.name);
        const std::string path = (root / document.name).string();
        // Lite documents are checked at level 4, DL and Full ones at level 3. A Full document is
        // checked at OWL DL because it is expected to fail there.
        const QoRDFLanguageLevel level = document.level == "Lite" ? 4 : 3;
        // A new ontology and a new problem list per document, so nothing from the previous one can
        // influence the verdict.
        OWLTestOntology ontology;
        QoRDFProblemList problems;
        // A document that cannot be loaded ends the whole test, since the table says that it is
        // present.
        ASSERT_TRUE(OWLSuiteLoad(storage, ontology, path, problems)) << OWLProblemListing(problems);
        const bool wellFormed = OWLSuiteCheckLoaded(ontology, level, problems);
        // Only "Full" expects a verdict of not well-formed. A Full document found well-formed
        // gives true != false and differs; one found not well-formed gives false != false and
        // agrees. A Lite document found not well-formed gives false != true and differs.
        const bool differs = wellFormed != (document.level != "Full");
        ++checked;
        // Counts under keys such as "Lite agrees" or "Full differs".
        ++counts[document.level + (differs ? " differs" : " agrees")];
        // Cuts off the file ending, so that a name like "I5.2/consistent010" followed by four more
        // characters matches its entry in the list.
        const std::string key = document.name.substr(0, document.name.size() - 4);
        const auto listed = OWLSuiteListed.find(key);
        // A document that is not listed has to agree with its level. A new difference therefore
        // fails the test until it is resolved or entered with a cause.
        if (listed == OWLSuiteListed.end())
        {
            EXPECT_FALSE(differs) << document.level << " document, well-formed " << wellFormed << ":\n"
                                  << OWLProblemListing(problems);
            continue;
        }
        // A listed document that agrees now: the entry is stale.
        EXPECT_TRUE(differs) << "listed, but agrees with its level " << document.level;
        listedByCause[OWLSuiteCauseText(listed->second)].push_back(document.name + " (" + document.level +
                                                                   ")");
    }
    // Guards against a table that is cut short or misread: with few or no rows the loop would
    // otherwise pass without having tested much.
    EXPECT_GT(checked, 400u);
    // The summary from here on is for the reader of the test output and has no influence on the
    // result.
    std::cout << "    documents checked: " << checked << "\n";
    for (const auto& [what, count] : counts)
        std::cout << "    " << what << ": " << count << "\n";
    for (const auto& [cause, names] : listedByCause)
    {
        std::cout << "    " << cause << ": " << names.size() << "\n";
        for (const std::string& name : names)
            std::cout << "        " << name << "\n";
    }
}

// The RDF/XML test ontologies of the OWL 2 export (premises, conclusions, non-conclusions, inputs),
// each once, in the order of the export.
std::vector<std::string> OWL2Ontologies(QoXMLFileStorage& storage, const std::filesystem::path& file)
{
    std::vector<std::string> texts;
    OWLTestOntology all;
    QoRDFProblemList problems;
    // A failed load gives an empty list, and its problems are not printed here. The caller notices
    // through its minimum number of ontologies.
    if (!OWLSuiteLoad(storage, all, file.string(), problems))
        return texts;
    // The predicates that hold a test ontology share this beginning, so one prefix finds the
    // premises, conclusions, non-conclusions and inputs alike.
    const std::string prefix = "http://www.w3.org/2007/OWL/testOntology#rdfXml";
    // The set only answers whether a text has occurred before; the vector keeps the order in which
    // the texts were found.
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> found;
    for (const QoRDFResource& resource : all.repository->GetResources())
    {
        for (const QoRDFStatement& statement : resource.GetStatements())
        {
            // Passes over statements whose object is not a literal or whose predicate does not
            // begin with the prefix.
            if (statement.GetObjectKind() != QoRDFStatement::OBJECT_LITERAL ||
                RDFNarrowURI(statement.GetPredicate()).rfind(prefix, 0) != 0)
                continue;
            // The literal is itself a complete RDF/XML document, which the caller later writes to
            // a file and loads.
            const std::string text = Utf8(statement.GetObjectText().c_str());
            // insert reports true in second only for a text that was not in the set yet, so
            // repeated ontologies are taken once.
            if (seen.insert(text).second)
                texts.push_back(text);
        }
    }
    return texts;
}

// Loads every second ontology, from the shard's one, and checks it at every level twice: no crash,
// and the second check of a level gives the verdict and problems of the first.
void OWL2CheckShard(QoXMLFileStorage& storage, int shard)
{
    const std::filesystem::path file =
        std::filesystem::path(QO_TESTDATA_DIR) / "owl-tests" / "owl2" / "all.rdf";
    // Skipping, like the assertion further down, only returns from this function. That also ends
    // the test, because the call is the last statement in the test body.
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "the OWL 2 test export is not at " << file;
    const std::vector<std::string> texts = OWL2Ontologies(storage, file);
    // Both shards read the full list. A number this small would mean that the export was not read
    // as expected, and the test stops before it checks a fraction of it.
    ASSERT_GT(texts.size(), 500u);
    TempFolder folder;
    size_t loaded = 0;
    // Indexed by language level, 0 for RDF up to 4 for OWL Lite.
    size_t wellFormed[5] = {};
    size_t checked = 0;
    // Shard 0 takes the ontologies 0, 2, 4 and so on, shard 1 takes 1, 3, 5, so the two together
    // cover each ontology once. The step of 2 has to match the number of shards.
    for (size_t i = static_cast<size_t>(shard); i < texts.size(); i += 2)
    {
        SCOPED_TRACE("ontology " + std::to_string(i));
        const std::string path = folder / ("ontology" + std::to_string(i) + ".rdf");
        // Binary mode writes the text without changing its line ends. The stream is a temporary
        // that closes at the end of this statement, so the file is complete before it is loaded.
        std::ofstream(path, std::ios::binary) << texts[i];
        OWLTestOntology ontology;
        QoRDFProblemList loadProblems;
        ++checked;
        // Some ontologies of the export may fail to load; this is counted and not treated as a
        // failure. The share that must load is tested at the end.
        if (!OWLSuiteLoad(storage, ontology, path, loadProblems))
            continue;
        ++loaded;
        // The levels run one after another on the same loaded ontology, so this also tests that a
        // change of level leaves nothing behind from the level before.
        for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
        {
            // Separate lists for the two runs, and neither contains the loading problems, so that
            // they can be compared with each other and tested for being empty.
            QoRDFProblemList first;
            QoRDFProblemList second;
            const bool verdict = OWLSuiteCheckLoaded(ontology, level, first);
            EXPECT_EQ(OWLSuiteCheckLoaded(ontology, level, second), verdict) << "level " << level;
            EXPECT_EQ(OWLProblemListing(second), OWLProblemListing(first)) << "level " << level;
            // Verdict and list have to agree: a well-formed result comes without problems, and any
            // other result names at least one.
            EXPECT_EQ(verdict, first.empty()) << "level " << level;
            // Adds 1 for a true verdict and 0 for a false one.
            wellFormed[level] += verdict;
        }
    }
    std::cout << "    ontologies of the shard: " << checked << ", loaded: " << loaded << "\n";
    std::cout << "    well-formed at RDF, RDFS, OWL Full, OWL DL, OWL Lite: " << wellFormed[0] << " "
              << wellFormed[1] << " " << wellFormed[2] << " " << wellFormed[3] << " " << wellFormed[4]
              << "\n";
    // More than half must load. With 300 ontologies in the shard, 150 would not be enough and 151
    // would.
    EXPECT_GT(loaded, checked / 2);
}

// Two suites, so that each stays short under the sanitizers.
#define OWL2_SHARD_TEST(Suite, shard)                                                                        \
    class Suite : public RDFOWLSuiteTest                                                                     \
    {                                                                                                        \
    };                                                                                                       \
    TEST_F(Suite, EveryLevelTwice)                                                                           \
    {                                                                                                        \
        OWL2CheckShard(storage, shard);                                                                      \
    }

// The second argument is the first index that the shard takes, so with a step of 2 the values have
// to be 0 and 1. As the suites have different names, they can be selected and run separately.
OWL2_SHARD_TEST(RDFOWL2OntologiesPart1Test, 0)
OWL2_SHARD_TEST(RDFOWL2OntologiesPart2Test, 1)

#undef OWL2_SHARD_TEST

} // namespace
