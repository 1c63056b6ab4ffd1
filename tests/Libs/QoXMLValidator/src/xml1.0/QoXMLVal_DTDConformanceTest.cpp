// The W3C XML conformance suite through the facade with DTD processing, validity off: valid and
// invalid documents must be accepted, not-well-formed ones rejected. Every case that goes the other
// way must be one of the known differences listed below with its cause; a new one, or a listed one
// that no longer happens, fails.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

namespace
{
namespace fs = std::filesystem;

// A known difference: the case (relative to the suite; a final '*' stands for any ending), what
// happened ("accepted <type>" or "rejected: <kind> <clause>", the record that decided) and why.
struct DTDSuiteKnown
{
    const char* file;
    const char* what;
    const char* cause;
};

const DTDSuiteKnown kDTDSuiteKnown[] = {
    // Well-formedness faults that go unnoticed.
    {"xmltest/not-wf/sa/168.xml", "accepted not-wf",
     "a UTF-8 sequence for a surrogate is decoded, not refused"},
    {"xmltest/not-wf/sa/169.xml", "accepted not-wf",
     "a UTF-8 sequence for a surrogate is decoded, not refused"},
    {"xmltest/not-wf/sa/170.xml", "accepted not-wf",
     "a UTF-8 sequence for a code point beyond U+10FFFF is decoded, not refused"},
    {"ibm/not-wf/P02/ibm02n30.xml", "accepted not-wf",
     "a UTF-8 sequence for a surrogate is decoded, not refused"},
    {"ibm/not-wf/P02/ibm02n31.xml", "accepted not-wf",
     "a UTF-8 sequence for a surrogate is decoded, not refused"},
    {"eduni/errata-2e/E27.xml", "accepted not-wf",
     "a UTF-8 sequence for a surrogate is decoded, not refused"},
    {"eduni/errata-2e/E61.xml", "accepted not-wf",
     "a document in UTF-8 that declares UTF-16 is read as UTF-8"},
    {"eduni/misc/008.xml", "accepted not-wf",
     "a document in UTF-16 that declares UTF-8 is read by its byte order mark"},
    // Invalid documents that the run refuses as not well-formed.
    {"xmltest/invalid/005.xml", "rejected: 5 ",
     "a declaration split across parameter entities is a production error"},
    {"xmltest/invalid/006.xml", "rejected: 5 ",
     "a declaration split across parameter entities is a production error"},
    {"xmltest/invalid/not-sa/022.xml", "rejected: 5 ",
     "a conditional section split across parameter entities is a production error"},
    {"eduni/errata-2e/E14.xml", "rejected: 5 ",
     "a declaration split across parameter entities is a production error"},
    // The run checks the namespace constraints, which these XML 1.0 cases (NAMESPACE="no") need not meet.
    {"xmltest/valid/sa/012.xml", "rejected: 53 QName", "the name ':' is no qualified name"},
    {"oasis/p04pass1.xml", "rejected: 53 NCName", "names with colons in places that namespaces forbid"},
    {"oasis/p05pass1.xml", "rejected: 53 NCName", "names with colons in places that namespaces forbid"},
    {"eduni/errata-4e/*", "rejected: 53 NCName", "names that the namespace constraints refuse"},
    {"eduni/errata-4e/*", "rejected: 53 QName", "names that the namespace constraints refuse"},
    {"eduni/errata-4e/ibm05v05.xml", "rejected: 50 entity", "an entity name with a colon"},
    // Names and versions of later editions.
    {"eduni/errata-4e/*", "rejected: 15 Name", "a fifth-edition name character"},
    {"eduni/errata-4e/008.xml", "rejected: 15 VersionNum", "version 1.7: only version 1.0 is validated"},
    {"eduni/errata-2e/E50.xml", "rejected: scanner", "an XML 1.1 document (NEL line ends)"},
};

bool DTDSuiteKnownMatches(const DTDSuiteKnown& entry, const std::string& name, const std::string& what)
{
    const std::string file = entry.file;
    const bool fileMatches = !file.empty() && file.back() == '*'
                                 ? name.compare(0, file.size() - 1, file, 0, file.size() - 1) == 0
                                 : name == file;
    return fileMatches && what == entry.what;
}

void DTDSuiteRun(const char* folder)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << root;
    std::vector<QoXmlconfCase> cases;
    for (QoXmlconfCase& test : QoReadXmlconfCases(root, folder))
        if (test.type == "valid" || test.type == "invalid" || test.type == "not-wf")
            cases.push_back(std::move(test));
    size_t accepted = 0;
    size_t rejected = 0;
    std::set<const DTDSuiteKnown*> seen;
    std::map<std::string, std::vector<std::string>> listed; // by cause
    for (const QoXmlconfCase& test : cases)
    {
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&storage, 52);
        const QoString location = QoString::FromUTF8(test.file.string());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        std::string cause = "scanner";
        bool ok = node != nullptr;
        if (ok)
        {
            facade.Validate(node, false, false, false);
            if (const QoXMLValidatorException* record = facade.GetCurrentException();
                record && record->kind != 0)
            {
                ok = false;
                cause = std::to_string(record->kind) + " " +
                        (record->clause ? QoString(record->clause).ToUTF8String() : std::string());
            }
        }
        (ok ? accepted : rejected)++;
        const bool expected = test.type != "not-wf";
        if (ok == expected)
            continue;
        const std::string name = fs::relative(test.file, root).string();
        const std::string what = expected ? "rejected: " + cause : "accepted " + test.type;
        const DTDSuiteKnown* known = nullptr;
        for (const DTDSuiteKnown& entry : kDTDSuiteKnown)
            if (known == nullptr && DTDSuiteKnownMatches(entry, name, what))
                known = &entry;
        if (known == nullptr)
        {
            ADD_FAILURE() << name << ": a new difference: " << what;
            continue;
        }
        seen.insert(known);
        listed[what + ": " + known->cause].push_back(name);
    }
    for (const DTDSuiteKnown& entry : kDTDSuiteKnown)
        if (std::string(entry.file).rfind(std::string(folder) + "/", 0) == 0 && seen.count(&entry) == 0)
            ADD_FAILURE() << entry.file << ": the listed difference (" << entry.what << ": " << entry.cause
                          << ") no longer happens";
    std::cout << "[ xmlconf  ] " << folder << ": " << cases.size() << " cases, " << accepted << " accepted, "
              << rejected << " rejected\n";
    QoXmlconfPrintListedByCause(listed);
    EXPECT_GT(cases.size(), 0u);
}
} // namespace

