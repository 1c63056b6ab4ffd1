#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValEntityPool.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValSchemaHints.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValStartup.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/infoset/QoXMLValInfoset_PSVI.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaComponent.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "tests/Libs/QoXMLValidator/src/datatypes/QoXSSuitePeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/ValidatorStartup.h"

// The NIST datatype instances as a user's documents: each read by a facade of its own and validated
// with its xsi:schemaLocation hint, which loads the schema beside it, and its verdict held against the
// one its file name gives (SV-IV valid, SV-II invalid). The differences are those of the value-level
// test and share its list. Beside stand libxml2 (against the schema the name gives, compiled once per
// schema) and Xerces-C (SAX2Count -v=always -f over the folder's list, one process, through the hints).
namespace nistinstances
{
namespace fs = std::filesystem;

struct NISTDifference
{
    const char* instance;
    const char* cause;
};

const NISTDifference nistDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeNISTKnown.inc"
};

// NISTXML-SV-XX-rest-K.xml is an instance of NISTSchema-SV-XX-rest.xsd beside it.
fs::path SchemaOf(const fs::path& instance)
{
    std::string stem = instance.stem().string();
    stem = stem.substr(std::string("NISTXML-").size());
    return instance.parent_path() / ("NISTSchema-" + stem.substr(0, stem.rfind('-')) + ".xsd");
}

class NISTInstances : public ::testing::Test, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override { RestartValidatorWithXMLSchemaValidator(); }
    void TearDown() override { RestartValidator(); }

    // The verdict of a fresh facade over the folder's file store: 1 valid, 0 its value refused
    // (cvc-type 3.1.3), -1 anything else (not loaded, another error, or valid without the hinted schema
    // typing the document element), which no file name expects; record says why it is not 1.
    int Verdict(const fs::path& instance, std::string& record)
    {
        QoXMLValidator user(&userStorage, 52);
        const std::u16string location = SchemaU16(instance.string());
        QoSymbol error;
        QoXMLData* node = user.LoadDocument(nullptr, location.c_str(), 1, error, false, nullptr);
        if (node == nullptr)
        {
            record = "not loaded";
            return -1;
        }
        if (node->GetStore())
            node->GetStore()->SetInfosetBuilt(false);
        user.Validate(node, false, true, false);
        if (user.HasError())
        {
            const QoXMLValidatorException* e = user.GetCurrentException();
            record = std::to_string(e->kind) + " " + SchemaU8(e->clause) + " " + SchemaU8(e->value.c_str());
            return e->kind == k_Schema_cvc_type && SchemaU8(e->clause) == "3.1.3" ? 0 : -1;
        }
        // Valid only as the hinted schema's document: its element typed by the schema's own type.
        QoXMLData* root = node->GetFirstChildElement();
        QoSymbol psvi;
        if (root)
            GetElementPSVI(psvi, QoInfoset_InformationItem::FromElementNode(root));
        const auto* e = dynamic_cast<QoXMLValInfoset_ElementPSVIImpl*>(psvi.GetPointer());
        const auto* type =
            e ? dynamic_cast<QoXMLVal_SchemaComponentImpl*>(
                    e->GetProperty(QoXMLValInfoset_ElementPSVIImpl::PropertyTypeDefinition).GetPointer())
              : nullptr;
        if (type == nullptr ||
            SchemaU8(type->GetTargetNamespace().c_str()) != SchemaU8(root->GetNamespaceURI()))
        {
            record = "valid, but its document element is not typed by the hinted schema";
            return -1;
        }
        return 1;
    }

    TempFolder folder;
    // One for the folder: every instance is a document of its own in it. The entity pool keeps the
    // schemas it compiled for the folder, as the program's does; each validation is a run of its own.
    QoXMLFileStorage userStorage{nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance()};
};

