// The valid and invalid cases of the W3C XML conformance suite, loaded through the facade and
// validated with validity checks on, beside libxml2 validating against the same DTD. Valid cases
// must be accepted, invalid ones rejected; disagreements are listed by cause.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Libs/QoXMLValidator/src/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/store/QoXMLFileStorage.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XmlconfCollections.h"

namespace
{
namespace fs = std::filesystem;

struct ValiditySuiteCase
{
    fs::path file;
    std::string type;
};

std::string ValiditySuiteAttribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

void ValiditySuiteCollect(xmlNode* node, const fs::path& base, std::vector<ValiditySuiteCase>& cases)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (std::string(reinterpret_cast<const char*>(node->name)) == "TEST")
        {
            const std::string type = ValiditySuiteAttribute(node, "TYPE");
            const std::string recommendation = ValiditySuiteAttribute(node, "RECOMMENDATION");
            const std::string edition = ValiditySuiteAttribute(node, "EDITION");
            const bool other = recommendation.find("1.1") != std::string::npos ||
                               recommendation.find("NS") != std::string::npos ||
                               (!edition.empty() && edition.find('5') == std::string::npos);
            if (!other && (type == "valid" || type == "invalid"))
                cases.push_back({base / ValiditySuiteAttribute(node, "URI"), type});
        }
        ValiditySuiteCollect(node->children, base, cases);
    }
}

void ValiditySuiteQuiet(void*, const char*, ...) {}

// libxml2 with the DTD loaded and validity checked, nothing fetched from the network.
bool ValiditySuiteLibxml2Valid(const fs::path& file)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    // Quiet: the verdict is all that is wanted.
    context->vctxt.error = ValiditySuiteQuiet;
    context->vctxt.warning = ValiditySuiteQuiet;
    xmlDocPtr doc = xmlCtxtReadFile(context, file.string().c_str(), nullptr,
                                    XML_PARSE_DTDVALID | XML_PARSE_DTDLOAD | XML_PARSE_NONET |
                                        XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool valid = doc != nullptr && context->valid != 0;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return valid;
}

void ValiditySuiteRun(const char* folder)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << root;
    xmlSetGenericErrorFunc(nullptr, ValiditySuiteQuiet);
    std::vector<ValiditySuiteCase> cases;
    for (const QoXmlconfCollection& collection : QoReadXmlconfCollections(root))
    {
        if (collection.file.string().find(std::string("/") + folder + "/") == std::string::npos)
            continue;
        xmlDoc* doc =
            xmlReadMemory(collection.wrappedText.data(), static_cast<int>(collection.wrappedText.size()),
                          nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc == nullptr)
            continue;
        ValiditySuiteCollect(xmlDocGetRootElement(doc), collection.file.parent_path(), cases);
        xmlFreeDoc(doc);
    }
    size_t validRejected = 0;
    size_t agreeWithSuite = 0;
    size_t agreeWithPeer = 0;
    std::map<std::string, std::vector<std::string>> wrong;
    using V = QoXMLVal_XMLValidator_1_0;
    for (const ValiditySuiteCase& test : cases)
    {
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&storage, 52);
        const QoString location = QoString::FromUTF8(test.file.string());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        std::string cause = "not loaded";
        bool ok = false;
        if (node != nullptr)
        {
            V validator(&facade, QoSymbol());
            try
            {
                validator.ValidateNode(node, V::FlagDTD | V::FlagInstance | V::FlagValidity);
                ok = true;
            }
            catch (const QoXMLValidatorException& record)
            {
                cause = std::to_string(record.kind) + " " +
                        (record.clause ? QoString(record.clause).ToUTF8String() : std::string());
                if (test.type == "valid" && record.value.c_str() != nullptr)
                    cause += " '" + QoString(record.value.c_str()).ToUTF8String() + "'";
            }
        }
        const bool expected = test.type == "valid";
        const bool peer = ValiditySuiteLibxml2Valid(test.file);
        agreeWithSuite += ok == expected;
        validRejected += expected && !ok;
        agreeWithPeer += ok == peer;
        const std::string name = fs::relative(test.file, root).string();
        if (ok != expected)
            wrong[(expected ? "valid rejected: " + cause : "invalid accepted") +
                  (peer == ok ? " (libxml2 agrees with us)" : "")]
                .push_back(name);
        else if (ok != peer)
            wrong[std::string("libxml2 differs, suite agrees with us: ") + (ok ? "we accept" : cause)]
                .push_back(name);
    }
    std::cout << "[ validity ] " << folder << ": " << cases.size() << " valid and invalid cases, "
              << agreeWithSuite << " as the suite says, " << agreeWithPeer << " as libxml2 judges\n";
    for (const auto& [cause, files] : wrong)
    {
        std::cout << "    " << cause << ": " << files.size();
        for (size_t i = 0; i < files.size() && i < 5; ++i)
            std::cout << " " << files[i];
        std::cout << "\n";
    }
    EXPECT_GT(cases.size(), 0u);
    EXPECT_EQ(validRejected, 0u) << "every valid case is accepted";
}
} // namespace

TEST(XmlconfValidityXmltest, ValidAndInvalidCases)
{
    ValiditySuiteRun("xmltest");
}
TEST(XmlconfValiditySun, ValidAndInvalidCases)
{
    ValiditySuiteRun("sun");
}
TEST(XmlconfValidityOasis, ValidAndInvalidCases)
{
    ValiditySuiteRun("oasis");
}
TEST(XmlconfValidityIbm, ValidAndInvalidCases)
{
    ValiditySuiteRun("ibm");
}