TEST(XmlconfDTDXmltest, ValidatedCases)
{
    DTDSuiteRun("xmltest");
}
TEST(XmlconfDTDSun, ValidatedCases)
{
    DTDSuiteRun("sun");
}
TEST(XmlconfDTDOasis, ValidatedCases)
{
    DTDSuiteRun("oasis");
}
TEST(XmlconfDTDIbm, ValidatedCases)
{
    DTDSuiteRun("ibm");
}
TEST(XmlconfDTDEduni, ValidatedCases)
{
    DTDSuiteRun("eduni");
}

// Cases refused where the text stands: a U+0000 in a document (UTF-16 and UTF-8) is a character no
// document may hold, refused by the scanner at its position; a text declaration at the start of an
// internal entity's replacement text is refused as an XML declaration there is. libxml2 refuses them
// as well.
TEST(XmlconfDTDCases, ZeroUnitsAndTextDeclarationsInReplacementTextsAreRefused)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << root;
    struct Row
    {
        const char* file;
        const char* loadError; // the start of the load's error; null when the validation refuses it
    };
    const Row rows[] = {
        {"oasis/p02fail1.xml", "Well-formedness violation: Character #x0000 is grammatically unexpected"},
        {"ibm/not-wf/P02/ibm02n01.xml",
         "Well-formedness violation: Character #x0000 is grammatically unexpected"},
        {"xmltest/not-wf/sa/153.xml", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        const fs::path file = root / row.file;
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&storage, 52);
        const QoString location = QoString::FromUTF8(file.string());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        const std::string errorText = error.c_str() ? QoString(error.c_str()).ToUTF8String() : std::string();
        if (row.loadError != nullptr)
        {
            EXPECT_EQ(node, nullptr);
            EXPECT_EQ(errorText.rfind(row.loadError, 0), 0u) << errorText;
        }
        else
        {
            ASSERT_NE(node, nullptr) << errorText;
            facade.Validate(node, false, false, false);
            const QoXMLValidatorException* record = facade.GetCurrentException();
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->kind, k_XMLWFC_XMLProduction);
            EXPECT_EQ(QoString(record->clause ? record->clause : u"").ToUTF8String(), "reparse");
        }
        xmlDocPtr peer =
            xmlReadFile(file.string().c_str(), nullptr,
                        XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        EXPECT_EQ(peer, nullptr) << "libxml2 reads it";
        xmlFreeDoc(peer);
    }
}
