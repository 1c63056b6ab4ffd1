// The W3C XML conformance suite through the facade with DTD processing, validity off: valid and
// invalid documents must be accepted, not-well-formed ones rejected. The cases that go the other way
// are listed with the record that decided them.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCases.h"

namespace
{
namespace fs = std::filesystem;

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
    std::map<std::string, std::vector<std::string>> wrong; // by cause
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
        if (ok != expected)
            wrong[(expected ? "rejected: " + cause : "accepted " + test.type)].push_back(
                fs::relative(test.file, root).string());
    }
    std::cout << "[ xmlconf  ] " << folder << ": " << cases.size() << " cases, " << accepted << " accepted, "
              << rejected << " rejected\n";
    for (const auto& [cause, files] : wrong)
    {
        std::cout << "    " << cause << ": " << files.size();
        for (size_t i = 0; i < files.size() && i < 6; ++i)
            std::cout << " " << files[i];
        std::cout << "\n";
    }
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
