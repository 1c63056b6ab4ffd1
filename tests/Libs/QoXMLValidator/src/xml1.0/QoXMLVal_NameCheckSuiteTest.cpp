// The name checks of the XML 1.0 validator beside libxml2's, on every element, attribute and
// processing-instruction name of the conformance suite's documents.

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoString.h"
#include "tests/support/TestPaths.h"

namespace
{
// Swallows libxml2's messages. The variadic signature is the one xmlSetGenericErrorFunc expects.
void QuietSuiteParser(void*, const char*, ...) {}

// Siblings are handled by the loop and children by recursion, so the call depth follows the depth
// of the document, not its width. The set keeps one copy of a name however often it occurs.
void CollectSuiteNames(xmlNode* node, std::set<std::string>& names)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE || node->type == XML_PI_NODE)
        {
            std::string name = reinterpret_cast<const char*>(node->name);
            // libxml2 stores the local name and the prefix separately, so the name as written has
            // to be put together again. A default namespace has a null prefix and adds nothing.
            if (node->ns != nullptr && node->ns->prefix != nullptr)
                name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
            names.insert(name);
        }
        if (node->type == XML_ELEMENT_NODE)
        {
            // Namespace declarations are not in this list, as libxml2 keeps them in nsDef, so
            // names such as xmlns:p are not collected.
            for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
            {
                std::string name = reinterpret_cast<const char*>(attribute->name);
                if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
                    name = reinterpret_cast<const char*>(attribute->ns->prefix) + (":" + name);
                names.insert(name);
            }
            CollectSuiteNames(node->children, names);
        }
    }
}

// The flags are set anew on each call because one validator serves both kinds of check. With the
// namespaces flag the result is held against libxml2's qualified name check, where a name like
// a:b:c with two colons is refused. Only a validator exception counts as a refusal; any other one
// goes on to the test.
bool OursAccepts(QoXMLVal_XMLValidator_1_0& validator, const std::u16string& name, bool namespaces)
{
    validator.SetFlags(namespaces ? uint32_t(QoXMLVal_XMLValidator_1_0::FlagNamespaces) : 0u);
    try
    {
        validator.CheckName(name.c_str(), static_cast<long long>(name.size()));
        return true;
    }
    catch (const QoXMLValidatorException&)
    {
        return false;
    }
}

TEST(XMLValidatorNamesBesideLibxml2, SuiteNamesAgree)
{
    const std::filesystem::path root = std::filesystem::path(QO_TESTDATA_DIR) / "xmlconf";
    if (!std::filesystem::exists(root / "xmlconf.xml"))
        GTEST_SKIP() << "the XML conformance suite is not in " << root;
    std::set<std::string> names;
    // The handler is a global setting of libxml2, so it is put back after the loop by passing
    // null, which restores the default.
    xmlSetGenericErrorFunc(nullptr, QuietSuiteParser);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        xmlDoc* doc = xmlReadFile(entry.path().c_str(), nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // The suite contains documents that are malformed on purpose. Those that yield no tree
        // contribute no names.
        if (doc == nullptr)
            continue;
        CollectSuiteNames(doc->children, names);
        xmlFreeDoc(doc);
    }
    xmlSetGenericErrorFunc(nullptr, nullptr);
    // Guards against passing on an almost empty set, for instance if the suite were incomplete or
    // hardly any document could be parsed.
    ASSERT_GT(names.size(), 500u);

    QoXMLValidator facade(nullptr, 52);
    QoXMLVal_XMLValidator_1_0 validator(&facade, QoSymbol());
    size_t asciiDifferences = 0;
    size_t otherDifferences = 0;
    for (const std::string& name : names)
    {
        const auto* text = reinterpret_cast<const xmlChar*>(name.c_str());
        // Our validator takes UTF-16 while libxml2 takes the UTF-8 bytes, so the same name is kept
        // in both forms.
        const QoString wide = QoString::FromUTF8(name);
        const std::u16string name16(wide.View());
        // In UTF-8 each byte of a character outside ASCII has its top bit set, so one such byte is
        // enough to put the name in the other group.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
        // xmlValidateName returns 0 for a valid name, and its second argument 0 allows no
        // surrounding blanks. What is compared is the verdict, so a name that both sides refuse
        // counts as agreement.
        const bool nameAgrees = OursAccepts(validator, name16, false) == (xmlValidateName(text, 0) == 0);
        const bool qnameAgrees = OursAccepts(validator, name16, true) == (xmlValidateQName(text, 0) == 0);
        if (nameAgrees && qnameAgrees)
            continue;
        // Only ASCII names make the test fail. Differences elsewhere are counted and printed.
        if (ascii)
        {
            ++asciiDifferences;
            ADD_FAILURE() << "names differ on " << name;
        }
        else
        {
            // The character tables of the fifth edition against the older ones libxml2 keeps here.
            ++otherDifferences;
        }
    }
    EXPECT_EQ(asciiDifferences, 0u);
    RecordProperty("names", static_cast<int>(names.size()));
    RecordProperty("non_ascii_differences", static_cast<int>(otherDifferences));
    std::printf("suite names: %zu, differences outside ASCII (name tables): %zu\n", names.size(),
                otherDifferences);
}
} // namespace
