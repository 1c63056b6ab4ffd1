// The NIST atomic set of the W3C schema suite: every built-in type restricted by each facet, with
// instances that must be valid (SV-IV) or invalid (SV-II). Schemas and instances are read with the
// project's parser and the facets applied through the datatypes' operations, pattern facets through
// the pattern engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeInteger.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteDocument.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuitePeers.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace QoXSDatatypeTestSupport;
using namespace QoXSSuite;

namespace
{
// Runs the suite's schema and instance files through the datatypes and compares the verdicts with
// the answer coded in the file names. RunFamily reads a type's schemas in name order, takes the
// restriction from each and judges its numbered instances, gathering a TypeTally that it prints
// before reporting the disagreements as failures. The peer test walks the same folders for schemas
// with a pattern facet, collects our verdict and libxml2's, then asks python3-xmlschema about the
// whole list at once. There the peers' differences are printed, not failed. Both clear
// CompiledPatterns() when their instances are done.
struct TypeTally
{
    int agreed = 0, patternCases = 0, componentCases = 0;
    std::vector<std::string> disagreements;
};

// Expectations taken from the NIST file names that are wrong: each instance checked by hand, and
// python3-xmlschema and xmllint --schema judge it as the datatypes do (the names say the opposite).
const std::set<std::string> kWrongNISTExpectations = {
    "NISTXML-SV-II-atomic-gDay-maxInclusive-2-2.xml",   // '---29' <= '---30'
    "NISTXML-SV-II-atomic-gDay-maxInclusive-2-3.xml",   // '---21'
    "NISTXML-SV-II-atomic-gDay-maxInclusive-2-4.xml",   // '---19'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-2.xml",   // '---06' > '---01'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-3.xml",   // '---07'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-4.xml",   // '---10'
    "NISTXML-SV-IV-atomic-gDay-maxInclusive-3-5.xml",   // '---11'
    "NISTXML-SV-II-atomic-gMonth-minExclusive-3-2.xml", // '--03' > '--01'
    "NISTXML-SV-II-atomic-gMonth-minExclusive-3-3.xml", // '--02'
    "NISTXML-SV-II-atomic-gMonth-minExclusive-3-5.xml", // '--03'
    "NISTXML-SV-IV-atomic-gMonth-maxExclusive-2-2.xml", // '--08' >= '--02'
    "NISTXML-SV-IV-atomic-gMonth-maxExclusive-2-4.xml", // '--05'
    "NISTXML-SV-IV-atomic-gMonth-maxExclusive-2-5.xml", // '--10'
};

fs::path AtomicFolder()
{
    return fs::path(QO_TESTDATA_DIR) / "xsdtests" / "nistData" / "atomic";
}

// Returns void because the fatal assertions and the skip inside it are plain returns. An
// unreadable schema therefore ends the family at that type, while a wrong verdict is collected and
// the run goes on.
void RunFamily(const std::vector<std::string>& types)
{
    if (!fs::exists(AtomicFolder()))
        GTEST_SKIP() << "the NIST suite is not at " << AtomicFolder();
    for (const std::string& type : types)
    {
        TypeTally tally;
        const fs::path folder = AtomicFolder() / type / "Schema+Instance";
        std::vector<fs::path> schemas;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".xsd")
                schemas.push_back(entry.path());
        // Directory order is unspecified; sorting keeps the order of the reported disagreements
        // the same from run to run.
        std::sort(schemas.begin(), schemas.end());
        for (const fs::path& schemaFile : schemas)
        {
            Document schema = Load(schemaFile);
            ASSERT_NE(schema, nullptr) << schemaFile;
            Restriction r;
            ASSERT_TRUE(ReadRestriction(Root(schema), r)) << schemaFile;
            // The folder name and the schema's base type must match, or the tally would be printed
            // under the wrong type.
            ASSERT_EQ(r.base, type) << schemaFile;
            const bool pattern = std::any_of(r.facets.begin(), r.facets.end(),
                                             [](const Facet& f) { return f.name == u"pattern"; });
            // Length facets on QName are for the schema components to weigh: XML Schema 1.0's second
            // edition leaves them unapplied, which is what the suite expects.
            const bool qnameLength =
                type == "QName" &&
                std::any_of(r.facets.begin(), r.facets.end(),
                            [](const Facet& f) { return f.name.find(u"ength") != std::u16string::npos; });
            // NISTSchema-SV-XX-atomic-T-F-N.xsd -> NISTXML-SV-XX-atomic-T-F-N-K.xml
            const std::string stem = schemaFile.stem().string();
            // Dropping the ten characters of \"NISTSchema\" keeps the hyphen after it, so the part
            // with SV-IV or SV-II, the type, the facet and the number carries over unchanged.
            const std::string instancePrefix =
                "NISTXML" + stem.substr(std::string("NISTSchema").size()) + "-";
            const bool expectValid = stem.find("-SV-IV-") != std::string::npos;
            // Instances are numbered from 1 without a stored count, so the first missing number
            // ends the list.
            for (int k = 1;; ++k)
            {
                const fs::path instanceFile = folder / (instancePrefix + std::to_string(k) + ".xml");
                if (!fs::exists(instanceFile))
                    break;
                // Counted before the QName skip below, so the figure covers pattern cases whether
                // or not they are judged here.
                tally.patternCases += pattern ? 1 : 0;
                if (qnameLength)
                {
                    ++tally.componentCases;
                    continue;
                }
                Document instance = Load(instanceFile);
                ASSERT_NE(instance, nullptr) << instanceFile;
                QoXMLData* root = Root(instance);
                const bool valid = IsValidInstance(r, ElementText(root), root);
                // The set holds bare file names, so the folder has to be stripped before the
                // lookup.
                const bool wrongName = kWrongNISTExpectations.count(instanceFile.filename().string()) != 0;
                // A listed name turns the expectation round. For gDay-maxInclusive-2-2 the name
                // says SV-II, so expectValid is false and wrongName true; the two differ, and the
                // instance has to be valid to count as agreed.
                if (valid == (expectValid != wrongName))
                    ++tally.agreed;
                else
                    tally.disagreements.push_back(instanceFile.filename().string() + " '" +
                                                  Narrow(ElementText(root).c_str()) + "'");
            }
        }
        std::cout << "[ NIST     ] " << type << ": " << tally.agreed << " agree (" << tally.patternCases
                  << " with pattern facets), " << tally.componentCases << " wait for the schema components, "
                  << tally.disagreements.size() << " differ\n";
        // Reported after the tally, and not fatal, so one run shows the disagreements of the whole
        // family.
        for (const std::string& d : tally.disagreements)
            ADD_FAILURE() << type << ": " << d;
    }
    CompiledPatterns().clear();
}

