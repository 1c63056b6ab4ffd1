// The datatype set of the W3C schema suite (msMeta/DataTypes_w3c.xml over msData/datatypes), XML
// Schema 1.0 answers. Without the schema components, each schema is read for the simple types of its
// element and attribute declarations (built-in types, and restrictions of them with facets); every
// element and attribute of an instance whose name is declared with such a type is checked through
// the datatypes, as the components will check it. Groups that need more are counted by cause:
// schema validity (legal facet values and the like), lists, unions, xsi:type and
// names declared with two different types.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSDatatypeTestSupport.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuiteSchema.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace QoXSDatatypeTestSupport;
using namespace QoXSSuite;

namespace
{
TEST(QoXSDatatypeMSSuiteTest, InstancesOfTheDatatypeSet)
{
    const fs::path meta = fs::path(QO_TESTDATA_DIR) / "xsdtests" / "msMeta" / "DataTypes_w3c.xml";
    if (!fs::exists(meta))
        GTEST_SKIP() << "the suite is not at " << meta;
    Document metadata = Load(meta);
    ASSERT_NE(metadata, nullptr);
    std::map<std::string, int> causes;
    int agreed = 0, schemaTests = 0;
    std::vector<std::string> differ;
    std::map<fs::path, std::unique_ptr<SchemaReading>> readings;
    for (QoXMLData* group : Elements(Root(metadata)))
    {
        if (LocalName(group) != u"testGroup")
            continue;
        QoXMLData* schemaTest = nullptr;
        std::vector<QoXMLData*> instanceTests;
        for (QoXMLData* e : Elements(group))
            if (LocalName(e) == u"schemaTest")
                schemaTest = e;
            else if (LocalName(e) == u"instanceTest")
                instanceTests.push_back(e);
        if (schemaTest == nullptr)
            continue;
        ++schemaTests;
        const std::u16string schemaExpected = Expected(schemaTest);
        const fs::path schemaFile = meta.parent_path() / Narrow(Href(schemaTest, u"schemaDocument").c_str());
        for (QoXMLData* test : instanceTests)
        {
            const std::u16string expected = Expected(test);
            if (expected.empty())
            {
                ++causes["XML Schema 1.1 only"];
                continue;
            }
            if (schemaExpected != u"valid")
            {
                ++causes["the schema itself is invalid"];
                continue;
            }
            auto& reading = readings[schemaFile];
            if (!reading)
                reading = ReadSchema(schemaFile);
            if (!reading->unsupported.empty())
            {
                ++causes[reading->unsupported];
                continue;
            }
            const fs::path instanceFile =
                meta.parent_path() / Narrow(Href(test, u"instanceDocument").c_str());
            Document instance = Load(instanceFile);
            if (instance == nullptr)
            {
                ++causes["instances the parser refuses"];
                continue;
            }
            std::string cause;
            const bool valid = CheckInstance(Root(instance), *reading, cause);
            if (!cause.empty())
            {
                ++causes[cause];
                continue;
            }
            if (valid == (expected == u"valid"))
                ++agreed;
            else
                differ.push_back(instanceFile.filename().string() + " (" + Narrow(expected.c_str()) + ")");
        }
    }
    CompiledPatterns().clear();
    std::cout << "[ msData   ] " << schemaTests
              << " schema tests wait for the schema components; instance tests: " << agreed << " agree, "
              << differ.size() << " differ\n";
    for (const auto& [cause, count] : causes)
        std::cout << "[ msData   ]   " << count << " x " << cause << "\n";
    // Deliberate differences from the suite's answers, each still applying.
    const std::map<std::string, const char*> known = {
        {"time016.xml (invalid)", "'13:20:60': leap seconds are accepted"},
        {"gMonth_pattern001.xml (invalid)", "'--03--': the older form of gMonth is accepted"},
    };
    for (const std::string& d : differ)
        EXPECT_TRUE(known.count(d)) << d;
    for (const auto& [name, reason] : known)
        EXPECT_NE(std::find(differ.begin(), differ.end(), name), differ.end())
            << name << " no longer differs";
    EXPECT_GT(agreed, 1000);
}
} // namespace
