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

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaPeers.h"
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

// The schema tests of the W3C sets on simple types, each decided by what the simple-type components
// check, beside libxml2's schema compiler (what xmllint --schema runs), Xerces-C (DOMCount) and
// python3-xmlschema. Every case where the project and the expected answer differ is listed with its
// cause; an unlisted or vanished one fails. The peers' columns count their agreement with the
// expected answers; they judge the first document of a case, as libxml2 does.
namespace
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

// The causes: "composition" (include, import, redefine come with schema documents), "structures"
// (rules of element, attribute and complex-type components, not built yet), "schema for schemas"
// (what validating the schema document against XMLSchema.xsd finds: bad attribute values, ids,
// misplaced children), "datatypes" (lexical and order rules of the value classes), "deliberate"
// (a rule this validator keeps on purpose).
const KnownDifference knownDifferences[] = {
#include "tests/Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeSuiteKnown.inc"
};
} // namespace

class SimpleTypeSuites : public SchemaFixture, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SimpleTypeSuites, SchemaTestsAgainstTheExpectedAnswers)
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
    EXPECT_EQ(silent, 0u) << "a peer gave no verdict on some cases";
    std::cout << "  | cases | expected valid | project | libxml2 | Xerces | xmlschema |\n"
              << "  | " << cases.size() << " | "
              << std::count_if(cases.begin(), cases.end(),
                               [](const SchemaCase& c) { return c.expectedValid; })
              << " | " << projectRight << " | " << libxml2Right << " | " << xercesRight << " | "
              << xmlschemaRight << " |\n"
              << "  listed differences where both Xerces and xmlschema give the expected answer: "
              << againstAll << "\n";
}

INSTANTIATE_TEST_SUITE_P(W3C, SimpleTypeSuites,
                         ::testing::Values("msMeta/SimpleType_w3c.xml", "sunMeta/SType.testSet",
                                           "msMeta/DataTypes_w3c.xml", "msMeta/Regex_w3c.xml"));

// A restriction of each built-in with each facet loads exactly when the built-in admits the facet,
// as libxml2's schema compiler decides too. Facet values are samples valid for the type.
using BuiltInFacets = SchemaFixture;

TEST_F(BuiltInFacets, EachBuiltInAdmitsItsFacetsBesideLibxml2)
{
    static const char* const types[] = {"string",
                                        "boolean",
                                        "decimal",
                                        "float",
                                        "double",
                                        "duration",
                                        "dateTime",
                                        "time",
                                        "date",
                                        "gYearMonth",
                                        "gYear",
                                        "gMonthDay",
                                        "gDay",
                                        "gMonth",
                                        "hexBinary",
                                        "base64Binary",
                                        "anyURI",
                                        "QName",
                                        "normalizedString",
                                        "token",
                                        "language",
                                        "NMTOKEN",
                                        "NMTOKENS",
                                        "Name",
                                        "NCName",
                                        "ID",
                                        "IDREF",
                                        "IDREFS",
                                        "ENTITY",
                                        "ENTITIES",
                                        "integer",
                                        "nonPositiveInteger",
                                        "negativeInteger",
                                        "long",
                                        "int",
                                        "short",
                                        "byte",
                                        "nonNegativeInteger",
                                        "unsignedLong",
                                        "unsignedInt",
                                        "unsignedShort",
                                        "unsignedByte",
                                        "positiveInteger"};
    static const char* const facets[] = {"length",       "minLength",    "maxLength",    "pattern",
                                         "enumeration",  "whiteSpace",   "maxInclusive", "maxExclusive",
                                         "minExclusive", "minInclusive", "totalDigits",  "fractionDigits"};
    // The sample value of these types lies on the built-in's own bound, so the range facet leaves
    // nothing (minExclusive 127 under byte's maxInclusive 127): a facet rule rejects it, libxml2 not.
    const std::set<std::string> emptyRanges = {"byte/minExclusive", "unsignedInt/maxExclusive",
                                               "unsignedShort/minExclusive", "unsignedByte/minExclusive"};
    // libxml2 also asks an ENTITY enumeration value to name a declared unparsed entity.
    std::set<std::string> libxml2Differences = emptyRanges;
    libxml2Differences.insert("ENTITY/enumeration");
    libxml2Differences.insert("ENTITIES/enumeration");
    size_t agreeing = 0, cases = 0;
    std::set<std::string> differences;
    for (const char* type : types)
    {
        QoXMLVal_SimpleTypeDefinitionImpl* builtIn = BuiltIn(SchemaU16(type).c_str());
        ASSERT_NE(builtIn, nullptr);
        const QoSymbol sampleSymbol = builtIn->GetDatatype()->GetSampleText();
        std::string sample = SchemaU8(sampleSymbol.c_str());
        if (std::string(type) == "QName")
            sample = "t:a";
        for (const char* facet : facets)
        {
            const std::string f = facet;
            std::string value = sample;
            if (f == "length" || f == "minLength" || f == "maxLength" || f == "totalDigits" ||
                f == "fractionDigits")
                value = f == "totalDigits" ? "10" : f == "fractionDigits" ? "0" : "1";
            else if (f == "pattern")
                value = ".*";
            else if (f == "whiteSpace")
                value = "collapse";
            // Ranges and digits must not clash with the facets the built-in has already.
            const std::string body = std::string("<xs:simpleType name='x'><xs:restriction base='xs:") + type +
                                     "'><xs:" + facet + " value='" + value +
                                     "'/></xs:restriction></xs:simpleType>";
            const std::string name = std::string("facet-") + type + "-" + facet + ".xsd";
            std::ofstream(folder / name, std::ios::binary)
                << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:t='urn:t' "
                   "targetNamespace='urn:t'>"
                << body << "</xs:schema>";
            const bool ours = LoadSchemaFile(folder / name, nullptr);
            validator->Reset();
            facade.GetPendingRecords().clear();
            const bool admitted = builtIn->GetApplicableFacets().count(SchemaU16(facet)) != 0;
            const bool theirs = Libxml2Compiles(folder / name);
            ++cases;
            const std::string pair = std::string(type) + "/" + facet;
            EXPECT_EQ(ours, admitted && !emptyRanges.count(pair)) << pair << " " << value;
            if (ours == theirs)
                ++agreeing;
            else
                differences.insert(pair);
        }
    }
    std::cout << cases << " built-in and facet pairs; libxml2 agrees on " << agreeing << "\n";
    EXPECT_EQ(differences, libxml2Differences);
}