TEST(QoXSDatatypeNISTSuiteTest, StringsAndNames)
{
    // The names serve both as folder names and as the expected base types, so they must be spelled
    // as the suite spells them. Splitting the types over three tests lets the other families run
    // when a fatal assertion ends one.
    RunFamily({"string", "normalizedString", "token", "language", "NMTOKEN", "Name", "NCName", "ID", "QName",
               "anyURI", "base64Binary", "hexBinary", "boolean"});
}

TEST(QoXSDatatypeNISTSuiteTest, Numbers)
{
    RunFamily({"decimal", "integer", "nonNegativeInteger", "positiveInteger", "nonPositiveInteger",
               "negativeInteger", "long", "int", "short", "byte", "unsignedLong", "unsignedInt",
               "unsignedShort", "unsignedByte", "double", "float"});
}

TEST(QoXSDatatypeNISTSuiteTest, DatesTimesAndDurations)
{
    RunFamily({"duration", "dateTime", "time", "date", "gYearMonth", "gYear", "gMonthDay", "gDay", "gMonth"});
}

// The cases with pattern facets beside libxml2's schema validation and python3-xmlschema: the
// verdicts of each are counted against the suite's, and every case where a peer's is not ours is
// printed (the families above hold ours to the suite).
TEST(QoXSDatatypeNISTPatternPeerTest, PatternFacetsBesideThePeers)
{
    if (!fs::exists(AtomicFolder()))
        GTEST_SKIP() << "the NIST suite is not at " << AtomicFolder();
    struct Case
    {
        fs::path xsd, xml;
        bool expectValid, ours;
        // Only 1 is taken as acceptance further down; another number counts as a refusal and is
        // printed as it stands.
        int libxml2;
    };
    std::vector<Case> cases;
    {
        // Lives to the end of this block and so spans the libxml2 calls made in the loops.
        QoXSSuitePeers::QuietLibxml2 quiet;
        for (const auto& folder : fs::directory_iterator(AtomicFolder()))
        {
            const fs::path files = folder.path() / "Schema+Instance";
            if (!fs::exists(files))
                continue;
            for (const auto& entry : fs::directory_iterator(files))
            {
                const fs::path xsd = entry.path();
                if (xsd.extension() != ".xsd")
                    continue;
                Document schema = Load(xsd);
                Restriction r;
                // The null test must come first, since Root and ReadRestriction need a loaded
                // document. A schema that fails here is passed over, whereas RunFamily treats it
                // as a failure.
                if (schema == nullptr || !ReadRestriction(Root(schema), r) ||
                    std::none_of(r.facets.begin(), r.facets.end(),
                                 [](const Facet& f) { return f.name == u"pattern"; }))
                    continue;
                const std::string stem = xsd.stem().string();
                const std::string prefix = "NISTXML" + stem.substr(std::string("NISTSchema").size()) + "-";
                for (int k = 1;; ++k)
                {
                    const fs::path xml = files / (prefix + std::to_string(k) + ".xml");
                    if (!fs::exists(xml))
                        break;
                    Document instance = Load(xml);
                    ASSERT_NE(instance, nullptr) << xml;
                    QoXMLData* root = Root(instance);
                    // The values are matched to the fields of Case by position. The expectation is
                    // the one in the file name: kWrongNISTExpectations is not consulted, so those
                    // instances would count against a correct verdict if they were among the
                    // pattern cases.
                    cases.push_back({xsd, xml, stem.find("-SV-IV-") != std::string::npos,
                                     IsValidInstance(r, ElementText(root), root),
                                     QoXSSuitePeers::Libxml2Validates(xsd, xml)});
                }
            }
        }
    }
    CompiledPatterns().clear();
    // Built in the order of cases, because an answer is later matched to its case by index alone.
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const Case& c : cases)
        pairs.emplace_back(c.xsd, c.xml);
    std::vector<std::string> python;
    // Without the Python peer the list stays empty and the comparison goes on with libxml2 alone.
    try
    {
        python = QoXSSuitePeers::XmlschemaVerdicts(pairs);
    }
    catch (const std::exception& e)
    {
        std::cout << "  python3-xmlschema is not at hand: " << e.what() << "\n";
    }
    int ours = 0, libxml2 = 0, xmlschema = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        // A missing answer becomes \"-\", which is not \"1\" and would count as a refusal; for
        // that reason the summary prints \"-\" instead of the xmlschema count when the list is
        // empty.
        const std::string py = i < python.size() ? python[i] : "-";
        ours += c.ours == c.expectValid ? 1 : 0;
        libxml2 += (c.libxml2 == 1) == c.expectValid ? 1 : 0;
        xmlschema += (py == "1") == c.expectValid ? 1 : 0;
        // Compared with our verdict, not the suite's, so a case where all three agree against the
        // file name prints nothing.
        if ((c.libxml2 == 1) != c.ours || (!python.empty() && (py == "1") != c.ours))
            std::cout << "  " << c.xml.filename().string() << ": suite " << c.expectValid << ", ours "
                      << c.ours << ", libxml2 " << c.libxml2 << ", python3-xmlschema " << py << "\n";
    }
    std::cout << "[ NIST     ] " << cases.size()
              << " cases with pattern facets; the suite's answer given by ours " << ours << ", libxml2 "
              << libxml2 << ", python3-xmlschema "
              << (python.empty() ? std::string("-") : std::to_string(xmlschema)) << "\n";
    // Guards against a walk that finds hardly any files, which would otherwise pass without having
    // compared much.
    EXPECT_GT(cases.size(), 1000u);
}
} // namespace
