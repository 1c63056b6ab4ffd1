// Every valid XML 1.0 case of the conformance suite and every XML file of the ontology samples, read
// lazily, over memory and over a forward-only stream in windows of 7 units: depth-first walks (all
// children, and with fixed seeds random skips and restarts) meet what the same walk meets in the
// fully scanned tree built with blank text dropped.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/Libs/QoXMLScanner/src/PullWalkSupport.h"
#include "tests/Libs/xmldata/src/WindowedTestBuffer.h"
#include "tests/support/DecodedTestFile.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCollections.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoxmlscannerpullxmldatasuitetest
{
namespace
{
namespace fs = std::filesystem;

struct DeleteSuiteNode
{
    void operator()(QoXMLData* node) const { node->DeleteSelf(); }
};
using SuiteNode = std::unique_ptr<QoXMLData, DeleteSuiteNode>;

std::vector<fs::path> ValidXML10Cases(const fs::path& root)
{
    std::vector<fs::path> files;
    const std::regex test("<TEST\\b([^>]*)>");
    const std::regex attribute("([A-Z]+)=\"([^\"]*)\"");
    for (const QoXmlconfCollection& collection : QoReadXmlconfCollections(root))
    {
        const std::string& text = collection.wrappedText;
        for (std::sregex_iterator it(text.begin(), text.end(), test), end; it != end; ++it)
        {
            const std::string attributes = (*it)[1];
            std::string type, uri, version, recommendation;
            for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute), aEnd; a != aEnd;
                 ++a)
            {
                const std::string name = (*a)[1], value = (*a)[2];
                if (name == "TYPE")
                    type = value;
                else if (name == "URI")
                    uri = value;
                else if (name == "VERSION")
                    version = value;
                else if (name == "RECOMMENDATION")
                    recommendation = value;
            }
            if (type == "valid" && (version.empty() || version == "1.0") &&
                (recommendation.empty() || recommendation.rfind("XML1.0", 0) == 0))
                files.push_back(collection.file.parent_path() / uri);
        }
    }
    return files;
}

std::string WalkRecord(QoXMLData* document, std::mt19937* rng)
{
    std::u16string log;
    pullwalk::WalkChildren(document, log, rng, -1);
    return QoString(log.c_str()).ToUTF8String();
}

struct SuiteTally
{
    int compared = 0;
    int notScanned = 0;
};

// One text: the fully scanned tree against a pull document over memory (window 0) or in windows of
// the size given, walked in full and with three seeds.
void CompareWithFullTree(const std::u16string& text, const std::string& name, SuiteTally& tally,
                         std::initializer_list<uint64_t> windows = {0, 7}, uint32_t seeds = 3)
{
    QoXMLScannerDriver driver(false);
    SuiteNode full(driver.ParseStringToEntityDocument(text.c_str(), 1, false, nullptr, true));
    if (full == nullptr)
    {
        ++tally.notScanned;
        return;
    }
    ++tally.compared;
    for (uint64_t window : windows)
    {
        for (uint32_t seed = 0; seed <= seeds; ++seed)
        {
            std::mt19937 expectedRandom(seed), pulledRandom(seed);
            const std::string expected = WalkRecord(full.get(), seed == 0 ? nullptr : &expectedRandom);
            QoTextFrameBuffer buffer =
                window == 0
                    ? QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true))
                    : QoTextFrameBuffer(new WindowedTestBuffer<char16_t>(text, window, false));
            QoXMLScannerDriver pullDriver(false);
            SuiteNode pulled(pullDriver.CreatePullDocument(buffer, false));
            if (pulled == nullptr)
            {
                ADD_FAILURE() << name << ": the pull document does not open";
                return;
            }
            std::string record;
            try
            {
                record = WalkRecord(pulled.get(), seed == 0 ? nullptr : &pulledRandom);
            }
            catch (const QoXMLScannerError& error)
            {
                QoString message;
                error.GetMessageText(message);
                ADD_FAILURE() << name << " (window " << window << ", seed " << seed
                              << "): " << message.ToUTF8String();
                return;
            }
            if (record != expected)
            {
                ADD_FAILURE() << name << " (window " << window << ", seed " << seed << ")\nexpected:\n"
                              << expected << "\npulled:\n"
                              << record;
                return;
            }
        }
    }
}
} // namespace

TEST(QoXMLScannerPullXMLDataSuiteTest, ValidConformanceCasesWalkAsTheirFullyScannedTrees)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the conformance suite is not at " << root;
    SuiteTally tally;
    for (const fs::path& file : ValidXML10Cases(root))
    {
        std::u16string text;
        if (QoDecodeTestFile(file, text))
            CompareWithFullTree(text, file.string(), tally);
    }
    std::cout << "pulled and compared " << tally.compared << " valid cases; " << tally.notScanned
              << " not scanned by the full parse either\n";
    EXPECT_GT(tally.compared, 400);
}

// The ontology files are large: over memory and over the stream as two tests.
void CompareOntologies(uint64_t window, uint32_t seeds)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "ontologies";
    if (!fs::exists(root))
        GTEST_SKIP() << "the ontology samples are not at " << root;
    SuiteTally tally;
    for (const fs::directory_entry& entry : fs::directory_iterator(root))
    {
        const std::string extension = entry.path().extension().string();
        if (extension != ".rdf" && extension != ".owl" && extension != ".rdfs")
            continue;
        std::u16string text;
        if (QoDecodeTestFile(entry.path(), text))
            CompareWithFullTree(text, entry.path().string(), tally, {window}, seeds);
    }
    EXPECT_GT(tally.compared, 0);
    EXPECT_EQ(tally.notScanned, 0);
}

TEST(QoXMLScannerPullXMLDataSuiteTest, OntologyFilesInMemoryWalkAsTheirFullyScannedTrees)
{
    CompareOntologies(0, 3);
}

TEST(QoXMLScannerPullXMLDataSuiteTest, OntologyFilesStreamedInWindowsOfSevenWalkAsTheirFullyScannedTrees)
{
    // A restart over a stream reads the source again from its start: one seed keeps the test short.
    CompareOntologies(7, 1);
}

} // namespace qoxmlscannerpullxmldatasuitetest
