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
#include "tests/support/XmlconfCases.h"

namespace
{
namespace fs = std::filesystem;

// Has the variadic signature that libxml2 expects of its message callbacks, and discards what it
// is given.
void ValiditySuiteQuiet(void*, const char*, ...) {}

// libxml2 with the DTD loaded and validity checked, nothing fetched from the network.
bool ValiditySuiteLibxml2Valid(const fs::path& file)
{
    // A context of its own is needed because the verdict is left in it, not in the returned
    // document.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    // Quiet: the verdict is all that is wanted.
    context->vctxt.error = ValiditySuiteQuiet;
    context->vctxt.warning = ValiditySuiteQuiet;
    xmlDocPtr doc = xmlCtxtReadFile(context, file.string().c_str(), nullptr,
                                    XML_PARSE_DTDVALID | XML_PARSE_DTDLOAD | XML_PARSE_NONET |
                                        XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A well-formed but invalid document still gives a tree, so a non-null doc alone is not
    // enough. The flag has to be read before the context is freed.
    const bool valid = doc != nullptr && context->valid != 0;
    // The tree is not released with the context, so both are freed; xmlFreeDoc accepts null.
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return valid;
}

// Judges each case three ways: by the suite's type, by our validator and by libxml2. Only a
// rejected valid case, or an empty list, fails the test; other disagreements are counted and
// printed. It returns void because GTEST_SKIP returns from the function it stands in.
void ValiditySuiteRun(const char* folder)
{
    const fs::path root = fs::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!fs::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the W3C XML conformance suite is not in " << root;
    xmlSetGenericErrorFunc(nullptr, ValiditySuiteQuiet);
    std::vector<QoXmlconfCase> cases;
    // Keeps just the types that carry a validity verdict; not-well-formed and other cases are
    // passed over.
    for (QoXmlconfCase& test : QoReadXmlconfCases(root, folder))
        if (test.type == "valid" || test.type == "invalid")
            cases.push_back(std::move(test));
    size_t validRejected = 0;
    size_t agreeWithSuite = 0;
    size_t agreeWithPeer = 0;
    std::map<std::string, std::vector<std::string>> wrong;
    using V = QoXMLVal_XMLValidator_1_0;
    for (const QoXmlconfCase& test : cases)
    {
        QoXMLFileStorage storage(nullptr, nullptr, nullptr, &QoIODefaultEventHandler::Instance());
        QoXMLValidator facade(&storage, 52);
        const QoString location = QoString::FromUTF8(test.file.string());
        QoSymbol error;
        QoXMLData* node = facade.LoadDocument(nullptr, location.c_str(), QoXMLValidator::KindXMLDocument,
                                              error, false, nullptr);
        // Stands as the cause unless the document loads and the validator then throws, which
        // replaces it.
        std::string cause = "not loaded";
        bool ok = false;
        if (node != nullptr)
        {
            V validator(&facade, QoSymbol());
            try
            {
                // A fault is reported by throwing the record, so the next line is reached only
                // when nothing was found.
                validator.ValidateNode(node, V::FlagDTD | V::FlagInstance | V::FlagValidity);
                ok = true;
            }
            catch (const QoXMLValidatorException& record)
            {
                cause = std::to_string(record.kind) + " " +
                        (record.clause ? QoString(record.clause).ToUTF8String() : std::string());
                // The value is added only for valid cases, where it helps to find the wrong
                // rejection. For invalid ones it would split one cause into many groups.
                if (test.type == "valid" && record.value.c_str() != nullptr)
                    cause += " '" + QoString(record.value.c_str()).ToUTF8String() + "'";
            }
        }
        const bool expected = test.type == "valid";
        const bool peer = ValiditySuiteLibxml2Valid(test.file);
        // The comparisons add 0 or 1. For an invalid case that we accept and libxml2 rejects, none
        // of the three counters moves.
        agreeWithSuite += ok == expected;
        validRejected += expected && !ok;
        agreeWithPeer += ok == peer;
        const std::string name = fs::relative(test.file, root).string();
        // Disagreement with the suite takes precedence and notes whether libxml2 sides with us.
        // The second branch is reached only when we match the suite and libxml2 does not.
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
    // Accepted invalid cases are not asserted here; they show only in the printed list.
    EXPECT_EQ(validRejected, 0u) << "every valid case is accepted";
}
} // namespace

// One test per suite folder, so that a failure or a skip is reported for that folder alone.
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