TEST_P(NISTInstances, InstancesThroughTheirHintsAgainstTheFileNamesAndTwoPeers)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xsdtests" / "nistData" / GetParam();
    if (!fs::exists(root))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the NIST sets are not here: " << root;
    }
    if (access("/usr/bin/SAX2Count", X_OK) != 0)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "SAX2Count (libxerces-c-samples) is not installed";
    }
    std::vector<fs::path> instances;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".xml")
            instances.push_back(entry.path());
    std::sort(instances.begin(), instances.end());
    ASSERT_FALSE(instances.empty()) << root;
    std::map<std::string, std::string> known;
    for (const NISTDifference& k : nistDifferences)
        known[k.instance] = k.cause;

    std::vector<bool> expectations;
    std::vector<int> project;
    std::set<std::string> names, differing;
    std::map<std::string, size_t> byCause;
    for (const fs::path& instance : instances)
    {
        const std::string name = instance.filename().string();
        names.insert(name);
        const bool expected = name.rfind("NISTXML-SV-IV-", 0) == 0;
        ASSERT_TRUE(expected || name.rfind("NISTXML-SV-II-", 0) == 0) << name << ": no verdict in its name";
        expectations.push_back(expected);
        std::string record;
        const int verdict = Verdict(instance, record);
        project.push_back(verdict);
        if (verdict == (expected ? 1 : 0))
            continue;
        differing.insert(name);
        ++byCause[known.count(name) ? known[name] : "unlisted"];
        EXPECT_TRUE(known.count(name))
            << name << ": expected " << (expected ? "valid" : "invalid") << ", not listed (" << record << ")";
    }
    for (const auto& [name, cause] : known)
        if (names.count(name))
        {
            EXPECT_TRUE(differing.count(name))
                << name << " (" << cause << ") now agrees: take it off the list";
        }

    std::vector<int> libxml2;
    {
        QoXSSuitePeers::QuietLibxml2 quiet;
        QoXSSuitePeers::Libxml2Schema schema;
        for (const fs::path& instance : instances)
            libxml2.push_back(schema.Validates(SchemaOf(instance), instance));
    }
    std::vector<std::string> files;
    for (const fs::path& instance : instances)
        files.push_back(instance.string());
    const std::vector<int> xerces = QoSchemaPeers::SAX2CountValidates(files, folder / "sax2count-list.txt");
    size_t libxml2Right = 0, xercesRight = 0;
    std::vector<std::string> departures;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const int expected = expectations[i] ? 1 : 0;
        libxml2Right += libxml2[i] == expected;
        xercesRight += xerces[i] == expected;
        EXPECT_GE(xerces[i], 0) << instances[i] << ": SAX2Count gave no verdict";
        if (libxml2[i] != project[i] || xerces[i] != project[i])
            departures.push_back(instances[i].filename().string() + " (project " +
                                 std::to_string(project[i]) + ", xmllint " + std::to_string(libxml2[i]) +
                                 ", SAX2Count " + std::to_string(xerces[i]) + ")");
    }

    std::cout << GetParam() << ": " << instances.size() << " instances through their hints\n"
              << "  | cases | expected valid | project | xmllint | SAX2Count |\n"
              << "  | " << instances.size() << " | "
              << std::count(expectations.begin(), expectations.end(), true) << " | "
              << instances.size() - differing.size() << " | " << libxml2Right << " | " << xercesRight
              << " |\n";
    for (const auto& [cause, count] : byCause)
        std::cout << "  " << cause << ": " << count << "\n";
    for (const std::string& departure : departures)
        std::cout << "  a peer differs from the project: " << departure << "\n";
}

std::string FolderName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Four suites of about 2,500 instances each and the unions, so that ctest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Strings, NISTInstances,
                         ::testing::Values("atomic/ID", "atomic/NCName", "atomic/NMTOKEN", "atomic/Name",
                                           "atomic/QName", "atomic/anyURI", "atomic/base64Binary",
                                           "atomic/boolean", "atomic/hexBinary", "atomic/language",
                                           "atomic/normalizedString", "atomic/string", "atomic/token"),
                         FolderName);
INSTANTIATE_TEST_SUITE_P(Integers, NISTInstances,
                         ::testing::Values("atomic/int", "atomic/integer", "atomic/long",
                                           "atomic/negativeInteger", "atomic/nonNegativeInteger",
                                           "atomic/nonPositiveInteger", "atomic/positiveInteger"),
                         FolderName);
INSTANTIATE_TEST_SUITE_P(Numbers, NISTInstances,
                         ::testing::Values("atomic/byte", "atomic/decimal", "atomic/double", "atomic/float",
                                           "atomic/short", "atomic/unsignedByte", "atomic/unsignedInt",
                                           "atomic/unsignedLong", "atomic/unsignedShort"),
                         FolderName);
INSTANTIATE_TEST_SUITE_P(Dates, NISTInstances,
                         ::testing::Values("atomic/date", "atomic/dateTime", "atomic/duration", "atomic/gDay",
                                           "atomic/gMonth", "atomic/gMonthDay", "atomic/gYear",
                                           "atomic/gYearMonth", "atomic/time"),
                         FolderName);
INSTANTIATE_TEST_SUITE_P(Unions, NISTInstances, ::testing::Values("union"), FolderName);
} // namespace nistinstances
