#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// The schema tests of the W3C sets on model groups, named groups and wildcards beside libxml2's
// schema compiler, Xerces-C (DOMCount) and python3-xmlschema. Every case where the project and the
// expected answer differ is listed with its cause; an unlisted or vanished one fails.
namespace groupsuite
{
struct SchemaCase
{
    std::string name;
    std::vector<std::string> documents;
    bool expectedValid;
};

std::string Attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

bool Named(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name;
}

// The XML Schema 1.0 schema tests of a metadata file: 1.1-only groups and tests left out, the 1.0
// answer taken where there are two.
std::vector<SchemaCase> ReadSchemaCases(const std::string& metadata)
{
    std::vector<SchemaCase> cases;
    xmlDocPtr doc =
        xmlReadFile(metadata.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return cases;
    const std::filesystem::path folder = std::filesystem::path(metadata).parent_path();
    for (xmlNodePtr group = xmlDocGetRootElement(doc)->children; group; group = group->next)
    {
        if (!Named(group, "testGroup") || Attribute(group, "version") == "1.1")
            continue;
        for (xmlNodePtr test = group->children; test; test = test->next)
        {
            if (!Named(test, "schemaTest") || Attribute(test, "version") == "1.1")
                continue;
            SchemaCase c{Attribute(test, "name"), {}, false};
            bool answered = false;
            for (xmlNodePtr part = test->children; part; part = part->next)
            {
                if (Named(part, "schemaDocument"))
                {
                    xmlChar* href =
                        xmlGetNsProp(part, reinterpret_cast<const xmlChar*>("href"),
                                     reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
                    c.documents.push_back(
                        (folder / reinterpret_cast<const char*>(href)).lexically_normal().string());
                    xmlFree(href);
                }
                else if (Named(part, "expected"))
                {
                    const std::string version = Attribute(part, "version");
                    if (!version.empty() && version != "1.0")
                        continue;
                    c.expectedValid = Attribute(part, "validity") == "valid";
                    answered = true;
                }
            }
            if (answered && !c.documents.empty())
                cases.push_back(c);
        }
    }
    xmlFreeDoc(doc);
    return cases;
}

void Quiet(void*, const char*, ...) {}

bool Libxml2Compiles(const std::string& path)
{
    // Nothing from the network, nothing on the error stream.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlSetGenericErrorFunc(nullptr, Quiet);
    xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaSetParserErrors(context, Quiet, Quiet, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(context);
    const bool ok = schema != nullptr;
    xmlSchemaFree(schema);
    xmlSchemaFreeParserCtxt(context);
    return ok;
}

struct KnownDifference
{
    const char* set;
    const char* name;
    const char* cause;
};

// The causes: "structures" (element declarations, complex types and their rules, with the
// unique-particle-attribution test, are read by components not built yet), "composition" (include,
// import, redefine), "schema for schemas" (what validating the schema document against
// XMLSchema.xsd finds: misplaced children, bad attribute values).
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_GroupSuiteKnown.inc"
};

class GroupAndWildcardSuites : public SchemaFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(GroupAndWildcardSuites, SchemaTestsAgainstTheExpectedAnswers)
{
    const std::string metadata = std::string(QO_TESTDATA_DIR) + "/xsdtests/" + GetParam();
    if (!std::filesystem::exists(metadata))
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "the W3C sets are not here: " << metadata;
    }
    const std::vector<SchemaCase> cases = ReadSchemaCases(metadata);
    ASSERT_FALSE(cases.empty());
    std::map<std::string, std::string> known;
    for (const KnownDifference& k : knownDifferences)
        if (std::string(k.set) == GetParam())
            known[k.name] = k.cause;
    size_t projectRight = 0, libxml2Right = 0;
    std::set<std::string> differing;
    for (const SchemaCase& c : cases)
    {
        bool valid = true;
        QoXMLValidatorException failure;
        for (const std::string& document : c.documents)
            valid = valid && LoadSchemaFile(document, &failure);
        validator->Reset();
        facade.GetPendingRecords().clear();
        if (valid == c.expectedValid)
            ++projectRight;
        else
        {
            differing.insert(c.name);
            EXPECT_TRUE(known.count(c.name))
                << c.name << ": expected " << (c.expectedValid ? "valid" : "invalid") << ", not listed ("
                << failure.kind << " " << SchemaU8(failure.clause) << " " << SchemaU8(failure.value.c_str())
                << ")";
        }
        if (Libxml2Compiles(c.documents.front()) == c.expectedValid)
            ++libxml2Right;
    }
    for (const auto& [name, cause] : known)
        EXPECT_TRUE(differing.count(name)) << name << " (" << cause << ") now agrees: take it off the list";
    std::map<std::string, size_t> byCause;
    for (const std::string& name : differing)
        ++byCause[known.count(name) ? known[name] : "unlisted"];
    std::cout << GetParam() << ": " << cases.size() << " schema tests, project agrees with " << projectRight
              << ", libxml2 with " << libxml2Right << "\n";
    for (const auto& [cause, count] : byCause)
        std::cout << "  " << cause << ": " << count << "\n";

    // The peers' columns, each peer run once over the whole set.
    std::vector<std::string> firstDocuments;
    for (const SchemaCase& c : cases)
        firstDocuments.push_back(c.documents.front());
    std::vector<int> xmlschema, xerces;
    try
    {
        xmlschema = QoSchemaPeers::XmlschemaLoads(firstDocuments);
    }
    catch (const std::runtime_error& e)
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3-xmlschema: " << e.what();
    }
    if (!QoSchemaPeers::DOMCountAvailable())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "DOMCount (libxerces-c-samples) is not installed";
    }
    xerces = QoSchemaPeers::XercesLoads(firstDocuments, folder / "xerces");
    size_t xmlschemaRight = 0, xercesRight = 0, silent = 0, againstAll = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const int expected = cases[i].expectedValid ? 1 : 0;
        xmlschemaRight += xmlschema[i] == expected;
        xercesRight += xerces[i] == expected;
        silent += (xmlschema[i] < 0) + (xerces[i] < 0);
        // The listed cases where both peers give the expected answer.
        againstAll += differing.count(cases[i].name) && xmlschema[i] == expected && xerces[i] == expected;
    }
    // DOMCount's list mode stops answering after some of these wrappers; its silence is counted,
    // xmlschema's is not allowed.
    EXPECT_EQ(std::count(xmlschema.begin(), xmlschema.end(), -1), 0)
        << "xmlschema gave no verdict on some cases";
    std::cout << "  cases without a peer verdict: " << silent << "\n";
    std::cout << "  | cases | expected valid | project | libxml2 | Xerces | xmlschema |\n"
              << "  | " << cases.size() << " | "
              << std::count_if(cases.begin(), cases.end(),
                               [](const SchemaCase& c) { return c.expectedValid; })
              << " | " << projectRight << " | " << libxml2Right << " | " << xercesRight << " | "
              << xmlschemaRight << " |\n"
              << "  listed differences where both Xerces and xmlschema give the expected answer: "
              << againstAll << "\n";
}

INSTANTIATE_TEST_SUITE_P(W3C, GroupAndWildcardSuites,
                         ::testing::Values("msMeta/Group_w3c.xml", "msMeta/Wildcards_w3c.xml",
                                           "sunMeta/MGroupDef.testSet", "sunMeta/MGroup.testSet",
                                           "sunMeta/Wildcard.testSet"));
} // namespace groupsuite
